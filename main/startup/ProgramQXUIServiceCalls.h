/*
 * Declares the overrides through which the QXUI object reaches the program's windows, definitions
 * and links. The class holds no data of its own: each answer comes from the program's state or
 * from the function called, so one shared instance can serve every caller.
 */
#pragma once
// The program's QXUIServiceCalls (main/objectmodel/QXUIServiceCalls.h): the diagram-window
// callbacks, the main module's definition openers and browser-tab overrides, and the pane forms
// made by class, and the lifecycle-link hovers and recent links (OSLCUpdate.h).
//
//   setQXUIServiceCalls(std::make_shared<ProgramQXUIServiceCalls>());
#include "main/objectmodel/QXUIServiceCalls.h"

namespace qx::main {

class ProgramQXUIServiceCalls : public QXUIServiceCalls {
 public:
  // hwnd is both input and output: the callback is given its address.
  qint32 OpenDiagramWindowCallback(qint32& hwnd, qint32 diagramType, qint32 flags) override;
  qint32 FindWindowCallback(qint32 hwnd) override;
  qint32 CreateEditDefinition(qint32 type, const QString& name) override;
  qint32 CreateEditDefinitionInstance(qint32 type, const QString& name, qint32 originId) override;
  void ApplyBrowserTabOverrides(const QString& path) override;
  bool BrowseOpenEncyclopedia(const QString& path, bool creatable, bool keepOverrideFlags, bool forceAutoCreate,
                              qint32 forceEncyTypeTo, qint32 overrideFlags) override;
  QWidget* NewForm(const QString& formClass) override;
  QWidget* PreviewPane() override;
  // Null without a main window, as with ActiveMDIChild.
  QWidget* ActiveDiagramForm() override;
  QWidget* ActiveMDIChild() override;
  // The form must not be null, since its parent is read at once; an error is raised without a main
  // window.
  void ActivateDiagramForm(QWidget* form) override;
  qint32 DiagramControlHandle(QWidget* form) override;
  QWidget* FindExternalDiagramWindow(qint32 ddId) override;
  void CloseMDIChild(QWidget* form) override;
  bool FindAndShowGenericWindow(const QString& title) override;
  // Needs the main window and its MDI area; without either it raises error 91.
  void ShowMDIChild(QWidget* form) override;
  bool FocusExternalDiagramWindow(qint32 ddId) override;
  void ShowOSLCLinkHover(qint32 hDgm, qint32 hSym, qint32 x, qint32 y) override;
  void ShowOSLCLinkHoverForIdentifier(qint32 hIdentifier, qint32 x, qint32 y) override;
  void CreateOSLCLinkFromRecentItem(qint32 diagramContext, qint32 index) override;
  void ShowOSLCLinkForHistoryCR(const QString& text1, const QString& text2, const QString& text3, qint32 x,
                                qint32 y) override;
};

}  // namespace qx::main

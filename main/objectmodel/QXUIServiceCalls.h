#pragma once
// What QXUI's service members need of the main module, the diagram windows and the pane forms,
// which stand on floors above the object model: the program fills this seam at start-up
// (main/startup/ProgramQXUIServiceCalls.cpp); tests install their own.
//
// Until one is installed there is no main module: the diagram-window callbacks, the definition
// openers, the encyclopedia open, the browser-tab overrides, the forms, the activation and the
// closing of a child raise 91; there is no diagram window to find; the OSLC hovers do nothing (the
// link module is not there to show one).
#include <QString>
#include <QtGlobal>

#include <memory>

class QWidget;

namespace qx::main {

class QXUIServiceCalls {
 public:
  virtual ~QXUIServiceCalls() = default;

  // The engine's window callbacks (DiagramWindowCallbacks.h).
  virtual qint32 OpenDiagramWindowCallback(qint32& hwnd, qint32 diagramType, qint32 flags);
  virtual qint32 FindWindowCallback(qint32 hwnd);
  // The main module's definition openers (BrowserActions.h).
  virtual qint32 CreateEditDefinition(qint32 type, const QString& name);
  virtual qint32 CreateEditDefinitionInstance(qint32 type, const QString& name, qint32 originId);
  virtual void ApplyBrowserTabOverrides(const QString& path);
  // The main module's open of an encyclopedia (EncyOpen.h); True when it was opened.
  virtual bool BrowseOpenEncyclopedia(const QString& path, bool creatable, bool keepOverrideFlags,
                                      bool forceAutoCreate, qint32 forceEncyTypeTo, qint32 overrideFlags);
  // A new, loaded, not shown form of the class (frmObjectHistory, frmPropCompare).
  virtual QWidget* NewForm(const QString& formClass);
  // The application-wide preview pane (frmDgmPreview), made when it is not there.
  virtual QWidget* PreviewPane();
  // The main window's diagram windows: its active diagram form and its active MDI child (null
  // when none, or without a main window); a form focused, made the active diagram form and the
  // child activation handled; the engine handle of a native diagram window's control (0 for
  // other forms); the external diagram window tagged "VOX" + id (null when none) and a child
  // closed as the main window closes one (its close may be refused).
  virtual QWidget* ActiveDiagramForm();
  virtual QWidget* ActiveMDIChild();
  virtual void ActivateDiagramForm(QWidget* form);
  virtual qint32 DiagramControlHandle(QWidget* form);
  virtual QWidget* FindExternalDiagramWindow(qint32 ddId);
  virtual void CloseMDIChild(QWidget* form);
  // The generic windows (FGeneric, FGenericMDI): the first one whose caption or Title is the
  // title brought forward (False when there is none); a loaded generic MDI child shown in the
  // main window; the external diagram window of the id focused and redrawn (False when none).
  virtual bool FindAndShowGenericWindow(const QString& title);
  virtual void ShowMDIChild(QWidget* form);
  virtual bool FocusExternalDiagramWindow(qint32 ddId);
  // The hover window, then the OSLC links of a symbol or an identifier shown as a hover; a
  // link made from the recent-links entry at an index.
  virtual void ShowOSLCLinkHover(qint32 hDgm, qint32 hSym, qint32 x, qint32 y);
  virtual void ShowOSLCLinkHoverForIdentifier(qint32 hIdentifier, qint32 x, qint32 y);
  virtual void CreateOSLCLinkFromRecentItem(qint32 diagramContext, qint32 index);
  // The OSLC links of a change request of the object-history pane, shown as a hover.
  virtual void ShowOSLCLinkForHistoryCR(const QString& text1, const QString& text2, const QString& text3, qint32 x,
                                        qint32 y);
};

// The installed implementation, or the stand-in described above.
QXUIServiceCalls& qxuiServiceCalls();
// Installs an implementation (null: none); returns the one installed before.
std::shared_ptr<QXUIServiceCalls> setQXUIServiceCalls(std::shared_ptr<QXUIServiceCalls> calls);

}  // namespace qx::main

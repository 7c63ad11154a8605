#pragma once
// The main module's part of the browser panes' seam (BrowserCalls.h): the item operations, the
// selection refresh, the special panes, the views explorers' read-only switch and the main
// window's state, and property-set generation. The popup's item states, the XML, asset and
// collection operations, the tab dialog and the engine library's collections keep the seam's
// own answers until their modules take them over.
//
//   setBrowserCalls(std::make_shared<ProgramBrowserCalls>());
#include "main/browser/BrowserCalls.h"

namespace qx::main {

class ProgramBrowserCalls : public BrowserCalls {
 public:
  bool OpenItemFromBrowser(qint32 kind, qint32 unused, qint32 id, bool remind, bool edit, qint32 option) override;
  bool DeleteEntity(qint32 itemClass, qint32 type, qint32 id, const QString& name, qint32& flags) override;
  void BrowserEngineAction1(qint32 itemClass, qint32 type, qint32 id) override;
  void OpenDiagramTimed(qint32 kind, qint32 type, const QString& name) override;
  void WorkReferenceReminder() override;
  void SetPendingSelection(qint32 major, qint32 minor, qint32 id) override;
  void ProcessPendingSelection() override;
  void SetPendingRefBy(qint32 id) override;
  void ClearPanesNotice1() override;
  void ClearPanesNotice2() override;
  void ClearPanesForDeletedObject() override;
  void OpenPropertiesPane() override;
  void SelectPropertiesPane() override;
  void OpenClassicExplorer(bool force) override;
  void CloseClassicExplorer() override;
  void UpdateBrowserForms(qint32 selector, bool value) override;
  bool MainWindowMinimised() override;
  void ReopenViewsExplorers() override;
  // The GenerateUserProp command: GeneratePropertySet (PropertySets.h); the flag is not touched.
  void ImportPropertySet(const QVariant& items, bool& flag) override;
};

}  // namespace qx::main

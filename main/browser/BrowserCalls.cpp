#include "main/browser/BrowserCalls.h"

#include "main/browser/BrowserPopupMenu.h"
#include "main/commands/BrowserCommands.h"
#include "main/browser/FBrowserTabConfig.h"
#include "main/infrastructure/ClassesXml.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/objectmodel/AssetImport.h"
#include "main/objectmodel/AssetPublishing.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

std::shared_ptr<BrowserCalls>& installed() {
  static std::shared_ptr<BrowserCalls> calls;
  return calls;
}

[[noreturn]] void noMainModule() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }

// The operation's module is not part of the program yet: the request is logged, nothing else.
void notAvailable(const char* operation) {
  WriteLog(QStringLiteral("Browser request not available: ") + QLatin1String(operation));
}

}  // namespace

bool BrowserCalls::OpenItemFromBrowser(qint32, qint32, qint32, bool, bool, qint32) { noMainModule(); }
bool BrowserCalls::DeleteEntity(qint32, qint32, qint32, const QString&, qint32&) { noMainModule(); }
void BrowserCalls::BrowserEngineAction1(qint32, qint32, qint32) { noMainModule(); }
void BrowserCalls::OpenDiagramTimed(qint32, qint32, const QString&) { noMainModule(); }
void BrowserCalls::WorkReferenceReminder() { noMainModule(); }
void BrowserCalls::SetPendingSelection(qint32, qint32, qint32) { noMainModule(); }
void BrowserCalls::ProcessPendingSelection() { noMainModule(); }
void BrowserCalls::SetPendingRefBy(qint32) { noMainModule(); }
void BrowserCalls::ClearPanesNotice1() { noMainModule(); }
void BrowserCalls::ClearPanesNotice2() { noMainModule(); }
void BrowserCalls::ClearPanesForDeletedObject() { noMainModule(); }
void BrowserCalls::OpenPropertiesPane() { noMainModule(); }
void BrowserCalls::SelectPropertiesPane() { noMainModule(); }
void BrowserCalls::OpenClassicExplorer(bool) { noMainModule(); }
void BrowserCalls::CloseClassicExplorer() { noMainModule(); }
void BrowserCalls::UpdateBrowserForms(qint32, bool) { noMainModule(); }
bool BrowserCalls::MainWindowMinimised() { return false; }

bool BrowserCalls::SetBrowserMenuState(QObject* pane, bool& buildingMenu, BrowserPopupMenu& menu) {
  return qx::main::SetBrowserMenuState(pane, buildingMenu, menu.itemArray(), &menu.mnuQUILL(), &menu.quillItemArray());
}

void BrowserCalls::PublishToKestor(const QVariant& items, bool& flag) {
  QVariant definition = qx::com::nothing();
  bool bpmn = false;
  const qx::com::ObjectRef selection = SelectionOf(items);
  if (!selection) return;  // nothing selected: nothing to export
  qx::main::PublishToKestor(selection, flag, definition, bpmn);
}
// The browsers' export command is the export of PublishToKestor: its dialog asks for the
// items, the target and the item option, so the option the tree passes is not read.
void BrowserCalls::ExportSelectionToXml(const QVariant& items, bool& flag, bool) { PublishToKestor(items, flag); }
void BrowserCalls::ImportPropertySet(const QVariant&, bool&) { notAvailable("ImportPropertySet"); }
void BrowserCalls::ImportFromKestor() {
  QVariant definition = qx::com::nothing();
  bool bpmn = false;
  qx::main::ImportFromKestor(definition, bpmn);
}
// The matrices among the selected items open in their matrix windows (not blank).
void BrowserCalls::CollectBrowserItems(const QVariant& items, bool& flag) {
  OpenSelectedMatrices(SelectionOf(items), flag, false);
}
qx::com::ObjectRef BrowserCalls::SelectionOf(const QVariant& items) {
  // The classic explorer's tree hands its selection over as the object itself.
  qx::com::ObjectRef selection = qx::com::toObjectRef(items);
  if (!selection && items.canConvert<QObject*>())
    if (QObject* object = items.value<QObject*>()) selection = qx::com::ObjectRef(object);
  return selection;
}
void BrowserCalls::ShowBrowserTabConfig() {
  FBrowserTabConfig::gUserSelectedHisOwnOverrideFile = false;
  FBrowserTabConfig dialog;
  dialog.ShowModal();
}
void BrowserCalls::FinishTabConfigChange() {
  // A file the user opened himself is saved as the configuration once the explorer is re-made.
  if (!FBrowserTabConfig::gUserSelectedHisOwnOverrideFile) return;
  FBrowserTabConfig form;
  form.ForceSaveProcessing();
  FBrowserTabConfig::gUserSelectedHisOwnOverrideFile = false;
}
void BrowserCalls::ReopenViewsExplorers() { notAvailable("ReopenViewsExplorers"); }

qint32 BrowserCalls::Slct5GetCollectionData(qint32 collection, QString& longName, QString& shortName) {
  const char* name1 = nullptr;
  const char* name2 = nullptr;
  const qint32 found = qxdesign().Slct5GetCollectionData(collection, &name1, &name2);
  longName = name1 ? QString::fromUtf8(name1) : QString();
  shortName = name2 ? QString::fromUtf8(name2) : QString();
  return found;
}

qint32 BrowserCalls::Slct5CollectionHasDiagrams(qint32 collection) {
  return qxdesign().Slct5CollectionHasDiagrams(collection);
}

BrowserCalls& browserCalls() {
  static BrowserCalls none;
  return installed() ? *installed() : none;
}

std::shared_ptr<BrowserCalls> setBrowserCalls(std::shared_ptr<BrowserCalls> calls) {
  return std::exchange(installed(), std::move(calls));
}

}  // namespace qx::main

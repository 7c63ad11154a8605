/*
 * Keeps one in-memory journal that the fake control and the recording browser calls both append
 * to, so a test can check the order of calls across the two. The control's entries start with
 * "control " and those of the recording calls have no prefix. Answers come from public fields that
 * a test sets beforehand, and the arguments are written as they arrive. Registration puts the fake
 * under two ProgIDs and keeps the factories it displaced until they are given back. Nothing here
 * empties the journal, so a test that compares the whole list has to clear it first.
 */
#include "main/browser/tests/BrowserTestSupport.h"

#include "main/browser/BrowserPopupMenu.h"
#include "main/browser/FBrowse.h"
#include "main/browser/QXBrowser.h"

#include "platform/com/ComError.h"
#include "platform/ui/UserControls.h"

#include <QPointer>

#include <utility>

namespace qx::main::test {
namespace {

// A QPointer, so it turns null by itself when the control it points to is destroyed. It does not
// fall back to an earlier control that is still alive.
QPointer<FakeBrowserControl>& lastMade() {
  static QPointer<FakeBrowserControl> control;
  return control;
}

QString flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

// Returns the list itself, not a copy, so callers can clear it as well as read it. It is created
// on first use and lasts as long as the process.
QStringList& browserJournal() {
  static QStringList journal;
  return journal;
}

// Each new control takes over the slot that last() reads, so a test that needs two of them must
// fetch the first before the second is made.
FakeBrowserControl::FakeBrowserControl(QWidget* parent) : QWidget(parent) { lastMade() = this; }
FakeBrowserControl::~FakeBrowserControl() = default;
FakeBrowserControl* FakeBrowserControl::last() { return lastMade().data(); }

void FakeBrowserControl::record(const QString& call) { browserJournal() << QStringLiteral("control ") + call; }

// Writes the value NoAutoLoad has at this moment. Setting the property after Init leaves no trace
// in the journal.
void FakeBrowserControl::Init() { record(QStringLiteral("Init NoAutoLoad=%1").arg(flag(noAutoLoad))); }
void FakeBrowserControl::Terminate() { record(QStringLiteral("Terminate")); }
// The qint16 overload forwards here, so both give the same entry: command 12 is written as
// "control MenuActivated 12" either way.
void FakeBrowserControl::MenuActivated(qint32 command) { record(QStringLiteral("MenuActivated %1").arg(command)); }
void FakeBrowserControl::RefreshAllTabs() { record(QStringLiteral("RefreshAllTabs")); }
void FakeBrowserControl::LoadCurrentTab() { record(QStringLiteral("LoadCurrentTab")); }
// The argument is a reference only because the interface asks for it; the fake reads it and leaves
// the caller's value alone, as do the Adjust members and OpenCloseNode.
void FakeBrowserControl::NewRequested(qint32& request) { record(QStringLiteral("NewRequested %1").arg(request)); }
void FakeBrowserControl::AdjustForDeletedObject(qint32& key) { record(QStringLiteral("AdjustForDeletedObject %1").arg(key)); }
void FakeBrowserControl::AdjustForRekeyedObject(qint32& oldKey, qint32& newKey) {
  record(QStringLiteral("AdjustForRekeyedObject %1 %2").arg(oldKey).arg(newKey));
}
void FakeBrowserControl::AdjustForNewObject(qint32& key) { record(QStringLiteral("AdjustForNewObject %1").arg(key)); }
void FakeBrowserControl::OpenCloseNode(qint32& controlBlock, qint32& lineage, qint32& openNode) {
  record(QStringLiteral("OpenCloseNode %1 %2 %3").arg(controlBlock).arg(lineage).arg(openNode));
}
void FakeBrowserControl::BrowserCloseUnlockEncy() { record(QStringLiteral("BrowserCloseUnlockEncy")); }
// There is no return value because raiseError leaves by raising the error, so callers meet 438
// instead of an answer. Nothing is journalled.
bool FakeBrowserControl::TabHasBrowser() const { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
bool FakeBrowserControl::TabHasDiagrams() const { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
void FakeBrowserControl::LoadTree(qint16 collection) { record(QStringLiteral("LoadTree %1").arg(collection)); }
void FakeBrowserControl::ReleaseTree() { record(QStringLiteral("ReleaseTree")); }
void FakeBrowserControl::RunCommand(qint16 command) { record(QStringLiteral("RunCommand %1").arg(command)); }
void FakeBrowserControl::ObjectDeleted(qint32 key) { record(QStringLiteral("ObjectDeleted %1").arg(key)); }
void FakeBrowserControl::ObjectAdded(qint32 key) { record(QStringLiteral("ObjectAdded %1").arg(key)); }
void FakeBrowserControl::CloseUnlockEncy() { record(QStringLiteral("CloseUnlockEncy")); }
void FakeBrowserControl::RaiseFocusChange() { record(QStringLiteral("RaiseFocusChange")); }
// Only journals: the scripted set `checked` stays as it was, so MenuChecked keeps its answer after
// this call.
void FakeBrowserControl::CheckMenu(qint32 command, bool state) {
  record(QStringLiteral("CheckMenu %1 %2").arg(command).arg(flag(state)));
}
void FakeBrowserControl::ExpandAll() { record(QStringLiteral("ExpandAll")); }

namespace {
// The program's own controls the fakes stand in for, given back when the fakes go.
qx::ui::UserControlFactory& programMainBrowse() {
  static qx::ui::UserControlFactory factory;
  return factory;
}
qx::ui::UserControlFactory& programTree() {
  static qx::ui::UserControlFactory factory;
  return factory;
}
void restore(const char* progId, qx::ui::UserControlFactory& factory) {
  // The exchange empties the slot while handing the factory back, so a later registration can save
  // afresh. With an empty slot there is nothing to give back and the ProgID is unregistered, so
  // call this only after a matching registration.
  if (factory) qx::ui::registerUserControl(QLatin1String(progId), std::exchange(factory, {}));
  else qx::ui::unregisterUserControl(QLatin1String(progId));
}
}  // namespace

void registerFakeBrowserControls() {
  const auto make = [](QWidget* parent) -> QWidget* { return new FakeBrowserControl(parent); };
  auto mainBrowse = qx::ui::registerUserControl(QLatin1String(kMainBrowseProgId), make);
  auto tree = qx::ui::registerUserControl(QLatin1String(kTreeBrowserProgId), make);
  // Registered twice in a row, the fakes keep the program's controls saved the first time.
  if (!programMainBrowse()) programMainBrowse() = std::move(mainBrowse);
  if (!programTree()) programTree() = std::move(tree);
  // The real QXBrowser is registered here, not a fake. The factory it displaces is not kept, and
  // unregisterFakeBrowserControls leaves this entry in place.
  qx::ui::registerUserControl(QLatin1String(kQXBrowserProgId), [](QWidget* parent) { return new QXBrowser(parent); });
}

void unregisterFakeBrowserControls() {
  restore(kMainBrowseProgId, programMainBrowse());
  restore(kTreeBrowserProgId, programTree());
}

namespace {
void note(const QString& call) { browserJournal() << call; }
}  // namespace

// With kind 1, id 55, remind true, edit false and option 2 the entry ends in "1 0 55 1 0 2". The
// result is `opened`, so a test can script a refused open.
bool RecordingBrowserCalls::OpenItemFromBrowser(qint32 kind, qint32 unused, qint32 id, bool remind, bool edit,
                                                qint32 option) {
  note(QStringLiteral("OpenItemFromBrowser %1 %2 %3 %4 %5 %6").arg(kind).arg(unused).arg(id).arg(flag(remind), flag(edit)).arg(option));
  return opened;
}
// Reports success whatever the arguments, and leaves `flags` as received.
bool RecordingBrowserCalls::DeleteEntity(qint32 itemClass, qint32 type, qint32 id, const QString& name, qint32& flags) {
  note(QStringLiteral("DeleteEntity %1 %2 %3 %4 %5").arg(itemClass).arg(type).arg(id).arg(name).arg(flags));
  return true;
}
void RecordingBrowserCalls::BrowserEngineAction1(qint32 itemClass, qint32 type, qint32 id) {
  note(QStringLiteral("BrowserEngineAction1 %1 %2 %3").arg(itemClass).arg(type).arg(id));
}
void RecordingBrowserCalls::OpenDiagramTimed(qint32 kind, qint32 type, const QString& name) {
  note(QStringLiteral("OpenDiagramTimed %1 %2 %3").arg(kind).arg(type).arg(name));
}
void RecordingBrowserCalls::SetPendingSelection(qint32 major, qint32 minor, qint32 id) {
  note(QStringLiteral("SetPendingSelection %1 %2 %3").arg(major).arg(minor).arg(id));
}
void RecordingBrowserCalls::ProcessPendingSelection() {
  note(QStringLiteral("ProcessPendingSelection"));
  // The hook is taken out before it runs, so it fires once, and a hook that calls back into this
  // method does not start itself again. One it installs meanwhile is kept for the next call. The
  // journal entry comes before anything the hook writes.
  if (onProcess) std::exchange(onProcess, nullptr)();
}
void RecordingBrowserCalls::SetPendingRefBy(qint32 id) { note(QStringLiteral("SetPendingRefBy %1").arg(id)); }
void RecordingBrowserCalls::OpenPropertiesPane() { note(QStringLiteral("OpenPropertiesPane")); }
void RecordingBrowserCalls::SelectPropertiesPane() { note(QStringLiteral("SelectPropertiesPane")); }
void RecordingBrowserCalls::OpenClassicExplorer(bool force) { note(QStringLiteral("OpenClassicExplorer %1").arg(flag(force))); }
void RecordingBrowserCalls::CloseClassicExplorer() { note(QStringLiteral("CloseClassicExplorer")); }
void RecordingBrowserCalls::UpdateBrowserForms(qint32 selector, bool value) {
  note(QStringLiteral("UpdateBrowserForms %1 %2").arg(selector).arg(flag(value)));
}
// Not journalled: the base class does the real menu work and its result is passed on.
bool RecordingBrowserCalls::SetBrowserMenuState(QObject* pane, bool& buildingMenu, BrowserPopupMenu& menu) {
  const bool any = BrowserCalls::SetBrowserMenuState(pane, buildingMenu, menu);
  // Set after the base call so that the base cannot overwrite it; the caller then sees a popup
  // that still counts as being built.
  if (buildingStays) buildingMenu = true;
  return any;
}
// The selection is left out of the entry; only the flag is written, as it came in, and it is not
// changed.
void RecordingBrowserCalls::PublishToKestor(const QVariant&, bool& f) { note(QStringLiteral("PublishToKestor %1").arg(flag(f))); }
void RecordingBrowserCalls::ExportSelectionToXml(const QVariant&, bool& f, bool option) {
  note(QStringLiteral("ExportSelectionToXml %1 %2").arg(flag(f), flag(option)));
}
void RecordingBrowserCalls::ImportPropertySet(const QVariant&, bool& f) { note(QStringLiteral("ImportPropertySet %1").arg(flag(f))); }
void RecordingBrowserCalls::ImportFromKestor() { note(QStringLiteral("ImportFromKestor")); }
void RecordingBrowserCalls::CollectBrowserItems(const QVariant&, bool& f) {
  note(QStringLiteral("CollectBrowserItems %1").arg(flag(f)));
}
void RecordingBrowserCalls::ShowBrowserTabConfig() { note(QStringLiteral("ShowBrowserTabConfig")); }
void RecordingBrowserCalls::FinishTabConfigChange() { note(QStringLiteral("FinishTabConfigChange")); }
qint32 RecordingBrowserCalls::Slct5GetCollectionData(qint32 collection, QString& longName, QString& shortName) {
  // An unknown id gives 0 and leaves both names untouched, so callers must check the result before
  // using them.
  if (!collections.contains(collection)) return 0;
  longName = collections.value(collection).first;
  shortName = collections.value(collection).second;
  return 1;
}
// Looks only at `withDiagrams`, so an id listed there answers 1 even when `collections` has no
// entry for it.
qint32 RecordingBrowserCalls::Slct5CollectionHasDiagrams(qint32 collection) { return withDiagrams.contains(collection) ? 1 : 0; }

}  // namespace qx::main::test

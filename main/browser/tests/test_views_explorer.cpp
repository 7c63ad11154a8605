// The views explorer (FViewBrowser) against a scripted view-browser control, recording
// main-module and neighbour calls, and scripted encyclopedia objects: what each control event
// calls, the menu-state answers, the asset packages and the unload's tool state.
#include "main/browser/BrowserCalls.h"
#include "main/browser/BrowserState.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/commands/CommandsState.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXObjects.h"
#include "main/browser/FViewBrowser.h"
#include "main/browser/ViewsExplorerCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/tests/MainTestSupport.h"

#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/components/BrowserSelection.h"
#include "platform/ui/WindowHandles.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace qx::main::test {
namespace {

// One list shared by all the scripted objects below, so a test can compare the order of calls
// across the control, the browser calls and the explorer calls in a single expectation. It is a
// function-local static that outlives each test, which is why SetUp and the table loops clear it
// before they act.
QStringList& journal() {
  static QStringList j;
  return j;
}

// A selection collection as "sel[key,key]"; anything else as its class or "Nothing".
QString describe(const QVariant& v) {
  const qx::com::ObjectRef r = qx::com::toObjectRef(v);
  // An empty reference is a normal argument here: PublishAssets has no package definition to pass,
  // and its row expects the word Nothing in that place.
  if (r.isNothing()) return QStringLiteral("Nothing");
  // Keys are listed in collection order, so a change in the order of the selection shows up as a
  // different journal line.
  if (auto* sel = qobject_cast<qx::engine::BrowserSelection*>(r.get())) {
    QStringList keys;
    for (int i = 0; i < sel->Count(); ++i) keys << sel->at(i).key();
    return QStringLiteral("sel[%1]").arg(keys.join(u','));
  }
  // Items are printed through their string form. A list of the ids 1234 and 55 gives [1234,55],
  // while two items without a string form give [,], which still proves that there were two of
  // them.
  if (auto* c = qobject_cast<qx::com::Collection*>(r.get())) {
    QStringList ids;
    for (const QVariant& x : c->items()) ids << x.toString();
    return QStringLiteral("[%1]").arg(ids.join(u','));
  }
  // Other objects are asked for Name at run time. A definition answers with its name, such as View
  // A; an object that raises an error for Name is shown by its class instead, so describing an
  // argument does not fail the call being recorded.
  try {
    return qx::com::get(r, "Name").toString();
  } catch (const qx::com::ComError&) {
    return qx::com::className(r.get());
  }
}

// Stands in for the tree control behind the form. Its operations write their name, and arguments
// where they have them, to the journal. Because setEvents drops the sink, this control never
// raises an event by itself: the tests call the form's event methods directly, as the real control
// would.
class ScriptedControl : public qx::engine::ViewBrowser {
 public:
  // Answer for showNodeEvents; the ShowNode rows switch it to prove that the form asks the control
  // before it raises the event.
  bool nodeEvents = false;
  // When set, RefreshBrowser throws a copy of this error and leaves no journal line.
  std::optional<qx::com::ComError> failRefresh;
  // Each call makes a new widget without a parent and keeps no pointer to it.
  QWidget* controlWidget() override { return new QWidget; }
  void setEvents(qx::engine::ViewBrowserEvents*) override {}
  void InitBrowser() override { journal() << QStringLiteral("InitBrowser"); }
  void TerminateBrowser() override { journal() << QStringLiteral("TerminateBrowser"); }
  void SetFocusToTree() override { journal() << QStringLiteral("SetFocusToTree"); }
  void RefreshBrowser() override {
    if (failRefresh) throw *failRefresh;
    journal() << QStringLiteral("RefreshBrowser");
  }
  void AutoRefreshBrowser() override { journal() << QStringLiteral("AutoRefreshBrowser"); }
  void CloseUnlockEncy() override { journal() << QStringLiteral("CloseUnlockEncy"); }
  void FireFocusChange() override { journal() << QStringLiteral("FireFocusChange"); }
  void NewRequested(qint32& r) override { journal() << QStringLiteral("NewRequested %1").arg(r); }
  void AddNewDefinition1047(const qx::com::ObjectRef& d, qint32& parent) override {
    journal() << QStringLiteral("AddNewDefinition1047 %1 %2").arg(describe(qx::com::toVariant(d))).arg(parent);
  }
  void AddNewDefinition1048(const qx::com::ObjectRef& d, qint32& parent) override {
    journal() << QStringLiteral("AddNewDefinition1048 %1 %2").arg(describe(qx::com::toVariant(d))).arg(parent);
  }
  void SelectNewObject(qint32& id) override { journal() << QStringLiteral("SelectNewObject %1").arg(id); }
  bool showNodeEvents() const override { return nodeEvents; }
  void setReadOnlyMode(bool) override {}
};

// Records the calls the form makes into the main module. The methods with a flag argument set it
// to true, so a true result in a test row shows that the form handed the caller's flag through or
// copied the answer back.
class RecordingBrowserCalls : public BrowserCalls {
 public:
  std::optional<qx::com::ComError> failOpen;
  bool OpenItemFromBrowser(qint32 kind, qint32 type, qint32 id, bool remind, bool edit, qint32 option) override {
    // The error is thrown before the journal line and before a return value exists, so the
    // caller's own flag must keep its old value.
    if (failOpen) throw *failOpen;
    // The booleans print as 1 or 0: "OpenItemFromBrowser 3 11 9 1 0 2" means remind is on, edit is
    // off and the option is 2.
    journal() << QStringLiteral("OpenItemFromBrowser %1 %2 %3 %4 %5 %6").arg(kind).arg(type).arg(id).arg(remind).arg(edit).arg(option);
    return true;
  }
  void BrowserEngineAction1(qint32 c, qint32 t, qint32 id) override {
    journal() << QStringLiteral("BrowserEngineAction1 %1 %2 %3").arg(c).arg(t).arg(id);
  }
  void SetPendingSelection(qint32 a, qint32 b, qint32 c) override {
    journal() << QStringLiteral("SetPendingSelection %1 %2 %3").arg(a).arg(b).arg(c);
  }
  void SetPendingRefBy(qint32 id) override { journal() << QStringLiteral("SetPendingRefBy %1").arg(id); }
  void ClearPanesNotice1() override { journal() << QStringLiteral("ClearPanesNotice1"); }
  void ClearPanesNotice2() override { journal() << QStringLiteral("ClearPanesNotice2"); }
  void ClearPanesForDeletedObject() override { journal() << QStringLiteral("ClearPanesForDeletedObject"); }
  void UpdateBrowserForms(qint32 s, bool v) override { journal() << QStringLiteral("UpdateBrowserForms %1 %2").arg(s).arg(v); }
  void ExportSelectionToXml(const QVariant& items, bool& flag, bool option) override {
    journal() << QStringLiteral("ExportSelectionToXml %1 %2").arg(describe(items)).arg(option);
    flag = true;
  }
  void ImportPropertySet(const QVariant& items, bool& flag) override {
    journal() << QStringLiteral("ImportPropertySet %1").arg(describe(items));
    flag = true;
  }
  void CollectBrowserItems(const QVariant& items, bool& flag) override {
    journal() << QStringLiteral("CollectBrowserItems %1").arg(describe(items));
    flag = true;
  }
  void ShowBrowserTabConfig() override { journal() << QStringLiteral("ShowBrowserTabConfig"); }
};

// Records the form's calls to its neighbours and answers its questions from the public fields. A
// test sets the fields before it raises an event; what the form does next then depends on those
// answers, for example whether a new definition id came back or which providers are present.
class RecordingExplorerCalls : public ViewsExplorerCalls {
 public:
  // For the first two, zero means that nothing was created: QXCreateEditDefinition and
  // OpenDiagramFromViewBrowser return these values, and the form must then not touch the control.
  qint32 newDefinition = 0, newObject = 0, recentLinks = 0;
  bool cm = false, am = false, rm = false, anyProvider = false;
  QString provider;
  QHash<qint32, qint32> flags;  // command id -> state flags
  QWidget* activeForm = nullptr;
  std::optional<qx::com::ComError> failPublish;

  void log(const QString& s) { journal() << s; }
  qint32 OpenDiagramFromViewBrowser(qint32 k, qint32 t, const QString& n, bool r) override {
    log(QStringLiteral("OpenDiagramFromViewBrowser %1 %2 %3 %4").arg(k).arg(t).arg(n).arg(r));
    return newObject;
  }
  bool OpenItemFromViewBrowser(qint32 k, qint32 u, qint32 id) override {
    log(QStringLiteral("OpenItemFromViewBrowser %1 %2 %3").arg(k).arg(u).arg(id));
    return true;
  }
  void BrowserEngineAction2(qint32 c, qint32 t, qint32 id) override {
    log(QStringLiteral("BrowserEngineAction2 %1 %2 %3").arg(c).arg(t).arg(id));
  }
  void BrowserEngineAction3(qint32 c, qint32 t, const QString& n, qint32 o) override {
    log(QStringLiteral("BrowserEngineAction3 %1 %2 %3 %4").arg(c).arg(t).arg(n).arg(o));
  }
  void ActivateViewsExplorerPane(QWidget* f) override {
    // The window's class name is logged instead of its address, so the expected text is the same
    // on each run.
    log(QStringLiteral("ActivateViewsExplorerPane %1").arg(qx::ui::windowClassName(qx::ui::handleOf(f))));
  }
  void OpenReferencedByPane() override { log(QStringLiteral("OpenReferencedByPane")); }
  void ShowLodestarIntegration(bool d, qint32 id, bool imp) override {
    log(QStringLiteral("ShowLodestarIntegration %1 %2 %3").arg(d).arg(id).arg(imp));
  }
  QWidget* ActivePaneForm() override { return activeForm; }
  void VerifySelectedItems(const QVariant& s, qint16 o, bool& r) override {
    log(QStringLiteral("VerifySelectedItems %1 %2").arg(describe(s)).arg(o));
    r = true;
  }
  void AssertRelsForSelectedItems(const QVariant& s, bool& r) override {
    log(QStringLiteral("AssertRelsForSelectedItems %1").arg(describe(s)));
    r = true;
  }
  void RunExplorerMacro(const QVariant& s, bool& r) override {
    log(QStringLiteral("RunExplorerMacro %1").arg(describe(s)));
    r = true;
  }
  void ExportCSVForSelectedItems(const QVariant& s, bool& r) override {
    log(QStringLiteral("ExportCSVForSelectedItems %1").arg(describe(s)));
    r = true;
  }
  void PublishToKestor(const QVariant& s, bool& r, const QVariant& d, bool second) override {
    // Thrown before the journal line and before r is set, so a failed publish leaves neither a
    // trace nor a true result.
    if (failPublish) throw *failPublish;
    log(QStringLiteral("PublishToKestor %1 %2 %3").arg(describe(s), describe(d)).arg(second));
    r = true;
  }
  void ImportFromKestor(const QVariant& d, bool second) override {
    log(QStringLiteral("ImportFromKestor %1 %2").arg(describe(d)).arg(second));
  }
  bool IsOSLCCMProviderPresent() override { return cm; }
  bool IsOSLCAMProviderPresent() override { return am; }
  bool IsOSLCRMProviderPresent() override { return rm; }
  bool IsAnyOSLCProviderConfigured() override { return anyProvider; }
  qint32 RecentOSLCLinkCount() override { return recentLinks; }
  void GetRecentOSLCLinkItem(qint32 i, QString& t, QString& d, QString& b) override {
    // Item 1 has an empty title on purpose. With a count of 3 the form must add link0 and link2
    // and pass over the one between them, which also shows that the indexes start at 0.
    t = i == 1 ? QString() : QStringLiteral("link%1").arg(i);
    d = QStringLiteral("dom");
    b = QStringLiteral("b.bmp");
  }
  void CreateExplorerOSLCLinkFromRecent(const QVariant& item, qint32 i) override {
    log(QStringLiteral("CreateExplorerOSLCLinkFromRecent %1 %2").arg(describe(item)).arg(i));
  }
  void CreateExplorerAMLinks(const QVariant& items) override { log(QStringLiteral("CreateExplorerAMLinks %1").arg(describe(items))); }
  void CreateExplorerCMLinks(const QVariant& items) override { log(QStringLiteral("CreateExplorerCMLinks %1").arg(describe(items))); }
  void CreateExplorerRMLinks(const QVariant& items) override { log(QStringLiteral("CreateExplorerRMLinks %1").arg(describe(items))); }
  void ShowExplorerIncomingOSLCLinks(qint32 a, qint32 b, qint32 c) override {
    log(QStringLiteral("ShowExplorerIncomingOSLCLinks %1 %2 %3").arg(a).arg(b).arg(c));
  }
  void ShowHoverWindow() override { log(QStringLiteral("ShowHoverWindow")); }
  void ShowOSLCLinkHoverForExplorerItem(qint32 a, qint32 b, qint32 c) override {
    log(QStringLiteral("ShowOSLCLinkHoverForExplorerItem %1 %2 %3").arg(a).arg(b).arg(c));
  }
  void ShowOSLCLinkHoverForIdentifier(qint32 a, qint32 b, qint32 c) override {
    log(QStringLiteral("ShowOSLCLinkHoverForIdentifier %1 %2 %3").arg(a).arg(b).arg(c));
  }
  void RemoveExplorerOSLCLinks(qint32 c) override { log(QStringLiteral("RemoveExplorerOSLCLinks %1").arg(c)); }
  // An id that a test did not list has no flags at all, so it counts as neither shown nor enabled.
  qint32 CommandStateFlags(qint32 id) override { return flags.value(id, 0); }
  QString EncyclopediaProvider() override { return provider; }
  // This text comes back as the third argument of the locked-package message, 40677.
  QString CurrentAuditId() override { return QStringLiteral("AUD1"); }
  qint32 QXCreateEditDefinition(qint32 type, const QString&) override {
    log(QStringLiteral("QXCreateEditDefinition %1").arg(type));
    return newDefinition;
  }
  void RaiseShowNode(qint32 id, qint32 c, qint32 t, const QString& n, const QString&, qint32, qint32& ret) override {
    // The incoming ret is logged before it is overwritten, so the journal shows both directions: 0
    // goes in and 3 comes out.
    log(QStringLiteral("RaiseShowNode %1 %2 %3 %4 %5").arg(id).arg(c).arg(t).arg(n).arg(ret));
    ret = 3;
  }
  void RaiseInsertBrowserMenuItem(const QVariant& ids, qint32& id, QString& name, qint32& f) override {
    // The log line is written first, because the three arguments are both input and output and the
    // lines after it replace the caller's values.
    log(QStringLiteral("RaiseInsertBrowserMenuItem %1 %2 %3 %4").arg(describe(ids)).arg(id).arg(name).arg(f));
    id = 900;
    name = QStringLiteral("Client item");
    f = 1;
  }
  void RaiseUserBrowserMenuItem(const QVariant& ids, qint32 id) override {
    log(QStringLiteral("RaiseUserBrowserMenuItem %1 %2").arg(describe(ids)).arg(id));
  }
};

// Keeps the refresh callback without calling it, so registering it has no effect on the tree and a
// test can check that the form supplied one.
class NoRefreshDesign : public QxdesignCalls {
 public:
  void (*callback)() = nullptr;
  void SetRefreshTreeViewCallBack(void (*refresh)()) override { callback = refresh; }
};

// ---- scripted encyclopedia objects for the asset packages -----------------------------------

// An object related to a package: a definition of its own name and id (type 20).
class PkgObject : public qx::main::Definition {
  Q_OBJECT
 public:
  // Class 3 and type 20 become part of the selection key: name A with id 10 gives A10320~, that is
  // A, 10, 3, 20 and a closing tilde.
  PkgObject(const QString& n, qint32 id) : m_name(n) {
    SetDdId(id);
    SetQXClass(3);
  }
  QString m_name;
  QString name() override { return m_name; }
  qint32 QXType() override { return 20; }
};

// A package's related objects: none counted before ReadAll.
class PkgRelated : public qx::main::QXObjects {
  Q_OBJECT
 public:
  QList<qx::com::Ptr<PkgObject>> items;
  bool read = false;
  // Code that counts before it calls ReadAll sees an empty package, so the expected selections
  // hold only if the form reads first.
  qint32 Count() const override { return read ? qint32(items.size()) : 0; }
  void ReadAll() override { read = true; }
  // The index starts at 1, as in the collections this models; 0 or a number above Count is outside
  // the list.
  qx::com::ObjectRef Item(const QVariant& i) override { return qx::com::ObjectRef(items.at(i.toInt() - 1)); }
};

// A package definition with a settable name, type and lock. The form finds it by id through the
// encyclopedia, checks the lock, then asks for its related objects.
class PkgDefinition : public qx::main::Definition {
  Q_OBJECT
 public:
  QString m_name, m_type = QStringLiteral("Package");
  bool m_locked = false;
  QList<std::pair<QString, qint32>> related;
  QString name() override { return m_name; }
  QString TypeName() override { return m_type; }
  bool Locked() override { return m_locked; }
  qx::com::ObjectRef GetRelatedObjects(qint32 relation) override {
    // The relation number is recorded and not used to choose objects; the tests check through the
    // journal that it is 190.
    journal() << QStringLiteral("GetRelatedObjects %1 %2").arg(m_name).arg(relation);
    // A new unread list is built on each call, so a ReadAll done for one package or one table row
    // does not carry over to the next.
    auto r = qx::com::makePtr<PkgRelated>();
    for (const auto& [n, id] : related) r->items << qx::com::Ptr<PkgObject>(new PkgObject(n, id));
    return qx::com::ObjectRef(r);
  }
};

// Encyclopedia with definitions kept by id and a history of the read-only-opening switch. The
// history matters because the final value alone cannot show that the switch was turned on and put
// back.
class PkgEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
  Q_PROPERTY(QString ConnectString MEMBER connect)
 public:
  bool value = false;
  QStringList writes;
  QString connect;
  QHash<qint32, qx::com::Ptr<PkgDefinition>> definitions;
  bool openObjectsAsReadOnly() const override { return value; }
  void setOpenObjectsAsReadOnly(bool v) override {
    // Each assignment is kept, even one that does not change the value.
    writes << (v ? QStringLiteral("T") : QStringLiteral("F"));
    value = v;
  }
  qx::com::ObjectRef GetDefinitionById(qint32& id) override {
    // An unknown id is an error and not an empty reference. Creating a view definition takes this
    // quietly, while packaging assets reports it in a message box; both cases are tested below.
    if (!definitions.contains(id)) qx::com::raiseError(5, QStringLiteral("no definition %1").arg(id));
    return qx::com::ObjectRef(definitions.value(id));
  }
};

// Application whose encyclopedia is the same object as the global one, so both ways of reaching it
// see the same definitions and the same read-only switch.
class PkgApplication : public qx::main::Application {
  Q_OBJECT
 public:
  PkgApplication() : qx::main::Application(nullptr) {}

  qx::com::Ptr<PkgEncyclopedia> ency;
  qx::com::ObjectRef encyclopedia() override { return qx::com::ObjectRef(ency); }
};

// A list the control hands over for the recent links.
class RecentList : public qx::com::Object {
  Q_OBJECT
 public:
  // The form receives this list as a plain object reference, so Add has to be in the meta-object
  // to be found by name.
  Q_INVOKABLE void Add(const QString& t, const QString& d, const QString& b) {
    journal() << QStringLiteral("Add %1 %2 %3").arg(t, d, b);
  }
};

// Builds a form around the scripted control after it has installed the recording services and the
// scripted encyclopedia. The tests raise events on the form and compare the journal, the recorded
// message boxes and the engine's tool requests.
class ViewsExplorerTest : public MainTest {
 protected:
  // The title a box shown with the title string 55481 carries.
  static QString errorTitle() {
    // Finds the title by showing a probe box and reading back what was recorded. Both resets
    // matter: the first makes the probe the first record, the second keeps it out of later counts.
    // It also discards earlier boxes, so call it before the operation under test.
    qx::win::MessageBoxService::reset();
    ShowMessage(QStringLiteral("probe"), 48, LocalString(55481));
    const QString title = qx::win::MessageBoxService::recorded().value(0).request.title;
    qx::win::MessageBoxService::reset();
    return title;
  }
  void SetUp() override {
    MainTest::SetUp();
    journal().clear();
    // Each setter returns the service it replaces; TearDown puts these back so that later tests do
    // not use this fixture's objects.
    previousDesign = setQxdesignCalls(design);
    previousBrowser = setBrowserCalls(browser);
    previousExplorer = setViewsExplorerCalls(calls);
    ency = qx::com::makePtr<PkgEncyclopedia>();
    app = qx::com::makePtr<PkgApplication>();
    app->ency = ency;
    objectModelState().gEncyclopedia = ency;
    objectModelState().gApplication = app;
    // The form comes last because its loading already calls the control and registers the tree
    // refresh through the services set above.
    form = std::make_unique<FViewBrowser>(&ctl, nullptr);
    // The unique_ptr owns the form. If closing also deleted it, the pointer would be left to
    // delete it a second time.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    // Drops what loading the form left behind, so that a test starts with an empty journal, no
    // tool requests and no message boxes.
    journal().clear();
    engine->toolRequests.clear();
    qx::win::MessageBoxService::reset();
  }
  void TearDown() override {
    // Destroying the form runs its unload, which still uses the control and the explorer calls.
    // The form therefore goes before the services are handed back and before the base class takes
    // down the rest.
    form.reset();
    setViewsExplorerCalls(previousExplorer);
    setBrowserCalls(previousBrowser);
    setQxdesignCalls(previousDesign);
    MainTest::TearDown();
  }
  static qx::com::ObjectRef items(const QList<qx::engine::ViewBrowserItemData>& list) {
    return qx::engine::makeViewBrowserItems(list);
  }
  // Registers a definition under an id and returns it, so a caller can go on to change it, for
  // instance to lock it. The same id used again replaces the earlier definition.
  qx::com::Ptr<PkgDefinition> addDefinition(qint32 id, const QString& name, QList<std::pair<QString, qint32>> related) {
    auto d = qx::com::makePtr<PkgDefinition>();
    d->m_name = name;
    d->related = std::move(related);
    ency->definitions.insert(id, d);
    return d;
  }

  // Declared before the form, so it is destroyed after it; the form holds a plain pointer to this
  // object.
  ScriptedControl ctl;
  std::shared_ptr<NoRefreshDesign> design = std::make_shared<NoRefreshDesign>();
  std::shared_ptr<RecordingBrowserCalls> browser = std::make_shared<RecordingBrowserCalls>();
  std::shared_ptr<RecordingExplorerCalls> calls = std::make_shared<RecordingExplorerCalls>();
  std::shared_ptr<QxdesignCalls> previousDesign;
  std::shared_ptr<BrowserCalls> previousBrowser;
  std::shared_ptr<ViewsExplorerCalls> previousExplorer;
  qx::com::Ptr<PkgEncyclopedia> ency;
  qx::com::Ptr<PkgApplication> app;
  std::unique_ptr<FViewBrowser> form;
};

TEST_F(ViewsExplorerTest, LoadStartsTheControlAndRegistersTheTreeRefresh) {
  journal().clear();
  // A second form on the same control, because SetUp has already cleared the traces of loading the
  // first one.
  FViewBrowser other(&ctl, nullptr);
  other.setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_EQ(journal(), QStringList{QStringLiteral("InitBrowser")});
  EXPECT_NE(design->callback, nullptr);
  EXPECT_EQ(other.windowTitle(), LocalString(448));
}

// One row per event: what the form calls, and the result flag it hands back.
TEST_F(ViewsExplorerTest, EachControlEventCallsItsOperation) {
  using F = FViewBrowser;
  // Two items used by many rows. A key is name, id, class, type and a tilde run together: Order,
  // 1234, 3 and 77 give Order1234377~, and Lane, 55, 3 and 12 give Lane55312~.
  const qx::com::ObjectRef two = items({{QStringLiteral("Order"), 1234, 3, 77}, {QStringLiteral("Lane"), 55, 3, 12}});
  const QString sel = QStringLiteral("sel[Order1234377~,Lane55312~]");
  struct Row {
    const char* event;
    std::function<void(F&, bool&)> raise;
    QStringList expected;
    bool result;  // the flag handed back (starts false)
  };
  // Shortens rows made of fixed text. Rows that include the selection text join strings at run
  // time and so build their QStringList directly.
  auto R = [](std::initializer_list<const char*> lines) {
    QStringList out;
    for (const char* l : lines) out << QString::fromUtf8(l);
    return out;
  };
  // The menu client events pass on the bare ids of the selection, not the selection object itself.
  const QString selIds = QStringLiteral("[1234,55]");
  // An empty expected list means the event must be ignored, as CopyObject, EngineObjectAction,
  // ShowIncomingLinks and RemoveLinks are when their first argument is 0. Some arguments are
  // dropped or reordered: CopyObject(1, 2, 3, 4) passes on 1 2 3, and RemoveLinks(1, 2, 3) passes
  // on 3. FocusChange uses its third argument, 1234, again as the pending referenced-by id, while
  // the two clear notices set that id to -1 and 0.
  const std::vector<Row> rows = {
      {"0 CreateDefinition1047", [&](F& f, bool&) { calls->newDefinition = 501; addDefinition(501, "View A", {}); f.CreateDefinition1047(7); },
       R({"QXCreateEditDefinition 1047", "AddNewDefinition1047 View A 7"}), false},
      {"1 CreateDefinition1048 cancelled", [&](F& f, bool&) { calls->newDefinition = 0; f.CreateDefinition1048(7); },
       R({"QXCreateEditDefinition 1048"}), false},
      {"1 CreateDefinition1048 not found", [&](F& f, bool&) { calls->newDefinition = 999; f.CreateDefinition1048(7); },
       R({"QXCreateEditDefinition 1048"}), false},
      {"2 NewObject", [&](F& f, bool&) { calls->newObject = 77; f.NewObject(1, 5, QStringLiteral("D")); },
       R({"OpenDiagramFromViewBrowser 1 5 D 1", "SelectNewObject 77"}), false},
      {"2 NewObject none", [&](F& f, bool&) { calls->newObject = 0; f.NewObject(1, 5, QStringLiteral("D")); },
       R({"OpenDiagramFromViewBrowser 1 5 D 1"}), false},
      {"3 OpenObject", [&](F& f, bool& r) { f.OpenObject(3, 11, 9, r, 2); }, R({"OpenItemFromBrowser 3 11 9 1 0 2"}), true},
      {"4 CopyObject", [&](F& f, bool&) { f.CopyObject(1, 2, 3, 4); }, R({"BrowserEngineAction1 1 2 3"}), false},
      {"4 CopyObject first 0", [&](F& f, bool&) { f.CopyObject(0, 2, 3, 4); }, {}, false},
      {"5 EditObject", [&](F& f, bool& r) { f.EditObject(3, 11, 9, r); }, R({"OpenItemFromViewBrowser 3 11 9"}), true},
      {"6 CreateInstanceOfObject", [&](F& f, bool&) { f.CreateInstanceOfObject(1, 2, QStringLiteral("n"), 4, 5); },
       R({"BrowserEngineAction3 1 2 n 4"}), false},
      {"7 EngineObjectAction", [&](F& f, bool&) { f.EngineObjectAction(1, 2, 3, 4); }, R({"BrowserEngineAction2 1 2 3"}), false},
      {"7 EngineObjectAction first 0", [&](F& f, bool&) { f.EngineObjectAction(0, 2, 3, 4); }, {}, false},
      {"8 ActivatePane", [&](F& f, bool&) { f.ActivatePane(5); }, R({"ActivateViewsExplorerPane FViewBrowser"}), false},
      {"9 ReadOnlyModeChanged", [&](F& f, bool&) { f.ReadOnlyModeChanged(-1); }, R({"UpdateBrowserForms 1 1"}), false},
      {"11 PublishAssets", [&](F& f, bool& r) { f.PublishAssets(two, r); }, QStringList{"PublishToKestor " + sel + " Nothing 0"}, true},
      {"12 ImportAssets", [&](F& f, bool&) { f.ImportAssets(); }, R({"ImportFromKestor Nothing 0"}), false},
      {"13 PublishAssets2", [&](F& f, bool& r) { f.PublishAssets2(two, r); }, QStringList{"PublishToKestor " + sel + " Nothing 1"}, true},
      {"14 ImportAssets2", [&](F& f, bool&) { f.ImportAssets2(); }, R({"ImportFromKestor Nothing 1"}), false},
      {"15 Exportxml", [&](F& f, bool& r) { f.Exportxml(two, r, 1); }, QStringList{"ExportSelectionToXml " + sel + " 1"}, true},
      {"15 Exportxml empty", [&](F& f, bool& r) { f.Exportxml(items({}), r, 0); }, R({"ExportSelectionToXml sel[] 0"}), true},
      {"16 MatrixViewer", [&](F& f, bool& r) { f.MatrixViewer(two, r); }, QStringList{"CollectBrowserItems " + sel}, true},
      {"17 GenerateUserProp", [&](F& f, bool& r) { f.GenerateUserProp(two, r); }, QStringList{"ImportPropertySet " + sel}, true},
      {"18 FocusChange", [&](F& f, bool&) { f.FocusChange(3, 77, 1234); },
       R({"SetPendingSelection 3 77 1234", "SetPendingRefBy 1234", "SetFocusToTree"}), false},
      {"19 ObjectDeleted", [&](F& f, bool&) { f.ObjectDeleted(); }, R({"ClearPanesForDeletedObject"}), false},
      {"20 ClearNotice2", [&](F& f, bool&) { f.ClearNotice2(); }, R({"SetPendingRefBy -1", "ClearPanesNotice2"}), false},
      {"21 ClearNotice1", [&](F& f, bool&) { f.ClearNotice1(); }, R({"SetPendingRefBy 0", "ClearPanesNotice1"}), false},
      {"22 ShowReferencedBy", [&](F& f, bool&) { f.ShowReferencedBy(1, 2, 3); }, R({"OpenReferencedByPane"}), false},
      {"23 LodestarIntegration", [&](F& f, bool&) { f.LodestarIntegration(1, 2, 3, 4); }, R({"ShowLodestarIntegration 0 3 1"}), false},
      {"25 InsertMenuItem", [&](F& f, bool&) {
         qint32 id = 5, fl = 0;
         QString name = QStringLiteral("m");
         f.InsertMenuItem(two, id, name, fl);
         // Logged after the event returns, to show that the client's id, name and flags reached
         // the caller's variables: 5, m and 0 became 900, Client item and 1.
         journal() << QStringLiteral("back %1 %2 %3").arg(id).arg(name).arg(fl);
       }, QStringList{"RaiseInsertBrowserMenuItem " + selIds + " 5 m 0", "back 900 Client item 1"}, false},
      {"26 GetRecentLinks", [&](F& f, bool&) {
         // Three links are announced, but the one at index 1 has no title, so two Add lines are
         // expected.
         calls->recentLinks = 3;
         qx::com::ObjectRef list(qx::com::makePtr<RecentList>());
         f.GetRecentLinks(list);
       }, R({"Add link0 dom b.bmp", "Add link2 dom b.bmp"}), false},
      {"27 LinkFromRecent", [&](F& f, bool&) { f.LinkFromRecent(qx::com::ObjectRef(app), 4); },
       R({"CreateExplorerOSLCLinkFromRecent PkgApplication 4"}), false},
      {"28 UserMenuItem", [&](F& f, bool&) { f.UserMenuItem(two, 9); }, QStringList{"RaiseUserBrowserMenuItem " + selIds + " 9"}, false},
      {"29 CreateAMLinks", [&](F& f, bool&) { f.CreateAMLinks(two); }, R({"CreateExplorerAMLinks [,]"}), false},
      {"30 CreateCMLinks", [&](F& f, bool&) { f.CreateCMLinks(two); }, R({"CreateExplorerCMLinks [,]"}), false},
      {"31 CreateRMLinks", [&](F& f, bool&) { f.CreateRMLinks(two); }, R({"CreateExplorerRMLinks [,]"}), false},
      {"32 ShowIncomingLinks", [&](F& f, bool&) { f.ShowIncomingLinks(1, 2, 3); }, R({"ShowExplorerIncomingOSLCLinks 1 2 3"}), false},
      {"32 ShowIncomingLinks first 0", [&](F& f, bool&) { f.ShowIncomingLinks(0, 2, 3); }, {}, false},
      {"33 LinkHoverForItem", [&](F& f, bool&) { f.LinkHoverForItem(1, 2, 3); },
       R({"ShowHoverWindow", "ShowOSLCLinkHoverForExplorerItem 1 2 3"}), false},
      {"34 LinkHoverForIdentifier", [&](F& f, bool&) { f.LinkHoverForIdentifier(1, 2, 3); },
       R({"ShowHoverWindow", "ShowOSLCLinkHoverForIdentifier 1 2 3"}), false},
      {"35 RemoveLinks", [&](F& f, bool&) { f.RemoveLinks(1, 2, 3); }, R({"RemoveExplorerOSLCLinks 3"}), false},
      {"35 RemoveLinks first 0", [&](F& f, bool&) { f.RemoveLinks(0, 2, 3); }, {}, false},
      {"36 VerifyItems", [&](F& f, bool& r) { f.VerifyItems(two, 2, r); }, QStringList{"VerifySelectedItems " + sel + " 2"}, true},
      {"37 AssertRelations", [&](F& f, bool& r) { f.AssertRelations(two, r); }, QStringList{"AssertRelsForSelectedItems " + sel}, true},
      {"38 RunMacro", [&](F& f, bool& r) { f.RunMacro(two, r); }, QStringList{"RunExplorerMacro " + sel}, true},
      {"39 ExportCSV", [&](F& f, bool& r) { f.ExportCSV(two, r); }, QStringList{"ExportCSVForSelectedItems " + sel}, true},
      {"40 ConfigureTabs", [&](F& f, bool&) { f.ConfigureTabs(); }, R({"ShowBrowserTabConfig"}), false},
      {"41 ShowNode on", [&](F& f, bool&) {
         ctl.nodeEvents = true;
         qint32 ret = 0;
         f.ShowNode(1234, 3, 77, QStringLiteral("Order"), QString(), 0, ret);
         // The answer 3 set by the recorder must reach the caller's ret, which started at 0.
         journal() << QStringLiteral("ret %1").arg(ret);
       }, R({"RaiseShowNode 1234 3 77 Order 0", "ret 3"}), false},
      {"41 ShowNode off", [&](F& f, bool&) {
         ctl.nodeEvents = false;
         qint32 ret = 0;
         f.ShowNode(1234, 3, 77, QStringLiteral("Order"), QString(), 0, ret);
       }, {}, false},
  };
  // One form serves the whole table, so settings made by a row stay in force. That is why rows
  // which depend on an answer set it in their own lambda, and why the journal and the flag start
  // afresh for each row.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.event);
    journal().clear();
    bool result = false;
    row.raise(*form, result);
    EXPECT_EQ(journal(), row.expected);
    EXPECT_EQ(result, row.result);
  }
  EXPECT_TRUE(commandsState().gOpenReadOnly);  // set by ReadOnlyModeChanged
  // This covers the row with definition 999 too: the encyclopedia raises an error for it, yet the
  // user sees no box.
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
}

TEST_F(ViewsExplorerTest, InsertAndUserMenuItemsNeedTheApplication) {
  // With no application object there is no one to raise the client events on.
  objectModelState().gApplication.reset();
  qint32 id = 5, fl = 0;
  QString name;
  form->InsertMenuItem(items({{QStringLiteral("A"), 1, 3, 4}}), id, name, fl);
  form->UserMenuItem(items({{QStringLiteral("A"), 1, 3, 4}}), 9);
  EXPECT_TRUE(journal().isEmpty());
  // The recorder would have changed this to 900, so 5 confirms that the call was not made.
  EXPECT_EQ(id, 5);
}

TEST_F(ViewsExplorerTest, AHandledErrorShowsItsTextAndLeavesTheAnswers) {
  // Read first, because errorTitle clears the recorded boxes.
  const QString title = errorTitle();
  browser->failOpen = qx::com::ComError(5, QStringLiteral("cannot open"), {});
  // Starts as true so that an answer left alone can be told from one reset to false.
  bool opened = true;
  form->OpenObject(3, 11, 9, opened, 0);
  EXPECT_TRUE(opened);  // as it was
  ctl.failRefresh = qx::com::ComError(7, QStringLiteral("no memory"), {});
  form->RefreshViewBrowser();
  const auto boxes = qx::win::MessageBoxService::recorded();
  // One box for each failing operation, in the order of the calls. Checking the size first keeps
  // the indexing below within the list.
  ASSERT_EQ(boxes.size(), 2);
  const QStringList texts{QStringLiteral("cannot open"), QStringLiteral("no memory")};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(boxes[i].request.text, texts[i]);
    EXPECT_EQ(boxes[i].request.style, 48);
    EXPECT_EQ(boxes[i].request.title, title);
  }
}

TEST_F(ViewsExplorerTest, ASelectionKeyAlreadyThereRaises457) {
  // Both items give the key A134~, from name A, id 1, class 3 and type 4.
  const auto same = items({{QStringLiteral("A"), 1, 3, 4}, {QStringLiteral("A"), 1, 3, 4}});
  try {
    FViewBrowser::SelectionFrom(same);
    // FAIL returns from the test, so the checks after the try block run only when the error was
    // raised.
    FAIL() << "no error";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), 457);
  }
  auto sel = FViewBrowser::SelectionFrom(items({{QStringLiteral("B"), 2, 3, 4}}));
  EXPECT_EQ(qx::com::get(sel, "Count").toInt(), 1);
  // Item counts from 1, so this is the first entry and not the second.
  const QVariant first = qx::com::get(sel, "Item", {1});
  EXPECT_EQ(qx::com::get(first, "Name").toString(), QStringLiteral("B"));
  EXPECT_EQ(qx::com::get(first, "Id").toInt(), 2);
  EXPECT_EQ(qx::com::get(first, "Class").toInt(), 3);
  EXPECT_EQ(qx::com::get(first, "Type").toInt(), 4);
  EXPECT_EQ(qx::com::enumerate(qx::com::toVariant(sel)).size(), 1);
}

TEST_F(ViewsExplorerTest, MenuStatesFollowTheEngineAndTheProviders) {
  // S is the shown bit and E the enabled bit of a command's state flags; S | E is 0x60. Row 28
  // with S alone is therefore visible but not enabled.
  constexpr qint32 S = 0x20, E = 0x40;
  struct Row {
    const char* name;
    qint16 command;
    // Keyed by menu id and not by browser command: command 19 is looked up under 760, for example.
    QHash<qint32, qint32> flags;
    bool userFilters, cm, am, rm, any;
    qint32 recent;
    const char* provider;
    bool visible, enabled;
  };
  const QHash<qint32, qint32> none;
  // Command 19 needs the user-filter setting to be visible, but not to be enabled. Commands 36 and
  // 37 need the bit on all of their ids, so with S on 739 and E on 740 command 36 is neither.
  // Command 51 takes visibility from 827 plus a CM provider, and enabling from 30005. Command 57
  // is hidden for the exact text OraOLEDB.Oracle.1, while the lower-case form stays visible.
  // Command 4 has no menu id and answers yes to both.
  const std::vector<Row> rows = {
      {"19 filters off", 19, {{760, S | E}}, false, false, false, false, false, 0, "", false, true},
      {"19 filters on", 19, {{760, S | E}}, true, false, false, false, false, 0, "", true, true},
      {"19 filters on, not shown", 19, {{760, E}}, true, false, false, false, false, 0, "", false, true},
      {"36 both", 36, {{739, S | E}, {740, S | E}}, false, false, false, false, false, 0, "", true, true},
      {"36 one hidden, one disabled", 36, {{739, S}, {740, E}}, false, false, false, false, false, 0, "", false, false},
      {"37 all", 37, {{740, S | E}, {742, S | E}, {743, S | E}}, false, false, false, false, false, 0, "", true, true},
      {"37 743 missing", 37, {{740, S | E}, {742, S | E}}, false, false, false, false, false, 0, "", false, false},
      {"51 CM provider", 51, {{827, S}}, false, true, false, false, false, 0, "", true, false},
      {"51 no CM provider", 51, {{827, S}, {30005, E}}, false, false, true, true, true, 0, "", false, true},
      {"52 AM provider", 52, {{829, S | E}}, false, false, true, false, false, 0, "", true, true},
      {"56 RM provider", 56, {{832, S}}, false, false, false, true, false, 0, "", true, false},
      {"57 configured", 57, {{834, S}}, false, false, false, false, true, 0, "SQLOLEDB.1", true, false},
      {"57 Oracle", 57, {{834, S}}, false, false, false, false, true, 0, "OraOLEDB.Oracle.1", false, false},
      {"57 Oracle other case", 57, {{834, S}}, false, false, false, false, true, 0, "oraoledb.oracle.1", true, false},
      {"57 none configured", 57, {{834, S}}, false, false, false, false, false, 0, "", false, false},
      {"58", 58, {{837, S}}, false, false, false, false, false, 0, "", true, false},
      {"59 recent links", 59, {{900, S | E}}, false, false, false, false, false, 2, "", true, true},
      {"59 no recent link", 59, {{900, S}}, false, false, false, false, false, 0, "", false, false},
      {"mapped 28 -> 744", 28, {{744, S}}, false, false, false, false, false, 0, "", true, false},
      {"mapped 28 -> 744 enabled", 28, {{744, S | E}}, false, false, false, false, false, 0, "", true, true},
      {"unmapped 4", 4, none, false, false, false, false, false, 0, "", true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // All the answers are set for each row, so none is inherited from the row before.
    startupSettings().gBrowserUserFilters = row.userFilters;
    calls->flags = row.flags;
    calls->cm = row.cm;
    calls->am = row.am;
    calls->rm = row.rm;
    calls->anyProvider = row.any;
    calls->recentLinks = row.recent;
    calls->provider = QString::fromLatin1(row.provider);
    // Starting from the opposite of the expected answer makes a row fail when the form does not
    // write its result.
    bool visible = !row.visible, enabled = !row.enabled;
    form->MenuVisible(row.command, visible);
    form->MenuEnabled(row.command, enabled);
    EXPECT_EQ(visible, row.visible);
    EXPECT_EQ(enabled, row.enabled);
  }
}

// ---- asset packages -------------------------------------------------------------------------

TEST_F(ViewsExplorerTest, EachPackageIsPublishedWithItsOwnRelatedObjects) {
  // Both packages contain Shared with id 11. A single selection for the two would meet the same
  // key twice, which raises error 457, so each package needs a selection of its own.
  addDefinition(1, QStringLiteral("P1"), {{QStringLiteral("A"), 10}, {QStringLiteral("Shared"), 11}});
  addDefinition(2, QStringLiteral("P2"), {{QStringLiteral("Shared"), 11}, {QStringLiteral("B"), 12}});
  bool result = false;
  form->PackageAssets(items({{QStringLiteral("P1"), 1, 3, 9}, {QStringLiteral("P2"), 2, 3, 9}}), 1, result);
  // A package is read and published before the next one is read. The definition is passed along
  // with its selection, which is why P1 and P2 appear where the plain publish event has Nothing.
  EXPECT_EQ(journal(), (QStringList{QStringLiteral("GetRelatedObjects P1 190"),
                                    QStringLiteral("PublishToKestor sel[A10320~,Shared11320~] P1 0"),
                                    QStringLiteral("GetRelatedObjects P2 190"),
                                    QStringLiteral("PublishToKestor sel[Shared11320~,B12320~] P2 0")}));
  EXPECT_TRUE(result);
  // The switch is turned on once and off once for the whole batch, not once for each package.
  EXPECT_EQ(ency->writes, (QStringList{QStringLiteral("T"), QStringLiteral("F")}));
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
}

TEST_F(ViewsExplorerTest, PackagesStopAtALockedOneAndSkipEmptyOnes) {
  struct Row {
    const char* name;
    qint16 mode;
    QStringList expected;
    // Message string ids in the order the boxes should appear: 40676 for an empty package, 40677
    // for a locked one.
    QList<qint32> messages;
    bool result;
  };
  // All three modes meet the same four packages and stop at Locked before its related objects are
  // read, so After is never reached. Mode 1 skips Empty with message 40676. Mode 2 imports for
  // Empty as well and shows no such message. Mode 3 just reads the related objects. The result is
  // true in mode 1 because P1 was published before the stop.
  const std::vector<Row> rows = {
      {"publish", 1,
       {QStringLiteral("GetRelatedObjects P1 190"), QStringLiteral("PublishToKestor sel[A10320~] P1 0"),
        QStringLiteral("GetRelatedObjects Empty 190")},
       {40676, 40677}, true},
      {"import", 2,
       {QStringLiteral("GetRelatedObjects P1 190"), QStringLiteral("ImportFromKestor P1 0"),
        QStringLiteral("GetRelatedObjects Empty 190"), QStringLiteral("ImportFromKestor Empty 0")},
       {40677}, false},
      {"walk", 3, {QStringLiteral("GetRelatedObjects P1 190"), QStringLiteral("GetRelatedObjects Empty 190")}, {40677}, false},
  };
  addDefinition(1, QStringLiteral("P1"), {{QStringLiteral("A"), 10}});
  addDefinition(2, QStringLiteral("Empty"), {});
  // Locked has a related object, so it can be stopped only by its lock and not by being empty.
  addDefinition(3, QStringLiteral("Locked"), {{QStringLiteral("C"), 13}})->m_locked = true;
  addDefinition(4, QStringLiteral("After"), {{QStringLiteral("D"), 14}});
  // The order matters: Empty must come before Locked to be visited, and After must follow it to
  // show that the loop ends there.
  const auto all = items({{QStringLiteral("P1"), 1, 3, 9}, {QStringLiteral("Empty"), 2, 3, 9},
                          {QStringLiteral("Locked"), 3, 3, 9}, {QStringLiteral("After"), 4, 3, 9}});
  const QString title = errorTitle();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    journal().clear();
    qx::win::MessageBoxService::reset();
    bool result = false;
    form->PackageAssets(all, row.mode, result);
    EXPECT_EQ(journal(), row.expected);
    EXPECT_EQ(result, row.result);
    const auto boxes = qx::win::MessageBoxService::recorded();
    // The loop below indexes row.messages by box number, so the sizes must agree before it runs.
    ASSERT_EQ(boxes.size(), row.messages.size());
    for (int i = 0; i < boxes.size(); ++i) {
      const qint32 id = row.messages[i];
      // 40677 is filled with the type name, the package name and the current audit id; 40676 takes
      // just the package name.
      const QString text = id == 40677
                               ? FormatLocalString(LocalString(id), {QStringLiteral("Package"), QStringLiteral("Locked"),
                                                                     QStringLiteral("AUD1")})
                               : FormatLocalString(LocalString(id), {QStringLiteral("Empty")});
      EXPECT_EQ(boxes[i].request.text, text);
      EXPECT_EQ(boxes[i].request.title, title);
      // Packages that are skipped or locked are reported with style 64, while the errors in the
      // other tests use 48.
      EXPECT_EQ(boxes[i].request.style, 64);
    }
    // Stopping early at the locked package must still put the read-only switch back.
    EXPECT_FALSE(ency->value);
  }
}

TEST_F(ViewsExplorerTest, ReadOnlyOpeningIsRestoredAfterAnError) {
  struct Row {
    const char* name;
    bool before;
    std::function<void()> arrange;
  };
  // The two rows fail at different points: the first while the definition is looked up, the second
  // after the related objects were read and publishing began. They also start from different
  // switch values, so restoring to a fixed false would fail the second row.
  const std::vector<Row> rows = {
      {"unknown definition", false, [] {}},
      {"publish fails", true, [&] { calls->failPublish = qx::com::ComError(5, QStringLiteral("publish failed"), {}); }},
  };
  addDefinition(1, QStringLiteral("P1"), {{QStringLiteral("A"), 10}});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ency->value = row.before;
    ency->writes.clear();
    qx::win::MessageBoxService::reset();
    row.arrange();
    bool result = false;
    // Id 77 is not registered and makes the lookup fail; id 1 is P1, which gets as far as the
    // failing publish.
    form->PackageAssets(items({{QStringLiteral("X"), row.before ? 1 : 77, 3, 9}}), 1, result);
    EXPECT_EQ(ency->value, row.before);
    // The first write turns the switch on and the second puts the old value back. In the row that
    // starts with true the value check alone would pass even if the switch had never been touched.
    EXPECT_EQ(ency->writes.size(), 2);
    const auto boxes = qx::win::MessageBoxService::recorded();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].request.style, 48);
    EXPECT_FALSE(result);
  }
}

// ---- unload and focus -----------------------------------------------------------------------

TEST_F(ViewsExplorerTest, UnloadDisablesTheRefreshToolOnlyWithNoExplorerInFront) {
  QWidget otherExplorer, otherPane;
  // The window class property lets a plain widget pass for a form of the named class, so no second
  // real explorer is needed.
  otherExplorer.setProperty(qx::ui::kWindowClassProperty, QStringLiteral("FViewBrowser"));
  otherPane.setProperty(qx::ui::kWindowClassProperty, QStringLiteral("FDetail"));
  struct Row {
    const char* name;
    QWidget* active;
    bool classic;
    bool disabled;
  };
  // The refresh tool is disabled when the form in front is not a views explorer and no classic
  // explorer is loaded. Either one still needs the tool, so in the last two rows unloading must
  // leave it alone.
  const std::vector<Row> rows = {
      {"nothing in front", nullptr, false, true},
      {"another pane in front", &otherPane, false, true},
      {"another views explorer in front", &otherExplorer, false, false},
      {"classic explorer open", &otherPane, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Closing unloads a form for good, so each row gets a new one; the fixture's own form stays
    // open throughout.
    auto f = std::make_unique<FViewBrowser>(&ctl, nullptr);
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    // Focusing records this window as the explorer with the focus and sets the focused flag, which
    // gives the unload something to clear.
    f->SetFocusToBrowserTree();
    EXPECT_EQ(objectModelState().gExplorerFocusWindow, qint32(qx::ui::handleOf(f.get())));
    EXPECT_TRUE(browserState().gViewsExplorerFocused);
    calls->activeForm = row.active;
    commandBarsState().gClassicExplorerLoaded = row.classic;
    // Focusing the tree has already made tool requests of its own; they are removed so that the
    // list holds just those made by closing.
    engine->toolRequests.clear();
    journal().clear();
    f->close();
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("TerminateBrowser")}));
    // The request to disable is enclosed by switching the updating state on and off, and the three
    // must come in this order.
    if (row.disabled)
      EXPECT_EQ(engine->toolRequests, (QStringList{QStringLiteral("Updating 1"), QStringLiteral("Enable QXIDM_10007 0"),
                                                   QStringLiteral("Updating 0")}));
    else
      EXPECT_TRUE(engine->toolRequests.isEmpty());
    // The focused flag follows the tool: it is cleared where the tool is disabled and kept where
    // another explorer is still in use.
    EXPECT_EQ(browserState().gViewsExplorerFocused, !row.disabled);
    // The recorded focus window is checked after destruction, when a handle left behind would
    // refer to a window that no longer exists.
    f.reset();  // terminate
    EXPECT_EQ(objectModelState().gExplorerFocusWindow, 0);
    // The journal was last cleared before close, so this count covers both closing and destroying
    // the form.
    EXPECT_EQ(journal().count(QStringLiteral("TerminateBrowser")), 1);  // unload runs once
  }
  // The widgets in this test are locals, but the fixture's form unloads later, in TearDown, and
  // may ask for the active form. Without this line it would be given a pointer to a destroyed
  // widget.
  calls->activeForm = nullptr;
}

TEST_F(ViewsExplorerTest, FocusingTheTreeEnablesTheRefreshTool) {
  // Moving the focus does two things: it passes the focus to the control and enables the refresh
  // tool, the counterpart of the request made when the last explorer unloads.
  form->SetFocusToBrowserTree();
  EXPECT_EQ(journal(), QStringList{QStringLiteral("SetFocusToTree")});
  EXPECT_EQ(engine->toolRequests, (QStringList{QStringLiteral("Updating 1"), QStringLiteral("Enable QXIDM_10007 1"),
                                               QStringLiteral("Updating 0")}));
}

TEST_F(ViewsExplorerTest, PublicOperationsReachTheControl) {
  form->RefreshViewBrowser();
  form->AutoRefreshViewBrowser();
  form->BrowserCloseUnlockEncy();
  form->NewRequested(3);
  form->Force_FocusChangeEvent();
  // Each public operation leads to one control call and nothing else in the journal. NewRequested
  // must also carry its argument, 3, through unchanged.
  EXPECT_EQ(journal(), (QStringList{QStringLiteral("RefreshBrowser"), QStringLiteral("AutoRefreshBrowser"),
                                    QStringLiteral("CloseUnlockEncy"), QStringLiteral("NewRequested 3"),
                                    QStringLiteral("FireFocusChange")}));
}

}  // namespace
}  // namespace qx::main::test

#include "test_views_explorer.moc"

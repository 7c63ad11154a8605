// The classic explorer, the framework browser pane and the generic window against fake browser
// controls and recording browser calls: their reactions to every event of the browser controls,
// the browser commands of their popups, the layout limits, the refresh loops and the close rules.
#include "main/browser/tests/BrowserTestSupport.h"

#include "main/browser/BrowserPopupMenu.h"
#include "main/browser/BrowserState.h"
#include "main/browser/FBrowse.h"
#include "main/browser/FGeneric.h"
#include "main/browser/QXBrowser.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/commands/CommandsState.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/tests/MainTestSupport.h"

#include "platform/com/ComError.h"
#include "platform/ui/Twips.h"
#include "platform/win/VbSettings.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace qx::main::test {
namespace {

// Extends the recording engine so that a refresh of the encyclopedia tool states lands in the same
// calls list as its other records, and turns the collected traces into text that a test can
// compare in one step.
class BrowserEngine : public RecordingEngine {
 public:
  void UpdateEncyclopediaToolStates() override { calls << QStringLiteral("UpdateEncyclopediaToolStates"); }
  // Joins level and message with a space, so one string checks both: level 258 with the text
  // "Browser command Item 7" becomes "258 Browser command Item 7".
  QStringList traceLines() const {
    QStringList lines;
    for (const Trace& t : traces) lines << QStringLiteral("%1 %2").arg(t.level).arg(QString::fromUtf8(t.message));
    return lines;
  }
};

// Fixture for windows that are never shown. The fake controls raise the events, the recording
// calls write the reactions to a journal, and the popup handler stands in for the user's choice.
// Tests therefore read the journal instead of looking at the screen, and run resize handlers
// themselves.
class BrowserWindowsTest : public MainTest {
 protected:
  void SetUp() override {
    // Both pointers share one object: the base fixture works through engine, while browserEngine
    // keeps the derived type for reading traces. They are filled before the base SetUp runs.
    browserEngine = std::make_shared<BrowserEngine>();
    engine = browserEngine;
    MainTest::SetUp();
    browserJournal().clear();
    registerFakeBrowserControls();
    setBrowserCalls(calls);
    // The handler looks up choose each time a popup opens, so a test changes the user's answer by
    // assigning choose between two events. The counter rises even when the answer is -1, which
    // separates "popup opened, nothing chosen" from "no popup at all".
    BrowserPopupMenu::setPopupHandler([this](BrowserPopupMenu& menu) {
      ++popups;
      return choose(menu);
    });
  }
  void TearDown() override {
    // The windows go first, while the calls and fake controls they were built with are still in
    // place. A window that has already deleted itself left its QPointer null, and deleting null
    // does nothing. The popup handler captures this fixture, so it must be reset before the
    // fixture dies.
    delete browse.data();
    delete generic.data();
    BrowserPopupMenu::setPopupHandler(nullptr);
    setBrowserCalls(nullptr);
    unregisterFakeBrowserControls();
    MainTest::TearDown();
  }

  // Loads the explorer at 300 by 600 pixels, the size the layout test later compares against, and
  // picks up the fake control created last. Clearing the journal at the end drops the entries of
  // the load itself, so tests see just the reactions to their own events.
  FBrowse* loadedBrowse() {
    browse = new FBrowse;
    browse->resize(300, 600);
    browse->Form_Load();
    control = FakeBrowserControl::last();
    browserJournal().clear();
    return browse.data();
  }
  // The journal without the control's own calls.
  static QStringList operations() {
    QStringList ops;
    for (const QString& e : browserJournal())
      if (!e.startsWith(u"control ")) ops << e;
    return ops;
  }
  // Keeps the entries the fake control wrote and cuts the eight characters of "control " off the
  // front: "control MenuActivated 11" becomes "MenuActivated 11".
  static QStringList controlCalls() {
    QStringList ops;
    for (const QString& e : browserJournal())
      if (e.startsWith(u"control ")) ops << e.mid(8);
    return ops;
  }

  std::shared_ptr<BrowserEngine> browserEngine;
  std::shared_ptr<RecordingBrowserCalls> calls = std::make_shared<RecordingBrowserCalls>();
  std::function<qint32(BrowserPopupMenu&)> choose = [](BrowserPopupMenu&) { return -1; };
  int popups = 0;
  // Guarded pointers, because a closed window deletes itself: they turn null then, which lets
  // tests check the deletion and keeps TearDown from deleting twice.
  QPointer<FBrowse> browse;
  QPointer<FGeneric> generic;
  QPointer<FakeBrowserControl> control;
};

// ---- FBrowse -----------------------------------------------------------------------------------

TEST_F(BrowserWindowsTest, ClassicExplorerLoadsAndUnloadsItsPane) {
  // The switch at the end of the command line is what turns up as NoAutoLoad=1 in the control's
  // Init call.
  state().gCommandLine = QStringLiteral("-encyclopedia x -noautoload");
  browse = new FBrowse;
  browse->Form_Load();
  EXPECT_EQ(browserJournal(), QStringList({"control Init NoAutoLoad=1"}));
  EXPECT_EQ(browserEngine->toolRequests, QStringList({"Updating 1", "Enable QXIDM_10007 1", "Updating 0"}));
  EXPECT_TRUE(commandBarsState().gClassicExplorerLoaded);
  EXPECT_EQ(browse->windowTitle(), LocalString(12));
  EXPECT_EQ(browse->mnuPopup().mnuQUILL().Caption, LocalString(228));

  browserJournal().clear();
  browserEngine->toolRequests.clear();
  // Points the shared state at this window before the close, so that the null check at the end
  // starts from a pointer that was set.
  commandBarsState().gClassicExplorerForm = browse.data();
  browse->close();
  // The close leaves the deletion as a posted event, and no event loop runs here to deliver it.
  // Without this line browse would still be set at the next check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(browse.isNull());
  EXPECT_EQ(browserJournal(), QStringList({"control Terminate"}));
  EXPECT_EQ(browserEngine->toolRequests, QStringList({"Updating 1", "Enable QXIDM_10007 0", "Updating 0"}));
  EXPECT_TRUE(browserEngine->calls.contains("UpdateEncyclopediaToolStates"));
  EXPECT_FALSE(commandBarsState().gClassicExplorerLoaded);
  EXPECT_TRUE(commandBarsState().gClassicExplorerForm.isNull());
}

// Table test: each case raises one event on the fake control and lists the exact journal it must
// leave, split into program operations and calls back to the control. An empty list is an
// expectation too, so an unwanted reaction fails the case.
TEST_F(BrowserWindowsTest, ClassicExplorerReactsToEveryEventOfItsPane) {
  struct Case {
    const char* name;
    std::function<void(FakeBrowserControl&)> raise;
    QStringList operations;
    QStringList controlCalls;
  };
  // Declared ahead of the table because its lambdas capture these two by reference. The value true
  // of flag is the first 1 in entries such as "ExportSelectionToXml 1 1".
  bool flag = true;
  const QVariant items = QStringLiteral("items");
  // In the open cases the last journal number carries the read-only argument: 0 for false, 2 for
  // true. A first argument of 0 means there is no item, so copy, delete, new item and focus leave
  // no trace for it.
  const QList<Case> cases = {
      {"open", [](FakeBrowserControl& c) { bool o = false; emit c.OpenObject(1, 0, 55, o, false); EXPECT_TRUE(o); },
       {"OpenItemFromBrowser 1 0 55 1 0 0"}, {}},
      {"open read-only: mode 2", [](FakeBrowserControl& c) { bool o = false; emit c.OpenObject(3, 0, 56, o, true); },
       {"OpenItemFromBrowser 3 0 56 1 0 2"}, {}},
      {"copy", [](FakeBrowserControl& c) { bool x = false; emit c.CopyObject(3, 30, 7, x); }, {"BrowserEngineAction1 3 30 7"}, {}},
      {"copy with a = 0", [](FakeBrowserControl& c) { bool x = false; emit c.CopyObject(0, 30, 7, x); }, {}, {}},
      {"delete", [](FakeBrowserControl& c) { bool x = false; emit c.DeleteObject(3, 30, 7, "Order", x); },
       {"DeleteEntity 3 30 7 Order 0"}, {}},
      {"delete with a = 0", [](FakeBrowserControl& c) { bool x = false; emit c.DeleteObject(0, 30, 7, "Order", x); }, {}, {}},
      {"new item", [](FakeBrowserControl& c) { emit c.NewObject(1, 5, "Fresh"); }, {"OpenDiagramTimed 1 5 Fresh"}, {}},
      {"new item with a = 0", [](FakeBrowserControl& c) { emit c.NewObject(0, 5, "Fresh"); }, {}, {}},
      {"notice", [](FakeBrowserControl& c) { emit c.GeneralNotice("hello"); }, {}, {}},
      {"focus", [](FakeBrowserControl& c) { emit c.FocusChange(3, 30, 7); },
       {"SetPendingSelection 3 30 7", "ProcessPendingSelection", "SetPendingRefBy 7"}, {}},
      {"focus on nothing", [](FakeBrowserControl& c) { emit c.FocusChange(0, 0, 0); }, {}, {}},
      {"details shown", [](FakeBrowserControl& c) { emit c.Details(true, false); },
       {"OpenPropertiesPane", "SelectPropertiesPane"}, {"CheckMenu 8 1"}},
      {"publish", [&](FakeBrowserControl& c) { emit c.PublishAssets(items, flag); }, {"PublishToKestor 1"}, {}},
      {"export", [&](FakeBrowserControl& c) { emit c.Exportxml(items, flag, true); }, {"ExportSelectionToXml 1 1"}, {}},
      {"property set", [&](FakeBrowserControl& c) { emit c.GenerateUserProp(items, flag); }, {"ImportPropertySet 1"}, {}},
      {"import", [](FakeBrowserControl& c) { emit c.ImportAssets(); }, {"ImportFromKestor"}, {}},
      {"collect", [&](FakeBrowserControl& c) { emit c.MatrixViewer(items, flag); }, {"CollectBrowserItems 1"}, {}},
      {"tabs", [](FakeBrowserControl& c) { emit c.ConfigureTabs(); }, {"ShowBrowserTabConfig"}, {}},
  };
  loadedBrowse();
  ASSERT_TRUE(control);
  // One window serves the whole table, so the journal is emptied before each event; otherwise the
  // entries of earlier cases would add up.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    browserJournal().clear();
    c.raise(*control);
    EXPECT_EQ(operations(), c.operations);
    EXPECT_EQ(controlCalls(), c.controlCalls);
  }
  // This event is answered through the engine and not through the browser calls, so it is checked
  // apart from the table, on a list emptied of what the cases before it left.
  browserEngine->calls.clear();
  emit control->QXClassChanged();
  EXPECT_EQ(browserEngine->calls, QStringList({"UpdateEncyclopediaToolStates"}));
}

// Covers the three outcomes of a choice: 7, 19 and 39 flip a switch in the program state, 11 and
// 43 are handed on to the control as MenuActivated, and 51 leaves a request to close the
// explorers. Whatever the outcome, the command is traced before and after and its usage count goes
// up.
TEST_F(BrowserWindowsTest, ClassicExplorerRunsTheBrowserCommandChosenInItsPopup) {
  struct Case {
    const char* name;
    qint32 chosen;  // -1: none
    QString caption;
    QStringList operations;
    QStringList controlCalls;
    std::function<void()> check;
  };
  const QList<Case> cases = {
      {"read-only", 7, "Item 7", {"UpdateBrowserForms 1 1"}, {}, [&] { EXPECT_TRUE(commandsState().gOpenReadOnly); }},
      {"show node", 19, "Item 19", {}, {"RefreshAllTabs"}, [&] { EXPECT_TRUE(commandsState().gShowNodeEvents); }},
      {"third switch", 39, "Item 39", {}, {}, [&] { EXPECT_TRUE(commandsState().gBrowserCommand39State); }},
      // The popup is prepared up to code 49: a later code keeps the caption it had (none).
      {"close", 51, "", {}, {}, [&] { EXPECT_TRUE(browserState().gCloseExplorersRequest); }},
      {"refresh", 11, "Item 11", {}, {"MenuActivated 11"}, {}},
      {"QUILL item 2", 43, "Item 43", {}, {"MenuActivated 43"}, {}},
  };
  loadedBrowse();
  control->visible = {7, 11, 19, 39, 43, 51};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    browserJournal().clear();
    browserEngine->traces.clear();
    choose = [&c](BrowserPopupMenu&) { return c.chosen; };
    const QString usage = QStringLiteral("Exp%1").arg(c.chosen);
    // The count is kept in the settings and may already hold a value, so the test compares against
    // the number read before the event. A missing entry reads as "0", so a first use of command 7
    // must take Exp7 from 0 to 1.
    const QString before = qx::win::GetSetting(LocalString(55898), QStringLiteral("ToolUsage"), usage, QStringLiteral("0"));
    emit control->OpenMenu();
    EXPECT_EQ(operations(), c.operations);
    EXPECT_EQ(controlCalls(), c.controlCalls);
    EXPECT_EQ(browserEngine->traceLines(),
              QStringList({"258 Browser command " + c.caption, "514 Return from browser command " + c.caption}));
    EXPECT_EQ(qx::win::GetSetting(LocalString(55898), QStringLiteral("ToolUsage"), usage, QStringLiteral("0")).toInt(),
              before.toInt() + 1);
    // The last two cases have no check, and calling an empty std::function would throw.
    if (c.check) c.check();
  }
  // The switches toggle back on the next choice.
  choose = [](BrowserPopupMenu&) { return 7; };
  // The table's first case left the read-only switch on, so choosing 7 a second time must turn it
  // off.
  emit control->OpenMenu();
  EXPECT_FALSE(commandsState().gOpenReadOnly);
}

// Three ways to end without a command, told apart by the popup count: no choice (count 1), a
// choice of 11 dropped while the popup is still being built (count 2), and no visible item, where
// the count stays at 2. Journal and traces are not cleared in between, so the two final checks
// cover all three.
TEST_F(BrowserWindowsTest, ClassicExplorerRunsNothingWithoutAChoiceWhileBuildingOrWithAnEmptyPopup) {
  loadedBrowse();
  control->visible = {11};
  choose = [](BrowserPopupMenu&) { return -1; };
  emit control->OpenMenu();
  EXPECT_EQ(popups, 1);
  calls->buildingStays = true;  // the popup is still being prepared
  choose = [](BrowserPopupMenu&) { return 11; };
  emit control->OpenMenu();
  EXPECT_EQ(popups, 2);
  calls->buildingStays = false;
  control->visible.clear();  // nothing to show: a beep, no popup
  emit control->OpenMenu();
  EXPECT_EQ(popups, 2);
  EXPECT_TRUE(controlCalls().isEmpty());
  EXPECT_TRUE(browserEngine->traces.isEmpty());
}

// The handler clears the changed flag at once but only queues the remake. The journal is therefore
// still empty when OpenMenu returns, and processEvents then delivers close, open and finish in
// that order.
TEST_F(BrowserWindowsTest, ClassicExplorerRemadeAfterATabChangeOnlyOnceItsHandlerReturned) {
  loadedBrowse();
  control->visible = {11};
  choose = [](BrowserPopupMenu&) { return 11; };
  browserState().gBrowserTabsChanged = true;
  emit control->OpenMenu();
  EXPECT_FALSE(browserState().gBrowserTabsChanged);
  EXPECT_TRUE(operations().isEmpty()) << "nothing closes the window under its own handler";
  QApplication::processEvents();
  EXPECT_EQ(operations(), QStringList({"CloseClassicExplorer", "OpenClassicExplorer 0", "FinishTabConfigChange"}));
}

TEST_F(BrowserWindowsTest, ClassicExplorerLaysOutItsPaneOnlyAboveTheMinimumSize) {
  loadedBrowse();
  browse->resize(300, 600);
  ASSERT_EQ(control->geometry(), browse->rect());
  // Rounding down keeps the small sizes at or below 129 and 429 twips, rounding up keeps the large
  // ones at or above 400 and 500. At 15 twips per pixel that gives 8 and 28 pixels against 27 and
  // 34. Each size in the loop then breaks one limit while the other dimension is large enough.
  const int narrow = int(std::floor(129 / qx::ui::twipsPerPixelX()));
  const int wide = int(std::ceil(400 / qx::ui::twipsPerPixelX()));
  const int high = int(std::ceil(500 / qx::ui::twipsPerPixelY()));
  const int low = int(std::floor(429 / qx::ui::twipsPerPixelY()));
  // The window is not shown: the test runs the resize handler itself.
  for (const QSize size : {QSize(narrow, high), QSize(wide, low)}) {
    browse->resize(size);
    browse->Form_Resize();
    EXPECT_EQ(control->size(), QSize(300, 600)) << size.width() << "x" << size.height();
  }
  // The size is now large enough both ways, so the minimised main window alone holds the layout
  // back. The control follows as soon as the flag is cleared.
  calls->minimised = true;  // the main window is minimised
  browse->resize(wide, high);
  browse->Form_Resize();
  EXPECT_EQ(control->size(), QSize(300, 600));
  calls->minimised = false;
  browse->resize(wide + 1, high);
  browse->Form_Resize();
  EXPECT_EQ(control->size(), QSize(wide + 1, high));
}

TEST_F(BrowserWindowsTest, FocusChangeDuringRefreshDetailGivesOneMorePassWithTheNewestValues) {
  loadedBrowse();
  // Raises two more focus changes from inside the processing of the first. Item 7 is being
  // processed when 8 and then 9 arrive; 9 replaces 8, and a single further pass handles it, so 8
  // never shows up among the selections.
  calls->onProcess = [this] {
    emit control->FocusChange(3, 31, 8);
    emit control->FocusChange(3, 32, 9);
  };
  emit control->FocusChange(3, 30, 7);
  QStringList selections;
  for (const QString& op : operations())
    if (op.startsWith(u"SetPendingSelection") || op == u"ProcessPendingSelection") selections << op;
  EXPECT_EQ(selections, QStringList({"SetPendingSelection 3 30 7", "ProcessPendingSelection",
                                     "SetPendingSelection 3 32 9", "ProcessPendingSelection"}));
  // A refresh already being processed elsewhere: only recorded.
  browserJournal().clear();
  // Plays a refresh that runs elsewhere by setting the shared busy flag by hand. The test must
  // also put it back, or later focus changes would be recorded without being processed.
  browserState().selectionRefresh.busy = true;
  emit control->FocusChange(3, 30, 7);
  browserState().selectionRefresh.busy = false;
  EXPECT_EQ(operations(), QStringList({"SetPendingSelection 3 30 7", "SetPendingRefBy 7"}));
}

// ---- QXBrowser -------------------------------------------------------------------------------

class FrameworkBrowserTest : public BrowserWindowsTest {
 protected:
  // Builds the pane the way its host does: load the window, add the control by its ProgID, make it
  // the window's user control, and only then call Init. The journal is not cleared afterwards, so
  // the caller can still check whether LoadTree was called.
  QXBrowser* hosted(qint32 collection) {
    generic = new FGeneric;
    generic->resize(400, 500);
    generic->Form_Load();
    QWidget* c = generic->AddUserControl(QLatin1String(kQXBrowserProgId));
    generic->setCtlUser(c);
    auto* pane = qobject_cast<QXBrowser*>(c);
    tree = FakeBrowserControl::last();
    pane->Init(collection);
    return pane;
  }
  QPointer<FakeBrowserControl> tree;
};

TEST_F(FrameworkBrowserTest, PaneShowsItsCollectionAndAnswersTheMemberSet) {
  calls->collections = {{2, {"Processes and Flows", "Processes"}}};
  calls->withDiagrams = {2};
  QXBrowser* pane = hosted(2);
  ASSERT_TRUE(tree);
  EXPECT_EQ(controlCalls(), QStringList({"LoadTree 2"}));
  EXPECT_EQ(pane->QXClass(), 2);
  EXPECT_TRUE(pane->TabHasDiagrams());
  EXPECT_FALSE(pane->TabHasBrowser());
  EXPECT_EQ(pane->LongName(), "Processes and Flows");
  EXPECT_TRUE(tree->isVisibleTo(pane));
  EXPECT_FALSE(qobject_cast<QLabel*>(pane->browserLabel())->isVisibleTo(pane));

  // The tree offers all three codes, yet the pane has its own say: 19 follows the user filter
  // setting, 12 stays hidden with the setting on or off, and 11 is shown with the setting off.
  tree->visible = {11, 12, 19};
  startupSettings().gBrowserUserFilters = false;
  EXPECT_FALSE(pane->MenuVisible(12));
  EXPECT_FALSE(pane->MenuVisible(19));
  EXPECT_TRUE(pane->MenuVisible(11));
  startupSettings().gBrowserUserFilters = true;
  EXPECT_TRUE(pane->MenuVisible(19));
  EXPECT_FALSE(pane->MenuVisible(12));

  browserJournal().clear();
  // Unlike the classic explorer, which ignores a focus on nothing, this pane still resets the
  // pending reference to 0, though it leaves the pending selection alone.
  emit tree->NodeFocusChange(0, 0, 0);
  EXPECT_EQ(operations(), QStringList({"SetPendingRefBy 0"}));
  browserJournal().clear();
  emit tree->NodeFocusChange(3, 30, 7);
  EXPECT_EQ(operations(), QStringList({"SetPendingSelection 3 30 7", "SetPendingRefBy 7"}));

  browserJournal().clear();
  qint32 key = 17;
  // Refresh reaches the tree as command 11, the same call the popup's item 11 makes. Terminate
  // releases the tree and puts the collection back to 0.
  pane->Refresh();
  pane->AdjustForDeletedObject(key);
  pane->Terminate();
  EXPECT_EQ(controlCalls(), QStringList({"RunCommand 11", "ObjectDeleted 17", "ReleaseTree"}));
  EXPECT_EQ(pane->QXClass(), 0);
}

TEST_F(FrameworkBrowserTest, UnknownCollectionShowsTheLabelAndCollectionZeroStaysUnloaded) {
  calls->collections = {{0, {"All Types", "All"}}};
  QXBrowser* unknown = hosted(9);
  auto* label = qobject_cast<QLabel*>(unknown->browserLabel());
  EXPECT_TRUE(label->isVisibleTo(unknown));
  EXPECT_EQ(label->text(), LocalString(362));
  EXPECT_FALSE(tree->isVisibleTo(unknown));
  EXPECT_TRUE(controlCalls().isEmpty());
  // The next hosted call overwrites generic, and TearDown deletes just the window it points to at
  // the end, so the first window has to go here.
  delete generic.data();

  browserJournal().clear();
  QXBrowser* zero = hosted(0);
  EXPECT_EQ(controlCalls(), QStringList({"LoadTree 0"}));
  EXPECT_EQ(tree->property("Tag").toString(), "0");
  browserJournal().clear();
  qint32 key = 5;
  // LoadTree did run for collection 0, but the Tag "0" it left reads as not loaded, so none of
  // these four calls reaches the tree.
  zero->Refresh();
  zero->AdjustForNewObject(key);
  zero->BrowserCloseUnlockEncy();
  zero->Terminate();
  EXPECT_TRUE(controlCalls().isEmpty()) << "a marker of 0 counts as not loaded";
}

TEST_F(FrameworkBrowserTest, PopupCommandsOfTheFrameworkBrowser) {
  calls->collections = {{2, {"Processes and Flows", "Processes"}}};
  QXBrowser* pane = hosted(2);
  tree->visible = {7, 11, 44, 51};
  // The lambda copies code through an initialiser because a structured binding cannot be captured
  // directly before C++20. The name calls_ avoids hiding the fixture's calls.
  for (const auto& [code, calls_] : QList<QPair<qint32, QStringList>>{{11, {"RunCommand 11"}}, {44, {"RunCommand 44"}}}) {
    browserJournal().clear();
    browserEngine->traces.clear();
    choose = [code = code](BrowserPopupMenu&) { return code; };
    emit tree->ContextMenuRequest();
    EXPECT_EQ(controlCalls(), calls_);
    EXPECT_EQ(browserEngine->traceLines(), QStringList({QStringLiteral("258 Framework browser command Item %1").arg(code),
                                                        QStringLiteral("514 return from framework browser command Item %1").arg(code)}));
  }
  choose = [](BrowserPopupMenu&) { return 7; };
  emit tree->ContextMenuRequest();
  EXPECT_TRUE(commandsState().gOpenReadOnly);
  EXPECT_FALSE(operations().contains("UpdateBrowserForms 1 1")) << "the views explorers are left alone";

  choose = [](BrowserPopupMenu&) { return 51; };
  emit tree->ContextMenuRequest();
  EXPECT_FALSE(generic.isNull()) << "the host closes after the handler";
  // Two steps are needed: processEvents runs the close that was queued behind the handler, and the
  // next line delivers the deletion that this close posted.
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(generic.isNull()) << "command 51 unloads the hosting window";
  Q_UNUSED(pane);
}

// ---- FGeneric --------------------------------------------------------------------------------

TEST_F(BrowserWindowsTest, GenericWindowRefusesToCloseWhileAGenericOpenRuns) {
  // The dirty mark is cleared before the load and again before the final close, so each later true
  // must come from that very step. In between, the refused close returns false and leaves the
  // window alive.
  commandBarsState().gMenusDirty = false;
  generic = new FGeneric;
  generic->Form_Load();
  EXPECT_TRUE(commandBarsState().gMenusDirty);
  objectModelState().gProcessingGenericOpen = true;
  EXPECT_FALSE(generic->close());
  EXPECT_FALSE(generic.isNull());
  objectModelState().gProcessingGenericOpen = false;
  commandBarsState().gMenusDirty = false;
  EXPECT_TRUE(generic->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(generic.isNull());
  EXPECT_TRUE(commandBarsState().gMenusDirty);
}

TEST_F(BrowserWindowsTest, GenericWindowKeepsItsControlOverTheClientAreaAboveFiftyTwips) {
  generic = new FGeneric;
  generic->resize(200, 200);
  generic->Form_Load();
  // Being a child of the window is not enough: the control keeps its 10 by 10 size through the
  // first resize and follows the client area only after setCtlUser.
  auto* hosted = new QWidget(generic);
  hosted->setGeometry(0, 0, 10, 10);
  generic->resize(210, 220);
  generic->Form_Resize();  // not shown: the test runs the resize handler itself
  EXPECT_EQ(hosted->size(), QSize(10, 10)) << "no control set: nothing moves";
  generic->setCtlUser(hosted);
  generic->resize(220, 230);
  generic->Form_Resize();
  EXPECT_EQ(hosted->size(), QSize(220, 230));
  // At 15 twips per pixel this is 3 pixels, or 45 twips. The height stays at 230, so the width
  // alone falls below the limit and the control keeps its last size.
  const int tiny = int(std::floor(49 / qx::ui::twipsPerPixelX()));
  generic->resize(tiny, 230);
  generic->Form_Resize();
  EXPECT_EQ(hosted->size(), QSize(220, 230)) << "below 50 twips";
}

}  // namespace
}  // namespace qx::main::test

// The browser command tools and the browser popup's preparation, over a pane with scripted
// answers and entry arrays that are made on first use.
#include "main/tests/MainTestSupport.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commands/CommandsState.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commands/BrowserCommands.h"
#include "main/tests/StandInShell.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/com/ComError.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/ImageManager.h"
#include "platform/ui/docking/DockingControl.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/win/MessageBox.h"

#include <QHash>
#include <QMainWindow>
#include <QSet>
#include <QWidget>

#include <functional>
#include <map>

namespace qx::main::test {
namespace {

// A browser pane answering the menu questions from its script; the members of the browser
// control interfaces the popup does not ask raise 438.
class ScriptedPane : public QObject, public BrowserControl, public ClassicBrowseControl {
  Q_OBJECT

 public:
  QHash<qint32, QString> text;
  QSet<qint32> visible, enabled, checked;
  QHash<qint32, int> visibleFailures;  // MenuVisible calls that fail first, by code
  qint32 failTextAt = -1;              // MenuText fails for this code
  std::function<void()> onVisible;     // runs inside MenuVisible (re-entry)
  // Codes the pane was sent, in order of arrival. reset() leaves this list alone, so a test that
  // needs an empty one starts with a new pane.
  QList<qint32> activated;

  // Back to an unscripted pane: MenuVisible answers false for each code and MenuText a null
  // string. Tables of cases call this before script(), which adds to what is already there.
  void reset() {
    text.clear();
    visible.clear();
    enabled.clear();
    checked.clear();
    visibleFailures.clear();
    failTextAt = -1;
    onVisible = nullptr;
  }

  // The hook runs first, then a scripted failure, then the plain answer. A re-entrant call made by
  // the hook therefore happens before this call has used up a failure.
  bool MenuVisible(qint32 code) override {
    if (onVisible) onVisible();
    // value() gives 0 for a code without a scripted failure and inserts nothing, so the decrement
    // always finds an existing entry. With a count of 1 the first call raises and the second one
    // answers.
    if (visibleFailures.value(code) > 0) {
      --visibleFailures[code];
      qx::com::raiseError(qx::com::ObjectDoesntSupport);
    }
    return visible.contains(code);
  }
  QString MenuText(qint32 code) override {
    if (code == failTextAt) qx::com::raiseError(qx::com::ObjectDoesntSupport);
    return text.value(code);
  }
  bool MenuEnabled(qint32 code) override { return enabled.contains(code); }
  bool MenuChecked(qint32 code) override { return checked.contains(code); }
  void MenuActivated(qint16 code) override { activated << code; }

  // No return follows raiseError in the members with a result: they depend on it throwing.
  bool TabHasBrowser() const override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  bool TabHasDiagrams() const override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void Force_FocusChangeEvent() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void BrowserCloseUnlockEncy() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void CheckMenu(qint16&, bool&) override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void SetFocusToBrowserTree() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
};

// The classic explorer's window as RunBrowserCommand reaches it.
class ClassicForm : public QWidget, public ClassicExplorerPane {
  Q_OBJECT

 public:
  ScriptedPane pane;
  // The interface's accessor is const but hands out a mutable object, hence the cast. The pane is
  // a member of the form, so the pointer is good for as long as the form lives.
  QObject* ctlBrowse() const override { return const_cast<ScriptedPane*>(&pane); }
  void NewRequested(qint32&) override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void RefreshAllTabs() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void RefreshDetail() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void BrowserCloseUnlockEncy() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
};

// An entry array made on first use; `failing` entries cannot be made.
class Entries : public BrowserMenuEntries {
 public:
  // A std::map keeps references to its elements valid while others are inserted, so an entry
  // handed out by Entry() survives the making of later ones. Its key order also gives shown() its
  // ascending list.
  std::map<qint32, BrowserMenuEntry> made;
  QSet<qint32> failing;
  // The failure is raised before the map is touched, so an entry that cannot be made leaves no
  // trace in `made`. For the rest, the size of `made` tells how many different indexes were asked
  // for.
  BrowserMenuEntry& Entry(qint32 index) override {
    if (failing.contains(index)) qx::com::raiseError(340);
    return made[index];
  }
  // The visible entries other than the placeholder.
  QList<qint32> shown() const {
    QList<qint32> out;
    for (const auto& [index, e] : made)
      if (index != kBrowserMenuPlaceholder && e.Visible) out << index;
    return out;
  }
  bool placeholderShown() const {
    // Looked up with find() because operator[] would make the placeholder and spoil the counts of
    // `made`. A placeholder that was not made counts as not shown.
    const auto it = made.find(kBrowserMenuPlaceholder);
    return it != made.end() && it->second.Visible;
  }
};


// Holds one pane, one guard and the two entry arrays for a whole test. The fixture does not clear
// them between the cases of a table, so each loop resets what its next case must not inherit.
class BrowserMenuTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    // A pointer other than the default, so that run() can tell a restored pointer from one merely
    // set back to the default.
    qx::ui::setScreenMousePointer(qx::ui::vbCrosshair);
  }
  void TearDown() override {
    qx::ui::setScreenMousePointer(qx::ui::vbDefault);
    MainTest::TearDown();
  }
  // Runs the preparation with or without the requirements sub-menu; checks that the pointer
  // and the guard came back.
  bool run(bool withSubmenu = true) {
    bool result = false;
    // Each run starts with a free guard, whatever the test did before. A test of a guard already
    // taken has to call SetBrowserMenuState itself.
    busy = false;
    try {
      result = SetBrowserMenuState(&pane, busy, entries, withSubmenu ? &submenu : nullptr,
                                   withSubmenu ? &submenuEntries : nullptr);
    } catch (...) {
      EXPECT_FALSE(busy);
      EXPECT_EQ(qx::ui::screenMousePointer(), qx::ui::vbCrosshair);
      throw;
    }
    EXPECT_FALSE(busy);
    EXPECT_EQ(qx::ui::screenMousePointer(), qx::ui::vbCrosshair);
    return result;
  }
  // Every code of the list visible and enabled, with the caption given.
  void script(const QList<std::pair<qint32, QString>>& items) {
    for (const auto& [code, caption] : items) {
      pane.visible << code;
      pane.enabled << code;
      pane.text[code] = caption;
    }
  }

  ScriptedPane pane;
  // The guard the preparation takes by reference: true while a request is at work, which a call
  // from inside MenuVisible can observe.
  bool busy = false;
  Entries entries;
  BrowserMenuEntry submenu;
  Entries submenuEntries;
};

// ---- tools ------------------------------------------------------------------------------------

TEST(BrowserCommandTools, OnlyTheBrowserToolsAreBrowserCommands) {
  // Code -1 appears both for browser tools that have no code (844, 845, 848) and for tools that
  // are no browser commands at all (739, 755). The code alone cannot separate the two, so both
  // functions are checked for each id.
  const struct {
    qint32 id;
    bool browser;
    qint32 code;
  } cases[] = {
      {738, true, 16},   {744, true, 28},   {745, true, 29},  {753, true, 9},    {754, true, 12},
      {756, true, 15},   {757, true, 17},   {759, true, 18},  {760, true, 19},   {761, true, 20},
      {811, true, 34},   {822, true, 31},   {840, true, 32},  {842, true, 61},   {843, true, 62},
      {844, true, -1},   {845, true, -1},   {848, true, -1},  {10034, true, 8},  {739, false, -1},
      {755, false, -1},  {758, false, -1},  {846, false, -1}, {847, false, -1},  {849, false, -1},
      {0, false, -1},    {10007, false, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsBrowserCommandID(c.id), c.browser) << c.id;
    EXPECT_EQ(BrowserCommandCodeOfTool(c.id), c.code) << c.id;
  }
}

TEST_F(BrowserMenuTest, ToolsReachOnlyAShownClassicExplorer) {
  const struct {
    const char* name;
    bool exists, shown;
    qint32 tool;
    QList<qint32> sent;
  } cases[] = {
      {"no classic explorer", false, false, 753, {}},
      {"hidden", true, false, 753, {}},
      {"shown", true, true, 753, {9}},
      {"shown, a tool without a code", true, true, 844, {-1}},
      {"shown, properties", true, true, 10034, {8}},
  };
  for (const auto& c : cases) {
    // A new form for each case, so `activated` starts empty and holds what this one tool sent.
    ClassicForm form;
    if (c.exists) commandBarsState().gClassicExplorerForm = &form;
    if (c.shown) form.show();
    RunBrowserCommand(c.tool);
    // A browser tool without a code is still passed on: 844 reaches the pane as -1.
    EXPECT_EQ(form.pane.activated, c.sent) << c.name;
    // The global points at a local of this loop, so it is cleared before the form goes out of
    // scope.
    commandBarsState().gClassicExplorerForm = nullptr;
  }
}

// ---- popup: separators, visibility, placeholder ----------------------------------------------

TEST_F(BrowserMenuTest, SeparatorsShowOnlyBetweenVisibleEntries) {
  // A separator needs a visible entry before it and another after it, and a run of separators
  // shows its first. In "around a hidden entry", 3 is hidden, so 2 and 4 become neighbours: 2
  // shows between 1 and 5, and 4 does not.
  const struct {
    const char* name;
    QList<std::pair<qint32, QString>> items;
    QSet<qint32> hidden;  // scripted but answered hidden
    QList<qint32> shown;
  } cases[] = {
      {"leading", {{0, "-"}, {1, "Open"}, {2, "-"}, {3, "Copy"}}, {}, {1, 2, 3}},
      {"doubled", {{1, "Open"}, {2, "-"}, {3, "-"}, {4, "Copy"}}, {}, {1, 2, 4}},
      {"trailing", {{1, "Open"}, {2, "-"}, {5, "Copy"}, {6, "-"}}, {}, {1, 2, 5}},
      {"around a hidden entry", {{1, "Open"}, {2, "-"}, {3, "Gone"}, {4, "-"}, {5, "Copy"}}, {3}, {1, 2, 5}},
      {"only separators after the last entry", {{1, "Open"}, {2, "-"}, {3, "-"}, {4, "Gone"}}, {4}, {1}},
  };
  for (const auto& c : cases) {
    pane.reset();
    entries = {};
    script(c.items);
    // Takes away visibility alone. The entry keeps its caption, so a preparation that went by
    // captions would show it and fail the case.
    for (qint32 code : c.hidden) pane.visible.remove(code);
    EXPECT_TRUE(run()) << c.name;
    EXPECT_EQ(entries.shown(), c.shown) << c.name;
    EXPECT_FALSE(entries.placeholderShown()) << c.name;
  }
}

TEST_F(BrowserMenuTest, APopupWithoutACaptionedVisibleEntryIsNotShown) {
  // What counts is an entry that is visible and has a caption other than "-". Entry 1 with an
  // empty caption does not make the popup worth showing, but entry 2 with "Open" beside it does.
  const struct {
    const char* name;
    QList<std::pair<qint32, QString>> items;
    bool result;
  } cases[] = {
      {"every entry hidden", {}, false},
      {"visible entries without captions", {{1, ""}, {2, ""}}, false},
      {"only separators", {{1, "-"}, {2, "-"}}, false},
      {"one captioned entry", {{1, ""}, {2, "Open"}}, true},
  };
  for (const auto& c : cases) {
    pane.reset();
    entries = {};
    script(c.items);
    EXPECT_EQ(run(), c.result) << c.name;
    EXPECT_EQ(entries.placeholderShown(), !c.result) << c.name;
    // The sub-menu's placeholder follows the result of the whole popup: in the last case it is
    // hidden although no requirements code is visible.
    EXPECT_EQ(submenuEntries.placeholderShown(), !c.result) << c.name;
  }
}

TEST_F(BrowserMenuTest, TheRequirementsSubmenuShowsWithAVisibleCaptionedEntry) {
  // Codes from 41 on land in the sub-menu's array counted from 0, so code 43 is entry 2 (43 - 41).
  // With an empty caption that entry is still marked visible, but the sub-menu itself stays
  // hidden.
  const struct {
    const char* name;
    bool present;
    QList<std::pair<qint32, QString>> items;
    bool submenuVisible;
    QList<qint32> submenuShown;
  } cases[] = {
      {"absent", false, {{5, "Open"}, {41, "Trace"}}, false, {}},
      {"present, a captioned entry", true, {{5, "Open"}, {43, "Trace"}}, true, {2}},
      {"present, an entry without caption", true, {{5, "Open"}, {43, ""}}, false, {2}},
      {"present, nothing visible", true, {{5, "Open"}}, false, {}},
  };
  for (const auto& c : cases) {
    pane.reset();
    entries = {};
    submenuEntries = {};
    submenu = {};
    // Starts visible, so a false afterwards was written by the preparation, and a true in the
    // absent case shows that it was left alone.
    submenu.Visible = true;
    script(c.items);
    EXPECT_TRUE(run(c.present)) << c.name;
    EXPECT_EQ(submenu.Visible, c.present ? c.submenuVisible : true) << c.name << ": an absent sub-menu is not touched";
    EXPECT_EQ(submenuEntries.shown(), c.submenuShown) << c.name;
    // The requirements codes never use ordinary entries: entry k is code k up to 40, and none
    // beyond.
    EXPECT_EQ(entries.made.size(), size_t(41 + 1)) << c.name;
    EXPECT_EQ(entries.made.count(41), 0u) << c.name;
    EXPECT_EQ(entries.shown(), QList<qint32>{5}) << c.name;
  }
  EXPECT_EQ(submenuEntries.made.size(), size_t(9 + 1)) << "codes 41 to 49 and the placeholder";
}

TEST_F(BrowserMenuTest, EntriesThatCannotBeMadeAreSkipped) {
  script({{1, "Open"}, {2, "Copy"}, {3, "Paste"}});
  // Entry() raises for both indexes. Code 2 is visible in the pane and is still left out, and the
  // missing placeholder does not stop the popup from being shown.
  entries.failing = {2, kBrowserMenuPlaceholder};
  EXPECT_TRUE(run());
  EXPECT_EQ(entries.shown(), QList<qint32>({1, 3}));
}

// ---- popup: states and the program's switches ------------------------------------------------

TEST_F(BrowserMenuTest, StatesComeFromThePaneAndTheSwitchesFromTheProgram) {
  script({{5, "Open"}, {6, "Delete"}, {7, "Read Only"}, {19, "Show Node Events"}, {39, "Switch"}});
  pane.enabled.remove(6);
  // The pane answers checked for 7, 19 and 39 in all three cases. Where a switch is off, the
  // unchecked entry proves that the switch decides and not the pane.
  pane.checked = {5, 7, 19, 39};
  // The last case sets the switches differently from one another, so that reading the wrong one
  // for entry 19 is noticed.
  const struct {
    bool readOnly, showNode, third;
  } cases[] = {{false, false, false}, {true, true, true}, {true, false, true}};
  for (const auto& c : cases) {
    entries = {};
    CommandsState& s = commandsState();
    s.gOpenReadOnly = c.readOnly;
    s.gShowNodeEvents = c.showNode;
    s.gBrowserCommand39State = c.third;
    EXPECT_TRUE(run());
    EXPECT_EQ(entries.made[5].Caption, "Open");
    EXPECT_TRUE(entries.made[5].Checked) << "other codes: the pane's check mark";
    EXPECT_TRUE(entries.made[5].Enabled);
    EXPECT_FALSE(entries.made[6].Enabled);
    EXPECT_FALSE(entries.made[6].Checked);
    EXPECT_EQ(entries.made[7].Checked, c.readOnly);
    EXPECT_EQ(entries.made[19].Checked, c.showNode);
    EXPECT_EQ(entries.made[39].Checked, c.third);
    EXPECT_FALSE(entries.made[39].Visible) << "entry 39 is always hidden";
    EXPECT_EQ(entries.shown(), QList<qint32>({5, 6, 7, 19}));
  }
}

TEST_F(BrowserMenuTest, EntryEightFollowsThePropertiesPane) {
  // The main window's docking system, for the check mark of the properties pane.
  auto shell = std::make_shared<StandInShell>();
  QMainWindow window;
  auto bars = qx::com::makePtr<qx::ui::CommandBars>();
  auto images = qx::com::makePtr<qx::ui::ImageManager>();
  auto control = qx::com::makePtr<qx::ui::DockingControl>();
  auto dock = qx::com::makePtr<QXDockSystem>(&window, bars.get(), images.get());
  dock->Init(control.get());
  // The shell gets a bare pointer to a local dock, which is why the end of the test puts the
  // previous shell back and clears the pointer.
  shell->dock = dock.get();
  const std::shared_ptr<ShellCalls> previous = setShellCalls(shell);
  script({{8, "Properties"}});
  pane.checked = {8};  // the pane's own answer does not count

  EXPECT_TRUE(run());
  EXPECT_FALSE(entries.made[8].Checked) << "no properties pane";
  qx::ui::DockingPane* properties = control->createPane(1, 200, 300, qx::ui::DockSide::Right);
  properties->setTag(PaneTypeProperties);
  EXPECT_TRUE(run());
  EXPECT_TRUE(entries.made[8].Checked) << "a visible properties pane";
  // The entries are not cleared between the runs, so entry 8 is still checked from the second one.
  // The last run has to take the mark away itself.
  properties->setClosed(true);
  EXPECT_TRUE(run());
  EXPECT_FALSE(entries.made[8].Checked) << "a closed properties pane";
  setShellCalls(previous);
  shell->dock = nullptr;
}

// ---- popup: re-entry and failures --------------------------------------------------------------

TEST_F(BrowserMenuTest, ASecondRequestWhileBusyShowsNothing) {
  script({{1, "Open"}});
  // Starts true, so the later check fails if the hook never ran as well as if the inner request
  // succeeded.
  bool inner = true;
  int innerRuns = 0;
  pane.onVisible = [&] {
    // One re-entry is enough. Without the count, an inner request that did get as far as asking
    // the pane would call this hook again without end.
    if (innerRuns++ > 0) return;
    // The pane asks again while the first request is preparing the menu (same guard).
    inner = SetBrowserMenuState(&pane, busy, entries, &submenu, &submenuEntries);
    EXPECT_TRUE(busy);
  };
  EXPECT_TRUE(run());
  EXPECT_FALSE(inner);
  // Now the guard is taken before the call. This goes around run(), which would free the guard
  // first and expect it free at the end.
  busy = true;
  EXPECT_FALSE(SetBrowserMenuState(&pane, busy, entries, &submenu, &submenuEntries));
  EXPECT_TRUE(busy) << "the first request's guard is left to it";
}

TEST_F(BrowserMenuTest, APaneThatCannotSayWhatIsShownFailsOnceQuietly) {
  // One failure is made good by asking again: the second MenuVisible(12) answers and no message
  // appears. Two failures in a row give up on the popup with a single message that ends in the
  // code.
  const struct {
    const char* name;
    int failures;
    bool result;
    int messages;
  } cases[] = {{"one failure", 1, true, 0}, {"two failures", 2, false, 1}};
  for (const auto& c : cases) {
    qx::win::MessageBoxService::reset();
    pane.reset();
    entries = {};
    // Code 1 is visible and captioned, so the false result of the second case comes from the
    // failure and not from an empty menu.
    script({{1, "Open"}, {12, "Refresh"}});
    pane.visibleFailures[12] = c.failures;
    EXPECT_EQ(run(), c.result) << c.name;
    const QList<qx::win::MessageBoxRecord> shown = qx::win::MessageBoxService::recorded();
    // An assertion, because the record at index 0 is read below.
    ASSERT_EQ(shown.size(), c.messages) << c.name;
    if (c.messages) {
      // An empty text would let the next comparison pass on "12" alone.
      EXPECT_FALSE(LocalString(kMenuVisibleFailedText).isEmpty());
      EXPECT_EQ(shown[0].request.text, LocalString(kMenuVisibleFailedText) + "12");
      EXPECT_EQ(shown[0].request.style & qx::win::MB_TYPEMASK, qx::win::vbOKOnly);
      EXPECT_TRUE(entries.placeholderShown()) << "the menu stays as it was left, with its placeholder";
    }
  }
}

TEST_F(BrowserMenuTest, OtherFailuresOfThePaneReachTheCallerWithTheGuardRestored) {
  script({{1, "Open"}, {2, "Copy"}});
  // Code 1 is answered before code 2 fails, so the error strikes while the menu is half prepared.
  pane.failTextAt = 2;
  EXPECT_THROW(run(), qx::com::ComError);
  // And the next request runs.
  pane.failTextAt = -1;
  EXPECT_TRUE(run());
}

}  // namespace
}  // namespace qx::main::test

#include "test_browser_commands.moc"

// The search toolbar on the real main window (offscreen) and its command bars: the history
// kept in the search combo and the advanced-entry tables through a run of searches, the scope
// tools, the failure road, the keys typed into the combo, and the user's road from typing to
// the result window. The Application, the Encyclopedia, the output window, the report editor
// and the history routines are small stand-ins kept here.
#include "main/commands/CreateReport.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUI.h"
#include "main/commands/ReportDisplayCalls.h"
#include "main/commands/SearchCommand.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/commands/SearchWhereText.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/CommandHandlers.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/Statline.h"
#include "main/shell/FQXMain.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/WindowHandles.h"
#include "platform/win/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace qx::main::test {

// What the stand-ins saw, in order: "simple <text> <filter>", "Ex <script>", "Ex2 <query>",
// "display <heading> | <report>", "editor <current>".
QStringList& seen() {
  // One list is shared by all the fakes, so the order of calls across different objects can be
  // compared. SetUp empties it, and tests empty it again between steps.
  static QStringList calls;
  return calls;
}

// Status panel 1 and the mouse pointer at the moment the result window loads its report.
struct During {
  // The panel and pointer are put back when a search ends, so their values during the search have
  // to be copied while it is still running. FakeDisplay does that.
  QString status;
  qint32 back = 0, fore = 0;
  qint16 pointer = 0;
};
During& during() {
  static During d;
  return d;
}
RecordingStatusBar*& statusRecorder() {
  // Null outside a running test. The recorder it points to is a member of the fixture, so TearDown
  // clears the pointer before that member goes away.
  static RecordingStatusBar* recorder = nullptr;
  return recorder;
}

// The engine's answer to command-state questions: every command shown and enabled.
class SearchServices : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE qint32 QueryCommandState(qint32, const QString&, qint32& flags) {
    flags = 0x60;
    return 0;
  }
};

class SearchEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  bool fail = false;
  bool empty = false;  // the engine's report lists nothing
  void ExecuteReportStringEx(QString& ret, const QString& script, const QString& defines, const QString& style) override {
    // The suffix appears only if defines or a style are passed. A test that expects a plain "Ex
    // ..." entry therefore also checks that both were empty.
    seen() << "Ex " + script + (defines.isEmpty() && style.isEmpty() ? "" : " +extras");
    // The call is recorded before the throw, so a refused query still shows up in seen().
    if (fail) throw qx::com::ComError(4096 + 211, QStringLiteral("empty"));
    // The result code goes through the program's own check, so the search meets the error which
    // that check raises for 211 and not one made up here.
    if (empty) qx::main::CheckImfResult(211);
    ret = QStringLiteral("<scoped/>");
  }
  void ExecuteReportStringEx2(QString& ret, const QString& query, const QString& defines, const QString& style) override {
    // The return text is looked at on entry as well: a caller passing in a text left over from an
    // earlier run would be recorded with the suffix.
    seen() << "Ex2 " + query + (ret.isEmpty() && defines.isEmpty() && style.isEmpty() ? "" : " +extras");
    if (fail) throw qx::com::ComError(4096 + 212, QStringLiteral("bad"));
    ret = QStringLiteral("<advanced/>");
  }
};

class SearchApplication : public qx::main::Application {
  Q_OBJECT
 public:
  SearchApplication() : qx::main::Application(nullptr) {}

  qint16 pointer = 0;
  qx::com::Ptr<SearchEncyclopedia> ency;  // null: none open
  qint16 mousePointer() const override { return pointer; }
  void setMousePointer(qint16 value) override { pointer = value; }
  // A null encyclopedia becomes an empty reference, which is how the failure tests play the case
  // of none being open.
  qx::com::ObjectRef encyclopedia() override { return ency ? qx::com::ObjectRef(ency) : qx::com::ObjectRef(); }
  // This search is answered by the application itself and needs no encyclopedia. Only the scoped
  // and advanced searches go through the encyclopedia fake.
  qint32 ExecuteSimpleSearch(QString& out, const QString& text, qint16 filter) override {
    seen() << QStringLiteral("simple %1 %2").arg(text).arg(filter);
    out = QStringLiteral("<simple/>");
    return 0;
  }
  // The prefix makes the conversion visible in the heading, so a test can tell a converted text
  // from an untouched one.
  void ConvertFromLeftToRight(QString& value) override { value = "rtl:" + value; }
};

class FakeDisplay : public ReportDisplayCalls {
 public:
  bool LoadGridFromReportXML(const QString& report, bool fromFile, const QString& heading, QString& error) override {
    seen() << "display " + heading + " | " + report + (fromFile ? " file" : "");
    // An error text is filled in although the call succeeds. The caller must go by the result, and
    // the history test checks that no message box appears.
    error = QStringLiteral("ignored");
    // The pointer is read back from the application at this moment, which is before the search
    // restores it.
    if (auto* app = qobject_cast<SearchApplication*>(objectModelState().gApplication.get())) during().pointer = app->pointer;
    if (RecordingStatusBar* status = statusRecorder()) {
      during().status = status->panels[1].text;
      during().back = status->panels[1].backColour;
      during().fore = status->panels[1].textColour;
    }
    return true;
  }
};

// The report editor's answer, set by each test.
struct EditorScript {
  // Kept outside the editor object because the factory makes a new editor on each request, and the
  // test has no instance to set.
  qint32 answer = 0;
  QString query;
};
EditorScript& editor() {
  static EditorScript e;
  return e;
}

class FakeReportEditor : public QXUI {
  Q_OBJECT
 public:
  qint32 EditInternalReportExt(qint32 type, qint32 callType, qint32 ddId, const QString& current, QString& edited,
                               qint32 max) override {
    // The entry lists the type, call type, id and maximum, with the current query last in
    // brackets. An editor opened with no earlier query gives "editor 0 1 0 32768 []".
    seen() << QStringLiteral("editor %1 %2 %3 %4 [%5]").arg(type).arg(callType).arg(ddId).arg(max).arg(current);
    edited = editor().query;
    return editor().answer;
  }
};

// The bidirectional test of the engine library: never bidirectional here, unless asked.
class LeftToRight : public QxdesignCalls {
 public:
  bool bidi = false;
  qint16 bIsBiDirectionalLanguageVersion() override { return bidi ? 1 : 0; }
  // A leading @ marks a text as right-to-left, so tests need no real right-to-left characters.
  qint16 bIsRightToLeftTextDir(char* text, qint32, qint32) override { return text[0] == '@' ? 1 : 0; }
};

QString setting(const QString& key) {
  // The variant starts as an empty string and is passed by reference, because the setting comes
  // back through this argument and not as the result.
  QVariant value = QString();
  qx::com::call(QXUtilitiesObject(), "QXGetSetting", {key, qx::com::byRef(value), 40000, QStringLiteral("Search")});
  return value.toString();
}
void putSetting(const QString& key, const QString& value) {
  qx::com::call(QXUtilitiesObject(), "QXSetSetting", {key, value, QStringLiteral("Search")});
}
// Each line end in a query is replaced by a marker so that the query fits into one settings value.
// The argument is a copy, so the caller's query keeps its line ends.
QString marked(QString query) { return query.replace("\r\n", "<<QX!CR>>"); }
// A value as the settings file gives it back: blanks before it are not kept.
QString stored(const QString& value) {
  // Only blanks and tabs at the front are dropped. A marked query ends in the marker, so the
  // blanks before its line end survive: qa2 in the history test keeps the two after its 1.
  qsizetype i = 0;
  while (i < value.size() && (value[i] == u' ' || value[i] == u'\t')) ++i;
  return value.mid(i);
}

// The history routines as the history module keeps them: "MaxItems" trims, "Item<n>" and "Adv"
// are written from the combo and the advanced tables.
class SettingsHistory : public SearchHistoryCalls {
 public:
  QStringList items;
  // Positions and scripts run in parallel: positions[k] is the place in the list, counted from 1,
  // of the advanced entry whose query is scripts[k]. A 0 marks a free slot.
  QList<qint32> positions{0};
  QStringList scripts{QString()};
  void LoadSearchHistory(QStringList& i, QList<qint32>& p, QStringList& s) override {
    i = items;
    p = positions;
    s = scripts;
  }
  void TrimSearchList(QXToolbarTool* combo) override {
    // The limit comes from the settings but never exceeds 30. SetUp stores 4, so a fifth entry
    // pushes out the last one.
    const qint32 max = qMin(30, setting("MaxItems").toInt());
    // One item at most is removed, and already when the list is just full, which makes room for
    // the entry about to go on top: four become three, then four again.
    if (combo->CBListCount() >= max) combo->CBListRemoveLastItem();
  }
  void SaveSearchHistory(QXToolbarTool* combo, const QList<qint32>& p, const QStringList& s) override {
    // All visible texts are written first, and the loop over the advanced slots then overwrites
    // some of them. In the other order the summaries would replace the stored queries.
    for (qint32 i = 0; i < combo->CBListCount(); ++i) putSetting(QStringLiteral("Item%1").arg(i + 1), combo->CBListItem(i));
    QStringList adv;
    for (qsizetype k = 0; k < p.size(); ++k) {
      if (!p[k]) continue;
      adv << QString::number(p[k]);
      // For positions 0, 3, 0 this replaces Item3, just written as "a = 1", with the full query. A
      // position past the end of the list is written too, so 5 with four entries still gives
      // Item5.
      putSetting(QStringLiteral("Item%1").arg(p[k]), marked(s[k]));
    }
    // The positions are joined in slot order and are not sorted, so slots 3, 1, 0 are stored as
    // "3,1".
    putSetting("Adv", adv.join(','));
  }
};

// The dispatcher's way to the search: every search tool to RunSearch.
class SearchHandlers : public CommandHandlers {
 public:
  // The qualified name is needed here and in RunSearch below. Inside the class the plain name
  // would find the member itself.
  bool IsSearchContextTool(const QString& name) override { return qx::main::IsSearchContextTool(name); }
  void RunSearch(QXToolbar* toolbar, QXToolbarTool* tool) override { qx::main::RunSearch(toolbar, tool); }
};

namespace {

// checkedScopes() reports its tools in this order, whatever order they have on the toolbar.
const QStringList kScopeTools = {"QXIDM_10038", "QXIDM_10039", "QXIDM_10057", "QXIDM_10058",
                                 "QXIDM_10059", "QXIDM_10064", "QXIDM_10040"};

class SearchTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    seen().clear();
    during() = During{};
    editor() = EditorScript{};
    // Each setter returns what was installed before, and TearDown puts it back so that later
    // fixtures find their own objects.
    previousDisplay = setReportDisplayCalls(std::make_shared<FakeDisplay>());
    previousQXUI = setQXUIFactory([] { return qx::com::Ptr<QXUI>(new FakeReportEditor); });
    previousQxdesign = setQxdesignCalls(qxdesign);
    previousHistory = setSearchHistoryCalls(history);
    setCommandHandlers(handlers);
    app->ency = qx::com::makePtr<SearchEncyclopedia>();
    objectModelState().gApplication = app;
    // The tables start with a single free slot, a position 0 with an empty query. Both lists must
    // keep the same length.
    advancedSearches() = AdvancedSearchTables{{0}, {QString()}};
    putSetting("MaxItems", "4");
    state().gServicesEngine = qx::com::makePtr<SearchServices>();
    // The fakes, the services engine and the history limit are in place before the window loads,
    // so anything it asks for while loading reaches them.
    loadWindow();
    // Set after the window has loaded, so that the recorder is the last status bar installed.
    setStatusBar(&status);
    statusRecorder() = &status;
  }
  void TearDown() override {
    // The recorder pointer and the status bar are cleared first because both refer to a member of
    // this fixture.
    statusRecorder() = nullptr;
    setStatusBar(nullptr);
    state().gServicesEngine.reset();
    objectModelState().gApplication.reset();
    setCommandHandlers(nullptr);
    setSearchHistoryCalls(previousHistory);
    setQxdesignCalls(previousQxdesign);
    setQXUIFactory(previousQXUI);
    setReportDisplayCalls(previousDisplay);
    MainWindowTest::TearDown();
  }

  // Back to an empty history and a quiet panel, between cases.
  void resetSearch() {
    combo()->CBListClear();
    advancedSearches() = AdvancedSearchTables{{0}, {QString()}};
    putSetting("AdvSearch", "");
    // Earlier messages are dropped, so the last message checked in a case belongs to that case.
    qx::win::MessageBoxService::reset();
    // A new encyclopedia is made because a case may have removed the old one or set its fail or
    // empty switch.
    app->ency = qx::com::makePtr<SearchEncyclopedia>();
    seen().clear();
    status.panels.clear();
  }

  static QXToolbar* atb() { return mainToolbarCalls().MainToolbar(); }
  static QXToolbarTool* tool(const QString& name) { return atb()->Tools()->item(name).get(); }
  static QXToolbarTool* combo() { return tool("QXIDM_10036"); }
  static QStringList list() {
    QStringList items;
    // The items are read from index 0, whereas CBListIndex and the advanced positions count from 1
    // and use 0 for "none".
    for (qint32 i = 0; i < combo()->CBListCount(); ++i) items << combo()->CBListItem(i);
    return items;
  }
  static QStringList checkedScopes() {
    QStringList on;
    for (const QString& name : kScopeTools)
      if (tool(name)->Checked()) on << name;
    return on;
  }
  // Setting the text and then running the search tool skips the keyboard and the dispatcher. Those
  // are covered by the last test.
  void search(const QString& text) {
    combo()->setText(text);
    RunSearch(atb(), tool("QXIDM_10037"));
  }
  // The editor's answer has to be scripted before the command runs, because the editor is opened
  // inside RunSearch. Answer 1 confirms the query, and the test for empty input uses 2 as a
  // cancel.
  void advanced(const QString& query, qint32 answer = 1) {
    editor() = EditorScript{answer, query};
    RunSearch(atb(), tool("QXIDM_10042"));
  }
  QString heading(const QString& scope, const QString& text) { return "Search Results: " + scope + text; }
  qint32 contextFlags() { return tool("id_SearchContext")->UpdateFlags(); }

  RecordingStatusBar status;
  qx::com::Ptr<SearchApplication> app = qx::com::makePtr<SearchApplication>();
  std::shared_ptr<SettingsHistory> history = std::make_shared<SettingsHistory>();
  std::shared_ptr<LeftToRight> qxdesign = std::make_shared<LeftToRight>();
  std::shared_ptr<SearchHandlers> handlers = std::make_shared<SearchHandlers>();
  std::shared_ptr<QxdesignCalls> previousQxdesign;
  std::shared_ptr<SearchHistoryCalls> previousHistory;
  QXUIFactory previousQXUI;
  std::shared_ptr<ReportDisplayCalls> previousDisplay;
};

}  // namespace

TEST_F(SearchTest, StartUpFillsTheComboAndSelectsTheFirstScope) {
  history->items = {"one", "", "three"};
  // Another scope is checked beforehand, so the test shows that start-up moves the choice to the
  // first scope and does not merely leave it there.
  tool("QXIDM_10064")->setChecked(true);
  InitSearchTools(atb());
  // The blank history entry is skipped and leaves no gap in the list.
  EXPECT_EQ(list(), QStringList({"one", "three"}));
  EXPECT_EQ(combo()->Text(), QStringLiteral("Type text to search for"));
  EXPECT_EQ(combo()->ToolTipText(), QStringLiteral("Type text to search for"));
  EXPECT_FALSE(combo()->IgnoreControlText());
  EXPECT_EQ(checkedScopes(), QStringList({"QXIDM_10038"}));
  // Filling the combo must not start a search.
  EXPECT_TRUE(seen().isEmpty());
}

TEST_F(SearchTest, HistoryThroughARunOfSearches) {
  const QString qa = "\tWHERE a = 1\r\n";
  // Two conditions give a summary joined by a comma, with the WHERE words, tabs and line ends
  // removed. That summary, sb, is what the combo shows.
  const QString qb = "\tWHERE CLASS = Symbol\r\n\tWHERE b = 2\r\n";
  const QString sb = "CLASS = Symbol, b = 2";
  // Its summary is "four", the same as a simple entry already in the list by the time it runs.
  const QString qc = " WHERE four\r\n";
  // The text differs from qa only in its blanks, so both have the summary "a = 1" and the later
  // query must replace the earlier one in the same slot.
  const QString qa2 = "\tWHERE  a = 1  \r\n";
  // A history of three entries, the second advanced, with free slots before and after it.
  history->items = {"one", "a = 1", "three"};
  // Only the middle slot is used, and it points at list position 2. The free slots around it show
  // which one a new query takes.
  history->positions = {0, 2, 0};
  history->scripts = {"", qa, ""};
  InitSearchTools(atb());

  struct Step {
    const char* what;
    std::function<void()> act;
    QStringList list;
    QList<qint32> positions;
    QStringList scripts;
    QStringList calls;  // what reached the engine and the result window
  };
  // The steps build on each other and cannot be reordered. Step one puts "four" on top, so the
  // advanced entry moves from 2 to 3. In step two the list is full: "three" is trimmed, qb takes
  // slot 0 at position 1 and qa moves on to 4. When "one" then rises from 3 to the top, qb goes
  // from 1 to 2, but qa stays at 4 because it lies below the gap.
  const QList<Step> steps = {
      {"a new text goes on top; the advanced entry shifts",
       [&] { search("four"); }, {"four", "one", "a = 1", "three"}, {0, 3, 0}, {"", qa, ""},
       {"simple four 0", "display " + heading("All Items - ", "four") + " | <simple/>"}},
      {"a new advanced query trims the list and takes the lowest free slot",
       [&] { advanced(qb); }, {sb, "four", "one", "a = 1"}, {1, 4, 0}, {qb, qa, ""},
       {"editor 0 1 0 32768 []", "Ex2 " + qb, "display " + heading("", sb) + " | <advanced/>"}},
      // The text is typed while the combo still points at the advanced entry on top: its own
      // position (3) counts, so nothing advanced is run.
      {"a typed text already in the list moves up; entries below it keep their positions",
       [&] { search("one"); }, {"one", sb, "four", "a = 1"}, {2, 4, 0}, {qb, qa, ""},
       {"simple one 0", "display " + heading("All Items - ", "one") + " | <simple/>"}},
      {"a picked advanced entry runs its query again",
       [&] {
         // Index 4 counts from 1 and picks "a = 1". When it moves to the top, its slot goes from 4
         // to 1 and the one for qb from 2 to 3.
         combo()->setCBListIndex(4);
         RunSearch(atb(), tool("QXIDM_10037"));
       },
       {"a = 1", "one", sb, "four"}, {3, 1, 0}, {qb, qa, ""},
       {"Ex2 " + qa, "display " + heading("", "a = 1") + " | <advanced/>"}},
      {"an advanced query whose summary is a simple entry leaves it simple",
       [&] { advanced(qc); }, {"four", "a = 1", "one", sb}, {4, 2, 0}, {qb, qa, ""},
       {"editor 0 1 0 32768 [" + stored(qa) + "]", "Ex2 " + qc, "display " + heading("", "four") + " | <advanced/>"}},
      {"an entry trimmed away keeps its slot, beyond the end of the list",
       [&] { search("five"); }, {"five", "four", "a = 1", "one"}, {5, 3, 0}, {qb, qa, ""},
       {"simple five 0", "display " + heading("All Items - ", "five") + " | <simple/>"}},
      {"an advanced query with the summary of an advanced entry replaces its query",
       [&] { advanced(qa2); }, {"a = 1", "five", "four", "one"}, {5, 1, 0}, {qb, qa2, ""},
       {"editor 0 1 0 32768 [" + stored(qc) + "]", "Ex2 " + qa2, "display " + heading("", "a = 1") + " | <advanced/>"}},
  };
  for (const Step& step : steps) {
    seen().clear();
    // Emptied before each step, so a step that never reaches the result window fails on the status
    // text instead of passing on the previous step's values.
    during() = During{};
    step.act();
    SCOPED_TRACE(step.what);
    // While the search ran: string 540 on button face, the hourglass.
    EXPECT_EQ(during().status, QStringLiteral("Searching..."));
    EXPECT_EQ(during().back, kStatusBackColour);
    EXPECT_EQ(during().fore, kStatusTextColour);
    EXPECT_EQ(during().pointer, 11);
    EXPECT_EQ(list(), step.list);
    EXPECT_EQ(advancedSearches().positions, step.positions);
    // The scripts keep their slots while only the positions change. This is how the query of an
    // entry that was trimmed away stays in the table with position 5 in a list of four.
    EXPECT_EQ(advancedSearches().scripts, step.scripts);
    EXPECT_EQ(seen(), step.calls);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    // The settings read back: the list, advanced entries as their queries.
    QStringList adv;
    for (qsizetype k = 0; k < step.positions.size(); ++k) {
      const qint32 p = step.positions[k];
      if (!p) continue;
      adv << QString::number(p);
      // An advanced entry is stored as its query and not as its summary, with line ends marked and
      // leading blanks lost on reading.
      EXPECT_EQ(setting(QStringLiteral("Item%1").arg(p)), stored(marked(step.scripts[k]))) << p;
    }
    EXPECT_EQ(setting("Adv"), adv.join(','));
    for (qsizetype i = 0; i < step.list.size(); ++i)
      if (!step.positions.contains(qint32(i + 1))) EXPECT_EQ(setting(QStringLiteral("Item%1").arg(i + 1)), step.list[i]);
    // Afterwards the panel is cleared and the pointer is back.
    EXPECT_EQ(status.panels[1].text, QString());
    EXPECT_EQ(status.panels[1].backColour, kStatusBackColour);
    // In a cleared panel the text colour equals the background colour. After a failure it is the
    // normal text colour instead.
    EXPECT_EQ(status.panels[1].textColour, kStatusBackColour);
    EXPECT_EQ(app->pointer, 0);
  }
  // This setting holds the last advanced query that ran, including one picked from the list. It is
  // also what the editor is opened with: qa in step five, after the picked entry, and qc in step
  // seven.
  EXPECT_EQ(setting("AdvSearch"), stored(marked(qa2)));
  EXPECT_EQ(combo()->Text(), QStringLiteral("a = 1"));
  EXPECT_EQ(checkedScopes(), QStringList({"QXIDM_10038"}));
}

TEST_F(SearchTest, ScopesDecideTheSearchAndTheHeading) {
  // The search text contains a quote. The simple search gets it unchanged, the scripts for scopes
  // 5 and 6 equal those built from "ky" without it, and the heading shows the text as typed in all
  // cases.
  const struct {
    // With no scope tool checked the search runs with filter 2 and takes its caption from
    // QXIDM_10040.
    const char* scopeTool;  // "" : no scope tool checked
    QString call;
    QString caption;
  } cases[] = {
      {"QXIDM_10038", "simple k\"y 0", "All Items - "},
      {"QXIDM_10039", "simple k\"y 1", tool("QXIDM_10039")->Caption().remove(u'&') + " - "},
      {"", "simple k\"y 2", tool("QXIDM_10040")->Caption().remove(u'&') + " - "},
      {"QXIDM_10057", "simple k\"y 3", tool("QXIDM_10057")->Caption().remove(u'&') + " - "},
      {"QXIDM_10058", "simple k\"y 4", tool("QXIDM_10058")->Caption().remove(u'&') + " - "},
      {"QXIDM_10059", "Ex " + BuildAdvancedSearchReport(5, "ky"), tool("QXIDM_10059")->Caption().remove(u'&') + " - "},
      {"QXIDM_10064", "Ex " + BuildAdvancedSearchReport(6, "ky"), tool("QXIDM_10064")->Caption().remove(u'&') + " - "},
  };
  for (const auto& c : cases) {
    // The scope of the previous case would otherwise stay checked, and the case without a scope
    // would not be tested.
    for (const QString& name : kScopeTools) tool(name)->setChecked(false);
    // Running a scope tool only selects that scope. The list of calls is cleared afterwards, so
    // just the search that follows is compared.
    if (*c.scopeTool) RunSearch(atb(), tool(QString::fromLatin1(c.scopeTool)));
    EXPECT_EQ(checkedScopes(), *c.scopeTool ? QStringList{QString::fromLatin1(c.scopeTool)} : QStringList()) << c.scopeTool;
    seen().clear();
    search("k\"y");
    const QString report = c.call.startsWith("Ex") ? "<scoped/>" : "<simple/>";
    EXPECT_EQ(seen(), QStringList({c.call, "display " + heading(c.caption, "k\"y") + " | " + report})) << c.scopeTool;
    // A scoped search marks the scope popup for enabling.
    EXPECT_TRUE(contextFlags() & (kToolEnablePending | kToolDisablePending)) << c.scopeTool;
  }
}

TEST_F(SearchTest, RightToLeftTextInTheHeading) {
  // Selects the first scope, which gives both headings the "All Items - " part.
  InitSearchTools(atb());
  qxdesign->bidi = true;
  // Both conditions are needed for a conversion. This text counts as right-to-left and is
  // converted, while the next one is left alone although the language version is still
  // bidirectional.
  search("@abc");
  search("abc");
  EXPECT_EQ(seen().filter("display"),
            QStringList({"display " + heading("All Items - ", "rtl:@abc") + " | <simple/>",
                         "display " + heading("All Items - ", "abc") + " | <simple/>"}));
}

TEST_F(SearchTest, NothingIsSearchedOrChangedWithoutAText) {
  const struct {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"spaces only", [this] { search("   "); }},
      {"editor cancelled", [this] { advanced(" WHERE a\r\n", 2); }},
      {"empty query confirmed", [this] { advanced("", 1); }},
  };
  for (const auto& c : cases) {
    // The panel is given an old text first, so finding it empty afterwards proves that the command
    // cleared it even though no search ran.
    SetStatusPanelTextEx(1, "old", 1, 2);
    seen().clear();
    c.act();
    // The pattern leaves out the "editor" entries, since the editor does open in two of the cases.
    // "Ex" also matches the "Ex2" calls.
    EXPECT_EQ(seen().filter(QRegularExpression("^(simple|Ex|display)")), QStringList()) << c.what;
    EXPECT_EQ(list(), QStringList()) << c.what;
    EXPECT_EQ(status.panels[1].text, QString()) << c.what;
    EXPECT_EQ(status.panels[1].textColour, kStatusBackColour) << c.what;
    // Neither a cancelled query nor an empty one may be kept as the text for the next opening of
    // the editor.
    EXPECT_EQ(setting("AdvSearch"), QString()) << c.what;
    EXPECT_EQ(app->pointer, 0) << c.what;
  }
}

TEST_F(SearchTest, FailuresShowTheMessageAndLeaveThePanelMarked) {
  const struct {
    const char* what;
    std::function<void()> act;
    QStringList history;
  } cases[] = {
      {"no encyclopedia, current symbols",
       [this] {
         app->ency.reset();
         // Scope 10059 sends the search through the encyclopedia. A simple search would be
         // answered by the application and would not fail here.
         RunSearch(atb(), tool("QXIDM_10059"));
         search("abc");
       },
       {"abc"}},
      {"no encyclopedia, advanced query",
       [this] {
         app->ency.reset();
         advanced(" WHERE q\r\n");
       },
       {"q"}},
      {"the engine refuses the query",
       [this] {
         // The query reaches the engine and is refused there, unlike in the two cases above where
         // there is no engine to call.
         app->ency->fail = true;
         advanced(" WHERE r\r\n");
       },
       {"r"}},
  };
  for (const auto& c : cases) {
    resetSearch();
    // A value other than 0 shows that the pointer in use before the search is put back, and not
    // just a default.
    app->pointer = 3;
    c.act();
    SCOPED_TRACE(c.what);
    EXPECT_EQ(status.panels[1].text, QStringLiteral("Search failed"));
    EXPECT_EQ(status.panels[1].backColour, kStatusBackColour);
    // The text stays readable after a failure, whereas a completed search leaves the panel empty
    // with its text in the background colour.
    EXPECT_EQ(status.panels[1].textColour, kStatusTextColour);
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_TRUE(messages().last().startsWith("The search could not be completed")) << messages().last().toStdString();
    EXPECT_EQ(seen().filter("display"), QStringList());
    EXPECT_EQ(app->pointer, 3);
    // What was done before the failure stays done.
    EXPECT_EQ(list(), c.history);
  }
}

// A search of the active diagram's symbols or definitions that finds none tells the user so; it
// is no failure (the status line is not marked) and shows no result.
TEST_F(SearchTest, AScopedSearchThatFindsNothingSaysSo) {
  for (const char* scope : {"QXIDM_10059", "QXIDM_10064"}) {
    SCOPED_TRACE(scope);
    resetSearch();
    // Set after resetSearch(), which makes a new encyclopedia for each scope.
    app->ency->empty = true;
    RunSearch(atb(), tool(QString::fromLatin1(scope)));
    // Drops whatever selecting the scope may have recorded.
    seen().clear();
    search("abc");
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages().last(), QStringLiteral("Nothing in the active diagram matches \"abc\"."));
    EXPECT_NE(status.panels[1].text, QStringLiteral("Search failed"));
    EXPECT_EQ(seen().filter("display"), QStringList());
    // A search without a hit is kept in the history like any other.
    EXPECT_EQ(list(), QStringList{"abc"});
  }
}

TEST_F(SearchTest, KeysTypedIntoTheComboEnableTheScopeAgain) {
  advanced(" WHERE a\r\n");  // the advanced entry at position 1, selected; the scope popup disabled
  ASSERT_EQ(combo()->CBListIndex(), 1);
  const Qt::KeyboardModifiers none, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier;
  // The combo is still on its advanced entry for each of these keys, so the flags must change just
  // when the key can alter the text. Ctrl with V or X edits but Ctrl with C does not, and Alt
  // turns both A and V into keys that do not edit. 0x7B is still ignored while 0x7C counts as an
  // edit, which fixes the end of that range.
  const struct {
    qint32 key;
    Qt::KeyboardModifiers held;
    bool edits;
  } cases[] = {
      {'A', none, true},   {'A', shift, true},  {0x08, none, true},  {0x2E, none, true},  {'V', ctrl, true},
      {'X', ctrl, true},   {0x09, ctrl, true},  {0x20, ctrl, true},  {'C', ctrl, false},  {'A', alt, false},
      {'V', alt, false},   {0x09, none, false}, {0x09, shift, false}, {0x09, alt, false}, {0x28, none, false},
      {0x26, none, false}, {0x21, none, false}, {0x22, none, false}, {0x10, shift, false}, {0x11, ctrl, false},
      {0x12, alt, false},  {0x25, none, false}, {0x27, none, false}, {0x24, none, false}, {0x23, none, false},
      {0x2D, none, false}, {0x90, none, false}, {0x1B, none, false}, {0x14, none, false}, {0x5B, none, false},
      {0x5C, none, false}, {0x5D, none, false}, {0x13, none, false}, {0x0D, none, false}, {0x70, none, false},
      {0x74, none, false}, {0x7B, none, false}, {0x7C, none, true},  {'1', none, true},
  };
  for (const auto& c : cases) {
    // Flags set by the previous key would make the next one look like an edit, so they are zeroed
    // for each case.
    tool("id_SearchContext")->setUpdateFlags(0);
    // The result is false for editing and other keys alike. The flags of the scope popup are the
    // only sign that a key counted as an edit.
    EXPECT_FALSE(SearchComboKeyDown(c.key, combo(), c.held)) << c.key;
    EXPECT_EQ(contextFlags() != 0, c.edits) << std::hex << c.key << " " << c.held.toInt();
  }
  // A simple entry, or none, selected: nothing happens.
  search("plain");
  // After the search for "plain", position 1 is a simple entry and 0 means that nothing is
  // selected. The advanced entry has moved to 2.
  for (qint32 index : {1, 0}) {
    combo()->setCBListIndex(index);
    tool("id_SearchContext")->setUpdateFlags(0);
    EXPECT_FALSE(SearchComboKeyDown('A', combo(), {}));
    EXPECT_EQ(contextFlags(), 0) << index;
  }
}

TEST_F(SearchTest, TheUserSearchesFromTheSearchBand) {
  InitSearchTools(atb());
  state().gStartupDone = true;  // the dispatcher takes clicks once start-up is over
  // The Search band's own widgets: the combo control and its line edit.
  QXToolbarBand* searchBand = atb()->Bands()->Item(QStringLiteral("Search"));
  ASSERT_NE(searchBand, nullptr);
  // The tool is taken from the band and not from the toolbar's own collection, because the window
  // handle of the visible combo is needed.
  const qx::com::Ptr<QXToolbarTool> shown = searchBand->Tools()->item("QXIDM_10036");
  ASSERT_TRUE(shown);
  QComboBox* box = qobject_cast<QComboBox*>(qx::ui::windowFromHandle(qx::ui::HWND(shown->CBHwnd())));
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->isEditable());
  box->lineEdit()->clear();
  QTest::keyClicks(box->lineEdit(), "Kunde");
  // Enter in the combo runs the search for what was typed.
  QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  QApplication::processEvents();
  // (Enter in the band's combo reaches the dispatcher twice today, a matter of the command
  // bars: the second run finds "Kunde" in the history and only moves it to the top.)
  ASSERT_FALSE(seen().isEmpty());
  // The first and last entries are compared, not the whole list, so the test holds whether Enter
  // starts one run or two.
  EXPECT_EQ(seen().first(), QStringLiteral("simple Kunde 0"));
  EXPECT_EQ(seen().filter("display").last(), "display " + heading("All Items - ", "Kunde") + " | <simple/>");
  EXPECT_EQ(list(), QStringList({"Kunde"}));
  EXPECT_EQ(setting("Item1"), QStringLiteral("Kunde"));

  // An advanced query through the editor, from the band's advanced-search tool.
  seen().clear();
  // The quotes and asterisks belong to the condition and must survive in the summary. Only the
  // leading tab, the WHERE and the line end are taken off.
  editor() = EditorScript{1, "\tWHERE \"Name\" like \"*Ku*\"\r\n"};
  // The click goes through the form's dispatcher, which hands the tool to SearchHandlers. The
  // advanced() helper calls RunSearch directly and would not cover that way.
  form->ATB_Click(tool("QXIDM_10042"));
  EXPECT_EQ(seen().filter("display"), QStringList({"display " + heading("", "\"Name\" like \"*Ku*\"") + " | <advanced/>"}));
  EXPECT_EQ(list(), QStringList({"\"Name\" like \"*Ku*\"", "Kunde"}));

  // The band as the user sees it.
  QToolBar* band = nullptr;
  // The band is found as the toolbar that contains the combo box, so the test needs no object name
  // for it.
  for (QToolBar* bar : form->findChildren<QToolBar*>())
    if (bar->isAncestorOf(box)) band = bar;
  ASSERT_NE(band, nullptr);
  const QImage shot = band->grab().toImage();
  EXPECT_FALSE(shot.isNull());
  shot.save(qx::test::testRoot() + "/search-band.png");
  // The picture is stored in the test directory on each run. A second copy is written only if this
  // variable holds a path.
  const QString keep = qEnvironmentVariable("QX_SEARCH_BAND_SHOT");
  if (!keep.isEmpty()) shot.save(keep);
}

}  // namespace qx::main::test

#include "test_search_command.moc"

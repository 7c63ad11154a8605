// The tools that follow the open encyclopedia, for open and closed encyclopedias, SQL Server and
// other repositories, the number of views explorers and the classic explorer's states.
#include "main/tests/MainTestSupport.h"
#include "main/startup/tests/PaneTestForms.h"

#include "main/shell/EncyToolStates.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"

#include <QMap>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

// Fixture around a recording engine: encyclopedia() sets what the IMF engine answers, the test
// calls the update routine, and the outcome is read from engine->toolRequests, whose entries are
// texts such as "Enable QXIDM_9 1".
class ToolStatesTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    formJournal().clear();
    setPaneNeighbours(neighbours);
    imf = qx::com::makePtr<qx::engine::RecordingImfEngine>();
    state().gImfEngine = imf;
  }
  void TearDown() override {
    // The form goes first, while the neighbours are still installed. Because browse is a QPointer,
    // it is null when no form was made or when the form was already destroyed, and deleting null
    // does nothing.
    delete browse;
    setPaneNeighbours(nullptr);
    MainTest::TearDown();
  }
  // The engine's answers: display name, connection string with its result, the reporting file.
  void encyclopedia(const QString& name, const QString& connection, qint32 connectionRc, bool reportingServer) {
    // An answer gives its results back through the argument list and its result code as the return
    // value. The lambdas capture by value because they are called after this method has returned.
    imf->answer("QXGetEncyclopediaDisplayName", [name](QVariantList& a) {
      a[0] = name;
      return 0;
    });
    // The connection string is filled in even when connectionRc is not 0, so a caller that looked
    // only at the text would take a failed request for an open encyclopedia.
    imf->answer("QXGetEncyConnectionString", [connection, connectionRc](QVariantList& a) {
      a[0] = connection;
      return connectionRc;
    });
    imf->answer("QXFilexExists", [reportingServer](QVariantList& a) {
      a[2] = reportingServer ? 1 : 0;
      return 0;
    });
  }
  // The last request per tool: "Enable"/"Show" -> tool -> value ("" when none was made).
  QString last(const QString& kind, const QString& tool) const {
    // Later matches overwrite earlier ones. After "Enable QXIDM_145 0" and then "Enable QXIDM_145
    // 1" the result is "1". Kind and tool are compared as whole words, so a Show request does not
    // answer for an Enable request.
    QString value;
    for (const QString& r : engine->toolRequests)
      if (r.section(u' ', 0, 0) == kind && r.section(u' ', 1, 1) == tool) value = r.section(u' ', 2, 2);
    return value;
  }

  std::shared_ptr<TestPaneNeighbours> neighbours = std::make_shared<TestPaneNeighbours>();
  qx::com::Ptr<qx::engine::RecordingImfEngine> imf;
  QPointer<TestForm> browse;
};

TEST_F(ToolStatesTest, ClosedEncyclopediaDisablesTheThirteenTools) {
  // Two separate ways to be closed: an empty display name although the connection request
  // succeeds, and a name whose connection request returns 1.
  for (const auto& [name, rc] : {std::pair<QString, qint32>{QString(), 0}, {QStringLiteral("Sample"), 1}}) {
    SCOPED_TRACE(rc);
    engine->toolRequests.clear();
    // Reset in each round, so the flag found true below was set by this round's call and not by
    // the one before.
    state().gMenusDirty = false;
    encyclopedia(name, QStringLiteral("QXDB3|/x.qxe"), rc, true);
    UpdateEncyclopediaToolStates();
    // The whole list is compared, which fixes the order and also rules out extra requests. Two
    // tools stay enabled, the thirteen and the four File menu tools are disabled, and QXIDM_821 is
    // not touched although the reporting file exists.
    EXPECT_EQ(engine->toolRequests,
              // The File menu's XML and BPMN imports and exports (344, 10069, 345, 10070) follow the
              // encyclopedia too.
              QStringList({"Enable QXIDM_60301 1", "Enable QXIDM_818 1", "Enable QXIDM_344 0", "Enable QXIDM_10069 0",
                           "Enable QXIDM_345 0", "Enable QXIDM_10070 0", "Enable QXIDM_30005 0", "Enable QXIDM_60299 0",
                           "Enable QXIDM_10007 0", "Enable QXIDM_145 0", "Enable QXIDM_140 0", "Enable QXIDM_731 0",
                           "Enable QXIDM_10043 0", "Enable QXIDM_10048 0", "Enable QXIDM_826 0", "Enable QXIDM_827 0",
                           "Enable QXIDM_828 0", "Enable QXIDM_829 0", "Enable QXIDM_9 0"}));
    EXPECT_TRUE(state().gMenusDirty);
    // The name is stored even when the connection request failed: the second round leaves "Sample"
    // here while its tools are disabled.
    EXPECT_EQ(state().gEncyDisplayName, name);
    EXPECT_TRUE(formJournal().isEmpty()) << "no lifecycle-link refresh";
  }
}

TEST_F(ToolStatesTest, OpenFileEncyclopediaInOrder) {
  encyclopedia(QStringLiteral("Sample"), QStringLiteral("QXDB3|/x.qxe"), 0, true);
  state().gEnableClassicExplorer = true;
  UpdateEncyclopediaToolStates();
  // QXIDM_821 is only hidden for this file-based connection, with no Enable request after it.
  // QXIDM_10007 gets 0 because no classic explorer is loaded.
  EXPECT_EQ(engine->toolRequests,
            QStringList({"Enable QXIDM_60301 1", "Enable QXIDM_818 1", "Enable QXIDM_10048 1", "Show QXIDM_821 0",
                         "Enable QXIDM_798 1", "Enable QXIDM_30005 1", "Enable QXIDM_731 1", "Enable QXIDM_10043 1",
                         "Show QXIDM_60299 1", "Enable QXIDM_60299 1", "Enable QXIDM_145 1", "Enable QXIDM_140 1",
                         "Enable QXIDM_10007 0", "Enable QXIDM_9 1", "Enable QXIDM_344 1", "Enable QXIDM_10069 1",
                         "Enable QXIDM_345 1", "Enable QXIDM_10070 1"}));
  EXPECT_EQ(formJournal(), QStringList({"RefreshOSLCProviderFlags"}));
  EXPECT_TRUE(state().gMenusDirty);
}

TEST_F(ToolStatesTest, OpenEncyclopediaStatesByRepositoryExplorersAndTabs) {
  // A row holds the repository, the explorer state and the expected last request per tool. The two
  // tab flags take effect only when classicLoaded is true, because otherwise no form exists to
  // carry them.
  struct Case {
    const char* name;
    const char* connection;
    bool reportingServer;
    int viewsExplorers;
    bool enableClassic, classicLoaded, tabHasBrowser, tabHasDiagrams, viewsFocused;
    // Expected last requests ("" = none made).
    const char *show821, *enable821, *enable30005, *show60299, *enable60299, *enable140, *enable145, *enable10007;
  };
  // Most rows change one condition against a plain open encyclopedia. The limit for QXIDM_30005
  // lies between 19 and 20 views explorers: 19 gives "1", 20 gives "0". With the classic explorer
  // loaded, QXIDM_140 needs a browser on the tab and QXIDM_145 needs diagrams as well; without it
  // both are enabled. A focused views explorer leaves QXIDM_10007 without a request.
  const Case cases[] = {
      {"SQL Server with reporting", "Provider=SQLOLEDB;Data Source=s", true, 0, true, false, false, false, false,
       "1", "1", "1", "1", "1", "1", "1", "0"},
      {"SQL Server without reporting", "Provider=SQLOLEDB.1;Data Source=s", false, 0, true, false, false, false, false,
       "1", "0", "1", "1", "1", "1", "1", "0"},
      {"other server", "Provider=OraOLEDB;Data Source=s", true, 0, true, false, false, false, false, "0", "", "1", "1",
       "1", "1", "1", "0"},
      {"19 views explorers", "QXDB3|/x.qxe", false, 19, true, false, false, false, false, "0", "", "1", "1", "1", "1",
       "1", "0"},
      {"20 views explorers", "QXDB3|/x.qxe", false, 20, true, false, false, false, false, "0", "", "0", "1", "1", "1",
       "1", "0"},
      {"classic explorer switched off", "QXDB3|/x.qxe", false, 0, false, false, false, false, false, "0", "", "1", "0",
       "0", "1", "1", "0"},
      {"classic on a tab without browser", "QXDB3|/x.qxe", false, 0, true, true, false, true, false, "0", "", "1", "1",
       "1", "0", "0", "1"},
      {"classic on a browser tab without diagrams", "QXDB3|/x.qxe", false, 0, true, true, true, false, false, "0", "",
       "1", "1", "1", "1", "0", "1"},
      {"classic on a browser tab with diagrams", "QXDB3|/x.qxe", false, 0, true, true, true, true, false, "0", "", "1",
       "1", "1", "1", "1", "1"},
      {"views explorer focused", "QXDB3|/x.qxe", false, 0, true, false, false, false, true, "0", "", "1", "1", "1", "1",
       "1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState& s = state();
    engine->toolRequests.clear();
    // Removes the form of the previous row, so that a row without a classic explorer really starts
    // without one.
    delete browse;
    s.gViewsExplorers = qx::com::makePtr<qx::com::Collection>();
    // Keys are made unique by the index, "0hWnd", "1hWnd" and so on; what the expectations depend
    // on is how many entries there are.
    for (int i = 0; i < c.viewsExplorers; ++i) s.gViewsExplorers->Add(i, QString::number(i) + QStringLiteral("hWnd"));
    s.gEnableClassicExplorer = c.enableClassic;
    s.gViewsExplorerFocused = c.viewsFocused;
    if (c.classicLoaded) {
      browse = new TestForm(QStringLiteral("FBrowse"));
      browse->browser->tabHasBrowser = c.tabHasBrowser;
      browse->browser->tabHasDiagrams = c.tabHasDiagrams;
      s.gClassicExplorerForm = browse.data();
    }
    // The loaded flag is not written in this test; it has to agree with the form made or deleted
    // above. If it does not, the row's expectations mean nothing, so the test stops here.
    ASSERT_EQ(s.gClassicExplorerLoaded, c.classicLoaded);
    encyclopedia(QStringLiteral("Sample"), QLatin1String(c.connection), 0, c.reportingServer);
    UpdateEncyclopediaToolStates();
    EXPECT_EQ(last("Show", "QXIDM_821"), QLatin1String(c.show821));
    EXPECT_EQ(last("Enable", "QXIDM_821"), QLatin1String(c.enable821));
    EXPECT_EQ(last("Enable", "QXIDM_30005"), QLatin1String(c.enable30005));
    EXPECT_EQ(last("Show", "QXIDM_60299"), QLatin1String(c.show60299));
    EXPECT_EQ(last("Enable", "QXIDM_60299"), QLatin1String(c.enable60299));
    EXPECT_EQ(last("Enable", "QXIDM_140"), QLatin1String(c.enable140));
    EXPECT_EQ(last("Enable", "QXIDM_145"), QLatin1String(c.enable145));
    EXPECT_EQ(last("Enable", "QXIDM_10007"), QLatin1String(c.enable10007));
    // An empty result means that no request was made at all, which differs from a request with the
    // value 0.
    for (const char* tool : {"QXIDM_826", "QXIDM_827", "QXIDM_828", "QXIDM_829"})
      EXPECT_EQ(last("Enable", QLatin1String(tool)), "") << "the lifecycle-link tools are only ever disabled";
  }
}

// An error raised by a tool request is not swallowed, and gMenusDirty stays false, so the flag
// must not be set before the requests have succeeded.
TEST_F(ToolStatesTest, FailingRequestsPassToTheCaller) {
  encyclopedia(QStringLiteral("Sample"), QStringLiteral("QXDB3|/x.qxe"), 0, false);
  engine->failToolRequest = true;
  EXPECT_THROW(UpdateEncyclopediaToolStates(), qx::com::ComError);
  EXPECT_FALSE(state().gMenusDirty);
}

TEST_F(ToolStatesTest, SingleToolHelpers) {
  // The first argument is the enabled state and the second the visible state, as the expected pair
  // shows: false, true gives Show 1 and then Enable 0.
  UpdateTool421State(false, true);
  UpdateTool10048State();
  EXPECT_EQ(engine->toolRequests, QStringList({"Show QXIDM_421 1", "Enable QXIDM_421 0", "Enable QXIDM_10048 1"}));
}

}  // namespace
}  // namespace qx::main::test


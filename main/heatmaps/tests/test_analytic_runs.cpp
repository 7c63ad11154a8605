// Runs of macro analytics saved in a copy of the sample encyclopedia, through the program's
// QXUI class and a project of the real macro host opened by the main window's start: the
// parameters' default values handed to the macro and its result taken back, the validation
// failures that run nothing, the definition reads that fail, the message boxes the setting
// allows and the fixed texts.
#include "main/heatmaps/HeatMapDefinitions.h"
#include "main/heatmaps/HeatMapLog.h"
#include "main/heatmaps/modHeatMap.h"
#include "main/heatmaps/tests/HeatMapTestSupport.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/macros/MacroRunner.h"
#include "main/macros/tests/MacroFakes.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/QXUI.h"
#include "main/shell/FQXMain.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/win/MessageBox.h"
#include "testsupport/SampleEncyclopedia.h"

#include <gtest/gtest.h>

#include <map>

namespace qx::main::test {
namespace {

using namespace qx::main::heatmaps;
using qx::engine::FaultInjector;
using qx::win::MessageBoxService;

// Checks lAnalyticRun from the outside: each test saves analytic definitions in the sample copy,
// runs them by id and compares the return value, the number of run lines in the main log,
// g_sHMErrText and the recorded message boxes. Counting the run lines shows whether the macro was
// really reached, which the result alone cannot tell. The program state, the fault injector, the
// QXUI factory and the log sink outlive a test, so the fixture sets them up afresh and TearDown
// puts them back.
const QString kCrLf = QStringLiteral("\r\n");
// Score joins its arguments with "+", so its result shows both the values and their order. Plain
// takes no arguments and returns nothing, for the run without parameters.
const QString kCode = QStringLiteral(
    "Public Function Score(a, b, c)\n  Score = a & \"+\" & b & \"+\" & c\nEnd Function\n"
    "Public Sub Plain()\nEnd Sub\n");

class AnalyticRunTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    services = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
    state().gServicesEngine = services;
    // The project must exist before the window loads and LoadVBA opens it. The assertion on the
    // project count stops the test here, since otherwise every run would fail validation for the
    // wrong reason.
    macros::test::prepareMacroProject(*services, &refused, installFolder() + QStringLiteral("/Tools.mac"),
                                      QStringLiteral("Tools"), {qx::vba::ModuleData{QStringLiteral("Main"), 0, kCode}});
    loadWindow();
    form->LoadVBA();
    ASSERT_EQ(macroHost().MacroProjects().size(), 1) << messages().join("|").toStdString();
    ASSERT_TRUE(qx::test::openSampleCopy("Runs.qxe"));
    state().gImfEngine = NewImfEngine();
    heatMapState() = HeatMapState{};
    // The sink captures this fixture, so TearDown has to restore the previous one before the
    // fixture is destroyed.
    previousSink = setHeatMapLogSink([this](const QString& line) { hmLog << line; });
    MessageBoxService::reset();
  }
  void TearDown() override {
    // Cleared first, so that a failure still armed by the test cannot hit the engine calls made
    // while closing down.
    FaultInjector::instance().clear();
    setHeatMapLogSink(previousSink);
    if (form) form->close();
    state().g_bRunningAnalytic = false;
    macros::setMacroRunner(nullptr);
    setQXUIFactory(nullptr);
    state().gImfEngine.reset();
    qx::engine::EngineState::instance().closeEncyclopedia();
    MainWindowTest::TearDown();
  }

  // Project and module are fixed to the loaded ones; the parameters are a list of names separated
  // by line breaks.
  static qint32 analytic(const QString& name, const QString& function, const QString& parameters = {}) {
    return defineSaved(name, kAnalyticType,
                       {{"Project", "Tools"}, {"Module", "Main"}, {"Function", function}, {"Parameters", parameters}});
  }
  // Macro runs the main log tells of since the test began.
  static qsizetype runs() { return log().count(QStringLiteral("VBA - Executed : ")); }
  static void showErrors(bool on) {
    WriteIni(MainSection(), QStringLiteral("ShowErrorMsgsOnHMManager"), on ? QStringLiteral("Y") : QStringLiteral("N"));
  }
  static QStringList boxTexts() {
    QStringList texts;
    for (const qx::win::MessageBoxRecord& r : MessageBoxService::recorded()) texts << r.request.text;
    return texts;
  }

  qx::com::Ptr<qx::engine::RecordingServicesEngine> services;
  QStringList refused;
  QStringList hmLog;
  HeatMapLogSink previousSink;
};

TEST_F(AnalyticRunTest, TheMacroGetsTheDefaultValuesOrNothing) {
  // A parameter's definition is named after its analytic, as in "Scored.Limit". Note gets no
  // definition on purpose.
  const qint32 scored = analytic("Scored", "Score", "Limit\r\nScope\r\nNote");
  defineSaved("Scored.Limit", kAnalyticParameterType, {{"Default Value", "12"}});
  defineSaved("Scored.Scope", kAnalyticParameterType, {{"Default Value", "Sales"}});
  HeatMapState& hm = heatMapState();

  const qsizetype before = runs();
  EXPECT_EQ(lAnalyticRun(scored), 0) << state().g_sHMErrText.toStdString() << messages().join("|").toStdString();
  EXPECT_EQ(runs(), before + 1);
  // Element 0 came back with the function's value; the three defaults went in list order.
  EXPECT_TRUE(hm.g_bAnalyticReturned);
  // Limit gives 12, Scope gives Sales and the undefined Note an empty text, hence the trailing
  // "+".
  EXPECT_EQ(hm.g_sAnalyticReturn, "12+Sales+");
  EXPECT_FALSE(state().g_bRunningAnalytic);
  EXPECT_EQ(state().g_sHMErrText, "Ok");
  // The list is searched for whole entries, so "1" is not satisfied by a longer line that contains
  // it.
  for (const char* line : {"Constructing array", "1", "2", "3", "ExecuteMacroEx returned 0", "Returning from lAnalyticAutoRun"})
    EXPECT_TRUE(hmLog.contains(QString::fromLatin1(line))) << line;

  // Without parameters the macro runs with the empty argument text; element 0 is not looked at.
  hm.g_bAnalyticReturned = false;
  hmLog.clear();
  const qint32 plain = analytic("Plain", "Plain");
  EXPECT_EQ(lAnalyticRun(plain), 0);
  EXPECT_EQ(runs(), before + 2);
  EXPECT_FALSE(hm.g_bAnalyticReturned);
  // The log tells the two routes apart: ExecuteMacroEx with an argument array, ExecuteMacro
  // without parameters.
  EXPECT_TRUE(hmLog.contains("ExecuteMacro returned 0"));
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
}

TEST_F(AnalyticRunTest, AMacroThatDoesNotValidateRunsNothing) {
  struct Case {
    const char* project;
    const char* module;
    const char* function;
    const char* text;
  };
  // Each row spoils one part and keeps those before it valid, so each text belongs to one check.
  // The empty function gives "Tools.Main.", which is refused as badly formed, not as unknown.
  const Case cases[] = {
      {"Nowhere", "Main", "Score", "No project of that name exists"},
      {"Tools", "Other", "Score", "No module of that name exists"},
      {"Tools", "Main", "Missing", "No procedure of that name exists"},
      {"Tools", "Main", "", "The string passed in is incorrectly formatted"},
  };
  // Counts across both passes, so the eight definitions get different names, "Unvalidated 1" to
  // "Unvalidated 8".
  int made = 0;
  for (const bool show : {false, true}) {
    showErrors(show);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.project << "." << c.module << "." << c.function << (show ? " shown" : ""));
      MessageBoxService::reset();
      const QString name = QString::fromLatin1(c.project) + "." + c.module + "." + c.function;
      const qint32 id = defineSaved(QStringLiteral("Unvalidated %1").arg(++made), kAnalyticType,
                               {{"Project", c.project}, {"Module", c.module}, {"Function", c.function}});
      const qsizetype before = runs();
      EXPECT_EQ(lAnalyticRun(id), -1);
      EXPECT_EQ(runs(), before);
      const QString expected = LocalString(552) + kCrLf + name + kCrLf + QString::fromLatin1(c.text);
      EXPECT_EQ(state().g_sHMErrText, expected);
      // The setting decides only about the box; the error text is stored either way.
      EXPECT_EQ(boxTexts(), show ? QStringList{expected} : QStringList{});
      if (show) {
        EXPECT_EQ(MessageBoxService::recorded().value(0).request.title, ProductTitle());
      }
    }
  }
}

TEST_F(AnalyticRunTest, UnreadableDefinitionsGiveTheirTexts) {
  const qint32 id = analytic("Readable", "Score");
  struct Case {
    const char* failing;  // the engine call that fails, "" for the id 0
    // Matching calls let through before the failure: with 1, the first QXGetAttribute succeeds and
    // the second fails, giving text 599.
    int skip;
    qint32 textId;  // 0: no text
  };
  const Case cases[] = {
      {"", 0, 601},
      {"QXGetAttribute", 0, 598},
      {"QXGetAttribute", 1, 599},
      {"QXGetAttribute", 2, 600},
      {"QXOpenDefinition", 0, 0},
  };
  for (const bool show : {true, false}) {
    showErrors(show);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.failing << " " << c.skip << (show ? " shown" : ""));
      MessageBoxService::reset();
      // The row with id 0 arms nothing itself, so a failure left from the row before must not
      // reach it.
      FaultInjector::instance().clear();
      if (*c.failing) FaultInjector::instance().failCall(QString::fromLatin1(c.failing), 73, c.skip);
      const qsizetype before = runs();
      EXPECT_EQ(lAnalyticRun(*c.failing ? id : 0), -1);
      EXPECT_EQ(runs(), before);
      const QString head = LocalString(552) + kCrLf;
      // A failed open leaves the text empty. As the row before stored text 600, this also shows
      // that a run drops the old text.
      EXPECT_EQ(state().g_sHMErrText, c.textId ? head + LocalString(c.textId) : QString());
      // The box shows the general text 597 in place of the specific one. The head already ends in
      // a line break, so the second one makes an empty line.
      EXPECT_EQ(boxTexts(), show && c.textId ? QStringList{head + kCrLf + LocalString(597)} : QStringList{});
    }
  }
  // The last row makes QXOpenDefinition fail, which would also spoil the reopening below.
  FaultInjector::instance().clear();
  // The definition is closed after every failure: it opens for writing again.
  qint32 handle = -1;
  OpenLockDefinition(true, id, &handle);
  EXPECT_GE(handle, 0);
  CloseDefinition(handle);
}

TEST_F(AnalyticRunTest, FixedTextsAreShownWhateverTheSetting) {
  showErrors(false);
  const qint32 id = analytic("Fixed", "Plain");
  // Armed only after the analytic is saved, because defineSaved closes its definition through the
  // same engine.
  FaultInjector::instance().failCall("QXCloseDefinition", 1);
  EXPECT_EQ(lAnalyticRun(id), -1);
  EXPECT_EQ(boxTexts(), QStringList{"IDS_QXDLGDlgOpn____therequesteddefinitioncouldnotbeclosed"});
  FaultInjector::instance().clear();

  // QXUI cannot be made.
  MessageBoxService::reset();
  // The return type is spelled out because the body only raises an error and has no return
  // statement to deduce it from.
  setQXUIFactory([]() -> qx::com::Ptr<QXUI> { qx::com::raiseError(429, QStringLiteral("Cannot create QXUI.")); });
  const qsizetype before = runs();
  EXPECT_EQ(lAnalyticRun(id), -1);
  EXPECT_EQ(runs(), before);
  EXPECT_EQ(boxTexts(), QStringList{"IDS_QXDLGAnalUtil____error"});
  // The running flag must be down after a failed creation too.
  EXPECT_FALSE(state().g_bRunningAnalytic);
}

}  // namespace
}  // namespace qx::main::test

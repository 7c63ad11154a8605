// The main program's texts, its log writers, timing and the command trace, against the real
// libraries (settings store, resource library) in the test's own tree.
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/EngineCallbacks.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/tests/MainTestSupport.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/Timing.h"

#include "platform/com/ComError.h"
#include "platform/win/EventLog.h"
#include "platform/win/PerformanceCounter.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace qx::main;
using namespace qx::main::test;

namespace {

// A counter the test steps by hand: 1000 counts per second.
struct ManualCounter {
  qint64 count = 1'000'000;
  ManualCounter() {
    qx::win::setPerformanceCounterForTesting([this] { return count; }, 1000);
  }
  ~ManualCounter() { qx::win::setPerformanceCounterForTesting({}); }
  void advance(double seconds) { count += qint64(seconds * 1000); }
};

void setLogSwitch(const QString& value) { WriteIni(MainSection(), QStringLiteral("Log"), value); }

int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const qx::com::ComError& e) {
    return e.number();
  }
  return 0;
}

class MainLogTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    state().gVersionText = VersionText();
  }
};

}  // namespace

TEST(MainStrings, MainIdsMapOntoTheShippedTable) {
  const struct {
    qint32 main, ship;
  } cases[] = {{17, 17},       {999, 999},       {1000, 1000},     {45853, 45853}, {45854, 45855},
               {46267, 46268}, {46268, 46269},   {46269, 46272},   {55025, 55028}, {56317, 56320}};
  for (const auto& c : cases) EXPECT_EQ(shipId(c.main), c.ship) << c.main;
}

TEST_F(MainLogTest, MainTextsComeFromTheSharedTable) {
  EXPECT_EQ(MainSection(), "Modelhall");           // 55025 -> 55028, the libraries' section
  EXPECT_EQ(LocalString(55030), "qxmodeler.log");  // the log file QXUtils writes too
  EXPECT_EQ(LocalString(405), "{0} [{1}s] {2} {3}");
  EXPECT_EQ(VersionText(), "1.0");
  // Text put in by the last value is not searched again.
  EXPECT_EQ(FormatLocalString("{0}-{1}", {"{1}", "x{0}"}), "x{0}-x{0}");
}

TEST_F(MainLogTest, TheSwitchDecidesWhetherAndWhereLinesGo) {
  const QString other = qx::test::testRoot() + "/logs";
  QDir().mkpath(other);
  const struct {
    const char* value;
    bool forced;
    QString folder;  // empty: nothing is written
  } cases[] = {
      {"Y", false, installFolder()},
      {"y", false, installFolder()},
      {"yes", false, installFolder()},
      {"N", true, installFolder()},    // forced logging
      {"", false, {}},
      {"1", false, {}},
      {"\" y\"", false, {}},  // quoted: a value that starts with a blank
      {"N", false, {}},
  };
  for (const auto& c : cases) {
    QFile::remove(logFileIn(installFolder()));
    setLogSwitch(c.value);
    state().gAppLogging = c.forced;
    WriteLog("hello");
    EXPECT_EQ(QFile::exists(logFileIn(installFolder())), !c.folder.isEmpty()) << c.value;
  }
  // A folder after the first comma, also one that ends in a separator.
  for (const QString& value : {"yes," + other, "Y," + other + "/"}) {
    QFile::remove(logFileIn(other));
    setLogSwitch(value);
    state().gAppLogging = false;
    WriteLog("elsewhere");
    EXPECT_TRUE(readFile(logFileIn(other)).endsWith(" elsewhere\r\n")) << value.toStdString();
  }
  // A folder that cannot be written (missing, or a file where a folder should be): the lines go
  // to the user's state folder instead, and the named folder is not made.
  const QString stateLog = qEnvironmentVariable("XDG_STATE_HOME") + "/qxmodeler/qxmodeler.log";
  const QString notAFolder = qx::test::testRoot() + "/plain-file";
  {
    QFile f(notAFolder);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  for (const QString& folder : {qx::test::testRoot() + "/missing", notAFolder}) {
    QFile::remove(stateLog);
    setLogSwitch("Y," + folder);
    EXPECT_NO_THROW(WriteLog("redirected"));
    EXPECT_NO_THROW(WriteLogLine("short redirected"));
    const QStringList lines = readFile(stateLog).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << folder.toStdString();
    EXPECT_TRUE(lines[0].endsWith(" redirected"));
    EXPECT_TRUE(lines[1].endsWith(" short redirected"));
  }
  EXPECT_FALSE(QFile::exists(qx::test::testRoot() + "/missing"));
}

TEST_F(MainLogTest, LinesFollowFormat405AndKeepBraces) {
  ManualCounter counter;
  setLogSwitch("N");
  WriteLog("before logging is on");  // starts the process clock all the same
  counter.advance(2.5);
  setLogSwitch("Y");
  WriteLog("a {0} and {3} stay");
  WriteLogLine("short {1} line");
  const QStringList lines = readFile(logFileIn(installFolder())).split("\r\n");
  ASSERT_EQ(lines.size(), 3);  // two lines and the empty rest after the last line end
  EXPECT_TRUE(QRegularExpression(R"(^\d+/\d+/\d{4} \d+:\d\d:\d\d [AP]M \[2\.500s\] 1\.0 a \{0\} and \{3\} stay$)")
                  .match(lines[0])
                  .hasMatch())
      << lines[0].toStdString();
  EXPECT_TRUE(QRegularExpression(R"(^\d+/\d+/\d{4} \d+:\d\d:\d\d [AP]M 1\.0 short \{1\} line$)")
                  .match(lines[1])
                  .hasMatch())
      << lines[1].toStdString();
  EXPECT_TRUE(lines[2].isEmpty());
}

TEST_F(MainLogTest, QuietModeSendsWriteLogToTheEventLog) {
  qx::win::RecordingEventLog events;
  setLogSwitch("Y");
  state().gQuietMode = true;
  WriteLog("to the event log");
  EXPECT_FALSE(QFile::exists(logFileIn(installFolder())));
  ASSERT_EQ(events.entries().size(), 1);
  EXPECT_EQ(events.entries()[0].type, qx::win::EventType::Information);
  EXPECT_TRUE(events.entries()[0].message.endsWith(" 1.0 to the event log"));
  WriteLogLine("still to the file");
  EXPECT_TRUE(readFile(logFileIn(installFolder())).endsWith(" 1.0 still to the file\r\n"));
  EXPECT_EQ(events.entries().size(), 1);
}

TEST_F(MainLogTest, OperationTimesLeaveOutThePauses) {
  ManualCounter counter;
  WriteLog("start the process clock");
  commandLineOptions().gTiming = true;
  StartTiming();
  counter.advance(1);
  StartStopTimer(true);
  counter.advance(2);
  StartStopTimer(false);
  counter.advance(2);
  ReportTiming("One pause ");
  EXPECT_EQ(statusBar.panels[1].text, "One pause 3.00 seconds");
  StartStopTimer(true);
  counter.advance(0.5);
  StartStopTimer(false);
  counter.advance(0.25);
  ReportTiming("Two pauses ");  // not reset by the report: 5.75 s less 2.5 s of pauses
  EXPECT_EQ(statusBar.panels[1].text, "Two pauses 3.25 seconds");
  StartTiming();  // a new operation forgets the pauses
  counter.advance(1);
  ReportTiming("Again ");
  EXPECT_EQ(statusBar.panels[1].text, "Again 1.00 seconds");
}

TEST_F(MainLogTest, TimingReportsGoToPanelOneOrTheLogNeverBoth) {
  ManualCounter counter;
  setLogSwitch("Y");
  StartTiming();
  counter.advance(1.5);
  ReportTiming("Before any log line ");  // the counter's frequency is not known yet
  EXPECT_TRUE(readFile(logFileIn(installFolder())).contains("Before any log line 0.00 seconds\r\n"));
  WriteLog("clock");
  StartTiming();
  counter.advance(1.5);
  ReportTiming("Logged ");
  EXPECT_TRUE(readFile(logFileIn(installFolder())).contains("Logged 1.50 seconds\r\n"));
  EXPECT_EQ(statusBar.calls, 0);

  commandLineOptions().gTiming = true;
  QFile::remove(logFileIn(installFolder()));
  ReportTiming("Shown ");
  EXPECT_EQ(statusBar.panels[1].text, "Shown 1.50 seconds");
  EXPECT_FALSE(QFile::exists(logFileIn(installFolder())));
}

TEST_F(MainLogTest, TraceCommandReachesLogEngineAndRollingLog) {
  QList<QPair<QString, qint32>> rolling;
  setRollingLogHook([&](const QString& line, qint32 level) { rolling.append({line, level}); });
  setLogSwitch("Y");
  for (qint32 level : {TraceMenuCommand, TraceMenuCommandReturn, TraceBrowserCommand, TraceBrowserCommandReturn,
                       TraceUnhandledException})
    TraceCommand(QStringLiteral("Menu command QXIDM_64 Öffnen %1").arg(level), level);
  setRollingLogHook({});

  ASSERT_EQ(engine->traces.size(), 5);
  EXPECT_EQ(engine->traces[0].message, QStringLiteral("Menu command QXIDM_64 Öffnen 257").toUtf8());
  EXPECT_EQ(engine->traces[4].level, 4);
  ASSERT_EQ(rolling.size(), 5);
  EXPECT_TRUE(QRegularExpression(R"(^\d+/\d+/\d{4} \d+:\d\d:\d\d [AP]M Menu command QXIDM_64 Öffnen 4$)")
                  .match(rolling[4].first)
                  .hasMatch())
      << rolling[4].first.toStdString();
  EXPECT_EQ(rolling[4].second, 4);
  EXPECT_EQ(readFile(logFileIn(installFolder())).count("Menu command QXIDM_64"), 5);
}

TEST_F(MainLogTest, TraceFailuresReachTheCallerAfterTheStepsBefore) {
  bool rolled = false;
  setRollingLogHook([&](const QString&, qint32) { rolled = true; });
  setLogSwitch("Y");
  engine->failTrace = true;
  EXPECT_EQ(errorOf([] { TraceCommand("Browser command 7", TraceBrowserCommand); }), qx::com::E_FAIL);
  EXPECT_TRUE(readFile(logFileIn(installFolder())).contains("Browser command 7"));
  EXPECT_FALSE(rolled);

  // No engine at all: the library is missing (53); the services engine is not there (91).
  setEngineCalls(nullptr);
  EXPECT_EQ(errorOf([] { TraceCommand("x", TraceMenuCommand); }), 53);
  EXPECT_EQ(errorOf([] { engineCallbacks().SetStatusTextCallback(nullptr); }), qx::com::ObjectVariableNotSet);
  setRollingLogHook({});
}

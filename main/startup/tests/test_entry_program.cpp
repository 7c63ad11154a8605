// The program itself: its registration step, a run without user interface with the sample
// encyclopedia, the repair tool started when a class cannot be created, and a second start
// that hands its command line to the running instance over a private session bus.
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/tests/MainTestSupport.h"
#include "main/startup/PreviousInstance.h"
#include "main/infrastructure/ProgramState.h"
#include "main/Registration.h"
#include "main/infrastructure/SettingsAccess.h"

#include "platform/win/ComServers.h"
#include "platform/win/Registry.h"

#include "testsupport/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include QX_MAIN_TEST_PATHS  // paths of this build (generated, see qx_build_paths)

using namespace qx::main;
using namespace qx::main::test;

namespace {

struct ProgramRun {
  int exitCode = -1;
  QString output;  // standard output and error
};

class ProgramTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    logFolder = qx::test::testRoot() + "/logs";
    QDir().mkpath(logFolder);
    WriteIni(MainSection(), "Log", "Y," + logFolder);
    eventFile = qx::test::testRoot() + "/events.log";
    // The program's own registration step, as scripts/run performs it.
    const ProgramRun registration = run({"-regserver"});
    ASSERT_EQ(registration.exitCode, 0) << registration.output.toStdString();
    state().appPathCache.clear();
  }

  // Runs the program and waits for it, keeping this thread's events going (a running instance
  // served by this process answers over the bus meanwhile).
  ProgramRun run(const QStringList& arguments, const QString& busAddress = {}) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QX_EVENT_LOG", eventFile);
    if (!busAddress.isEmpty()) env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QObject::connect(&program, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    program.start(QStringLiteral(QX_PROGRAM), arguments);
    if (program.waitForStarted(60000)) loop.exec();
    ProgramRun r;
    r.output = QString::fromUtf8(program.readAll());
    r.exitCode = program.state() == QProcess::NotRunning && program.exitStatus() == QProcess::NormalExit
                     ? program.exitCode()
                     : -1;
    if (program.state() != QProcess::NotRunning) program.kill();
    return r;
  }

  QString events() const { return readFile(eventFile); }

  static bool inOrder(const QString& text, const QStringList& lines) {
    qsizetype at = 0;
    for (const QString& l : lines) {
      at = text.indexOf(l, at);
      if (at < 0) return false;
    }
    return true;
  }

  QString logFolder;
  QString eventFile;
};

QString registered(const char* classId) { return qx::win::registeredComServer(QString::fromLatin1(classId)); }

}  // namespace

TEST_F(ProgramTest, RegistrationWritesTheInstallation) {
  const QString bin = QFileInfo(binFolder()).canonicalFilePath();
  EXPECT_EQ(QFileInfo(GetAppPath()).canonicalFilePath(), bin);
  EXPECT_EQ(registered(kImfEngineClassId), bin + "/libqxengine.so");
  EXPECT_EQ(registered(kServicesEngineClassId), bin + "/libqxengine.so");
  EXPECT_EQ(qx::win::registeredComServer("QXDUtils.Utils"), bin + "/libQXDUtils.so");
  EXPECT_TRUE(QFileInfo::exists(fullMarkerFile(bin)));
  EXPECT_FALSE(QFileInfo::exists(quietMarkerFile(bin)));
}

TEST_F(ProgramTest, ARunWithoutUserInterfaceStartsAndEndsCleanly) {
  const QString sample = binFolder() + "/data/sample/Sample.qxe";
  ASSERT_TRUE(QFileInfo::exists(sample));
  const ProgramRun r = run({"-disableui", "-Encyclopedia", sample});
  EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
  // The quiet mode writes its lines to the event log, not to the log file.
  const QString log = events();
  EXPECT_TRUE(inOrder(log, {"Modelhall Startup", "Processing the command line options", "Setting main application object",
                            "Creating QXOBJX", "Loading main form", "QX Fully started"}))
      << log.toStdString();
  // Only a planning-tool run may go without user interface: the run says so, leaves the quiet
  // mode, and closes through the end routine.
  EXPECT_TRUE(r.output.contains(LocalString(843))) << r.output.toStdString();
  const QString file = readFile(logFileIn(logFolder));
  EXPECT_FALSE(file.contains("Startup"));
  EXPECT_TRUE(inOrder(file, {"Shutdown requested.", "Entering EndMain", "Closedown complete"})) << file.toStdString();
}

TEST_F(ProgramTest, AClassThatCannotBeCreatedStartsTheRepairToolAndTheNextStartWorks) {
  const QString key = QStringLiteral("CLSID\\") + QString::fromLatin1(kImfEngineClassId);
  ASSERT_EQ(qx::win::RegDeleteTree(qx::win::HKEY_CLASSES_ROOT, key), qx::win::ERROR_SUCCESS);
  ASSERT_TRUE(registered(kImfEngineClassId).isEmpty());

  const ProgramRun failed = run({"-disableui"});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_TRUE(failed.output.contains("(code 429, ")) << failed.output.toStdString();
  EXPECT_FALSE(events().contains("Closedown complete"));

  // The repair tool runs on its own and registers the installation again.
  const QDeadlineTimer deadline(60000);
  while (registered(kImfEngineClassId).isEmpty() && !deadline.hasExpired()) QThread::msleep(50);
  ASSERT_FALSE(registered(kImfEngineClassId).isEmpty()) << "the repair tool did not register the engine";

  const ProgramRun repaired = run({"-disableui"});
  EXPECT_EQ(repaired.exitCode, 0) << repaired.output.toStdString();
  // (a run without user interface leaves the quiet mode before it closes: see above)
  EXPECT_TRUE(readFile(logFileIn(logFolder)).contains("Closedown complete"));
}

TEST_F(ProgramTest, ASecondStartHandsItsCommandLineToTheRunningInstance) {
  const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
  if (daemon.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed (package dbus-daemon): no private session bus";
  QProcess bus;
  bus.start(daemon, {"--session", "--nofork", "--print-address=1",
                     "--address=unix:path=" + qx::test::testRoot() + "/session-bus"});
  ASSERT_TRUE(bus.waitForStarted(10000));
  const QDeadlineTimer deadline(10000);
  while (!bus.canReadLine() && !deadline.hasExpired()) bus.waitForReadyRead(100);
  const QString address = QString::fromUtf8(bus.readLine()).trimmed();
  ASSERT_FALSE(address.isEmpty()) << bus.readAllStandardError().toStdString();

  // This process is the running instance.
  setInstanceBusAddress(address);
  QStringList handedOver;
  setHandOverHandler([&](const QString& line) { handedOver << line; });
  ASSERT_EQ(CheckPreviousInstance("-first"), InstanceCheck::First);

  const ProgramRun second = run({"-WorkspaceID", "3", "-lsuser", "bob", "-lspassword", "Sekr3tPw"}, address);
  EXPECT_EQ(second.exitCode, 2) << second.output.toStdString();
  EXPECT_TRUE(second.output.contains("message box: Modelhall: " + LocalString(335) + LocalString(55022)))
      << second.output.toStdString();
  ASSERT_EQ(handedOver.size(), 1);
  EXPECT_TRUE(handedOver[0].contains("-WorkspaceID 3")) << handedOver[0].toStdString();
  EXPECT_FALSE(handedOver[0].contains("Sekr3tPw")) << "credentials never go on the bus";
  EXPECT_FALSE(readFile(logFileIn(logFolder)).contains("Creating QXOBJX")) << "the second start stopped at the check";

  // Once the running instance is gone, a start owns the name itself and runs.
  ReleaseInstanceName();
  // (without user interface: a run with its main window would stay open)
  const ProgramRun alone = run({"-disableui"}, address);
  EXPECT_EQ(alone.exitCode, 0) << alone.output.toStdString();
  EXPECT_FALSE(alone.output.contains(LocalString(335))) << alone.output.toStdString();
  EXPECT_TRUE(readFile(logFileIn(logFolder)).contains("Closedown complete"));

  setHandOverHandler({});
  setInstanceBusAddress({});
  bus.kill();
  bus.waitForFinished();
}

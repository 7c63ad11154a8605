// The program itself: its registration step, a run without user interface with the sample
// encyclopedia, the repair tool started when a class cannot be created, and a second start
// that hands its command line to the running instance over a private session bus.
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/tests/MainTestSupport.h"
#include "main/startup/PreviousInstance.h"
#include "main/infrastructure/ProgramState.h"
#include "main/Registration.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/startup/EndMain.h"

#include "contracts/SpecialFolders.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/com/remote/Endpoint.h"
#include "platform/win/ComServers.h"
#include "platform/win/Registry.h"

#include "testsupport/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include QX_MAIN_TEST_PATHS  // paths of this build (generated, see qx_build_paths)

#include <csignal>
#include <functional>

#include <sys/stat.h>

#include <signal.h>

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
  ProgramRun run(const QStringList& arguments, const QString& busAddress = {},
                 const QString& programFile = QString::fromUtf8(QX_PROGRAM)) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QX_EVENT_LOG", eventFile);
    if (!busAddress.isEmpty()) env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QObject::connect(&program, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    program.start(programFile, arguments);
    runningPid = program.processId();
    if (program.waitForStarted(60000)) {
      runningPid = program.processId();
      loop.exec();
    }
    runningPid = 0;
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

  // Starts the program with its main window and waits until start-up is under way (the main
  // window is being loaded); false when it ended before. On the offscreen platform every modal
  // dialog is rejected at once, so the login that follows is cancelled and the run ends soon
  // after; on the minimal one a dialog waits for a user, so the program stays at its first
  // dialog until the test ends it.
  bool startWithWindow(QProcess& program, const QStringList& arguments = {}, const QString& platform = "offscreen") {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QX_EVENT_LOG", eventFile);
    env.insert("QT_QPA_PLATFORM", platform);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QString::fromUtf8(QX_PROGRAM), arguments);
    if (!program.waitForStarted(60000)) return false;
    const QDeadlineTimer deadline(90000);
    while (!deadline.hasExpired() && program.state() == QProcess::Running) {
      if (readFile(logFileIn(logFolder)).contains("Loading main form")) return program.state() == QProcess::Running;
      program.waitForFinished(20);
    }
    return false;
  }

  static bool waitForEnd(QProcess& program, int ms = 60000) {
    return program.state() == QProcess::NotRunning || program.waitForFinished(ms);
  }

  QString logFolder;
  QString eventFile;
  qint64 runningPid = 0;  // the program run() waits for, while it runs
};

// The children of a process, with their command lines (arguments split at the NULs).
QList<QStringList> childrenOf(qint64 pid) {
  QList<QStringList> children;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    entry.toLongLong(&number);
    if (!number) continue;
    QFile stat("/proc/" + entry + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    // pid (comm) state ppid ...: the command name may hold blanks, so read after the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2 || fields[1].toLongLong() != pid) continue;
    QFile cmdline("/proc/" + entry + "/cmdline");
    if (!cmdline.open(QIODevice::ReadOnly)) continue;
    QStringList arguments;
    for (const QByteArray& a : cmdline.readAll().split('\0')) arguments << QString::fromLocal8Bit(a);
    arguments << entry;  // the child's own pid, last
    children << arguments;
  }
  return children;
}

QByteArray commandLineOf(qint64 pid) {
  QFile f("/proc/" + QString::number(pid) + "/cmdline");
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString registered(const char* classId) { return qx::win::registeredComServer(QString::fromLatin1(classId)); }

}  // namespace

TEST_F(ProgramTest, RegistrationWritesTheInstallation) {
  const QString bin = QFileInfo(binFolder()).canonicalFilePath();
  EXPECT_EQ(QFileInfo(GetAppPath()).canonicalFilePath(), bin);
  EXPECT_EQ(registered(kImfEngineClassId), bin + "/libqxengine.so");
  EXPECT_EQ(registered(kServicesEngineClassId), bin + "/libqxengine.so");
  EXPECT_EQ(qx::win::registeredComServer("QXDUtils.Utils"), bin + "/libQXDUtils.so");
  EXPECT_EQ(qx::win::registeredComServer("QXOSLCConsumer.ConsumerExport"), bin + "/libQXOSLCConsumer.so");
  // The lifecycle-link consumer comes from its registration, as the program creates it.
  const auto consumer = qx::com::tryCreateObject(QStringLiteral("QXOSLCConsumer.ConsumerExport"));
  ASSERT_TRUE(consumer);
  EXPECT_FALSE(qx::com::call(consumer, "CheckIfAnyProviderConfigured").toBool());
  EXPECT_TRUE(QFileInfo::exists(fullMarkerFile(bin)));
  EXPECT_FALSE(QFileInfo::exists(quietMarkerFile(bin)));
}

TEST_F(ProgramTest, ARunWithoutUserInterfaceStartsAndEndsCleanly) {
  const QString sample = binFolder() + "/data/sample/Sample.qxe";
  ASSERT_TRUE(QFileInfo::exists(sample));
  const ProgramRun r = run({"-disableui", "-Encyclopedia", sample});
  // The refusal ends the run, which did not do what it was started for.
  EXPECT_EQ(r.exitCode, kExitNoUserInterfaceRefused) << r.output.toStdString();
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

TEST_F(ProgramTest, AClassThatCannotBeCreatedOrNoRegistrationIsRepairedAndTheStartTriedAgain) {
  const struct {
    const char* name;
    QString key;  // the registration taken away
  } cases[] = {
      {"a class that cannot be created (429)", QStringLiteral("CLSID\\") + QString::fromLatin1(kImfEngineClassId)},
      {"a start that was never registered",
       QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\qxmodeler.exe")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const qx::win::HKEY root = c.key.startsWith("CLSID") ? qx::win::HKEY_CLASSES_ROOT : qx::win::HKEY_LOCAL_MACHINE;
    ASSERT_EQ(qx::win::RegDeleteTree(root, c.key), qx::win::ERROR_SUCCESS);
    state().appPathCache.clear();
    ASSERT_TRUE(registered(kImfEngineClassId).isEmpty() || GetAppPath().isEmpty());

    // The repair tool runs, the start is tried once more and goes all the way (to the refusal
    // of a run without user interface).
    const ProgramRun r = run({"-disableui"});
    EXPECT_EQ(r.exitCode, kExitNoUserInterfaceRefused) << r.output.toStdString();
    state().appPathCache.clear();
    EXPECT_FALSE(registered(kImfEngineClassId).isEmpty());
    EXPECT_FALSE(GetAppPath().isEmpty());
    EXPECT_TRUE(events().contains("QX Fully started")) << events().toStdString();
  }
}

TEST_F(ProgramTest, ARepairThatDoesNotHelpSaysHowToRegister) {
  // The repair tool of this program folder registers that folder: a copy of the program in a
  // folder without the tool cannot be repaired.
  const QString folder = qx::test::testRoot() + "/lone";
  QDir().mkpath(folder);
  ASSERT_TRUE(QFile::copy(QString::fromUtf8(QX_PROGRAM), folder + "/qxmodeler"));
  QFile::setPermissions(folder + "/qxmodeler", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_EQ(qx::win::RegDeleteTree(qx::win::HKEY_LOCAL_MACHINE,
                                   "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\qxmodeler.exe"),
            qx::win::ERROR_SUCCESS);
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("LD_LIBRARY_PATH", binFolder());
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(folder + "/qxmodeler", {});
  ASSERT_TRUE(program.waitForFinished(120000));
  const QString output = QString::fromUtf8(program.readAll());
  EXPECT_EQ(program.exitCode(), kExitFailed) << output.toStdString();
  // The box (offscreen: its text on the error stream) names the registration step.
  EXPECT_TRUE(output.contains("message box: Modelhall:")) << output.toStdString();
  EXPECT_TRUE(output.contains(folder + "/qxmodeler\" -regserver")) << output.toStdString();
}

TEST_F(ProgramTest, CreatingTheApplicationInAnotherProcessStartsTheProgramForThatClient) {
  const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
  if (daemon.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed (package dbus-daemon): no private session bus";
  QProcess bus;
  bus.start(daemon, {"--session", "--nofork", "--print-address=1",
                     "--address=unix:path=" + qx::test::testRoot() + "/automation-bus"});
  ASSERT_TRUE(bus.waitForStarted(10000));
  const QDeadlineTimer started(10000);
  while (!bus.canReadLine() && !started.hasExpired()) bus.waitForReadyRead(100);
  const QString address = QString::fromUtf8(bus.readLine()).trimmed();
  ASSERT_FALSE(address.isEmpty());
  // This process is the client; its session bus (made on first use) and the program's are the private one.
  qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QX_EVENT_LOG", eventFile.toUtf8());

  // No program runs: the registration's local server is started with -Embedding, and the
  // client's instance is the one that started it.
  qx::com::Ptr<qx::com::Object> app = qx::com::createObject("QXModeler.Application");
  ASSERT_TRUE(app);
  EXPECT_EQ(qx::com::className(app.get()), "Application");
  EXPECT_TRUE(qobject_cast<qx::com::remote::RemoteObject*>(app.get())) << "a proxy for the program's object";
  const QString log = readFile(logFileIn(logFolder));
  EXPECT_TRUE(log.contains("Extern reference to QX initializing - This ref started our application - ")) << log.toStdString();
  app = nullptr;
  // Offscreen, the program's login is cancelled and the run ends; the name goes with it.
  const QDBusConnection session = QDBusConnection::sessionBus();
  const QDeadlineTimer ended(90000);
  while (session.interface()->isServiceRegistered(QString::fromLatin1(kInstanceBusName)).value() && !ended.hasExpired())
    QThread::msleep(100);
  EXPECT_FALSE(session.interface()->isServiceRegistered(QString::fromLatin1(kInstanceBusName)).value());
  bus.terminate();
  bus.waitForFinished(5000);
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
  QList<QByteArray> secondCommandLines;  // /proc/<pid>/cmdline of the second start, during the hand-over
  setHandOverHandler([&](const QString& line) {
    handedOver << line;
    secondCommandLines << commandLineOf(runningPid);
  });
  ASSERT_EQ(CheckPreviousInstance("-first"), InstanceCheck::First);

  // However the password is given, no piece of it is handed over, logged or left in the
  // second process's command line.
  const QList<QStringList> forms = {
      {"-WorkspaceID", "3", "-lsuser", "bob", "-lspassword", "Sekr3tPw"},
      {"-WorkspaceID", "3", "-lspassword", "\"ab\"Sekr3tPwcd"},
      {"-WorkspaceID", "3", "-lsuser", "-lspassword", "Sekr3tPw"},
      {"-WorkspaceID", "3", "-lspassword=Sekr3tPw"},
      {"-WorkspaceID", "3", "-lspassword", "\"Sekr3tPw", "-nomsg"},
  };
  for (const QStringList& form : forms) {
    SCOPED_TRACE(form.join(' ').toStdString());
    handedOver.clear();
    secondCommandLines.clear();
    const ProgramRun second = run(form, address);
    EXPECT_EQ(second.exitCode, 2) << second.output.toStdString();
    // Handed over: the second start ends without a box to answer.
    EXPECT_FALSE(second.output.contains(LocalString(335))) << second.output.toStdString();
    ASSERT_EQ(handedOver.size(), 1);
    EXPECT_TRUE(handedOver[0].contains("-WorkspaceID 3")) << handedOver[0].toStdString();
    EXPECT_FALSE(handedOver[0].contains("Sekr3tPw")) << "credentials never go on the bus";
    if (form.contains("-nomsg")) EXPECT_TRUE(handedOver[0].contains("-nomsg")) << "options after the value stay options";
    ASSERT_EQ(secondCommandLines.size(), 1);
    EXPECT_FALSE(secondCommandLines[0].isEmpty());
    EXPECT_FALSE(secondCommandLines[0].contains("Sekr3tPw")) << secondCommandLines[0].toStdString();
    EXPECT_FALSE(second.output.contains("Sekr3tPw"));
    EXPECT_FALSE(readFile(logFileIn(logFolder)).contains("Sekr3tPw"));
    EXPECT_FALSE(readFile(logFileIn(logFolder)).contains("Creating QXOBJX")) << "the second start stopped at the check";
  }

  // A caller cannot forge log lines: what is handed over is logged on one line.
  handedOver.clear();
  const ProgramRun forging = run({"-WorkspaceID", "3\nFORGED line"}, address);
  EXPECT_EQ(forging.exitCode, 2) << forging.output.toStdString();
  const QString log = readFile(logFileIn(logFolder));
  EXPECT_TRUE(log.contains("3\\x0aFORGED line")) << log.toStdString();
  for (const QString& line : log.split('\n')) EXPECT_FALSE(line.startsWith("FORGED")) << line.toStdString();

  // Once the running instance is gone, a start owns the name itself and runs.
  ReleaseInstanceName();
  // (without user interface: a run with its main window would stay open)
  const ProgramRun alone = run({"-disableui"}, address);
  EXPECT_EQ(alone.exitCode, kExitNoUserInterfaceRefused) << alone.output.toStdString();
  EXPECT_FALSE(alone.output.contains(LocalString(335))) << alone.output.toStdString();
  EXPECT_TRUE(readFile(logFileIn(logFolder)).contains("Closedown complete"));

  setHandOverHandler({});
  setInstanceBusAddress({});
  bus.kill();
  bus.waitForFinished();
}

TEST_F(ProgramTest, AFatalSignalWritesTheReportAndStartsTheCrashDialog) {
  QProcess program;
  // On the minimal platform (which the crash dialog's process inherits) no dialog is rejected
  // for want of a user: the program is still running when the signal comes, and the crash
  // dialog waits, with its report in place, until the test ends it, however slow the machine.
  ASSERT_TRUE(startWithWindow(program, {}, "minimal")) << program.readAll().toStdString();
  const qint64 pid = program.processId();
  ASSERT_EQ(::kill(pid_t(pid), SIGSEGV), 0);

  // The crash report process is started with the report and the rolling log.
  QStringList dialog;
  const QDeadlineTimer deadline(60000);
  while (dialog.isEmpty() && !deadline.hasExpired()) {
    for (const QStringList& child : childrenOf(pid))
      if (child.contains("--crash-report")) dialog = child;
    if (dialog.isEmpty()) QThread::msleep(50);
  }
  ASSERT_FALSE(dialog.isEmpty()) << "no crash dialog was started\n" << program.readAll().toStdString();
  const QString report = dialog.value(dialog.indexOf("--crash-report") + 1);
  EXPECT_TRUE(QFileInfo(report).isFile()) << report.toStdString();
  EXPECT_TRUE(readFile(report).startsWith("Exception record")) << readFile(report).left(200).toStdString();
  EXPECT_EQ(QFileInfo(report).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions()) << "the report is for its owner only";

  // Nobody answers the dialog here: it is ended, and the crashed program ends with the signal.
  ::kill(pid_t(dialog.last().toLongLong()), SIGKILL);
  ASSERT_TRUE(waitForEnd(program));
  EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
}

// A close by signal while start-up still shows its first dialogs (offscreen they are cancelled
// at once) ends through the shutdown, and the windows left go before the application object.
TEST_F(ProgramTest, TermAndHangUpCloseThroughTheShutdown) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    QFile::remove(logFileIn(logFolder));
    QProcess program;
    ASSERT_TRUE(startWithWindow(program)) << program.readAll().toStdString();
    ASSERT_EQ(::kill(pid_t(program.processId()), signal), 0);
    ASSERT_TRUE(waitForEnd(program)) << "the program did not close";
    // Not killed by the signal: the run ended through the end routine.
    const QString log = readFile(logFileIn(logFolder));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit)
        << "signal " << program.exitCode() << "\n" << program.readAll().toStdString() << log.toStdString();
    EXPECT_TRUE(inOrder(log, {"Entering EndMain", "Closedown complete"})) << log.toStdString();
  }
}

// A close by signal while the program starts, before it has asked the user to log in, ends the
// start: the Log In window never comes (offscreen, a modal window shown says so on the error
// stream), and the run ends with the exit code of a closed start.
TEST_F(ProgramTest, ACloseWhileStartingEndsTheStartWithoutTheLogin) {
  WriteIni("Wizard", "QXWizardInvoked", "Y");  // the set-up wizard has been offered before
  QProcess program;
  ASSERT_TRUE(startWithWindow(program)) << program.readAll().toStdString();
  ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
  ASSERT_TRUE(waitForEnd(program)) << "the program did not close";
  const QString output = QString::fromUtf8(program.readAll());
  const QString log = readFile(logFileIn(logFolder));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
  EXPECT_EQ(program.exitCode(), kExitClosedDuringStartup) << output.toStdString() << log.toStdString();
  EXPECT_FALSE(output.contains("modal dialog was shown")) << output.toStdString();
  EXPECT_TRUE(inOrder(log, {"Shutdown requested during startup.", "Entering EndMain", "Closedown complete"}))
      << log.toStdString();
}

TEST_F(ProgramTest, ExitCodesAndBatchFiles) {
  const QString folder = qx::test::testRoot() + "/batch";
  QDir().mkpath(folder);
  const auto file = [&](const char* name, const QByteArray& text) {
    const QString path = folder + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
  };
  const QString sample = folder + "/Sample.qxe";
  ASSERT_TRUE(QFile::copy(QString::fromUtf8(QX_BIN_DIR) + "/data/sample/Sample.qxe", sample));
  const struct {
    const char* name;
    QStringList arguments;
    int exitCode;
    QString said;  // in the output or the event log ("" for nothing to look for)
  } cases[] = {
      {"a batch file that runs", {"-batchfile", file("good.txt", "; the about box's engine command\nabout\n\nQXIDM_1\n")},
       kExitDone, "The batch file ran"},
      {"a batch file that is missing", {"-batchfile", folder + "/none.txt"}, kExitBatchFailed, "does not exist"},
      {"a line that is no command", {"-batchfile", file("bad.txt", "about\nfrobnicate the model\n")}, kExitBatchFailed,
       "line 2 (\"frobnicate the model\")"},
      {"a batch file without a command", {"-batchfile", file("empty.txt", "; nothing\n")}, kExitBatchFailed,
       "holds no command"},
      {"the refusal of a run without user interface", {}, kExitNoUserInterfaceRefused, LocalString(843)},
      // The sample's users are not the planning tool's, and the planning-tool component is not
      // installed: the run says both in one line and fails.
      {"a failed planning-tool run",
       {"-lsexport", "Profile1", "-lsuser", "bob", "-lspassword", "Pw1", "-Encyclopedia", sample},
       kExitPlanningToolFailed,
       "The automated Export for Profile Profile1 failed: the encyclopedia " + sample +
           " did not open; the planning-tool component QXLS.QX_Lodestar cannot be created: ActiveX component can't "
           "create object."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(eventFile);
    const ProgramRun r = run(QStringList{"-disableui"} + c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output.toStdString() << events().toStdString();
    EXPECT_FALSE(r.output.contains("message box: :")) << "a box without its title: " << r.output.toStdString();
    const QString said = r.output + events() + readFile(logFileIn(logFolder));
    EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
  }
}

TEST_F(ProgramTest, ASettingOutOfRangeIsTakenAsMissing) {
  WriteIni("Initial", "Top", "-99999999999999999999");
  WriteIni("Initial", "Width", "1e400");
  const ProgramRun r = run({"-disableui"});
  EXPECT_EQ(r.exitCode, kExitNoUserInterfaceRefused) << r.output.toStdString();
  EXPECT_TRUE(events().contains("QX Fully started")) << events().toStdString();
  const QString log = readFile(logFileIn(logFolder));
  EXPECT_EQ(log.count("[Initial] Top=-99999999999999999999 cannot be used"), 1) << log.toStdString();
  EXPECT_EQ(log.count("[Initial] Width=1e400 cannot be used"), 1) << log.toStdString();
}

// The product's settings file that the program reads first: qxmodeler.ini in its local
// application-data folder.
QString productSettingsFile() {
  const QString folder = qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation",
                                       {0, qx::contracts::QXSF_QXLocalAppData, false}).toString();
  return folder.isEmpty() ? QString() : QDir(folder).filePath("qxmodeler.ini");
}

TEST_F(ProgramTest, ASettingsFileThatIsNoRegularFileIsRefusedWithAMessage) {
  const QString ini = productSettingsFile();
  ASSERT_FALSE(ini.isEmpty());
  QDir().mkpath(QFileInfo(ini).absolutePath());
  const QString kept = ini + ".kept";
  if (QFileInfo::exists(ini)) ASSERT_TRUE(QFile::rename(ini, kept));
  const struct {
    const char* name;
    std::function<bool()> make;
  } cases[] = {
      // Read whole, a link to an endless device would fill the memory, and nothing else runs.
      {"a link to /dev/zero", [&] { return QFile::link("/dev/zero", ini); }},
      // Opened for reading, a FIFO would wait for a writer for ever.
      {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(ini).constData(), 0600) == 0; }},
  };
  for (const auto& c : cases) {
    QFile::remove(eventFile);
    ASSERT_TRUE(c.make()) << c.name;
    const ProgramRun r = run({"-disableui"});
    EXPECT_EQ(r.exitCode, kExitNoUserInterfaceRefused) << c.name << ": " << r.output.toStdString();
    EXPECT_TRUE(events().contains("The settings file \"" + ini + "\" is not a regular file")) << c.name << ": "
                                                                                           << events().toStdString();
    QFile::remove(ini);
  }
  if (QFileInfo::exists(kept)) ASSERT_TRUE(QFile::rename(kept, ini));
}

TEST_F(ProgramTest, WithoutItsDataFolderTheStartSaysWhatIsMissingAndWhere) {
  // The program's folder without data/: the launcher copied, everything else linked.
  const QString folder = qx::test::testRoot() + "/nodata";
  QDir().mkpath(folder);
  for (const QFileInfo& f : QDir(binFolder()).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (f.fileName() == "data") continue;
    const QString target = folder + "/" + f.fileName();
    ASSERT_TRUE(f.fileName() == "qxmodeler" ? QFile::copy(f.absoluteFilePath(), target)
                                            : QFile::link(f.absoluteFilePath(), target))
        << f.fileName().toStdString();
  }
  const ProgramRun r = run({}, {}, folder + "/qxmodeler");
  EXPECT_EQ(r.exitCode, kExitFailed) << r.output.toStdString();
  const QString said = "The program's data folder is missing: it was looked for at \"" + folder + "/data\"";
  // A box with the program's title that says it, and the event log too.
  EXPECT_TRUE(r.output.contains("message box: Modelhall: " + said)) << r.output.toStdString();
  EXPECT_TRUE(events().contains(said)) << events().toStdString();
}

TEST_F(ProgramTest, ADamagedRegistryHiveIsSetAsideAndAFreshOneStarted) {
  const QString hive = qx::win::registryHiveFile(qx::win::HKEY_LOCAL_MACHINE);
  for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(hive + suffix);
  qx::test::writeTextFile(hive, "{ this is not a hive");
  const ProgramRun r = run({"-regserver"});
  EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
  EXPECT_FALSE(r.output.contains("registration failed")) << r.output.toStdString();
  // Which file was damaged, and where it was kept with its bytes.
  const QStringList aside = QDir(QFileInfo(hive).absolutePath()).entryList({"HKEY_LOCAL_MACHINE.db.damaged-*"});
  ASSERT_EQ(aside.size(), 1) << r.output.toStdString();
  const QString keptAt = QFileInfo(hive).absolutePath() + "/" + aside.first();
  EXPECT_EQ(readFile(keptAt), "{ this is not a hive");
  const QString said = "The registry hive " + hive + " is damaged: it was kept as " + keptAt;
  EXPECT_TRUE(r.output.contains(said)) << r.output.toStdString();
  EXPECT_TRUE(events().contains(said)) << events().toStdString();
  // The fresh hive holds the registration.
  EXPECT_EQ(registered(kImfEngineClassId), QFileInfo(binFolder()).canonicalFilePath() + "/libqxengine.so");
}

TEST(ProgramFolder, ACopiedFolderLoadsItsOwnLibraries) {
  // Run paths relative to the binary: a library copied elsewhere finds its neighbours there.
  const QString ldd = QStandardPaths::findExecutable("ldd");
  if (ldd.isEmpty()) GTEST_SKIP() << "ldd is not installed";
  const QString copy = qx::test::testRoot() + "/copied";
  QDir().mkpath(copy);
  const QString bin = QFileInfo(QString::fromUtf8(QX_PROGRAM)).absolutePath();
  for (const char* name : {"libqxdesign.so", "libqxengine.so"})
    ASSERT_TRUE(QFile::copy(bin + "/" + name, copy + "/" + name)) << name;
  QProcess p;
  p.start(ldd, {copy + "/libqxdesign.so"});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
  EXPECT_TRUE(out.contains("libqxengine.so => " + copy + "/libqxengine.so")) << out.toStdString();
}

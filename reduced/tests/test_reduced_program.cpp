// The reduced shell qxmodelercd as its users meet it: started from a program folder that holds no
// engine library, on a private session bus, reached by automation clients by member name, and
// ended by one of them. Its caption table and variants run in this process.
#include "reduced/ReducedApplication.h"
#include "reduced/ReducedShell.h"
#include "reduced/ReducedState.h"

#include "main/commandbars/DockServices.h"
#include "main/commands/CommandHandlers.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/CommandLine.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/ShellVariant.h"
#include "main/infrastructure/StartupSettings.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/menus/CommandConfig.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/CommandRouting.h"
#include "main/shell/MainWindowServices.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/PreviousInstance.h"
#include "main/startup/StartApplication.h"
#include "main/tests/MainTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/com/remote/Activation.h"
#include "platform/com/remote/Endpoint.h"
#include "platform/com/remote/tests/PrivateBus.h"
#include "platform/win/ComServers.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"

#include "testsupport/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include QX_REDUCED_TEST_PATHS  // paths of this build (generated, see qx_build_paths)

using namespace qx::main;
using namespace qx::main::test;

namespace {

// The engine's libraries: the reduced shell's folder has none of them.
const QStringList kEngineLibraries = {"libqxengine.so", "libqxdesign.so", "libqxdbio.so", "libqxadoio.so",
                                      "libqxedit.so"};

// Every file below a folder (but `skip`) with a digest of its content. The registry's database
// files change when they are only read (opened, their shared-memory index), so they are left out.
QMap<QString, QByteArray> treeOf(const QString& root, const QString& skip) {
  QMap<QString, QByteArray> tree;
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (path.startsWith(skip) || path.contains("/registry/")) continue;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) continue;
    tree.insert(path, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1));
  }
  return tree;
}

// Every value of the user's and the machine's settings, by key path and name, with its type and
// data; the keys named `skip` (any case) are left out with everything below them.
void dumpKey(qx::win::HKEY key, const QString& path, const QString& skip, QMap<QString, QByteArray>& into) {
  using namespace qx::win;
  QString name;
  QByteArray data;
  DWORD type = 0;
  for (DWORD i = 0; RegEnumValue(key, i, &name, &type, &data) == ERROR_SUCCESS; ++i)
    into.insert(path + "|" + name, QByteArray::number(type) + ":" + data);
  for (DWORD i = 0; RegEnumKeyEx(key, i, &name) == ERROR_SUCCESS; ++i) {
    if (name.compare(skip, Qt::CaseInsensitive) == 0) continue;
    HKEY sub = 0;
    if (RegOpenKeyEx(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    dumpKey(sub, path + "\\" + name, skip, into);
    RegCloseKey(sub);
  }
}

QMap<QString, QByteArray> settingsOf(const QString& skip = {}) {
  QMap<QString, QByteArray> settings;
  dumpKey(qx::win::HKEY_CURRENT_USER, "HKCU", skip, settings);
  dumpKey(qx::win::HKEY_LOCAL_MACHINE, "HKLM", skip, settings);
  return settings;
}

// The key paths and names whose values differ between two dumps (added, removed or changed).
QStringList changedSettings(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after) {
  QStringList changed;
  for (auto it = before.begin(); it != before.end(); ++it)
    if (!after.contains(it.key()) || after.value(it.key()) != it.value()) changed << it.key();
  for (auto it = after.begin(); it != after.end(); ++it)
    if (!before.contains(it.key())) changed << it.key();
  return changed;
}

class ReducedProgram : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed: no private session bus";
    // The program folder: the program and the libraries beside it, without the engine's.
    folder = qx::test::testRoot() + "/program";
    const QDir bin(QString::fromUtf8(QX_BIN_DIR_REDUCED));
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(QX_REDUCED_PROGRAM), folder + "/qxmodelercd"));
    QFile::setPermissions(folder + "/qxmodelercd", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QString& lib : bin.entryList({"lib*.so"}, QDir::Files))
      if (!kEngineLibraries.contains(lib)) ASSERT_TRUE(QFile::copy(bin.filePath(lib), folder + "/" + lib));
    for (const QString& file : {"qxmodeler.tbf", "MenuExtension.xsd", "QXTips409.xml"})
      ASSERT_TRUE(QFile::copy(bin.filePath(file), folder + "/" + file)) << file.toStdString();
    copyTree(bin.filePath("data"), folder + "/data");
    for (const QString& lib : kEngineLibraries) ASSERT_FALSE(QFile::exists(folder + "/" + lib));
  }

  void TearDown() override {
    for (QProcess* p : {&first, &second})
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(10000);
      }
    client.reset();
    MainTest::TearDown();
  }

  static void copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      if (path.contains("/sample/")) continue;
      const QString target = to + path.mid(from.size());
      QDir().mkpath(QFileInfo(target).path());
      QFile::copy(path, target);
    }
  }

  void start(QProcess& program, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(folder + "/qxmodelercd", arguments);
    ASSERT_TRUE(program.waitForStarted(60000));
  }

  // Waits until the first program owns its bus name; false when it ended before.
  bool waitForName() {
    const QDBusConnection watcher = bus.connect();
    const QDeadlineTimer deadline(90000);
    while (!deadline.hasExpired() && first.state() == QProcess::Running) {
      if (watcher.interface()->isServiceRegistered(QString::fromLatin1(kReducedInstanceBusName)).value()) return true;
      first.waitForFinished(50);
    }
    return false;
  }

  qx::com::ObjectRef newApplication() {
    if (!client) client = std::make_unique<qx::com::remote::Endpoint>(bus.connect());
    return client->createObject(QString::fromLatin1(kReducedInstanceBusName), "QXModeler.Application");
  }

  static qx::com::ComError errorOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const qx::com::ComError& e) {
      return e;
    }
    return qx::com::ComError(0);
  }

  qx::com::remote::test::PrivateBus bus;
  std::unique_ptr<qx::com::remote::Endpoint> client;
  QString folder;
  QProcess first;
  QProcess second;
};

TEST_F(ReducedProgram, StartsWithoutEngineAnswersClientsByNameAndEndsWhenAClientHidesIt) {
  // Logging asked for twice, and a setting that the run must not write back.
  WriteIni(MainSection(), "Log", "Y," + qx::test::testRoot() + "/logs");
  const auto before = treeOf(qx::test::testRoot(), folder);
  const auto programBefore = treeOf(folder, folder + "/-");
  // The shell's usage counters (ToolUsage) are the only settings a run changes.
  const auto settingsBefore = settingsOf("ToolUsage");

  start(first, {"-log", "-ExportMacro", "-QAReporting", "-WSOff", "-lsuser", "planner", "-lspassword", "s3cret"});
  ASSERT_TRUE(waitForName()) << first.readAll().toStdString();
  // The main program's name stays free for the main program.
  EXPECT_FALSE(bus.connect().interface()->isServiceRegistered(QString::fromLatin1(kInstanceBusName)).value());

  qx::com::ObjectRef app = newApplication();
  ASSERT_TRUE(app);
  const QDeadlineTimer started(60000);
  while (!qx::com::get(app, "Visible").toBool() && !started.hasExpired()) QThread::msleep(50);
  ASSERT_TRUE(qx::com::get(app, "Visible").toBool());
  // A client connected to the events hears none, up to and through the shutdown.
  QObject eventContext;
  QStringList heard;
  qx::com::connectEventHandler(app.get(), &eventContext,
                               [&](const QString& event, QVariantList&) { heard << event; });

  // The items of GetInternalData; an unknown one leaves the value alone.
  struct Item {
    qint32 id;
    qint32 result;
    QVariant value;
  };
  for (const Item& item : {Item{500, 0, 1}, Item{7781, 0, false}, Item{1, -1, "untouched"}}) {
    QVariant value = "untouched";
    EXPECT_EQ(qx::com::call(app, "GetInternalData", {item.id, qx::com::byRef(value)}).toInt(), item.result) << item.id;
    EXPECT_EQ(value.toString(), item.value.toString()) << item.id;
  }
  QVariant commandLine;
  EXPECT_EQ(qx::com::call(app, "GetInternalData", {7778, qx::com::byRef(commandLine)}).toInt(), 0);
  EXPECT_TRUE(commandLine.toString().contains("-QAReporting")) << commandLine.toString().toStdString();
  EXPECT_FALSE(commandLine.toString().contains("-ExportMacro")) << commandLine.toString().toStdString();
  EXPECT_FALSE(commandLine.toString().contains("s3cret")) << commandLine.toString().toStdString();

  QVariant anything = 5;
  EXPECT_EQ(qx::com::call(app, "SetInternalData", {1000, qx::com::byRef(anything)}).toInt(), -1);
  EXPECT_EQ(qx::com::call(app, "InsertMacroItemInMenu", {"Module1.Main", "Run", "Tools"}).toInt(), 0);
  EXPECT_TRUE(qx::com::call(app, "GetExePath").toString().endsWith('/'));

  const qx::com::ComError notRunning = errorOf([&] { qx::com::call(app, "Interface", {"iqximf"}); });
  EXPECT_EQ(notRunning.number(), 1024);
  EXPECT_EQ(notRunning.description(), "qx not initialized");
  const qx::com::ComError noTool = errorOf([&] { qx::com::call(app, "ExecuteMenubyName", {"NoSuchTool"}); });
  EXPECT_EQ(noTool.number(), qx::com::vbObjectError + 8211);
  EXPECT_EQ(noTool.description(), LocalString(365) + "NoSuchTool");

  // A second start on the same bus: message 335 with the product text, exit code 2.
  start(second, {});
  ASSERT_TRUE(second.waitForFinished(90000));
  const QString said = QString::fromUtf8(second.readAll());
  EXPECT_EQ(second.exitCode(), 2) << said.toStdString();
  EXPECT_TRUE(said.contains(LocalString(335) + LocalString(55022))) << said.toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);

  // Hiding the program ends it at the main window's next tick; the client's loop runs meanwhile,
  // so that an event raised on the way out would reach the handler.
  qx::com::put(app, "Visible", false);
  const QDeadlineTimer ending(60000);
  while (first.state() != QProcess::NotRunning && !ending.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    first.waitForFinished(20);
  }
  ASSERT_EQ(first.state(), QProcess::NotRunning) << "the program did not end";
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0) << first.readAll().toStdString();
  QCoreApplication::processEvents();
  EXPECT_EQ(heard, QStringList());
  app = nullptr;

  // Nothing was written: settings, log folder and event log are as they were.
  EXPECT_EQ(changedSettings(settingsBefore, settingsOf("ToolUsage")), QStringList());
  const auto after = treeOf(qx::test::testRoot(), folder);
  EXPECT_EQ(after.keys(), before.keys());
  for (auto it = before.begin(); it != before.end(); ++it)
    EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
  // Nor in the program folder: no user toolbar file, no report of the tool check.
  EXPECT_EQ(treeOf(folder, folder + "/-"), programBefore);
}

// The main program on the same bus keeps its own name: the reduced shell neither hands its
// command line over to it nor refuses to start because of it, and a second reduced shell is
// stopped by the first without the main program hearing of it.
TEST_F(ReducedProgram, TheMainProgramOnTheSameBusIsNotDisturbed) {
  const QString logFolder = qx::test::testRoot() + "/main-logs";
  QDir().mkpath(logFolder);
  WriteIni(MainSection(), "Log", "Y," + logFolder);
  QProcess mainProgram;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
  mainProgram.setProcessEnvironment(env);
  mainProgram.setProcessChannelMode(QProcess::MergedChannels);
  mainProgram.start(QString::fromUtf8(QX_MAIN_PROGRAM), {"-regserver"});
  ASSERT_TRUE(mainProgram.waitForFinished(120000));
  ASSERT_EQ(mainProgram.exitCode(), 0) << mainProgram.readAll().toStdString();
  // On the minimal platform the main program waits at its first dialog, holding its name.
  env.insert("QT_QPA_PLATFORM", "minimal");
  mainProgram.setProcessEnvironment(env);
  mainProgram.start(QString::fromUtf8(QX_MAIN_PROGRAM), {});
  ASSERT_TRUE(mainProgram.waitForStarted(60000));
  const QDBusConnection watcher = bus.connect();
  const auto mainOwnsItsName = [&] {
    return watcher.interface()->isServiceRegistered(QString::fromLatin1(kInstanceBusName)).value();
  };
  const QDeadlineTimer mainStarted(90000);
  while (!mainOwnsItsName() && !mainStarted.hasExpired() && mainProgram.state() == QProcess::Running)
    mainProgram.waitForFinished(50);
  ASSERT_TRUE(mainOwnsItsName()) << mainProgram.readAll().toStdString();

  start(first, {"-WorkspaceID", "3"});
  ASSERT_TRUE(waitForName()) << first.readAll().toStdString();
  start(second, {"-WorkspaceID", "4"});
  ASSERT_TRUE(second.waitForFinished(90000));
  const QString said = QString::fromUtf8(second.readAll());
  EXPECT_EQ(second.exitCode(), 2) << said.toStdString();
  EXPECT_TRUE(said.contains(LocalString(335) + LocalString(55022))) << said.toStdString();

  EXPECT_EQ(mainProgram.state(), QProcess::Running);
  EXPECT_TRUE(mainOwnsItsName());
  const QString mainLog = readFile(logFileIn(logFolder));
  ASSERT_TRUE(mainLog.contains("Loading main form")) << mainLog.toStdString();
  EXPECT_FALSE(mainLog.contains("handed over")) << mainLog.toStdString();
  EXPECT_FALSE(mainLog.contains("-WorkspaceID")) << mainLog.toStdString();

  qx::com::ObjectRef app = newApplication();
  ASSERT_TRUE(app);
  qx::com::put(app, "Visible", false);
  app = nullptr;
  ASSERT_TRUE(first.waitForFinished(60000));
  EXPECT_EQ(first.exitCode(), 0);
  EXPECT_EQ(mainProgram.state(), QProcess::Running);
  mainProgram.kill();
  mainProgram.waitForFinished(10000);
}

// The registration step writes the class id, as a local server on the reduced shell's bus name,
// and the reduced shell's own ProgID for it; a client that creates that ProgID starts the
// program and gets its Application. The main program's entries stay as they were.
TEST_F(ReducedProgram, ItsRegistrationLetsAClientStartItByItsProgIdAndLeavesTheMainProgramsEntries) {
  using namespace qx::win;
  ASSERT_EQ(registerLocalServer("QXModeler.Application", "/opt/main/qxmodeler"), ERROR_SUCCESS);
  const auto before = settingsOf();
  QProcess registration;
  registration.setProcessChannelMode(QProcess::MergedChannels);
  registration.start(folder + "/qxmodelercd", {"-regserver"});
  ASSERT_TRUE(registration.waitForFinished(60000));
  ASSERT_EQ(registration.exitCode(), 0) << registration.readAll().toStdString();

  const QString classKey = QString("HKLM\\SOFTWARE\\Classes\\CLSID\\") + reduced::kApplicationClassId;
  const QString progIdKey = QString("HKLM\\SOFTWARE\\Classes\\") + reduced::kReducedProgId + "\\";
  const QStringList changed = changedSettings(before, settingsOf());
  ASSERT_FALSE(changed.isEmpty());
  for (const QString& key : changed)
    EXPECT_TRUE(key.startsWith(classKey, Qt::CaseInsensitive) || key.startsWith(progIdKey, Qt::CaseInsensitive))
        << key.toStdString();
  QString busName;
  EXPECT_EQ(registeredLocalServer(reduced::kApplicationClassId, &busName), folder + "/qxmodelercd");
  EXPECT_EQ(busName, QString::fromLatin1(kReducedInstanceBusName));
  // The reduced shell's own ProgID leads to its class id, whose server is asked for the
  // Application class.
  QString askedFor;
  EXPECT_EQ(registeredLocalServer(reduced::kReducedProgId, &busName, &askedFor), folder + "/qxmodelercd");
  EXPECT_EQ(busName, QString::fromLatin1(kReducedInstanceBusName));
  EXPECT_EQ(askedFor, "QXModeler.Application");
  EXPECT_EQ(registeredLocalServer("QXModeler.Application", &busName), "/opt/main/qxmodeler");
  EXPECT_EQ(busName, "QXModeler.Application");

  // This process is the client, on the private bus; the program it starts runs offscreen.
  const QByteArray busBefore = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  const QByteArray platformBefore = qgetenv("QT_QPA_PLATFORM");
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const QDBusConnection watcher = bus.connect();
  const auto running = [&] {
    return watcher.interface()->isServiceRegistered(QString::fromLatin1(kReducedInstanceBusName)).value();
  };
  // Whatever fails, the program started here does not outlive the case.
  const auto cleanUp = qScopeGuard([&] {
    qputenv("DBUS_SESSION_BUS_ADDRESS", busBefore);
    qputenv("QT_QPA_PLATFORM", platformBefore);
    try {
      if (running()) qx::com::put(newApplication(), "Visible", false);
    } catch (const qx::com::ComError&) {
    }
  });
  {
    // Created by the reduced shell's ProgID, as another program's CreateObject does.
    qx::com::ObjectRef app(qx::com::createObject(QString::fromLatin1(reduced::kReducedProgId)));
    ASSERT_TRUE(app);
    EXPECT_EQ(qx::com::call(app, "GetExePath").toString(), folder + "/");
    const QDeadlineTimer started(60000);
    while (!qx::com::get(app, "Visible").toBool() && !started.hasExpired()) QThread::msleep(50);
    qx::com::put(app, "Visible", false);
  }
  const QDeadlineTimer ended(60000);
  while (running() && !ended.hasExpired()) QThread::msleep(50);
  EXPECT_FALSE(running());
}

TEST_F(ReducedProgram, ClientInstancesComeAndGo) {
  start(first, {});
  ASSERT_TRUE(waitForName()) << first.readAll().toStdString();
  qx::com::ObjectRef one = newApplication();
  qx::com::ObjectRef two = newApplication();
  ASSERT_TRUE(one && two);
  EXPECT_NE(qx::com::call(one, "GetExePath").toString(), QString());
  one = nullptr;
  // The other instance still answers after the first was given back.
  QVariant value;
  EXPECT_EQ(qx::com::call(two, "GetInternalData", {500, qx::com::byRef(value)}).toInt(), 0);
  qx::com::put(two, "Visible", false);
  two = nullptr;
  ASSERT_TRUE(first.waitForFinished(60000));
  EXPECT_EQ(first.exitCode(), 0);
}

// The caption table of the reduced shell, in this process: one row more than the main
// program's, and the ids on either side of it in the shipped numbering.
class ReducedCaptions : public MainTest {};

TEST_F(ReducedCaptions, TheReducedTableAddsOneToolAndKeepsTheOthers) {
  const auto shipped = [](qint32 id) {
    return qx::com::call(qx::com::createObject("QXXRes.Resource"), "GetLocalString", {id}).toString();
  };
  struct Row {
    const char* name;
    qint32 shippedId;  // 0: no caption
  };
  for (const Row& row : {Row{"QXIDM_231", 46270}, Row{"QXIDM_187", 46268}, Row{"QXIDM_77", 46272},
                         Row{"id_DrawLine", 45855}, Row{"qxidm_10", 0}, Row{"", 0}, Row{"QXIDM_NoSuchTool", 0}}) {
    const QString expected = row.shippedId ? shipped(row.shippedId) : QString();
    if (row.shippedId) ASSERT_FALSE(expected.isEmpty()) << row.name;
    EXPECT_EQ(reduced::GetToolCaption(row.name, false), expected) << row.name;
  }
  // The main program's table has no such row.
  EXPECT_EQ(GetToolCaption("QXIDM_231", false), QString());
  EXPECT_EQ(shellVariant(), ShellVariant::Main);
}

}  // namespace

namespace {

// The reduced start-up in this process, up to its main window: a host that cannot make one
// stops it there (message 20, the main Application released, result 1), after the settings and
// the options have been read.
class ReducedStartup : public MainTest {
 protected:
  struct FailingHost : MainWindowHost {
    void CreateMainForm() override { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
    void UnloadMainForm() override {}
    void ShowSplash() override {}
    void UnloadSplash() override {}
  };

  void SetUp() override {
    MainTest::SetUp();
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed: no private session bus";
    setInstanceBusAddress(bus.address());
    reduced::InstallReducedServices();
    setMainWindowHost(std::make_shared<FailingHost>());
  }
  void TearDown() override {
    ReleaseInstanceName();
    setInstanceBusAddress({});
    setMainWindowHost(nullptr);
    setMainWindowServices(nullptr);
    setCommandHandlers(nullptr);
    setDockServices(nullptr);
    reduced::reducedState().gApplication = nullptr;
    setShellVariant(ShellVariant::Main);
    MainTest::TearDown();
  }

  // Start-up with this command line; the texts of the boxes it showed.
  QStringList startWith(const QStringList& arguments, qint32 expected = 1) {
    BuildWorkingCommandLine(arguments);
    EXPECT_EQ(reduced::StartApplication(), expected);
    QStringList texts;
    for (const qx::win::MessageBoxRecord& r : qx::win::MessageBoxService::recorded()) texts << r.request.text;
    return texts;
  }

  qx::com::remote::test::PrivateBus bus;
};

TEST_F(ReducedStartup, TheOptionsAndSettingsAreReadAndAMissingMainWindowStopsTheStart) {
  const QStringList said = startWith({"-ExportMacro", "-QAReporting", "-WSOff", "-macrogen", "-ddlgen", "-lsexport",
                                      "exp", "-lsimport", "imp"});
  const ProgramState& s = state();
  const CommandLineOptions& options = commandLineOptions();
  EXPECT_TRUE(s.gCommandLine.contains("-QAReporting"));
  EXPECT_FALSE(s.gCommandLine.contains("-ExportMacro"));
  EXPECT_TRUE(options.gQAReporting);
  EXPECT_FALSE(options.gWorkspacesOn);
  EXPECT_TRUE(options.gMacroGen);
  EXPECT_FALSE(options.gDDLGen);
  EXPECT_TRUE(options.gLSExport);
  EXPECT_FALSE(options.gLSImport);
  EXPECT_EQ(options.gLSProfile, "exp");
  EXPECT_TRUE(s.gCommandLine.contains("-lsimport"));
  // The settings' defaults.
  EXPECT_EQ(startupSettings().gInitialWindowPos.windowState, 2);
  EXPECT_EQ(startupSettings().gMaxSymbolSelectStyle, 50);
  constexpr qint32 kTemporaryFolder = 259;  // the file utilities' number of the temporary folder
  const QString temporaryFolder =
      qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, kTemporaryFolder, false})
          .toString();
  EXPECT_FALSE(temporaryFolder.isEmpty());
  EXPECT_EQ(startupSettings().gBPMNTempFolder, temporaryFolder);
  // The trapped error is said first, then the main window's failure.
  EXPECT_EQ(said, (QStringList{LocalString(336), LocalString(55022) + LocalString(338) + "\r\n" + LocalString(22),
                               LocalString(20)}));
  EXPECT_FALSE(reduced::reducedState().gApplication);
  EXPECT_FALSE(s.gStartupDone);
}

// The entry ends the process with 1 when start-up stopped without a main window, instead of
// living on with no window to end it.
TEST_F(ReducedStartup, TheEntryEndsWithOneWhenNoMainWindowWasLoaded) {
  const reduced::EntryOutcome outcome = reduced::Main({"-WSOff"});
  EXPECT_TRUE(outcome.endNow);
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_FALSE(reduced::reducedState().gApplication);
  ASSERT_FALSE(qx::win::MessageBoxService::recorded().isEmpty());
  EXPECT_EQ(qx::win::MessageBoxService::recorded().last().request.text, LocalString(20));
}

// The end routine's settings (the window's place among them) go nowhere: a moved window and a
// changed macro folder leave every setting as it was.
TEST_F(ReducedStartup, SavingTheSettingsStoresNothing) {
  ProgramState& s = state();
  const auto before = settingsOf();
  startupSettings().gInitialWindowPos = {120, 80, 900, 700, 0};
  startupSettings().gLastMacroPath = qx::test::testRoot();
  s.gVersionText = "9.9";
  s.gStartupDone = true;
  SaveSettings();
  WriteIni(MainSection(), LocalString(56437), "Y");
  EXPECT_EQ(changedSettings(before, settingsOf()), QStringList());
  s.gStartupDone = false;
}

TEST_F(ReducedStartup, ExtraOptionsOfTheSettingsActAsTypedOnesAndThePasswordIsNotKept) {
  setShellVariant(ShellVariant::Main);  // the test writes the setting; the reduced shell writes none
  WriteIni(MainSection(), LocalString(56317), "-ToolCheck");
  setShellVariant(ShellVariant::Reduced);
  startWith({"-lsuser", "planner", "-lspassword", "s3cret"});
  EXPECT_TRUE(commandLineOptions().gToolCheck);
  EXPECT_EQ(commandLineOptions().gLSUser, "planner");
  EXPECT_TRUE(commandLineOptions().gLSPassword.isEmpty());
  EXPECT_FALSE(state().gCommandLine.contains("s3cret"));
}

TEST_F(ReducedStartup, ASecondInstanceOnTheBusStopsWithMessage335) {
  // Another process holds the reduced shell's name on the bus.
  QDBusConnection other = bus.connect();
  ASSERT_TRUE(other.registerService(QString::fromLatin1(kReducedInstanceBusName)));
  const QStringList said = startWith({}, 2);
  EXPECT_EQ(said, QStringList{LocalString(335) + LocalString(55022)});
}

// The generic command routine of the reduced shell runs no engine command and opens no help.
TEST_F(ReducedStartup, CommandsReachNoEngineAndAHelpContextHandedInIsSilent) {
  ProgramState& s = state();
  ObjectModelState& om = objectModelState();
  s.gStartupDone = false;
  om.gShutdownDuringStartup = false;
  qint32 command = 100;
  EXPECT_NO_THROW(ExecuteMenuCommand(command));  // before start-up has ended: nothing
  EXPECT_FALSE(om.gShutdownDuringStartup);
  // Exit is taken before start-up has ended: the close is recorded for when it has.
  command = 251;
  EXPECT_NO_THROW(ExecuteMenuCommand(command));
  EXPECT_TRUE(om.gShutdownDuringStartup);
  om.gShutdownDuringStartup = false;
  s.gStartupDone = true;
  EXPECT_NO_THROW(ExecuteMenuCommand(command));  // no services engine to run it
  for (const qint32 context : {42, 0}) {
    om.gHelpContext = context;
    command = 173;
    EXPECT_NO_THROW(ExecuteMenuCommand(command)) << context;
    EXPECT_EQ(om.gHelpContext, 0);
  }
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
}

TEST_F(ReducedStartup, TheStringTablesOfADevelopmentTreeAreFoundBesideIt) {
  // A program folder below a folder named QXModeler (any case) takes the sibling win32/bin.
  const QString tree = qx::test::testRoot() + "/src/QXModeler";
  QDir().mkpath(tree + "/x64/bin");
  QDir().mkpath(qx::test::testRoot() + "/src/win32/bin/data/strings");
  EXPECT_EQ(StringTableFolder(tree + "/x64/bin"), qx::test::testRoot() + "/src/win32/bin");
  EXPECT_EQ(StringTableFolder(qx::test::testRoot() + "/elsewhere"), qx::test::testRoot() + "/elsewhere");
}

}  // namespace

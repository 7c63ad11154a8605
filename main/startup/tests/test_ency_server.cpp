// The open, reopen and permission-map roads once more with the encyclopedia in a database on
// the private PostgreSQL server of the tests.
#include "main/infrastructure/CommandLineOptions.h"
#include "main/shell/EncyOpen.h"
#include "main/startup/tests/EncyTestSupport.h"
#include "main/infrastructure/MainStrings.h"
#include "main/startup/PermMapGen.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"

#include "main/infrastructure/AttachDatabase.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/win/Registry.h"
#include "platform/engine/components/ServerAdministration.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/ado/tests/PgTestSupport.h"
#include "platform/ado/ConnectString.h"
#include "platform/ado/DataLink.h"
#include "platform/ado/PgCluster.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <unistd.h>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

using namespace qx::main;
using namespace qx::main::test;
using qx::ado::test::pgTestServer;

namespace {

// The connection string of a database on the test server, built by the utilities library's
// QX_ADO_Utilities as the program builds it: signed in with the operating-system account.
QString serverConnectionString(const QString& database) {
  const auto ado = qx::com::createObject(QStringLiteral("QXUtils.QX_ADO_Utilities"));
  const QString provider = qx::com::call(ado, "QX_ADO_GetConnectionStringProviderTagValueForSQL").toString();
  return qx::com::call(ado, "QX_ADO_ConstructConnectionString",
                       {provider, pgTestServer().folder, database, true, QString(), QString()})
      .toString();
}

class ServerOpenTest : public EncyTest {
 protected:
  void SetUp() override {
    QX_REQUIRE_PG();
    EncyTest::SetUp();
    commandLineOptions().gWorkspacesOn = true;
    database = QStringLiteral("ency%1_%2").arg(getpid()).arg(++serial);
    WriteIni(MainSection(), LocalString(54485), "PERMS");
  }
  void TearDown() override {
    if (!pgTestServer().available) return;
    EncyTest::TearDown();
    qx::ado::PgCluster(pgTestServer().folder).dropDatabase(database);
  }
  QString connectionString() const {
    return serverConnectionString(database);
  }
  bool openIsOnServer() const {
    qx::engine::Encyclopedia* e = qx::engine::EngineState::instance().encyclopedia();
    return e && e->isServer();
  }
  QString database;
  static inline int serial = 0;
};

}  // namespace

TEST_F(ServerOpenTest, NewServerEncyclopediaOpensAndReopensInRecovery) {
  const QString udl = qx::test::testRoot() + QStringLiteral("/Team.udl");
  qx::ado::DataLink link;
  link.connectionString = connectionString();
  link.write(udl);
  dialogs->opens = {ScriptedDialogs::OpenAnswer{2, "UDL=" + udl + "|" + connectionString(), 512}};
  dialogs->logins = {ScriptedDialogs::LoginAnswer{"PERMS", "perms-password"},
                     ScriptedDialogs::LoginAnswer{"PERMS", "perms-password"}};
  engine->specialPanes = 1;
  ASSERT_TRUE(BrowseOpenEncyclopedia(QStringLiteral("/"), true, false, false, -1, 0)) << messages().join('|').toStdString();
  ASSERT_TRUE(openIsOnServer());
  EXPECT_EQ(GetIni("Wizard", "LastEncyclopedia", QString()), udl);
  EXPECT_EQ(GetIni("Wizard", "LastWorkspace", QString()), QStringLiteral("1"));

  // The recovery mode opens it again from the data-link file, unseen, in the same workspace.
  qx::engine::EngineState::instance().closeEncyclopedia();
  WriteIni("Undo", "Attempt Recovery", "Y");
  qx::engine::setConnectionDialogs(nullptr);  // only what needs no user is answered
  struct Quiet : ScriptedDialogs {
    qint32 openEncyclopedia(qx::engine::OpenEncyDialogRequest& r) override {
      return qx::engine::QuietConnectionDialogs().openEncyclopedia(r);
    }
  };
  auto quiet = std::make_shared<Quiet>();
  quiet->logins = {ScriptedDialogs::LoginAnswer{"PERMS", "perms-password"}};
  qx::engine::setConnectionDialogs(quiet);
  ASSERT_TRUE(ReopenLastEncyclopedia());
  EXPECT_TRUE(openIsOnServer()) << messages().join('|').toStdString();
  EXPECT_EQ(qx::engine::EngineState::instance().encyclopedia()->currentWorkspace(), 1);
}

TEST_F(ServerOpenTest, PermissionMapRunMakesTheMapAndDropsTheDatabaseOfTheLastRun) {
  const QString appFolder = qx::test::testRoot() + QStringLiteral("/install/bin");
  const QString outputFolder = qx::test::testRoot() + QStringLiteral("/Ado Access Control/Xml Files");
  QDir().mkpath(appFolder);
  QDir().mkpath(outputFolder);
  state().appPathCache = appFolder;
  state().gCommandLine = QStringLiteral("-permmapgen ");
  WriteIni("PermMapGen", "Server", pgTestServer().folder);
  WriteIni("PermMapGen", "Database", database);
  const QString output = outputFolder + QStringLiteral("/EncyPermissionMap.xml");
  QFile old(output);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    dialogs->logins = {ScriptedDialogs::LoginAnswer{"PERMS", "perms-password"}};
    engine->specialPanes = 1;
    RunPermMapGen();
    ASSERT_TRUE(openIsOnServer()) << messages().join('|').toStdString();
    const QString map = readFile(output);
    EXPECT_TRUE(map.contains("AccessControlMap")) << map.left(200).toStdString();
    // The next run starts from a new process: the encyclopedia of this one is closed by then.
    qx::engine::EngineState::instance().closeEncyclopedia();
  }
  // No data-link file is left in the temporary folder.
  EXPECT_TRUE(QDir(QDir::tempPath()).entryList({"CrDe*.udl"}).isEmpty());
}


TEST_F(ServerOpenTest, AttachPutsTheRecordedDatabaseOnTheLocalServerAndWritesItsDataLink) {
  // The local server, configured on this machine under the name the attach step looks for.
  const QString serverName = QSysInfo::machineHostName() + LocalString(55041);
  {
    using namespace qx::win;
    HKEY key = 0;
    ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, QLatin1String(qx::engine::kDatabaseServersKey), &key), ERROR_SUCCESS);
    RegSetValueEx(key, serverName, REG_SZ, regStringData(pgTestServer().folder));
    RegCloseKey(key);
  }
  // The recorded database file: an encyclopedia source document named like the database.
  const QString folder = qx::test::testRoot() + QStringLiteral("/data");
  QDir().mkpath(folder);
  const QString file = folder + u'/' + database + QStringLiteral(".xml");
  ASSERT_TRUE(QFile::copy(QString::fromUtf8(QX_SAMPLE_SOURCE), file));
  const QString schema = QString::fromUtf8(QX_SAMPLE_SOURCE).replace(QStringLiteral(".xml"), QStringLiteral(".xsd"));
  ASSERT_TRUE(QFile::copy(schema, folder + QStringLiteral("/sample.xsd")));
  WriteIni(MainSection(), LocalString(55819), file);

  ASSERT_TRUE(AttachEncyclopediaDatabase());
  const QString udl = folder + u'/' + database + LocalString(55820);
  EXPECT_EQ(GetIni(MainSection(), LocalString(55903), QString()), udl);
  const QString written = qx::ado::DataLink::read(udl).connectionString;
  EXPECT_EQ(written, serverConnectionString(database).replace(pgTestServer().folder, serverName));

  // The data link names a repository: read back through the utilities library, on the server
  // that the configured name stands for.
  const auto ado = qx::com::createObject(QStringLiteral("QXUtils.QX_ADO_Utilities"));
  QVariant server, user, password, ency, security = 1;
  EXPECT_TRUE(qx::com::call(ado, "QX_ADO_IsValidUDLWithDetails",
                            {udl, qx::com::byRef(server), qx::com::byRef(user), qx::com::byRef(password),
                             qx::com::byRef(ency), qx::com::byRef(security)})
                  .toBool());
  EXPECT_EQ(server.toString(), serverName);
  EXPECT_EQ(ency.toString(), database);
  EXPECT_EQ(security.toInt(), 0);
  QVariant type = 512;
  EXPECT_TRUE(qx::com::call(ado, "QX_ADO_IsUserPasswordOK", {serverConnectionString(database), qx::com::byRef(type)})
                  .toBool());
  // Attached once: the recorded file is not looked at again.
  EXPECT_TRUE(GetIni(MainSection(), LocalString(55819), QString()).trimmed().isEmpty());
}

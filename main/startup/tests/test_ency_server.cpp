// The open, reopen and permission-map roads once more with the encyclopedia in a database on
// the private PostgreSQL server of the tests.
#include "EncyOpen.h"
#include "EncyTestSupport.h"
#include "MainStrings.h"
#include "PermMapGen.h"
#include "ProgramState.h"
#include "SettingsAccess.h"

#include "ClassRegistry.h"
#include "EngineState.h"
#include "Encyclopedia.h"
#include "PgTestSupport.h"
#include "ado/ConnectString.h"
#include "ado/DataLink.h"
#include "ado/PgCluster.h"

#include <TestEnvironment.h>

#include <QDir>
#include <QFile>

#include <unistd.h>

using namespace qx::main;
using namespace qx::main::test;
using qx::ado::test::pgTestServer;

namespace {

// The connection strings of the utilities library, which does not offer them yet: a database
// on a PostgreSQL server named by its socket folder, signed in with the operating-system
// account.
class ServerConnectionStrings : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString QX_ADO_GetConnectionStringProviderTagValueForSQL() { return QStringLiteral("PostgreSQL"); }
  Q_INVOKABLE QString QX_ADO_ConstructConnectionString(const QString& provider, const QString& server,
                                                       const QString& database, bool integrated, const QString&,
                                                       const QString&) {
    qx::ado::ConnectString cs;
    cs.set(QStringLiteral("Provider"), provider);
    cs.set(QStringLiteral("Data Source"), server);
    cs.set(QStringLiteral("Initial Catalog"), database);
    if (integrated) cs.set(QStringLiteral("Integrated Security"), QStringLiteral("SSPI"));
    return cs.toString();
  }
};

QX_REGISTER_CLASS(ServerConnectionStrings, "QXUtils.QX_ADO_Utilities", "", qx::com::Instancing::GlobalMultiUse)

class ServerOpenTest : public EncyTest {
 protected:
  void SetUp() override {
    QX_REQUIRE_PG();
    EncyTest::SetUp();
    state().gWorkspacesOn = true;
    database = QStringLiteral("ency%1_%2").arg(getpid()).arg(++serial);
    WriteIni(MainSection(), LocalString(54485), "PERMS");
  }
  void TearDown() override {
    if (!pgTestServer().available) return;
    EncyTest::TearDown();
    qx::ado::PgCluster(pgTestServer().folder).dropDatabase(database);
  }
  QString connectionString() const {
    return ServerConnectionStrings().QX_ADO_ConstructConnectionString("PostgreSQL", pgTestServer().folder, database,
                                                                      true, {}, {});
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

#include "test_ency_server.moc"

// The repository database tools on real databases: copies of the sample encyclopedia (SQLite)
// and databases on the ado layer's private PostgreSQL test cluster, the server list from the
// engine's server enumerator over the machine's configured servers.
#include "utils/ado/tests/AdoUtilsTestSupport.h"
#include "platform/ado/tests/PgTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/win/Registry.h"
#include "platform/engine/components/ServerAdministration.h"
#include "platform/ado/Connection.h"
#include "platform/ado/PgCluster.h"
#include "platform/ado/Recordset.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <unistd.h>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

using namespace qx::utils;
using namespace qx::utils::test;
using qx::ado::test::pgTestServer;
using qx::com::ComError;

namespace {

QStringList namesIn(const QVariant& collection) {
  QStringList names;
  for (const QVariant& v : qx::com::toObjectRef(collection).ptr<qx::com::Collection>()->items()) names << v.toString();
  return names;
}

QByteArray randomBytes(qsizetype n) {
  QByteArray b(n, '\0');
  for (qsizetype i = 0; i < n; ++i) b[i] = char(QRandomGenerator::global()->bounded(256));
  return b;
}

void storeFile(const QString& cs, const QString& name, const QByteArray& data) {
  auto c = qx::ado::Connection::open(cs);
  c->execute(QStringLiteral("INSERT INTO Files (Name, WID, Data) VALUES (?, 1, ?)"), {name, data});
}

// ---- SQLite: the sample encyclopedia and small databases ---------------------------------------

class SampleTest : public AdoUtilsTest {
 protected:
  void SetUp() override {
    AdoUtilsTest::SetUp();
    sample = path(QStringLiteral("Sample.qxe"));
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(QX_SAMPLE_ENCY), sample));
    cs = QStringLiteral("Provider=SQLite;Data Source=") + sample;
  }
  // A small SQLite database made by the statements.
  QString database(const QString& name, const QStringList& statements) {
    const QString file = path(name);
    auto c = qx::ado::Connection::open(QStringLiteral("Provider=SQLite;Create=True;Data Source=") + file);
    for (const QString& s : statements) c->execute(s);
    c->Close();
    return QStringLiteral("Provider=SQLite;Data Source=") + file;
  }
  QString sample, cs;
};

TEST_F(SampleTest, RepositoryKindsAsTheTablesTellThem) {
  struct Case {
    const char* name;
    QStringList statements;
    qint32 kind;
  };
  const QString entity = QStringLiteral("CREATE TABLE Entity (x)"), relation = QStringLiteral("CREATE TABLE Relationship (x)");
  const QString props = QStringLiteral("CREATE TABLE QXProperties (Name TEXT, Value TEXT)");
  const Case cases[] = {
      {"professional", {entity, relation, props, "INSERT INTO QXProperties VALUES ('Professional', '1')"}, 514},
      {"enterprise", {entity, relation, props, "INSERT INTO QXProperties VALUES ('Professional', '0')"}, 515},
      {"older", {entity, relation, "CREATE TABLE Properties (x)", props}, 1},
      {"no properties table", {entity, relation}, QXET_INVALID},
      {"no relationships", {entity, props, "INSERT INTO QXProperties VALUES ('Professional', '1')"}, QXET_INVALID},
  };
  for (const Case& c : cases) {
    const QString db = database(QString::fromLatin1(c.name) + QStringLiteral(".db"), c.statements);
    QVariant kind = 0;
    EXPECT_EQ(ado->QX_ADO_IsDatabaseQXVersion(db, 514, kind), c.kind == 514) << c.name;
    EXPECT_EQ(kind.toInt(), c.kind) << c.name;
  }
  // The sample holds a table named Properties: the tables read it as the older layout.
  QVariant kind = 0;
  EXPECT_FALSE(ado->QX_ADO_IsDatabaseQXVersion(cs, 514, kind));
  EXPECT_EQ(kind.toInt(), 1);
  // A database that cannot be opened, and a kind variable that is no number.
  kind = 0;
  EXPECT_FALSE(ado->QX_ADO_IsDatabaseQXVersion(QStringLiteral("Provider=SQLite;Data Source=") + path("none.db"), 1, kind));
  EXPECT_EQ(kind.toInt(), QXET_UNABLETOOPEN);
  EXPECT_FALSE(QFile::exists(path("none.db")));
  kind = QStringLiteral("x");
  EXPECT_FALSE(ado->QX_ADO_IsDatabaseQXVersion(cs, 1, kind));
  EXPECT_EQ(kind.toString(), QStringLiteral("x"));
  // Only the server providers are tested by the version member.
  EXPECT_EQ(ado->QX_ADO_GetDatabaseVersion(cs), QXET_UNABLETOOPEN);
}

TEST_F(SampleTest, WorkspacePathOfTheSampleFile) {
  // The sample's second workspace lies under Master; its id as the file has it.
  auto c = qx::ado::Connection::open(cs);
  const qint32 proposal =
      c->execute(QStringLiteral("SELECT WID FROM Workspace WHERE Name = ?"), {QStringLiteral("Returns Proposal")})
          ->value(0)
          .toInt();
  c->Close();
  ASSERT_GT(proposal, 0);
  EXPECT_EQ(ado->QX_ADO_GetWSPathAsString(proposal, QStringLiteral("514|") + cs),
            QStringLiteral("Master \\ Returns Proposal"));
  EXPECT_EQ(ado->QX_ADO_GetWSPathAsString(1, cs), QStringLiteral("Master"));
  EXPECT_EQ(ado->QX_ADO_GetWSPathAsString(999, cs), QString());
}

TEST_F(SampleTest, LoginTestAndExclusiveAccess) {
  qint32 type = 512;
  EXPECT_TRUE(ado->QX_ADO_IsUserPasswordOK(cs, type));
  const QString empty = database(QStringLiteral("empty.db"), {QStringLiteral("CREATE TABLE t (x)")});
  EXPECT_FALSE(ado->QX_ADO_IsUserPasswordOK(empty, type));
  EXPECT_FALSE(ado->QX_ADO_IsUserPasswordOK(cs + QStringLiteral("x"), type));
  // An embedded database has no other sessions.
  EXPECT_TRUE(ado->QX_ADO_SQLServerExclusiveAccessCheckConnStr(cs));
  EXPECT_TRUE(ado->QX_ADO_SQLServerExclusiveAccessCheckConnStr2(cs, 3, 1));
  QString copy = cs;
  EXPECT_TRUE(ado->QX_ADO_ExclusiveAccessCheckPlusConnStr(copy, true, 1));
  EXPECT_EQ(copy, cs);
  EXPECT_FALSE(ado->QX_ADO_SQLServerExclusiveAccessCheckConnStr(cs + QStringLiteral("x")));
  // An Oracle string without its schema fails the schema switch: False.
  EXPECT_FALSE(ado->QX_ADO_ORAServerExclusiveAccessCheckConnStr(
      QStringLiteral("Provider=OraOLEDB.Oracle;OSAuthent=1;Data Source=(local)")));
}

// The process list of the older administration object, as the check reads it.
class FakeProcessList : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 Rows READ Rows)
 public:
  QList<std::pair<QString, QString>> rows;  // host, database
  qint32 Rows() const { return qint32(rows.size()); }
  Q_INVOKABLE QString GetColumnString(qint32 row, qint32 column) {
    const auto& r = rows.at(row - 1);
    return column == 4 ? r.first : column == 7 ? r.second : QStringLiteral("?");
  }
};
class FakeServerObject : public qx::com::Object {
  Q_OBJECT
 public:
  qx::com::Ptr<FakeProcessList> list = qx::com::makePtr<FakeProcessList>();
  Q_INVOKABLE qx::com::ObjectRef EnumProcesses() { return qx::com::ObjectRef(list); }
};

TEST_F(AdoUtilsTest, ExclusiveAccessThroughTheAdministrationObject) {
  auto server = qx::com::makePtr<FakeServerObject>();
  QVariant ref = qx::com::toVariant(qx::com::ObjectRef(server));
  server->list->rows = {{"  ", "Repo"}, {"", "Repo"}, {"host", "Other"}};
  EXPECT_TRUE(ado->QX_ADO_SQLServerExclusiveAccessCheck(ref, QStringLiteral("Repo")));
  server->list->rows << std::pair<QString, QString>{"host", "Repo"};
  EXPECT_FALSE(ado->QX_ADO_SQLServerExclusiveAccessCheck(ref, QStringLiteral("Repo")));
  EXPECT_TRUE(ado->QX_ADO_SQLServerExclusiveAccessCheck(ref, QStringLiteral("repo")));  // case counts
  QVariant nothing = qx::com::nothing();
  EXPECT_FALSE(ado->QX_ADO_SQLServerExclusiveAccessCheck(nothing, QStringLiteral("Repo")));
}

TEST_F(SampleTest, ExportsAStoredFile) {
  // A text the sample stores, then binaries at the piece boundary and one past it.
  const QString target = path(QStringLiteral("out/readme.txt"));
  QDir().mkpath(path(QStringLiteral("out")));
  EXPECT_TRUE(ado->QX_ADO_ExportFile(QStringLiteral("Notes\\Readme.txt"), cs, target));
  EXPECT_TRUE(readBytes(target).startsWith("This sample encyclopedia shows"));
  for (qsizetype size : {qsizetype(16384), qsizetype(16385), qsizetype(40000)}) {
    const QByteArray data = randomBytes(size);
    const QString name = QStringLiteral("blob%1.bin").arg(size);
    storeFile(cs, name, data);
    writeBytes(target, "old content that must go");
    EXPECT_TRUE(ado->QX_ADO_ExportFile(name, cs, target));
    EXPECT_EQ(readBytes(target), data) << size;
  }
  // A name with a quote is a name like any other.
  storeFile(cs, QStringLiteral("It's.txt"), "quoted");
  EXPECT_TRUE(ado->QX_ADO_ExportFile(QStringLiteral("It's.txt"), cs, target));
  EXPECT_EQ(readBytes(target), QByteArray("quoted"));
}

TEST_F(SampleTest, ExportsLongTextAsUtf8AndRefusesOtherFieldTypes) {
  const QString db = database(QStringLiteral("texts.db"), {QStringLiteral("CREATE TABLE Files (Name TEXT, Data TEXT)")});
  const QString numbers = database(QStringLiteral("numbers.db"),
                                   {QStringLiteral("CREATE TABLE Files (Name TEXT, Data INTEGER)"),
                                    QStringLiteral("INSERT INTO Files VALUES ('n.txt', 42)")});
  QString longText;
  for (int i = 0; longText.size() < 40000; ++i) longText += QStringLiteral("Zeile %1: größer als €; ").arg(i);
  {
    auto c = qx::ado::Connection::open(db);
    c->execute(QStringLiteral("INSERT INTO Files VALUES (?, ?)"), {QStringLiteral("long.txt"), longText});
  }
  const QString target = path(QStringLiteral("long.txt"));
  EXPECT_TRUE(ado->QX_ADO_ExportFile(QStringLiteral("long.txt"), db, target));
  EXPECT_EQ(QString::fromUtf8(readBytes(target)), longText);
  // A number is neither long text nor long binary: nothing written, the target left empty.
  try {
    ado->QX_ADO_ExportFile(QStringLiteral("n.txt"), numbers, target);
    ADD_FAILURE() << "no error";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), enuUnableToCreateFile);
  }
  EXPECT_EQ(readBytes(target), QByteArray());
}

TEST_F(SampleTest, ExportErrorsNameWhatFailed) {
  struct Case {
    const char* name;
    QString file, connect, target;
    qint32 number;
    QString mentions;
  };
  const QString target = path(QStringLiteral("x.bin"));
  const QString unreachable = QStringLiteral("Provider=SQLite;Data Source=") + path("none.qxe") + ";Password=secret";
  const Case cases[] = {
      {"missing name", "Nothing.txt", cs, target, enuUnableToFindRecord, "Nothing.txt"},
      {"quote in missing name", "x' OR '1'='1", cs, target, enuUnableToFindRecord, "x' OR '1'='1"},
      {"no connection", "Notes\\Readme.txt", unreachable, target, enuUnableToOpenConnection, "none.qxe"},
      {"no target folder", "Notes\\Readme.txt", cs, path("no/such/x.bin"), enuUnableToCreateFile, "x.bin"},
  };
  for (const Case& c : cases) {
    try {
      ado->QX_ADO_ExportFile(c.file, c.connect, c.target);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const ComError& e) {
      EXPECT_EQ(e.number(), c.number) << c.name;
      EXPECT_EQ(e.source(), QStringLiteral("QXUtils - QX_ADO_ExportLogFile")) << c.name;
      EXPECT_TRUE(e.description().contains(c.mentions)) << c.name << ": " << e.description().toStdString();
      EXPECT_FALSE(e.description().contains(QStringLiteral("secret"))) << c.name;
    }
  }
  // A name not found leaves the target empty.
  EXPECT_TRUE(QFile::exists(target));
  EXPECT_EQ(readBytes(target), QByteArray());
}

TEST_F(SampleTest, ExportsTheLog) {
  const QString report = path(QStringLiteral("log.txt"));
  {
    auto c = qx::ado::Connection::open(cs);
    c->execute(QStringLiteral("DELETE FROM QX_LOG"));
  }
  EXPECT_TRUE(ado->QX_ADO_ExportLogFile(QXLF_ErrorLog, cs, report));
  QStringList lines = QString::fromUtf8(readBytes(report)).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 6) << lines.join('|').toStdString();
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Modelhall QX.log. ")));
  EXPECT_EQ(lines[1], QString());
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Message ID | ")));
  EXPECT_EQ(lines[3], QString());
  EXPECT_EQ(lines[4], text(41131));
  EXPECT_EQ(lines[5], QString());

  {
    auto c = qx::ado::Connection::open(cs);
    c->execute(QStringLiteral("INSERT INTO QX_LOG (Date, UserId, Version, Message) VALUES (?, ?, ?, ?)"),
               {QStringLiteral("2024-03-05 14:05:09"), QStringLiteral("bob"), QStringLiteral("7"),
                QStringLiteral("Opened the repository")});
    c->execute(QStringLiteral("INSERT INTO QX_LOG (Date, UserId, Version, Message) VALUES (?, ?, ?, NULL)"),
               {QStringLiteral("2024-12-25 09:00:00"), QStringLiteral("a-very-long-user-name-here"), QStringLiteral("8")});
  }
  EXPECT_TRUE(ado->QX_ADO_ExportLogFile(QXLF_NetworkLog, cs, report));
  lines = QString::fromUtf8(readBytes(report)).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 6) << lines.join('|').toStdString();
  // Columns line up under the header: the second separator stands where the header's does.
  const qsizetype dateEnd = lines[2].indexOf(QStringLiteral(" | "), 13);
  EXPECT_EQ(lines[3].indexOf(QStringLiteral(" | "), 13), dateEnd);
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("         ")));
  EXPECT_TRUE(lines[3].contains(QStringLiteral(" |              bob |        7 | Opened the repository")))
      << lines[3].toStdString();
  // A value longer than its column is written whole; a Null message adds nothing.
  EXPECT_TRUE(lines[4].endsWith(QStringLiteral(" | a-very-long-user-name-here |        8 | "))) << lines[4].toStdString();

  // A row whose user is Null cannot be written: the export ends with the log named.
  {
    auto c = qx::ado::Connection::open(cs);
    c->execute(QStringLiteral("INSERT INTO QX_LOG (Date, UserId, Version, Message) VALUES ('2024-01-01', NULL, '1', 'x')"));
  }
  try {
    ado->QX_ADO_ExportLogFile(QXLF_ErrorLog, cs, report);
    ADD_FAILURE() << "no error";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), enuUnableToFindRecord);
    EXPECT_TRUE(e.description().contains(QStringLiteral("QX.log")));
  }
  // An unknown log kind creates no file.
  const QString none = path(QStringLiteral("none.txt"));
  try {
    ado->QX_ADO_ExportLogFile(2, cs, none);
    ADD_FAILURE() << "no error";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), enuErrorUnknownLogFile);
  }
  EXPECT_FALSE(QFile::exists(none));
}

// ---- the PostgreSQL test cluster -------------------------------------------------------------

class ServerTest : public AdoUtilsTest {
 protected:
  void SetUp() override {
    QX_REQUIRE_PG();
    AdoUtilsTest::SetUp();
    folder = pgTestServer().folder;
    // The engine's components, reached by class id as the installed program reaches them.
    qx::com::registerServer(QStringLiteral("{D1F952C5-7ADB-40F3-A6DF-4E420255A597}"),
                            QString::fromUtf8(QX_ENGINE_LIBRARY));
  }
  void TearDown() override {
    for (const QString& db : databases) qx::ado::PgCluster(folder).dropDatabase(db);
  }
  // The connection string of a database, as the program builds it.
  QString connectString(const QString& database) {
    return ado->QX_ADO_ConstructConnectionString(ado->QX_ADO_GetConnectionStringProviderTagValueForSQL(), folder,
                                                 database, true);
  }
  // A new server encyclopedia (the engine's store) in a database of its own.
  std::unique_ptr<qx::engine::Encyclopedia> newEncyclopedia(QString* cs) {
    const QString name = QStringLiteral("adoutil%1_%2").arg(getpid()).arg(databases.size());
    databases << name;
    *cs = connectString(name);
    qx::engine::Error err;
    auto ency = qx::engine::Encyclopedia::create(*cs, {}, &err);
    EXPECT_TRUE(ency) << err.message.toStdString();
    return ency;
  }
  void configureServers(const QList<std::pair<QString, QString>>& servers) {
    using namespace qx::win;
    HKEY key = 0;
    ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, QLatin1String(qx::engine::kDatabaseServersKey), &key), ERROR_SUCCESS);
    for (const auto& [name, source] : servers) RegSetValueEx(key, name, REG_SZ, regStringData(source));
    RegCloseKey(key);
  }
  QString folder;
  QStringList databases;
};

TEST_F(ServerTest, ServerListsFromTheEnumeratorAndTheLocalCache) {
  QVariant names;
  EXPECT_EQ(ado->QX_ADO_GetSQLServerList(names), 0);  // no server configured
  EXPECT_EQ(namesIn(names), QStringList());
  configureServers({{folder, folder}, {QStringLiteral("FAR\\ONE"), QStringLiteral("far.example:5432")}});
  EXPECT_EQ(ado->QX_ADO_GetSQLServerList(names), 2);
  EXPECT_EQ(namesIn(names).size(), 2);
  EXPECT_EQ(ado->QX_ADO_GetLocalServerList(names), 1);
  EXPECT_EQ(namesIn(names), QStringList{folder});
  // Served from the cache until asked to look again.
  configureServers({{QStringLiteral("HERE"), QStringLiteral("(local)")}});
  QVariant again;
  EXPECT_EQ(ado->QX_ADO_GetLocalServerList(again), 1);
  EXPECT_NE(qx::com::toObjectRef(again).get(), qx::com::toObjectRef(names).get());
  EXPECT_EQ(ado->QX_ADO_GetLocalServerList2(again, true), 2);
  EXPECT_EQ(newAdo()->QX_ADO_GetLocalServerList(again), 2);
}

TEST_F(ServerTest, DatabasesOfAServer) {
  QString cs;
  auto ency = newEncyclopedia(&cs);
  auto list = qx::com::makePtr<qx::com::Collection>();
  list->Add(QStringLiteral("kept"));
  QVariant col = qx::com::toVariant(qx::com::ObjectRef(list));
  const qint32 n = ado->QX_ADO_GetADODBDatabaseList(512, folder, true, QString(), QString(), col);
  EXPECT_EQ(n, list->Count());
  EXPECT_EQ(list->Item(1).toString(), QStringLiteral("kept"));
  EXPECT_TRUE(namesIn(col).contains(databases.first()));
  // Neither integrated security nor a user: nothing asked, nothing added.
  QVariant fresh;
  EXPECT_EQ(ado->QX_ADO_GetADODBDatabaseList(512, folder, false, QString(), QString(), fresh), 0);
  // A server that does not answer: nothing added, no error.
  EXPECT_EQ(ado->QX_ADO_GetADODBDatabaseList(512, path("nowhere"), true, QString(), QString(), fresh), 0);
}

TEST_F(ServerTest, ServerEncyclopediaKindLoginAndConnections) {
  QString cs;
  auto ency = newEncyclopedia(&cs);
  ASSERT_TRUE(ency);
  qint32 type = 512;
  EXPECT_TRUE(ado->QX_ADO_IsUserPasswordOK(cs, type));
  // The engine's store keeps a table named Properties: the older layout by the table test.
  EXPECT_EQ(ado->QX_ADO_GetDatabaseVersion(cs), 1);
  EXPECT_TRUE(ado->QX_ADO_IsConnectionToServerValid(cs));

  const qx::com::ObjectRef opened = ado->QX_ADO_OpenConnection(cs);
  auto* connection = opened.ptr<qx::ado::Connection>().get();
  ASSERT_TRUE(connection && connection->isOpen());
  QVariant ref = qx::com::toVariant(opened);
  // The engine's session, this one: two connections of one user from one host.
  EXPECT_FALSE(ado->QX_ADO_SQLServerExclusiveAccessCheckConn(ref));
  EXPECT_TRUE(ado->QX_ADO_SQLServerExclusiveAccessCheckConnPlus(ref, false, 2));
  EXPECT_TRUE(ado->QX_ADO_SQLServerExclusiveAccessCheckConnPlus(ref, true, 1));
  EXPECT_TRUE(ado->QX_ADO_SQLServerExclusiveAccessCheckConnPlus2(ref, 2, 1));
  EXPECT_TRUE(connection->isOpen());  // the caller's connection stays open
  EXPECT_FALSE(ado->QX_ADO_SQLServerExclusiveAccessCheckConnStr(cs));
  QString copy = cs;
  EXPECT_TRUE(ado->QX_ADO_ExclusiveAccessCheckPlusConnStr(copy, true, 1));
  connection->Close();
  ency.reset();
  EXPECT_TRUE(ado->QX_ADO_SQLServerExclusiveAccessCheckConnStr(cs));
  EXPECT_TRUE(ado->QX_ADO_SQLServerExclusiveAccessCheckConnStr2(cs, 1, 1));
}

TEST_F(ServerTest, UnreachableServerRaisesWhereTheMemberPassesErrorsOn) {
  const QString cs = ado->QX_ADO_ConstructConnectionString(QStringLiteral("SQLOLEDB"), path("nowhere"),
                                                           QStringLiteral("repo"), true);
  EXPECT_THROW(ado->QX_ADO_IsConnectionToServerValid(cs), ComError);
  EXPECT_THROW(ado->QX_ADO_OpenConnection(cs), ComError);
  qint32 type = 512;
  EXPECT_FALSE(ado->QX_ADO_IsUserPasswordOK(cs, type));
  EXPECT_EQ(ado->QX_ADO_GetDatabaseVersion(cs), QXET_UNABLETOOPEN);
  EXPECT_FALSE(ado->QX_ADO_SQLServerExclusiveAccessCheckConnStr(cs));
  EXPECT_EQ(ado->QX_ADO_GetWSPathAsString(1, cs), QString());
}

TEST_F(ServerTest, WorkspacePathUsersAndExports) {
  QString cs;
  auto ency = newEncyclopedia(&cs);
  ASSERT_TRUE(ency);
  qx::engine::Error err;
  const qint32 team = ency->createWorkspace(1, QStringLiteral("Team"), QString(), &err);
  ASSERT_GT(team, 1) << err.message.toStdString();
  const qint32 alpha = ency->createWorkspace(team, QStringLiteral("Alpha"), QString(), &err);
  ASSERT_GT(alpha, team) << err.message.toStdString();
  EXPECT_EQ(ado->QX_ADO_GetWSPathAsString(alpha, QStringLiteral("512|") + cs), QStringLiteral("Master \\ Team \\ Alpha"));
  EXPECT_EQ(ado->QX_ADO_GetWSPathAsString(1, cs), QStringLiteral("Master"));

  const qx::com::ObjectRef users = ado->QX_ADO_ListUsersOnServer(cs);
  EXPECT_GE(users.ptr<qx::com::Collection>()->Count(), 1);

  const QByteArray data = randomBytes(16385);
  storeFile(cs, QStringLiteral("Images\\big.bin"), data);
  const QString target = path(QStringLiteral("big.bin"));
  EXPECT_TRUE(ado->QX_ADO_ExportFile(QStringLiteral("images\\BIG.bin"), cs, target));  // names ignore case
  EXPECT_EQ(readBytes(target), data);
  const QString report = path(QStringLiteral("log.txt"));
  EXPECT_TRUE(ado->QX_ADO_ExportLogFile(QXLF_ErrorLog, cs, report));
  EXPECT_TRUE(QString::fromUtf8(readBytes(report)).startsWith(QStringLiteral("Modelhall QX.log. ")));
}

// An Oracle repository is a schema: here a schema of a database on the test server, named by
// the Oracle connection string's catalog item.
TEST_F(ServerTest, OracleRepositoryInASchema) {
  const qx::ado::test::PgTestDatabase db;
  ASSERT_TRUE(db.ok()) << db.error().toStdString();
  {
    auto c = qx::ado::Connection::open(db.connectionString());
    for (const char* s : {"CREATE SCHEMA repo", "CREATE TABLE repo.qxproperties (name text, value text)",
                          "INSERT INTO repo.qxproperties VALUES ('Professional', '1')"})
      c->execute(QString::fromLatin1(s));
  }
  const QString cs = QStringLiteral("Provider=OraOLEDB.Oracle;OSAuthent=1;Initial Catalog=repo;Data Source=") + folder +
                     QStringLiteral(";Database=") + db.name();
  EXPECT_EQ(ado->QX_ADO_GetDatabaseVersion(cs), QXET_ORACLE + QXET_PROFESSIONAL);
  qint32 type = QXET_ORACLE;
  EXPECT_TRUE(ado->QX_ADO_IsUserPasswordOK(cs, type));
  EXPECT_TRUE(ado->QX_ADO_ORAServerExclusiveAccessCheckConnStr(cs));
  QString copy = cs;
  EXPECT_TRUE(ado->QX_ADO_ExclusiveAccessCheckPlusConnStr(copy, true, 1));

  // The connection is switched to the schema; its string names the schema again.
  QVariant connection = qx::com::toVariant(ado->QX_ADO_OpenConnection(cs));
  const QString withSchema = ado->QX_ADO_GetOracleConnectionStringWithSchema(connection);
  EXPECT_EQ(ado->QX_ADO_ReadItemFromConnectionString(QStringLiteral("Initial Catalog"), withSchema),
            QStringLiteral("repo"));
  EXPECT_TRUE(ado->QX_ADO_ORAServerExclusiveAccessCheckConn(connection));
  // A second session of the same user on the schema: counted, unless grouped.
  const QVariant second = qx::com::toVariant(ado->QX_ADO_OpenConnection(cs));
  EXPECT_FALSE(ado->QX_ADO_ORAServerExclusiveAccessCheckConn(connection));
  EXPECT_TRUE(ado->QX_ADO_ORAServerExclusiveAccessCheckConnPlus(connection, false, 2));
  EXPECT_TRUE(ado->QX_ADO_ORAServerExclusiveAccessCheckConnPlus(connection, true, 1));
  // The catalog keyword in another case is not split off by the exact split: no repository.
  QVariant kind = 0;
  EXPECT_FALSE(ado->QX_ADO_IsDatabaseQXVersion(QString(cs).replace(QStringLiteral("Initial Catalog"),
                                                                   QStringLiteral("initial catalog")),
                                               QXET_ORACLE + QXET_PROFESSIONAL, kind));
}

}  // namespace

#include "test_ado_databases.moc"

// What only the PostgreSQL provider does: stored procedures with output parameters, the SQL
// Server and Oracle statements of the repository tools, sign-in, and the private cluster itself.
#include "platform/ado/tests/TestDatabase.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectString.h"
#include "platform/ado/Parameter.h"
#include "platform/ado/PgCluster.h"
#include "platform/ado/Recordset.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace qx::ado;
using namespace qx::ado::test;
using qx::com::ComError;
using qx::com::Ptr;

namespace {

// Runs f and gives back the number of the ComError it raises, or 0 when it raises nothing, so a
// missing error shows up as a plain mismatch. Another exception type is not caught and fails the
// test.
template <class F>
int errorNumber(F&& f) {
  try {
    f();
  } catch (const ComError& e) {
    return e.number();
  }
  return 0;
}

// Holds a database and an open native connection for each test. as() opens a further connection to
// the same database under another provider name, so tables and functions created through native
// are there for the dialect connections. native is declared after db and is therefore released
// before it.
class PgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The macro returns from SetUp when it skips, so without a server no database is made and
    // GoogleTest does not run the test body.
    QX_REQUIRE_PG();
    db = std::make_unique<TestDatabase>(Engine::PostgreSQL);
    ASSERT_TRUE(db->ok()) << db->error().toStdString();
    native = Connection::open(db->connectionString());
  }
  Ptr<Connection> as(const QString& provider) { return Connection::open(db->connectionString(provider)); }

  std::unique_ptr<TestDatabase> db;
  Ptr<Connection> native;
};

TEST_F(PgTest, ClusterListensOnlyOnItsOwnSocket) {
  // An empty listen_addresses makes PostgreSQL open no TCP port. The Unix socket lies in the
  // cluster's own folder, the same path the connection strings use as Data Source.
  EXPECT_EQ(native->execute(QStringLiteral("SHOW listen_addresses"))->value(0).toString(), QString());
  EXPECT_EQ(native->execute(QStringLiteral("SHOW unix_socket_directories"))->value(0).toString(),
            pgTestServer().folder);
  EXPECT_TRUE(PgCluster(pgTestServer().folder).isRunning());
  EXPECT_EQ(native->execute(QStringLiteral("SELECT current_user"))->value(0).toString(), PgCluster::superuser());
}

TEST_F(PgTest, StoredProcedureFillsOutputParametersAndTheReturnValue) {
  // p_result is the sum of two text lengths when p_wid is positive and -2 otherwise, so one
  // function shows both whether the inputs arrived and which branch ran.
  native->execute(QStringLiteral(
      "CREATE FUNCTION qxsp_workspacesinsertfileinto(p_xml text, p_wid integer, p_reserved text, OUT p_result "
      "integer) AS $$ SELECT CASE WHEN p_wid > 0 THEN length(p_xml) + length(p_reserved) ELSE -2 END $$ LANGUAGE sql"));
  // As the file manager calls it: SQL Server provider, position 0 is the return value, the
  // parameters come from the procedure's definition.
  Ptr<Connection> sql = as(QStringLiteral("SQLOLEDB"));
  Ptr<qx::com::Object> cmd = qx::com::createObject(QStringLiteral("ADODB.Command"));
  qx::com::put(cmd, "ActiveConnection", qx::com::toVariant(sql));
  // The function was created unquoted, so PostgreSQL stores its name in lower case. The call has
  // to find it in spite of the dbo. prefix and the mixed case.
  qx::com::put(cmd, "CommandText", QStringLiteral("dbo.QXSP_WorkspacesInsertFileInto"));
  qx::com::put(cmd, "CommandType", int(adCmdStoredProc));
  const QVariant params = qx::com::get(cmd, "Parameters");
  // Nothing was appended by hand: the count is the return value at 0 plus p_xml, p_wid, p_reserved
  // and p_result at 1 to 4.
  ASSERT_EQ(qx::com::get(params, "Count").toInt(), 5);
  qx::com::put(qx::com::call(params, "Item", {1}), "Value", QStringLiteral("<Root/>"));
  qx::com::put(qx::com::call(params, "Item", {2}), "Value", 3);
  qx::com::put(qx::com::call(params, "Item", {3}), "Value", QStringLiteral("<R/>"));
  qx::com::call(cmd, "Execute");
  // "<Root/>" has 7 characters and "<R/>" has 4, which gives 11. The result arrives in the output
  // parameter, and the return value at position 0 stays 0.
  EXPECT_EQ(qx::com::get(qx::com::call(params, "Item", {4}), "Value").toInt(), 11);
  EXPECT_EQ(qx::com::get(qx::com::call(params, "Item", {0}), "Value").toInt(), 0);
  EXPECT_EQ(qx::com::get(qx::com::call(params, "Item", {0}), "Direction").toInt(), int(adParamReturnValue));
  EXPECT_EQ(qx::com::get(qx::com::call(params, "Item", {4}), "Direction").toInt(), int(adParamOutput));
  EXPECT_EQ(qx::com::get(qx::com::call(params, "Item", {QStringLiteral("@p_wid")}), "Type").toInt(), int(adInteger));

  // The Oracle provider counts from 0 and has no return value; the name is upper-cased.
  Ptr<Connection> ora = as(QStringLiteral("OraOLEDB.Oracle"));
  auto oc = qx::com::makePtr<Command>();
  oc->setConnection(ora);
  oc->setCommandText(QStringLiteral("QXSP_WORKSPACESINSERTFILEINTO"));
  oc->setCommandType(adCmdStoredProc);
  Ptr<Parameters> op = qx::com::toPtr<Parameters>(qx::com::toVariant(oc->Parameters()));
  // Without a return value at the front everything moves down by one, so p_result is at index 3
  // here and not at 4.
  ASSERT_EQ(op->Count(), 4);
  op->list()[0]->setValue(QStringLiteral("ab"));
  // 0 is not greater than 0, so the ELSE branch gives -2. That branch does not use the text
  // lengths, so the null string set for p_reserved cannot change the result.
  op->list()[1]->setValue(0);
  op->list()[2]->setValue(QString());
  oc->execute();
  EXPECT_EQ(op->list()[3]->Value().toInt(), -2);
}

TEST_F(PgTest, ProceduresAndSetReturningFunctions) {
  native->execute(QStringLiteral("CREATE FUNCTION twice(x integer) RETURNS integer AS $$ SELECT 2 * x $$ LANGUAGE sql"));
  native->execute(QStringLiteral(
      "CREATE FUNCTION names(n integer) RETURNS TABLE(Name text) AS $$ SELECT 'n' || g FROM generate_series(1, n) g "
      "$$ LANGUAGE sql"));
  native->execute(QStringLiteral("CREATE PROCEDURE bump(INOUT v integer, IN by text) AS $$ BEGIN v := v + "
                                 "length(by); END $$ LANGUAGE plpgsql"));
  Ptr<Connection> sql = as(QStringLiteral("SQLOLEDB.1"));

  auto twice = qx::com::makePtr<Command>();
  twice->setConnection(sql);
  twice->setCommandText(QStringLiteral("twice"));
  twice->setCommandType(adCmdStoredProc);
  // The single value goes to x and not to the return value in front of it: 2 * 21 = 42 comes back
  // at index 0.
  twice->execute({21});
  Ptr<Parameters> tp = qx::com::toPtr<Parameters>(qx::com::toVariant(twice->Parameters()));
  ASSERT_EQ(tp->Count(), 2);
  EXPECT_EQ(tp->list()[0]->Value().toInt(), 42) << "a scalar result is the return value";

  Ptr<Recordset> rows = sql->execute(QStringLiteral("names"), {3}, nullptr, adCmdStoredProc);
  // The set-returning function gives an open recordset instead of a return value. With n = 3 it
  // has the rows n1, n2 and n3.
  QStringList got;
  for (; !rows->isEOF(); rows->MoveNext()) got << rows->value(u"name").toString();
  EXPECT_EQ(got, (QStringList{QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("n3")}));

  auto bump = qx::com::makePtr<Command>();
  bump->setConnection(sql);
  bump->setCommandText(QStringLiteral("bump"));
  bump->setCommandType(adCmdStoredProc);
  Ptr<Parameters> bp = qx::com::toPtr<Parameters>(qx::com::toVariant(bump->Parameters()));
  ASSERT_EQ(bp->Count(), 3);
  EXPECT_EQ(bp->list()[1]->Direction(), adParamInputOutput);
  bp->list()[1]->setValue(10);
  bp->list()[2]->setValue(QStringLiteral("it's"));  // goes in as a literal the driver escapes
  bump->execute();
  // "it's" has 4 characters, so v goes in as 10 and comes back through the same parameter as 14. A
  // wrongly escaped quote would break the call or change the length.
  EXPECT_EQ(bp->list()[1]->Value().toInt(), 14);

  auto missing = qx::com::makePtr<Command>();
  missing->setConnection(sql);
  missing->setCommandText(QStringLiteral("no_such_proc"));
  missing->setCommandType(adCmdStoredProc);
  // The setters stand outside the checked call, so they must accept the unknown name; the error is
  // expected from execute().
  EXPECT_EQ(errorNumber([&] { missing->execute(); }), provider::DB_E_ERRORSINCOMMAND);
}

TEST_F(PgTest, RepositoryToolStatementsRunAsWritten) {
  // Unquoted names are stored in lower case, so this table is "entity" in the catalog. The lookup
  // below asks for 'Entity' and still has to find it.
  native->execute(QStringLiteral("CREATE TABLE Entity (ddId integer)"));
  native->execute(QStringLiteral("CREATE TABLE QXProperties (Name varchar(40), Value varchar(40))"));
  native->execute(QStringLiteral("INSERT INTO QXProperties VALUES ('Professional', '1')"));
  Ptr<Connection> sql = as(QStringLiteral("SQLOLEDB"));
  // State is tested first because isBOF() and isEOF() raise an error on a closed recordset, which
  // is what a statement without rows returns.
  auto hasRow = [&](const QString& text) {
    Ptr<Recordset> rs = sql->execute(text);
    return rs->State() == adStateOpen && !rs->isBOF() && !rs->isEOF();
  };
  EXPECT_TRUE(hasRow(QStringLiteral("SELECT * FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = 'Entity'")));
  EXPECT_FALSE(hasRow(QStringLiteral("SELECT * FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = 'Relationship'")));
  const QString version = QStringLiteral(
      "if EXISTS( SELECT * FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = 'QXProperties') SELECT * FROM "
      "QXProperties WHERE Name = 'Professional'");
  // rs stays open while hasRow() runs the same text again on this connection, and its value is
  // read only afterwards. An open recordset must survive a later statement.
  Ptr<Recordset> rs = sql->execute(version);
  ASSERT_TRUE(hasRow(version));
  EXPECT_EQ(rs->value(u"Value").toString(), QStringLiteral("1"));
  // With the table gone the inner SELECT would fail if it were sent, so a closed recordset without
  // an error shows that the condition was decided first.
  native->execute(QStringLiteral("DROP TABLE QXProperties"));
  EXPECT_EQ(sql->execute(version)->State(), adStateClosed) << "the condition fails: no records";

  QStringList databases;
  for (Ptr<Recordset> d = sql->execute(QStringLiteral("select name from sysdatabases order by name")); !d->isEOF();
       d->MoveNext())
    databases << d->value(u"Name").toString();
  // Other tests use the same cluster and may have databases and roles there, so the lists are
  // checked for one entry and not compared as a whole.
  EXPECT_TRUE(databases.contains(ConnectString::parse(db->connectionString()).value(u"Initial Catalog")));
  QStringList logins;
  for (Ptr<Recordset> l = sql->execute(QStringLiteral("EXEC sp_helplogins")); !l->isEOF(); l->MoveNext())
    logins << l->value(u"LoginName").toString();
  EXPECT_TRUE(logins.contains(PgCluster::superuser())) << logins.join(QLatin1Char(',')).toStdString();

  // Brackets, the dbo. prefix and WITH (nolock) are SQL Server syntax. The table is made without
  // the prefix, filled with it and read without it, so all three forms must reach the same table.
  sql->execute(QStringLiteral("CREATE TABLE [Odd Name] ([Col] integer)"));
  sql->execute(QStringLiteral("INSERT INTO dbo.[Odd Name] VALUES (5)"));
  EXPECT_EQ(sql->execute(QStringLiteral("SELECT [Col] FROM [Odd Name] WITH (nolock)"))->value(0).toInt(), 5);
  // The dialect leaves the native provider's statements alone.
  EXPECT_EQ(native->execute(QStringLiteral("SELECT (ARRAY[7,8])[2]"))->value(0).toInt(), 8);
}

TEST_F(PgTest, ExclusiveAccessCountsConnectionsToTheDatabase) {
  // %1 takes an optional GROUP BY for the inner query. Without it the outer COUNT sees one row for
  // each connection, with it one row for each group.
  const QString plus = QStringLiteral(
      "SELECT COUNT(dbid) as 'Connections' FROM(SELECT dbid FROM master.dbo.sysprocesses WITH (nolock) WHERE dbid > "
      "0 AND DB_Name(dbid) = (SELECT DB_NAME()) AND (not hostname='') %1) innerquery");
  Ptr<Connection> sql = as(QStringLiteral("SQLOLEDB"));
  // native is a connection to the same database and would be counted, so it is closed before the
  // first count expects 1.
  native->Close();
  auto count = [&](const QString& groupBy) {
    return sql->execute(plus.arg(groupBy))->value(u"Connections").toInt();
  };
  EXPECT_EQ(count(QString()), 1);
  // other runs no statement; it is kept open only to raise the count from 1 to 2.
  Ptr<Connection> other = as(QStringLiteral("SQLOLEDB"));
  EXPECT_EQ(count(QString()), 2);
  EXPECT_EQ(count(QStringLiteral("GROUP BY dbid, hostname, loginame")), 1) << "same user, same host";

  // The Oracle form counts sessions too.
  Ptr<Connection> ora = as(QStringLiteral("OraOLEDB.Oracle"));
  const QString oracle = QStringLiteral(
      "SELECT COUNT(username) AS Connections FROM (select distinct username, osuser, terminal from v$session where "
      "username is not null and SCHEMANAME=(SELECT SYS_CONTEXT('USERENV','CURRENT_SCHEMA') from DUAL))");
  // sql, other and ora are all open now. The inner SELECT DISTINCT over user, system user and
  // terminal still has to come down to one row.
  EXPECT_EQ(ora->execute(oracle)->value(0).toInt(), 1);
}

TEST_F(PgTest, OracleCatalogIsTheSchemaFoundWithoutCase) {
  native->execute(QStringLiteral("CREATE SCHEMA qxrepo"));
  native->execute(QStringLiteral("CREATE TABLE qxrepo.QXProperties (Name text, Value text)"));
  native->execute(QStringLiteral("INSERT INTO qxrepo.QXProperties VALUES ('Professional', '0')"));
  ConnectString cs = ConnectString::parse(db->connectionString(QStringLiteral("OraOLEDB.Oracle")));
  // For the Oracle provider this key names the schema, while the database stands under its own
  // key, so the connection still goes to the test database. The upper-case spelling must find the
  // schema qxrepo.
  cs.set(QStringLiteral("Initial Catalog"), QStringLiteral("QXREPO"));
  auto ora = qx::com::makePtr<Connection>();
  ora->Open(cs.toString());
  EXPECT_EQ(ora->execute(QStringLiteral("SELECT Value FROM QXProperties WHERE Name = 'Professional'"))->value(0),
            QVariant(QStringLiteral("0")));
  // The answer is the schema's real name, qxrepo, and not the spelling from the connection string.
  EXPECT_EQ(ora->execute(QStringLiteral("SELECT sys_context('USERENV', 'CURRENT_SCHEMA') AS curSchema FROM dual;"))
                ->value(u"curSchema")
                .toString(),
            QStringLiteral("qxrepo"));
  // The table does not exist in public, so the error that follows proves that the switch took
  // effect. Switching back with a quoted upper-case name must again find qxrepo.
  ora->execute(QStringLiteral("alter session set current_schema = \"public\""));
  EXPECT_EQ(errorNumber([&] { ora->execute(QStringLiteral("SELECT * FROM QXProperties")); }),
            provider::DB_E_ERRORSINCOMMAND);
  ora->execute(QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA=\"QXREPO\""));
  EXPECT_EQ(ora->execute(QStringLiteral("SELECT COUNT(*) FROM QXProperties"))->value(0).toInt(), 1);
}

TEST_F(PgTest, PasswordRolesSignInAndWrongPasswordsAreRefused) {
  // The password contains the characters that separate and quote values in a connection string. It
  // is given raw to createRole() and to ConnectString, whose toString() has to quote it so that it
  // reads back unchanged.
  const QString password = QStringLiteral("p;w='x\"");
  QString why;
  ASSERT_TRUE(PgCluster(pgTestServer().folder).createRole(QStringLiteral("alice_%1").arg(getpid()), password, &why))
      << why.toStdString();
  ConnectString cs = ConnectString::parse(db->connectionString(QStringLiteral("SQLOLEDB")));
  // With integrated security left in, the sign-in would not depend on the user and password set
  // below.
  cs.remove(u"Integrated Security");
  cs.set(QStringLiteral("User ID"), QStringLiteral("alice_%1").arg(getpid()));
  cs.set(QStringLiteral("Password"), password);
  auto c = qx::com::makePtr<Connection>();
  c->Open(cs.toString());
  EXPECT_EQ(c->execute(QStringLiteral("SELECT current_user"))->value(0).toString(),
            QStringLiteral("alice_%1").arg(getpid()));
  EXPECT_FALSE(c->ConnectionString().contains(QLatin1String("p;w")));
  c->Close();

  cs.set(QStringLiteral("Password"), QStringLiteral("wrong"));
  // Written out instead of using errorNumber() because the description is checked too. ADD_FAILURE
  // and the EXPECT checks do not leave the test, so the role is still dropped when one of them
  // fails.
  try {
    Connection::open(cs.toString());
    ADD_FAILURE() << "signed in with a wrong password";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), provider::DB_SEC_E_AUTH_FAILED) << e.what();
    EXPECT_FALSE(e.description().contains(QLatin1String("wrong")));
  }
  // Roles belong to the whole cluster, which other tests share.
  native->execute(QStringLiteral("DROP ROLE alice_%1").arg(getpid()));
}

}  // namespace

// Statements written for the server products, as they are sent to the engines.
#include "platform/ado/SqlDialect.h"

#include "platform/com/ComError.h"

#include <gtest/gtest.h>

using namespace qx::ado;

namespace {

// Checks how SQL written for one engine is rewritten before another engine runs it. A
// StatementContext pairs the provider that will run the text with the dialect the text was written
// in, and that pair decides which rewrites apply. The tests compare the resulting text, the values
// lifted out of it and, for a guarded statement, its precondition. Mappers are registered outside
// any context or connection, so the test that adds one must also remove it. The last test covers
// the helpers for names and parameter markers.
const StatementContext kPgSqlServer{ProviderKind::PostgreSQL, Dialect::SqlServer};
const StatementContext kPgOracle{ProviderKind::PostgreSQL, Dialect::Oracle};
const StatementContext kPgNative{ProviderKind::PostgreSQL, Dialect::Native};
const StatementContext kSqlite{ProviderKind::SQLite, Dialect::Native};

Statement map(const StatementContext& ctx, const QString& text) { return mapStatement(ctx, Statement{text, {}, nullptr}); }

TEST(SqlDialect, LexicalRewritesLeaveLiteralsAlone) {
  struct Case {
    StatementContext ctx;
    const char* in;
    const char* out;
  };
  // Brackets become double quotes, and a quote inside the name is doubled: [Perm"Map] turns into
  // "Perm""Map". The dbo. prefix goes only where it starts a name, so master.dbo.t keeps it, as do
  // literals and comments. Removed text leaves its surrounding spaces behind, hence the two spaces
  // before WHERE and the trailing one where FROM DUAL stood. In the native dialect brackets are
  // array syntax and must survive.
  const Case cases[] = {
      {kPgSqlServer, "SELECT [Name] FROM dbo.Files WITH (nolock) WHERE Name = '[dbo].x'",
       "SELECT \"Name\" FROM Files  WHERE Name = '[dbo].x'"},
      {kPgSqlServer, "DROP DATABASE [Perm\"Map]", "DROP DATABASE \"Perm\"\"Map\""},
      {kPgSqlServer, "SELECT ViewName From dbo.QXSF_WorkspacesRetrieveViewNames(3) WHERE TableName='Files'",
       "SELECT ViewName From QXSF_WorkspacesRetrieveViewNames(3) WHERE TableName='Files'"},
      {kPgSqlServer, "SELECT x FROM master.dbo.t -- dbo.comment", "SELECT x FROM master.dbo.t -- dbo.comment"},
      {kPgOracle, "select QXSF_WorkspacesRetrieveTree(0) as xml FROM DUAL",
       "select QXSF_WorkspacesRetrieveTree(0) as xml "},
      {kPgOracle, "SELECT ViewName From TABLE(QXSF_WSRetrieveViewNames(4)) WHERE TableName='Files'",
       "SELECT ViewName From QXSF_WSRetrieveViewNames(4) WHERE TableName='Files'"},
      {kPgNative, "SELECT ARRAY[1,2] FROM dbo.t", "SELECT ARRAY[1,2] FROM dbo.t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(map(c.ctx, QString::fromUtf8(c.in)).text, QString::fromUtf8(c.out));
  }
}

TEST(SqlDialect, CatalogueStatementsBecomeTheEnginesOwnWithBoundValues) {
  // The literal is unescaped before it is bound: 'It''s' in the text becomes the value It's, and
  // no part of it may stay in the statement.
  Statement s = map(kPgSqlServer, QStringLiteral("SELECT * FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = 'It''s'"));
  EXPECT_TRUE(s.text.contains(QLatin1String("information_schema.tables")));
  EXPECT_FALSE(s.text.contains(QLatin1String("It")));
  EXPECT_EQ(s.values, QVariantList{QStringLiteral("It's")});
  // SQLite has no information_schema, so the same question is put to sqlite_master.
  s = map(kSqlite, QStringLiteral("select * from information_schema.tables where table_name = 'Entity'"));
  EXPECT_TRUE(s.text.contains(QLatin1String("sqlite_master")));
  EXPECT_EQ(s.values, QVariantList{QStringLiteral("Entity")});

  // The guard is split off as a statement of its own with its own bound value, leaving only the
  // guarded SELECT as the main text. That SELECT is not a catalogue query, so its literal
  // 'Professional' stays in place.
  s = map(kPgSqlServer,
          QStringLiteral("if EXISTS( SELECT * FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = 'QXProperties') "
                         "SELECT * FROM QXProperties WHERE Name = 'Professional'"));
  // Must stop the test on failure, because the next line dereferences the precondition.
  ASSERT_TRUE(s.precondition);
  EXPECT_EQ(s.precondition->values, QVariantList{QStringLiteral("QXProperties")});
  EXPECT_EQ(s.text, QStringLiteral("SELECT * FROM QXProperties WHERE Name = 'Professional'"));

  const QString processes = QStringLiteral(
      "SELECT COUNT(dbid) as 'Connections' FROM(SELECT dbid FROM master.dbo.sysprocesses WITH (nolock) WHERE dbid > 0 "
      "AND DB_Name(dbid) = (SELECT DB_NAME()) AND (not hostname='')  and (not program_name='Catalogix') GROUP BY "
      "dbid, hostname, program_name, loginame) innerquery");
  // Only the program name is carried over as a value. The empty host name and the dbid > 0 test
  // add nothing to the bound list.
  s = map(kPgSqlServer, processes);
  EXPECT_TRUE(s.text.contains(QLatin1String("pg_stat_activity")));
  EXPECT_TRUE(s.text.contains(QLatin1String("GROUP BY datid")));
  EXPECT_EQ(s.values, QVariantList{QStringLiteral("Catalogix")});
  // A constant row stands in for the process list on SQLite, under the column name the caller
  // reads.
  EXPECT_EQ(map(kSqlite, processes).text, QStringLiteral("SELECT 1 AS Connections"));

  s = map(kPgOracle, QStringLiteral("alter session set current_schema = \"QX\"\"REPO\""));
  EXPECT_TRUE(s.text.contains(QLatin1String("search_path")));
  // The doubled quote is undone because the schema travels as a value and not as a quoted name.
  // Reading with value(0) makes an empty list fail the comparison instead of indexing out of
  // range.
  EXPECT_EQ(s.values.value(0), QVariant(QStringLiteral("QX\"REPO")));

  // Several of these use Oracle's catalogue names, yet they all go through the SQL Server context:
  // recognising them must not depend on the Oracle dialect being declared.
  for (const char* text : {"select name from sysdatabases order by name", "EXEC sp_helplogins",
                           "SELECT sys_context('USERENV', 'CURRENT_SCHEMA') AS curSchema FROM dual;",
                           "select name, value from v$parameter where name = 'os_authent_prefix'",
                           "select username, default_tablespace from dba_users where default_tablespace = 'USERS' "
                           "order by username",
                           "select owner from all_tables where Table_name ='QXPROPERTIES' order by owner"}) {
    SCOPED_TRACE(text);
    const Statement m = map(kPgSqlServer, QString::fromUtf8(text));
    EXPECT_NE(m.text, QString::fromUtf8(text));
    // Accepts any one of four marks of a rewritten query, so the exact wording of each replacement
    // may change without breaking this test.
    EXPECT_TRUE(m.text.contains(QLatin1String("pg_")) || m.text.contains(QLatin1String("current_schema")) ||
                m.text.contains(QLatin1String("information_schema")) || m.text.contains(QLatin1String("CAST(")));
  }
}

TEST(SqlDialect, RegisteredMappersComeFirst) {
  // A mapper answers with a replacement, or with nullopt to leave the statement to the remaining
  // rules.
  const int id = addStatementMapper([](const StatementContext& ctx, const Statement& s) -> std::optional<Statement> {
    if (ctx.kind == ProviderKind::SQLite && s.text == QLatin1String("EXEC QXSP_Thing"))
      return Statement{QStringLiteral("SELECT 0 AS Result"), {}, nullptr};
    return std::nullopt;
  });
  EXPECT_EQ(map(kSqlite, QStringLiteral("EXEC QXSP_Thing")).text, QStringLiteral("SELECT 0 AS Result"));
  EXPECT_EQ(map(kPgNative, QStringLiteral("EXEC QXSP_Thing")).text, QStringLiteral("EXEC QXSP_Thing"));
  // The text maps to itself again only once the mapper is gone; left registered, it would also
  // affect later tests in the same process.
  removeStatementMapper(id);
  EXPECT_EQ(map(kSqlite, QStringLiteral("EXEC QXSP_Thing")).text, QStringLiteral("EXEC QXSP_Thing"));
}

TEST(SqlDialect, NamesAndMarkers) {
  EXPECT_TRUE(isPlainIdentifier(QStringLiteral("Repo_1")));
  for (const char* bad : {"", "1abc", "a b", "a\"b", "a;b", "x'--"}) EXPECT_FALSE(isPlainIdentifier(QString::fromUtf8(bad)));
  EXPECT_EQ(quoteIdentifier(QStringLiteral("Repo")), QStringLiteral("\"Repo\""));
  // Unlike the bracket rewrite above, which doubles an inner quote, this helper refuses such a
  // name.
  EXPECT_THROW(quoteIdentifier(QStringLiteral("a\"b")), qx::com::ComError);
  // Each part is handled separately: the plain dbo stays as written, while the bracketed part is
  // requoted.
  EXPECT_EQ(tableReference(QStringLiteral("dbo.[Files]")), QStringLiteral("dbo.\"Files\""));
  EXPECT_THROW(tableReference(QStringLiteral("Files; DROP TABLE x")), qx::com::ComError);
  // Markers inside a string, a quoted name or a comment are not parameters, so five question marks
  // count as two.
  EXPECT_EQ(countMarkers(QStringLiteral("SELECT '?', \"?\", ? FROM t WHERE a = ? -- ?"), Dialect::Native), 2);
  // The dialect decides what brackets mean. Here they quote a name and hide its question mark; in
  // the native case below they enclose array elements, and both markers count.
  EXPECT_EQ(countMarkers(QStringLiteral("SELECT [a?] FROM t WHERE a = ?"), Dialect::SqlServer), 1);
  EXPECT_EQ(countMarkers(QStringLiteral("SELECT ARRAY[?, ?]"), Dialect::Native), 2);
}

}  // namespace

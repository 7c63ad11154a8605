#pragma once
// The one place where statements written for the server products that connection strings
// name (SQL Server, Oracle) are made to run on the engine that answers (PostgreSQL, SQLite).
// Every statement a Connection, Command or Recordset sends passes mapStatement first.
//
// Mappers registered with addStatementMapper run first, in order (the layers above register
// the texts only they can answer). Then the built-in rules:
//   - whole statements of the server catalogues, recognised by their text: the database list
//     (sysdatabases), table existence (INFORMATION_SCHEMA.TABLES ... TABLE_NAME = '<name>'),
//     "if EXISTS(<query>) <statement>", the connection counts of the exclusive-access checks
//     (sysprocesses, v$session), the login and user lists (sp_helplogins, dba_users,
//     v$parameter, all_tables owners), the Oracle schema switch ("alter session set
//     current_schema = ...", which becomes PostgreSQL's search path, the schema found without
//     case) and the current-schema query (sys_context). Literal values taken from a recognised
//     text are bound as parameters, never spliced;
//   - in any statement of the SQL Server dialect: the default schema prefix "dbo." and
//     "WITH (nolock)" are dropped, and for PostgreSQL [bracketed] names become "quoted" names;
//     of the Oracle dialect, for PostgreSQL: "FROM DUAL" is dropped and "TABLE(f(x))" in a FROM
//     list becomes "f(x)". Statements of the native dialect are sent as they are.
// Texts inside string literals, quoted names and comments are never changed.
#include "platform/ado/DataSource.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace qx::ado {

struct Statement {
  QString text;
  QVariantList values;  // bound to the "?" markers of text, in order
  // Run first when set: when it gives no row, the statement is not run and gives no records.
  std::shared_ptr<Statement> precondition;
};

struct StatementContext {
  ProviderKind kind = ProviderKind::SQLite;
  Dialect dialect = Dialect::Native;
};

// A mapper answers a statement it recognises with the statement to run instead, or nullopt.
using StatementMapper = std::function<std::optional<Statement>(const StatementContext&, const Statement&)>;

// Registers a mapper (process-wide, UI thread); returns an id for removeStatementMapper.
int addStatementMapper(StatementMapper mapper);
void removeStatementMapper(int id);

// The statement to send for in.
Statement mapStatement(const StatementContext& context, const Statement& in);

// The number of "?" parameter markers of a statement (outside literals, quoted names and
// comments; [names] count as quoted only in the SQL Server dialect).
int countMarkers(const QString& sql, Dialect dialect);

// Names (tables, columns, databases, roles, schemas) that the layer puts into SQL text itself
// must match this pattern: a letter or "_", then letters, digits, "_" or "$", at most 63.
bool isPlainIdentifier(const QString& name);
// A table named by a caller (adCmdTable): "name" or "schema.name", each part plain or in
// [brackets] or "quotes"; plain parts stay unquoted (so that the engine's case rules apply).
// Raises 3001 for anything else.
QString tableReference(const QString& name);
// A name quoted for the engine ("name" with inner quotes doubled); raises 3001 for a name that
// is not plain (see isPlainIdentifier).
QString quoteIdentifier(const QString& name);

}  // namespace qx::ado

#pragma once
// Where a recordset's rows come from: a statement that has run, read row by row. SQLite
// statements are read straight from the engine's statement (only the columns asked for are
// converted); PostgreSQL ones through Qt Sql.
#include "platform/ado/SqlTypes.h"

#include <QList>
#include <QVariant>

#include <memory>

class QSqlQuery;

namespace qx::ado {

class Connection;
struct Statement;

class RowSource {
 public:
  virtual ~RowSource() = default;
  // Whether the statement gave a result set (possibly empty).
  virtual bool hasRows() const = 0;
  // Rows changed by a statement without a result set; -1 otherwise.
  virtual qint64 rowsAffected() const = 0;
  virtual const QList<Column>& columns() const = 0;
  // Moves to the next row; false after the last. A failure is raised as the provider's error.
  virtual bool next() = 0;
  // The automation value of a column of the current row (Null for SQL NULL).
  virtual QVariant value(int column) = 0;
};

// Rows of a Qt Sql query that has run.
std::unique_ptr<RowSource> rowsOfQuery(Connection& connection, std::unique_ptr<QSqlQuery> query);

// Runs a statement (already mapped) on a SQLite connection.
std::unique_ptr<RowSource> runSqlite(Connection& connection, const Statement& statement);

}  // namespace qx::ado

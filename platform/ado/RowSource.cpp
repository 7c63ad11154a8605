/*
 * Gives a statement's result as a cursor that moves forward one row at a time, with one
 * implementation over a Qt Sql query and one over SQLite's own prepared statement. Both describe
 * their columns in the constructor, so columns() is ready before the first next(), and value()
 * then reads from the row next() has reached. The Qt Sql variant wraps a query that was run
 * beforehand, while the SQLite variant prepares, binds and takes the first step itself. Engine
 * errors go to Connection::fail. Both keep a reference to the connection, which must outlive them.
 */
#include "platform/ado/RowSource.h"

#include "platform/com/Variant.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/Connection.h"
#include "platform/ado/SqlDialect.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

#include <limits>
#include <utility>

namespace qx::ado {
namespace {

// ---- Qt Sql -----------------------------------------------------------------------------------

class QueryRows final : public RowSource {
 public:
  QueryRows(Connection& connection, std::unique_ptr<QSqlQuery> query)
      : m_conn(connection), m_query(std::move(query)) {
    // A query that is not a SELECT has no result columns to describe, so the list stays empty and
    // only rowsAffected() tells something.
    if (!m_query->isSelect()) return;
    const QSqlRecord record = m_query->record();
    for (int i = 0; i < record.count(); ++i) {
      Column c = describeColumn(connection.providerKind(), record.field(i));
      // The driver names the table of a column that is a plain table column, else "" (but only
      // for queries that are not forward-only).
      c.sourceKnown = connection.providerKind() == ProviderKind::PostgreSQL && !m_query->isForwardOnly();
      c.sourceTable = record.field(i).tableName();
      // An expression such as a count has no source table, so its label must not be passed on as a
      // source column.
      c.sourceColumn = c.sourceTable.isEmpty() ? QString() : c.name;
      m_columns.push_back(c);
    }
  }
  bool hasRows() const override { return m_query->isSelect(); }
  qint64 rowsAffected() const override { return m_query->isSelect() ? -1 : m_query->numRowsAffected(); }
  const QList<Column>& columns() const override { return m_columns; }
  bool next() override {
    if (m_query->next()) return true;
    // QSqlQuery::next() returns false both at the end and on an error. Without this check a result
    // cut short by a failure would look complete.
    if (m_query->lastError().isValid()) m_conn.fail(m_query->lastError(), provider::DB_E_ERRORSINCOMMAND);
    return false;
  }
  QVariant value(int column) override {
    // The driver gives SQL NULL as a null variant of the column's type.
    QVariant raw = m_query->value(column);
    // NULL is sorted out before the conversion, since a typed null variant could otherwise turn
    // into a default such as 0 or an empty text.
    return raw.isNull() ? com::null() : fromDatabase(std::move(raw), m_columns[column].type);
  }

 private:
  Connection& m_conn;
  std::unique_ptr<QSqlQuery> m_query;
  QList<Column> m_columns;
};

// ---- SQLite -------------------------------------------------------------------------------------

class SqliteRows final : public RowSource {
 public:
  // Runs the statement up to its first row. An exception in a constructor means that the
  // destructor is not run, so fail() releases the prepared statement itself before it raises.
  SqliteRows(Connection& connection, sqlite3* db, const Statement& statement) : m_conn(connection), m_db(db) {
    const QString& text = statement.text;
    // The length is wanted in bytes, not characters: 10 UTF-16 units are passed as 20.
    if (sqlite3_prepare16_v2(db, text.utf16(), int(text.size() * sizeof(char16_t)), &m_stmt, nullptr) != SQLITE_OK)
      fail();
    // SQLite reports success but gives no statement here. m_hasRows and m_onRow stay false, so
    // next() returns false without touching the null pointer.
    if (!m_stmt) {  // nothing but blanks or comments
      m_affected = 0;
      return;
    }
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    // SQLite would treat an unbound marker as NULL without complaint, so a mismatch in the count
    // is raised before anything runs.
    if (expected != statement.values.size())
      fail(QStringLiteral("The statement has %1 parameter markers but %2 values were given.")
               .arg(expected)
               .arg(statement.values.size()));
    // SQLite numbers its parameters from 1, the value list from 0.
    for (int i = 0; i < expected; ++i) bind(i + 1, toBindValue(statement.values[i]));
    // The first step comes before the columns are described, because describeSqliteColumn also
    // takes the storage class found in the first row. m_first then keeps next() from skipping that
    // row.
    step();
    m_first = true;
    if (sqlite3_column_count(m_stmt) == 0) {
      m_affected = sqlite3_changes(m_db);
      // A statement without columns is finished after one step. Releasing it now, not in the
      // destructor, leaves nothing open on the database while the caller keeps this object.
      finalize();
      return;
    }
    m_hasRows = true;
    const int n = sqlite3_column_count(m_stmt);
    for (int i = 0; i < n; ++i) {
      const auto* name = static_cast<const char16_t*>(sqlite3_column_name16(m_stmt, i));
      const char* decl = sqlite3_column_decltype(m_stmt, i);
      // With an empty result there is no value to look at, so SQLITE_NULL stands in and the
      // declared type is all there is to go by.
      Column c = describeSqliteColumn(name ? QString::fromUtf16(name) : QString(),
                                      decl ? QByteArray(decl) : QByteArray(),
                                      m_onRow ? sqlite3_column_type(m_stmt, i) : SQLITE_NULL);
      const char* table = sqlite3_column_table_name(m_stmt, i);
      const char* origin = sqlite3_column_origin_name(m_stmt, i);
      // SQLite gives null names for an expression. Known with an empty table therefore means that
      // the column does not come straight from a table.
      c.sourceKnown = true;
      c.sourceTable = table ? QString::fromUtf8(table) : QString();
      c.sourceColumn = origin ? QString::fromUtf8(origin) : QString();
      m_columns.push_back(c);
    }
  }

  ~SqliteRows() override { finalize(); }

  bool hasRows() const override { return m_hasRows; }
  qint64 rowsAffected() const override { return m_hasRows ? -1 : m_affected; }
  const QList<Column>& columns() const override { return m_columns; }

  bool next() override {
    // The constructor has already stepped once, so the first call only reports whether that step
    // found a row.
    if (m_first) {
      m_first = false;
      return m_onRow;
    }
    // Once the statement is done it must not be stepped again: SQLite would reset it and start the
    // result over from the first row.
    if (!m_onRow) return false;
    step();
    return m_onRow;
  }

  QVariant value(int column) override {
    const DataType type = m_columns[column].type;
    // The storage class is asked per value, since SQLite lets rows of one column differ in type.
    // It has to be read before the text or blob calls, which may convert the value in place.
    switch (sqlite3_column_type(m_stmt, column)) {
      case SQLITE_NULL: return com::null();
      case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(m_stmt, column);
        // A value that fits 32 bits is returned as an int at once. 2147483648 is one too large and
        // takes the general conversion as a 64-bit number.
        if (type == adInteger && v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max())
          return int(v);
        return fromDatabase(QVariant(qlonglong(v)), type);
      }
      case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(m_stmt, column);
        return type == adDouble ? QVariant(d) : fromDatabase(QVariant(d), type);
      }
      case SQLITE_TEXT: {
        // The text first, then its length, as SQLite asks.
        const auto* p = static_cast<const QChar*>(sqlite3_column_text16(m_stmt, column));
        // The size comes in bytes, so 10 bytes make a string of 5 characters. The QString copies
        // them, as SQLite's buffer lasts only until the next step or conversion.
        QString s(p, sqlite3_column_bytes16(m_stmt, column) / qsizetype(sizeof(char16_t)));
        return isTextType(type) || type == adVariant ? QVariant(std::move(s)) : fromDatabase(QVariant(std::move(s)), type);
      }
      default: {  // SQLITE_BLOB
        const auto* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        // SQLite returns a null pointer for a blob of length zero. The empty but not null array
        // keeps it apart from SQL NULL.
        QByteArray b = p ? QByteArray(p, sqlite3_column_bytes(m_stmt, column)) : QByteArray("");
        return isBinaryType(type) || type == adVariant ? QVariant(std::move(b)) : fromDatabase(QVariant(std::move(b)), type);
      }
    }
  }

 private:
  void bind(int index, const QVariant& v) {
    int rc = SQLITE_OK;
    switch (v.metaType().id()) {
      case QMetaType::UnknownType: rc = sqlite3_bind_null(m_stmt, index); break;
      case QMetaType::Bool:
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
      case QMetaType::Long:
      case QMetaType::ULong:
        rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
        break;
      case QMetaType::Double: rc = sqlite3_bind_double(m_stmt, index, v.toDouble()); break;
      case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // An empty array is bound as a blob of length zero, so that it is stored as an empty value
        // and not as NULL.
        rc = b.isEmpty() ? sqlite3_bind_zeroblob(m_stmt, index, 0)
                         : sqlite3_bind_blob(m_stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
      }
      default: {
        const QString s = v.toString();
        // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because s is gone when
        // this block ends, before the statement is stepped.
        rc = sqlite3_bind_text16(m_stmt, index, s.utf16(), int(s.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
      }
    }
    if (rc != SQLITE_OK) fail();
  }

  void step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
      m_onRow = true;
    } else if (rc == SQLITE_DONE) {
      m_onRow = false;
    } else {
      fail();
    }
  }

  void finalize() {
    // Clearing the pointer afterwards makes a second call harmless, as when the destructor follows
    // an early release.
    if (m_stmt) sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
  }

  // Message and code are read first, because finalizing can change the error state of the database
  // handle. The statement is released before the raise, since control does not come back here.
  [[noreturn]] void fail(const QString& message = {}) {
    const QString text =
        message.isEmpty() ? QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(m_db))) : message;
    const QString code = QString::number(sqlite3_extended_errcode(m_db));
    finalize();
    m_onRow = false;
    m_conn.fail(QSqlError(QString(), text, QSqlError::StatementError, code), provider::DB_E_ERRORSINCOMMAND);
  }

  Connection& m_conn;
  // Borrowed from the Qt driver and not closed here. The statement has to be finalized before that
  // connection closes.
  sqlite3* m_db;
  sqlite3_stmt* m_stmt = nullptr;
  QList<Column> m_columns;
  bool m_hasRows = false;
  bool m_first = false;
  bool m_onRow = false;
  qint64 m_affected = 0;
};

}  // namespace

std::unique_ptr<RowSource> rowsOfQuery(Connection& connection, std::unique_ptr<QSqlQuery> query) {
  return std::make_unique<QueryRows>(connection, std::move(query));
}

// Uses only the text and values of the statement; a precondition is left to the caller.
std::unique_ptr<RowSource> runSqlite(Connection& connection, const Statement& statement) {
  const QVariant handle = connection.database().driver()->handle();
  // The type name is checked before the cast, because the variant's raw data may only be read as a
  // sqlite3* if it holds one. constData() points at the stored pointer, hence the extra
  // dereference.
  if (qstrcmp(handle.typeName(), "sqlite3*") != 0) raiseAdo(adErrInvalidConnection, "Connection");
  sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
  if (!db) raiseAdo(adErrInvalidConnection, "Connection");
  return std::make_unique<SqliteRows>(connection, db, statement);
}

}  // namespace qx::ado

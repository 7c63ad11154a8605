#pragma once
// The seam between the model store and a database engine. The store speaks to one
// SqlBackend per open encyclopedia: SQLite files through the SQLite library, server
// encyclopedias through their own backend. Statements are texts of the store with "?"
// parameters; the dialect says how the few engine-specific pieces are spelt.
#include "platform/engine/EngineError.h"
#include "platform/engine/sql/SqlDialect.h"
#include "platform/engine/sql/SqlValue.h"

#include <memory>

namespace qx::engine {

// One prepared statement. Bind, then step through rows; reset before binding again.
class SqlStatementImpl {
 public:
  virtual ~SqlStatementImpl() = default;
  // Binds parameter i (from 0).
  virtual void bind(int i, const SqlValue& v) = 0;
  // Advances: true when a row is ready, false at the end or on a failure (err set then).
  virtual bool step(Error* err) = 0;
  // Makes the statement ready for new bindings and releases what it reads.
  virtual void reset() = 0;
  virtual bool isNull(int column) const = 0;
  virtual qint64 integer(int column) const = 0;
  virtual QString text(int column) const = 0;
  virtual QByteArray blob(int column) const = 0;
  // The column as the value it holds (integer, text, bytes or null).
  virtual SqlValue value(int column) const = 0;
  // Rows changed by the last write statement.
  virtual qint64 changes() const = 0;
};

class SqlBackend {
 public:
  virtual ~SqlBackend() = default;
  virtual const SqlDialect& dialect() const = 0;
  // A prepared statement, or nullptr with err set.
  virtual std::unique_ptr<SqlStatementImpl> prepare(const QString& sql, Error* err) = 0;
  // Runs a statement without parameters or result rows (schema, transaction control).
  virtual bool execute(const QString& sql, Error* err) = 0;
  // The file or database the backend works on, for messages.
  virtual QString location() const = 0;
  virtual bool isReadOnly() const = 0;
  // The ado connection string that reaches the same database (for the shell's own reads).
  virtual QString connectionString() const = 0;
  // A mark of the database's content: it moves whenever the content may have changed since it
  // was last taken, by this connection (any write, committed or not, and any rollback) or by a
  // commit of another connection. -1 when the backend has no such mark: what was read from it
  // is then read again each time.
  virtual qint64 changeMark() { return -1; }

  // Server databases know which of their connections are still there: a connection's key
  // (0 when the backend cannot tell, as for files), and whether the connection of a key is
  // still working (1), gone (0) or unknown (-1).
  virtual qint64 sessionKey() const { return 0; }
  virtual int isSessionKeyAlive(qint64 key) {
    Q_UNUSED(key);
    return -1;
  }
};

}  // namespace qx::engine

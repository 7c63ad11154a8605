#pragma once
// One connection of the model store to one encyclopedia database, over a backend (SQLite
// file or server). Statements are constant texts of the store with "?" parameters; every
// value goes in bound. Prepared statements are kept per text and reused, so the store's
// frequent statements are parsed once per connection.
//
//   SqlQuery q = c.query(u"SELECT Name FROM Entity WHERE ddId = ? AND WID = ?"_s, {id, wid});
//   while (q.next()) names << q.text(0);
//   if (q.failed()) return fail(err, q.error());
//   c.exec(u"DELETE FROM Entity WHERE ddId = ?"_s, {id}, err);
#include "platform/engine/EngineError.h"
#include "platform/engine/sql/SqlBackend.h"

#include <QHash>
#include <QList>
#include <QVariant>

#include <initializer_list>
#include <memory>

namespace qx::engine {

class EncyConnection;

// The use of one prepared statement: bound on creation, stepped with next(), reset when it
// goes out of scope. Read the columns of the current row after next() returned true.
class SqlQuery {
 public:
  SqlQuery(SqlQuery&& other) noexcept;
  SqlQuery& operator=(SqlQuery&&) = delete;
  SqlQuery(const SqlQuery&) = delete;
  ~SqlQuery();

  // Advances to the next row; false at the end and on failure (then failed() is true).
  bool next();
  bool failed() const { return failed_; }
  const Error& error() const { return error_; }
  // Rows changed by a write statement that ran to its end.
  qint64 changes() const;

  bool isNull(int column) const { return impl_->isNull(column); }
  qint64 integer(int column) const { return impl_->integer(column); }
  qint32 int32(int column) const { return qint32(impl_->integer(column)); }
  QString text(int column) const { return impl_->text(column); }
  QByteArray blob(int column) const { return impl_->blob(column); }
  SqlValue value(int column) const { return impl_->value(column); }

 private:
  friend class EncyConnection;
  SqlQuery(SqlStatementImpl* impl, bool* inUse, std::unique_ptr<SqlStatementImpl> owned, Error prepareError);

  SqlStatementImpl* impl_ = nullptr;
  bool* inUse_ = nullptr;                       // the cache entry's flag, when cached
  std::unique_ptr<SqlStatementImpl> owned_;    // a statement of this use only
  bool failed_ = false;
  bool done_ = false;
  Error error_;
};

// Where the content of an open store stands: the open (each attach has its own number) and the
// backend's change mark. Two equal marks with a mark (valid()) see the same content.
struct StoreMark {
  quint64 open = 0;
  qint64 content = -1;
  bool valid() const { return open && content >= 0; }
  bool operator==(const StoreMark&) const = default;
};

class EncyConnection {
 public:
  EncyConnection();
  ~EncyConnection();
  EncyConnection(const EncyConnection&) = delete;
  EncyConnection& operator=(const EncyConnection&) = delete;

  // Takes over an open backend (closing what was there before).
  void attach(std::unique_ptr<SqlBackend> backend);
  void close();
  bool isOpen() const { return backend_ != nullptr; }

  const SqlDialect& dialect() const { return backend_->dialect(); }
  SqlBackend* backend() const { return backend_.get(); }
  // The file or database worked on (the absolute path of a file).
  QString path() const { return backend_ ? backend_->location() : QString(); }
  bool isReadOnly() const { return backend_ && backend_->isReadOnly(); }

  // A statement use with its parameters bound; step it with next().
  SqlQuery query(const QString& sql, std::initializer_list<SqlValue> values = {});
  SqlQuery query(const QString& sql, const QList<SqlValue>& values);
  // Runs a statement to its end; changes (may be null) receives the rows it changed.
  bool exec(const QString& sql, std::initializer_list<SqlValue> values = {}, Error* err = nullptr,
            qint64* changes = nullptr);
  bool exec(const QString& sql, const QList<SqlValue>& values, Error* err = nullptr, qint64* changes = nullptr);
  // Runs one constant statement without parameters (pragmas, transaction control, schema).
  bool run(const QString& sql, Error* err = nullptr) const;
  // First column of the first row (int, text, bytes or null), or an invalid QVariant with err
  // set when the statement fails or gives no row.
  QVariant value(const QString& sql, std::initializer_list<SqlValue> values = {}, Error* err = nullptr);

  // Nesting depth of open change brackets (kept by EncyTransaction).
  int& transactionDepth() { return depth_; }
  // Counts the brackets rolled back on this connection, so that state kept in memory about
  // rows written inside a bracket (reserved ids) can tell it may be gone.
  quint64 rollbackCount() const { return rollbacks_; }
  void noteRollback() { ++rollbacks_; }
  // The store's mark now (not valid() when closed or when the backend has no mark).
  StoreMark changeMark() const;

 private:
  SqlQuery makeQuery(const QString& sql);

  struct Cached {
    std::unique_ptr<SqlStatementImpl> impl;
    bool inUse = false;
  };
  std::unique_ptr<SqlBackend> backend_;
  QHash<QString, Cached*> cache_;
  int depth_ = 0;
  quint64 rollbacks_ = 0;
  quint64 open_ = 0;
};

}  // namespace qx::engine

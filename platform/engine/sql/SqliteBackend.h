#pragma once
// The model store's backend for encyclopedia files: the SQLite library, one connection per
// open encyclopedia, used from the thread that opened it. Files are opened with foreign keys
// on and full synchronisation of commits; read-only opens cannot write at all.
#include "platform/engine/sql/SqlBackend.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qx::engine {

class SqliteBackend final : public SqlBackend {
 public:
  enum OpenMode { OpenExisting, CreateNew, OpenReadOnly };

  // Opens the database file; nullptr with err set when SQLite cannot. A file that is not an
  // SQLite database shows up at the first statement, not here.
  static std::unique_ptr<SqliteBackend> open(const QString& path, OpenMode mode, Error* err);
  ~SqliteBackend() override;

  const SqlDialect& dialect() const override { return dialect_; }
  std::unique_ptr<SqlStatementImpl> prepare(const QString& sql, Error* err) override;
  bool execute(const QString& sql, Error* err) override;
  QString location() const override { return path_; }
  // "Provider=SQLite;Data Source=<file>" (with "Mode=Read" for a read-only open).
  QString connectionString() const override;
  bool isReadOnly() const override { return readOnly_; }
  // Other connections' commits move SQLite's data_version; this connection's own writes (rows,
  // schema, transaction control) are counted here.
  qint64 changeMark() override;
  // Counts one write of this connection (a statement that may change the database).
  void noteWrite() { ++ownWrites_; }

  sqlite3* handle() const { return db_; }

 private:
  SqliteBackend(sqlite3* db, const QString& path, bool readOnly);

  sqlite3* db_;
  QString path_;
  bool readOnly_;
  quint64 ownWrites_ = 0;
  sqlite3_stmt* dataVersion_ = nullptr;
  SqlDialect dialect_{SqlDialect::SQLite};
};

// The error of the last failed call on a connection, as a store error.
Error sqliteError(sqlite3* db, const QString& context = {});

}  // namespace qx::engine

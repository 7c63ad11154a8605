#pragma once
// The model store's backend for server encyclopedias: one PostgreSQL database, reached through
// the ado layer's connection (its connection strings, providers and sign-in), one connection
// per open encyclopedia. Store statements are prepared on the server and their values bound;
// schema and transaction statements run as they are.
//
// PostgreSQL refuses every statement of a transaction after one failed, until the transaction
// or the enclosing savepoint is rolled back, and a COMMIT of such a transaction quietly rolls
// it back. The backend keeps track: statements after a failure report that failure, and the
// COMMIT fails with it, so a change is never reported as saved when it was not.
//
// Each writing connection holds an advisory lock keyed by its server process for as long as it
// lives; whether the connection behind an item lock still works is read from the server's lock
// table, whichever machine the other client runs on.
#include "platform/engine/sql/SqlBackend.h"

namespace qx::engine {

class PgBackend final : public SqlBackend {
 public:
  // Connects with an ado connection string naming a PostgreSQL database (any of the server
  // providers the ado layer maps to PostgreSQL); nullptr with err set when it cannot.
  static std::unique_ptr<PgBackend> open(const QString& connectionString, bool readOnly, Error* err);
  ~PgBackend() override;

  const SqlDialect& dialect() const override { return dialect_; }
  std::unique_ptr<SqlStatementImpl> prepare(const QString& sql, Error* err) override;
  bool execute(const QString& sql, Error* err) override;
  // "<database> on <server>".
  QString location() const override;
  bool isReadOnly() const override { return readOnly_; }
  // The string the connection was opened with, without its password unless it asked to keep it
  // ("Persist Security Info").
  QString connectionString() const override;
  // The server process of this connection.
  qint64 sessionKey() const override { return sessionKey_; }
  int isSessionKeyAlive(qint64 key) override;

  struct Impl;

 private:
  PgBackend(std::unique_ptr<Impl> impl, bool readOnly);

  std::unique_ptr<Impl> d_;
  bool readOnly_;
  qint64 sessionKey_ = 0;
  SqlDialect dialect_{SqlDialect::PostgreSQL};
};

}  // namespace qx::engine

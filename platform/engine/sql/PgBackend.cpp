/*
 * Runs the model store's statements on a PostgreSQL connection that the ado layer opens, using
 * Qt's SQL classes. A statement's first words decide its kind; Impl::run then executes it and
 * updates the flags that say whether a transaction is open and whether a failure has spoilt it.
 * Prepared statements and direct execution share one Impl, so a failure in either makes a later
 * COMMIT fail. Opening connects, checks the provider, applies session settings and, for a writing
 * connection, takes an advisory lock on the server process id, which the liveness query looks for
 * in pg_locks.
 */
#include "platform/engine/sql/PgBackend.h"

#include "platform/com/ComError.h"
#include "platform/engine/EncySchema.h"
#include "platform/ado/Connection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace qx::engine {
namespace {

// Transaction statements: the backend follows them to know when a transaction is open and
// whether a failure has spoilt it.
enum class Control { None, Begin, Commit, Rollback, RollbackTo, Other };

// kindOf sets exactly one of the two: a preparable statement has Control::None, and everything
// else has a control value and runs as plain text.
struct Kind {
  bool preparable = false;  // a statement the server can prepare (with "?" parameters)
  Control control = Control::None;
};

// Looks at the first two words only, so the text must begin with its keyword. "rollback to sp1"
// splits into ROLLBACK, TO, SP1 and gives RollbackTo; a bare "ROLLBACK" leaves second empty and
// gives Rollback.
Kind kindOf(const QString& sql) {
  const QStringList words = sql.simplified().left(40).toUpper().split(QLatin1Char(' '));
  const QString first = words.value(0);
  const QString second = words.value(1);
  Kind k;
  if (first == QLatin1String("SELECT") || first == QLatin1String("INSERT") || first == QLatin1String("UPDATE") ||
      first == QLatin1String("DELETE") || first == QLatin1String("WITH") || first == QLatin1String("VALUES")) {
    k.preparable = true;
  } else if (first == QLatin1String("BEGIN") || first == QLatin1String("START")) {
    k.control = Control::Begin;
  } else if (first == QLatin1String("COMMIT") || first == QLatin1String("END")) {
    k.control = Control::Commit;
  } else if (first == QLatin1String("ROLLBACK") || first == QLatin1String("ABORT")) {
    k.control = second == QLatin1String("TO") ? Control::RollbackTo : Control::Rollback;
  } else {
    k.control = Control::Other;  // schema, savepoints, settings
  }
  return k;
}

// SQLSTATE of the statement refused because an earlier one spoilt the transaction.
const QString kInFailedTransaction = QStringLiteral("25P02");

// Class 23 is matched by prefix because its codes are all integrity violations, such as 23505 for
// a duplicate key. A serialization failure, a deadlock and a lock timeout become Busy, since the
// same work may succeed when tried again.
Error errorOf(const QSqlError& e, const QString& sql) {
  const QString state = e.nativeErrorCode();
  ErrorCode code = ErrorCode::Database;
  if (state.startsWith(QLatin1String("23"))) code = ErrorCode::Constraint;
  else if (state == QLatin1String("40001") || state == QLatin1String("40P01") || state == QLatin1String("55P03"))
    code = ErrorCode::Busy;
  else if (state == QLatin1String("25006")) code = ErrorCode::ReadOnly;
  QString text = e.databaseText().trimmed();
  if (text.isEmpty()) text = e.text().trimmed();
  if (text.isEmpty()) text = QStringLiteral("The server gave no reason");
  text += state.isEmpty() ? QStringLiteral(" (PostgreSQL)") : QStringLiteral(" (PostgreSQL %1)").arg(state);
  // Quotes the statement text with its "?" marks, so bound values do not show up in messages.
  if (!sql.isEmpty()) text += QStringLiteral(" in: ") + sql.simplified().left(200);
  return Error{code, text, 0};
}

// A Null value leaves the switch and returns an invalid QVariant, which Qt binds as SQL NULL.
QVariant bindable(const SqlValue& v) {
  switch (v.kind()) {
    case SqlValue::Integer: return QVariant(v.integer());
    case SqlValue::Text: return QVariant(v.text());
    case SqlValue::Blob: return QVariant(v.blob());
    case SqlValue::Null: break;
  }
  return QVariant();
}

}  // namespace

struct PgBackend::Impl {
  com::Ptr<ado::Connection> connection;
  QSqlDatabase db;
  bool inTransaction = false;
  // Set only while inTransaction is true; cleared by a new BEGIN, a COMMIT, a ROLLBACK or a return
  // to a savepoint.
  bool spoilt = false;  // a statement of the open transaction failed
  Error spoiler;        // ... with this error
  // Prepared by the first isSessionKeyAlive call that needs the server, then kept for later calls.
  std::optional<QSqlQuery> aliveQuery;

  // Runs a statement (prepared: with its bound values) and follows the transaction state.
  bool run(QSqlQuery& q, bool prepared, const QString& sql, Control control, Error* err) {
    if (control == Control::Commit && spoilt) {
      // COMMIT would end the spoilt transaction as a rollback and answer success.
      QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
      inTransaction = spoilt = false;
      // The caller gets the code of the first failure, for example Constraint, and the flags are
      // already clear for the next BEGIN.
      return fail(err, spoiler.code, QStringLiteral("The change was not saved: %1").arg(spoiler.message));
    }
    const bool ok = prepared ? q.exec() : q.exec(sql);
    // Cleared before ok is looked at: a COMMIT the server refuses, say for a deferred constraint,
    // has ended the transaction too. noteFailure then finds none open and marks nothing as spoilt.
    if (control == Control::Commit || control == Control::Rollback) inTransaction = spoilt = false;
    if (!ok) return noteFailure(q.lastError(), sql, err);
    if (control == Control::Begin) {
      inTransaction = true;
      spoilt = false;
    } else if (control == Control::RollbackTo) {
      spoilt = false;  // back to the savepoint: the transaction works again
    }
    return true;
  }

  // Keeps the first failure of a transaction and repeats it for the statements refused after it.
  // If an INSERT fails with 23505, spoiler holds a Constraint error; a SELECT that then fails with
  // 25P02 reports Constraint and the INSERT's message instead of a general Database error. Outside
  // a transaction the error is passed on unchanged.
  bool noteFailure(const QSqlError& e, const QString& sql, Error* err) {
    Error error = errorOf(e, sql);
    if (spoilt && e.nativeErrorCode() == kInFailedTransaction) {
      error = Error{spoiler.code, QStringLiteral("Not run after an earlier failure of the change: %1").arg(spoiler.message), 0};
    } else if (inTransaction && !spoilt) {
      spoilt = true;
      spoiler = error;
    }
    return fail(err, error);
  }
};

namespace {

class PgStatement final : public SqlStatementImpl {
 public:
  PgStatement(PgBackend::Impl* d, QString sql, Kind kind) : d_(d), query_(d->db), sql_(std::move(sql)), kind_(kind) {}

  bool prepare(Error* err) {
    if (!kind_.preparable) return true;
    if (query_.prepare(sql_)) return true;
    // A statement the server refuses to prepare spoils an open transaction just as a failed
    // execution does, so it is recorded the same way.
    return d_->noteFailure(query_.lastError(), sql_, err);
  }

  void bind(int i, const SqlValue& v) override {
    // The server's texts cannot hold a NUL character: refused here, before anything is sent.
    if (v.kind() == SqlValue::Text && v.text().contains(QChar(0))) nulText_ = true;
    // Other kinds run as plain text and have no parameters to receive a value.
    if (kind_.preparable) query_.bindValue(i, bindable(v));
  }

  // The first call executes, later calls only fetch. A write returns false at once with changes_
  // filled in, so false alone does not mean failure: the caller has to look at err.
  bool step(Error* err) override {
    if (!executed_) {
      // Set before anything can fail, so stepping again after a failure does not send the
      // statement twice.
      executed_ = true;
      if (nulText_)
        return fail(err, ErrorCode::InvalidValue, QStringLiteral("A text with a NUL character cannot be stored on the server."));
      if (!d_->run(query_, kind_.preparable, sql_, kind_.control, err)) return false;
      // Qt reports -1 when the number of rows is unknown; qMax turns that into 0.
      changes_ = query_.isSelect() ? 0 : qMax(0, query_.numRowsAffected());
      if (!query_.isSelect()) return false;
    }
    return query_.next();
  }

  // Gives up the result but keeps the statement prepared, so the next step executes it again
  // without another prepare.
  void reset() override {
    query_.finish();
    executed_ = false;
    nulText_ = false;
  }

  bool isNull(int c) const override { return query_.isNull(c); }
  qint64 integer(int c) const override { return query_.value(c).toLongLong(); }
  QString text(int c) const override {
    const QVariant v = query_.value(c);
    if (v.isNull()) return QString();
    const QString s = v.toString();
    // An empty text must not come back as a null QString, because SqlValue turns a null QString
    // into Null and the difference between '' and NULL would be lost. blob does the same for
    // bytes.
    return s.isNull() ? QString(QLatin1String("")) : s;
  }
  QByteArray blob(int c) const override {
    const QVariant v = query_.value(c);
    if (v.isNull()) return QByteArray();
    const QByteArray b = v.toByteArray();
    return b.isNull() ? QByteArray("", 0) : b;
  }
  SqlValue value(int c) const override {
    const QVariant v = query_.value(c);
    // Tested before the type, because a NULL column still carries the type of its column.
    if (v.isNull()) return SqlValue();
    switch (v.metaType().id()) {
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
      case QMetaType::Short:
      case QMetaType::UShort:
      case QMetaType::Bool: return SqlValue(v.toLongLong());
      case QMetaType::QByteArray: return SqlValue(blob(c));
      // Types without a case of their own, such as floating-point numbers and dates, are returned
      // as text.
      default: return SqlValue(text(c));
    }
  }
  qint64 changes() const override { return changes_; }

 private:
  // Not owned: the backend must outlive its statements.
  PgBackend::Impl* d_;
  QSqlQuery query_;
  QString sql_;
  Kind kind_;
  bool executed_ = false;
  bool nulText_ = false;
  qint64 changes_ = 0;
};

}  // namespace

PgBackend::PgBackend(std::unique_ptr<Impl> impl, bool readOnly) : d_(std::move(impl)), readOnly_(readOnly) {}

PgBackend::~PgBackend() {
  // The query goes before the database handle it was made from, and both go before the connection,
  // so nothing here still uses the database when the connection ends.
  d_->aliveQuery.reset();
  d_->db = QSqlDatabase();
  d_->connection.reset();  // closes the connection (an open transaction is rolled back)
}

std::unique_ptr<PgBackend> PgBackend::open(const QString& connectionString, bool readOnly, Error* err) {
  auto d = std::make_unique<Impl>();
  try {
    d->connection = ado::Connection::open(connectionString);
  } catch (const com::ComError& e) {
    // The server names no code when it refuses a connection; its message tells a database that
    // is not there (an encyclopedia that does not exist) from the other failures.
    const bool missing = e.description().contains(QLatin1String("does not exist"));
    fail(err, missing ? ErrorCode::FileMissing : ErrorCode::Io,
         QStringLiteral("Cannot connect to the server database: %1").arg(e.description()));
    return nullptr;
  }
  // The kind is read from the open connection, so this check can only come after connecting.
  if (d->connection->providerKind() != ado::ProviderKind::PostgreSQL) {
    fail(err, ErrorCode::NotAnEncyclopedia, QStringLiteral("The connection string does not name a server database."));
    return nullptr;
  }
  d->db = d->connection->database();
  // d is empty from here on. An early return destroys the backend, whose destructor closes the
  // connection.
  std::unique_ptr<PgBackend> backend(new PgBackend(std::move(d), readOnly));
  // Session settings: quiet notices, and a lock wait as long as a file's busy wait. A read-only
  // open cannot write even by mistake: the server refuses it too.
  QStringList settings = {QStringLiteral("SET client_min_messages = error"), QStringLiteral("SET lock_timeout = '5s'")};
  if (readOnly) settings << QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
  for (const QString& s : settings)
    if (!backend->execute(s, err)) return nullptr;
  QSqlQuery q(backend->d_->db);
  if (!q.exec(QStringLiteral("SELECT pg_backend_pid()")) || !q.next()) {
    fail(err, errorOf(q.lastError(), QStringLiteral("SELECT pg_backend_pid()")));
    return nullptr;
  }
  const qint64 pid = q.value(0).toLongLong();
  // The two-key lock appears in pg_locks with the application id as classid, the process id as
  // objid and objsubid 2, which is what isSessionKeyAlive searches for. A read-only connection
  // takes no lock and keeps the key 0.
  if (!readOnly) {
    // Held until the connection ends, however it ends: other clients read it as "working".
    bool locked = q.prepare(QStringLiteral("SELECT pg_advisory_lock(%1, ?)").arg(schema::kApplicationId));
    if (locked) {
      q.bindValue(0, pid);
      locked = q.exec();
    }
    if (!locked) {
      fail(err, errorOf(q.lastError(), QStringLiteral("SELECT pg_advisory_lock")));
      return nullptr;
    }
    // Set only after the lock is granted, so other clients can find any key handed out here.
    backend->sessionKey_ = pid;
  }
  return backend;
}

// Text that is not preparable still yields a statement; its errors appear at the first step.
std::unique_ptr<SqlStatementImpl> PgBackend::prepare(const QString& sql, Error* err) {
  auto statement = std::make_unique<PgStatement>(d_.get(), sql, kindOf(sql));
  if (!statement->prepare(err)) return nullptr;
  return statement;
}

// Goes through run, so BEGIN, COMMIT and savepoint statements sent this way keep the transaction
// flags right.
bool PgBackend::execute(const QString& sql, Error* err) {
  QSqlQuery q(d_->db);
  return d_->run(q, false, sql, kindOf(sql).control, err);
}

QString PgBackend::location() const {
  const QString server = d_->db.hostName().isEmpty() ? QStringLiteral("the local server") : d_->db.hostName();
  return QStringLiteral("%1 on %2").arg(d_->db.databaseName(), server);
}

QString PgBackend::connectionString() const { return d_->connection->ConnectionString(); }

int PgBackend::isSessionKeyAlive(qint64 key) {
  // 0 is the key of a connection without a lock, so nothing can be said about it.
  if (key <= 0) return -1;
  if (key == sessionKey_) return 1;
  // pg_locks covers the whole server while advisory locks belong to one database, hence the
  // condition on the current database.
  if (!d_->aliveQuery) {
    d_->aliveQuery.emplace(d_->db);
    const QString sql = QStringLiteral(
                            "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted AND objsubid = 2 AND "
                            "database = (SELECT oid FROM pg_database WHERE datname = current_database()) AND "
                            "classid = %1 AND objid = ?")
                            .arg(schema::kApplicationId);
    if (!d_->aliveQuery->prepare(sql)) {
      Error ignored;
      // The error is dropped for the caller but still recorded: inside an open transaction this
      // failure spoils the transaction, and COMMIT has to know.
      d_->noteFailure(d_->aliveQuery->lastError(), sql, &ignored);
      d_->aliveQuery.reset();
      return -1;
    }
  }
  QSqlQuery& q = *d_->aliveQuery;
  q.bindValue(0, key);
  Error ignored;
  // In a transaction that is already spoilt the server refuses this query as well, and the answer
  // is -1, not 0. The text passed here serves only error messages; the prepared query is what
  // runs.
  if (!d_->run(q, true, QStringLiteral("SELECT count(*) FROM pg_locks"), Control::None, &ignored) || !q.next()) return -1;
  const int alive = q.value(0).toLongLong() > 0 ? 1 : 0;
  q.finish();
  return alive;
}

}  // namespace qx::engine

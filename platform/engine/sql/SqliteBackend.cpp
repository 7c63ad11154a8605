/*
 * Runs the model store's statements on one SQLite file through the SQLite C interface. Opening
 * sets up the handle first and then wraps it in a backend; prepare hands out statements that point
 * back to that backend. A step of a writing statement and every execute call noteWrite before
 * SQLite runs, so a write that fails is noted too. Errors are built from the handle's last error,
 * so they have to be read before another call on the handle replaces it.
 */
#include "platform/engine/sql/SqliteBackend.h"

#include "platform/ado/ConnectString.h"

#include <QFile>

#include <sqlite3.h>

namespace qx::engine {
namespace {

// The low byte of an extended result code is the primary code: 2067, a unique violation, gives
// 2067 & 0xff = 19, which is SQLITE_CONSTRAINT.
ErrorCode codeOf(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return ErrorCode::Busy;
    case SQLITE_CONSTRAINT: return ErrorCode::Constraint;
    case SQLITE_READONLY: return ErrorCode::ReadOnly;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return ErrorCode::NotAnEncyclopedia;
    case SQLITE_CANTOPEN: return ErrorCode::Io;
    default: return ErrorCode::Database;
  }
}

class SqliteStatement final : public SqlStatementImpl {
 public:
  SqliteStatement(SqliteBackend* backend, sqlite3_stmt* stmt)
      : backend_(backend), db_(backend->handle()), stmt_(stmt), writes_(!sqlite3_stmt_readonly(stmt)) {}
  ~SqliteStatement() override { sqlite3_finalize(stmt_); }

  // SQLite counts parameters from 1, hence i + 1. SQLITE_TRANSIENT makes it copy the bytes, so v
  // may go away after the call.
  void bind(int i, const SqlValue& v) override {
    switch (v.kind()) {
      case SqlValue::Null: sqlite3_bind_null(stmt_, i + 1); break;
      case SqlValue::Integer: sqlite3_bind_int64(stmt_, i + 1, v.integer()); break;
      case SqlValue::Text:
        // The length is in bytes, two for each UTF-16 unit: a text of 3 units passes 6.
        sqlite3_bind_text16(stmt_, i + 1, v.text().utf16(), int(v.text().size() * 2), SQLITE_TRANSIENT);
        break;
      case SqlValue::Blob:
        sqlite3_bind_blob(stmt_, i + 1, v.blob().constData(), int(v.blob().size()), SQLITE_TRANSIENT);
        break;
    }
  }

  bool step(Error* err) override {
    if (writes_) backend_->noteWrite();
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
      // Meaningful after a write only: a SELECT leaves the connection's counter at the value of an
      // earlier write.
      changes_ = sqlite3_changes64(db_);
      return false;
    }
    if (err) *err = sqliteError(db_, QString::fromUtf8(sqlite3_sql(stmt_)));
    // Ends the failed run so that it holds no locks; the error is already taken from the handle.
    sqlite3_reset(stmt_);
    return false;
  }

  void reset() override {
    sqlite3_reset(stmt_);
    // sqlite3_reset alone keeps the old values; after this, a parameter that is not bound again is
    // NULL.
    sqlite3_clear_bindings(stmt_);
  }

  bool isNull(int c) const override { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
  qint64 integer(int c) const override { return sqlite3_column_int64(stmt_, c); }
  QString text(int c) const override {
    // The file keeps text as UTF-8: plain ASCII is taken as it is (one copy, no conversion in
    // SQLite); anything else goes through SQLite's own UTF-16 conversion, which reads every
    // stored byte sequence back as it was written.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
    if (!bytes) return QString();
    // Asked after sqlite3_column_text, because the length refers to the form the last conversion
    // produced.
    const int n = sqlite3_column_bytes(stmt_, c);
    int i = 0;
    while (i < n && uchar(bytes[i]) < 0x80) ++i;
    if (i == n && n > 0) return QString::fromLatin1(bytes, n);
    const void* p = sqlite3_column_text16(stmt_, c);
    if (!p) return QString();
    // The size is in bytes, so 10 bytes are 5 UTF-16 units.
    return QString::fromUtf16(static_cast<const char16_t*>(p), sqlite3_column_bytes16(stmt_, c) / 2);
  }
  QByteArray blob(int c) const override {
    const void* p = sqlite3_column_blob(stmt_, c);
    const int n = sqlite3_column_bytes(stmt_, c);
    // SQLite returns a null pointer for a zero-length blob as well as for NULL; the column type
    // tells them apart.
    if (!p) return sqlite3_column_type(stmt_, c) == SQLITE_NULL ? QByteArray() : QByteArray("", 0);
    return QByteArray(static_cast<const char*>(p), n);
  }
  SqlValue value(int c) const override {
    switch (sqlite3_column_type(stmt_, c)) {
      case SQLITE_NULL: return SqlValue();
      case SQLITE_INTEGER: return SqlValue(qint64(sqlite3_column_int64(stmt_, c)));
      case SQLITE_BLOB: return SqlValue(blob(c));
      // Floating-point columns arrive here too and are returned as text.
      default: return SqlValue(text(c));
    }
  }
  qint64 changes() const override { return changes_; }

 private:
  SqliteBackend* backend_;
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  bool writes_;
  qint64 changes_ = 0;
};

}  // namespace

Error sqliteError(sqlite3* db, const QString& context) {
  const int rc = sqlite3_extended_errcode(db);
  QString text = QString::fromUtf8(sqlite3_errmsg(db));
  text += QStringLiteral(" (SQLite %1)").arg(rc);
  if (!context.isEmpty()) text += QStringLiteral(" in: ") + context.simplified().left(200);
  return Error{codeOf(rc), text, 0};
}

SqliteBackend::SqliteBackend(sqlite3* db, const QString& path, bool readOnly)
    : db_(db), path_(path), readOnly_(readOnly) {}

SqliteBackend::~SqliteBackend() {
  // Both calls accept null, so this works when changeMark was never used. sqlite3_close_v2 puts
  // off the real close until the last statement is finalized, so a statement may be destroyed
  // after the backend, but not stepped.
  sqlite3_finalize(dataVersion_);
  sqlite3_close_v2(db_);
}

qint64 SqliteBackend::changeMark() {
  if (!dataVersion_ && sqlite3_prepare_v3(db_, "PRAGMA data_version", -1, SQLITE_PREPARE_PERSISTENT, &dataVersion_, nullptr) != SQLITE_OK)
    return -1;
  const int rc = sqlite3_step(dataVersion_);
  const qint64 version = rc == SQLITE_ROW ? sqlite3_column_int64(dataVersion_, 0) : -1;
  sqlite3_reset(dataVersion_);
  if (version < 0) return -1;
  return (version << 32) + qint64(ownWrites_ + quint64(sqlite3_total_changes64(db_)));
}

std::unique_ptr<SqliteBackend> SqliteBackend::open(const QString& path, OpenMode mode, Error* err) {
  int flags = SQLITE_OPEN_NOMUTEX;
  flags |= mode == OpenReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (mode == CreateNew) flags |= SQLITE_OPEN_CREATE;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still returns a handle, which carries the message and has to be
    // closed; it is null only when memory ran out.
    Error e = db ? sqliteError(db) : Error{ErrorCode::Io, QStringLiteral("out of memory"), 0};
    e.message = QStringLiteral("Cannot open \"%1\": %2").arg(path, e.message);
    sqlite3_close_v2(db);
    if (err) *err = e;
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  // An encyclopedia file may come from anyone: SQL may not write its schema or shadow tables
  // (defensive mode), and the views, triggers and defaults of its schema may call no function
  // with side effects (an untrusted schema).
  int defensive = 0, trusted = 1;
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &trusted);
  // The variables start at the refusing values 0 and 1. An SQLite that does not know these options
  // leaves them alone, and the open fails here.
  if (defensive != 1 || trusted != 0) {
    if (err) *err = Error{ErrorCode::Io, QStringLiteral("Cannot open \"%1\" safely: this SQLite has no defensive mode.").arg(path), 0};
    sqlite3_close_v2(db);
    return nullptr;
  }
  // Milliseconds: a locked file is waited for up to 5 seconds before Busy is reported.
  sqlite3_busy_timeout(db, 5000);
  std::unique_ptr<SqliteBackend> backend(new SqliteBackend(db, path, mode == OpenReadOnly));
  // Connection settings only: none of them reads or writes the file. Savepoints keep their
  // undo pages in memory; a larger page cache keeps big batches from spilling early.
  for (const char* pragma : {"PRAGMA foreign_keys = ON", "PRAGMA synchronous = FULL", "PRAGMA temp_store = MEMORY",
                             "PRAGMA cache_size = -32768"}) {
    // A negative cache_size counts KiB, so -32768 asks for 32 MiB whatever the page size.
    if (!backend->execute(QString::fromUtf8(pragma), err)) return nullptr;
  }
  return backend;
}

std::unique_ptr<SqlStatementImpl> SqliteBackend::prepare(const QString& sql, Error* err) {
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare16_v3(db_, sql.utf16(), int(sql.size() * 2), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  // SQLite reports success without a statement for text that holds only blanks or comments; that
  // is refused as well.
  if (rc != SQLITE_OK || !stmt) {
    if (err) *err = sqliteError(db_, sql);
    sqlite3_finalize(stmt);
    return nullptr;
  }
  return std::make_unique<SqliteStatement>(this, stmt);
}

QString SqliteBackend::connectionString() const {
  qx::ado::ConnectString cs;
  cs.set(QStringLiteral("Provider"), QStringLiteral("SQLite"));
  cs.set(QStringLiteral("Data Source"), path_);
  if (readOnly_) cs.set(QStringLiteral("Mode"), QStringLiteral("Read"));
  return cs.toString();
}

bool SqliteBackend::execute(const QString& sql, Error* err) {
  noteWrite();
  const QByteArray utf8 = sql.toUtf8();
  if (sqlite3_exec(db_, utf8.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    if (err) *err = sqliteError(db_, sql);
    return false;
  }
  return true;
}

}  // namespace qx::engine

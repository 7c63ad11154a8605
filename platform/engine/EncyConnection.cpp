/*
 * Lends prepared statements to short-lived SqlQuery objects: makeQuery() finds or prepares one,
 * query() binds the values, next() steps it, and the destructor hands it back. A cached statement
 * serves one SqlQuery at a time. Since a SqlQuery points into the connection's cache, it must be
 * gone before close() or attach() runs.
 */
#include "platform/engine/EncyConnection.h"

namespace qx::engine {

// ---- SqlQuery -------------------------------------------------------------------------------

SqlQuery::SqlQuery(SqlStatementImpl* impl, bool* inUse, std::unique_ptr<SqlStatementImpl> owned, Error prepareError)
    : impl_(impl), inUse_(inUse), owned_(std::move(owned)), failed_(impl == nullptr), done_(impl == nullptr),
      error_(std::move(prepareError)) {}

// The source loses both pointers, so its destructor neither resets the statement nor clears the
// flag while the new object still uses them.
SqlQuery::SqlQuery(SqlQuery&& o) noexcept
    : impl_(std::exchange(o.impl_, nullptr)), inUse_(std::exchange(o.inUse_, nullptr)), owned_(std::move(o.owned_)),
      failed_(o.failed_), done_(o.done_), error_(std::move(o.error_)) {}

SqlQuery::~SqlQuery() {
  // Reset comes before the flag is cleared, so the next borrower gets a rewound statement. A
  // statement in owned_ is still alive here, because members are destroyed after this body.
  if (impl_) impl_->reset();
  if (inUse_) *inUse_ = false;
}

bool SqlQuery::next() {
  if (done_) return false;
  if (impl_->step(&error_)) return true;
  done_ = true;
  // step() returns false both at the end and on failure; only the error code tells them apart.
  failed_ = error_.code != ErrorCode::None;
  return false;
}

qint64 SqlQuery::changes() const { return impl_ ? impl_->changes() : 0; }

// ---- EncyConnection -------------------------------------------------------------------------

EncyConnection::EncyConnection() = default;

EncyConnection::~EncyConnection() { close(); }

void EncyConnection::attach(std::unique_ptr<SqlBackend> backend) {
  close();
  backend_ = std::move(backend);
  // Shared by all connections and counted from 1, so marks from two attaches differ even when
  // their content numbers match, and 0 means never attached.
  static quint64 opens = 0;
  open_ = ++opens;
}

StoreMark EncyConnection::changeMark() const {
  if (!backend_) return {};
  // With a backend mark of 7 and 2 rollbacks the content is 9; a negative mark stays -1, whatever
  // the rollback count.
  const qint64 content = backend_->changeMark();
  // A rolled-back bracket takes rows back: what was read inside it is gone.
  return {open_, content < 0 ? -1 : content + qint64(rollbacks_)};
}

void EncyConnection::close() {
  // Statements first: a backend may only close once its statements are gone.
  for (Cached* c : std::as_const(cache_)) delete c;
  cache_.clear();
  backend_.reset();
  depth_ = 0;
}

SqlQuery EncyConnection::makeQuery(const QString& sql) {
  if (!backend_) return SqlQuery(nullptr, nullptr, nullptr, Error{ErrorCode::NoEncyclopedia, QStringLiteral("The encyclopedia is closed."), 0});
  // Entries live on the heap, so the pointer to inUse stays good when the hash grows. After a
  // failed prepare the entry remains without a statement, and the next call tries again.
  Cached*& entry = cache_[sql];
  if (!entry) entry = new Cached;
  Error err;
  if (!entry->impl) {
    entry->impl = backend_->prepare(sql, &err);
    if (!entry->impl) return SqlQuery(nullptr, nullptr, nullptr, err);
  }
  if (!entry->inUse) {
    entry->inUse = true;
    return SqlQuery(entry->impl.get(), &entry->inUse, nullptr, Error{});
  }
  // The same text is still being read further up the stack: this use gets its own statement.
  std::unique_ptr<SqlStatementImpl> own = backend_->prepare(sql, &err);
  if (!own) return SqlQuery(nullptr, nullptr, nullptr, err);
  SqlStatementImpl* raw = own.get();
  return SqlQuery(raw, nullptr, std::move(own), Error{});
}

SqlQuery EncyConnection::query(const QString& sql, std::initializer_list<SqlValue> values) {
  SqlQuery q = makeQuery(sql);
  if (q.impl_) {
    int i = 0;
    for (const SqlValue& v : values) q.impl_->bind(i++, v);
  }
  return q;
}

SqlQuery EncyConnection::query(const QString& sql, const QList<SqlValue>& values) {
  SqlQuery q = makeQuery(sql);
  if (q.impl_) {
    int i = 0;
    for (const SqlValue& v : values) q.impl_->bind(i++, v);
  }
  return q;
}

bool EncyConnection::exec(const QString& sql, std::initializer_list<SqlValue> values, Error* err, qint64* changes) {
  SqlQuery q = query(sql, values);
  while (q.next()) {
  }
  if (q.failed()) return fail(err, q.error());
  if (changes) *changes = q.changes();
  return true;
}

bool EncyConnection::exec(const QString& sql, const QList<SqlValue>& values, Error* err, qint64* changes) {
  SqlQuery q = query(sql, values);
  while (q.next()) {
  }
  if (q.failed()) return fail(err, q.error());
  if (changes) *changes = q.changes();
  return true;
}

bool EncyConnection::run(const QString& sql, Error* err) const {
  if (!backend_) return fail(err, ErrorCode::NoEncyclopedia, QStringLiteral("The encyclopedia is closed."));
  return backend_->execute(sql, err);
}

QVariant EncyConnection::value(const QString& sql, std::initializer_list<SqlValue> values, Error* err) {
  SqlQuery q = query(sql, values);
  if (!q.next()) {
    if (q.failed()) fail(err, q.error());
    else fail(err, ErrorCode::Database, QStringLiteral("No result from: %1").arg(sql));
    return {};
  }
  const SqlValue v = q.impl_->value(0);
  switch (v.kind()) {
    // An SQL NULL becomes a valid QVariant holding a null string, so isValid() still separates it
    // from a failure or a missing row.
    case SqlValue::Null: return QVariant(QMetaType::fromType<QString>());
    case SqlValue::Integer: return QVariant(v.integer());
    case SqlValue::Blob: return QVariant(v.blob());
    default: return QVariant(v.text());
  }
}

}  // namespace qx::engine

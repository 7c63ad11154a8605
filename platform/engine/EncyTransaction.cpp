/*
 * Maps nested brackets onto one transaction plus numbered savepoints, using the depth counter kept
 * in the connection. The constructor raises the depth only once its statement succeeds, and
 * commit() or rollback() lowers it again. Brackets must therefore end in reverse order of opening,
 * as scoped objects do.
 */
#include "platform/engine/EncyTransaction.h"

#include <QHash>

namespace qx::engine {
namespace {
// Savepoint names come from our own nesting counter, never from outside input. The texts
// are made once per level: the statements are kept prepared by the connection.
const QString& statement(const char* verb, int level) {
  static QHash<QString, QString> texts;
  const QString key = QString::fromLatin1(verb) + QString::number(level);
  auto it = texts.constFind(key);
  if (it == texts.cend()) it = texts.insert(key, QString::fromLatin1(verb) + QStringLiteral(" qx_tx_%1").arg(level));
  return *it;
}
}  // namespace

EncyTransaction::EncyTransaction(EncyConnection& connection) : connection_(connection) {
  int& depth = connection_.transactionDepth();
  const int level = depth + 1;
  if (!connection_.isOpen()) {
    beginError_ = Error{ErrorCode::NoEncyclopedia, QStringLiteral("The encyclopedia is closed."), 0};
    return;
  }
  if (connection_.isReadOnly()) {
    beginError_ = Error{ErrorCode::ReadOnly, QStringLiteral("The encyclopedia is open read-only."), 0};
    return;
  }
  // At depth 0 this starts the write transaction; at depth 1 the level is 2 and the statement is
  // "SAVEPOINT qx_tx_2".
  const bool begun = level == 1 ? connection_.exec(connection_.dialect().beginWrite(), {}, &beginError_)
                                : connection_.exec(statement("SAVEPOINT", level), {}, &beginError_);
  if (begun) {
    level_ = level;
    depth = level;
  }
}

EncyTransaction::~EncyTransaction() {
  if (level_ && !done_) rollback();
}

bool EncyTransaction::ok(Error* err) const {
  if (level_) return true;
  if (err) *err = beginError_;
  return false;
}

bool EncyTransaction::commit(Error* err) {
  // A bracket that never began reports its begin error; one already ended passes ok() and gets the
  // message here.
  if (!level_ || done_) return ok(err) && fail(err, ErrorCode::Database, QStringLiteral("Transaction already ended."));
  const bool committed = level_ == 1 ? connection_.exec(QStringLiteral("COMMIT"), {}, err)
                                     : connection_.exec(statement("RELEASE", level_), {}, err);
  if (!committed) return false;  // still open: the destructor rolls it back
  done_ = true;
  connection_.transactionDepth() = level_ - 1;
  return true;
}

void EncyTransaction::rollback() {
  connection_.noteRollback();
  if (level_ == 1) {
    connection_.exec(QStringLiteral("ROLLBACK"));
  } else {
    // ROLLBACK TO undoes the changes but leaves the savepoint in place, so RELEASE must follow to
    // remove it before the depth drops.
    connection_.exec(statement("ROLLBACK TO", level_));
    connection_.exec(statement("RELEASE", level_));
  }
  done_ = true;
  connection_.transactionDepth() = level_ - 1;
}

}  // namespace qx::engine

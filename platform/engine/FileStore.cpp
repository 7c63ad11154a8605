#include "FileStore.h"

#include "EncyTransaction.h"
#include "EngineClock.h"
#include "StoredFileName.h"

#include <QSqlQuery>

#include <algorithm>

namespace qx::engine {
namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

bool isAscii(const QString& s) {
  return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

const QString kInfoColumns = QStringLiteral("Name, WID, length(CAST(Data AS BLOB)), Type, Date, Version, Activity, Time32");

StoredFile infoFromRow(const QSqlQuery& q) {
  StoredFile f;
  f.name = q.value(0).toString();
  f.workspaceId = q.value(1).toInt();
  f.size = q.value(2).toLongLong();
  f.type = q.value(3).toString();
  f.date = QDateTime::fromString(q.value(4).toString(), kDateFormat);
  f.version = q.value(5).toInt();
  f.activity = q.value(6).toString();
  f.time32 = q.value(7).toInt();
  return f;
}

}  // namespace

qint64 FileStore::findRow(const QString& name, Error* err) const {
  const QString key = normaliseStoredName(name);
  QSqlQuery q(connection_.database());
  if (isAscii(key)) {
    // The column's NOCASE collation folds ASCII letters, and the primary key index serves it.
    if (!connection_.run(q, QStringLiteral("SELECT rowid FROM Files WHERE WID = ? AND Name = ?"), {workspaceId_, key}, err))
      return -1;
    return q.next() ? q.value(0).toLongLong() : 0;
  }
  // NOCASE does not fold other letters: compare those names here.
  if (!connection_.run(q, QStringLiteral("SELECT rowid, Name FROM Files WHERE WID = ?"), {workspaceId_}, err)) return -1;
  while (q.next())
    if (sameStoredName(q.value(1).toString(), key)) return q.value(0).toLongLong();
  return 0;
}

std::optional<StoredFile> FileStore::info(const QString& name, Error* err) const {
  const qint64 row = findRow(name, err);
  if (row < 0) return std::nullopt;
  if (row == 0) {
    fail(err, ErrorCode::NotStored, QStringLiteral("No stored file \"%1\".").arg(name));
    return std::nullopt;
  }
  QSqlQuery q(connection_.database());
  if (!connection_.run(q, QStringLiteral("SELECT ") + kInfoColumns + QStringLiteral(" FROM Files WHERE rowid = ?"), {row}, err))
    return std::nullopt;
  if (!q.next()) {
    fail(err, ErrorCode::NotStored, QStringLiteral("No stored file \"%1\".").arg(name));
    return std::nullopt;
  }
  return infoFromRow(q);
}

bool FileStore::read(const QString& name, QByteArray* data, Error* err) const {
  const qint64 row = findRow(name, err);
  if (row < 0) return false;
  if (row == 0) return fail(err, ErrorCode::NotStored, QStringLiteral("No stored file \"%1\".").arg(name));
  QSqlQuery q(connection_.database());
  if (!connection_.run(q, QStringLiteral("SELECT Data FROM Files WHERE rowid = ?"), {row}, err)) return false;
  if (!q.next()) return fail(err, ErrorCode::NotStored, QStringLiteral("No stored file \"%1\".").arg(name));
  if (data) *data = q.value(0).toByteArray();
  return true;
}

bool FileStore::write(const QString& name, const QByteArray& data, Error* err) {
  if (!isSafeStoredName(name))
    return fail(err, ErrorCode::BadName, QStringLiteral("\"%1\" is not a valid stored-file name.").arg(name));
  const QString key = normaliseStoredName(name);
  EncyTransaction tx(connection_);
  if (!tx.ok(err)) return false;
  const qint64 row = findRow(key, err);
  if (row < 0) return false;

  const QDateTime when = now();
  const qint64 seconds = when.toSecsSinceEpoch();
  // An empty array still stores an empty blob, not NULL.
  const QByteArray bytes = data.isNull() ? QByteArray("", 0) : data;
  QSqlQuery q(connection_.database());
  if (row == 0) {
    if (!connection_.run(q,
                         QStringLiteral("INSERT INTO Files (Name, WID, Data, Date, Version, Activity, Time32) "
                                        "VALUES (?, ?, ?, ?, 1, 'A', ?)"),
                         {key, workspaceId_, bytes, when.toString(kDateFormat), qint32(quint32(seconds))}, err))
      return false;
  } else {
    if (!connection_.run(q, QStringLiteral("SELECT Time32 FROM Files WHERE rowid = ?"), {row}, err) || !q.next())
      return fail(err, ErrorCode::Database, QStringLiteral("Stored file \"%1\" vanished.").arg(name));
    // The stamp must change with every store, also for two stores within one second.
    const qint32 old = q.value(0).toInt();
    const qint32 stamp = qint32(quint32(seconds)) > old ? qint32(quint32(seconds)) : qint32(quint32(old) + 1u);
    q.finish();
    if (!connection_.run(q,
                         QStringLiteral("UPDATE Files SET Data = ?, Date = ?, Version = Version + 1, "
                                        "Activity = 'C', Time32 = ? WHERE rowid = ?"),
                         {bytes, when.toString(kDateFormat), stamp, row}, err))
      return false;
  }
  return tx.commit(err);
}

bool FileStore::remove(const QString& name, Error* err) {
  EncyTransaction tx(connection_);
  if (!tx.ok(err)) return false;
  const qint64 row = findRow(name, err);
  if (row < 0) return false;
  if (row == 0) return fail(err, ErrorCode::NotStored, QStringLiteral("No stored file \"%1\".").arg(name));
  QSqlQuery q(connection_.database());
  if (!connection_.run(q, QStringLiteral("DELETE FROM Files WHERE rowid = ?"), {row}, err)) return false;
  return tx.commit(err);
}

QList<StoredFile> FileStore::list(Error* err) const {
  QList<StoredFile> files;
  QSqlQuery q(connection_.database());
  if (!connection_.run(q, QStringLiteral("SELECT ") + kInfoColumns + QStringLiteral(" FROM Files WHERE WID = ? ORDER BY Name"),
                       {workspaceId_}, err))
    return files;
  while (q.next()) files.append(infoFromRow(q));
  return files;
}

}  // namespace qx::engine

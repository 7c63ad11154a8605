/*
 * Keeps whole files as rows of the Files table, one set per workspace. Lookups by name go through
 * findName, which yields the spelling held in the table, and the SQL that follows uses that
 * spelling, so a server that compares names exactly still hits the row. write and remove do their
 * lookup and their change inside one EncyTransaction and commit last; info, read and list only
 * query. A null name from findName can mean a missing file or a database failure, and its callers
 * tell the two apart by the error code.
 */
#include "platform/engine/FileStore.h"

#include "platform/engine/EncyTransaction.h"
#include "platform/engine/EngineClock.h"
#include "platform/engine/StoredFileName.h"

#include <algorithm>

namespace qx::engine {
namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

bool isAscii(const QString& s) {
  return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// infoFromRow reads these columns by position, so the two must change together. The size is worked
// out by the database as a byte length, without fetching the blob.
QString infoColumns(const EncyConnection& c) {
  return QStringLiteral("Name, WID, %1, Type, Date, Version, Activity, Time32").arg(c.dialect().byteLength(QStringLiteral("Data")));
}

StoredFile infoFromRow(const SqlQuery& q) {
  StoredFile f;
  f.name = q.text(0);
  f.workspaceId = q.int32(1);
  f.size = q.integer(2);
  f.type = q.text(3);
  f.date = QDateTime::fromString(q.text(4), kDateFormat);
  f.version = q.int32(5);
  f.activity = q.text(6);
  f.time32 = q.int32(7);
  return f;
}

QString notStored(const QString& name) { return QStringLiteral("No stored file \"%1\".").arg(name); }

}  // namespace

// The name a file is stored under, matched ignoring case; null when there is none, and null
// with err set on a database failure.
QString FileStore::findName(const QString& name, Error* err) const {
  const QString key = normaliseStoredName(name);
  // A key such as "Ä.xml" fails this test, since NOCASE would not match it with "ä.xml"; it is
  // compared with the workspace's names one by one instead.
  if (isAscii(key) && connection_.dialect().kind() == SqlDialect::SQLite) {
    // The column's NOCASE collation folds ASCII letters, and the primary key index serves it.
    SqlQuery q = connection_.query(QStringLiteral("SELECT Name FROM Files WHERE WID = ? AND Name = ?"), {workspaceId_, key});
    if (q.next()) return q.text(0);
    if (q.failed()) fail(err, q.error());
    return QString();
  }
  // Other letters (and servers without the collation): compare the names here.
  SqlQuery q = connection_.query(QStringLiteral("SELECT Name FROM Files WHERE WID = ?"), {workspaceId_});
  while (q.next())
    if (sameStoredName(q.text(0), key)) return q.text(0);
  if (q.failed()) fail(err, q.error());
  return QString();
}

std::optional<StoredFile> FileStore::info(const QString& name, Error* err) const {
  Error e;
  const QString stored = findName(name, &e);
  if (stored.isNull()) {
    // No error code beside a null name means the lookup ran and found nothing; otherwise the
    // database error is passed on unchanged.
    fail(err, e.code == ErrorCode::None ? Error{ErrorCode::NotStored, notStored(name), 0} : e);
    return std::nullopt;
  }
  SqlQuery q = connection_.query(QStringLiteral("SELECT ") + infoColumns(connection_) +
                                     QStringLiteral(" FROM Files WHERE WID = ? AND Name = ?"),
                                 {workspaceId_, stored});
  // No transaction is opened around the two queries, so the row may be gone by now even though
  // findName saw it.
  if (!q.next()) {
    fail(err, q.failed() ? q.error() : Error{ErrorCode::NotStored, notStored(name), 0});
    return std::nullopt;
  }
  return infoFromRow(q);
}

bool FileStore::read(const QString& name, QByteArray* data, Error* err) const {
  Error e;
  const QString stored = findName(name, &e);
  if (stored.isNull()) return fail(err, e.code == ErrorCode::None ? Error{ErrorCode::NotStored, notStored(name), 0} : e);
  SqlQuery q = connection_.query(QStringLiteral("SELECT Data FROM Files WHERE WID = ? AND Name = ?"), {workspaceId_, stored});
  if (!q.next()) return fail(err, q.failed() ? q.error() : Error{ErrorCode::NotStored, notStored(name), 0});
  if (data) {
    *data = q.blob(0);
    // A null array becomes an empty one, so callers cannot use isNull to detect a file without
    // data.
    if (data->isNull()) *data = QByteArray("", 0);
  }
  return true;
}

bool FileStore::write(const QString& name, const QByteArray& data, Error* err) {
  if (!isSafeStoredName(name))
    return fail(err, ErrorCode::BadName, QStringLiteral("\"%1\" is not a valid stored-file name.").arg(name));
  // A first store puts this normalised form, not the caller's text, into the Name column.
  const QString key = normaliseStoredName(name);
  // Opened before the lookup, so that the choice between INSERT and UPDATE and the write itself
  // belong to one transaction; the early returns leave it uncommitted.
  EncyTransaction tx(connection_);
  if (!tx.ok(err)) return false;
  Error e;
  const QString stored = findName(key, &e);
  if (stored.isNull() && e.code != ErrorCode::None) return fail(err, e);

  const QDateTime when = now();
  const qint64 seconds = when.toSecsSinceEpoch();
  // An empty array still stores an empty blob, not NULL.
  const QByteArray bytes = data.isNull() ? QByteArray("", 0) : data;
  if (stored.isNull()) {
    if (!connection_.exec(QStringLiteral("INSERT INTO Files (Name, WID, Data, Date, Version, Activity, Time32) "
                                         "VALUES (?, ?, ?, ?, 1, 'A', ?)"),
                          {key, workspaceId_, bytes, when.toString(kDateFormat), qint64(qint32(quint32(seconds)))}, err))
      return false;
  } else {
    const QVariant old = connection_.value(QStringLiteral("SELECT Time32 FROM Files WHERE WID = ? AND Name = ?"),
                                           {workspaceId_, stored}, err);
    if (!old.isValid()) return false;
    // The stamp must change with every store, also for two stores within one second.
    const qint32 previous = old.toInt();
    // With 1000 stored, a clock at 1005 gives 1005, while a clock still at 1000 or set back to 990
    // gives 1001. The addition is unsigned because adding 1 to 2147483647 as a signed number would
    // overflow.
    const qint32 stamp = qint32(quint32(seconds)) > previous ? qint32(quint32(seconds)) : qint32(quint32(previous) + 1u);
    if (!connection_.exec(QStringLiteral("UPDATE Files SET Data = ?, Date = ?, Version = Version + 1, "
                                         "Activity = 'C', Time32 = ? WHERE WID = ? AND Name = ?"),
                          {bytes, when.toString(kDateFormat), stamp, workspaceId_, stored}, err))
      return false;
  }
  return tx.commit(err);
}

bool FileStore::remove(const QString& name, Error* err) {
  EncyTransaction tx(connection_);
  if (!tx.ok(err)) return false;
  Error e;
  const QString stored = findName(name, &e);
  if (stored.isNull()) return fail(err, e.code == ErrorCode::None ? Error{ErrorCode::NotStored, notStored(name), 0} : e);
  if (!connection_.exec(QStringLiteral("DELETE FROM Files WHERE WID = ? AND Name = ?"), {workspaceId_, stored}, err))
    return false;
  return tx.commit(err);
}

QList<StoredFile> FileStore::list(Error* err) const {
  QList<StoredFile> files;
  SqlQuery q = connection_.query(QStringLiteral("SELECT ") + infoColumns(connection_) +
                                     QStringLiteral(" FROM Files WHERE WID = ? ORDER BY Name"),
                                 {workspaceId_});
  while (q.next()) files.append(infoFromRow(q));
  // Rows read before a failure are still sorted and returned, so only err tells a partial list
  // from a full one.
  if (q.failed()) fail(err, q.error());
  // The server compares names exactly; keep the order the same as the file's, ignoring case.
  std::stable_sort(files.begin(), files.end(),
                   [](const StoredFile& a, const StoredFile& b) { return a.name.compare(b.name, Qt::CaseInsensitive) < 0; });
  return files;
}

}  // namespace qx::engine

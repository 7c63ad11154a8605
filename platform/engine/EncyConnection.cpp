#include "EncyConnection.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>

namespace qx::engine {
namespace {
QAtomicInteger<quint32> g_connectionCounter;
}

QString sqlErrorText(const QSqlQuery& query) {
  const QSqlError e = query.lastError();
  QString text = e.text().trimmed();
  if (!e.nativeErrorCode().isEmpty()) text += QStringLiteral(" (SQLite %1)").arg(e.nativeErrorCode());
  return text;
}

EncyConnection::EncyConnection()
    : name_(QStringLiteral("qx.engine.ency.%1").arg(g_connectionCounter.fetchAndAddRelaxed(1) + 1)) {}

EncyConnection::~EncyConnection() { close(); }

bool EncyConnection::open(const QString& path, Error* err) {
  close();
  const QFileInfo info(path);
  if (!info.exists())
    return fail(err, ErrorCode::FileMissing, QStringLiteral("The encyclopedia file \"%1\" does not exist.").arg(path));
  if (!info.isFile())
    return fail(err, ErrorCode::NotAnEncyclopedia, QStringLiteral("\"%1\" is not a file.").arg(path));

  // A URI with mode=rw makes SQLite refuse to create a missing file instead of making an empty one.
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
  db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                     QStringLiteral("?mode=rw"));
  db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
  if (!db.open()) {
    const QString text = db.lastError().text();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
    return fail(err, ErrorCode::Database, QStringLiteral("Cannot open \"%1\": %2").arg(path, text));
  }
  path_ = info.absoluteFilePath();
  depth_ = 0;
  // Per connection and outside any transaction; it reads nothing from the file.
  Error e;
  if (!run(QStringLiteral("PRAGMA foreign_keys = ON"), &e)) {
    close();
    return fail(err, ErrorCode::Database, QStringLiteral("Cannot open \"%1\": %2").arg(path, e.message));
  }
  return true;
}

void EncyConnection::close() {
  if (!QSqlDatabase::contains(name_)) return;
  {
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(name_);
  path_.clear();
  depth_ = 0;
}

bool EncyConnection::isOpen() const {
  return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

QSqlDatabase EncyConnection::database() const { return QSqlDatabase::database(name_, false); }

bool EncyConnection::run(QSqlQuery& query, const QString& sql, const QVariantList& values, Error* err) const {
  if (!query.prepare(sql))
    return fail(err, ErrorCode::Database, sqlErrorText(query));
  for (const QVariant& v : values) query.addBindValue(v);
  if (!query.exec()) return fail(err, ErrorCode::Database, sqlErrorText(query));
  return true;
}

bool EncyConnection::run(const QString& sql, Error* err) const {
  QSqlQuery query(database());
  if (!query.exec(sql)) return fail(err, ErrorCode::Database, sqlErrorText(query));
  return true;
}

QVariant EncyConnection::value(const QString& sql, const QVariantList& values, Error* err) const {
  QSqlQuery query(database());
  if (!run(query, sql, values, err)) return {};
  if (!query.next()) {
    fail(err, ErrorCode::Database, QStringLiteral("No result from: %1").arg(sql));
    return {};
  }
  return query.value(0);
}

}  // namespace qx::engine

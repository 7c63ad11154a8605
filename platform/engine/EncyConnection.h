#pragma once
// One Qt Sql (SQLite) connection to one encyclopedia file, registered under a name of its own
// and used from the thread that opened it. Statements are constant texts of the engine; every
// value goes in as a bound parameter.
#include "EngineError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace qx::engine {

class EncyConnection {
 public:
  EncyConnection();
  ~EncyConnection();
  EncyConnection(const EncyConnection&) = delete;
  EncyConnection& operator=(const EncyConnection&) = delete;

  // Opens an existing database file for reading and writing (never creates one) and switches
  // foreign keys on. An unreadable or foreign file shows up at the first statement, not here.
  bool open(const QString& path, Error* err = nullptr);
  void close();
  bool isOpen() const;

  QString path() const { return path_; }
  QString connectionName() const { return name_; }
  QSqlDatabase database() const;

  // Prepares sql, binds values in order, runs it. On failure fills err (code Database).
  bool run(QSqlQuery& query, const QString& sql, const QVariantList& values = {}, Error* err = nullptr) const;
  // Runs one constant statement without parameters (pragmas, transaction control, schema).
  bool run(const QString& sql, Error* err = nullptr) const;
  // First column of the first row of a query, or an invalid QVariant (err set) on failure.
  QVariant value(const QString& sql, const QVariantList& values = {}, Error* err = nullptr) const;

  // Nesting depth of open transactions (kept by EncyTransaction).
  int& transactionDepth() { return depth_; }

 private:
  QString name_;
  QString path_;
  int depth_ = 0;
};

// The text of a failed statement's error, for messages.
QString sqlErrorText(const QSqlQuery& query);

}  // namespace qx::engine

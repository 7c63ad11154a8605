#pragma once
// How the model store's SQL differs between the database engines it runs on. Statements are
// written once in the common subset (positional "?" parameters, ON CONFLICT upserts, LIKE
// with an escape character, savepoints); the dialect supplies the few pieces that differ.
#include <QString>

namespace qx::engine {

class SqlDialect {
 public:
  enum Kind { SQLite, PostgreSQL };

  explicit SqlDialect(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }

  // Expands the type tokens of a schema statement:
  //   {AUTOID}  an integer key filled by the database      {BLOB}    a byte string
  //   {NOCASE}  a text column compared ignoring ASCII case  {ROWLESS} a table kept in key order
  QString ddl(const char* statement) const;
  // The statement that starts a write transaction.
  QString beginWrite() const;
  // Appended to a SELECT whose rows are about to be changed in the same transaction.
  QString forUpdate() const;
  // The byte length of a blob column, as an SQL expression.
  QString byteLength(const QString& column) const;

 private:
  Kind kind_;
};

}  // namespace qx::engine

#pragma once
// A fresh, empty database for a test, on either engine: a SQLite file in the test's temporary
// folder, or a database on the PostgreSQL test server (see PgTestSupport.h).
#include "platform/ado/tests/PgTestSupport.h"

#include <QString>

#include <memory>
#include <ostream>

namespace qx::ado::test {

enum class Engine { SQLite, PostgreSQL };

inline std::ostream& operator<<(std::ostream& os, Engine e) {
  return os << (e == Engine::SQLite ? "SQLite" : "PostgreSQL");
}

class TestDatabase {
 public:
  explicit TestDatabase(Engine engine);
  Engine engine() const { return m_engine; }
  bool ok() const;
  QString error() const;
  // The connection string with the engine's own provider, or with `provider` (PostgreSQL only:
  // "SQLOLEDB", "OraOLEDB.Oracle", ...).
  QString connectionString(const QString& provider = {}) const;
  // A type name for DDL: "double", "timestamp", "binary", "boolean" in the engine's terms.
  QString type(const char* generic) const;

 private:
  Engine m_engine;
  QString m_file;
  std::unique_ptr<PgTestDatabase> m_pg;
};

}  // namespace qx::ado::test

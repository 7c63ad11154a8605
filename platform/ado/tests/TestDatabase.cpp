/*
 * Backs a test with either a numbered SQLite file path or a PostgreSQL helper object, chosen once
 * at construction; later calls branch on that choice.
 */
#include "platform/ado/tests/TestDatabase.h"

#include <QDir>

namespace qx::ado::test {

TestDatabase::TestDatabase(Engine engine) : m_engine(engine) {
  if (engine == Engine::SQLite) {
    // Shared by all instances in the process, so the first SQLite database gets test1.db and the
    // next test2.db.
    static int counter = 0;
    m_file = QDir::tempPath() + QStringLiteral("/test%1.db").arg(++counter);
  } else {
    m_pg = std::make_unique<PgTestDatabase>();
  }
}

// The engine check must come first: m_pg is null for SQLite.
bool TestDatabase::ok() const { return m_engine == Engine::SQLite || m_pg->ok(); }
QString TestDatabase::error() const { return m_pg ? m_pg->error() : QString(); }

QString TestDatabase::connectionString(const QString& provider) const {
  if (m_engine == Engine::SQLite) return QStringLiteral("Data Source=%1;Create=True").arg(m_file);
  return m_pg->connectionString(provider.isEmpty() ? QStringLiteral("PostgreSQL") : provider);
}

QString TestDatabase::type(const char* generic) const {
  const QString g = QLatin1String(generic);
  const bool pg = m_engine == Engine::PostgreSQL;
  if (g == QLatin1String("double")) return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("DOUBLE");
  if (g == QLatin1String("timestamp")) return pg ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATETIME");
  if (g == QLatin1String("binary")) return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
  if (g == QLatin1String("boolean")) return QStringLiteral("BOOLEAN");
  // Unmapped names pass through unchanged; matching is case-sensitive, so "Double" comes back as
  // "Double".
  return g;
}

}  // namespace qx::ado::test

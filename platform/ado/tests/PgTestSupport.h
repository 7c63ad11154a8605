#pragma once
// The PostgreSQL server of the tests. Under CTest the fixture program ado_pg_fixture starts one
// private cluster for all PostgreSQL tests and names it in a state file in the build tree (or
// the file $QX_ADO_PG_STATE names): "folder=<path>", or "skip=<reason>" when the server cannot
// start. Without a running fixture cluster, a test program starts a cluster of its own and
// stops it at the end.
#include <QString>

namespace qx::ado::test {

struct PgTestServer {
  bool available = false;
  QString reason;  // why the PostgreSQL tests are skipped
  QString folder;
};

const PgTestServer& pgTestServer();

// A fresh database on the test server, dropped again at the end.
class PgTestDatabase {
 public:
  PgTestDatabase();
  ~PgTestDatabase();
  bool ok() const { return m_ok; }
  QString error() const { return m_error; }
  QString name() const { return m_name; }
  // A connection string for this database with the given provider value.
  QString connectionString(const QString& provider = QStringLiteral("PostgreSQL")) const;

 private:
  QString m_name;
  QString m_error;
  bool m_ok = false;
};

}  // namespace qx::ado::test

// Skips the current test with the reason when there is no PostgreSQL server.
#define QX_REQUIRE_PG()                                                                      \
  do {                                                                                       \
    if (!::qx::ado::test::pgTestServer().available)                                          \
      GTEST_SKIP() << "PostgreSQL tests skipped: "                                           \
                   << ::qx::ado::test::pgTestServer().reason.toStdString();                  \
  } while (0)

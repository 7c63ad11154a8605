// The server build of the store tests: encyclopedias are databases on the private PostgreSQL
// server of the tests (the ado layer's test cluster), one per name and test, dropped at the end.
// Without a server every test is skipped, with the reason.
#include "platform/engine/tests/StoreTestSupport.h"

#include "platform/ado/tests/PgTestSupport.h"
#include "platform/ado/ConnectString.h"
#include "platform/ado/Connection.h"
#include "platform/ado/PgCluster.h"
#include "platform/ado/Recordset.h"

#include <QHash>
#include <QThread>

#include <unistd.h>

namespace qx::engine::test {
namespace {

using qx::ado::test::pgTestServer;

struct Database {
  QString name;
  bool made = false;
};

QHash<QString, Database>& databases() {
  static QHash<QString, Database> list;
  return list;
}

// One database per test and name: a program run by hand runs many tests in one process.
Database& databaseFor(const QString& name) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString key = (test ? QString::fromUtf8(test->test_suite_name()) + "." + test->name() : QString()) + "/" + name;
  Database& db = databases()[key];
  if (db.name.isEmpty()) db.name = QStringLiteral("e%1_%2").arg(getpid()).arg(databases().size());
  return db;
}

QString connectionStringOf(const QString& database) {
  qx::ado::ConnectString cs;
  cs.set("Provider", "PostgreSQL");
  cs.set("Data Source", pgTestServer().folder);
  cs.set("Initial Catalog", database);
  cs.set("Integrated Security", "SSPI");
  return cs.toString();
}

class ServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!pgTestServer().available) GTEST_SKIP() << "PostgreSQL tests skipped: " << pgTestServer().reason.toStdString();
  }
  void TearDown() override {
    if (!pgTestServer().available) return;
    qx::ado::PgCluster cluster(pgTestServer().folder);
    for (const Database& db : std::as_const(databases()))
      if (db.made) cluster.dropDatabase(db.name);
    databases().clear();
  }
};

const bool registered = (::testing::AddGlobalTestEnvironment(new ServerEnvironment), true);

}  // namespace

QString serverLocation(const QString& name) {
  Q_UNUSED(registered);
  return connectionStringOf(databaseFor(name).name);
}

bool makeServerDatabase(const QString& name, QString* why) {
  Database& db = databaseFor(name);
  if (db.made) return true;
  if (!pgTestServer().available) {
    *why = pgTestServer().reason;
    return false;
  }
  db.made = qx::ado::PgCluster(pgTestServer().folder).createDatabase(db.name, why);
  return db.made;
}

QByteArray serverSnapshot(const QString& name) {
  QByteArray out;
  try {
    auto c = qx::ado::Connection::open(connectionStringOf(databaseFor(name).name));
    for (const char* table : {"QXProperties", "Workspace", "EngineSession", "Entity", "Properties", "Relationship",
                              "DiagramData", "SymbolData", "SymbolField", "LinePoint", "Files", "History", "Users",
                              "QX_LOG"}) {
      // Table names are the test's constants.
      const QString sql = QStringLiteral("SELECT count(*) || ':' || coalesce(md5(string_agg(t::text, '|' ORDER BY t::text)), '') "
                                         "FROM %1 t")
                              .arg(QLatin1String(table));
      out += table + QByteArray("=") + c->execute(sql)->value(0).toString().toUtf8() + "\n";
    }
  } catch (const std::exception& e) {
    out += QByteArray("failed: ") + e.what();
  }
  return out;
}

QProcessEnvironment serverChildEnvironment() {
  // The child finds the same server through a state file, as the tests under CTest do.
  const QString state = qx::test::testRoot() + "/pg-server.state";
  qx::test::writeTextFile(state, "folder=" + pgTestServer().folder.toUtf8() + "\n");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QX_ADO_PG_STATE", state);
  return env;
}

void waitForServerClientsToLeave(const QString& name) {
  auto c = qx::ado::Connection::open(connectionStringOf("postgres"));
  const QString database = databaseFor(name).name;
  for (int i = 0; i < 200; ++i) {
    if (c->execute("SELECT count(*) FROM pg_stat_activity WHERE datname = ?", {database})->value(0).toInt() == 0) return;
    QThread::msleep(25);
  }
  ADD_FAILURE() << "connections to " << database.toStdString() << " are still there";
}

}  // namespace qx::engine::test

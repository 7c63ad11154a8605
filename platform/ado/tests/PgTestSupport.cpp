/*
 * Settles which PostgreSQL server a test process uses and makes databases on it. pgTestServer()
 * decides once and keeps the answer: the cluster named in the state file if it runs, the skip
 * reason if the file holds one, otherwise a cluster started here. Such a cluster is kept in own()
 * until the GoogleTest environment stops it and removes its folder. PgTestDatabase relies on that
 * answer to create, address and drop its database.
 */
#include "platform/ado/tests/PgTestSupport.h"

#include "platform/ado/ConnectString.h"
#include "platform/ado/PgCluster.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <memory>
#include <unistd.h>
#ifdef QX_BUILD_PATHS
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)
#endif

namespace qx::ado::test {
namespace {

struct OwnCluster {
  std::unique_ptr<PgCluster> cluster;
};

// A function-local static is made on first use, so it does not depend on the order in which global
// objects are initialised.
OwnCluster& own() {
  static OwnCluster o;
  return o;
}

// Stops a cluster this process started itself.
class OwnClusterEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    OwnCluster& o = own();
    if (!o.cluster) return;
    o.cluster->stop();
    QDir(o.cluster->folder()).removeRecursively();
    o.cluster.reset();
  }
};

// Registers the environment during static initialisation, before the tests run. GoogleTest owns
// and deletes the object.
const bool registered = (::testing::AddGlobalTestEnvironment(new OwnClusterEnvironment), true);

PgTestServer startOwn();

// The fixture's cluster, or this process's own when there is no fixture state or its cluster
// is not running (a test program run by hand).
PgTestServer fromStateFile(const QString& path) {
  PgTestServer s;
  QFile f(path);
  if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) return startOwn();
  const QString line = QString::fromUtf8(f.readAll()).trimmed();
  // A recorded skip is final: no cluster is started here after the fixture has failed to start
  // one.
  if (line.startsWith(QLatin1String("skip="))) {
    s.reason = line.mid(5);
    return s;
  }
  if (!line.startsWith(QLatin1String("folder=")) || !PgCluster(line.mid(7)).isRunning()) return startOwn();
  s.folder = line.mid(7);
  s.available = true;
  return s;
}

PgTestServer startOwn() {
  PgTestServer s;
  QByteArray templ = QFile::encodeName(qEnvironmentVariable("QX_PG_CLUSTER_PARENT", QStringLiteral("/tmp")) +
                                       QStringLiteral("/qxado-pg-XXXXXX"));
  // mkdtemp writes the real name over the X characters, so templ holds the folder's path from here
  // on.
  if (!mkdtemp(templ.data())) {
    s.reason = QStringLiteral("no folder for the cluster could be made");
    return s;
  }
  auto cluster = std::make_unique<PgCluster>(QFile::decodeName(templ), PgCluster::Options{false});
  QString why;
  if (!cluster->start(&why)) {
    s.reason = why;
    QDir(cluster->folder()).removeRecursively();
    return s;
  }
  s.folder = cluster->folder();
  s.available = true;
  // Handed over only after a successful start. The folder is read before the move, which leaves
  // cluster empty.
  own().cluster = std::move(cluster);
  return s;
}

}  // namespace

const PgTestServer& pgTestServer() {
  static const PgTestServer server = [] {
    Q_UNUSED(registered);
    QString state = qEnvironmentVariable("QX_ADO_PG_STATE");
#ifdef QX_ADO_PG_STATE_FILE
    if (state.isEmpty()) state = QString::fromUtf8(QX_ADO_PG_STATE_FILE);
#endif
    return fromStateFile(state);
  }();
  return server;
}

PgTestDatabase::PgTestDatabase() {
  static int counter = 0;
  // The process id separates test programs that share a cluster, the counter the databases within
  // one: process 4711 makes t4711_1, then t4711_2.
  m_name = QStringLiteral("t%1_%2").arg(getpid()).arg(++counter);
  const PgTestServer& s = pgTestServer();
  if (!s.available) {
    m_error = s.reason;
    return;
  }
  m_ok = PgCluster(s.folder).createDatabase(m_name, &m_error);
}

PgTestDatabase::~PgTestDatabase() {
  if (m_ok) PgCluster(pgTestServer().folder).dropDatabase(m_name);
}

QString PgTestDatabase::connectionString(const QString& provider) const {
  ConnectString cs;
  cs.set(QStringLiteral("Provider"), provider);
  cs.set(QStringLiteral("Data Source"), pgTestServer().folder);
  // With the Oracle provider the catalog is the schema; the database has a key of its own.
  cs.set(provider.startsWith(QLatin1String("Ora"), Qt::CaseInsensitive) ? QStringLiteral("Database")
                                                                         : QStringLiteral("Initial Catalog"),
         m_name);
  cs.set(QStringLiteral("Integrated Security"), QStringLiteral("SSPI"));
  return cs.toString();
}

}  // namespace qx::ado::test

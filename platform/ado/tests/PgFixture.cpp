// ado_pg_fixture start|stop <state file>: the CTest fixture around the PostgreSQL tests. start
// makes and starts a private cluster under /tmp (or $QX_PG_CLUSTER_PARENT) and writes
// "folder=<path>" to the state file, or "skip=<reason>" when the server cannot start (the tests
// then skip with that reason); stop stops the cluster and removes its folder. A cluster that an
// interrupted run left named in the state file is stopped before a new one starts.
#include "platform/ado/PgCluster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdlib>

namespace {

bool writeState(const QString& path, const QString& line) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  f.write(line.toUtf8() + '\n');
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  QTextStream out(stdout);
  if (args.size() != 2) {
    out << "usage: ado_pg_fixture start|stop <state file>\n";
    return 2;
  }
  const QString state = args[1];
  // A cluster left behind by a run that never reached its stop step is stopped first.
  auto stopNamed = [&]() -> bool {
    QFile f(state);
    if (!f.open(QIODevice::ReadOnly)) return true;
    const QString line = QString::fromUtf8(f.readAll()).trimmed();
    f.close();
    QFile::remove(state);
    if (!line.startsWith(QLatin1String("folder="))) return true;
    qx::ado::PgCluster cluster(line.mid(7));
    QString why;
    const bool stopped = cluster.stop(&why);
    if (!stopped) out << why << "\n";
    QDir(cluster.folder()).removeRecursively();
    return stopped;
  };
  if (args[0] == QLatin1String("start")) {
    stopNamed();
    QByteArray templ = QFile::encodeName(qEnvironmentVariable("QX_PG_CLUSTER_PARENT", QStringLiteral("/tmp")) +
                                         QStringLiteral("/qxado-pg-XXXXXX"));
    if (!mkdtemp(templ.data())) {
      out << "PostgreSQL tests will be skipped: no folder for the cluster could be made\n";
      return writeState(state, QStringLiteral("skip=no folder for the cluster could be made")) ? 0 : 1;
    }
    qx::ado::PgCluster cluster(QFile::decodeName(templ), qx::ado::PgCluster::Options{false});
    QString why;
    if (!cluster.start(&why)) {
      QDir(cluster.folder()).removeRecursively();
      why.replace(QLatin1Char('\n'), QLatin1Char(' '));
      out << "PostgreSQL tests will be skipped: " << why << "\n";
      return writeState(state, QStringLiteral("skip=") + why) ? 0 : 1;
    }
    out << "PostgreSQL test cluster running in " << cluster.folder() << "\n";
    return writeState(state, QStringLiteral("folder=") + cluster.folder()) ? 0 : 1;
  }
  if (args[0] == QLatin1String("stop")) return stopNamed() ? 0 : 1;
  return 2;
}

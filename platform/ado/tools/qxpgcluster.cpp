// qxpgcluster: starts, stops and describes a private PostgreSQL cluster in a folder (Unix
// socket in the folder, no TCP port), for running the program against a local server.
//
//   qxpgcluster start <folder>                  initialise when needed, start
//   qxpgcluster stop <folder>
//   qxpgcluster status <folder>                 exit code 0 when running, 3 when not
//   qxpgcluster create-database <folder> <name>
//   qxpgcluster connection-string <folder> [database]
#include "platform/ado/PgCluster.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  QTextStream out(stdout), err(stderr);
  if (args.size() < 2) {
    err << "usage: qxpgcluster start|stop|status|create-database|connection-string <folder> [name]\n";
    return 2;
  }
  const QString verb = args[0];
  qx::ado::PgCluster cluster(args[1]);
  QString why;
  if (verb == QLatin1String("start")) {
    if (!cluster.start(&why)) {
      err << why << "\n";
      return 1;
    }
    out << cluster.connectionString() << "\n";
    return 0;
  }
  if (verb == QLatin1String("stop")) {
    if (!cluster.stop(&why)) {
      err << why << "\n";
      return 1;
    }
    return 0;
  }
  if (verb == QLatin1String("status")) {
    const bool running = cluster.isRunning();
    out << (running ? "running" : "not running") << "\n";
    return running ? 0 : 3;
  }
  if (verb == QLatin1String("create-database") && args.size() >= 3) {
    if (!cluster.createDatabase(args[2], &why)) {
      err << why << "\n";
      return 1;
    }
    out << cluster.connectionString(args[2]) << "\n";
    return 0;
  }
  if (verb == QLatin1String("connection-string")) {
    out << cluster.connectionString(args.value(2, QStringLiteral("postgres"))) << "\n";
    return 0;
  }
  err << "unknown command: " << verb << "\n";
  return 2;
}

#pragma once
// A private PostgreSQL cluster in a folder of its own, for tests and for local server use.
//
//   <folder>/data            the cluster (created by init)
//   <folder>/server.log      the server's log
//   <folder>/.s.PGSQL.5432   the server's Unix socket: there is no TCP port
//
// The server runs as the current user, or, when the current user is root (PostgreSQL refuses
// to run as root), as an unprivileged account: $QX_PG_SERVER_USER, else "postgres", else
// "nobody". The folder then belongs to that account and every folder above it must let it
// pass (init says which one does not).
// Sign-in: the operating-system user that started the cluster signs in as the database
// superuser of the same name through the server's peer authentication ("Integrated
// Security=SSPI"); roles made with createRole sign in with their password.
// The server programs are found in $QX_PG_BINDIR, else the newest /usr/lib/postgresql/*/bin,
// else on PATH.
//
//   PgCluster cluster(dir);
//   QString why;
//   if (!cluster.start(&why)) ...;                       // initialises the cluster when needed
//   cluster.createDatabase("repo", &why);
//   auto c = Connection::open(cluster.connectionString("repo"));
//   ...
//   cluster.stop(&why);
#include <QString>

namespace qx::ado {

class PgCluster {
 public:
  struct Options {
    // Off for throw-away clusters (tests): no waiting for the disk on commit.
    bool durable = true;
  };

  explicit PgCluster(QString folder);
  PgCluster(QString folder, Options options);

  QString folder() const { return m_folder; }
  QString dataDirectory() const;
  QString logFile() const;

  // The folder of the server programs, or "" (with the reason) when there are none.
  static QString binDirectory(QString* why = nullptr);
  // The account the server runs under.
  static QString serverAccount();
  // The database superuser: the name of the current operating-system user.
  static QString superuser();

  bool isInitialised() const;
  // Creates the cluster (idempotent).
  bool init(QString* error = nullptr);
  // Initialises when needed and starts the server (idempotent); waits until it accepts
  // connections.
  bool start(QString* error = nullptr);
  bool stop(QString* error = nullptr);
  bool isRunning() const;

  // "Provider=PostgreSQL;Data Source=<folder>;Initial Catalog=<database>;Integrated Security=SSPI"
  QString connectionString(const QString& database = QStringLiteral("postgres")) const;

  // Database and role administration; names must be plain identifiers (letters, digits, "_").
  bool createDatabase(const QString& name, QString* error = nullptr) const;
  bool dropDatabase(const QString& name, QString* error = nullptr) const;
  bool createRole(const QString& name, const QString& password, QString* error = nullptr) const;

 private:
  bool run(const QString& program, const QStringList& args, int timeoutMs, QString* output) const;
  bool administer(const QString& sql, const QStringList& values, QString* error) const;

  QString m_folder;
  Options m_options;
};

}  // namespace qx::ado

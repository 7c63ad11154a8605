/*
 * Runs a private PostgreSQL server out of one folder. init() creates the cluster with initdb,
 * start() and stop() drive it through pg_ctl, and run() is the shared way to launch these programs
 * under the right account. Databases and roles are made by SQL over the cluster's Unix socket,
 * which needs a started server, as those methods do not start one. Whether the cluster exists or
 * runs is asked anew from the disk and pg_ctl each time, not remembered in the object.
 */
#include "platform/ado/PgCluster.h"

#include "platform/com/ComError.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectString.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SqlDialect.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::ado {
namespace {

// uid and gid are 0, which is root, until an account is found, so check found before using them.
struct Account {
  QString name;
  uid_t uid = 0;
  gid_t gid = 0;
  bool switchUser = false;  // we are root and the server runs as this account
  bool found = false;
};

// PostgreSQL refuses to run as root. An ordinary user therefore runs the server under their own
// account, while root takes the first usable candidate, the configured one first.
Account serverAccountInfo() {
  Account a;
  if (geteuid() != 0) {
    const passwd* pw = getpwuid(geteuid());
    a.name = pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(geteuid());
    a.uid = geteuid();
    a.gid = getegid();
    a.found = true;
    return a;
  }
  QStringList candidates;
  const QString configured = qEnvironmentVariable("QX_PG_SERVER_USER");
  if (!configured.isEmpty()) candidates << configured;
  candidates << QStringLiteral("postgres") << QStringLiteral("nobody");
  for (const QString& name : candidates) {
    const passwd* pw = getpwnam(name.toLocal8Bit().constData());
    // A candidate that does not exist or is root under another name is passed over without an
    // error, even when it was configured.
    if (!pw || pw->pw_uid == 0) continue;
    a.name = name;
    a.uid = pw->pw_uid;
    a.gid = pw->pw_gid;
    a.switchUser = true;
    a.found = true;
    return a;
  }
  return a;
}

// Both programs are needed, so a folder holding just one of them does not count.
bool hasServerPrograms(const QString& dir) {
  return QFileInfo(dir + QStringLiteral("/initdb")).isExecutable() &&
         QFileInfo(dir + QStringLiteral("/pg_ctl")).isExecutable();
}

// Whether the account can pass through every folder above path.
bool reachable(const QString& path, const Account& a, QString* blocking) {
  // Starts at the parent: for "/srv/app/pg" it tests "/srv/app", "/srv" and "/". The cluster
  // folder itself is handed to the account by init().
  QDir dir(QFileInfo(path).absolutePath());
  while (true) {
    struct stat st {};
    const QByteArray p = QFile::encodeName(dir.absolutePath());
    if (::stat(p.constData(), &st) != 0) return true;  // created later; mkpath reports problems
    // On a folder the execute bit is the right to pass through. Only the account's main group is
    // compared, in line with run(), whose child gives up its supplementary groups.
    const bool pass = (st.st_mode & S_IXOTH) || (st.st_uid == a.uid && (st.st_mode & S_IXUSR)) ||
                      (st.st_gid == a.gid && (st.st_mode & S_IXGRP));
    if (!pass) {
      *blocking = dir.absolutePath();
      return false;
    }
    // The root folder is tested too before the walk ends here, as there is nothing above it to
    // move to.
    if (dir.isRoot()) return true;
    dir.cdUp();
  }
}

// Doubles single quotes, as the configuration format asks: /home/o'neil becomes '/home/o''neil'.
QString quotedConf(const QString& value) {
  QString v = value;
  v.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + v + QLatin1Char('\'');
}

bool writeInPlace(const QString& path, const QByteArray& content, bool append) {
  // Rewritten in place, so that the file keeps its owner (the server's account).
  QFile f(path);
  if (!f.open(append ? QIODevice::Append : (QIODevice::WriteOnly | QIODevice::Truncate))) return false;
  return f.write(content) == content.size();
}

}  // namespace

PgCluster::PgCluster(QString folder) : PgCluster(std::move(folder), Options{}) {}

// The path must be absolute. run() makes the folder the child's working directory, where a
// relative path would point elsewhere, and DataSource recognises a socket folder by its leading
// "/".
PgCluster::PgCluster(QString folder, Options options)
    : m_folder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())), m_options(options) {}

QString PgCluster::dataDirectory() const { return m_folder + QStringLiteral("/data"); }
QString PgCluster::logFile() const { return m_folder + QStringLiteral("/server.log"); }

// Looks in the configured folder, then in the versioned system folders from newest to oldest, then
// along the PATH. A configured folder without the programs is passed over, and why is filled only
// when all three fail.
QString PgCluster::binDirectory(QString* why) {
  const QString configured = qEnvironmentVariable("QX_PG_BINDIR");
  if (!configured.isEmpty() && hasServerPrograms(configured)) return configured;
  QDir versions(QStringLiteral("/usr/lib/postgresql"));
  QStringList entries = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  QCollator numeric;
  // Compares digits as numbers, so 16 ranks above 9.6; plain text order would put 9.6 first.
  numeric.setNumericMode(true);
  std::sort(entries.begin(), entries.end(), [&](const QString& a, const QString& b) { return numeric.compare(a, b) > 0; });
  for (const QString& v : entries) {
    const QString dir = versions.filePath(v + QStringLiteral("/bin"));
    if (hasServerPrograms(dir)) return dir;
  }
  const QString onPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
  if (!onPath.isEmpty() && hasServerPrograms(QFileInfo(onPath).absolutePath())) return QFileInfo(onPath).absolutePath();
  if (why) *why = QStringLiteral("the PostgreSQL server programs (initdb, pg_ctl) are not installed");
  return {};
}

QString PgCluster::serverAccount() { return serverAccountInfo().name; }

// This is the database role, named after the user running this process, and can differ from the
// server's account: under root the role is "root" while the server may run as "postgres". Peer
// authentication matches the role to the connecting user, so the two must agree.
QString PgCluster::superuser() {
  const passwd* pw = getpwuid(geteuid());
  return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(geteuid());
}

bool PgCluster::isInitialised() const { return QFileInfo::exists(dataDirectory() + QStringLiteral("/PG_VERSION")); }

// Succeeds only if the program starts, ends in time and exits normally with code 0. Standard
// output and error arrive merged in output, which may be null.
bool PgCluster::run(const QString& program, const QStringList& args, int timeoutMs, QString* output) const {
  QString why;
  const QString bin = binDirectory(&why);
  if (bin.isEmpty()) {
    if (output) *output = why;
    return false;
  }
  const Account account = serverAccountInfo();
  QProcess p;
  p.setProgram(bin + QLatin1Char('/') + program);
  p.setArguments(args);
  p.setWorkingDirectory(m_folder);
  p.setProcessChannelMode(QProcess::MergedChannels);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Variables such as PGDATA or PGPORT would steer the programs towards another server. keys()
  // returns a separate list, so removing entries during the loop is allowed.
  for (const QString& key : env.keys())
    if (key.startsWith(QLatin1String("PG"))) env.remove(key);
  // The C locale keeps the programs' messages untranslated, whatever the user's language.
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
  env.insert(QStringLiteral("HOME"), m_folder);
  p.setProcessEnvironment(env);
  if (account.switchUser) {
    // Copied out so that the child's function captures two plain numbers and not the Account with
    // its QString.
    const uid_t uid = account.uid;
    const gid_t gid = account.gid;
    // Runs in the child between fork and exec: only async-signal-safe calls.
    p.setChildProcessModifier([uid, gid] {
      // Order matters: once setuid() has given up root, the process may no longer change its
      // groups. If a step fails, the child exits with 126 and does not go on to run the program as
      // root.
      if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(126);
    });
  }
  p.start();
  if (!p.waitForStarted(10000)) {
    if (output) *output = QStringLiteral("%1 could not be started: %2").arg(program, p.errorString());
    return false;
  }
  // Closes the child's standard input, so a program that tries to read from it gets end of file
  // and does not wait.
  p.closeWriteChannel();
  const bool finished = p.waitForFinished(timeoutMs);
  if (!finished) {
    p.kill();
    // Waits up to five seconds for the killed process to end, then the output gathered so far is
    // still read for the message.
    p.waitForFinished(5000);
  }
  if (output) *output = QString::fromLocal8Bit(p.readAll()).trimmed();
  if (!finished && output) *output = QStringLiteral("%1 did not finish in time. %2").arg(program, *output);
  return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Returns at once for an existing cluster, so changed options have no effect on it. For a new one,
// the programs, account and path are checked before anything is created on disk.
bool PgCluster::init(QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (isInitialised()) return true;
  QString why;
  if (binDirectory(&why).isEmpty()) return fail(why);
  const Account account = serverAccountInfo();
  if (!account.found)
    return fail(QStringLiteral("no unprivileged account to run the server as (set QX_PG_SERVER_USER)"));
  if (m_folder.contains(QLatin1Char('\n')) || m_folder.contains(QLatin1Char('\r')))
    return fail(QStringLiteral("the cluster folder's name holds a line break"));
  // A Unix socket path holds at most 107 bytes.
  if (QFile::encodeName(m_folder + QStringLiteral("/.s.PGSQL.5432")).size() > 107)
    return fail(QStringLiteral("the cluster folder's path is too long for a Unix socket: %1").arg(m_folder));
  if (!QDir().mkpath(m_folder)) return fail(QStringLiteral("the folder %1 cannot be created").arg(m_folder));
  const QByteArray path = QFile::encodeName(m_folder);
  // Limits the folder to its owner, whatever the umask or an already existing folder allowed.
  if (::chmod(path.constData(), 0700) != 0) return fail(QStringLiteral("the folder %1 cannot be made private").arg(m_folder));
  if (account.switchUser) {
    // Under root the folder belongs to root, and the server's account could not create its data or
    // socket in it.
    if (::chown(path.constData(), account.uid, account.gid) != 0)
      return fail(QStringLiteral("the folder %1 cannot be given to the account %2").arg(m_folder, account.name));
    QString blocking;
    // Root passes through folders that the server's account may not, so this is tested separately
    // and the message can name the folder that blocks.
    if (!reachable(m_folder, account, &blocking))
      return fail(QStringLiteral("the server account %1 cannot pass the folder %2").arg(account.name, blocking));
  }

  // Local connections sign in by operating-system identity and network ones are refused from the
  // start. UTF8 and the C locale are fixed here so that encoding and sort order do not depend on
  // the machine's settings.
  QStringList args{QStringLiteral("-D"),
                   dataDirectory(),
                   QStringLiteral("-U"),
                   superuser(),
                   QStringLiteral("-E"),
                   QStringLiteral("UTF8"),
                   QStringLiteral("--locale=C"),
                   QStringLiteral("--auth-local=peer"),
                   QStringLiteral("--auth-host=reject")};
  if (!m_options.durable) args << QStringLiteral("--no-sync");
  QString output;
  // Allows three minutes and keeps the last 2000 characters of the output, where the cause of a
  // failure is most likely to stand.
  if (!run(QStringLiteral("initdb"), args, 180000, &output))
    return fail(QStringLiteral("initdb failed: %1").arg(output.right(2000)));

  // These lines go to the end of postgresql.conf, where they win because PostgreSQL uses the last
  // value given for a setting. With no TCP listener, the port just forms the socket's file name,
  // .s.PGSQL.5432, so clusters in different folders can share the number.
  QString conf = QStringLiteral(
                     "\n# Private cluster: the Unix socket lives in the cluster folder; there is no TCP port.\n"
                     "listen_addresses = ''\n"
                     "unix_socket_directories = %1\n"
                     "unix_socket_permissions = 0700\n"
                     "port = 5432\n"
                     "max_connections = 50\n"
                     "shared_buffers = 16MB\n")
                     .arg(quotedConf(m_folder));
  if (!m_options.durable)
    conf += QStringLiteral("# Throw-away cluster: commits do not wait for the disk.\n"
                           "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n");
  QString role = superuser();
  // Doubles any double quote so that the role name stays one quoted word in the access file.
  role.replace(QLatin1Char('"'), QLatin1String("\"\""));
  // PostgreSQL applies the first line that matches, so the owner's peer line must stand above the
  // password line for all roles.
  const QString hba = QStringLiteral(
                          "# The user who made the cluster signs in by operating-system identity; other roles by "
                          "password.\n"
                          "local all \"%1\" peer\n"
                          "local all all scram-sha-256\n")
                          .arg(role);
  // The settings are appended to what initdb wrote, while the access rules replace its file, so
  // that none of its own lines can match first.
  if (!writeInPlace(dataDirectory() + QStringLiteral("/postgresql.conf"), conf.toUtf8(), true) ||
      !writeInPlace(dataDirectory() + QStringLiteral("/pg_hba.conf"), hba.toUtf8(), false))
    return fail(QStringLiteral("the configuration of %1 cannot be written").arg(dataDirectory()));
  return true;
}

// pg_ctl reports a running server with exit code 0. A false result also covers a status call that
// could not be made or took longer than 30 seconds.
bool PgCluster::isRunning() const {
  if (!isInitialised()) return false;
  return run(QStringLiteral("pg_ctl"), {QStringLiteral("status"), QStringLiteral("-D"), dataDirectory()}, 30000, nullptr);
}

// Creates the cluster if needed and counts a server that already runs as success. pg_ctl itself
// waits up to 60 seconds, and the limit of 90 seconds in run() is longer so that pg_ctl can report
// its own timeout first.
bool PgCluster::start(QString* error) {
  if (!init(error)) return false;
  if (isRunning()) return true;
  QString output;
  if (run(QStringLiteral("pg_ctl"),
          {QStringLiteral("start"), QStringLiteral("-D"), dataDirectory(), QStringLiteral("-l"), logFile(),
           QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-s")},
          90000, &output))
    return true;
  if (error) {
    // pg_ctl says little about the cause, so the last 1500 characters of the server's log are
    // added to the message.
    QFile log(logFile());
    QString tail;
    if (log.open(QIODevice::ReadOnly)) tail = QString::fromLocal8Bit(log.readAll()).right(1500);
    *error = QStringLiteral("the server did not start: %1 %2").arg(output, tail).trimmed();
  }
  return false;
}

// A missing or stopped cluster counts as success. The "fast" mode disconnects clients and rolls
// back their open transactions instead of waiting for them to leave.
bool PgCluster::stop(QString* error) {
  if (!isInitialised() || !isRunning()) return true;
  QString output;
  if (run(QStringLiteral("pg_ctl"),
          {QStringLiteral("stop"), QStringLiteral("-D"), dataDirectory(), QStringLiteral("-m"), QStringLiteral("fast"),
           QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-s")},
          90000, &output))
    return true;
  if (error) *error = QStringLiteral("the server did not stop: %1").arg(output);
  return false;
}

// DataSource::resolve() reads the absolute folder as a socket host and "SSPI" as peer
// authentication, so neither a user nor a password appears in the string.
QString PgCluster::connectionString(const QString& database) const {
  ConnectString cs;
  cs.set(QStringLiteral("Provider"), QStringLiteral("PostgreSQL"));
  cs.set(QStringLiteral("Data Source"), m_folder);
  cs.set(QStringLiteral("Initial Catalog"), database);
  cs.set(QStringLiteral("Integrated Security"), QStringLiteral("SSPI"));
  return cs.toString();
}

// Opens a connection for this one statement and turns a ComError from connecting or executing into
// false with its description.
bool PgCluster::administer(const QString& sql, const QStringList& values, QString* error) const {
  try {
    com::Ptr<Connection> c = Connection::open(connectionString());
    QVariantList bound;
    for (const QString& v : values) bound << v;
    c->execute(sql, bound);
    c->Close();
    return true;
  } catch (const com::ComError& e) {
    if (error) *error = e.description();
    return false;
  }
}

// CREATE DATABASE cannot take its name as a bound value, so the name becomes part of the
// statement; it must be a plain identifier and is quoted as well.
bool PgCluster::createDatabase(const QString& name, QString* error) const {
  if (!isPlainIdentifier(name)) {
    if (error) *error = QStringLiteral("\"%1\" is not a plain database name").arg(name);
    return false;
  }
  return administer(QStringLiteral("CREATE DATABASE ") + quoteIdentifier(name), {}, error);
}

bool PgCluster::dropDatabase(const QString& name, QString* error) const {
  if (!isPlainIdentifier(name)) {
    if (error) *error = QStringLiteral("\"%1\" is not a plain database name").arg(name);
    return false;
  }
  // IF EXISTS makes dropping an absent database succeed, and FORCE ends sessions still connected
  // to it, which would otherwise make the server refuse.
  return administer(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(name) + QStringLiteral(" WITH (FORCE)"),
                    {}, error);
}

// CREATE ROLE takes no bound values either, so this works in two steps: a SELECT with bound values
// builds the statement, which is then executed. For the name app and the password it's, the text
// is CREATE ROLE app LOGIN PASSWORD 'it''s'. The casts give the placeholders a type, which
// format() cannot infer for them.
bool PgCluster::createRole(const QString& name, const QString& password, QString* error) const {
  if (!isPlainIdentifier(name)) {
    if (error) *error = QStringLiteral("\"%1\" is not a plain role name").arg(name);
    return false;
  }
  try {
    com::Ptr<Connection> c = Connection::open(connectionString());
    // The server quotes the name and the password itself (format's %I and %L).
    com::Ptr<Recordset> rs =
        c->execute(QStringLiteral("SELECT format('CREATE ROLE %I LOGIN PASSWORD %L', CAST(? AS text), CAST(? AS text))"),
                   {name, password});
    // The text is copied out before the recordset is closed, as values can be read only while it
    // is open.
    const QString statement = rs->value(0).toString();
    rs->Close();
    c->execute(statement);
    c->Close();
    return true;
  } catch (const com::ComError& e) {
    if (error) *error = e.description();
    return false;
  }
}

}  // namespace qx::ado

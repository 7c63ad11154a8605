/*
 * Finds the PostgreSQL servers configured in the machine's registry, connects to them, and lists
 * or creates databases there. A server name passes through configuredServers to its data source,
 * which SqlServerConnection turns into a connection string and an open ado connection.
 * SqlServerManager borrows that connection, so Connect must have succeeded before its databases
 * can be listed or attached. The registry is read again for each list and each connection string,
 * with nothing cached between calls.
 */
#include "platform/engine/components/ServerAdministration.h"

#include "platform/engine/SampleBuilder.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/win/Registry.h"
#include "platform/ado/ConnectString.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SqlDialect.h"

#include <QSysInfo>

namespace qx::engine {

QX_REGISTER_CLASS(ServerEnumerator, "", "{D1F952C5-7ADB-40F3-A6DF-4E420255A597}")
QX_REGISTER_CLASS(SqlServerConnection, "", "{BD99CE52-307F-4BA9-A040-02922FC4BF06}")
QX_REGISTER_CLASS(SqlServerManager, "", "{D1DF464F-77C0-401D-BC08-2117AB29CA49}")

namespace {

const QString kSource = QStringLiteral("SqlServerManager");

struct ConfiguredServer {
  QString name;
  QString dataSource;
};

// A missing or unreadable key gives an empty list, not an error, so callers see a machine without
// servers.
QList<ConfiguredServer> configuredServers() {
  using namespace qx::win;
  QList<ConfiguredServer> servers;
  HKEY key = 0;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, QLatin1String(kDatabaseServersKey), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return servers;
  // Value indexes run from 0 with no count asked for; the first failing RegEnumValue, normally the
  // end of the values, stops the loop.
  for (DWORD i = 0;; ++i) {
    QString name;
    DWORD type = 0;
    QByteArray data;
    if (RegEnumValue(key, i, &name, &type, &data) != ERROR_SUCCESS) break;
    const QString source = regStringFromData(data).trimmed();
    // The key's default value has an empty name and is skipped, as is a server whose data source
    // is blank.
    if (!name.isEmpty() && !source.isEmpty()) servers << ConfiguredServer{name, source};
  }
  RegCloseKey(key);
  return servers;
}

bool isLocal(const QString& dataSource) {
  // Cuts off a port after a colon or comma: "localhost:5433" and "localhost,5433" both leave
  // "localhost". A Unix-socket folder is recognised by its leading slash instead.
  const QString host = dataSource.section(QLatin1Char(':'), 0, 0).section(QLatin1Char(','), 0, 0);
  return dataSource.startsWith(QLatin1Char('/')) || host == QLatin1String("(local)") || host == QLatin1String(".") ||
         host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("127.0.0.1") ||
         host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString ServerNameList::Item(qint32 index, const QVariant&) {
  // Indexes run from 1 to Count, so 0 raises, and so does any index into an empty list.
  if (index < 1 || index > names_.size()) com::raiseError(com::InvalidProcedureCall, {}, kSource);
  return names_.at(index - 1);
}

com::ObjectRef ServerEnumerator::ListServers(bool localOnly) {
  QStringList names;
  for (const ConfiguredServer& s : configuredServers())
    if (!localOnly || isLocal(s.dataSource)) names << s.name;
  return com::ObjectRef(com::makePtr<ServerNameList>(names));
}

SqlServerConnection::~SqlServerConnection() = default;

// Used for the maintenance database and for a database being attached, so both sign in alike. It
// raises when the name matches no configured server, ignoring case, or when a login is needed and
// blank.
QString SqlServerConnection::connectionString(const QString& database) const {
  QString dataSource;
  for (const ConfiguredServer& s : configuredServers())
    if (s.name.compare(ServerName, Qt::CaseInsensitive) == 0) dataSource = s.dataSource;
  if (dataSource.isEmpty())
    com::raiseError(com::E_FAIL, QStringLiteral("The server \"%1\" is not configured on this machine.").arg(ServerName), kSource);
  if (!LoginSecure && Login.trimmed().isEmpty())
    com::raiseError(com::E_FAIL, QStringLiteral("Sign in to \"%1\" with a login, or with the operating-system account.").arg(ServerName),
                    kSource);
  ado::ConnectString cs;
  cs.set(QStringLiteral("Provider"), QStringLiteral("PostgreSQL"));
  cs.set(QStringLiteral("Data Source"), dataSource);
  cs.set(QStringLiteral("Initial Catalog"), database);
  // A zero or negative timeout is left out of the string altogether.
  if (LoginTimeout > 0) cs.set(QStringLiteral("Connect Timeout"), QString::number(LoginTimeout));
  if (LoginSecure) {
    cs.set(QStringLiteral("Integrated Security"), QStringLiteral("SSPI"));
  } else {
    cs.set(QStringLiteral("User ID"), Login);
    cs.set(QStringLiteral("Password"), Password);
  }
  return cs.toString();
}

void SqlServerConnection::Connect() {
  // Dropping the old connection first means a failed open leaves the object disconnected, not
  // still bound to the previous server.
  Disconnect();
  connection_ = ado::Connection::open(connectionString(QStringLiteral("postgres")));
}

void SqlServerConnection::Disconnect() { connection_.reset(); }

bool SqlServerConnection::isConnected() const { return connection_ && connection_->isOpen(); }

ado::Connection* SqlServerConnection::connection() const { return isConnected() ? connection_.get() : nullptr; }

com::ObjectRef ServerDatabaseList::Item(qint32 index) {
  if (index < 1 || index > names_.size()) com::raiseError(com::InvalidProcedureCall, {}, kSource);
  auto db = com::makePtr<ServerDatabase>();
  db->Name = names_.at(index - 1);
  return com::ObjectRef(db);
}

void SqlServerManager::setConnectionRef(const com::ObjectRef& connection) {
  // The cast gives null for an object of another class. The old binding is already replaced when
  // TypeMismatch is raised, so the manager is then unbound; an empty reference unbinds without an
  // error.
  connection_ = com::Ptr<SqlServerConnection>(qobject_cast<SqlServerConnection*>(connection.get()));
  if (connection && !connection_) com::raiseError(com::TypeMismatch, {}, kSource);
}

// Raises unless the bound connection is open, so callers may use the result and its connection()
// without a null check.
SqlServerConnection* SqlServerManager::connected() {
  if (!connection_ || !connection_->isConnected())
    com::raiseError(com::E_FAIL, QStringLiteral("The manager is not bound to a connected server."), kSource);
  return connection_.get();
}

com::ObjectRef SqlServerManager::Databases() {
  auto rs = connected()->connection()->execute(
      QStringLiteral("SELECT datname FROM pg_database WHERE NOT datistemplate ORDER BY datname"));
  QStringList names;
  for (; !rs->isEOF(); rs->MoveNext()) names << rs->value(0).toString();
  return com::ObjectRef(com::makePtr<ServerDatabaseList>(names));
}

void SqlServerManager::AttachDatabase(const QString& Name, const QString& DataFile) {
  SqlServerConnection* server = connected();
  // CREATE DATABASE takes no bound parameters, so the name becomes part of the statement text and
  // is checked first.
  if (!ado::isPlainIdentifier(Name))
    com::raiseError(com::InvalidProcedureCall, QStringLiteral("\"%1\" cannot name a database.").arg(Name.left(70)), kSource);
  ado::Connection* c = server->connection();
  // Stands outside the clean-up below: if the name is already taken, the statement fails here and
  // the existing database is never dropped.
  c->execute(QStringLiteral("CREATE DATABASE ") + ado::quoteIdentifier(Name));
  Error err;
  // The build signs in to the new database by its own connection string, while c stays on the
  // maintenance database and can drop the new one.
  if (!buildEncyclopediaAt(DataFile, server->connectionString(Name), &err)) {
    // Nothing half-made stays on the server.
    try {
      c->execute(QStringLiteral("DROP DATABASE IF EXISTS ") + ado::quoteIdentifier(Name));
    } catch (const com::ComError&) {
    }
    com::raiseError(com::E_FAIL, QStringLiteral("The database \"%1\" cannot be attached: %2").arg(Name, err.message), kSource);
  }
}

}  // namespace qx::engine

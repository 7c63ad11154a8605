#pragma once
// The database-server administration components, created by class id: the server list
// (ServerEnumerator), a connection to a server (SqlServerConnection) and the administration
// of its databases (SqlServerManager).
//
// Servers are the PostgreSQL servers configured on this machine: the values of the machine
// registry key HKEY_LOCAL_MACHINE\SOFTWARE\Modelhall\Engine\Database Servers, each named by
// the server's name (such as "HOST\INSTANCE") and holding where the ado layer reaches it (a
// Unix-socket folder, "(local)", or "host[:port]"). A machine without the key has none.
//
// A connection signs in through the server's peer (operating-system) authentication when
// LoginSecure is set, else with the login and password the caller supplies; an empty login
// is refused. Attaching a database makes it on the server and fills it from a data file,
// which is an encyclopedia source document (the form the sample encyclopedia is built from):
// the database takes the name given (a plain identifier) and holds that encyclopedia.
#include "platform/com/Object.h"
#include "platform/ado/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qx::engine {

// The registry key of the configured servers (below HKEY_LOCAL_MACHINE).
inline constexpr char kDatabaseServersKey[] = "SOFTWARE\\Modelhall\\Engine\\Database Servers";

// A list of names: Count, Item(index from 1, kind) (the kind is not used).
class ServerNameList : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 Count READ Count)
 public:
  explicit ServerNameList(QStringList names = {}) : names_(std::move(names)) {}
  qint32 Count() const { return qint32(names_.size()); }
  Q_INVOKABLE QString Item(qint32 index, const QVariant& kind = QVariant());

 private:
  QStringList names_;
};

class ServerEnumerator : public qx::com::Object {
  Q_OBJECT
 public:
  // The configured servers; with localOnly, those on this machine.
  Q_INVOKABLE qx::com::ObjectRef ListServers(bool localOnly);
};

class SqlServerConnection : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString ServerName MEMBER ServerName)
  Q_PROPERTY(qint32 LoginTimeout MEMBER LoginTimeout)
  Q_PROPERTY(bool LoginSecure MEMBER LoginSecure)
  Q_PROPERTY(QString Login MEMBER Login)
  Q_PROPERTY(QString Password MEMBER Password)
  Q_PROPERTY(bool Connected READ isConnected)
 public:
  ~SqlServerConnection() override;
  QString ServerName;
  qint32 LoginTimeout = 15;
  bool LoginSecure = false;
  QString Login;
  QString Password;

  // Signs in to the server's maintenance database; raises when the server is not configured
  // or refuses.
  Q_INVOKABLE void Connect();
  Q_INVOKABLE void Disconnect();
  bool isConnected() const;

  // The connection string of a database on this server, signed in the same way.
  QString connectionString(const QString& database) const;
  qx::ado::Connection* connection() const;

 private:
  qx::com::Ptr<qx::ado::Connection> connection_;
};

// One database of a server: Name.
class ServerDatabase : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString Name MEMBER Name)
 public:
  QString Name;
};

// The databases of a server: Count, Item(index from 1).
class ServerDatabaseList : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 Count READ Count)
  Q_CLASSINFO("DefaultMember", "Item")
 public:
  explicit ServerDatabaseList(QStringList names = {}) : names_(std::move(names)) {}
  qint32 Count() const { return qint32(names_.size()); }
  Q_INVOKABLE qx::com::ObjectRef Item(qint32 index);

 private:
  QStringList names_;
};

class SqlServerManager : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef Connection READ connectionRef WRITE setConnectionRef)
 public:
  qx::com::ObjectRef connectionRef() const { return qx::com::ObjectRef(connection_); }
  void setConnectionRef(const qx::com::ObjectRef& connection);

  // The databases of the bound server (a connected SqlServerConnection).
  Q_INVOKABLE qx::com::ObjectRef Databases();
  // Makes the database Name on the server and fills it from the data file (see above); a
  // failure leaves no database behind and raises.
  Q_INVOKABLE void AttachDatabase(const QString& Name, const QString& DataFile);

 private:
  SqlServerConnection* connected();
  qx::com::Ptr<SqlServerConnection> connection_;
};

}  // namespace qx::engine

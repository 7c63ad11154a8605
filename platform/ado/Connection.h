#pragma once
// ADODB.Connection: one session with a database, named by a connection string (see
// DataSource.h for the providers and keys, ConnectString.h for the syntax; "File Name=<x.udl>"
// takes the string from a data-link file, the string's own keys winning).
//
// Late-bound members: ConnectionString, ConnectionTimeout, CommandTimeout, CursorLocation,
// Mode, Provider, DefaultDatabase, Version, State, Errors, Properties; Open([ConnectionString],
// [UserID], [Password], [Options]), Close, Execute(CommandText, [RecordsAffected], [Options]),
// BeginTrans, CommitTrans, RollbackTrans.
// After Open, ConnectionString gives the string without its password unless "Persist Security
// Info" is true (in the string or the Properties), so a password is never shown back.
// Transactions do not nest (a second BeginTrans raises the provider's 0x8004D013); closing
// with a transaction open raises 3246; releasing an open connection rolls an open transaction
// back and closes it. Closing a connection closes the recordsets open on it.
#include "platform/com/Object.h"
#include "platform/ado/AdoEnums.h"
#include "platform/ado/DataSource.h"
#include "platform/ado/SqlDialect.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <memory>

class QSqlError;
class QSqlQuery;

namespace qx::ado {

class Errors;
class Properties;
class Recordset;
class RowSource;
struct ProcedureInfo;

class Connection : public com::Object {
  Q_OBJECT
  Q_PROPERTY(QString ConnectionString READ ConnectionString WRITE setConnectionString)
  Q_PROPERTY(qint32 ConnectionTimeout READ ConnectionTimeout WRITE setConnectionTimeout)
  Q_PROPERTY(qint32 CommandTimeout READ CommandTimeout WRITE setCommandTimeout)
  Q_PROPERTY(qint32 CursorLocation READ CursorLocation WRITE setCursorLocation)
  Q_PROPERTY(qint32 Mode READ Mode WRITE setMode)
  Q_PROPERTY(QString Provider READ Provider WRITE setProvider)
  Q_PROPERTY(QString DefaultDatabase READ DefaultDatabase)
  Q_PROPERTY(QString Version READ Version)
  Q_PROPERTY(qint32 State READ State)
  Q_PROPERTY(qx::com::ObjectRef Errors READ Errors)
  Q_PROPERTY(qx::com::ObjectRef Properties READ Properties)

 public:
  explicit Connection(QObject* parent = nullptr);
  ~Connection() override;

  QString ConnectionString() const;
  void setConnectionString(const QString& value);
  qint32 ConnectionTimeout() const { return m_connectionTimeout; }
  void setConnectionTimeout(qint32 seconds);
  qint32 CommandTimeout() const { return m_commandTimeout; }
  void setCommandTimeout(qint32 seconds);
  qint32 CursorLocation() const { return m_cursorLocation; }
  void setCursorLocation(qint32 value);
  qint32 Mode() const { return m_mode; }
  void setMode(qint32 value);
  QString Provider() const;
  void setProvider(const QString& value);
  QString DefaultDatabase() const;
  QString Version() const { return QStringLiteral("2.7"); }
  qint32 State() const { return m_open ? adStateOpen : adStateClosed; }
  com::ObjectRef Errors() const;
  com::ObjectRef Properties() const;

  Q_INVOKABLE void Open(const QVariant& ConnectionString = QVariant(), const QVariant& UserID = QVariant(),
                        const QVariant& Password = QVariant(), const QVariant& Options = QVariant());
  Q_INVOKABLE void Close();
  Q_INVOKABLE qx::com::ObjectRef Execute(const QString& CommandText);
  Q_INVOKABLE qx::com::ObjectRef Execute(const QString& CommandText, QVariant& RecordsAffected);
  Q_INVOKABLE qx::com::ObjectRef Execute(const QString& CommandText, QVariant& RecordsAffected,
                                         const QVariant& Options);
  Q_INVOKABLE qint32 BeginTrans();
  Q_INVOKABLE void CommitTrans();
  Q_INVOKABLE void RollbackTrans();
  // Not offered by this layer: raises 438.
  Q_INVOKABLE QVariant OpenSchema(const QVariant& Schema = QVariant(), const QVariant& Restrictions = QVariant(),
                                  const QVariant& SchemaID = QVariant());

  // ---- C++ ------------------------------------------------------------------------------
  // A new connection, opened on the string.
  static com::Ptr<Connection> open(const QString& connectionString);
  // Runs sql with values bound to its "?" markers. Returns the forward-only, read-only
  // recordset of a statement that gives rows, or a closed one; null with adExecuteNoRecords.
  com::Ptr<Recordset> execute(const QString& sql, const QVariantList& values = {}, qint64* recordsAffected = nullptr,
                              qint32 options = adCmdText);

  bool isOpen() const { return m_open; }
  bool inTransaction() const { return m_transaction; }
  const DataSource& dataSource() const { return m_source; }
  ProviderKind providerKind() const { return m_source.kind; }
  Dialect dialect() const { return m_source.dialect; }
  // The Qt Sql connection (valid while open), for layers that need the engine directly.
  QSqlDatabase database() const;
  // For rows that are built again when missing: the commits of this open connection no longer
  // wait for the disk where the store keeps a write-ahead log (SQLite in WAL mode), in which a
  // crash can lose the last commits but never leaves the file broken. False, and nothing
  // changed, for every other store.
  bool relaxCommitSync();

  // ---- for the layer's objects -----------------------------------------------------------
  // Raises 3704 (3709 for objectClass other than "Connection") unless the connection is open.
  void requireOpen(const char* objectClass) const;
  // Maps, prepares, binds and runs a statement on query (created on this connection). False
  // when the statement's precondition gave no row (nothing was run). A failure is kept in
  // Errors and raised as the provider's error.
  bool run(QSqlQuery& query, const Statement& statement, bool forwardOnly);
  // Maps and runs a statement and hands its rows over; null when the statement's precondition
  // gave no row (nothing was run). forwardOnly: the rows are read once, in order.
  std::unique_ptr<RowSource> openRows(const Statement& statement, bool forwardOnly = true);
  // The same for a statement already in the engine's own form (no mapping).
  void runNative(QSqlQuery& query, const Statement& statement);
  // Records a provider failure in Errors and raises it.
  [[noreturn]] void fail(const QSqlError& error, int defaultNumber);
  // The description of a stored procedure or function (cached); raises when there is none.
  const ProcedureInfo& procedure(const QString& name);
  // Runs f inside a transaction of its own, or a savepoint when one is open: f's failure
  // (thrown) undoes its changes.
  template <class F>
  void atomically(F&& f);
  // The time-out the statements run now take (a Command's own while it executes); 0 = none.
  class TimeoutScope {
   public:
    TimeoutScope(Connection& c, qint32 seconds) : c_(c), outer_(c.m_timeoutOverride) { c.m_timeoutOverride = seconds; }
    ~TimeoutScope() { c_.m_timeoutOverride = outer_; }
    TimeoutScope(const TimeoutScope&) = delete;
    TimeoutScope& operator=(const TimeoutScope&) = delete;

   private:
    Connection& c_;
    qint32 outer_;
  };
  void registerRecordset(Recordset* rs);
  void unregisterRecordset(Recordset* rs);

 private:
  void closeRecordsets();
  void closeDatabase();
  void beginAtomic();
  void endAtomic(bool commit);
  // Sets the server's statement time-out to the one in force (PostgreSQL; SQLite waits for
  // locks as long as the connection's time-out and has no statement time-out).
  void applyStatementTimeout();

  QString m_connectionString;
  DataSource m_source;
  QString m_dbName;
  bool m_open = false;
  bool m_transaction = false;
  int m_atomicDepth = 0;
  qint32 m_connectionTimeout = 15;
  qint32 m_commandTimeout = 30;
  qint32 m_timeoutOverride = -1;  // a Command's time-out while it runs, -1 for none
  qint32 m_appliedTimeout = -1;   // the statement time-out the server has, -1 unknown
  qint32 m_cursorLocation = adUseServer;
  qint32 m_mode = adModeUnknown;
  com::Ptr<ado::Errors> m_errors;
  com::Ptr<ado::Properties> m_properties;
  QList<QPointer<Recordset>> m_recordsets;
  QHash<QString, ProcedureInfo*> m_procedures;
};

template <class F>
void Connection::atomically(F&& f) {
  beginAtomic();
  try {
    f();
  } catch (...) {
    endAtomic(false);
    throw;
  }
  endAtomic(true);
}

}  // namespace qx::ado

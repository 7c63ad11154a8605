#pragma once
// ADODB.Command: a statement, table or stored procedure with parameters, run on a connection.
//
// Late-bound members: ActiveConnection (a Connection or a connection string), CommandText,
// CommandType (adCmdText default; adCmdTable; adCmdStoredProc), CommandTimeout, Prepared,
// Name, State, Parameters (the default member), CreateParameter(Name, Type, Direction, Size,
// Value), Execute([RecordsAffected], [Parameters], [Options]), Cancel.
//
// Texts take their input values in order at "?" markers (outside literals and quoted names);
// fewer values than markers raise 0x80040E10. Values are always bound, never spliced.
// Stored procedures (PostgreSQL functions and procedures, found without case): the parameters
// are matched to the procedure's arguments by position; with the SQL Server dialect the first
// parameter is the return value (adParamReturnValue, 0 when the procedure returns none). After
// Execute the output and input-output parameters hold the procedure's results. A function
// returning a set of rows gives them as the recordset. On SQLite only the procedures a layer
// above supplies exist (Procedure.h), described in the SQL Server form (return value first);
// any other name raises the provider's "could not find" error.
#include "platform/com/Object.h"
#include "platform/ado/AdoEnums.h"
#include "platform/ado/Connection.h"

#include <QString>
#include <QVariant>

namespace qx::ado {

class Parameters;
class Recordset;

class Command : public com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Parameters")
  Q_PROPERTY(QVariant ActiveConnection READ ActiveConnection WRITE setActiveConnection)
  Q_PROPERTY(QString CommandText READ CommandText WRITE setCommandText)
  Q_PROPERTY(qint32 CommandType READ CommandType WRITE setCommandType)
  Q_PROPERTY(qint32 CommandTimeout READ CommandTimeout WRITE setCommandTimeout)
  Q_PROPERTY(bool Prepared READ Prepared WRITE setPrepared)
  Q_PROPERTY(QString Name READ Name WRITE setName)
  Q_PROPERTY(qint32 State READ State)
  Q_PROPERTY(qx::com::ObjectRef Parameters READ Parameters)

 public:
  explicit Command(QObject* parent = nullptr);
  ~Command() override;

  QVariant ActiveConnection() const;
  void setActiveConnection(const QVariant& value);
  QString CommandText() const { return m_text; }
  void setCommandText(const QString& text) { m_text = text; }
  qint32 CommandType() const { return m_type; }
  void setCommandType(qint32 type);
  qint32 CommandTimeout() const { return m_timeout; }
  void setCommandTimeout(qint32 seconds);
  bool Prepared() const { return m_prepared; }
  void setPrepared(bool on) { m_prepared = on; }
  QString Name() const { return m_name; }
  void setName(const QString& name) { m_name = name; }
  qint32 State() const { return adStateClosed; }
  com::ObjectRef Parameters() const;

  Q_INVOKABLE qx::com::ObjectRef Execute();
  Q_INVOKABLE qx::com::ObjectRef Execute(QVariant& RecordsAffected);
  Q_INVOKABLE qx::com::ObjectRef Execute(QVariant& RecordsAffected, const QVariant& Parameters);
  Q_INVOKABLE qx::com::ObjectRef Execute(QVariant& RecordsAffected, const QVariant& Parameters,
                                         const QVariant& Options);
  Q_INVOKABLE qx::com::ObjectRef CreateParameter(const QVariant& Name = QVariant(), const QVariant& Type = QVariant(),
                                                 const QVariant& Direction = QVariant(),
                                                 const QVariant& Size = QVariant(),
                                                 const QVariant& Value = QVariant());
  Q_INVOKABLE void Cancel() {}

  // ---- C++ ------------------------------------------------------------------------------
  void setConnection(com::Ptr<Connection> connection);
  com::Ptr<Connection> connection() const { return m_conn; }
  // Runs the command; values, when given, replace the input parameters' values in order.
  // Returns the recordset (closed when there are no rows), or null with adExecuteNoRecords.
  com::Ptr<Recordset> execute(const QVariantList& values = {}, qint64* recordsAffected = nullptr,
                              qint32 options = adOptionUnspecified);

  // ---- for the layer's objects -----------------------------------------------------------
  void openRecordset(Recordset* rs, qint32 cursorType, qint32 lockType);
  // Parameters.Refresh: the procedure's parameters.
  void refreshParameters();
  bool fillsParametersOnDemand() const;

 private:
  void open(Recordset* rs, qint32 cursorType, qint32 lockType, const QVariantList& values, qint64* affected,
            qint32 type);
  QVariantList inputValues(const QVariantList& overrides) const;

  com::Ptr<Connection> m_conn;
  bool m_ownsConnection = false;
  QString m_text;
  qint32 m_type = adCmdText;
  qint32 m_timeout = 30;
  bool m_prepared = false;
  QString m_name;
  com::Ptr<ado::Parameters> m_parameters;
};

}  // namespace qx::ado

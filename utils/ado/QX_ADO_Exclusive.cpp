// QX_ADO_Utilities: whether the caller is the only one connected to a repository database.
// Every check answers False on any failure; none blocks, disconnects or locks anybody.
#include "utils/ado/AdoToolSupport.h"
#include "utils/ado/ConnectionStringItems.h"
#include "utils/general/ProjectGlobals.h"
#include "utils/general/QXUtilities.h"
#include "utils/ado/QX_ADO_Utilities.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"

namespace qx::utils {

using namespace adotools;
using qx::ado::Connection;
using qx::ado::Recordset;
using qx::com::Ptr;

namespace {

// schemaSwitch appends the quoted schema directly to this text.
const QString kSetSchema = QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA=");

// Leaves the inner SELECT open, so that conditions and a GROUP BY can be added; kInnerQuery must
// then close it. Without a GROUP BY the outer COUNT counts processes, with one it counts groups.
// Processes without a host name are left out.
const QString kSqlCountHead = QStringLiteral(
    "SELECT COUNT(dbid) as 'Connections' FROM"
    "(SELECT dbid FROM master.dbo.sysprocesses WITH (nolock) WHERE dbid > 0 AND DB_Name(dbid) = "
    "(SELECT DB_NAME()) AND (not hostname='') ");
const QString kInnerQuery = QStringLiteral(") innerquery");

// Bits that can be combined: v_iFlags 3 asks for both.
constexpr qint16 kLeaveOutAdminTool = 1;
constexpr qint16 kIgnoreSameUser = 2;

// The open ado connection a caller passed by reference; null for anything else.
Connection* connectionIn(const QVariant& variable) {
  // The pointer returned owns nothing; the caller's variant has to keep the connection alive while
  // it is used.
  Connection* connection = qx::com::toObjectRef(variable).ptr<Connection>().get();
  return connection && connection->isOpen() ? connection : nullptr;
}

// The decision rule: the count of the one row, against 1 when connections of one user are
// grouped, else against the number of connections accepted. No row: False.
bool decide(const Ptr<Recordset>& rs, bool grouped, qint32 accept) {
  if (!rs || rs->isEOF()) return false;
  // The column is read by name, so each statement must call its count Connections.
  const qint32 n = qx::vb::CLng(rs->value(u"Connections"));
  // When grouped, accept is ignored. Otherwise the count must match exactly: with accept 2, a
  // single connection gives False just as three do.
  return grouped ? n == 1 : n == accept;
}

}  // namespace

// Runs a finished count statement and applies decide to its row. Nothing in it is tied to SQL
// Server, and oracleCheck uses it too. A null connection, which connectionIn gives for a closed or
// foreign object, answers False.
bool QX_ADO_Utilities::sqlServerCheck(Connection* connection, const QString& statement, bool grouped, qint32 accept) {
  if (!connection) return false;
  // Declared outside the try so that the recordset is closed on the failure path as well.
  Ptr<Recordset> rs;
  bool result = false;
  try {
    rs = connection->execute(statement);
    result = decide(rs, grouped, accept);
  } catch (const qx::com::ComError&) {
    result = false;
  }
  closeQuietly(rs);
  return result;
}

// Counts the sessions whose schema is the current schema of this connection, so that schema must
// be set on the same connection beforehand. With ignoreSameUser, "distinct" folds sessions of the
// same user, system user and terminal into one row: two such sessions count 1 instead of 2.
bool QX_ADO_Utilities::oracleCheck(Connection* connection, bool ignoreSameUser, qint32 accept) {
  const QString statement = QStringLiteral("SELECT COUNT(username) AS Connections FROM (select ") +
                            (ignoreSameUser ? QStringLiteral("distinct ") : QString()) +
                            QStringLiteral("username, osuser, terminal from v$session where username is not null and "
                                           "SCHEMANAME=(SELECT SYS_CONTEXT('USERENV','CURRENT_SCHEMA') from DUAL))");
  // ignoreSameUser is passed on as grouped, so with "distinct" the count has to be 1 and accept
  // plays no part.
  return sqlServerCheck(connection, statement, ignoreSameUser, accept);
}

// ---- SQL Server ------------------------------------------------------------------------------------

bool QX_ADO_Utilities::QX_ADO_SQLServerExclusiveAccessCheckConnPlus(QVariant& r_objConnection,
                                                                    bool v_blnIgnoreMultipleConnectionsBySameUser,
                                                                    qint32 v_lngConnectionsToAccept) {
  // With the switch on, two connections from one host under one login form one group and count 1;
  // with it off they count 2.
  const QString statement = kSqlCountHead +
                            (v_blnIgnoreMultipleConnectionsBySameUser ? QStringLiteral("GROUP BY dbid, hostname, loginame")
                                                                      : QString()) +
                            kInnerQuery;
  return sqlServerCheck(connectionIn(r_objConnection), statement, v_blnIgnoreMultipleConnectionsBySameUser,
                        v_lngConnectionsToAccept);
}

bool QX_ADO_Utilities::QX_ADO_SQLServerExclusiveAccessCheckConnPlus2(QVariant& r_objConnection, qint16 v_iFlags,
                                                                     qint32 v_lngConnectionsToAccept) {
  const bool grouped = v_iFlags & kIgnoreSameUser;
  // This form groups by host and program even without kIgnoreSameUser, so several connections of
  // one program on one host count once. The flag adds the login to the grouping and makes decide
  // require a single group instead of comparing with v_lngConnectionsToAccept.
  const QString statement = kSqlCountHead +
                            ((v_iFlags & kLeaveOutAdminTool) ? QStringLiteral(" and (not program_name='Catalogix') ")
                                                             : QString()) +
                            QStringLiteral("GROUP BY dbid, hostname, program_name") +
                            (grouped ? QStringLiteral(", loginame") : QString()) + kInnerQuery;
  return sqlServerCheck(connectionIn(r_objConnection), statement, grouped, v_lngConnectionsToAccept);
}

bool QX_ADO_Utilities::QX_ADO_SQLServerExclusiveAccessCheckConn(QVariant& r_objConnection) {
  // No grouping and exactly one connection accepted: a second counted process on the database,
  // even from the same user, gives False.
  return QX_ADO_SQLServerExclusiveAccessCheckConnPlus(r_objConnection, false, 1);
}

bool QX_ADO_Utilities::QX_ADO_SQLServerExclusiveAccessCheckConn2(QVariant& r_objConnection, qint16 v_iFlags,
                                                                 qint32 v_lngConnectionsToAccept) {
  return QX_ADO_SQLServerExclusiveAccessCheckConnPlus2(r_objConnection, v_iFlags, v_lngConnectionsToAccept);
}

bool QX_ADO_Utilities::QX_ADO_SQLServerExclusiveAccessCheckConnStr(const QString& v_strConnectionString) {
  // Declared outside the try so that closeQuietly gets it after a failure too; it stays null if it
  // was never created.
  Ptr<Connection> connection;
  bool result = false;
  try {
    connection = qx::com::makePtr<Connection>();
    // The connection opened here is itself one of the processes the statement looks at, so the
    // single one accepted can be this one.
    connection->Open(v_strConnectionString, QString(), QString());
    // The check takes its connection as a variant by reference, so the new one is wrapped in a
    // local variant first.
    QVariant ref = qx::com::toVariant(qx::com::ObjectRef(connection));
    result = QX_ADO_SQLServerExclusiveAccessCheckConn(ref);
  } catch (const qx::com::ComError&) {
    result = false;
  }
  closeQuietly(connection);
  return result;
}

bool QX_ADO_Utilities::QX_ADO_SQLServerExclusiveAccessCheckConnStr2(const QString& v_strConnectionString,
                                                                    qint16 v_iFlags, qint32 v_lngConnectionsToAccept) {
  Ptr<Connection> connection;
  bool result = false;
  try {
    connection = qx::com::makePtr<Connection>();
    // This connection takes part in the count as well, which matters when choosing
    // v_lngConnectionsToAccept.
    connection->Open(v_strConnectionString, QString(), QString());
    QVariant ref = qx::com::toVariant(qx::com::ObjectRef(connection));
    result = QX_ADO_SQLServerExclusiveAccessCheckConn2(ref, v_iFlags, v_lngConnectionsToAccept);
  } catch (const qx::com::ComError&) {
    result = false;
  }
  closeQuietly(connection);
  return result;
}

// Walks the process list instead of running a count statement. A single process that has a host
// name and is on the database gives False; there is no number to accept and no grouping. The call
// is late bound, and a ComError from any step also gives False.
bool QX_ADO_Utilities::QX_ADO_SQLServerExclusiveAccessCheck(QVariant& r_objSQLDMO, const QString& v_strDatabase) {
  try {
    const QVariant results = qx::com::call(r_objSQLDMO, "EnumProcesses");
    const qint32 rows = qx::vb::CLng(qx::com::get(results, "Rows"));
    // Rows are numbered from 1. An empty list skips the loop and answers True.
    for (qint32 r = 1; r <= rows; ++r) {
      const QString host = qx::com::call(results, "GetColumnString", {r, 4}).toString();
      const QString database = qx::com::call(results, "GetColumnString", {r, 7}).toString();
      // A host of blanks alone counts as none. The database name is compared exactly, including
      // case.
      if (!g_objUtilities()->QXTrimWhiteSpace(host).isEmpty() && database == v_strDatabase) return false;
    }
    return true;
  } catch (const qx::com::ComError&) {
    return false;
  }
}

// ---- Oracle ----------------------------------------------------------------------------------------

bool QX_ADO_Utilities::QX_ADO_ORAServerExclusiveAccessCheckConnPlus(QVariant& r_objConnection,
                                                                    bool v_blnIgnoreMultipleConnectionsBySameUser,
                                                                    qint32 v_lngConnectionsToAccept) {
  // connectionIn gives null for a closed connection or another object, and the answer is then
  // False.
  return oracleCheck(connectionIn(r_objConnection), v_blnIgnoreMultipleConnectionsBySameUser,
                     v_lngConnectionsToAccept);
}

bool QX_ADO_Utilities::QX_ADO_ORAServerExclusiveAccessCheckConn(QVariant& r_objConnection) {
  return QX_ADO_ORAServerExclusiveAccessCheckConnPlus(r_objConnection, false, 1);
}

bool QX_ADO_Utilities::QX_ADO_ORAServerExclusiveAccessCheckConnStr(const QString& v_strConnectionString) {
  Ptr<Connection> connection;
  bool result = false;
  try {
    QString cs = v_strConnectionString;
    const QString keyword = adoLocalString(kInitialCatalogKey);
    // The schema travels in the initial catalog item. It has to be read before removeItem cuts
    // that item out of the local copy, and the connection is opened on what remains.
    const QString schema = adoitems::readItem(keyword, cs);
    adoitems::removeItem(keyword, cs);
    connection = qx::com::makePtr<Connection>();
    connection->Open(cs, QString(), QString());
    // Also with an empty schema, which the server refuses: False.
    connection->execute(schemaSwitch(kSetSchema, schema));
    QVariant ref = qx::com::toVariant(qx::com::ObjectRef(connection));
    result = QX_ADO_ORAServerExclusiveAccessCheckConn(ref);
  } catch (const qx::com::ComError&) {
    result = false;
  }
  closeQuietly(connection);
  return result;
}

// ---- by provider -----------------------------------------------------------------------------------

bool QX_ADO_Utilities::QX_ADO_ExclusiveAccessCheckPlusConnStr(QString& r_strConnStr,
                                                              bool v_blnIgnoreMultipleConnectionsBySameUser,
                                                              qint32 v_lngConnectionsToAccept) {
  Ptr<Connection> connection;
  bool result = false;
  try {
    QString cs = r_strConnStr;  // the caller's string is not changed
    // readItem gives an empty text when the item is absent. Only an exact match with the Oracle
    // provider takes the Oracle way; a missing or any other provider is handled as SQL Server.
    const QString provider = adoitems::readItem(adoLocalString(kProviderKey), cs);
    const bool oracle = provider == adoLocalString(kOracleProvider);
    QVariant ref;
    if (oracle) {
      const QString keyword = adoLocalString(kInitialCatalogKey);
      const QString schema = adoitems::readItem(keyword, cs);
      adoitems::removeItem(keyword, cs);
      connection = openConnection(cs);
      // The switch holds for this session only, so the check below must get the same connection. A
      // refused switch throws and ends in False.
      connection->execute(schemaSwitch(kSetSchema, schema));
      ref = qx::com::toVariant(qx::com::ObjectRef(connection));
      result = QX_ADO_ORAServerExclusiveAccessCheckConnPlus(ref, v_blnIgnoreMultipleConnectionsBySameUser,
                                                            v_lngConnectionsToAccept);
    } else {
      connection = openConnection(cs);
      ref = qx::com::toVariant(qx::com::ObjectRef(connection));
      result = QX_ADO_SQLServerExclusiveAccessCheckConnPlus(ref, v_blnIgnoreMultipleConnectionsBySameUser,
                                                            v_lngConnectionsToAccept);
    }
  } catch (const qx::com::ComError&) {
    result = false;
  }
  // Both ways and the failure path meet here, so the connection opened above is closed whatever
  // the answer.
  closeQuietly(connection);
  return result;
}

}  // namespace qx::utils

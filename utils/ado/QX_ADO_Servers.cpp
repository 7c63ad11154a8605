// QX_ADO_Utilities: server lists, database lists, repository kinds, login test, connections.
#include "utils/ado/AdoToolSupport.h"
#include "utils/ado/ConnectionStringItems.h"
#include "utils/ado/QX_ADO_Utilities.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"

namespace qx::utils {

using namespace adotools;
using qx::ado::Connection;
using qx::ado::Recordset;
using qx::com::Ptr;

namespace {

// The server enumerator component, created by class id.
constexpr char kServerEnumeratorClass[] = "{D1F952C5-7ADB-40F3-A6DF-4E420255A597}";

// Left open after the equals sign: the caller appends the table name as a quoted literal.
const QString kTableExists = QStringLiteral("SELECT * FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = ");
const QString kSessionSchema = QStringLiteral("alter session set current_schema = ");

// A new Collection in the caller's variable.
Ptr<qx::com::Collection> newCollectionIn(QVariant& variable) {
  // Replaces whatever the variable held. Callers fill the collection through the returned pointer
  // after this, so the variable is set even when a later step fails.
  auto collection = qx::com::makePtr<qx::com::Collection>();
  variable = qx::com::toVariant(qx::com::ObjectRef(collection));
  return collection;
}

}  // namespace

// Asks the enumerator component for a list and copies it into plain strings. Errors are not caught
// here; the two list methods turn them into a count of 0.
QStringList QX_ADO_Utilities::enumerateServers(bool local) {
  const Ptr<qx::com::Object> enumerator = qx::com::createObject(QLatin1String(kServerEnumeratorClass));
  const QVariant list = qx::com::call(enumerator, "ListServers", {local});
  QStringList names;
  if (qx::com::toObjectRef(list).isNothing()) return names;  // no list: no servers
  const qint32 count = qx::com::get(list, "Count").toInt();
  // The component's list counts from 1, so the loop runs up to and including count.
  for (qint32 i = 1; i <= count; ++i) names << qx::com::call(list, "Item", {i, 1}).toString();
  return names;
}

// Lists the servers found with the local flag off, asking the component anew at each call. A
// result of 0 means either no servers or a failure.
qint32 QX_ADO_Utilities::QX_ADO_GetSQLServerList(QVariant& colServerNames) {
  Hourglass busy;
  const Ptr<qx::com::Collection> names = newCollectionIn(colServerNames);
  try {
    for (const QString& name : enumerateServers(false)) names->Add(name);
  } catch (const qx::com::ComError&) {
    return 0;  // what was added stays in the collection
  }
  return names->Count();
}

qint32 QX_ADO_Utilities::QX_ADO_GetLocalServerList(QVariant& colServerNames) {
  return QX_ADO_GetLocalServerList2(colServerNames, false);
}

// Serves the local list from memory unless bDontUseCache is set or nothing has been asked yet. The
// caller gets a new collection in both cases, so changes made to it do not reach the cached names.
qint32 QX_ADO_Utilities::QX_ADO_GetLocalServerList2(QVariant& colServerNames, bool bDontUseCache) {
  if (m_hasLocalServerList && !bDontUseCache) {
    const Ptr<qx::com::Collection> names = newCollectionIn(colServerNames);
    for (const QString& name : m_colLocalServerList) names->Add(name);
    return names->Count();
  }
  // The cache exists (empty) before anything can fail; later calls are served from it.
  m_hasLocalServerList = true;
  m_colLocalServerList.clear();
  // Created after the cached branch, so an answer from memory does without it.
  Hourglass busy;
  const Ptr<qx::com::Collection> names = newCollectionIn(colServerNames);
  try {
    for (const QString& name : enumerateServers(true)) {
      names->Add(name);
      m_colLocalServerList << name;
    }
  } catch (const qx::com::ComError&) {
    return 0;
  }
  return names->Count();
}

// Adds the names of the databases on a SQL Server, or of the Oracle owners that hold a repository,
// to colEncys. A collection already in the variable is kept and extended, and the result counts
// all its entries: 2 present and 5 found give 7.
qint32 QX_ADO_Utilities::QX_ADO_GetADODBDatabaseList(qint32 lDBType, const QString& strServer, bool blnWinSecurity,
                                                     const QString& strUser, const QString& strPassword,
                                                     QVariant& colEncys) {
  Ptr<qx::com::Collection> encys = qx::com::toObjectRef(colEncys).ptr<qx::com::Collection>();
  if (!encys) encys = newCollectionIn(colEncys);
  Ptr<Connection> connection;
  Ptr<Recordset> rs;
  // Optional because it starts only once there is a usable connection string. Declared outside the
  // try, it lasts until the method returns, through the closing steps too.
  std::optional<Hourglass> busy;
  try {
    if (!(lDBType & QXET_ORACLE)) {
      // An empty string comes back when a needed part is missing, for instance no server; nothing
      // is opened then. A value the builder refuses raises a ComError, which ends in the catch
      // below.
      const QString cs = QX_ADO_ConstructConnectionString(QX_ADO_GetConnectionStringProviderTagValueForSQL(), strServer,
                                                          QStringLiteral("master"), blnWinSecurity, strUser,
                                                          strPassword);
      if (!cs.isEmpty()) {
        busy.emplace();
        connection = openUnpooled(cs);
        rs = connection->execute(QStringLiteral("select name from sysdatabases order by name"));
        for (; !rs->isEOF(); rs->MoveNext()) encys->Add(rs->value(u"Name"));
      }
    } else {
      const QString cs = QX_ADO_ConstructConnectionString(adoLocalString(kOracleProvider), strServer,
                                                          QStringLiteral("master"), blnWinSecurity, strUser,
                                                          strPassword);
      // Oracle has no database to name in the connection, so the catalog item is split off and the
      // rest is used to connect.
      const QString reduced = exactSchemaSplit(cs, adoLocalString(kInitialCatalogKey)).reduced;
      if (!reduced.isEmpty()) {
        busy.emplace();
        connection = openPlain(reduced);
        // Each owner of a QXPROPERTIES table is taken as one repository. The name is in upper case
        // because Oracle's catalog stores unquoted names that way.
        rs = connection->execute(
            QStringLiteral("select owner from all_tables where Table_name ='QXPROPERTIES' order by owner"));
        for (; !rs->isEOF(); rs->MoveNext()) encys->Add(rs->value(u"Owner"));
      }
    }
  } catch (const qx::com::ComError&) {
    // What was added stays; the end step below runs.
  }
  closeQuietly(rs);
  closeQuietly(connection);
  return encys->Count();
}

// Finds out which kind of repository the connection leads to and returns whether it equals
// v_lngVersion. The Oracle bit of v_lngVersion chooses the way of asking. The kind found goes into
// r_lngActualVersion even when the answer is false, and QX_ADO_GetDatabaseVersion relies on that.
bool QX_ADO_Utilities::QX_ADO_IsDatabaseQXVersion(const QString& strConnection, qint32 v_lngVersion,
                                                  QVariant& r_lngActualVersion) {
  // The caller must pass a variable that already holds an integer. Any other type returns false
  // with the variable left as it was.
  const int type = r_lngActualVersion.typeId();
  if (type != QMetaType::Int && type != QMetaType::Short && type != QMetaType::Long) return false;
  // The kind is set in stages so that an exception leaves a meaningful value: QXET_UNABLETOOPEN
  // until the connection is usable, then QXET_INVALID until the tables have been recognised.
  r_lngActualVersion = qint32(QXET_UNABLETOOPEN);
  Ptr<Connection> connection;
  Ptr<Recordset> rs;
  bool result = false;
  try {
    if (v_lngVersion & QXET_ORACLE) {
      const SchemaSplit split = exactSchemaSplit(strConnection, adoLocalString(kInitialCatalogKey));
      connection = openPlain(split.reduced);
      // The schema is chosen before the kind moves on to QXET_INVALID, so a schema that cannot be
      // selected also counts as unable to open.
      connection->execute(schemaSwitch(kSessionSchema, split.schema));
      r_lngActualVersion = qint32(QXET_INVALID);
      try {
        rs = connection->execute(QStringLiteral("SELECT * FROM QXProperties WHERE Name = 'Professional'"));
      } catch (const qx::com::ComError&) {
        // A repository without the table is no repository of this kind.
      }
      if (givesRow(rs))
        r_lngActualVersion = qint32(qx::vb::CDbl(rs->value(u"Value")) != 0 ? QXET_ORACLE + QXET_PROFESSIONAL
                                                                           : QXET_ORACLE + QXET_ENTERPRISE);
    } else {
      connection = openUnpooled(strConnection);
      r_lngActualVersion = qint32(QXET_INVALID);
      // The tests are nested: Entity and Relationship must both exist. With Properties as well,
      // the kind is QXET_NINEZERO; without it, the QXProperties table decides. A missing Entity or
      // Relationship leaves QXET_INVALID.
      rs = connection->execute(kTableExists + QStringLiteral("'Entity'"));
      if (givesRow(rs)) {
        rs = connection->execute(kTableExists + QStringLiteral("'Relationship'"));
        if (givesRow(rs)) {
          rs = connection->execute(kTableExists + QStringLiteral("'Properties'"));
          if (givesRow(rs)) {
            r_lngActualVersion = qint32(QXET_NINEZERO);
          } else {
            // The existence test and the select travel as one batch, so the server does not read
            // QXProperties when it is absent. The batch then yields no rows and the kind stays
            // QXET_INVALID.
            rs = connection->execute(QStringLiteral("if EXISTS( ") + kTableExists + QStringLiteral("'QXProperties'") +
                                     QStringLiteral(") SELECT * FROM QXProperties WHERE Name = 'Professional'"));
            if (givesRow(rs))
              r_lngActualVersion = qint32(qx::vb::CDbl(rs->value(u"Value")) != 0
                                              ? QXET_SQLSERVER + QXET_PROFESSIONAL
                                              : QXET_SQLSERVER + QXET_ENTERPRISE);
          }
        }
      }
    }
    // The whole value is compared, so platform and edition must both match.
    result = r_lngActualVersion.toInt() == v_lngVersion;
  } catch (const qx::com::ComError&) {
    result = false;  // the kind keeps the last value set
  }
  closeQuietly(rs);
  closeQuietly(connection);
  doEvents();
  return result;
}

// Returns the kind itself by way of QX_ADO_IsDatabaseQXVersion. Since that method reports what it
// found even on a mismatch, the result can be a kind that was not asked for, such as
// QXET_NINEZERO.
qint32 QX_ADO_Utilities::QX_ADO_GetDatabaseVersion(const QString& v_strConnectString) {
  const QString provider = adoitems::readItem(adoLocalString(kProviderKey), v_strConnectString);
  // Starts as a qint32 because the check accepts integer variants. For a provider that matches
  // neither branch this value is returned unchanged, with no connection tried.
  QVariant kind = qint32(QXET_UNABLETOOPEN);
  if (provider == adoLocalString(kOracleProvider)) {
    if (!QX_ADO_IsDatabaseQXVersion(v_strConnectString, QXET_ORACLE + QXET_PROFESSIONAL, kind))
      QX_ADO_IsDatabaseQXVersion(v_strConnectString, QXET_ORACLE + QXET_ENTERPRISE, kind);
  } else if (provider == QX_ADO_GetConnectionStringProviderTagValueForSQL() ||
             provider == adoLocalString(kDefaultSqlProvider)) {
    // A mismatch on the professional kind leads to a second check for enterprise, which connects
    // again and writes kind anew.
    if (!QX_ADO_IsDatabaseQXVersion(v_strConnectString, QXET_SQLSERVER + QXET_PROFESSIONAL, kind))
      QX_ADO_IsDatabaseQXVersion(v_strConnectString, QXET_SQLSERVER + QXET_ENTERPRISE, kind);
  }
  return kind.toInt();
}

// Tests a login by using it. For Oracle, connecting and switching to the schema is enough;
// otherwise the login must also see the Entity table. A ComError on the way counts as a failed
// login, and lDBType is not changed.
bool QX_ADO_Utilities::QX_ADO_IsUserPasswordOK(const QString& strConnection, qint32& lDBType) {
  Ptr<Connection> connection;
  Ptr<Recordset> rs;
  bool result = false;
  try {
    if (lDBType == QXET_ORACLE) {
      const SchemaSplit split = exactSchemaSplit(strConnection, adoLocalString(kInitialCatalogKey));
      connection = openPlain(split.reduced);
      connection->execute(schemaSwitch(kSessionSchema, split.schema));
      result = true;
    } else {
      connection = openUnpooled(strConnection);
      rs = connection->execute(kTableExists + QStringLiteral("'Entity'"));
      result = givesRow(rs);
    }
  } catch (const qx::com::ComError&) {
    result = false;
  }
  closeQuietly(rs);
  closeQuietly(connection);
  doEvents();
  return result;
}

// Opens a connection from a string that may name an Oracle schema in its catalog item. The item is
// removed before connecting and applied afterwards as a session setting: "sales" becomes a switch
// to SALES. Other providers get the string unchanged. Errors go to the caller.
Ptr<Connection> QX_ADO_Utilities::openConnection(const QString& connectString) {
  QString cs = connectString;
  const QString provider = adoitems::readItem(adoLocalString(kProviderKey), cs);
  const bool oracle = provider == adoLocalString(kOracleProvider);
  QString schema;
  if (oracle) {
    schema = adoitems::readItem(adoLocalString(kInitialCatalogKey), cs);
    adoitems::removeItem(adoLocalString(kInitialCatalogKey), cs);
  }
  Ptr<Connection> connection = openPlain(cs);
  // Without a schema the session stays in the one the login starts with. Upper case fits the way
  // Oracle stores unquoted names.
  if (oracle && !schema.isEmpty()) connection->execute(schemaSwitch(kSessionSchema, schema.toUpper()));
  return connection;
}

qx::com::ObjectRef QX_ADO_Utilities::QX_ADO_OpenConnection(const QString& v_strConnect) {
  return qx::com::ObjectRef(openConnection(v_strConnect));
}

// Tests the server rather than one database, so a missing or closed database does not fail the
// test. Only the local copy of the string is changed.
bool QX_ADO_Utilities::QX_ADO_IsConnectionToServerValid(const QString& v_strConnect) {
  QString cs = v_strConnect;
  const QString provider = adoitems::readItem(adoLocalString(kProviderKey), cs);
  if (provider == QX_ADO_GetConnectionStringProviderTagValueForSQL() || provider == adoLocalString(kDefaultSqlProvider))
    adoitems::writeItem(adoLocalString(kInitialCatalogKey), QStringLiteral("master"), cs);
  else if (provider == adoLocalString(kOracleProvider))
    adoitems::removeItem(adoLocalString(kInitialCatalogKey), cs);
  // The provider's refusal reaches the caller.
  const Ptr<Connection> connection = openPlain(cs);
  // Oracle, too, is tried without its catalog item, so the schema plays no part in the result.
  const bool result = connection->isOpen();
  closeQuietly(connection);
  doEvents();
  return result;
}

// Puts the session's current schema into the catalog item of the connection's own string, the form
// openConnection takes apart. The connection belongs to the caller and stays open.
QString QX_ADO_Utilities::QX_ADO_GetOracleConnectionStringWithSchema(QVariant& r_oConn) {
  QString cs;
  try {
    const Ptr<Connection> connection = qx::com::toObjectRef(r_oConn).ptr<Connection>();
    // Raised before cs is filled, so a variant without a connection gives an empty string.
    if (!connection) qx::com::raiseError(qx::com::TypeMismatch);
    cs = connection->ConnectionString();
    const Ptr<Recordset> rs =
        connection->execute(QStringLiteral("SELECT sys_context('USERENV', 'CURRENT_SCHEMA') AS curSchema FROM dual;"));
    const QString schema = qx::vb::CStr(rs->value(u"curSchema"));
    // The item is written into a second copy, so if the write is refused the string as read is
    // still there to return.
    QString copy = cs;
    if (adoitems::writeItem(adoLocalString(kInitialCatalogKey), schema, copy)) return copy;
  } catch (const qx::com::ComError&) {
    // The string as read.
  }
  return cs;
}

}  // namespace qx::utils

#pragma once
// QXUtils.QX_ADO_Utilities: the one place where repository connection strings are built, read
// and edited (settings in section "ADO", item reads and writes, data-link files, the details of
// a string), and the repository database tools: server and database lists, repository kind and
// version, login test, connections, exclusive-access checks and exports of repository tables.
//
// Database work goes through the ado layer (platform/ado): SQL Server and Oracle connection
// strings reach PostgreSQL there, and the catalogue statements below are mapped in its one
// place. The server list comes from the server enumerator component, created by class id.
//
// Keywords and provider values are localised strings (string ids 55046 to 55068). No member
// writes a password into a file or a log: a data-link file is written without it.
#include "platform/com/Object.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace qx::ado {
class Connection;
}

namespace qx::utils {

// Repository kinds and versions (enuQXEncyclopediaTypes).
enum enuQXEncyclopediaTypes : qint32 {
  QXET_DBASE = 0,
  QXET_NINEZERO = 1,
  QXET_PROFESSIONAL = 2,
  QXET_ENTERPRISE = 3,
  QXET_ORACLE = 256,
  QXET_SQLSERVER = 512,
  QXET_INVALID = 16777216,
  QXET_UNABLETOOPEN = 33554432,
};

// Log tables (enuLogFiles).
enum enuLogFiles : qint32 { QXLF_NetworkLog = 0, QXLF_ErrorLog = 1 };

// Errors of the exports (enuErrorCodes): the object-error base + n.
enum enuErrorCodes : qint32 {
  enuErrorUnknownLogFile = -2147221503,
  enuErrorUnableToExportFile = -2147221502,
  enuUnableToCreateFile = -2147221501,
  enuUnableToFindRecord = -2147221500,
  enuUnableToOpenConnection = -2147221499,
};

class QX_ADO_Utilities : public qx::com::Object {
  Q_OBJECT

 public:
  explicit QX_ADO_Utilities(QObject* parent = nullptr);
  ~QX_ADO_Utilities() override;

  // ---- connection strings and data-link files ----------------------------------------------
  // "" when the inputs are insufficient (no provider or server; no database except for
  // Oracle; neither integrated security nor a user). A value holding ";" is written in quotes;
  // one that cannot be written safely raises 5.
  Q_INVOKABLE QString QX_ADO_ConstructConnectionString(const QString& vstrProvider, const QString& vstrDataSource,
                                                       const QString& vstrInitialCatalog, bool vblnIsIntegratedSecurity,
                                                       const QString& vstrUserId = QString(),
                                                       const QString& vstrPassword = QString());
  // Writes the data-link file (UTF-16LE, byte-order mark, CR LF), without the password.
  Q_INVOKABLE void QX_ADO_CreateUDLFile(const QString& vstrUdlFile, const QString& vstrConnectionString);
  Q_INVOKABLE QString QX_ADO_ReadItemFromConnectionString(const QString& v_strItem, const QString& v_strConnectString);
  Q_INVOKABLE bool QX_ADO_RemoveItemFromConnectionString(const QString& v_strItem, QString& r_strConnectString);
  Q_INVOKABLE bool QX_ADO_WriteItemInConnectionString(const QString& v_strItem, const QString& v_strReplacementText,
                                                      QString& r_strConnectString);
  Q_INVOKABLE bool QX_ADO_WriteExtendedItemInConnectionString(const QString& v_strItem, const QString& v_strValue,
                                                              QString& r_strConnectionString);
  Q_INVOKABLE QString QX_ADO_ReadExtendedItemInConnectionString(const QString& v_strItem,
                                                                const QVariant& v_strConnectionString);
  Q_INVOKABLE bool QX_ADO_ReadConnectionString(QString& FileName, QString& ConnectionString);
  // Result Empty.
  Q_INVOKABLE QVariant QX_ADO_ReadDetailsFromConnectString(const QString& v_strConnectString, QString& r_strServer,
                                                           QString& r_strUser, QString& r_strPassword,
                                                           QString& r_strEncy, qint32& r_lngSecurity);
  // Result a Boolean.
  Q_INVOKABLE QVariant QX_ADO_IsValidUDLWithDetails(const QString& v_strUDL, QString& r_strServer, QString& r_strUser,
                                                    QString& r_strPassword, QString& r_strEncy,
                                                    qint32& r_lngSecurity);
  Q_INVOKABLE bool QX_ADO_IsConnectStringUsingIntegratedSecurity(const QString& v_strConnectString);

  // Settings of section "ADO" (cached per object) and the fragments built from them.
  Q_INVOKABLE QString QX_ADO_GetConnectionStringODBCDriverName();
  Q_INVOKABLE bool QX_ADO_GetConnectionStringUsingODBC();
  Q_INVOKABLE QString QX_ADO_GetConnectionStringSQLProvider();
  Q_INVOKABLE QString QX_ADO_GetConnectionStringDataTypeCompatibility();
  Q_INVOKABLE bool QX_ADO_GetConnectionStringUseEncryption();
  Q_INVOKABLE bool QX_ADO_GetConnectionStringUseEncryption2(const QString& strFullServerName);
  Q_INVOKABLE QString QX_ADO_GetConnectionStringProviderTagValueForSQL();
  Q_INVOKABLE bool QX_ADO_GetConnectionStringProviderIsSQL(const QString& vstrProvider);
  Q_INVOKABLE QString QX_ADO_GetConnectionStringIntegratedSecurityComplete(const QString& vstrProviderValue);
  Q_INVOKABLE QString QX_ADO_GetConnectionStringEncryptionComplete();
  Q_INVOKABLE QString QX_ADO_GetConnectionStringEncryptionComplete2(const QString& strFullServerName);
  Q_INVOKABLE QString QX_ADO_GetConnectionStringDataTypeCompatibilityComplete();

  // ---- servers, databases and repository versions ---------------------------------------------
  // colServerNames becomes a new Collection of names; the result is its count (0 on failure).
  Q_INVOKABLE qint32 QX_ADO_GetSQLServerList(QVariant& colServerNames);
  Q_INVOKABLE qint32 QX_ADO_GetLocalServerList(QVariant& colServerNames);
  Q_INVOKABLE qint32 QX_ADO_GetLocalServerList2(QVariant& colServerNames, bool bDontUseCache);
  // Adds the databases (SQL Server) or repository owners (Oracle, bit 256 of lDBType) to
  // colEncys (made when it is Nothing); the result is its count.
  Q_INVOKABLE qint32 QX_ADO_GetADODBDatabaseList(qint32 lDBType, const QString& strServer, bool blnWinSecurity,
                                                 const QString& strUser, const QString& strPassword,
                                                 QVariant& colEncys);
  Q_INVOKABLE bool QX_ADO_IsDatabaseQXVersion(const QString& strConnection, qint32 v_lngVersion,
                                              QVariant& r_lngActualVersion);
  Q_INVOKABLE qint32 QX_ADO_GetDatabaseVersion(const QString& v_strConnectString);
  Q_INVOKABLE bool QX_ADO_IsUserPasswordOK(const QString& strConnection, qint32& lDBType);
  // An open connection (the caller closes it); the provider's error reaches the caller.
  Q_INVOKABLE qx::com::ObjectRef QX_ADO_OpenConnection(const QString& v_strConnect);
  // Raises when the server refuses the connection.
  Q_INVOKABLE bool QX_ADO_IsConnectionToServerValid(const QString& v_strConnect);
  Q_INVOKABLE QString QX_ADO_EncodeSQLValue(const QString& v_strValue);
  Q_INVOKABLE QString QX_ADO_GetOracleConnectionStringWithSchema(QVariant& r_oConn);

  // ---- exclusive-access checks (False on any failure) ------------------------------------------
  Q_INVOKABLE bool QX_ADO_ORAServerExclusiveAccessCheckConnStr(const QString& v_strConnectionString);
  Q_INVOKABLE bool QX_ADO_ORAServerExclusiveAccessCheckConn(QVariant& r_objConnection);
  Q_INVOKABLE bool QX_ADO_ORAServerExclusiveAccessCheckConnPlus(QVariant& r_objConnection,
                                                                bool v_blnIgnoreMultipleConnectionsBySameUser,
                                                                qint32 v_lngConnectionsToAccept = 1);
  Q_INVOKABLE bool QX_ADO_SQLServerExclusiveAccessCheckConnStr(const QString& v_strConnectionString);
  Q_INVOKABLE bool QX_ADO_SQLServerExclusiveAccessCheckConn(QVariant& r_objConnection);
  Q_INVOKABLE bool QX_ADO_SQLServerExclusiveAccessCheckConnPlus(QVariant& r_objConnection,
                                                                bool v_blnIgnoreMultipleConnectionsBySameUser,
                                                                qint32 v_lngConnectionsToAccept = 1);
  Q_INVOKABLE bool QX_ADO_SQLServerExclusiveAccessCheck(QVariant& r_objSQLDMO, const QString& v_strDatabase);
  Q_INVOKABLE bool QX_ADO_ExclusiveAccessCheckPlusConnStr(QString& r_strConnStr,
                                                          bool v_blnIgnoreMultipleConnectionsBySameUser,
                                                          qint32 v_lngConnectionsToAccept = 1);
  Q_INVOKABLE bool QX_ADO_SQLServerExclusiveAccessCheckConnStr2(const QString& v_strConnectionString, qint16 v_iFlags,
                                                                qint32 v_lngConnectionsToAccept);
  Q_INVOKABLE bool QX_ADO_SQLServerExclusiveAccessCheckConn2(QVariant& r_objConnection, qint16 v_iFlags,
                                                             qint32 v_lngConnectionsToAccept);
  Q_INVOKABLE bool QX_ADO_SQLServerExclusiveAccessCheckConnPlus2(QVariant& r_objConnection, qint16 v_iFlags,
                                                                 qint32 v_lngConnectionsToAccept);

  // ---- repository table exports -------------------------------------------------------------
  // True, or one of the enuErrorCodes errors raised.
  Q_INVOKABLE bool QX_ADO_ExportFile(const QString& v_strFileName, const QString& v_strConnect,
                                     const QString& v_strTargetFile);
  Q_INVOKABLE bool QX_ADO_ExportLogFile(qint32 v_lngLogFile, const QString& v_strConnect,
                                        const QString& v_strTargetFile);
  // Always a Collection.
  Q_INVOKABLE qx::com::ObjectRef QX_ADO_ListUsersOnServer(const QString& v_strConnectionString);
  Q_INVOKABLE QString QX_ADO_GetWSPathAsString(qint32 v_WID, const QString& v_connstr);

  // ---- C++ ----------------------------------------------------------------------------------
  // The open connection of a string (as QX_ADO_OpenConnection).
  qx::com::Ptr<qx::ado::Connection> openConnection(const QString& connectString);

 private:
  QString setting(const QString& key);
  // The names the server enumerator lists (local ones only, or all); raises when it fails.
  QStringList enumerateServers(bool local);
  bool sqlServerCheck(qx::ado::Connection* connection, const QString& statement, bool ignoreSameUser,
                      qint32 accept);
  bool oracleCheck(qx::ado::Connection* connection, bool ignoreSameUser, qint32 accept);

  QString m_strODBCDriverName;
  QString m_strSQLProvider;
  QString m_strDataTypeCompatibility;
  QString m_strProviderTag;
  bool m_blnUseEncryption = false;
  bool m_blnUseEncryptionRead = false;
  bool m_hasLocalServerList = false;
  QStringList m_colLocalServerList;
};

// The localised text of a string id, through the library's Resource object.
QString adoLocalString(qint32 id);

}  // namespace qx::utils

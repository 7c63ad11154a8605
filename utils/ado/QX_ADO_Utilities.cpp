// QX_ADO_Utilities: settings, connection-string builders, items, data-link files and details.
#include "utils/ado/QX_ADO_Utilities.h"

#include "utils/ado/ConnectionStringItems.h"
#include "utils/general/ProjectGlobals.h"
#include "utils/general/QXUtilities.h"
#include "utils/files/QX_File_Utils.h"
#include "utils/files/FileGlobals.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Strings.h"
#include "platform/ado/Connection.h"
#include "platform/ado/DataLink.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace qx::utils {
namespace {

using adoitems::readItem;

const QString kSection = QStringLiteral("ADO");
constexpr qint32 kSettingLength = 255;

// Keywords (each ending in "="), provider values and the data-link header lines.
constexpr qint32 kDataSourceKey = 55046;
constexpr qint32 kInitialCatalogKey = 55047;
constexpr qint32 kUserIdKey = 55048;
constexpr qint32 kExtendedPropertiesKey = 55053;
constexpr qint32 kProviderKey = 55054;
constexpr qint32 kPasswordKey = 55055;
constexpr qint32 kDefaultSqlProvider = 55056;
constexpr qint32 kOracleProvider = 55057;
constexpr qint32 kOracleSecurity1 = 55058;
constexpr qint32 kOracleSecurity2 = 55059;
constexpr qint32 kSqlSecurity1 = 55060;
constexpr qint32 kSqlSecurity2 = 55061;
constexpr qint32 kDataLinkSection = 55067;
constexpr qint32 kDataLinkComment = 55068;

const QString kOdbcProvider = QStringLiteral("MSDASQL.1");

// The value as it may follow its keyword in a string this class builds.
QString built(const QString& value) {
  // Quotes or otherwise prepares a value so that a semicolon inside it does not end the item
  // early. A value that cannot be written in any such form raises an error instead of producing a
  // string that would be read differently.
  const std::optional<QString> safe = adoitems::safeValue(value);
  if (!safe)
    qx::com::raiseError(qx::com::InvalidProcedureCall,
                        QStringLiteral("A connection-string value cannot hold both a quote and \";\"."),
                        QStringLiteral("QXUtils.QX_ADO_Utilities"));
  return *safe;
}

}  // namespace

// Looks the text up in the resource object at each call. The constants above are ids for this
// lookup, not texts.
QString adoLocalString(qint32 id) { return qx::com::call(g_objResource(), "GetLocalString", {id}).toString(); }

QX_ADO_Utilities::QX_ADO_Utilities(QObject* parent) : qx::com::Object(parent) {}
QX_ADO_Utilities::~QX_ADO_Utilities() = default;

// ---- settings ------------------------------------------------------------------------------------

QString QX_ADO_Utilities::setting(const QString& key) {
  // The reader fills value through its argument. The callers treat an empty text as a setting that
  // is not there.
  QString value;
  g_objUtilities()->QXGetSetting(key, value, kSettingLength, kSection);
  return value;
}

QString QX_ADO_Utilities::QX_ADO_GetConnectionStringODBCDriverName() {
  // Read on first use and then kept for the life of the object. An empty result is not remembered
  // as such, so a missing setting is read again at the next call.
  if (m_strODBCDriverName.isEmpty()) m_strODBCDriverName = setting(QStringLiteral("Connections_ODBCDriverName"));
  return m_strODBCDriverName;
}

bool QX_ADO_Utilities::QX_ADO_GetConnectionStringUsingODBC() {
  const QString driver = QX_ADO_GetConnectionStringODBCDriverName();
  // ODBC is in use when a driver is named. An empty setting, "n" and "N" all mean no.
  return !driver.isEmpty() && driver.toLower() != u"n";
}

QString QX_ADO_Utilities::QX_ADO_GetConnectionStringSQLProvider() {
  // Kept after the first non-empty read, in the same way as the driver name.
  if (m_strSQLProvider.isEmpty()) m_strSQLProvider = setting(QStringLiteral("Connections_SQLProvider"));
  return m_strSQLProvider;
}

QString QX_ADO_Utilities::QX_ADO_GetConnectionStringDataTypeCompatibility() {
  if (m_strDataTypeCompatibility.isEmpty())
    m_strDataTypeCompatibility = setting(QStringLiteral("Connections_DataTypeCompatibility")).section(u';', 0, 0);
  return m_strDataTypeCompatibility;
}

// The answer for servers in general, read once. Callers that know the server use
// QX_ADO_GetConnectionStringUseEncryption2, which falls back to this one.
bool QX_ADO_Utilities::QX_ADO_GetConnectionStringUseEncryption() {
  if (!m_blnUseEncryptionRead) {
    // A server list, when there is one, decides for every server; the global switch is off.
    if (!setting(QStringLiteral("Connections_UseEncryption_Server1")).isEmpty())
      m_blnUseEncryption = false;
    else
      m_blnUseEncryption = setting(QStringLiteral("Connections_UseEncryption")) == u"yes";
    // A separate flag is needed because false is a valid answer and could not be told from a value
    // not yet read.
    m_blnUseEncryptionRead = true;
  }
  return m_blnUseEncryption;
}

// Walks the settings Server1, Server2 and so on until one matches, ignoring case. The numbers must
// be without gaps: with Server1 and Server3 set, the scan stops at the missing Server2. If a list
// exists but has no match, the fallback gives false, because Server1 being set turns the global
// switch off.
bool QX_ADO_Utilities::QX_ADO_GetConnectionStringUseEncryption2(const QString& strFullServerName) {
  for (qint32 n = 1;; ++n) {
    const QString server = setting(QStringLiteral("Connections_UseEncryption_Server") + QString::number(n));
    if (server.isEmpty()) return QX_ADO_GetConnectionStringUseEncryption();
    if (server.compare(strFullServerName, Qt::CaseInsensitive) == 0) return true;
  }
}

// Decides once which provider stands for SQL Server: the ODBC bridge when a driver is set, else
// the provider setting, else the default from the string table. The choice is kept, so settings
// changed later do not affect this object.
QString QX_ADO_Utilities::QX_ADO_GetConnectionStringProviderTagValueForSQL() {
  if (m_strProviderTag.isEmpty()) {
    if (QX_ADO_GetConnectionStringUsingODBC()) {
      m_strProviderTag = kOdbcProvider;
    } else {
      m_strProviderTag = QX_ADO_GetConnectionStringSQLProvider();
      // Here "n" means no provider chosen, as it does for the ODBC driver.
      if (m_strProviderTag.isEmpty() || m_strProviderTag == u"n") m_strProviderTag = adoLocalString(kDefaultSqlProvider);
    }
  }
  return m_strProviderTag;
}

bool QX_ADO_Utilities::QX_ADO_GetConnectionStringProviderIsSQL(const QString& vstrProvider) {
  const QString tag = QX_ADO_GetConnectionStringProviderTagValueForSQL();
  // The tag followed by a dot accepts versioned names: with the tag SQLNCLI, "SQLNCLI.1" matches.
  // The default provider is accepted even when another one is configured.
  return vstrProvider == tag || vstrProvider == adoLocalString(kDefaultSqlProvider) ||
         vstrProvider.contains(tag + u'.');
}

QString QX_ADO_Utilities::QX_ADO_GetConnectionStringIntegratedSecurityComplete(const QString& vstrProviderValue) {
  // The first test looks at the provider setting, not at the provider passed in.
  if (QX_ADO_GetConnectionStringSQLProvider().left(7).toUpper() == u"SQLNCLI" || QX_ADO_GetConnectionStringUsingODBC())
    return QStringLiteral("Trusted_Connection=yes;");
  // Both texts together make the complete item, keyword and value.
  // QX_ADO_ReadDetailsFromConnectString searches for the same pairs and for Trusted_Connection, so
  // a new form here must be made known there too.
  if (vstrProviderValue != adoLocalString(kOracleProvider))
    return adoLocalString(kSqlSecurity1) + adoLocalString(kSqlSecurity2) + u';';
  return adoLocalString(kOracleSecurity1) + adoLocalString(kOracleSecurity2) + u';';
}

// ODBC and OLE DB spell this item differently. When encryption is off, OLE DB gets an explicit
// False while for ODBC the item is left out.
QString QX_ADO_Utilities::QX_ADO_GetConnectionStringEncryptionComplete() {
  const bool odbc = QX_ADO_GetConnectionStringUsingODBC();
  if (QX_ADO_GetConnectionStringUseEncryption())
    return odbc ? QStringLiteral("Encrypt=yes;") : QStringLiteral("Use Encryption for Data=True;");
  return odbc ? QString() : QStringLiteral("Use Encryption for Data=False;");
}

QString QX_ADO_Utilities::QX_ADO_GetConnectionStringEncryptionComplete2(const QString& strFullServerName) {
  const bool odbc = QX_ADO_GetConnectionStringUsingODBC();
  // Same texts as above, but the decision is made for the named server. The builder uses this form
  // with its data source.
  if (QX_ADO_GetConnectionStringUseEncryption2(strFullServerName))
    return odbc ? QStringLiteral("Encrypt=yes;") : QStringLiteral("Use Encryption for Data=True;");
  return odbc ? QString() : QStringLiteral("Use Encryption for Data=False;");
}

QString QX_ADO_Utilities::QX_ADO_GetConnectionStringDataTypeCompatibilityComplete() {
  const QString value = QX_ADO_GetConnectionStringDataTypeCompatibility();
  // Without the setting there is no item at all, so the provider's own default applies.
  return value.isEmpty() ? QString() : QStringLiteral("DataTypeCompatibility=") + value + u';';
}

// ---- builder -------------------------------------------------------------------------------------

QString QX_ADO_Utilities::QX_ADO_ConstructConnectionString(const QString& vstrProvider, const QString& vstrDataSource,
                                                           const QString& vstrInitialCatalog,
                                                           bool vblnIsIntegratedSecurity, const QString& vstrUserId,
                                                           const QString& vstrPassword) {
  // Builds the full string from its parts, each item ending in a semicolon. A missing required
  // part gives an empty string, which callers test before connecting; a value that cannot be
  // quoted raises an error. For Oracle the catalog holds the schema, which openConnection later
  // takes out again.
  const QString oracle = adoLocalString(kOracleProvider);
  if (vstrProvider.isEmpty() || vstrDataSource.isEmpty()) return QString();
  if (vstrInitialCatalog.isEmpty() && vstrProvider != oracle) return QString();  // only Oracle may omit it
  // A user name is needed unless the login is integrated. An empty password is allowed and its
  // item is then left out.
  if (vstrUserId.isEmpty() && !vblnIsIntegratedSecurity) return QString();

  QString cs = adoLocalString(kProviderKey) + built(vstrProvider) + u';';
  // With integrated security the user name and password passed in are ignored.
  if (vblnIsIntegratedSecurity) {
    cs += QX_ADO_GetConnectionStringIntegratedSecurityComplete(vstrProvider);
  } else {
    cs += adoLocalString(kUserIdKey) + built(vstrUserId) + u';';
    if (!vstrPassword.isEmpty()) cs += adoLocalString(kPasswordKey) + built(vstrPassword) + u';';
  }
  if (!vstrInitialCatalog.isEmpty()) cs += adoLocalString(kInitialCatalogKey) + built(vstrInitialCatalog) + u';';
  cs += adoLocalString(kDataSourceKey) + built(vstrDataSource) + u';';
  if (QX_ADO_GetConnectionStringUsingODBC())
    cs += QStringLiteral("Driver={") + QX_ADO_GetConnectionStringODBCDriverName() + QStringLiteral("};");
  // The data source is compared with the server list of the settings, so it must be written there
  // as it is passed here.
  cs += QX_ADO_GetConnectionStringEncryptionComplete2(vstrDataSource);
  cs += QX_ADO_GetConnectionStringDataTypeCompatibilityComplete();
  return cs;
}

// ---- items ---------------------------------------------------------------------------------------

QString QX_ADO_Utilities::QX_ADO_ReadItemFromConnectionString(const QString& v_strItem,
                                                              const QString& v_strConnectString) {
  return readItem(v_strItem, v_strConnectString);
}

bool QX_ADO_Utilities::QX_ADO_RemoveItemFromConnectionString(const QString& v_strItem, QString& r_strConnectString) {
  return adoitems::removeItem(v_strItem, r_strConnectString);
}

bool QX_ADO_Utilities::QX_ADO_WriteItemInConnectionString(const QString& v_strItem,
                                                          const QString& v_strReplacementText,
                                                          QString& r_strConnectString) {
  return adoitems::writeItem(v_strItem, v_strReplacementText, r_strConnectString);
}

QString QX_ADO_Utilities::QX_ADO_ReadExtendedItemInConnectionString(const QString& v_strItem,
                                                                    const QVariant& v_strConnectionString) {
  try {
    // The extended properties are themselves a list of items held in one value. The outer value is
    // read first and the wanted item is then read from inside it.
    const QString extended = readItem(adoLocalString(kExtendedPropertiesKey), v_strConnectionString.toString());
    return extended.isEmpty() ? QString() : readItem(v_strItem, extended);
  } catch (const qx::com::ComError&) {
    return QString();  // any failure reads as an empty value
  }
}

// Sets an item inside the extended properties. If they exist, their value is cut out, edited and
// written back; if not, they are created with this one item in double quotes.
bool QX_ADO_Utilities::QX_ADO_WriteExtendedItemInConnectionString(const QString& v_strItem, const QString& v_strValue,
                                                                  QString& r_strConnectionString) {
  try {
    const QString item = adoitems::keywordOf(v_strItem);
    const QString extendedKey = adoLocalString(kExtendedPropertiesKey);
    // All changes go into this copy. The caller's string is replaced only after both writes have
    // succeeded, so a failure leaves it as it was.
    QString text = r_strConnectionString;
    bool ok = false;
    if (const std::optional<adoitems::ItemSpan> span = adoitems::findItem(extendedKey, text)) {
      // Reports success without writing anything.
      if (!span->terminated) return true;  // as the item write leaves such a string
      QString inner = text.mid(span->valueStart, span->valueEnd - span->valueStart);
      ok = adoitems::writeItem(item, v_strValue, inner);
      if (ok) ok = adoitems::writeItem(extendedKey, inner, text);
    } else {
      ok = adoitems::writeItem(extendedKey, u'"' + item + v_strValue + u'"', text);
    }
    if (ok) r_strConnectionString = text;
    return ok;
  } catch (const qx::com::ComError&) {
    return false;
  }
}

// ---- data-link files -----------------------------------------------------------------------------

void QX_ADO_Utilities::QX_ADO_CreateUDLFile(const QString& vstrUdlFile, const QString& vstrConnectionString) {
  qx::ado::DataLink link;
  link.section = adoLocalString(kDataLinkSection);
  link.comment = adoLocalString(kDataLinkComment);
  link.connectionString = vstrConnectionString;
  // Without the password: whoever opens the file signs in for themselves.
  link.write(vstrUdlFile);
}

// Gets the connection string out of a data-link file. It returns false if the file is missing,
// cannot be opened or has no fitting line, and ConnectionString is then empty. For a file with
// "[oledb]", a comment line and "Provider=X;", the third line is returned.
bool QX_ADO_Utilities::QX_ADO_ReadConnectionString(QString& FileName, QString& ConnectionString) {
  ConnectionString.clear();
  const QFileInfo info(FileName);
  if (!info.exists()) return false;
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = file.readAll();
  file.close();
  // UTF-16 little-endian text; the byte-order mark is not part of the first line.
  if (bytes.startsWith("\xFF\xFE")) bytes.remove(0, 2);
  QStringDecoder decode(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
  const QString text = decode(bytes);
  qsizetype pos = 0;
  while (pos < text.size()) {
    qsizetype end = text.indexOf(u'\n', pos);
    const bool last = end < 0;
    // A last line without a line feed runs to the end of the text. The next position then lies
    // past the end and stops the loop.
    if (last) end = text.size();
    QString line = text.mid(pos, end - pos);
    // The split is at line feeds, so the carriage return of a Windows line ending is still
    // attached. Without this cut, a blank line would not count as empty.
    if (line.endsWith(u'\r')) line.chop(1);
    // The scan ends at the first line that starts with "Provider" or is empty.
    if (line.isEmpty() || line.startsWith(QLatin1String("Provider"), Qt::CaseInsensitive)) {
      // An empty line also gives true, with an empty connection string. Callers must check the
      // content as well as the result.
      ConnectionString = line;
      return true;
    }
    pos = end + 1;
  }
  return false;
}

// Takes a connection string apart into the values a login form needs; a part that is absent comes
// back empty. r_lngSecurity is 0 for integrated security and 1 for a user name and password. The
// return value is an empty variant and carries nothing.
QVariant QX_ADO_Utilities::QX_ADO_ReadDetailsFromConnectString(const QString& v_strConnectString, QString& r_strServer,
                                                               QString& r_strUser, QString& r_strPassword,
                                                               QString& r_strEncy, qint32& r_lngSecurity) {
  r_strServer = readItem(adoLocalString(kDataSourceKey), v_strConnectString);
  r_strUser = readItem(adoLocalString(kUserIdKey), v_strConnectString);
  r_strPassword = readItem(adoLocalString(kPasswordKey), v_strConnectString);
  r_strEncy = readItem(adoLocalString(kInitialCatalogKey), v_strConnectString);
  // This is the form the builder writes for ODBC and SQLNCLI, and the value must be exactly "yes".
  // The other two forms are searched as whole texts anywhere in the string, ignoring case.
  if (readItem(QStringLiteral("Trusted_Connection"), v_strConnectString) == u"yes") {
    r_lngSecurity = 0;
  } else {
    const QString oracle = adoLocalString(kOracleSecurity1) + adoLocalString(kOracleSecurity2);
    const QString sql = adoLocalString(kSqlSecurity1) + adoLocalString(kSqlSecurity2);
    const bool integrated = v_strConnectString.contains(oracle, Qt::CaseInsensitive) ||
                            v_strConnectString.contains(sql, Qt::CaseInsensitive);
    r_lngSecurity = integrated ? 0 : 1;
  }
  return QVariant();
}

// A data-link file is valid when it names a server and a catalog, and also a user unless security
// is integrated. If the file is missing or unreadable, the text arguments keep what the caller had
// in them and r_lngSecurity is 0.
QVariant QX_ADO_Utilities::QX_ADO_IsValidUDLWithDetails(const QString& v_strUDL, QString& r_strServer,
                                                        QString& r_strUser, QString& r_strPassword, QString& r_strEncy,
                                                        qint32& r_lngSecurity) {
  bool result = false;
  r_lngSecurity = 0;
  // A copy, because the file helpers are given a variable they could change.
  QString file = v_strUDL;
  QString connectString;
  if (g_objFileUtils()->QX_File_Exists(file) && QX_ADO_ReadConnectionString(file, connectString)) {
    QX_ADO_ReadDetailsFromConnectString(connectString, r_strServer, r_strUser, r_strPassword, r_strEncy,
                                        r_lngSecurity);
    // Server "S" and catalog "C" without a user pass with security 0 and fail with security 1.
    result = !r_strServer.isEmpty() && !r_strEncy.isEmpty() && !(r_strUser.isEmpty() && r_lngSecurity != 0);
  }
  return QVariant(result);
}

bool QX_ADO_Utilities::QX_ADO_IsConnectStringUsingIntegratedSecurity(const QString& v_strConnectString) {
  // The other details are read only because the shared method returns them all; they are dropped
  // here.
  QString server, user, password, ency;
  qint32 security = 1;
  QX_ADO_ReadDetailsFromConnectString(v_strConnectString, server, user, password, ency, security);
  return security == 0;
}

QString QX_ADO_Utilities::QX_ADO_EncodeSQLValue(const QString& v_strValue) {
  QString value = v_strValue;
  // Doubles single quotes, as SQL text literals require: "it's" becomes "it''s". The quotes around
  // the literal are not added, so the caller supplies them.
  return value.replace(u'\'', QLatin1String("''"));
}

}  // namespace qx::utils

QX_REGISTER_CLASS(qx::utils::QX_ADO_Utilities, "QXUtils.QX_ADO_Utilities", "{51BA400E-A066-466C-A926-E2DD389806BC}",
                  qx::com::Instancing::GlobalMultiUse)

/*
 * Attaches a database file recorded in the settings to the local database server, and records a
 * data-link file for it as the last encyclopedia. Control runs straight down one sequence:
 * settings, file name, server list, connection, database list, attach, link file. Any step that
 * finds nothing to do leaves the sequence quietly, while a ComError stops it and makes the result
 * false. The COM objects live outside the sequence, so the same clean-up runs after every one of
 * these endings.
 */
#include "main/infrastructure/AttachDatabase.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/Statline.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ado/DataLink.h"

#include <QFileInfo>
#include <QSysInfo>

namespace qx::main {
namespace {

// The outside components of the attach.
constexpr char kServerEnumeratorClass[] = "{D1F952C5-7ADB-40F3-A6DF-4E420255A597}";
constexpr char kServerConnectionClass[] = "{BD99CE52-307F-4BA9-A040-02922FC4BF06}";
constexpr char kServerManagerClass[] = "{D1DF464F-77C0-401D-BC08-2117AB29CA49}";

// Texts: status messages, the data-link comment line, the settings keys, the instance part
// and the data-link file ending.
constexpr qint32 kLookingForDatabase = 152;
constexpr qint32 kLookingForServer = 153;
constexpr qint32 kConnectingToServer = 154;
constexpr qint32 kLookingForAttached = 155;
constexpr qint32 kAttaching = 156;
constexpr qint32 kDataLinkComment = 158;
constexpr qint32 kInstancePart = 55041;
constexpr qint32 kDatabaseFileKey = 55819;
constexpr qint32 kDataLinkEnding = 55820;
constexpr qint32 kLastEncyclopediaKey = 55903;

constexpr qint32 kSettingBufferSize = 512;
constexpr qint32 kComputerNameBufferSize = 32;

QString readSetting(qint32 keyId) {
  // The setting is read into this blank-filled text, passed by reference. It may come back with a
  // NUL and leftover characters behind the value, so callers cut it with CutAtNul.
  QVariant buffer = QString(kSettingBufferSize, u' ');
  qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_ReadSettingNTS",
                {MainSection(), LocalString(keyId), QStringLiteral(" "), qx::com::byRef(buffer), kSettingBufferSize,
                 QString()});
  return buffer.toString();
}

void writeSetting(qint32 keyId, const QString& value) {
  qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_WriteSetting", {MainSection(), LocalString(keyId), value, QString()});
}

// The computer's name as the system gives it into a buffer of 32 characters; empty when it
// does not fit or there is none.
QString computerName() {
  const QString name = QSysInfo::machineHostName();
  // At most 31 characters fit, as the last place in the buffer belongs to the closing NUL. A
  // longer name is dropped rather than shortened, because a shortened one would name another
  // computer.
  return name.size() < kComputerNameBufferSize ? name : QString();
}

// Folds both ways of failing, a null result and a ComError, into null, so that a missing component
// ends the attach quietly instead of as an error.
qx::com::Ptr<qx::com::Object> createIgnoringErrors(const char* classId) {
  try {
    return qx::com::tryCreateObject(QLatin1String(classId));
  } catch (const qx::com::ComError&) {
    return nullptr;
  }
}

}  // namespace

QString CutAtNul(const QString& text) {
  const qsizetype nul = text.indexOf(QChar(u'\0'));
  // Text without a NUL comes back whole; "abc", a NUL and trailing blanks give "abc", and a
  // leading NUL gives an empty text.
  return nul < 0 ? text : text.left(nul);
}

bool FileExistsFso(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

bool WriteUdlFile(const QString& UdlPath, const QString& DatabaseName, const QString& ServerName, bool bSqlLogin) {
  // Failures in building the connection string or writing the file all become false, which the
  // caller uses to decide whether the link may be recorded.
  try {
    const qx::com::Ptr<qx::com::Object> ado = ADOUtilitiesObject();
    const QString provider = qx::com::call(ado, "QX_ADO_GetConnectionStringProviderTagValueForSQL").toString();
    // No login and no password: the server's own sign-in rules apply to whoever opens it.
    qx::ado::DataLink link;
    link.comment = LocalString(kDataLinkComment);
    link.connectionString = qx::com::call(ado, "QX_ADO_ConstructConnectionString",
                                          {provider, ServerName, DatabaseName, !bSqlLogin, QString(), QString()})
                                .toString();
    link.write(UdlPath);
    return true;
  } catch (const qx::com::ComError&) {
    return false;
  }
}

// True means that no ComError stopped the run, not that a database was attached: the early returns
// below count as success too.
bool AttachEncyclopediaDatabase() {
  bool result = false;
  qx::com::Ptr<qx::com::Object> enumerator, connection, manager;
  bool connected = false;
  try {
    // The sequence is a lambda so that its early returns leave only the lambda; the status line is
    // still cleared and the objects are still released afterwards.
    [&] {
      // A blank value is none: the read answers its default of one blank for a missing key.
      if (!CutAtNul(readSetting(kLastEncyclopediaKey)).trimmed().isEmpty()) return;
      QString databaseFile = readSetting(kDatabaseFileKey);
      // Blanked before the file is even looked at, so a later early return or error uses up the
      // record as well. Only the return above, for an encyclopedia already known, leaves it
      // untouched.
      writeSetting(kDatabaseFileKey, QStringLiteral(" "));  // a recorded file is attached at most once
      databaseFile = CutAtNul(databaseFile);
      if (databaseFile.isEmpty() || !FileExistsFso(databaseFile)) return;
      SetStatusPanelText(1, LocalString(kLookingForDatabase));

      // Either kind of separator counts. With neither, this is -1, so the folder below is empty
      // and the name starts at position 0.
      const qsizetype lastSeparator =
          std::max(databaseFile.lastIndexOf(QLatin1Char('\\')), databaseFile.lastIndexOf(QLatin1Char('/')));
      const qsizetype lastDot = databaseFile.lastIndexOf(QLatin1Char('.'));
      // The dot must belong to the file name: in "C:\data.v1\shop" the last dot is at 7 and the
      // last separator at 10, so this raises, and the function returns false.
      if (lastDot <= lastSeparator)
        qx::com::raiseError(qx::com::InvalidProcedureCall, QString(), QStringLiteral("AttachEncyclopediaDatabase"));
      const QString folder = databaseFile.left(lastSeparator + 1);
      // For "C:\data\shop.mdf" the separator is at 7 and the dot at 12, so 4 characters from
      // position 8 give "shop". This is used both as the database name and as the link file's base
      // name.
      const QString databaseName = databaseFile.mid(lastSeparator + 1, lastDot - lastSeparator - 1);
      const QString udlPath = folder + databaseName + LocalString(kDataLinkEnding);

      const QString computer = computerName();
      if (computer.isEmpty()) return;
      const QString serverName = computer + LocalString(kInstancePart);

      enumerator = createIgnoringErrors(kServerEnumeratorClass);
      if (!enumerator) return;
      SetStatusPanelText(1, LocalString(kLookingForServer) + serverName + QLatin1Char('.'));
      const QVariant servers = qx::com::call(enumerator, "ListServers", {true});
      const qint32 count = qx::com::get(servers, "Count").toInt();
      if (count < 1) return;
      bool found = false;
      // Items count from 1, and the loop stops at the first match. The comparison is exact,
      // including upper and lower case.
      for (qint32 i = 1; i <= count && !found; ++i)
        found = qx::com::call(servers, "Item", {i, 1}).toString() == serverName;
      if (!found) return;

      connection = createIgnoringErrors(kServerConnectionClass);
      if (!connection) return;
      SetStatusPanelText(1, LocalString(kConnectingToServer) + serverName + QLatin1Char('.'));
      qx::com::put(connection, "ServerName", serverName);
      try {
        qx::com::put(connection, "LoginTimeout", 30);
        // The operating-system account: no built-in administrator, no empty password.
        qx::com::put(connection, "LoginSecure", true);
      } catch (const qx::com::ComError&) {
        // Ignored as the settings of a connection that then fails to connect.
      }
      const bool sqlLogin = false;
      // Unlike the two components above, this one is created without the quiet fallback: if it is
      // missing, the error ends the run with false.
      manager = qx::com::createObject(QLatin1String(kServerManagerClass));
      qx::com::putRef(manager, "Connection", qx::com::toVariant(qx::com::ObjectRef(connection)));
      qx::com::call(connection, "Connect");
      // Set only once Connect has returned, so the clean-up never disconnects a connection that
      // was not made.
      connected = true;

      SetStatusPanelText(1, LocalString(kLookingForAttached) + databaseName + QLatin1Char('.'));
      const QVariant databases = qx::com::call(manager, "Databases");
      const qint32 databaseCount = qx::com::get(databases, "Count").toInt();
      // A database of this name that is already attached ends the run here, before any link file
      // is written or setting changed.
      for (qint32 i = 1; i <= databaseCount; ++i)
        if (qx::com::get(qx::com::call(databases, "Item", {i}), "Name").toString() == databaseName) return;

      SetStatusPanelText(1, LocalString(kAttaching) + databaseName + QLatin1Char('.'));
      qx::com::call(manager, "AttachDatabase", {databaseName, databaseFile});
      // The link is recorded only after its file was written, so the setting never names a file
      // that failed to be written. The database stays attached either way.
      if (WriteUdlFile(udlPath, databaseName, serverName, sqlLogin)) writeSetting(kLastEncyclopediaKey, udlPath);
    }();
    SetStatusPanelText(1, QString());
    result = true;
  } catch (const qx::com::ComError&) {
    // Stopped by an error: the status line stays as it was, and nothing is passed on.
  }
  // The manager was given the connection, so it is released before that connection is closed.
  manager.reset();
  if (connection && connected) {
    try {
      qx::com::call(connection, "Disconnect");
    } catch (const qx::com::ComError&) {
    }
  }
  connection.reset();
  enumerator.reset();
  return result;
}

}  // namespace qx::main

/*
 * Has a server encyclopedia opened through a generated data-link file and its access-control map
 * exported as XML. RunPermMapGen first drops the database of an earlier run, then writes the link
 * file, opens it, removes it and calls the engine's export. The drop sends its statement through
 * RunPermMapGenSql, which repeats it while the server reports it as busy. COM errors of the drop
 * and of writing the link file are swallowed, while those of the open and the export reach the
 * caller.
 */
#include "main/startup/PermMapGen.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/CommandLine.h"
#include "main/shell/EncyOpen.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"

#include "contracts/SpecialFolders.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/Folders.h"
#include "platform/ado/DataLink.h"
#include "platform/ado/SqlDialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qx::main {
namespace {

constexpr qint32 kDropInUseMessage = 332;
constexpr qint32 kDataLinkComment = 333;
// This is Visual Basic's vbObjectError, 0x80040000, plus 1001. The cast keeps the bits, so the
// number is negative.
constexpr qint32 kConExecuteError = qint32(0x800403E9u);
constexpr qint32 kStillExecuting = 3711;
constexpr qint32 kStateOpen = 1;
constexpr qint32 kStateExecuting = 4;
constexpr int kMaxAttempts = 6;

const QString kSection = QStringLiteral("PermMapGen");

void doEvents() { QCoreApplication::processEvents(); }

qint32 stateOf(const qx::com::Ptr<qx::com::Object>& connection) { return qx::com::get(connection, "State").toInt(); }

// The state is a set of bits: 5 is open (1) plus executing (4) and keeps the loop going, 1 ends
// it. Events are processed meanwhile, so other code can run during the wait.
void waitWhileExecuting(const qx::com::Ptr<qx::com::Object>& connection) {
  while (stateOf(connection) & kStateExecuting) doEvents();
}

// The connection string the utilities library builds for a database on a database server,
// signed in with the operating-system account.
QString serverConnectionString(const QString& server, const QString& database) {
  const qx::com::Ptr<qx::com::Object> ado = ADOUtilitiesObject();
  const QString provider = qx::com::call(ado, "QX_ADO_GetConnectionStringProviderTagValueForSQL").toString();
  return qx::com::call(ado, "QX_ADO_ConstructConnectionString", {provider, server, database, true, QString(), QString()})
      .toString();
}

}  // namespace

void RunPermMapGenSql(const qx::com::Ptr<qx::com::Object>& connection, const QString& command, qint32& recordsAffected,
                      const QString& database) {
  // The failure is recognised by its whole text, so the description must equal message plus
  // database name exactly.
  const QString expected = LocalString(kDropInUseMessage) + database;
  // Only in a run started with a command line (the working one, which start-up builds from it).
  if (!connection || state().gCommandLine.trimmed().isEmpty()) return;
  if (stateOf(connection) != kStateOpen) return;
  waitWhileExecuting(connection);
  // Attempts count from 1. Five busy failures followed by a success end normally, while a sixth
  // busy failure raises the error.
  for (int attempt = 1;; ++attempt) {
    try {
      // The call writes the count through this variant; the caller's number changes only after a
      // successful execution.
      QVariant records = recordsAffected;
      qx::com::call(connection, "Execute", {command, qx::com::byRef(records), -1});
      recordsAffected = records.toInt();
      doEvents();
      break;
    } catch (const qx::com::ComError& e) {
      doEvents();
      const bool busy = e.number() == kStillExecuting || e.description() == expected;
      // The caller sees only this number and source, not those of the error that was caught.
      if (!busy || attempt >= kMaxAttempts) qx::com::raiseError(kConExecuteError, QString(), QStringLiteral("ConExecute"));
    }
  }
  waitWhileExecuting(connection);
}

// The connection goes to Master, because a database cannot be dropped while the session itself is
// using it. A name such as "Perm-Map" is turned away before a connection is created.
void DropPermMapGenDatabase(const QString& server, const QString& database) {
  qx::com::Ptr<qx::com::Object> connection;
  try {
    // The name goes into the statement only as a quoted plain identifier.
    if (!qx::ado::isPlainIdentifier(database)) return;
    connection = qx::com::createObject(QStringLiteral("ADODB.Connection"));
    qx::com::put(connection, "ConnectionString",
                 serverConnectionString(server, QStringLiteral("Master")) + QStringLiteral(";Pooling=false"));
    qx::com::call(connection, "Open", {QString(), QString(), -1});
    qint32 records = 0;
    RunPermMapGenSql(connection, QStringLiteral("DROP DATABASE ") + qx::ado::quoteIdentifier(database), records,
                     database);
  } catch (const qx::com::ComError&) {
    // No such database, no server: nothing to drop.
  }
  try {
    // Closing has its own try block, so it is also attempted after a failed drop. The state is
    // asked first, since ADO raises an error when a closed connection is closed.
    if (connection && stateOf(connection) == kStateOpen) qx::com::call(connection, "Close");
  } catch (const qx::com::ComError&) {
  }
  connection.reset();
  doEvents();
}

void RunPermMapGen() {
  const QString server = GetIni(kSection, QStringLiteral("Server"), QStringLiteral("(local)"));
  const QString database = GetIni(kSection, QStringLiteral("Database"), QStringLiteral("PermMapGen"));
  // The drop comes first, so that the open below does not meet the database of an earlier run.
  DropPermMapGenDatabase(server, database);

  const QString tempFolder =
      qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, qx::contracts::QXSF_TemporaryFolder, false}).toString();
  QString udlPath;
  qx::win::GetTempFileName(tempFolder, QStringLiteral("CrDe"), 0, &udlPath);
  // The path ends at the first null character; anything after it is buffer filling.
  udlPath = udlPath.section(QChar(u'\0'), 0, 0);
  // The ending is exchanged in any letter case: "x.tmp" and "x.TMP" both become "x.udl". A name
  // without it just gets ".udl" added.
  const qsizetype tmp = udlPath.lastIndexOf(QLatin1String(".tmp"), -1, Qt::CaseInsensitive);
  if (tmp >= 0) udlPath = udlPath.left(tmp);
  udlPath += QStringLiteral(".udl");

  const QString connectionString = serverConnectionString(server, database);
  try {
    qx::ado::DataLink link;
    link.comment = LocalString(kDataLinkComment);
    link.connectionString = connectionString;
    link.write(udlPath);
  } catch (const qx::com::ComError&) {
    // The open below finds no data-link file and fails as an open does.
  }

  BrowseOpenEncyclopedia(udlPath, true, true, true, 2, 0);

  QFile::remove(udlPath);
  const QString outputFolder = GetAppPath() + QStringLiteral("/../../Ado Access Control/Xml Files");
  // Without the folder the run ends here quietly, with the encyclopedia opened but nothing
  // exported.
  if (QFileInfo(outputFolder).isDir()) {
    const QString output = QDir::cleanPath(outputFolder + QStringLiteral("/EncyPermissionMap.xml"));
    // The old map is removed first, so a failed export does not leave it behind looking like a new
    // result.
    QFile::remove(output);
    qx::com::call(state().gImfEngine, "QXFileExport", {QStringLiteral("AccessControlMap.xml"), output});
  }
}

}  // namespace qx::main

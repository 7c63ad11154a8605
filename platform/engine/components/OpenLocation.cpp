/*
 * Reads, builds and resolves the texts that name an encyclopedia, and keeps the user's numbered
 * connection files. A text given to resolve is tried first as a location and then as an existing
 * file, which is either a data-link file read for its connection string or is taken as an
 * encyclopedia file. The outcome is a location plus the kind number 2 or 512. The connection files
 * have no index: each call asks the utilities library for the folder and probes for 1.qxr, 2.qxr
 * and so on.
 */
#include "platform/engine/components/OpenLocation.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ado/ConnectString.h"
#include "platform/ado/DataLink.h"
#include "platform/ado/DataSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qx::engine::spec {
namespace {

// The product folder of the user's connection files (QXSF_QXLocalAppDataConnections).
constexpr qint32 kConnectionsFolderNumber = 269;

bool isDataLinkFile(const QString& path) {
  return path.endsWith(QLatin1String(".udl"), Qt::CaseInsensitive) ||
         path.endsWith(QLatin1String(".qxr"), Qt::CaseInsensitive);
}

// Text that does not parse and a source that raises a ComError both come back as false, so callers
// handle one failure case. *source is written only on success.
bool resolveSource(const QString& connectionString, ado::DataSource* source) {
  ado::ConnectString cs;
  if (!ado::ConnectString::tryParse(connectionString, &cs)) return false;
  try {
    *source = ado::DataSource::resolve(cs);
  } catch (const com::ComError&) {
    return false;
  }
  return true;
}

QString connectionFile(const QString& folder, int n) { return QDir(folder).filePath(QStringLiteral("%1.qxr").arg(n)); }

}  // namespace

// In "ConnectionName=Dev|UDL=a.udl|Provider=X" the first "=" ends the name keyword, the bar ends
// "Dev" and the next "=" ends the kind "UDL"; the value "a.udl|Provider=X" then splits at its
// first bar into source and connection string. Keywords match in exact case, and an unknown one
// leaves kind empty, which is how resolve recognises text that is no location.
Parts parse(const QString& location) {
  Parts parts;
  qsizetype pos = location.indexOf(QLatin1Char('='));
  if (pos < 0) return parts;
  QString kind = location.left(pos);
  QString value = location.mid(pos + 1);
  if (kind == QLatin1String("ConnectionName")) {
    const qsizetype bar = location.indexOf(QLatin1Char('|'), pos + 1);
    if (bar < 0) return parts;
    parts.connectionName = location.mid(pos + 1, bar - pos - 1);
    pos = location.indexOf(QLatin1Char('='), bar + 1);
    if (pos < 0) return parts;
    kind = location.mid(bar + 1, pos - bar - 1);
    value = location.mid(pos + 1);
  }
  if (kind != QLatin1String("QXDB3") && kind != QLatin1String("DSN") && kind != QLatin1String("UDL")) return parts;
  parts.kind = kind;
  if (kind == QLatin1String("UDL")) {
    const qsizetype bar = value.indexOf(QLatin1Char('|'));
    parts.source = bar < 0 ? value : value.left(bar);
    if (bar >= 0) parts.connectionString = value.mid(bar + 1);
  } else if (kind == QLatin1String("QXDB3")) {
    parts.source = value;
  }
  return parts;
}

QString fileConnectionString(const QString& encyclopediaFile) {
  ado::ConnectString cs;
  cs.set(QStringLiteral("Provider"), QStringLiteral("SQLite"));
  // The absolute path keeps the string valid when the working directory changes.
  cs.set(QStringLiteral("Data Source"), QFileInfo(encyclopediaFile).absoluteFilePath());
  return cs.toString();
}

QString forFile(const QString& encyclopediaFile) {
  return QStringLiteral("UDL=") + QFileInfo(encyclopediaFile).absoluteFilePath() + QLatin1Char('|') +
         fileConnectionString(encyclopediaFile);
}

QString forDataLink(const QString& dataLinkFile, const QString& connectionString, const QString& connectionName) {
  QString text;
  // The name ends at the first "|": a name holding one is left out.
  if (!connectionName.isEmpty() && !connectionName.contains(QLatin1Char('|')))
    text = QStringLiteral("ConnectionName=") + connectionName + QLatin1Char('|');
  return text + QStringLiteral("UDL=") + dataLinkFile + QLatin1Char('|') + connectionString;
}

qint32 kindOf(const QString& connectionString) {
  ado::DataSource source;
  // Text that cannot be resolved counts as a file, so 512 means a source that did resolve and is
  // not SQLite.
  if (!resolveSource(connectionString, &source)) return 2;
  return source.kind == ado::ProviderKind::SQLite ? 2 : 512;
}

QString displayNameOf(const QString& connectionString) {
  ado::DataSource source;
  // Unresolvable text is shown up to its first ";": "Provider=X;Data Source=Y" gives "Provider=X".
  if (!resolveSource(connectionString, &source)) return connectionString.section(QLatin1Char(';'), 0, 0);
  if (source.kind == ado::ProviderKind::SQLite) return source.file;
  return QStringLiteral("%1 on %2").arg(source.database, source.host.isEmpty() ? QStringLiteral("(local)") : source.host);
}

// Writes *location and *version only when it returns true, and *why only on failure.
bool resolve(const QString& initialIn, QString* location, qint32* version, QString* why) {
  const QString initial = initialIn.trimmed();
  if (initial.isEmpty()) {
    if (why) *why = QStringLiteral("No encyclopedia was named.");
    return false;
  }
  // A path holding "=", say "a=b.db", parses with an empty kind and so goes on to the file test
  // below.
  const Parts parts = parse(initial);
  if (!parts.kind.isEmpty()) {
    *location = initial;
    *version = parts.kind == QLatin1String("UDL") ? kindOf(parts.connectionString)
               : parts.kind == QLatin1String("DSN") ? 512
                                                    : 2;
    return true;
  }
  const QFileInfo info(initial);
  if (!info.isFile()) {
    if (why) *why = QStringLiteral("\"%1\" is not an encyclopedia.").arg(initial);
    return false;
  }
  if (isDataLinkFile(initial)) {
    ado::DataLink link;
    try {
      link = ado::DataLink::read(initial);
    } catch (const com::ComError& e) {
      if (why) *why = e.description();
      return false;
    }
    *location = forDataLink(info.absoluteFilePath(), link.connectionString);
    *version = kindOf(link.connectionString);
    return true;
  }
  *location = forFile(initial);
  *version = 2;
  return true;
}

QString connectionsFolder() {
  // The utilities library knows the product's folders (and the user's roaming choice).
  try {
    com::Ptr<com::Object> files = com::tryCreateObject(QStringLiteral("QXUtils.QX_File_Utils"));
    if (!files) return QString();
    // Trailing separators are cut next, but a lone "/" stays, since cutting it would leave the
    // empty text that callers take as no folder.
    QString folder = com::call(files, "QX_File_GetFolderLocation", {0, kConnectionsFolderNumber, false}).toString();
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))) folder.chop(1);
    return folder;
  } catch (const com::ComError&) {
    return QString();
  }
}

QStringList connectionFiles() {
  const QString folder = connectionsFolder();
  QStringList files;
  if (folder.isEmpty()) return files;
  // The first missing number ends the list: with 1, 2 and 4 present, only 1 and 2 are returned.
  for (int n = 1; QFileInfo::exists(connectionFile(folder, n)); ++n) files << connectionFile(folder, n);
  return files;
}

QString addConnectionFile(const QString& connectionString, QString* why) {
  const QString folder = connectionsFolder();
  if (folder.isEmpty()) {
    if (why) *why = QStringLiteral("The folder of the connection files is not known.");
    return QString();
  }
  QDir().mkpath(folder);
  int last = 0;
  while (QFileInfo::exists(connectionFile(folder, last + 1))) ++last;
  // Renaming runs from the highest number down because QFile::rename does not overwrite: with 1 to
  // 3 present, 3 becomes 4, 2 becomes 3 and 1 becomes 2. That leaves 1.qxr free for the new file.
  for (int n = last; n >= 1; --n) {
    if (!QFile::rename(connectionFile(folder, n), connectionFile(folder, n + 1))) {
      if (why) *why = QStringLiteral("Cannot renumber the connection file %1.").arg(connectionFile(folder, n));
      return QString();
    }
  }
  ado::DataLink link;
  link.connectionString = connectionString;
  try {
    link.write(connectionFile(folder, 1));  // without its password
  } catch (const com::ComError& e) {
    if (why) *why = e.description();
    return QString();
  }
  return connectionFile(folder, 1);
}

}  // namespace qx::engine::spec

#pragma once
// Open locations as the open-encyclopedia dialog answers them, and the user's numbered
// connection files. Every encyclopedia this engine opens is a database that the ado layer
// reaches, so the dialog answers the data-link kind for all of them:
//
//   UDL=<encyclopedia file>|Provider=SQLite;Data Source=<encyclopedia file>      a file
//   ConnectionName=<name>|UDL=<data-link file>|<connection string>              a connection
//
// A data-link file is a ".udl" file, or one of the numbered connection files "<n>.qxr" of the
// user's Connections folder (1 the newest): the dialog writes one for every connection it
// makes (a new encyclopedia, a new server connection), always without a password. A
// location written out whole ("QXDB3=...", "DSN=...", "UDL=...") is taken as it is.
#include <QString>
#include <QStringList>

namespace qx::engine::spec {

// The parts of a location (the keyword forms above).
struct Parts {
  QString connectionName;
  QString kind;              // "QXDB3", "DSN", "UDL", or "" when it is no location
  QString source;            // the file or data-link file
  QString connectionString;  // after the "|" of a "UDL" value
};
Parts parse(const QString& location);

// The answer for an initial location when it names an encyclopedia: a location
// (unchanged), an encyclopedia file, or a data-link file (its connection string read from the
// file). False for anything else: a folder, a missing file, a data-link file that cannot be
// read (why says which).
bool resolve(const QString& initial, QString* location, qint32* version, QString* why = nullptr);

QString forFile(const QString& encyclopediaFile);
QString forDataLink(const QString& dataLinkFile, const QString& connectionString,
                    const QString& connectionName = QString());
// The connection string that reaches an encyclopedia file.
QString fileConnectionString(const QString& encyclopediaFile);
// The kind of encyclopedia a connection string reaches: 2 a file, 512 a server database.
qint32 kindOf(const QString& connectionString);
// "<database> on <server>" for a server connection string; the file for a file.
QString displayNameOf(const QString& connectionString);

// The user's Connections folder (the product folder of the utilities library), "" when that
// library cannot say; its connection files, newest first.
QString connectionsFolder();
QStringList connectionFiles();
// Writes a new newest connection file "1.qxr" (the others move one number up) holding the
// connection string without its password; returns its path, or "" with *why set.
QString addConnectionFile(const QString& connectionString, QString* why = nullptr);

}  // namespace qx::engine::spec

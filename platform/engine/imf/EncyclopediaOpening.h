#pragma once
// The engine's one road to opening an encyclopedia for the logged-in user: the file (or the
// database a connection string names) is opened, the user's login is checked against it
// (Login), and the engine state takes it over with the shell's protocol (EncyAboutToChange,
// the close of the open one, EncyOpen, WorkspaceOpen). A refused login or a failed open
// leaves the open encyclopedia as it was.
#include "EngineError.h"

#include <QString>

namespace qx::engine {

class Encyclopedia;

struct OpenOutcome {
  qint32 rc = 0;          // IMF result code
  qint32 loginError = 0;  // LoginError when the login was refused
  QString message;        // for the user

  bool ok() const { return rc == 0; }
};

// Opens the encyclopedia file at path in workspace workspaceId (0: the top workspace).
OpenOutcome openEncyclopediaFile(const QString& path, qint32 workspaceId = 0, bool readOnly = false);
// Opens the encyclopedia a connection string names: "kind|ADO connection string" or the ADO
// connection string alone (a file: Provider=SQLite or none, Data Source=<file>).
OpenOutcome openEncyclopediaByConnection(const QString& connection, qint32 workspaceId = 0);
// Opens an encyclopedia by its display name: one opened earlier in this run, or the sample.
OpenOutcome openEncyclopediaByDisplayName(const QString& displayName, qint32 workspaceId = 0);

// "kind|ADO connection string" of an encyclopedia; the part after "|" opens the same
// database through the ado layer.
QString encyclopediaConnectionString(Encyclopedia& encyclopedia);
// The database file a connection string names (the part after the first "|" when there is
// one); empty with *why set when it names none or is not a file encyclopedia.
QString encyclopediaFileOf(const QString& connection, QString* why = nullptr);

// Forgets the encyclopedias opened in this run (tests).
void forgetKnownEncyclopedias();

}  // namespace qx::engine

#pragma once
// The engine's one road to opening (and making) an encyclopedia for the logged-in user. Where
// it is, is a location as the store reads it (Encyclopedia): a file path, or a connection
// string alone or after "kind|" or "data-link file|"; so a file and a database on a server
// open the same way. The user's login is checked against the encyclopedia (Login), and the
// engine state takes it over with the shell's protocol (EncyAboutToChange, the close of the
// open one, EncyOpen, WorkspaceOpen). A refused login or a failed open leaves the open
// encyclopedia as it was.
#include "platform/engine/EngineError.h"

#include <QString>

namespace qx::engine {

struct OpenOutcome {
  qint32 rc = 0;          // IMF result code
  qint32 loginError = 0;  // LoginError when the login was refused
  QString message;        // for the user

  bool ok() const { return rc == 0; }
};

// Opens the encyclopedia at location in workspace workspaceId (0: the top workspace).
OpenOutcome openEncyclopediaAt(const QString& location, qint32 workspaceId = 0, bool readOnly = false);
// Makes a new encyclopedia at location (a file that must not exist, or a server database that
// holds none: IME_FILEALREADYEXISTS otherwise) for the logged-in user, its first user, whose
// password the next login sets. It is closed again: open it with openEncyclopediaAt.
OpenOutcome createEncyclopediaAt(const QString& location);
// Opens an encyclopedia by its display name: one opened earlier in this run, or the sample.
OpenOutcome openEncyclopediaByDisplayName(const QString& displayName, qint32 workspaceId = 0);

// Forgets the encyclopedias opened in this run (tests).
void forgetKnownEncyclopedias();

}  // namespace qx::engine

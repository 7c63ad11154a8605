/*
 * Answers the engine's login, open, workspace and merge questions when no user is asked, and keeps
 * one process-wide slot for the dialogs in use. Callers go through connectionDialogs(), which
 * looks at the slot on each call and falls back to a shared quiet object while it is empty.
 */
#include "platform/engine/components/ConnectionDialogs.h"

#include "platform/engine/components/OpenLocation.h"

#include <utility>

namespace qx::engine {
namespace {

std::shared_ptr<ConnectionDialogs>& installed() {
  static std::shared_ptr<ConnectionDialogs> dialogs;
  return dialogs;
}

}  // namespace

bool QuietConnectionDialogs::login(LoginDialogRequest&) { return false; }

qint32 QuietConnectionDialogs::openEncyclopedia(OpenEncyDialogRequest& request) {
  // Only what the caller asked to be taken without asking: a later pass (which asks) ends.
  if (request.flags & kOpenEncyAskUser) return kOpenEncyCancel;
  QString location;
  qint32 version = 0;
  // Both outputs go to locals first, so a location that does not resolve leaves the request as it
  // came in.
  if (!spec::resolve(request.initialLocation, &location, &version)) return kOpenEncyCancel;
  request.location = location;
  request.version = version;
  return kOpenEncyExisting;
}

bool ConnectionDialogs::chooseMerge(const QList<Workspace>&, MergeDialogRequest&) { return false; }

bool ConnectionDialogs::resolveConflicts(const QString&, const QString&, QList<MergeConflict>& conflicts) {
  for (MergeConflict& c : conflicts) c.keepA = false;
  return true;
}

void ConnectionDialogs::manageWorkspaces(const QString&) {}

bool QuietConnectionDialogs::chooseWorkspace(const QString&, const QList<Workspace>&, qint32*) { return true; }

std::shared_ptr<ConnectionDialogs> setConnectionDialogs(std::shared_ptr<ConnectionDialogs> dialogs) {
  return std::exchange(installed(), std::move(dialogs));
}

// The reference does not keep installed dialogs alive, so fetch it anew rather than hold it across
// setConnectionDialogs().
ConnectionDialogs& connectionDialogs() {
  static QuietConnectionDialogs quiet;
  return installed() ? *installed() : quiet;
}

}  // namespace qx::engine

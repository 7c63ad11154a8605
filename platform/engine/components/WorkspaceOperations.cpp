#include "platform/engine/components/WorkspaceOperations.h"

#include "platform/engine/EngineState.h"
#include "platform/engine/imf/ImfSupport.h"

namespace qx::engine {

using namespace qx::engine::imf;

qint32 workspaceCode(const Error& err) {
  return err.code == ErrorCode::NoSuchWorkspace ? IME_UNKNOWNOBJECT : code(err);
}

qint32 setBaseline(qint32 wsId, bool make, Error* err) {
  Error local;
  Error& e = err ? *err : local;
  Encyclopedia* ency = imf::ency();
  if (!ency) return kNoEncyclopedia;
  const std::optional<Workspace> w = ency->workspace(wsId, &e);
  if (!w) return workspaceCode(e);
  if (ency->isReadOnly()) return kBaselineNotChangeable;
  if (!make) return ency->setWorkspaceBaseline(wsId, 0, &e) ? IME_OK : workspaceCode(e);
  if (w->baseline != 0) return IME_OK;  // already a baseline: it keeps its number
  if (w->workingCopyOf != 0) return kBaselineNotChangeable;
  // Items someone is changing: locked by another session still at work, or checked out.
  SqlQuery held = ency->connection().query(
      QStringLiteral("SELECT LockedBy, CheckedOutBy FROM Entity WHERE WID = ? AND Deleted = 0 AND "
                     "((LockedBy IS NOT NULL AND LockedBy <> '' AND LockedBy <> ?) OR "
                     "(CheckedOutBy IS NOT NULL AND CheckedOutBy <> ''))"),
      {wsId, ency->sessionId()});
  QStringList lockers;
  bool inUse = false;
  while (held.next()) {
    if (!held.text(1).isEmpty()) inUse = true;
    else lockers << held.text(0);
  }
  if (held.failed()) {
    e = held.error();
    return code(e);
  }
  for (const QString& session : lockers)
    if (ency->isSessionAlive(session)) inUse = true;
  if (inUse) return kBaselineInUse;
  // Baselines are numbered in the order they are made.
  qint32 next = 1;
  for (const Workspace& other : ency->workspaces(&e)) next = qMax(next, other.baseline + 1);
  if (e.code != ErrorCode::None) return code(e);
  return ency->setWorkspaceBaseline(wsId, next, &e) ? IME_OK : workspaceCode(e);
}

qint32 removeWorkspace(qint32 wsId, Error* err) {
  Error local;
  Error& e = err ? *err : local;
  Encyclopedia* ency = imf::ency();
  if (!ency) return kNoEncyclopedia;
  const std::optional<Workspace> w = ency->workspace(wsId, &e);
  if (!w) return workspaceCode(e);
  // The current workspace gives way to its parent first, with the shell told of the switch.
  if (wsId == ency->currentWorkspace() && w->parentId != 0 && !EngineState::instance().setWorkspace(w->parentId, &e))
    return workspaceCode(e);
  return ency->deleteWorkspace(wsId, &e) ? IME_OK : workspaceCode(e);
}

}  // namespace qx::engine

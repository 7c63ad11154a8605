#include "WorkspaceLookup.h"

#include "ConnectionDialogs.h"
#include "Encyclopedia.h"

#include "ClassRegistry.h"

namespace qx::engine {

QX_REGISTER_CLASS(WorkspaceLookup, "", "{534DBECC-BAA2-497B-AB01-5AB9C50E8C8A}")

void WorkspaceLookup::GetUserWorkspace(const QString& AuditID, const QString& Connection, qint32, qint32& WorkspaceID,
                                       qint32& Flags) {
  Flags = 0;
  OpenOptions readOnly;
  readOnly.readOnly = true;
  Error err;
  std::unique_ptr<Encyclopedia> ency = Encyclopedia::open(Connection, readOnly, &err);
  QList<Workspace> workspaces;
  if (ency) workspaces = ency->workspaces(&err);
  ency.reset();
  if (workspaces.isEmpty()) {
    WorkspaceID = 0;
    return;
  }
  qint32 offered = workspaces.first().id;
  for (const Workspace& w : workspaces)
    if (w.parentId == 0) offered = w.id;
  if (workspaces.size() == 1) {
    WorkspaceID = offered;
    return;
  }
  qint32 chosen = offered;
  if (!connectionDialogs().chooseWorkspace(AuditID, workspaces, &chosen)) {
    Flags = 1;
    return;
  }
  WorkspaceID = chosen;
}

}  // namespace qx::engine

/*
 * Finds out which workspace a user is to work in, and opens the manage dialog for the open
 * encyclopedia. workspacesAt reads the list through its own short-lived, read-only open;
 * GetUserWorkspace and SwitchWorkspace pick a default from it and let the dialog change it. No
 * state is kept between calls.
 */
#include "platform/engine/components/WorkspaceLookup.h"

#include "platform/engine/components/ConnectionDialogs.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/imf/Login.h"

#include "platform/ado/ConnectString.h"
#include "platform/win/MessageBox.h"

#include "platform/com/ClassRegistry.h"

namespace qx::engine {

QList<Workspace> workspacesAt(const QString& connection, bool forLogin) {
  OpenOptions readOnly;
  readOnly.readOnly = true;
  Error err;
  std::unique_ptr<Encyclopedia> ency = Encyclopedia::open(connection, readOnly, &err);
  // The error is not passed on: callers see an empty list whether the open failed or the login was
  // refused.
  if (!ency || (forLogin && !Login::instance().wouldAdmit(*ency))) return {};
  return ency->workspaces(&err);
}

QX_REGISTER_CLASS(WorkspaceLookup, "", "{534DBECC-BAA2-497B-AB01-5AB9C50E8C8A}")

void WorkspaceLookup::GetUserWorkspace(const QString& AuditID, const QString& Connection, qint32, qint32& WorkspaceID,
                                       qint32& Flags) {
  Flags = 0;
  const QList<Workspace> workspaces = workspacesAt(Connection, true);
  if (workspaces.isEmpty()) {
    // 0 with Flags clear lets the caller go on to the open with the top workspace.
    WorkspaceID = 0;
    return;
  }
  // The first entry is only the fallback for a list in which no workspace has parentId 0.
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

qint32 WorkspaceLookup::SwitchWorkspace(const QString& AuditID, const QString& Connection, qint32,
                                        qint32& WorkspaceID) {
  const QList<Workspace> workspaces = workspacesAt(Connection);
  if (workspaces.isEmpty()) return 1;
  qint32 chosen = 0;
  // With WorkspaceID 7, only workspace 7 matches; with 0, one without a parent does. If nothing
  // matches, the first in the list is offered. WorkspaceID itself changes only once the user has
  // confirmed.
  for (const Workspace& w : workspaces)
    if ((WorkspaceID != 0 && w.id == WorkspaceID) || (WorkspaceID == 0 && w.parentId == 0)) chosen = w.id;
  if (chosen == 0) chosen = workspaces.first().id;
  if (!connectionDialogs().chooseWorkspace(AuditID, workspaces, &chosen)) return 1;
  WorkspaceID = chosen;
  return 0;
}

void WorkspaceLookup::ManageWorkspaces(const QString& AuditID, const QString& Connection, qint32, QVariant&) {
  Encyclopedia* ency = imf::ency();
  if (!ency) return;
  // The manage dialog is given no connection, so it is opened only when Connection, compared
  // without regard to case, names the encyclopedia that is already open.
  if (Connection.compare(qx::ado::connectPartAfterBar(ency->connectionString()), Qt::CaseInsensitive) != 0) {
    qx::win::MsgBox(QStringLiteral("Only the workspaces of the open encyclopedia can be managed."), qx::win::vbInformation,
                    QStringLiteral("Manage Workspaces"));
    return;
  }
  connectionDialogs().manageWorkspaces(AuditID);
}

}  // namespace qx::engine

#pragma once
// The workspace component WorkspaceLookup, created by class id: the workspace a user is to
// work in, for an encyclopedia named by its connection string. An encyclopedia with one
// workspace needs no choice; otherwise the installed ConnectionDialogs asks (offering the
// top workspace). An encyclopedia whose workspaces cannot be read, or that the login given
// would not open, leaves the choice to the open, which reports what is wrong.
#include "platform/com/Object.h"
#include "platform/engine/ModelTypes.h"

#include <QList>
#include <QString>

namespace qx::engine {

// The workspaces of the encyclopedia named by the connection, read from a read-only open;
// none when it cannot be read. With forLogin, none either when the login given would not open
// it: before an open nothing of an encyclopedia is shown to someone not logged in to it.
QList<Workspace> workspacesAt(const QString& connection, bool forLogin = false);

class WorkspaceLookup : public qx::com::Object {
  Q_OBJECT
 public:
  // Bit 0 of Flags clear: WorkspaceID is the workspace to open (0: the top one); set: the
  // user cancelled. The third argument is not used.
  Q_INVOKABLE void GetUserWorkspace(const QString& AuditID, const QString& Connection, qint32 reserved,
                                    qint32& WorkspaceID, qint32& Flags);
  // The switch-workspace command: the user picks one of the encyclopedia's workspaces, the
  // one in WorkspaceID offered (the top one for 0). Bit 0 of the result set: cancelled (or
  // nothing to pick from); clear: WorkspaceID is the choice.
  Q_INVOKABLE qint32 SwitchWorkspace(const QString& AuditID, const QString& Connection, qint32 reserved,
                                     qint32& WorkspaceID);
  // The manage-workspaces command: the open encyclopedia's workspaces in the manage dialog
  // (ConnectionDialogs::manageWorkspaces) when Connection names it; another encyclopedia is
  // not managed from here and the user is told so. The last argument is not used.
  Q_INVOKABLE void ManageWorkspaces(const QString& AuditID, const QString& Connection, qint32 reserved,
                                    QVariant& RepositoryConnection);
  // The compare command's choice (WorkspaceSelection.cpp): the workspaces of the encyclopedia
  // as a tree of check boxes under the prompt, in the dialog "frmSelectWorkspaces" ("prompt",
  // "workspaces" with the workspace id as item data, "cmdOK", "cmdCancel"). Items receives a
  // collection of the ids checked, in tree order; bit 0 of Flags is set when there is nothing
  // to compare (cancelled, nothing checked, no workspaces, or a quiet run). The diagram id and
  // the numeric arguments are the caller's and change nothing here.
  Q_INVOKABLE void SelectWorkspaces(const QString& AuditID, const QString& Connection, qint32 reserved,
                                    const QVariant& ddId, qint32 mode, qint32 maxItems, const QString& prompt,
                                    QVariant& Items, qint32& Flags);
  // The history search's To workspace: the workspace FromId (a number; 0 the top one) and the
  // workspaces below it, offered in the same dialog, for the user to check. Items receives
  // the ids checked, in tree order (possibly none or several: the caller decides what it
  // accepts). Result: 0 the user confirmed; 1 cancelled (or a quiet run); 2 nothing to choose
  // (FromId unknown, or the workspaces cannot be read). mode and maxItems are the caller's
  // and change nothing here.
  Q_INVOKABLE qint32 SelectWorkspacesBelow(const QString& AuditID, const QString& Connection, qint32 reserved,
                                           const QVariant& FromId, qint32 mode, qint32 maxItems,
                                           const QString& prompt, QVariant& Items);
};

}  // namespace qx::engine

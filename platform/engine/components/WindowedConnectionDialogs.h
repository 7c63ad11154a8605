#pragma once
// The login, open-encyclopedia and workspace dialogs as windows, for the program to install
// (setConnectionDialogs). They are shown modally over the engine's frame window through the ui
// layer, so tests answer them as a user would. Widgets, by object name:
//
//   frmLogin              "auditId", "password", "changePassword", "newPassword",
//                         "confirmPassword", "message", "cmdOK", "cmdCancel"
//   frmOpenEncyclopedia   "optFile", "filePath", "cmdBrowse"; "optServer", "connections"
//                         (the saved connections, then "New connection"), "server",
//                         "database", "osAuthentication", "userId", "password"; "createNew",
//                         "message", "cmdOK", "cmdCancel"
//   frmChooseWorkspace    "workspaces" (a tree, item data: the workspace id), "cmdOK",
//                         "cmdCancel"
//   frmManageWorkspaces   "workspaces" (as above), "cmdNew", "cmdBaseline", "cmdDelete",
//                         "message", "cmdClose"
//   frmWorkspaceMerge     "question" (the caller's question or caption), "workspaceA",
//                         "workspaceB"; with the options "mergeName", "cloneMode", "switchToB"
//   frmMergeConflicts     "conflicts" (a tree: per item its type, name and a choice box
//                         "keep" of the two sides; below it each value as A and as B has it),
//                         "cmdOK", "cmdCancel"
//
// The open dialog is not shown when the caller asks for the initial location to be taken
// without asking and it names an encyclopedia (see ConnectionDialogs.h).
#include "platform/engine/components/ConnectionDialogs.h"

namespace qx::engine {

class WindowedConnectionDialogs : public ConnectionDialogs {
 public:
  bool login(LoginDialogRequest& request) override;
  qint32 openEncyclopedia(OpenEncyDialogRequest& request) override;
  bool chooseWorkspace(const QString& auditId, const QList<Workspace>& workspaces, qint32* workspaceId) override;
  bool chooseMerge(const QList<Workspace>& workspaces, MergeDialogRequest& request) override;
  bool resolveConflicts(const QString& nameA, const QString& nameB, QList<MergeConflict>& conflicts) override;
  void manageWorkspaces(const QString& auditId) override;
};

}  // namespace qx::engine

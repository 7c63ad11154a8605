#pragma once
// The two workspace components of the file manager, created by name or class id:
// WorkspaceSupportProbe tells whether a repository database is organised in workspaces (it
// answers the workspace functions and file procedures), and WorkspaceChooser lets the user pick
// the workspace to work on. Both take a connection string, with or without the "kind|" prefix
// of the engine's connection strings.
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::engine {

class WorkspaceSupportProbe : public qx::com::Object {
  Q_OBJECT
 public:
  // Supported is True and the result 0 when the database answers the workspace tree query and
  // has both file procedures; otherwise Supported is False and the result the failure's number.
  // ConnectionObject (the caller's connection) is left as it is.
  Q_INVOKABLE qint32 CheckWorkspaceSupport(const QString& Connection, bool& Supported, QVariant& ConnectionObject);
};

class WorkspaceChooser : public qx::com::Object {
  Q_OBJECT
 public:
  // The installed ConnectionDialogs asks for one of the encyclopedia's workspaces, offering
  // WorkspaceID (the top one for 0 or an unknown id). Flags: 0 with WorkspaceID the choice;
  // 1 the user cancelled; 2 nothing to choose (the workspaces cannot be read, or there is only
  // one). The first and third arguments are not used.
  Q_INVOKABLE void ChooseWorkspace(const QString& AuditID, const QString& Connection, qint32 reserved,
                                   qint32& WorkspaceID, qint32& Flags);
};

}  // namespace qx::engine

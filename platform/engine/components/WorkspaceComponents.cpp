/*
 * Checks whether a database supports workspaces, and lets the user choose one of them. The probe
 * works directly on an ADO connection, while the chooser reads the list through workspacesAt and
 * leaves the question to the installed ConnectionDialogs. The two share no state, and both report
 * their outcome through reference arguments.
 */
#include "platform/engine/components/WorkspaceComponents.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/components/ConnectionDialogs.h"
#include "platform/engine/components/WorkspaceLookup.h"

namespace qx::engine {

QX_REGISTER_CLASS(WorkspaceSupportProbe, "QXWorkspaces.WorkspaceSupportProbe", "{408B9967-3C5B-42F1-BDAC-6CCF9101D9ED}")
QX_REGISTER_CLASS(WorkspaceChooser, "QXWorkspaces.WorkspaceChooser", "{2CD7F8B9-7579-4A1C-8F59-B6AC4365C011}")

namespace {

// The ADO part of an engine connection string ("kind|connection string"); other texts whole.
QString adoPart(const QString& connection) {
  // Only a number before the bar counts as the kind: "3|Server=x" gives "Server=x", while
  // "abc|Server=x" is returned whole, as is text without a bar or starting with one.
  const qsizetype bar = connection.indexOf(QLatin1Char('|'));
  if (bar <= 0) return connection;
  bool numeric = false;
  connection.left(bar).trimmed().toInt(&numeric);
  return numeric ? connection.mid(bar + 1) : connection;
}

}  // namespace

qint32 WorkspaceSupportProbe::CheckWorkspaceSupport(const QString& Connection, bool& Supported, QVariant&) {
  Supported = false;
  try {
    const com::Ptr<ado::Connection> c = ado::Connection::open(adoPart(Connection));
    // The statements and procedures the file manager relies on, in the form it writes them.
    c->execute(QStringLiteral("SELECT dbo.QXSF_WorkspacesRetrieveTree(0) AS xml"));
    c->procedure(QStringLiteral("dbo.QXSP_WorkspacesInsertFileInto"));
    c->procedure(QStringLiteral("dbo.QXSP_WorkspacesDeleteFile"));
    c->Close();
  } catch (const com::ComError& e) {
    // 0 is the result for success, so an error that carries no number is reported as 1.
    return e.number() != 0 ? e.number() : 1;
  }
  Supported = true;
  return 0;
}

void WorkspaceChooser::ChooseWorkspace(const QString& AuditID, const QString& Connection, qint32, qint32& WorkspaceID,
                                       qint32& Flags) {
  const QList<Workspace> workspaces = workspacesAt(Connection);
  // Workspaces that cannot be read give an empty list, so this covers that case as well as a
  // single workspace. WorkspaceID keeps the caller's value here and after a cancel.
  if (workspaces.size() < 2) {
    Flags = 2;
    return;
  }
  qint32 offered = 0;
  for (const Workspace& w : workspaces)
    if (w.id == WorkspaceID) offered = w.id;
  // The caller's workspace was not found, so the first one without a parent is offered, or failing
  // that the first in the list.
  if (offered == 0)
    for (const Workspace& w : workspaces)
      if (w.parentId == 0 && offered == 0) offered = w.id;
  if (offered == 0) offered = workspaces.first().id;
  qint32 chosen = offered;
  if (!connectionDialogs().chooseWorkspace(AuditID, workspaces, &chosen)) {
    Flags = 1;
    return;
  }
  WorkspaceID = chosen;
  Flags = 0;
}

}  // namespace qx::engine

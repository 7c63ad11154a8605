#include "platform/engine/components/WorkspaceMerge.h"

#include "platform/engine/components/ConnectionDialogs.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"

#include "platform/com/ClassRegistry.h"

namespace qx::engine {

QX_REGISTER_CLASS(WorkspaceMerge, "", "{6DBAC344-0B54-4585-95F4-30913ADD7351}")

void WorkspaceMerge::SetUpMerge(bool& Cancelled, qint32& WorkspaceID, QVariant& Source, QVariant& Target,
                                const QString& Caption, bool, QVariant&) {
  Cancelled = true;
  Encyclopedia* ency = EngineState::instance().encyclopedia();
  if (!ency) return;
  Error err;
  const QList<Workspace> all = ency->workspaces(&err);
  if (all.size() < 2) return;
  MergeDialogRequest request;
  request.caption = Caption;
  request.workspaceA = WorkspaceID;
  // B offered: the parent of A, or another workspace.
  for (const Workspace& w : all)
    if (w.id == WorkspaceID) request.workspaceB = w.parentId;
  if (!request.workspaceB)
    for (const Workspace& w : all)
      if (w.id != WorkspaceID) {
        request.workspaceB = w.id;
        break;
      }
  request.mergeName = QStringLiteral("Merge");
  request.cloneMode = m_cloneMode;
  if (!connectionDialogs().chooseMerge(all, request) || request.workspaceA == request.workspaceB) return;
  m_workspaceA = request.workspaceA;
  m_workspaceB = request.workspaceB;
  m_cloneMode = request.cloneMode;
  Cancelled = false;
  WorkspaceID = request.workspaceA;
  Source = request.workspaceB;
  Target = request.mergeName;
}

void WorkspaceMerge::ShowMergeDialog(bool& Cancel, qint32& WorkspaceA, qint32& WorkspaceB, QString& MergeName,
                                     const QString& Caption, qint16& SwitchToB, qint32&) {
  Cancel = true;
  Encyclopedia* ency = EngineState::instance().encyclopedia();
  if (!ency) return;
  Error err;
  MergeDialogRequest request;
  request.caption = Caption;
  request.workspaceA = WorkspaceA;
  request.workspaceB = WorkspaceB;
  request.mergeName = MergeName;
  request.cloneMode = m_cloneMode;
  request.switchToB = SwitchToB != 0;
  if (!connectionDialogs().chooseMerge(ency->workspaces(&err), request)) return;
  Cancel = false;
  WorkspaceA = m_workspaceA = request.workspaceA;
  WorkspaceB = m_workspaceB = request.workspaceB;
  MergeName = request.mergeName;
  SwitchToB = request.switchToB ? -1 : 0;
  m_cloneMode = request.cloneMode;
}

void WorkspaceMerge::MergeCommand2(QVariant& Result, qint32, QVariant& Value, bool, qint32) {
  Result = 0;
  Value = QVariant();
}

void WorkspaceMerge::MergeCommand3(QVariant& Result, QVariant& First, qint32, QVariant& Value, bool, qint32) {
  Result = 0;
  First = QVariant();
  Value = QVariant();
}

void WorkspaceMerge::MergePaneValue(QVariant& Value) { Value = m_cloneMode; }

}  // namespace qx::engine

#include "platform/engine/components/WorkspaceMerge.h"

#include "platform/engine/components/ConnectionDialogs.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"

#include "platform/com/ClassRegistry.h"

namespace qx::engine {

QX_REGISTER_CLASS(WorkspaceMerge, "", "{6DBAC344-0B54-4585-95F4-30913ADD7351}")

void WorkspaceMerge::SetUpMerge(bool& Cancelled, qint32& WorkspaceID, QVariant& Source, QVariant& Target,
                                const QString&, bool, QVariant&) {
  Cancelled = true;
  Encyclopedia* ency = EngineState::instance().encyclopedia();
  if (!ency) return;
  Error err;
  QList<Workspace> others;
  QString targetName;
  for (const Workspace& w : ency->workspaces(&err)) {
    if (w.id == WorkspaceID)
      targetName = w.name;
    else
      others << w;
  }
  if (others.isEmpty()) return;
  qint32 chosen = others.first().id;
  if (!connectionDialogs().chooseWorkspace(ency->userName(), others, &chosen)) return;
  for (const Workspace& w : others)
    if (w.id == chosen) m_mergeName = w.name + QStringLiteral(" -> ") + targetName;
  Cancelled = false;
  Source = chosen;
  Target = WorkspaceID;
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

void WorkspaceMerge::MergePaneValue(QVariant& Value) { Value = m_mergeName; }

}  // namespace qx::engine

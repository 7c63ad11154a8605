#pragma once
// The workspace-merge component, created by class id: sets up a merge of one workspace of the
// open encyclopedia into another. The user picks the workspace whose changes are to be merged
// into the current one; the merge then runs in the object-history pane.
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::engine {

class WorkspaceMerge : public qx::com::Object {
  Q_OBJECT
 public:
  // WorkspaceID in: the current workspace (the merge target); out: the workspace to work in
  // for the merge (the target). Source and Target: the two workspace ids. Cancelled when the
  // user cancels, when no encyclopedia is open or when it has no other workspace. Caption, the
  // switch flag and the last reference are not used.
  Q_INVOKABLE void SetUpMerge(bool& Cancelled, qint32& WorkspaceID, QVariant& Source, QVariant& Target,
                              const QString& Caption, bool SwitchToTarget, QVariant& Reserved);
  // The two merge commands of the command bars after a set-up; both answer 0 and change nothing
  // here (the merge itself runs in the object-history pane).
  Q_INVOKABLE void MergeCommand2(QVariant& Result, qint32 WorkspaceID, QVariant& Value, bool Ask, qint32 Mode);
  Q_INVOKABLE void MergeCommand3(QVariant& Result, QVariant& First, qint32 WorkspaceID, QVariant& Value, bool Ask,
                                 qint32 Mode);
  // The name of the merge set up last ("<source> -> <target>"), for the object-history pane.
  Q_INVOKABLE void MergePaneValue(QVariant& Value);

 private:
  QString m_mergeName;
};

}  // namespace qx::engine

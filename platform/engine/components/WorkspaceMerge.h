#pragma once
// The workspace-merge component, created by class id: the dialog in which the user picks the
// workspace whose changes are merged (A), the one that takes them (B), a merge name and
// whether the merge works on clones of both. The main window sets the merge up with it; the
// object-history pane shows it again before it merges.
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::engine {

class WorkspaceMerge : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(bool CloneMode READ CloneMode WRITE setCloneMode)
  Q_PROPERTY(qint16 WorkspaceAID READ WorkspaceAID)
  Q_PROPERTY(qint16 WorkspaceBID READ WorkspaceBID)
 public:
  // The main window's set-up. WorkspaceID in: the current workspace (offered as A); out: A,
  // which the caller makes current. Source: B; Target: the merge name. Cancelled when the
  // user cancels, when no encyclopedia is open or when it has a single workspace. The
  // caption titles the dialog; the switch flag and the last reference are not used.
  Q_INVOKABLE void SetUpMerge(bool& Cancelled, qint32& WorkspaceID, QVariant& Source, QVariant& Target,
                              const QString& Caption, bool SwitchToTarget, QVariant& Reserved);
  // The dialog again before the merge proper: A, B, the name and the switch flag offered and
  // answered; the action code comes back as given when the user confirms.
  Q_INVOKABLE void ShowMergeDialog(bool& Cancel, qint32& WorkspaceA, qint32& WorkspaceB, QString& MergeName,
                                   const QString& Caption, qint16& SwitchToB, qint32& Action);
  // The two merge commands of the command bars after a set-up; both answer 0 and change nothing
  // here (the merge itself runs in the object-history pane).
  Q_INVOKABLE void MergeCommand2(QVariant& Result, qint32 WorkspaceID, QVariant& Value, bool Ask, qint32 Mode);
  Q_INVOKABLE void MergeCommand3(QVariant& Result, QVariant& First, qint32 WorkspaceID, QVariant& Value, bool Ask,
                                 qint32 Mode);
  // The clone mode chosen at the last set-up, for the object-history pane.
  Q_INVOKABLE void MergePaneValue(QVariant& Value);

  bool CloneMode() const { return m_cloneMode; }
  void setCloneMode(bool on) { m_cloneMode = on; }
  // The workspaces chosen as A and B last (the ones working copies take the places of).
  qint16 WorkspaceAID() const { return qint16(m_workspaceA); }
  qint16 WorkspaceBID() const { return qint16(m_workspaceB); }

 private:
  bool m_cloneMode = false;
  qint32 m_workspaceA = 0, m_workspaceB = 0;
};

}  // namespace qx::engine

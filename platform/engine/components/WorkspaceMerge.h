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
  // Merge Workspaces: the dialog chooses A (offered: WorkspaceID, or the current workspace for
  // 0) and B (offered: A's parent), then what A changed since the two parted is merged into B
  // directly. An item both changed differently is shown with both values and the user says
  // which side to keep. The outcome is shown and given in Value (the report, one line each).
  // Result: 0 merged (or nothing to merge), -1 cancelled, else the engine's code. Ask and Mode
  // are not used.
  Q_INVOKABLE void MergeCommand2(QVariant& Result, qint32 WorkspaceID, QVariant& Value, bool Ask, qint32 Mode);
  // Compare for Merge: the same choice of A and B, then what a merge of A into B would take
  // (changes and deletions) and the items both changed differently, with both values, shown
  // without changing anything. First: the items the merge would take; Value: the conflicts;
  // Result as for MergeCommand2.
  Q_INVOKABLE void MergeCommand3(QVariant& Result, QVariant& First, qint32 WorkspaceID, QVariant& Value, bool Ask,
                                 qint32 Mode);
  // Before the object-history pane merges working copy A into working copy B: Items in: the
  // ids of the items the merge is to take from A; out: those still to take once the user has
  // settled the conflicts among them (an item B keeps is left out). Cancel: the user cancelled
  // the merge. Without conflicts nothing is shown.
  Q_INVOKABLE void ResolveConflicts(qint32 WorkspaceA, qint32 WorkspaceB, QVariant& Items, bool& Cancel);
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

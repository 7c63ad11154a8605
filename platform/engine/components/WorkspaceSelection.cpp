// WorkspaceLookup.SelectWorkspaces and SelectWorkspacesBelow: workspaces checked in a tree, to
// compare an item with or to bound a history query.
#include "platform/engine/components/DialogParts.h"
#include "platform/engine/components/WorkspaceLookup.h"

#include "platform/engine/Encyclopedia.h"
#include "platform/engine/imf/EngineSession.h"

#include "platform/com/Collection.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/WindowHandles.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace qx::engine {

namespace {

// What SelectWorkspaces puts in Flags when there is no workspace to compare with, whatever the
// cause; it writes 0 there once at least one id was chosen.
constexpr qint32 kNothingToCompare = 1;
// Results of SelectWorkspacesBelow, which returns 0 once the user has confirmed.
constexpr qint32 kCancelled = 1;
constexpr qint32 kNothingBelow = 2;

// The ids the user checked, in tree order; empty when the dialog was cancelled (accepted tells
// the two apart when it is given).
QList<qint32> askUser(const QString& title, const QString& prompt, const QList<Workspace>& workspaces,
                      bool* accepted = nullptr) {
  // The dialog lives on the stack and owns the widgets added to its layout, so the tree can still
  // be read after showModal returns and is gone when this function ends.
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmSelectWorkspaces"));
  dialog.setWindowTitle(title);
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(prompt);
  label->setObjectName(QStringLiteral("prompt"));
  // The prompt comes from the caller; as plain text, markup characters in it are shown as they
  // are.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  layout->addWidget(label);
  auto* tree = new QTreeWidget;
  for (QTreeWidgetItem* item : fillWorkspaceTree(tree, workspaces)) {
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
  }
  layout->addWidget(tree);
  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
  ok->setObjectName(QStringLiteral("cmdOK"));
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  QWidget* owner = dialogOwner();
  QList<qint32> chosen;
  // An empty list alone is ambiguous: it comes back both from a cancel and from OK with nothing
  // checked. Only accepted tells them apart.
  const bool confirmed = qx::ui::showModal(&dialog, owner) == QDialog::Accepted;
  if (accepted) *accepted = confirmed;
  if (!confirmed) return chosen;
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->checkState(0) == Qt::Checked) chosen << (*it)->data(0, Qt::UserRole).toInt();
  return chosen;
}

}  // namespace

// Items receives an empty collection and Flags a 1 before anything can return early, so quiet
// mode, an empty workspace list, a cancel and OK with nothing checked all end alike for the
// caller.
void WorkspaceLookup::SelectWorkspaces(const QString& AuditID, const QString& Connection, qint32, const QVariant&,
                                       qint32, qint32, const QString& prompt, QVariant& Items, qint32& Flags) {
  Q_UNUSED(AuditID);
  auto chosen = qx::com::makePtr<qx::com::Collection>();
  Items = qx::com::toVariant(chosen);
  Flags = kNothingToCompare;
  if (EngineSession::instance().quietMode) return;
  const QList<Workspace> workspaces = workspacesAt(Connection);
  if (workspaces.isEmpty()) return;
  const QList<qint32> ids = askUser(QStringLiteral("Compare with Workspaces"), prompt, workspaces);
  for (qint32 id : ids) chosen->Add(id);
  if (!ids.isEmpty()) Flags = 0;
}

// Items is a valid, empty collection on every early return. Unlike SelectWorkspaces, OK with
// nothing checked counts as an answer here: the result is 0 and the collection stays empty.
qint32 WorkspaceLookup::SelectWorkspacesBelow(const QString& AuditID, const QString& Connection, qint32,
                                              const QVariant& FromId, qint32, qint32, const QString& prompt,
                                              QVariant& Items) {
  Q_UNUSED(AuditID);
  auto chosen = qx::com::makePtr<qx::com::Collection>();
  Items = qx::com::toVariant(chosen);
  if (EngineSession::instance().quietMode) return kCancelled;
  // A FromId that is null or not a number becomes 0, which stands for all workspaces from the top
  // down.
  const qint32 from = FromId.toInt();
  const QList<Workspace> all = workspacesAt(Connection);
  // The given workspace and its descendants; parents come before their children in the list,
  // so one pass collects the whole branch.
  QList<Workspace> below;
  // With workspaces 1 (parent 0), 2 and 3 (parent 1) and 4 (parent 2), a FromId of 2 takes 2
  // itself, passes over 3 and takes 4 because 2 is already in the set. A FromId of 0 takes 1 for
  // its parent 0 and then the other three.
  QSet<qint32> inBranch;
  for (const Workspace& w : all) {
    if (w.id == from || (from == 0 && w.parentId == 0) || inBranch.contains(w.parentId)) {
      below << w;
      inBranch.insert(w.id);
    }
  }
  // Reached when the given id is not in the list or the list is empty; the user is not asked.
  if (below.isEmpty()) return kNothingBelow;
  bool accepted = false;
  const QList<qint32> ids = askUser(QStringLiteral("Select Workspaces"), prompt, below, &accepted);
  if (!accepted) return kCancelled;
  for (qint32 id : ids) chosen->Add(id);
  return 0;
}

}  // namespace qx::engine

/*
 * Builds the widgets that the engine's dialogs have in common and gives them fixed object names by
 * which they can be found. The widgets are returned without a parent, so the caller's layout or
 * dialog has to take ownership of them.
 */
#include "platform/engine/components/DialogParts.h"

#include "platform/engine/imf/EngineSession.h"
#include "platform/ui/WindowHandles.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace qx::engine {

QWidget* dialogOwner() { return qx::ui::windowFromHandle(qx::ui::HWND(EngineSession::instance().frameWindow)); }

QLineEdit* lineEdit(const char* name, const QString& text) {
  auto* e = new QLineEdit(text);
  e->setObjectName(QLatin1String(name));
  return e;
}

QLabel* messageLabel() {
  auto* label = new QLabel;
  label->setObjectName(QStringLiteral("message"));
  label->setTextFormat(Qt::PlainText);  // messages name items of the model
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("color: #b00020"));
  return label;
}

QDialogButtonBox* okCancel(QDialog* dialog, std::function<bool()> accept) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
  // accept is copied into the connection because it runs long after this function returns. With
  // dialog as the context object, the connection ends when the dialog is destroyed.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, accept] {
    if (accept()) dialog->accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

QHash<qint32, QTreeWidgetItem*> fillWorkspaceTree(QTreeWidget* tree, const QList<Workspace>& workspaces) {
  // Clearing deletes the old items, so pointers from an earlier call's result are dangling from
  // here on.
  tree->clear();
  tree->setObjectName(QStringLiteral("workspaces"));
  tree->setHeaderHidden(true);
  QHash<qint32, QTreeWidgetItem*> items;
  // Parents come before their children in the list; a child whose parent is missing goes on top.
  for (const Workspace& w : workspaces) {
    // An id not yet inserted gives null. With workspace 1 listed before its child 2, item 2 lands
    // below item 1; listed the other way round, 2 becomes a top-level item.
    QTreeWidgetItem* parent = items.value(w.parentId);
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, w.baseline ? QStringLiteral("%1 (baseline %2)").arg(w.name).arg(w.baseline) : w.name);
    item->setData(0, Qt::UserRole, w.id);
    items.insert(w.id, item);
  }
  tree->expandAll();
  return items;
}

}  // namespace qx::engine

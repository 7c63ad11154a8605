// The manage-workspaces dialog of the workspace component: the open encyclopedia's workspace
// tree with New Workspace (below the chosen one), Make or Remove Baseline and Delete. Each
// change is made at once through the engine and the tree read again; a refused change says
// why in the dialog's message line.
#include "platform/engine/components/DialogParts.h"
#include "platform/engine/components/WindowedConnectionDialogs.h"
#include "platform/engine/components/WorkspaceOperations.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/win/MessageBox.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qx::engine {

namespace {

QPushButton* button(const char* name, const QString& text) {
  auto* b = new QPushButton(text);
  b->setObjectName(QLatin1String(name));
  // Push buttons in a QDialog are auto-default unless told otherwise, so pressing Enter could
  // trigger New, Baseline or Delete by accident.
  b->setAutoDefault(false);
  return b;
}

// Why a baseline mark was not changed, in words.
QString baselineFailure(qint32 rc, const Workspace& w, const Error& err) {
  if (rc == kBaselineInUse)
    return QStringLiteral("Workspace \"%1\" cannot become a baseline now: items of it are locked by another "
                          "session or checked out.").arg(w.name);
  if (rc == kBaselineNotChangeable)
    return QStringLiteral("The baseline mark of workspace \"%1\" cannot be changed: the encyclopedia is open "
                          "read-only, or the workspace is a working copy.").arg(w.name);
  // The engine's own message is preferred, and the code is shown only when there is none, so the
  // user never gets an empty line.
  return err.message.isEmpty() ? QStringLiteral("The baseline mark of workspace \"%1\" was not changed (code %2).")
                                     .arg(w.name).arg(rc)
                               : err.message;
}

}  // namespace

// Does nothing when no encyclopedia is open. The lambdas below share the workspaces list and the
// tree: chosen() looks up the selected item's id in the list, the button handlers act on that
// workspace, and reload() refreshes both together. The audit id is used only in the title.
void WindowedConnectionDialogs::manageWorkspaces(const QString& auditId) {
  Encyclopedia* ency = imf::ency();
  if (!ency) return;
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmManageWorkspaces"));
  dialog.setWindowTitle(auditId.isEmpty() ? QStringLiteral("Manage Workspaces")
                                          : QStringLiteral("Manage Workspaces for %1").arg(auditId));
  auto* layout = new QVBoxLayout(&dialog);
  auto* tree = new QTreeWidget;
  auto* row = new QHBoxLayout;
  QPushButton* create = button("cmdNew", QStringLiteral("New Workspace..."));
  // Wide enough for either of its texts.
  QPushButton* baseline = button("cmdBaseline", QStringLiteral("Remove Baseline"));
  baseline->setMinimumWidth(baseline->sizeHint().width());
  QPushButton* remove = button("cmdDelete", QStringLiteral("Delete"));
  row->addWidget(create);
  row->addWidget(baseline);
  row->addWidget(remove);
  row->addStretch();
  QLabel* message = messageLabel();
  auto* close = new QDialogButtonBox(QDialogButtonBox::Close);
  close->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("cmdClose"));
  // The Close button has the reject role, so the box emits rejected when it is clicked.
  QObject::connect(close, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(tree);
  layout->addLayout(row);
  layout->addWidget(message);
  layout->addWidget(close);

  QList<Workspace> workspaces;
  // The pointer leads into the workspaces list and is valid only until reload() assigns that list
  // anew. It is null when nothing is selected or the id is not in the list, so callers check it
  // first.
  const auto chosen = [&]() -> const Workspace* {
    const QTreeWidgetItem* item = tree->currentItem();
    if (!item) return nullptr;
    const qint32 id = item->data(0, Qt::UserRole).toInt();
    for (const Workspace& w : workspaces)
      if (w.id == id) return &w;
    return nullptr;
  };
  const auto hasChildren = [&](qint32 id) {
    for (const Workspace& w : workspaces)
      if (w.parentId == id) return true;
    return false;
  };
  const auto updateButtons = [&] {
    const Workspace* w = chosen();
    create->setEnabled(w && !ency->isReadOnly());
    baseline->setEnabled(w && !ency->isReadOnly());
    baseline->setText(w && w->baseline ? QStringLiteral("Remove Baseline") : QStringLiteral("Make Baseline"));
    // The top workspace and one with workspaces below it stay.
    remove->setEnabled(w && w->parentId != 0 && !hasChildren(w->id) && !ency->isReadOnly());
  };
  // Selects the given workspace, or the first top-level item if the id is not in the tree.
  // Changing the current item runs the handler below, which clears the message line, so callers
  // set their own message after this call.
  const auto reload = [&](qint32 select) {
    Error err;
    workspaces = ency->workspaces(&err);
    const QHash<qint32, QTreeWidgetItem*> items = fillWorkspaceTree(tree, workspaces);
    if (err.code != ErrorCode::None) message->setText(err.message);
    if (QTreeWidgetItem* item = items.value(select)) tree->setCurrentItem(item);
    else if (tree->topLevelItemCount() > 0) tree->setCurrentItem(tree->topLevelItem(0));
    // Called directly as well, because an empty tree gets no current item here and the buttons
    // must still be brought up to date.
    updateButtons();
  };
  QObject::connect(tree, &QTreeWidget::currentItemChanged, &dialog, [&] {
    message->clear();
    updateButtons();
  });
  QObject::connect(create, &QPushButton::clicked, &dialog, [&] {
    message->clear();
    const Workspace* parent = chosen();
    if (!parent) return;
    qx::ui::PromptRequest ask;
    ask.caption = QStringLiteral("New Workspace");
    ask.prompt = QStringLiteral("Name of the new workspace below \"%1\":").arg(parent->name);
    const qx::ui::PromptAnswer answer = qx::ui::PromptService::show(ask);
    if (!answer.confirmed) return;
    Error err;
    const qint32 id = ency->createWorkspace(parent->id, answer.text.trimmed(), QString(), &err);
    // An id of 0 means that nothing was created. An empty name is not caught here: the engine
    // refuses it with EmptyName, which is put into plain words.
    if (id == 0) {
      message->setText(err.code == ErrorCode::EmptyName ? QStringLiteral("A workspace needs a name.") : err.message);
      return;
    }
    reload(id);
    message->setText(QStringLiteral("Workspace \"%1\" was created.").arg(answer.text.trimmed()));
  });
  QObject::connect(baseline, &QPushButton::clicked, &dialog, [&] {
    message->clear();
    const Workspace* w = chosen();
    if (!w) return;
    // A copy, because reload() replaces the list that w points into.
    const Workspace was = *w;
    Error err;
    // The button toggles the mark: a workspace whose baseline is 0 is asked to become one, any
    // other value asks for the mark to be removed.
    const qint32 rc = setBaseline(was.id, was.baseline == 0, &err);
    if (rc != IME_OK) {
      message->setText(baselineFailure(rc, was, err));
      return;
    }
    reload(was.id);
  });
  QObject::connect(remove, &QPushButton::clicked, &dialog, [&] {
    message->clear();
    const Workspace* w = chosen();
    if (!w) return;
    // Copied for the same reason; the name is still needed for the message after the reload.
    const Workspace was = *w;
    // The second button, No, is the default, so a quick Enter does not delete anything.
    if (qx::win::MsgBox(QStringLiteral("Delete workspace \"%1\" with its items?").arg(was.name),
                        qx::win::vbYesNo | qx::win::vbQuestion | qx::win::vbDefaultButton2,
                        QStringLiteral("Manage Workspaces")) != qx::win::vbYes)
      return;
    Error err;
    const qint32 rc = removeWorkspace(was.id, &err);
    // The tree is read again whether or not the deletion worked, and the parent is selected
    // because the workspace itself may be gone. The failure text follows, since the change of
    // selection would clear it.
    reload(was.parentId);
    if (rc != IME_OK)
      message->setText(err.message.isEmpty()
                           ? QStringLiteral("Workspace \"%1\" was not deleted (code %2).").arg(was.name).arg(rc)
                           : err.message);
  });
  // Runs after the signals are connected and starts on the workspace now in use.
  reload(ency->currentWorkspace());
  // At least 420 wide: a size hint of 380 gives 420, one of 510 stays 510.
  dialog.resize(qMax(dialog.sizeHint().width(), 420), 340);
  // The result is not needed, as each change has already been made by the time the dialog closes.
  qx::ui::showModal(&dialog, dialogOwner());
}

}  // namespace qx::engine

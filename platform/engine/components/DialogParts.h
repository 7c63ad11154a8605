#pragma once
// Pieces the dialog component's windowed dialogs share.
#include "platform/engine/ModelTypes.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class QDialog;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace qx::engine {

// The engine's frame window, the owner of its dialogs (null without one).
QWidget* dialogOwner();
// A line edit with its object name.
QLineEdit* lineEdit(const char* name, const QString& text = QString());
// The label "message" that says why OK was refused.
QLabel* messageLabel();
// OK ("cmdOK") and Cancel ("cmdCancel"); OK runs accept, which closes the dialog only when it
// returns true.
QDialogButtonBox* okCancel(QDialog* dialog, std::function<bool()> accept);
// Fills the tree "workspaces" with the workspaces, each below its parent (a baseline with its
// number), the workspace id as item data; the items by workspace id.
QHash<qint32, QTreeWidgetItem*> fillWorkspaceTree(QTreeWidget* tree, const QList<Workspace>& workspaces);

}  // namespace qx::engine

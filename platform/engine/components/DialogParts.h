#pragma once
// Pieces the dialog component's windowed dialogs share.
#include <QString>

#include <functional>

class QDialog;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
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

}  // namespace qx::engine

#pragma once
// Modal display of the forms, which tests can answer the way a user would: a test queues a
// handler that runs once the next modal dialog is shown and its modal loop is running; the
// handler works the dialog's widgets (clicks, keys, selections) and so ends it.
//
//   qx::ui::onNextModalDialog([](QDialog* d) {
//     d->findChild<QPushButton*>("cmdOK")->click();
//   });
//   selector.showModal();                  // returns once the handler's click hid it
//
// Without a queued handler the dialog waits for the user. Under the offscreen platform there
// is no user: such a dialog is rejected at once with a warning, so that a test without a
// handler fails instead of hanging.
#include <functional>

class QDialog;
class QString;
class QWidget;

namespace qx::ui {

using ModalHandler = std::function<void(QDialog*)>;

// Shows the dialog modally over its owner (the owner's window becomes its parent, keeping
// the dialog a window of its own) and returns when the dialog is hidden: QDialog's result.
int showModal(QDialog* dialog, QWidget* owner = nullptr);

// Handlers for the next modal dialogs, used in order, one per dialog.
void onNextModalDialog(ModalHandler handler);
int pendingModalHandlers();
void clearModalHandlers();

// Screenshot of a window as it looks now, written as a PNG; false when it cannot be written.
bool saveScreenshot(QWidget* window, const QString& pngPath);

}  // namespace qx::ui

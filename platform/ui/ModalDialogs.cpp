#include "platform/ui/ModalDialogs.h"

#include <QDialog>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace qx::ui {
namespace {

QList<ModalHandler>& handlers() {
  static QList<ModalHandler> h;
  return h;
}

}  // namespace

int showModal(QDialog* dialog, QWidget* owner) {
  if (!dialog) return QDialog::Rejected;
  if (owner && dialog->parentWidget() != owner->window()) {
    const Qt::WindowFlags flags = dialog->windowFlags() | Qt::Dialog;
    dialog->setParent(owner->window(), flags);
  }
  dialog->setWindowModality(Qt::ApplicationModal);

  QPointer<QDialog> guard(dialog);
  if (!handlers().isEmpty()) {
    ModalHandler handler = handlers().takeFirst();
    QTimer::singleShot(0, dialog, [guard, handler] {
      // A user acts once the dialog is up: shown, laid out and active.
      QElapsedTimer wait;
      wait.start();
      // A dialog shown again after being hidden may keep its platform window's focus without
      // the application noticing the activation again: that counts as active too.
      auto active = [&guard] {
        return QApplication::activeWindow() == guard || (guard->windowHandle() && guard->windowHandle()->isActive());
      };
      while (guard && guard->isVisible() && !active() && wait.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      if (guard && guard->isVisible()) handler(guard.data());
    });
  } else if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
    QTimer::singleShot(0, dialog, [guard] {
      qWarning("qx::ui: a modal dialog was shown without a test handler; it is rejected");
      if (guard) guard->reject();
    });
  }
  return dialog->exec();
}

void onNextModalDialog(ModalHandler handler) { handlers().append(std::move(handler)); }

int pendingModalHandlers() { return int(handlers().size()); }

void clearModalHandlers() { handlers().clear(); }

bool saveScreenshot(QWidget* window, const QString& pngPath) {
  if (!window) return false;
  QDir().mkpath(QFileInfo(pngPath).absolutePath());
  return window->grab().save(pngPath, "PNG");
}

}  // namespace qx::ui

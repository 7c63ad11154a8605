/*
 * Positions a dialog when its first Show event arrives, using the frame sizes of that moment.
 * installCentringHook attaches the watcher, whose event filter chooses the area and gets the
 * position from centredTopLeft.
 */
#include "utils/dialogs/CentringHook.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace qx::utils {
namespace {

// Relies on the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven(double v) { return int(std::nearbyint(v)); }

class CentringWatcher : public QObject {
 public:
  // The dialog is the parent, so a watcher whose dialog is never shown is deleted with it.
  CentringWatcher(QWidget* dialog, QWidget* owner, bool overOwner)
      : QObject(dialog), m_owner(owner), m_overOwner(overOwner) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* dialog = static_cast<QWidget*>(watched);
    QRect area;
    if (m_overOwner && m_owner) {
      area = m_owner->window()->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
      area = QRect(QPoint(0, 0), screen->geometry().size());
    }
    dialog->move(centredTopLeft(area, dialog->frameGeometry().size()));
    dialog->removeEventFilter(this);
    // Deletion waits for the event loop because the watcher is still inside its own filter call.
    deleteLater();
    return false;
  }

 private:
  // Becomes null if the owner is destroyed before the show, and the screen is used instead.
  QPointer<QWidget> m_owner;
  bool m_overOwner;
};

}  // namespace

QPoint centredTopLeft(const QRect& area, const QSize& window) {
  const double x = area.left() + area.width() / 2.0 - window.width() / 2.0;
  const double y = area.top() + area.height() / 2.0 - window.height() / 2.0;
  return QPoint(roundHalfEven(x), roundHalfEven(y));
}

void installCentringHook(QWidget* dialog, QWidget* owner, bool overOwner) {
  if (!dialog) return;
  dialog->installEventFilter(new CentringWatcher(dialog, owner, overOwner));
}

}  // namespace qx::utils

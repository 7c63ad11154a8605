#include "platform/ui/Pointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

namespace qx::ui {
namespace {

struct TestPointer {
  std::optional<QPoint> position;
  bool left = false;
  bool right = false;
};

TestPointer& testPointer() {
  static TestPointer p;
  return p;
}

QPointer<QWidget>& captured() {
  static QPointer<QWidget> w;
  return w;
}

}  // namespace

QPoint cursorPosition() {
  const TestPointer& p = testPointer();
  return p.position ? *p.position : QCursor::pos();
}

bool leftButtonDown() {
  const TestPointer& p = testPointer();
  return p.position ? p.left : bool(QGuiApplication::mouseButtons() & Qt::LeftButton);
}

bool rightButtonDown() {
  const TestPointer& p = testPointer();
  return p.position ? p.right : bool(QGuiApplication::mouseButtons() & Qt::RightButton);
}

void setTestPointer(std::optional<QPoint> position, bool leftDown, bool rightDown) {
  testPointer() = TestPointer{position, leftDown, rightDown};
}

void setCapture(QWidget* window) {
  releaseCapture();
  if (!window) return;
  captured() = window;
  // A grab needs a visible window; the record alone stands for it otherwise.
  if (window->isVisible()) window->grabMouse();
}

void releaseCapture() {
  if (QWidget* w = captured().data()) {
    if (QWidget::mouseGrabber() == w) w->releaseMouse();
  }
  captured() = nullptr;
}

QWidget* captureWindow() {
  QWidget* w = captured().data();
  return w && w->isVisible() ? w : nullptr;
}

}  // namespace qx::ui

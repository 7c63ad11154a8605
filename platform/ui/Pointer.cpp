/*
 * Answers where the mouse is, what is held down, which widget has the capture and which pointer
 * shape the screen shows, from function-local statics shared by the whole process. Position,
 * buttons and modifier keys come from test values when these are set and from Qt otherwise. The
 * capture is a recorded widget, backed by a Qt mouse grab if the widget is visible when it
 * captures. The screen pointer is a stored number, mirrored into at most one override cursor of
 * the application.
 */
#include "platform/ui/Pointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

namespace qx::ui {
namespace {

struct TestPointer {
  // The switch for the whole struct: while it is empty, left and right are ignored, so
  // setTestPointer(std::nullopt, true) still reads the real buttons.
  std::optional<QPoint> position;
  bool left = false;
  bool right = false;
};

TestPointer& testPointer() {
  static TestPointer p;
  return p;
}

// The screen's pointer and whether it holds an override cursor of the application.
struct ScreenPointer {
  qint16 value = 0;
  bool overriding = false;
};

ScreenPointer& screenPointer() {
  static ScreenPointer p;
  return p;
}

// Empty means ask the real keyboard; a stored Qt::NoModifier means that no key is held.
std::optional<Qt::KeyboardModifiers>& testKeys() {
  static std::optional<Qt::KeyboardModifiers> held;
  return held;
}

// A QPointer, so the record turns null by itself when the widget is deleted.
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

Qt::KeyboardModifiers heldKeys() {
  const std::optional<Qt::KeyboardModifiers>& held = testKeys();
  if (held) return *held;
  // Without a window system (a process with a core application only) no key is held.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return Qt::NoModifier;
  return QGuiApplication::queryKeyboardModifiers();
}

void setTestKeys(std::optional<Qt::KeyboardModifiers> held) { testKeys() = held; }

void setCapture(QWidget* window) {
  releaseCapture();
  if (!window) return;
  captured() = window;
  // A grab needs a visible window; the record alone stands for it otherwise.
  if (window->isVisible()) window->grabMouse();
}

void releaseCapture() {
  if (QWidget* w = captured().data()) {
    // Another widget may have taken the grab since; that one keeps it.
    if (QWidget::mouseGrabber() == w) w->releaseMouse();
  }
  captured() = nullptr;
}

QWidget* captureWindow() {
  QWidget* w = captured().data();
  return w && w->isVisible() ? w : nullptr;
}

Qt::CursorShape cursorShapeOf(qint16 pointer) {
  switch (pointer) {
    case vbCrosshair: return Qt::CrossCursor;
    case vbIbeam: return Qt::IBeamCursor;
    case vbSizePointer:
    case vbSizeAll: return Qt::SizeAllCursor;
    case vbSizeNESW: return Qt::SizeBDiagCursor;
    case vbSizeNS: return Qt::SizeVerCursor;
    case vbSizeNWSE: return Qt::SizeFDiagCursor;
    case vbSizeWE: return Qt::SizeHorCursor;
    case vbUpArrow: return Qt::UpArrowCursor;
    case vbHourglass: return Qt::WaitCursor;
    case vbNoDrop: return Qt::ForbiddenCursor;
    case vbArrowHourglass: return Qt::BusyCursor;
    case vbArrowQuestion: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
  }
}

qint16 screenMousePointer() { return screenPointer().value; }

void setScreenMousePointer(qint16 pointer) {
  ScreenPointer& p = screenPointer();
  p.value = pointer;
  // Without a GUI application (a run without windows) only the value is kept.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (pointer == vbDefault) {
    if (p.overriding) QGuiApplication::restoreOverrideCursor();
    p.overriding = false;
    return;
  }
  // Qt stacks override cursors, so only the first shape pushes one and later shapes replace it.
  // Setting 11, then 2, then 0 pushes, changes and restores once, which leaves the stack as it
  // was.
  if (p.overriding) {
    QGuiApplication::changeOverrideCursor(QCursor(cursorShapeOf(pointer)));
  } else {
    QGuiApplication::setOverrideCursor(QCursor(cursorShapeOf(pointer)));
    p.overriding = true;
  }
}

}  // namespace qx::ui

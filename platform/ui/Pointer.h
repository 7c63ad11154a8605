#pragma once
// The mouse pointer as the forms read it: its position on the screen in pixels and the
// buttons held down, and the mouse capture; the modifier keys held down. Tests put a pointer and
// keys of their own in place.
// The screen's pointer shape (Screen.MousePointer): one program-wide value in VB's numbering,
// shown over every window of the program.
#include <QPoint>
#include <qnamespace.h>

#include <optional>

class QWidget;

namespace qx::ui {

QPoint cursorPosition();
// Whether the left or the right button is down now.
bool leftButtonDown();
bool rightButtonDown();

// Test pointer: a position (none: the real pointer again) and the buttons held down.
void setTestPointer(std::optional<QPoint> position, bool leftDown = false, bool rightDown = false);

// The modifier keys (Ctrl, Shift, Alt) held down now, asked of the window system (none in a
// process without one).
Qt::KeyboardModifiers heldKeys();
// Test keyboard: the modifier keys held (none: the real keyboard again).
void setTestKeys(std::optional<Qt::KeyboardModifiers> held);

// The window that receives the mouse input (SetCapture); null releases. Releasing is also
// done by releaseCapture() and when the capturing window is hidden or deleted.
void setCapture(QWidget* window);
void releaseCapture();
QWidget* captureWindow();

// VB's pointer shapes (MousePointerConstants).
enum MousePointer : qint16 {
  vbDefault = 0, vbArrow = 1, vbCrosshair = 2, vbIbeam = 3, vbIconPointer = 4, vbSizePointer = 5,
  vbSizeNESW = 6, vbSizeNS = 7, vbSizeNWSE = 8, vbSizeWE = 9, vbUpArrow = 10, vbHourglass = 11,
  vbNoDrop = 12, vbArrowHourglass = 13, vbArrowQuestion = 14, vbSizeAll = 15, vbCustom = 99,
};
// The screen's pointer shape: 0 (default) lets every window show its own pointer; any other
// value is shown over all of them until it is set back to 0. A value without a shape of its own
// (4, 99 and numbers VB does not know) shows the arrow but reads back as set.
qint16 screenMousePointer();
void setScreenMousePointer(qint16 pointer);
// The Qt shape shown for a value (Qt::ArrowCursor for values without one).
Qt::CursorShape cursorShapeOf(qint16 pointer);

// The hourglass on the screen while it lives; the pointer it found comes back on every way out.
class WaitPointer {
 public:
  WaitPointer() : m_previous(screenMousePointer()) { setScreenMousePointer(vbHourglass); }
  ~WaitPointer() { setScreenMousePointer(m_previous); }
  WaitPointer(const WaitPointer&) = delete;
  WaitPointer& operator=(const WaitPointer&) = delete;

 private:
  qint16 m_previous;
};

}  // namespace qx::ui

#pragma once
// The mouse pointer as the forms read it: its position on the screen in pixels and the
// buttons held down, and the mouse capture. Tests put a pointer of their own in place.
#include <QPoint>

#include <optional>

class QWidget;

namespace qx::ui {

QPoint cursorPosition();
// Whether the left or the right button is down now.
bool leftButtonDown();
bool rightButtonDown();

// Test pointer: a position (none: the real pointer again) and the buttons held down.
void setTestPointer(std::optional<QPoint> position, bool leftDown = false, bool rightDown = false);

// The window that receives the mouse input (SetCapture); null releases. Releasing is also
// done by releaseCapture() and when the capturing window is hidden or deleted.
void setCapture(QWidget* window);
void releaseCapture();
QWidget* captureWindow();

}  // namespace qx::ui

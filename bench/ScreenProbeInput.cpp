// The probes' input through the X server's test extension (Xlib's names stay in this file).
#include "bench/ScreenProbe.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace qx::bench {
namespace {

Display* display(void* d) { return static_cast<Display*>(d); }

}  // namespace

// With no name given, Xlib takes the display from DISPLAY; if it cannot be opened the pointer
// stays null, and each call then returns false.
Input::Input() : display_(XOpenDisplay(nullptr)) {}

Input::~Input() {
  if (display_) XCloseDisplay(display(display_));
}

bool Input::moveTo(QPoint at) {
  if (!display_) return false;
  XTestFakeMotionEvent(display(display_), -1, at.x(), at.y(), 0);
  // XSync sends the buffered request and waits until the server has processed it; False keeps the
  // queued events.
  XSync(display(display_), False);
  return true;
}

bool Input::click(int count) {
  if (!display_) return false;
  for (int i = 0; i < count; ++i) {
    // Press and release follow without delay, so a count of 2 arrives as a double-click.
    XTestFakeButtonEvent(display(display_), 1, True, 0);
    XTestFakeButtonEvent(display(display_), 1, False, 0);
  }
  XSync(display(display_), False);
  return true;
}

bool Input::key(const QString& keys) {
  if (!display_) return false;
  QList<unsigned int> codes;
  for (const QString& name : keys.split(u'+')) {
    const QString lower = name.toLower();
    // Other names keep their case, because XStringToKeysym is case-sensitive.
    const QString sym = lower == u"ctrl"    ? QStringLiteral("Control_L")
                        : lower == u"shift" ? QStringLiteral("Shift_L")
                        : lower == u"alt"   ? QStringLiteral("Alt_L")
                                            : name;
    const KeySym keysym = XStringToKeysym(sym.toLatin1().constData());
    const unsigned int code = keysym != NoSymbol ? XKeysymToKeycode(display(display_), keysym) : 0;
    // Every code is resolved before the first press, so an unknown name leaves no key held down.
    if (!code) return false;
    codes << code;
  }
  for (unsigned int code : codes) XTestFakeKeyEvent(display(display_), code, True, 0);
  // Released in reverse: "ctrl+z" goes Control_L down, z down, z up, Control_L up.
  for (auto it = codes.crbegin(); it != codes.crend(); ++it) XTestFakeKeyEvent(display(display_), *it, False, 0);
  XSync(display(display_), False);
  return true;
}

}  // namespace qx::bench

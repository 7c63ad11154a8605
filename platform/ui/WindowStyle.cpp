#include "platform/ui/WindowStyle.h"

#include <QWidget>
#include <QWindow>

namespace qx::ui {
namespace {

constexpr const char* kSystemMenuProperty = "qxSystemMenu";

QWidget* topLevel(HWND handle) {
  QWidget* w = windowFromHandle(handle);
  return w && w->isWindow() ? w : nullptr;
}

// The caption buttons a window has. Qt fills in the platform's default hints of a window that
// does not customise them, so the flags tell.
Qt::WindowFlags effectiveButtons(const QWidget* w) {
  constexpr Qt::WindowFlags buttons = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  return w->windowFlags() & buttons;
}

// Gives a window new flags. A window that exists on the screen is told in place, without the
// hide and show a widget's setWindowFlags makes (which lets a window manager place it anew and
// can leave it unmapped); otherwise the widget takes the flags, and a window that was shown
// gets back its exact geometry and state and is shown again.
void applyFlags(QWidget* w, Qt::WindowFlags flags) {
  if (flags == w->windowFlags()) return;
  QWindow* native = w->windowHandle();
  if (native && w->testAttribute(Qt::WA_WState_Created)) {
    w->overrideWindowFlags(flags);
    native->setFlags(flags);
    return;
  }
  const bool visible = w->isVisible();
  const QRect geometry = w->geometry();
  const Qt::WindowStates states = w->windowState();
  w->setWindowFlags(flags);
  if (!visible) return;
  w->setWindowState(states);
  if (!(states & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))) w->setGeometry(geometry);
  w->show();
  if (!w->isVisible()) w->setVisible(true);
}

}  // namespace

quint32 windowStyle(HWND handle) {
  QWidget* w = topLevel(handle);
  if (!w) return 0;
  const Qt::WindowFlags f = effectiveButtons(w);
  quint32 style = 0;
  if (f & Qt::WindowMinimizeButtonHint) style |= WS_MINIMIZEBOX;
  if (f & Qt::WindowMaximizeButtonHint) style |= WS_MAXIMIZEBOX;
  if (f & Qt::WindowSystemMenuHint) style |= WS_SYSMENU;
  return style;
}

bool setWindowStyle(HWND handle, quint32 style) {
  QWidget* w = topLevel(handle);
  if (!w) return false;
  constexpr quint32 kBits = WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU;
  // Without a system menu there is no close button either.
  const bool closeButton = (style & WS_SYSMENU) && systemMenu(handle).contains(SC_CLOSE);
  const bool hasClose = effectiveButtons(w) & Qt::WindowCloseButtonHint;
  // A window whose buttons already are as asked is left alone.
  if ((windowStyle(handle) & kBits) == (style & kBits) && hasClose == closeButton) return true;
  Qt::WindowFlags f = w->windowFlags() | effectiveButtons(w) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  f.setFlag(Qt::WindowMinimizeButtonHint, style & WS_MINIMIZEBOX);
  f.setFlag(Qt::WindowMaximizeButtonHint, style & WS_MAXIMIZEBOX);
  f.setFlag(Qt::WindowSystemMenuHint, style & WS_SYSMENU);
  f.setFlag(Qt::WindowCloseButtonHint, closeButton);
  applyFlags(w, f);
  w->update();
  return true;
}

QList<int> systemMenu(HWND handle) {
  QWidget* w = topLevel(handle);
  if (!w) return {};
  const QVariant menu = w->property(kSystemMenuProperty);
  if (menu.isValid()) return menu.value<QList<int>>();
  return {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE};
}

bool removeSystemMenuEntry(HWND handle, int command) {
  QWidget* w = topLevel(handle);
  if (!w) return false;
  QList<int> menu = systemMenu(handle);
  if (!menu.removeOne(command)) return false;
  w->setProperty(kSystemMenuProperty, QVariant::fromValue(menu));
  if (command == SC_CLOSE && (effectiveButtons(w) & Qt::WindowCloseButtonHint))
    applyFlags(w, (w->windowFlags() | effectiveButtons(w) | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                      ~Qt::WindowCloseButtonHint);
  return true;
}

}  // namespace qx::ui

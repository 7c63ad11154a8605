#include "platform/ui/WindowStyle.h"

#include <QWidget>

namespace qx::ui {
namespace {

constexpr const char* kSystemMenuProperty = "qxSystemMenu";

QWidget* topLevel(HWND handle) {
  QWidget* w = windowFromHandle(handle);
  return w && w->isWindow() ? w : nullptr;
}

// Changing flags hides a window; it is shown again as it was.
void applyFlags(QWidget* w, Qt::WindowFlags flags) {
  if (flags == w->windowFlags()) return;
  const bool visible = w->isVisible();
  w->setWindowFlags(flags);
  if (visible) w->show();
}

}  // namespace

quint32 windowStyle(HWND handle) {
  QWidget* w = topLevel(handle);
  if (!w) return 0;
  const Qt::WindowFlags f = w->windowFlags();
  quint32 style = 0;
  if (f & Qt::WindowMinimizeButtonHint) style |= WS_MINIMIZEBOX;
  if (f & Qt::WindowMaximizeButtonHint) style |= WS_MAXIMIZEBOX;
  if (f & Qt::WindowSystemMenuHint) style |= WS_SYSMENU;
  return style;
}

bool setWindowStyle(HWND handle, quint32 style) {
  QWidget* w = topLevel(handle);
  if (!w) return false;
  Qt::WindowFlags f = w->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  f.setFlag(Qt::WindowMinimizeButtonHint, style & WS_MINIMIZEBOX);
  f.setFlag(Qt::WindowMaximizeButtonHint, style & WS_MAXIMIZEBOX);
  f.setFlag(Qt::WindowSystemMenuHint, style & WS_SYSMENU);
  // Without a system menu there is no close button either.
  const bool closeEntry = systemMenu(handle).contains(SC_CLOSE);
  f.setFlag(Qt::WindowCloseButtonHint, (style & WS_SYSMENU) && closeEntry);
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
  if (command == SC_CLOSE)
    applyFlags(w, (w->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint);
  return true;
}

}  // namespace qx::ui

#pragma once
// Window handles: every window and control of ours gets a 32-bit handle from one registry,
// so that callers pass windows as numbers: the window range of the one handle table
// (com/HandleTable.h). A handle stays valid while its widget lives and comes round again only
// after a full cycle of the range; an unknown or stale handle finds nothing (texts "", user data 0, no match).
// Windows of other processes are not reachable. Widgets are used from the GUI thread only.
#include "platform/win/WinTypes.h"

#include <QList>
#include <QString>
#include <QVariant>

class QWidget;

namespace qx::ui {

using HWND = qx::win::HWND;

// The widget's handle, given on first use; 0 for none.
HWND handleOf(QWidget* widget);
// The widget of a handle; null for 0, stale and unknown handles.
QWidget* windowFromHandle(HWND handle);
// The widget a variant names: an object reference to a widget, or a number that is a handle.
QWidget* widgetFromVariant(const QVariant& value);

// The top-level windows of the application (shown or not), oldest handle first.
QList<HWND> topLevelWindows();
// The direct child controls of a window, in their order; the top-level windows for 0.
QList<HWND> childWindows(HWND parent);

// The window's class name: the property "qxWindowClass" when set, else the widget's C++ class
// name without namespaces ("frmProgress", "QPushButton"); "" for a bad handle.
QString windowClassName(HWND handle);
inline constexpr const char* kWindowClassProperty = "qxWindowClass";

// The window's text: the caption of a window, the text of a label, button, line or text
// edit, the title of a group box; "" for a bad handle.
QString windowText(HWND handle);
// Sets that text; false for a bad handle (a widget without a text takes its window title).
bool setWindowText(HWND handle, const QString& text);

// The user-data word of a window (0 at first and for a bad handle).
qint32 windowUserData(HWND handle);
// Returns the previous word (0 for a bad handle, which stores nothing).
qint32 setWindowUserData(HWND handle, qint32 value);

// Named properties kept with a window (the window's property list): an invalid variant when
// absent or for a bad handle. Setting on a bad handle gives false.
QVariant windowProperty(HWND handle, const QString& name);
bool setWindowProperty(HWND handle, const QString& name, const QVariant& value);
// Removes and returns the property.
QVariant removeWindowProperty(HWND handle, const QString& name);

// A message sent to one of our windows as a direct call of the widget's invokable
// `qint64 windowMessage(quint32 message, qint64 wParam, qint64 lParam)`; lParam may be the
// address of a buffer that lives for the call. 0 for a bad handle or a window without it.
qint64 sendMessage(HWND handle, quint32 message, qint64 wParam, qint64 lParam);

// The active window of the application (the foreground window of ours); 0 when none.
HWND foregroundWindow();
// Raises the window to the top of the window order without activating it.
bool bringToFront(HWND handle);
void bringToFront(QWidget* window);
// Centres the window over its owner, or over the owner's screen (the primary screen) when
// there is no owner.
void centreOnOwner(QWidget* window, QWidget* owner);

}  // namespace qx::ui

#pragma once
// The caption buttons of a window as window-style bits, and its system menu as a list of
// command ids, so that callers can remove the minimize and maximize boxes, the system menu or
// single menu entries. The bits map onto the window's Qt flags; removing the close entry also
// takes away the close button.
#include "platform/ui/WindowHandles.h"

namespace qx::ui {

inline constexpr quint32 WS_MAXIMIZEBOX = 0x00010000;
inline constexpr quint32 WS_MINIMIZEBOX = 0x00020000;
inline constexpr quint32 WS_SYSMENU = 0x00080000;

// System-menu commands; 0 is a separator.
inline constexpr int SC_SIZE = 0xF000;
inline constexpr int SC_MOVE = 0xF010;
inline constexpr int SC_MINIMIZE = 0xF020;
inline constexpr int SC_MAXIMIZE = 0xF030;
inline constexpr int SC_CLOSE = 0xF060;
inline constexpr int SC_RESTORE = 0xF120;

// The three bits of a top-level window; 0 for a bad handle or a control.
quint32 windowStyle(HWND handle);
// Sets the three bits of a top-level window (other bits are ignored); a shown window stays
// shown. False for a bad handle or a control.
bool setWindowStyle(HWND handle, quint32 style);

// The window's system menu: restore, move, size, minimize, maximize, separator, close at
// first. Empty for a bad handle.
QList<int> systemMenu(HWND handle);
// Removes the first entry with that command id; false when there is none.
bool removeSystemMenuEntry(HWND handle, int command);

}  // namespace qx::ui

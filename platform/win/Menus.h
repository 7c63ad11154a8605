#pragma once
// Menus as Windows keeps them: handles to lists of items (commands, separators, popups that
// are menus of their own), built with CreateMenu/AppendMenu/InsertMenu and read with the
// Windows read calls and their edge results: GetMenuItemCount -1 for a bad handle,
// GetSubMenu 0 for no popup, GetMenuItemID -1 for a popup or a position past the end,
// GetMenuState -1 for an item not in the menu, GetMenuString 0 for no text or a bad item.
// Items are found by position (MF_BYPOSITION) or by command id, which also searches popups.
// Handles are 32-bit numbers from a table of their own, never 0. Used from one thread.
#include "platform/win/WinTypes.h"

#include <QString>

namespace qx::win {

using HMENU = std::uint32_t;

inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and the popups it holds; false for a bad handle.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// Adds an item at the end. With MF_POPUP the id is the popup's menu handle; with
// MF_SEPARATOR text and id do not count. Flags other than these keep their bits in the
// item's state (GetMenuState reports them).
BOOL AppendMenu(HMENU menu, UINT flags, UINT id, const QString& text);
// Inserts before the item at position (MF_BYPOSITION; past the end appends) or before the
// item with that command id.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT id, const QString& text);
// Replaces the item's flags, id and text.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT id, const QString& text);
// Removes the item; RemoveMenu keeps a popup's menu, DeleteMenu destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// Set the check mark or the enabled state (MF_GRAYED, MF_DISABLED or MF_ENABLED); return the
// item's previous state bits, or -1 when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);

int GetMenuItemCount(HMENU menu);
HMENU GetSubMenu(HMENU menu, int position);
UINT GetMenuItemID(HMENU menu, int position);
// The item's state bits; for a popup the item count in the high byte of the low word.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Copies at most max - 1 characters of the item's text into *text; returns their number.
int GetMenuString(HMENU menu, UINT item, QString* text, int max, UINT flags);

}  // namespace qx::win

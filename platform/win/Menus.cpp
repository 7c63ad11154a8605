/*
 * Keeps menus in one process-wide table from handle to item list, where a popup item holds the
 * handle of another menu in its id. A command id, and in calls such as ModifyMenu() a position
 * too, is turned by locate() into a menu and an index; find() gets a menu by its handle. Both give
 * pointers into the table's hash, to be used only until a menu is added or removed.
 */
#include "platform/win/Menus.h"

#include <QHash>
#include <QList>

namespace qx::win {
namespace {

struct MenuItem {
  UINT flags = 0;  // state bits without MF_BYPOSITION
  UINT id = 0;     // command id, or the popup's menu handle
  QString text;
  bool isPopup() const { return flags & MF_POPUP; }
};

struct Menu {
  QList<MenuItem> items;
};

// Menu handles lie in a range of their own (kept clear of the window and engine handles).
constexpr HMENU kFirstMenu = 0x48000000;

struct MenuTable {
  QHash<HMENU, Menu> menus;
  HMENU next = kFirstMenu;

  HMENU add() {
    while (menus.contains(next) || next == 0) next = next >= 0x4FFFFFFF ? kFirstMenu : next + 1;
    const HMENU h = next++;
    menus.insert(h, Menu());
    return h;
  }
};

MenuTable& table() {
  static MenuTable* t = new MenuTable;  // menus may be read while statics are destroyed
  return *t;
}

Menu* find(HMENU menu) {
  auto it = table().menus.find(menu);
  return it == table().menus.end() ? nullptr : &it.value();
}

// The menu and index of an item by position or by command id (searching popups).
struct Where {
  Menu* menu = nullptr;
  int index = -1;
};

// By command id, this menu's own commands are tried before its popups, so they win over the same
// id further down. Popup items and separators do not match by id, since a popup's id is a menu
// handle. The depth limit ends the search when popups hold each other in a ring.
Where locate(HMENU menu, UINT item, UINT flags, int depth = 0) {
  Menu* m = find(menu);
  if (!m || depth > 32) return {};
  if (flags & MF_BYPOSITION) {
    if (int(item) < 0 || int(item) >= m->items.size()) return {};
    return {m, int(item)};
  }
  for (int i = 0; i < m->items.size(); ++i)
    if (!m->items[i].isPopup() && !(m->items[i].flags & MF_SEPARATOR) && m->items[i].id == item) return {m, i};
  for (int i = 0; i < m->items.size(); ++i)
    if (m->items[i].isPopup())
      if (Where w = locate(m->items[i].id, item, flags, depth + 1); w.menu) return w;
  return {};
}

MenuItem makeItem(UINT flags, UINT id, const QString& text) {
  MenuItem item;
  // Left in, the 0x0400 bit would show up in GetMenuState(), where it overlaps a popup's item
  // count.
  item.flags = flags & ~MF_BYPOSITION;
  item.id = (flags & MF_SEPARATOR) ? 0 : id;
  item.text = (flags & MF_SEPARATOR) ? QString() : text;
  return item;
}

void destroy(HMENU menu, int depth = 0) {
  Menu* m = find(menu);
  if (!m || depth > 32) return;
  // The items are copied and the menu removed before going down, because the removals that follow
  // can invalidate m, and a popup that refers back to this menu is then not found, which ends the
  // recursion.
  const QList<MenuItem> items = m->items;
  table().menus.remove(menu);
  for (const MenuItem& item : items)
    if (item.isPopup()) destroy(item.id, depth + 1);
}

}  // namespace

HMENU CreateMenu() { return table().add(); }
HMENU CreatePopupMenu() { return table().add(); }

BOOL DestroyMenu(HMENU menu) {
  if (!find(menu)) return 0;
  destroy(menu);
  return 1;
}

BOOL IsMenu(HMENU menu) { return find(menu) ? 1 : 0; }

BOOL AppendMenu(HMENU menu, UINT flags, UINT id, const QString& text) {
  Menu* m = find(menu);
  if (!m || ((flags & MF_POPUP) && !find(id))) return 0;
  m->items.append(makeItem(flags, id, text));
  return 1;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT id, const QString& text) {
  Menu* m = find(menu);
  if (!m || ((flags & MF_POPUP) && !find(id))) return 0;
  if (flags & MF_BYPOSITION) {
    // A position of 0xFFFFFFFF becomes -1 as an int and appends, as does one past the end.
    const int at = int(position) < 0 || int(position) > m->items.size() ? int(m->items.size()) : int(position);
    m->items.insert(at, makeItem(flags, id, text));
    return 1;
  }
  // The item found may sit in a nested popup; the new item then goes into that popup, not into the
  // menu passed in.
  const Where w = locate(menu, position, flags);
  if (!w.menu) return 0;
  w.menu->items.insert(w.index, makeItem(flags, id, text));
  return 1;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT id, const QString& text) {
  const Where w = locate(menu, position, flags);
  if (!w.menu || ((flags & MF_POPUP) && !find(id))) return 0;
  w.menu->items[w.index] = makeItem(flags, id, text);
  return 1;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  const Where w = locate(menu, position, flags);
  if (!w.menu) return 0;
  w.menu->items.removeAt(w.index);
  return 1;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  const Where w = locate(menu, position, flags);
  if (!w.menu) return 0;
  // Taken out of the list before destroy(), which changes the table and can leave w.menu dangling.
  const MenuItem item = w.menu->items.takeAt(w.index);
  if (item.isPopup()) destroy(item.id);
  return 1;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  const Where w = locate(menu, item, flags);
  if (!w.menu) return DWORD(-1);
  UINT& state = w.menu->items[w.index].flags;
  const DWORD previous = state & MF_CHECKED;
  state = (flags & MF_CHECKED) ? (state | MF_CHECKED) : (state & ~MF_CHECKED);
  return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  const Where w = locate(menu, item, flags);
  if (!w.menu) return -1;
  UINT& state = w.menu->items[w.index].flags;
  const BOOL previous = BOOL(state & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together, so MF_ENABLED, which is 0, clears them.
  state = (state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return previous;
}

int GetMenuItemCount(HMENU menu) {
  const Menu* m = find(menu);
  return m ? int(m->items.size()) : -1;
}

HMENU GetSubMenu(HMENU menu, int position) {
  const Menu* m = find(menu);
  if (!m || position < 0 || position >= m->items.size() || !m->items[position].isPopup()) return 0;
  return m->items[position].id;
}

UINT GetMenuItemID(HMENU menu, int position) {
  const Menu* m = find(menu);
  if (!m || position < 0 || position >= m->items.size() || m->items[position].isPopup()) return UINT(-1);
  return m->items[position].id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  const Where w = locate(menu, item, flags);
  if (!w.menu) return UINT(-1);
  const MenuItem& i = w.menu->items[w.index];
  if (!i.isPopup()) return i.flags;
  // A popup with three items and no other flags gives 0x10 | 0x300 = 0x310. The count wraps at
  // 256, and a popup whose menu is gone counts as 0 instead of -1.
  return i.flags | (UINT(qMax(0, GetMenuItemCount(i.id)) & 0xFF) << 8);
}

int GetMenuString(HMENU menu, UINT item, QString* text, int max, UINT flags) {
  const Where w = locate(menu, item, flags);
  if (!w.menu) {
    if (text) text->clear();
    return 0;
  }
  const QString& t = w.menu->items[w.index].text;
  // One place of max is set aside for the terminating null of the Windows call: "Open" with max 3
  // gives "Op" and 2. With max 0 or less nothing is copied and the full length is returned.
  const int n = max <= 0 ? int(t.size()) : qMin(int(t.size()), max - 1);
  if (text && max > 0) *text = t.left(n);
  return n;
}

}  // namespace qx::win

#pragma once
// The context menu of the browser windows (mnuPopup): one item per browser command code
// (mnuItem(code)), and the QUILL sub-menu (mnuQUILL) whose item k (mnuQUILLItem(k)) stands for
// code 41 + k; each of the two item arrays has its placeholder item 1000 besides. The items
// keep the state the popup is shown with (SetBrowserMenuState prepares them through
// itemArray() and quillItemArray()); showing builds a Qt menu from the visible items at the
// mouse position, an item captioned "-" as a separator, and answers the code chosen.
//
// Tests answer the popup instead of a user with setPopupHandler.
#include "main/commands/BrowserCommands.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

class QObject;
class QWidget;

namespace qx::main {

class BrowserPopupMenu {
 public:
  static constexpr qint32 kHighestCode = 67;
  static constexpr qint32 kFirstQuillCode = 41;
  static constexpr qint32 kQuillItems = 9;

  using Item = BrowserMenuEntry;

  BrowserPopupMenu() = default;
  // The item arrays refer to this menu: it is never copied.
  BrowserPopupMenu(const BrowserPopupMenu&) = delete;
  BrowserPopupMenu& operator=(const BrowserPopupMenu&) = delete;

  // True for the codes of the QUILL items (41 to 49).
  static bool IsQuillCode(qint32 code) { return code >= kFirstQuillCode && code < kFirstQuillCode + kQuillItems; }

  // The item of a code outside the QUILL range (0 to 67); 340 for any other.
  Item& mnuItem(qint32 code);
  Item& mnuQUILL() { return m_quill; }
  // QUILL item k (0 to 8); 340 for any other.
  Item& mnuQUILLItem(qint32 index);
  // The item that stands for a browser command code (either kind); 340 when none does.
  Item& itemOfCode(qint32 code);

  // The two item arrays as SetBrowserMenuState takes them: index = code (0 to 67, no QUILL
  // code) or QUILL index (0 to 8), and 1000 for the placeholder; 340 for any other index.
  BrowserMenuEntries& itemArray() { return m_itemArray; }
  BrowserMenuEntries& quillItemArray() { return m_quillArray; }

  // Shows the visible items as a context menu at the mouse position until it closes; the code
  // chosen, -1 when none.
  qint32 Show(QWidget* owner);

  // Replaces the user for every popup shown: the handler answers the code chosen (-1: none).
  using PopupHandler = std::function<qint32(BrowserPopupMenu&)>;
  static PopupHandler setPopupHandler(PopupHandler handler);

 private:
  struct Array : BrowserMenuEntries {
    Array(BrowserPopupMenu& menu, bool quill) : menu(menu), quill(quill) {}
    BrowserMenuEntry& Entry(qint32 index) override;
    BrowserPopupMenu& menu;
    bool quill;
    Item placeholder;
  };

  std::array<Item, kHighestCode + 1> m_items{};
  Item m_quill;
  std::array<Item, kQuillItems> m_quillItems{};
  Array m_itemArray{*this, false};
  Array m_quillArray{*this, true};
};

}  // namespace qx::main

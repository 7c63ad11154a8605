#pragma once
// The context menu of the browser windows (mnuPopup): one item per browser command code
// (mnuItem(code)), and the QUILL sub-menu (mnuQUILL) whose item k (mnuQUILLItem(k)) stands for
// code 41 + k. The items keep the state the popup is shown with; showing builds a Qt menu from
// the visible items at the mouse position and answers the code chosen.
//
// Tests answer the popup instead of a user with setPopupHandler.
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

  struct Item {
    QString Caption;
    bool Visible = false;
    bool Enabled = true;
    bool Checked = false;
  };

  // True for the codes of the QUILL items (41 to 49).
  static bool IsQuillCode(qint32 code) { return code >= kFirstQuillCode && code < kFirstQuillCode + kQuillItems; }

  // The item of a code outside the QUILL range (0 to 67); 340 for any other.
  Item& mnuItem(qint32 code);
  Item& mnuQUILL() { return m_quill; }
  // QUILL item k (0 to 8); 340 for any other.
  Item& mnuQUILLItem(qint32 index);
  // The item that stands for a browser command code (either kind); 340 when none does.
  Item& itemOfCode(qint32 code);

  // Sets every item from the pane's MenuVisible, MenuEnabled, MenuText and MenuChecked (called
  // by name; the latter three only for visible items); the QUILL sub-menu is shown when one of
  // its items is. True when any item is visible.
  bool FillFromPane(QObject* pane);

  // Shows the visible items as a context menu at the mouse position until it closes; the code
  // chosen, -1 when none.
  qint32 Show(QWidget* owner);

  // Replaces the user for every popup shown: the handler answers the code chosen (-1: none).
  using PopupHandler = std::function<qint32(BrowserPopupMenu&)>;
  static PopupHandler setPopupHandler(PopupHandler handler);

 private:
  std::array<Item, kHighestCode + 1> m_items{};
  Item m_quill;
  std::array<Item, kQuillItems> m_quillItems{};
};

}  // namespace qx::main

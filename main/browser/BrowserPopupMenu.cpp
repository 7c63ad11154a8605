/*
 * Checks and hands out the items of the browser popup and turns the visible ones into a Qt menu.
 * Callers prepare the items first; Show then reads them, and the chosen action carries its command
 * code back.
 */
#include "main/browser/BrowserPopupMenu.h"

#include "platform/com/ComError.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <utility>

namespace qx::main {
namespace {

constexpr int kNoSuchElement = 340;  // "Control array element doesn't exist"

BrowserPopupMenu::PopupHandler& popupHandler() {
  static BrowserPopupMenu::PopupHandler handler;
  return handler;
}

}  // namespace

BrowserPopupMenu::Item& BrowserPopupMenu::mnuItem(qint32 code) {
  if (code < 0 || code > kHighestCode || IsQuillCode(code)) qx::com::raiseError(kNoSuchElement);
  return m_items[size_t(code)];
}

BrowserPopupMenu::Item& BrowserPopupMenu::mnuQUILLItem(qint32 index) {
  if (index < 0 || index >= kQuillItems) qx::com::raiseError(kNoSuchElement);
  return m_quillItems[size_t(index)];
}

// Code 43 gives QUILL index 2; a negative code goes to mnuItem, which raises 340.
BrowserPopupMenu::Item& BrowserPopupMenu::itemOfCode(qint32 code) {
  return IsQuillCode(code) ? mnuQUILLItem(code - kFirstQuillCode) : mnuItem(code);
}

BrowserMenuEntry& BrowserPopupMenu::Array::Entry(qint32 index) {
  // Caught first, because 1000 lies outside both arrays and would raise 340.
  if (index == kBrowserMenuPlaceholder) return placeholder;
  return quill ? menu.mnuQUILLItem(index) : menu.mnuItem(index);
}

qint32 BrowserPopupMenu::Show(QWidget* owner) {
  if (popupHandler()) return popupHandler()(*this);
  QMenu menu(owner);
  auto add = [](QMenu& to, const Item& item, qint32 code) {
    if (item.Caption == u"-") {
      to.addSeparator();
      return;
    }
    QAction* action = to.addAction(item.Caption);
    action->setEnabled(item.Enabled);
    // Qt ignores setChecked on an action that is not checkable, so this comes first.
    action->setCheckable(item.Checked);
    action->setChecked(item.Checked);
    action->setData(code);
  };
  for (qint32 code = 0; code <= kHighestCode; ++code) {
    // The sub-menu takes the place of code 41, between items 40 and 50, and its entries show only
    // when mnuQUILL itself is visible.
    if (code == kFirstQuillCode && m_quill.Visible) {
      QMenu* quill = menu.addMenu(m_quill.Caption);
      for (qint32 k = 0; k < kQuillItems; ++k)
        if (m_quillItems[size_t(k)].Visible) add(*quill, m_quillItems[size_t(k)], kFirstQuillCode + k);
    }
    if (!IsQuillCode(code) && m_items[size_t(code)].Visible) add(menu, m_items[size_t(code)], code);
  }
  const QAction* chosen = menu.exec(QCursor::pos());
  // A dismissed menu gives -1 because 0 is a valid code.
  return chosen ? chosen->data().toInt() : -1;
}

BrowserPopupMenu::PopupHandler BrowserPopupMenu::setPopupHandler(PopupHandler handler) {
  return std::exchange(popupHandler(), std::move(handler));
}

}  // namespace qx::main

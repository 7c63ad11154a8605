#include "main/browser/BrowserPopupMenu.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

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

BrowserPopupMenu::Item& BrowserPopupMenu::itemOfCode(qint32 code) {
  return IsQuillCode(code) ? mnuQUILLItem(code - kFirstQuillCode) : mnuItem(code);
}

bool BrowserPopupMenu::FillFromPane(QObject* pane) {
  bool any = false;
  bool anyQuill = false;
  for (qint32 code = 0; code <= kHighestCode; ++code) {
    Item& item = itemOfCode(code);
    item.Visible = qx::com::call(pane, "MenuVisible", {code}).toBool();
    if (!item.Visible) continue;
    item.Enabled = qx::com::call(pane, "MenuEnabled", {code}).toBool();
    item.Caption = qx::com::call(pane, "MenuText", {code}).toString();
    item.Checked = qx::com::call(pane, "MenuChecked", {code}).toBool();
    any = true;
    if (IsQuillCode(code)) anyQuill = true;
  }
  m_quill.Visible = anyQuill;
  return any;
}

qint32 BrowserPopupMenu::Show(QWidget* owner) {
  if (popupHandler()) return popupHandler()(*this);
  QMenu menu(owner);
  auto add = [](QMenu& to, const Item& item, qint32 code) {
    QAction* action = to.addAction(item.Caption);
    action->setEnabled(item.Enabled);
    action->setCheckable(item.Checked);
    action->setChecked(item.Checked);
    action->setData(code);
  };
  for (qint32 code = 0; code <= kHighestCode; ++code) {
    if (code == kFirstQuillCode && m_quill.Visible) {
      QMenu* quill = menu.addMenu(m_quill.Caption);
      for (qint32 k = 0; k < kQuillItems; ++k)
        if (m_quillItems[size_t(k)].Visible) add(*quill, m_quillItems[size_t(k)], kFirstQuillCode + k);
    }
    if (!IsQuillCode(code) && m_items[size_t(code)].Visible) add(menu, m_items[size_t(code)], code);
  }
  const QAction* chosen = menu.exec(QCursor::pos());
  return chosen ? chosen->data().toInt() : -1;
}

BrowserPopupMenu::PopupHandler BrowserPopupMenu::setPopupHandler(PopupHandler handler) {
  return std::exchange(popupHandler(), std::move(handler));
}

}  // namespace qx::main

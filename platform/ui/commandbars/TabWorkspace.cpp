/*
 * Keeps an ordered list of tab items, a weak reference to the selected one and the display
 * settings. Setters and selection run through changed(), which calls the registered listeners.
 * Adding, recaptioning or removing an item calls no listener, so a caller that needs a redraw
 * follows up with Refresh().
 */
#include "platform/ui/commandbars/TabWorkspace.h"

#include "platform/ui/StdFont.h"

#include "platform/com/ComError.h"

namespace qx::ui {

using qx::com::ComError;

bool TabWorkspaceItem::Selected() const { return m_workspace && m_workspace->selectedItem() == this; }

void TabWorkspaceItem::setSelected(bool on) {
  // Passing false does nothing: a tab loses the selection only when selectItem() is given another
  // item or null.
  if (on && m_workspace) m_workspace->selectItem(this);
}

// Searched on each call, so it follows removals: the first item gives 1, and 0 means the item has
// left the list or its workspace is gone.
qint32 TabWorkspaceItem::Index() const {
  if (!m_workspace) return 0;
  const auto& items = m_workspace->items();
  for (qsizetype i = 0; i < items.size(); ++i)
    if (items[i].get() == this) return qint32(i + 1);
  return 0;
}

void TabWorkspace::setShowIcons(bool on) {
  m_showIcons = on;
  changed();
}

QVariant TabWorkspace::Font() const {
  if (!m_hasFont) return qx::com::nothing();
  return qx::com::toVariant(qx::com::Ptr<StdFont>(new StdFont(m_font)));
}

void TabWorkspace::setFont(const QVariant& font) {
  if (!font.isValid() || qx::com::isNothing(font)) {
    m_hasFont = false;
  } else {
    QFont f;
    // Converted into a local first, so a mismatch throws with the old font and flag intact.
    if (!StdFont::fromVariant(font, f)) throw ComError(qx::com::TypeMismatch);
    m_font = f;
    m_hasFont = true;
  }
  changed();
}

TabWorkspaceItem* TabWorkspace::Item(qint32 index) const {
  if (index < 1 || index > m_items.size()) throw ComError(qx::com::SubscriptOutOfRange);
  return m_items[index - 1].get();
}

TabWorkspaceItem* TabWorkspace::FindItem(qint32 handle) const {
  for (const auto& i : m_items)
    if (i->Handle() == handle) return i.get();
  return nullptr;
}

void TabWorkspace::SetIconSize(qint32 width, qint32 height) {
  if (width <= 0 || height <= 0) throw ComError(qx::com::InvalidProcedureCall);
  m_iconWidth = width;
  m_iconHeight = height;
  changed();
}

void TabWorkspace::Refresh() { changed(); }

QVariantList TabWorkspace::enumerate() const {
  QVariantList out;
  for (const auto& i : m_items) out << qx::com::toVariant(i);
  return out;
}

TabWorkspaceItem* TabWorkspace::addItem(qint32 handle, const QString& caption) {
  // A handle stays unique in the list: adding it again only renames the existing item, which keeps
  // its position and selection.
  if (TabWorkspaceItem* existing = FindItem(handle)) {
    existing->setCaption(caption);
    return existing;
  }
  qx::com::Ptr<TabWorkspaceItem> item(new TabWorkspaceItem(this, handle, caption));
  m_items.append(item);
  return item.get();
}

void TabWorkspace::removeItem(qint32 handle) {
  m_items.removeIf([handle](const auto& i) { return i->Handle() == handle; });
}

void TabWorkspace::selectItem(TabWorkspaceItem* item) {
  if (m_selected.get() == item) return;
  // Stored before anyone is notified, so a listener that selects the same item again returns at
  // the check above instead of recursing.
  m_selected = item;
  changed();
  emit SelectedChanged(item ? qx::com::ObjectRef(qx::com::Ptr<TabWorkspaceItem>(item)) : qx::com::ObjectRef());
}

void TabWorkspace::raiseRClick(TabWorkspaceItem* item) {
  emit RClick(item ? qx::com::ObjectRef(qx::com::Ptr<TabWorkspaceItem>(item)) : qx::com::ObjectRef());
}

void TabWorkspace::setEnabled(bool on) {
  m_enabled = on;
  changed();
}

void TabWorkspace::addListener(QObject* context, std::function<void()> fn) {
  m_listeners.append(Listener{context, std::move(fn)});
}

void TabWorkspace::changed() {
  m_listeners.removeIf([](const Listener& l) { return l.context.isNull(); });
  // Iterates over a copy because a callback may add listeners or re-enter changed(); the context
  // is tested again since an earlier callback may have destroyed it.
  const auto listeners = m_listeners;
  for (const Listener& l : listeners)
    if (l.context) l.fn();
}

}  // namespace qx::ui

/*
 * Keeps the panes of a status bar and tells listeners when something about them changes. A pane
 * setter stores its value and calls the pane's changed, which forwards to the bar with the pane as
 * argument; changes to the pane list or to the bar's visibility pass null instead. Clicks travel
 * the other way: raisePaneClick turns them into signals.
 */
#include "platform/ui/commandbars/StatusBar.h"

#include "platform/ui/StdFont.h"
#include "platform/ui/WindowHandles.h"

#include "platform/com/ComError.h"

namespace qx::ui {

using qx::com::ComError;

void StatusBarPane::changed() {
  // The bar is held by QPointer, so a pane that outlives it can still be changed and simply
  // notifies no one.
  if (m_bar) m_bar->changed(this);
}

void StatusBarPane::setText(const QString& text) {
  if (m_text == text) return;
  m_text = text;
  changed();
}

void StatusBarPane::setWidth(qint16 width) {
  // Rejected before the assignment, so the old width stays; 0 is valid and means as wide as the
  // text.
  if (width < 0) throw ComError(qx::com::InvalidProcedureCall);
  m_width = width;
  changed();
}

void StatusBarPane::setStyle(qint32 style) {
  m_style = style;
  changed();
}

void StatusBarPane::setVisible(bool on) {
  if (m_visible == on) return;
  m_visible = on;
  changed();
}

void StatusBarPane::setHandle(qint32 handle) {
  // 0 skips the lookup because it means no hosted window. The handle is checked only here, so a
  // window closed later leaves its number in m_handle.
  if (handle != 0 && !windowFromHandle(HWND(handle)))
    throw ComError(qx::com::InvalidProcedureCall, QStringLiteral("%1 is not a window handle").arg(handle),
                   QStringLiteral("StatusBarPane"));
  m_handle = handle;
  changed();
}

void StatusBarPane::setDescriptionText(const QString& text) {
  m_description = text;
  changed();
}

QVariant StatusBarPane::Font() const {
  if (!m_hasFont) return qx::com::nothing();
  return qx::com::toVariant(qx::com::Ptr<StdFont>(new StdFont(m_font)));
}

void StatusBarPane::setFont(const QVariant& font) {
  if (!font.isValid() || qx::com::isNothing(font)) {
    // Only the flag is cleared and m_font keeps the earlier font, so qfont() has a meaning only
    // while hasFont() is true.
    m_hasFont = false;
  } else {
    // Converting into a local leaves the current font untouched when the value is no font.
    QFont f;
    if (!StdFont::fromVariant(font, f)) throw ComError(qx::com::TypeMismatch);
    m_font = f;
    m_hasFont = true;
  }
  changed();
}

void StatusBarPane::setForeColor(qint32 colour) {
  m_foreColor = colour;
  changed();
}

void StatusBarPane::setBackColor(qint32 colour) {
  m_backColor = colour;
  changed();
}

// Found by searching, so it shifts when an earlier pane is removed, and is 0 for a pane that is no
// longer in the bar but still referenced.
qint32 StatusBarPane::Index() const {
  if (!m_bar) return 0;
  const auto& panes = m_bar->panes();
  for (qsizetype i = 0; i < panes.size(); ++i)
    if (panes[i].get() == this) return qint32(i + 1);
  return 0;
}

StatusBar::StatusBar() : m_options(new StatusBarOptions) {}

void StatusBar::setVisible(bool on) {
  if (m_visible == on) return;
  m_visible = on;
  changed(nullptr);
}

StatusBarPane* StatusBar::AddPane(qint32 id) {
  // Unique ids are what let FindPane stop at the first match.
  if (FindPane(id))
    throw ComError(qx::com::InvalidProcedureCall, QStringLiteral("A pane with the id %1 exists").arg(id),
                   QStringLiteral("StatusBar"));
  qx::com::Ptr<StatusBarPane> pane(new StatusBarPane(this, id));
  m_panes.append(pane);
  // Sent after the append, so a listener that reads panes() already finds the new one.
  changed(nullptr);
  return pane.get();
}

StatusBarPane* StatusBar::FindPane(qint32 id) const {
  for (const auto& p : m_panes)
    if (p->Id() == id) return p.get();
  return nullptr;
}

StatusBarPane* StatusBar::GetPane(qint32 index) const {
  if (index < 1 || index > m_panes.size()) throw ComError(qx::com::SubscriptOutOfRange);
  return m_panes[index - 1].get();
}

void StatusBar::RemovePane(qint32 id) {
  if (m_panes.removeIf([id](const auto& p) { return p->Id() == id; })) changed(nullptr);
}

void StatusBar::RemoveAll() {
  m_panes.clear();
  changed(nullptr);
}

void StatusBar::raisePaneClick(StatusBarPane* pane, bool doubleClick) {
  if (!pane) return;
  const qx::com::ObjectRef ref{qx::com::Ptr<StatusBarPane>(pane)};
  if (doubleClick)
    emit PaneDblClick(ref);
  else
    emit PaneClick(ref);
}

void StatusBar::addListener(QObject* context, std::function<void(StatusBarPane*)> fn) {
  m_listeners.append(Listener{context, std::move(fn)});
}

void StatusBar::changed(StatusBarPane* pane) {
  m_listeners.removeIf([](const Listener& l) { return l.context.isNull(); });
  const auto listeners = m_listeners;
  // The context is tested again for each call, because an earlier callback may have destroyed a
  // later listener's context.
  for (const Listener& l : listeners)
    if (l.context) l.fn(pane);
}

}  // namespace qx::ui

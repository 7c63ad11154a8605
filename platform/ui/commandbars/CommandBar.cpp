/*
 * Keeps one bar's controls as an ordered, reference-counted list and reports changes to the bar's
 * observers as bit flags. Each control on the list holds a raw pointer back to the bar and a
 * cached 1-based index, so insertion, removal, moving and clearing go through the methods here,
 * which repair both before they notify. The root, when there is one, keeps the register of bar
 * ids, runs pop-ups and hears about docking and visibility. Control searches share one pair of
 * helpers that can also descend into pop-up bars.
 */
#include "platform/ui/commandbars/CommandBar.h"

#include "platform/ui/commandbars/CommandBarControls.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/CommandBarsFrame.h"

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"

#include <QCursor>

namespace qx::ui {

using qx::com::ComError;

namespace {

bool given(const QVariant& v) { return v.isValid() && !qx::com::isMissing(v); }

}  // namespace

// The bar joins the root's register while its id is still 0; setBarID later swaps the
// registration. A bar without a root works too, but the calls that need the root then do nothing.
CommandBar::CommandBar(CommandBars* root, int type, const QString& title)
    : m_root(root), m_type(type), m_title(title), m_controlsObject(new CommandBarControls(this)) {
  if (type == BarPopup) m_position = PositionPopup;
  if (m_root) m_root->registerBar(this);
}

CommandBar::~CommandBar() {
  if (m_root) m_root->unregisterBar(this);
  // Controls are reference counted and may outlive the bar, so their raw back pointer has to be
  // cleared here.
  for (const auto& c : m_controls) {
    c->m_bar = nullptr;
    c->m_index = 0;
  }
}

// Drops the controls' references to their pop-up bars while the controls themselves stay on this
// bar.
void CommandBar::releasePopups() {
  for (const auto& c : m_controls) c->m_popup.reset();
}

void CommandBar::notify(unsigned changes) {
  m_observers.forEach([&](detail::BarObserver* o) { o->barChanged(this, changes); });
}

void CommandBar::setTitle(const QString& title) {
  if (m_title == title) return;
  m_title = title;
  notify(detail::BarTitleChanged);
}

void CommandBar::setBarID(qint32 id) {
  if (id == m_barId) return;
  // With a root the id must be positive and not held by another bar. The bar is taken out of the
  // register before the id changes and put back afterwards, so it is never registered while its id
  // is being replaced.
  if (m_root) {
    CommandBar* other = m_root->barById(id);
    if (id <= 0 || (other && other != this))
      throw ComError(qx::com::InvalidProcedureCall,
                     QStringLiteral("Bar id %1 is not free").arg(id), QStringLiteral("CommandBar"));
    m_root->unregisterBar(this);
    m_barId = id;
    m_root->registerBar(this);
  } else {
    m_barId = id;
  }
}

void CommandBar::setPosition(qint32 position) {
  if (m_type == BarPopup) return;  // pop-up bars do not dock
  // An unknown position falls back to the top area instead of raising an error.
  if (position < PositionTop || position > PositionFloating) position = PositionTop;
  if (m_position == position) return;
  m_position = position;
  m_row = INT_MAX;  // a new row at the end of the area
  if (m_root) m_root->layoutChanged();
  notify(detail::BarPlacementChanged);
}

// Unlike setPosition, this takes the row and offset as given, does not ask the root for a new
// layout and notifies even when nothing changed.
void CommandBar::setPlacement(int position, int row, int offset) {
  m_position = m_type == BarPopup ? PositionPopup : position;
  m_row = row;
  m_offset = offset;
  notify(detail::BarPlacementChanged);
}

void CommandBar::setVisible(bool on) {
  if (m_visible == on) return;
  m_visible = on;
  // The bar's own observers hear of the change before the root does.
  notify(detail::BarVisibleChanged);
  if (m_root) m_root->barVisibilityChanged(this);
}

qint32 CommandBar::Index() const {
  if (!m_listed || !m_root) return 0;
  const auto& bars = m_root->bars();
  for (qsizetype i = 0; i < bars.size(); ++i)
    if (bars[i].get() == this) return qint32(i + 1);
  return 0;
}

void CommandBar::setSelectedControl(CommandBarControl* control) { m_selected = control; }

// ---- controls ---------------------------------------------------------------------------

void CommandBar::renumber(qsizetype from) {
  // Keeps the rule that a control's index is its list position plus one. Controls before the given
  // position are untouched, so callers pass the lowest position that changed.
  for (qsizetype i = from; i < m_controls.size(); ++i) m_controls[i]->m_index = qint32(i + 1);
}

CommandBarControl* CommandBar::insertControl(const qx::com::Ptr<CommandBarControl>& control, qsizetype position) {
  if (!control) return nullptr;
  // Keeps the control alive while its old bar lets go of it.
  qx::com::Ptr<CommandBarControl> keep = control;
  if (control->m_bar) control->m_bar->removeControl(control.get());
  // The position counts after the removal above. Inserting A at 2 on its own bar A, B, C first
  // leaves B, C and then gives B, C, A.
  if (position < 0 || position > m_controls.size()) position = m_controls.size();
  m_controls.insert(position, control);
  control->m_bar = this;
  renumber(position);
  // A pop-up bar made by a control that stood nowhere yet hangs from this control.
  if (CommandBar* popup = control->popupBar(); popup && !popup->parentControl()) popup->setParentControl(control.get());
  notify(detail::BarControlsChanged);
  return control.get();
}

void CommandBar::removeControl(CommandBarControl* control) {
  const qsizetype i = m_controls.indexOf(qx::com::Ptr<CommandBarControl>(control));
  if (i < 0) return;
  // This reference keeps the control alive until the observers have been told, even if the bar
  // held the last one.
  qx::com::Ptr<CommandBarControl> keep = m_controls.takeAt(i);
  control->m_bar = nullptr;
  control->m_index = 0;
  if (m_selected.get() == control) m_selected = nullptr;
  renumber(i);
  notify(detail::BarControlsChanged);
}

void CommandBar::moveControl(CommandBarControl* control, qsizetype position) {
  const qsizetype i = m_controls.indexOf(qx::com::Ptr<CommandBarControl>(control));
  if (i < 0) return;
  // The position is where the control ends up, so the last valid one is size minus one; anything
  // outside the range means the end.
  if (position < 0 || position >= m_controls.size()) position = m_controls.size() - 1;
  if (position == i) return;
  m_controls.move(i, position);
  // Only the stretch between the two positions shifts. A move from 3 to 1 renumbers from 1 and
  // leaves the control at 0 alone.
  renumber(std::min(i, position));
  notify(detail::BarControlsChanged);
}

void CommandBar::clearControls() {
  if (m_controls.isEmpty()) return;
  // The list is emptied first, so observers see a bare bar, and the local copy keeps the controls
  // alive until the single notification is done.
  const auto old = std::exchange(m_controls, {});
  for (const auto& c : old) {
    c->m_bar = nullptr;
    c->m_index = 0;
  }
  m_selected = nullptr;
  notify(detail::BarControlsChanged);
}

namespace {

bool matches(const CommandBarControl* c, int type, bool anyId, int id, bool visibleOnly) {
  return (type == ControlAny || c->Type() == type) && (anyId || c->Id() == id) && (!visibleOnly || c->Visible());
}

// Tests all the bar's own controls before going down into any pop-up bar, then searches depth
// first. The list of seen bars also ends the search when pop-up bars lead back to one another.
CommandBarControl* findIn(const CommandBar* bar, int type, bool anyId, int id, bool visibleOnly, bool recursive,
                          QList<const CommandBar*>& seen) {
  if (seen.contains(bar)) return nullptr;  // pop-up bars may be shared; visit each once
  seen.append(bar);
  for (const auto& c : bar->controls())
    if (matches(c.get(), type, anyId, id, visibleOnly)) return c.get();
  if (recursive)
    for (const auto& c : bar->controls())
      if (CommandBar* popup = c->popupBar())
        if (CommandBarControl* hit = findIn(popup, type, anyId, id, visibleOnly, true, seen)) return hit;
  return nullptr;
}

}  // namespace

CommandBarControl* findControlIn(const QList<const CommandBar*>& bars, const QVariant& type, const QVariant& id,
                                 const QVariant& visible, const QVariant& recursive) {
  const int t = given(type) ? type.toInt() : ControlAny;
  const bool anyId = !given(id);
  const int i = anyId ? 0 : id.toInt();
  const bool visibleOnly = given(visible) && visible.toBool();
  const bool rec = given(recursive) && recursive.toBool();
  QList<const CommandBar*> seen;
  // The first pass looks at the given bars only, so a direct control on a later bar wins over one
  // nested below an earlier bar.
  for (const CommandBar* bar : bars)
    if (CommandBarControl* hit = findIn(bar, t, anyId, i, visibleOnly, false, seen)) return hit;
  if (rec) {
    // The first pass has marked the bars as seen; without clearing the list the second pass would
    // return from each of them at once.
    seen.clear();
    for (const CommandBar* bar : bars)
      if (CommandBarControl* hit = findIn(bar, t, anyId, i, visibleOnly, true, seen)) return hit;
  }
  return nullptr;
}

CommandBarControl* CommandBar::FindControl(const QVariant& type, const QVariant& id, const QVariant& visible,
                                           const QVariant& recursive) const {
  return findControlIn({this}, type, id, visible, recursive);
}

void CommandBar::GetWindowRect(QVariant& left, QVariant& top, QVariant& right, QVariant& bottom) const {
  QRect r = m_layoutRect;
  if (m_root)
    if (CommandBarsFrame* f = m_root->frame()) r = f->barRect(this, r);
  left = qint32(r.left());
  top = qint32(r.top());
  // QRect::right() is one less than left plus width, so the edge is computed: left 10 and width
  // 100 give 110.
  right = qint32(r.left() + r.width());
  bottom = qint32(r.top() + r.height());
}

void CommandBar::ShowPopup(const QVariant& /*flags*/, const QVariant& x, const QVariant& y) {
  if (!m_root) return;
  // Both coordinates are needed; if either is missing, the cursor position is used for both.
  const QPoint at = given(x) && given(y) ? QPoint(x.toInt(), y.toInt()) : QCursor::pos();
  // Holds the bar for the whole pop-up run, during which other code may drop its references.
  qx::com::Ptr<CommandBar> keep(this);
  m_root->execPopup(this, at);
}

void CommandBar::Delete() {
  // A bar that is not listed, such as one that only hangs from a control, is left as it is without
  // an error.
  if (!m_root || !m_listed) return;
  if (m_root->ActiveMenuBar() == this)
    throw ComError(qx::com::InvalidProcedureCall, QStringLiteral("The menu bar cannot be deleted"),
                   QStringLiteral("CommandBar"));
  m_root->removeListedBar(this);
}

void CommandBar::Refresh() { notify(detail::BarRefresh); }

void CommandBar::SetTearOffPopup(const QString& caption, qint32 barId, qint32 width) {
  m_tearOff = true;
  m_tearOffCaption = caption;
  m_tearOffId = barId;
  m_tearOffWidth = width;
  notify(detail::BarRefresh);
}

}  // namespace qx::ui

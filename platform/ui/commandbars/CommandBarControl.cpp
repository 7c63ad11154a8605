/*
 * Holds the state of one command bar control and tells its observers, by change flags, which part
 * of a view to refresh. The plain property setters, such as setCaption, return early when the
 * value is unchanged. For combo boxes the text, the 1-based list index (0 for no item), the items
 * and their data must stay in step, and the list methods adjust them together. The control reaches
 * the root only through the bar it stands on, so execution does nothing while it is on no bar.
 */
#include "platform/ui/commandbars/CommandBarControl.h"

#include "platform/ui/commandbars/CommandBar.h"
#include "platform/ui/commandbars/CommandBars.h"

#include "platform/ui/WindowHandles.h"

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"

#include <QWidget>

namespace qx::ui {

using qx::com::ComError;

CommandBarControl::CommandBarControl(int type, int id, const QString& caption)
    : m_type(type), m_id(id), m_caption(caption) {}

CommandBarControl::~CommandBarControl() = default;

CommandBar* CommandBarControl::parentBar() const { return m_bar; }

CommandBar* CommandBarControl::popupBar() const { return m_popup.get(); }

CommandBar* CommandBarControl::toggledBar() const { return m_toggledBar.data(); }

// Marks the control as a bar toggle even when the bar is null; nothing here takes the mark away
// again.
void CommandBarControl::setToggledBar(CommandBar* bar) {
  m_isBarToggle = true;
  m_toggledBar = bar;
}

CommandBars* CommandBarControl::root() const { return m_bar ? m_bar->root() : nullptr; }

void CommandBarControl::notify(unsigned changes) {
  m_observers.forEach([&](detail::ControlObserver* o) { o->controlChanged(this, changes); });
}

void CommandBarControl::setId(qint32 id) {
  if (m_id == id) return;
  m_id = id;
  // A new id makes observers refresh icon, shortcut and visibility together.
  notify(detail::ChangeIcon | detail::ChangeShortcut | detail::ChangeVisible);
}

void CommandBarControl::setCaption(const QString& caption) {
  if (m_caption == caption) return;
  m_caption = caption;
  notify(detail::ChangeCaption);
}

void CommandBarControl::setTooltipText(const QString& text) {
  if (m_tooltip == text) return;
  m_tooltip = text;
  notify(detail::ChangeTooltip);
}

void CommandBarControl::setDescriptionText(const QString& text) {
  if (m_description == text) return;
  m_description = text;
  notify(detail::ChangeTooltip);
}

void CommandBarControl::setDisabledReason(const QString& text) {
  if (m_disabledReason == text) return;
  m_disabledReason = text;
  // Tooltip, description and disabled reason share one change flag, so observers treat them as one
  // text to rebuild.
  notify(detail::ChangeTooltip);
}

void CommandBarControl::setIconId(qint32 id) {
  if (m_iconId == id) return;
  m_iconId = id;
  notify(detail::ChangeIcon);
}

void CommandBarControl::setEnabled(bool on) {
  if (m_enabled == on) return;
  m_enabled = on;
  notify(detail::ChangeEnabled);
}

void CommandBarControl::setVisible(bool on) {
  if (m_visible == on) return;
  m_visible = on;
  notify(detail::ChangeVisible);
}

void CommandBarControl::setChecked(bool on) {
  if (m_checked == on) return;
  m_checked = on;
  notify(detail::ChangeChecked);
}

void CommandBarControl::setBeginGroup(bool on) {
  if (m_beginGroup == on) return;
  m_beginGroup = on;
  notify(detail::ChangeGroup);
}

void CommandBarControl::setStyle(qint32 style) {
  if (m_style == style) return;
  m_style = style;
  notify(detail::ChangeIcon);
}

void CommandBarControl::setWidth(qint32 width) {
  // Zero is accepted; only negative widths raise an error.
  if (width < 0) throw ComError(qx::com::InvalidProcedureCall);
  if (m_width == width) return;
  m_width = width;
  notify(detail::ChangeWidth);
}

// ---- combo and edit boxes -----------------------------------------------------------------

void CommandBarControl::requireList(const char* member) const {
  if (m_type != ControlComboBox)
    throw ComError(qx::com::ObjectDoesntSupport,
                   QStringLiteral("%1 applies to combo boxes only").arg(QLatin1String(member)),
                   QStringLiteral("CommandBarControl"));
}

void CommandBarControl::setText(const QString& text) {
  // Without the drop-down list style the text must be one of the items. With items A and B,
  // setting B selects index 2, while setting C leaves an empty text and index 0.
  if (m_type == ControlComboBox && !m_dropDownListStyle) {
    // A pure list shows one of its items or nothing.
    const qint32 i = FindItem(text);
    if (m_text == (i ? m_items[i - 1] : QString()) && m_listIndex == i) return;
    m_listIndex = i;
    m_text = i ? m_items[i - 1] : QString();
  } else {
    // Free text is kept as typed, and the index follows if it equals an item, else it is 0.
    // FindItem raises an error for other control types, hence the type test first.
    const qint32 i = m_type == ControlComboBox ? FindItem(text) : 0;
    if (m_text == text && m_listIndex == i) return;
    m_text = text;
    m_listIndex = i;
  }
  notify(detail::ChangeText);
}

void CommandBarControl::setListIndex(qint32 index) {
  requireList("ListIndex");
  if (index < 0 || index > m_items.size())
    throw ComError(qx::com::InvalidProcedureCall,
                   QStringLiteral("List index %1 is out of range (the list holds %2 items)").arg(index).arg(m_items.size()),
                   QStringLiteral("CommandBarControl"));
  // Index 0 clears the text of a pure list, but a box with free text keeps what was typed.
  // Observers are told even when the index stays the same.
  if (index == 0 && !m_dropDownListStyle)
    m_text.clear();
  else if (index > 0)
    m_text = m_items[index - 1];
  m_listIndex = index;
  notify(detail::ChangeText);
}

// Takes over what the user entered in a view without notifying observers, so the change is not
// echoed back to the view. An index that is out of range, or given for another control type,
// becomes 0.
void CommandBarControl::setTextFromView(const QString& text, qint32 listIndex) {
  m_text = text;
  m_listIndex = (m_type == ControlComboBox && listIndex >= 0 && listIndex <= m_items.size()) ? listIndex : 0;
}

qint32 CommandBarControl::ListCount() const { return m_type == ControlComboBox ? qint32(m_items.size()) : 0; }

void CommandBarControl::setDropDownListStyle(bool on) {
  if (m_dropDownListStyle == on) return;
  m_dropDownListStyle = on;
  notify(detail::ChangeList);
}

// The handle of the first box widget that still exists, in the order they were added; 0 when there
// is none.
qint32 CommandBarControl::hWnd() const {
  for (const auto& w : m_boxWidgets)
    if (auto* widget = qobject_cast<QWidget*>(w.data())) return qint32(handleOf(widget));
  return 0;
}

QWidget* CommandBarControl::customWidget() const { return m_customWidget.data(); }

void CommandBarControl::setCustomWidget(QWidget* widget) {
  if (m_type != ControlCustom) throw ComError(qx::com::InvalidProcedureCall, {}, QStringLiteral("CommandBarControl"));
  m_customWidget = widget;
}

void CommandBarControl::addBoxWidget(QObject* widget) {
  // Clears out null entries first, so the list does not grow as views come and go.
  m_boxWidgets.removeAll(nullptr);
  m_boxWidgets.append(widget);
}

QString CommandBarControl::List(qint32 index) const {
  requireList("List");
  if (index < 1 || index > m_items.size()) throw ComError(qx::com::SubscriptOutOfRange);
  return m_items[index - 1];
}

void CommandBarControl::put_List(qint32 index, const QString& text) {
  requireList("List");
  if (index < 1 || index > m_items.size()) throw ComError(qx::com::SubscriptOutOfRange);
  m_items[index - 1] = text;
  // The shown text follows when the selected item is rewritten.
  if (m_listIndex == index) m_text = text;
  notify(detail::ChangeList | detail::ChangeText);
}

void CommandBarControl::AddItem(const QString& text, const QVariant& index) {
  requireList("AddItem");
  qsizetype pos = m_items.size();
  if (index.isValid() && !qx::com::isMissing(index)) {
    const qint32 i = index.toInt();
    if (i < 0) throw ComError(qx::com::InvalidProcedureCall);
    // The new item goes before the 1-based index; 0 or an index past the end appends. With three
    // items, index 2 gives position 1.
    if (i >= 1 && i <= m_items.size()) pos = i - 1;
  }
  m_itemData.resize(m_items.size());  // items loaded from a saved state carry no data
  m_items.insert(pos, text);
  m_itemData.insert(pos, QVariant());
  // The index is 1-based and pos 0-based, so this catches the item that stood at pos and those
  // after it. Inserting at pos 1 turns a selected index 2 into 3 and leaves 1 alone; no selection,
  // 0, never passes the test.
  if (m_listIndex > pos) ++m_listIndex;  // the selected item moved down
  notify(detail::ChangeList);
}

void CommandBarControl::RemoveItem(qint32 index) {
  requireList("RemoveItem");
  if (index < 1 || index > m_items.size()) throw ComError(qx::com::SubscriptOutOfRange);
  // The data list may be shorter than the items, so it is brought to the same length before both
  // lose the same position.
  m_itemData.resize(m_items.size());
  m_items.removeAt(index - 1);
  m_itemData.removeAt(index - 1);
  if (m_listIndex == index) {
    // Removing the selected item ends the selection; a box with free text keeps its text. When an
    // earlier item goes, the index drops by one so that it still names the same item: removing 1
    // turns 3 into 2.
    m_listIndex = 0;
    if (!m_dropDownListStyle) m_text.clear();
  } else if (m_listIndex > index) {
    --m_listIndex;
  }
  notify(detail::ChangeList | detail::ChangeText);
}

void CommandBarControl::Clear() {
  requireList("Clear");
  m_items.clear();
  m_itemData.clear();
  m_listIndex = 0;
  if (!m_dropDownListStyle) m_text.clear();
  notify(detail::ChangeList | detail::ChangeText);
}

qint32 CommandBarControl::FindItem(const QString& text) const {
  requireList("FindItem");
  // Exact, case-sensitive match. A miss gives -1 + 1 = 0, and among duplicates the first is found,
  // so setText selects that one too.
  return qint32(m_items.indexOf(text) + 1);
}

QVariant CommandBarControl::ItemData(qint32 index) const {
  requireList("ItemData");
  if (index < 1 || index > m_items.size()) throw ComError(qx::com::SubscriptOutOfRange);
  // value() yields an invalid variant where the data list is shorter than the items, which a const
  // method cannot fill up.
  return m_itemData.value(index - 1);
}

void CommandBarControl::put_ItemData(qint32 index, const QVariant& data) {
  requireList("ItemData");
  if (index < 1 || index > m_items.size()) throw ComError(qx::com::SubscriptOutOfRange);
  // Fills up the data list first, since it may be shorter than the items and the write below needs
  // the slot to exist.
  m_itemData.resize(m_items.size());
  m_itemData[index - 1] = data;
}

void CommandBarControl::Activate() {
  // Changes no state; it only passes the request to the observers, and only for combo boxes.
  requireList("Activate");
  notify(detail::ChangeActivate);
}

// ---- copies and execution -----------------------------------------------------------------

qx::com::Ptr<CommandBarControl> CommandBarControl::clone() const {
  // The copy starts on no bar and without observers or box widgets; its index is set once a bar
  // takes it in.
  qx::com::Ptr<CommandBarControl> c(new CommandBarControl(m_type, m_id, m_caption));
  c->m_parameter = m_parameter;
  c->m_tooltip = m_tooltip;
  c->m_description = m_description;
  c->m_disabledReason = m_disabledReason;
  c->m_category = m_category;
  c->m_text = m_text;
  c->m_iconId = m_iconId;
  c->m_style = m_style;
  c->m_width = m_width;
  c->m_hideFlags = m_hideFlags;
  c->m_listIndex = m_listIndex;
  c->m_enabled = m_enabled;
  c->m_visible = m_visible;
  c->m_checked = m_checked;
  c->m_beginGroup = m_beginGroup;
  c->m_dropDownListStyle = m_dropDownListStyle;
  c->m_items = m_items;
  c->m_itemData = m_itemData;
  // The pop-up bar is shared, not copied: the original and the clone open the same bar, and a
  // change to its controls shows in both.
  c->m_popup = m_popup;
  return c;
}

CommandBarControl* CommandBarControl::Copy(CommandBar* bar, const QVariant& before) {
  if (!bar) throw ComError(qx::com::ObjectVariableNotSet);
  qsizetype pos = -1;
  if (before.isValid() && !qx::com::isMissing(before)) {
    const qint32 b = before.toInt();
    // The 1-based position becomes 0-based, so 2 inserts at 1, before the second control. Missing
    // or out of range leaves -1, which appends.
    if (b >= 1 && b <= bar->controls().size()) pos = b - 1;
  }
  return bar->insertControl(clone(), pos);
}

void CommandBarControl::Delete() {
  if (m_bar) m_bar->removeControl(this);
}

void CommandBarControl::Execute() {
  // Keeps the control alive during the call, since a handler may delete it from its bar.
  qx::com::Ptr<CommandBarControl> keep(this);
  if (CommandBars* r = root()) r->raiseExecute(this);
}

}  // namespace qx::ui

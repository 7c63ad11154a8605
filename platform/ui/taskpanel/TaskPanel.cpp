/*
 * Keeps a stack of captioned groups with their pixel layout, and a scroll-area view that mirrors
 * it in widgets. A change to an item or group passes up through changed() to reposition(), which
 * works out the rectangles and emits layoutChanged; the view's applyLayout() then makes the
 * widgets anew if they no longer match and copies over texts, colours and places. Clicks and keys
 * go the other way, from the widgets into the panel, which emits them as signals. The view also
 * reports its viewport width back, so the two call each other; an unchanged width and the
 * m_applying flag end that exchange.
 */
#include "platform/ui/taskpanel/TaskPanel.h"

#include "platform/ui/commandbars/ImageManager.h"
#include "platform/ui/commandbars/KeyBindings.h"

#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QPushButton>

namespace qx::ui {

namespace {
constexpr int kTaskPanelDefaultWidth = 240;
constexpr int kNotifyExpanded = 1;
constexpr int kLinkIconSize = 16;
const char* const kOwnedProperty = "qxTaskPanelOwned";

// Widgets the view made itself (labels, links), as against hosted controls of the owner.
bool ownedByView(const QWidget* w) { return w && w->property(kOwnedProperty).toBool(); }
}

// ---- items

TaskPanelItem::TaskPanelItem(TaskPanelGroup* group, qint32 id, const QString& caption, TaskPanelItemType type)
    : m_group(group), m_id(id), m_caption(caption), m_type(type) {}

// A setter that ends here lays out the whole panel at once, even for an unchanged value. Many
// changes in a row belong between setRedrawLocked(true) and setRedrawLocked(false), which joins
// them into one layout.
void TaskPanelItem::changed() { m_group->changed(); }

void TaskPanelItem::setCaption(const QString& caption) {
  m_caption = caption;
  changed();
}

QColor TaskPanelItem::backColor() const {
  return m_backColor.isValid() ? m_backColor : m_group->panel()->groupBackColor();
}

void TaskPanelItem::setBackColor(const QColor& color) {
  m_backColor = color;
  changed();
}

void TaskPanelItem::setIconIndex(qint32 id) {
  m_iconIndex = id;
  changed();
}

void TaskPanelItem::setTooltip(const QString& tooltip) {
  m_tooltip = tooltip;
  changed();
}

void TaskPanelItem::setVisible(bool visible) {
  m_visible = visible;
  changed();
}

void TaskPanelItem::setEnabled(bool enabled) {
  m_enabled = enabled;
  changed();
}

void TaskPanelItem::setControl(QWidget* control) {
  m_control = control;
  changed();
}

// ---- groups

TaskPanelGroup::TaskPanelGroup(TaskPanel* panel, qint32 id, const QString& caption)
    : m_panel(panel), m_id(id), m_caption(caption) {}

void TaskPanelGroup::changed() { m_panel->reposition(); }

void TaskPanelGroup::setCaption(const QString& caption) {
  m_caption = caption;
  changed();
}

void TaskPanelGroup::setEnabled(bool enabled) {
  m_enabled = enabled;
  changed();
}

void TaskPanelGroup::setVisible(bool visible) {
  m_visible = visible;
  changed();
}

void TaskPanelGroup::setExpanded(bool expanded) {
  // Kept even if the group cannot collapse; expanded() then reads true until setCanCollapse(true)
  // brings the value out. groupExpandedChanged is not emitted from here, only after a click on the
  // caption.
  m_expanded = expanded;
  changed();
}

void TaskPanelGroup::setCanCollapse(bool canCollapse) {
  m_canCollapse = canCollapse;
  changed();
}

void TaskPanelGroup::setMarked(bool marked) {
  m_marked = marked;
  changed();
}

TaskPanelItem& TaskPanelGroup::addItem(qint32 id, const QString& caption, TaskPanelItemType type) {
  // Items are held by unique_ptr, so the returned reference stays good when the vector grows,
  // until the group is destroyed.
  m_items.push_back(std::make_unique<TaskPanelItem>(this, id, caption, type));
  TaskPanelItem& added = *m_items.back();
  changed();
  return added;
}

TaskPanelItem& TaskPanelGroup::addControlItem(qint32 id, QWidget* control, const QString& caption) {
  m_items.push_back(std::make_unique<TaskPanelItem>(this, id, caption, TaskPanelItemType::Control));
  TaskPanelItem& added = *m_items.back();
  // Set before changed(), so the first layout already has the control's height; addItem() followed
  // by setControl() would lay out twice, first with height 0.
  added.m_control = control;
  changed();
  return added;
}

TaskPanelItem* TaskPanelGroup::item(int index) const {
  return index >= 0 && index < itemCount() ? m_items[size_t(index)].get() : nullptr;
}

TaskPanelItem* TaskPanelGroup::findItem(qint32 id) const {
  for (const auto& i : m_items)
    if (i->id() == id) return i.get();
  return nullptr;
}

// ---- the panel

TaskPanel::TaskPanel(QObject* parent) : QObject(parent) {}
TaskPanel::~TaskPanel() = default;

TaskPanelGroup& TaskPanel::addGroup(qint32 id, const QString& caption) {
  m_groups.push_back(std::make_unique<TaskPanelGroup>(this, id, caption));
  TaskPanelGroup& added = *m_groups.back();
  reposition();
  return added;
}

TaskPanelGroup* TaskPanel::group(int index) const {
  return index >= 0 && index < groupCount() ? m_groups[size_t(index)].get() : nullptr;
}

TaskPanelGroup* TaskPanel::findGroup(qint32 id) const {
  for (const auto& g : m_groups)
    if (g->id() == id) return g.get();
  return nullptr;
}

// Destroys the groups and items, so pointers and references to them end here. While the redraw
// lock is on the view keeps its old widgets until the unlock, so their handlers must look the
// group up again and accept nullptr.
void TaskPanel::clear() {
  m_groups.clear();
  reposition();
}

void TaskPanel::move(int left, int top, int width, int height) {
  m_geometry = QRect(left, top, qMax(0, width), qMax(0, height));
  // Sent before the layout so that a view can take the new size and report its viewport width
  // first; reposition() then works with that width.
  emit geometryChanged();
  reposition();
}

void TaskPanel::setMetrics(const TaskPanelMetrics& metrics) {
  m_metrics = metrics;
  reposition();
}

int TaskPanel::contentWidth() const {
  if (m_clientWidth > 0) return m_clientWidth;
  if (m_geometry.width() > 0) return m_geometry.width();
  return kTaskPanelDefaultWidth;
}

void TaskPanel::setClientWidth(int width) {
  // Ends the loop between panel and view: a layout may bring in a scroll bar, which narrows the
  // viewport, which the view reports here.
  if (width == m_clientWidth) return;
  m_clientWidth = width;
  reposition();
}

void TaskPanel::setRedrawLocked(bool locked) {
  if (locked == m_redrawLocked) return;
  // The lock is a flag, not a count: one unlock ends it however often it was set. The unlock lays
  // out only if a layout was asked for meanwhile.
  m_redrawLocked = locked;
  if (!locked && m_layoutPending) reposition();
}

ImageManagerIcons* TaskPanel::icons() const { return qobject_cast<ImageManagerIcons*>(m_icons.data()); }

void TaskPanel::setIcons(ImageManagerIcons* icons) {
  m_icons = icons;
  emit changed();
  reposition();
}

void TaskPanel::setGroupBackColor(const QColor& color) {
  m_groupBackColor = color;
  // Colours move nothing, but layoutChanged is what makes the view read them again.
  reposition();
}

void TaskPanel::setItemTextColor(const QColor& color) {
  m_itemTextColor = color;
  reposition();
}

void TaskPanel::clickItem(TaskPanelItem* item) {
  if (!item || !item->enabled() || !item->group()->enabled()) return;
  emit itemClicked(item);
}

void TaskPanel::activateGroup(TaskPanelGroup* group) {
  if (group) emit groupActivated(group);
}

void TaskPanel::pressKey(int virtualKey, int shiftState) { emit keyDown(virtualKey, shiftState); }

void TaskPanel::reposition() {
  if (m_redrawLocked) {
    m_layoutPending = true;
    return;
  }
  m_layoutPending = false;
  const TaskPanelMetrics& m = m_metrics;
  // With the default metrics and a content width of 240, width is 224 and inner 212. One open
  // group of two text items gets its caption at y 8, its items at 6 and 28 inside the body, a body
  // height of 46 + 6 = 52, a group height of 25 + 52 = 77 and a content height of 8 + 77 + 8 = 93.
  const int width = qMax(0, contentWidth() - 2 * m.margin);
  const int inner = qMax(0, width - 2 * m.bodyPadding);
  int y = m.margin;
  for (const auto& g : m_groups) {
    if (!g->m_visible) {
      g->m_rect = g->m_captionRect = g->m_bodyRect = QRect();
      for (const auto& i : g->m_items) i->m_rect = QRect();
      continue;
    }
    const int top = y;
    g->m_captionRect = QRect(m.margin, y, width, m.captionHeight);
    y += m.captionHeight;
    if (g->expanded()) {
      // Counts from the top of the body, not of the content, since the item widgets are children
      // of the body.
      int iy = m.bodyPadding;
      bool any = false;
      for (const auto& i : g->m_items) {
        if (!i->m_visible) {
          i->m_rect = QRect();
          continue;
        }
        // Spacing goes only between shown items; testing the index instead would leave a gap when
        // the first item is hidden.
        if (any) iy += m.itemSpacing;
        int h = m.textItemHeight;
        if (i->m_type == TaskPanelItemType::Control) {
          h = i->m_control ? i->m_control->height() : 0;
          if (i->m_control) i->m_control->resize(inner, h);
        }
        i->m_rect = QRect(m.bodyPadding, iy, inner, h);
        iy += h;
        any = true;
      }
      const int bodyHeight = iy + m.bodyPadding;
      g->m_bodyRect = QRect(m.margin, y, width, bodyHeight);
      y += bodyHeight;
    } else {
      g->m_bodyRect = QRect();
      for (const auto& i : g->m_items) i->m_rect = QRect();
    }
    g->m_rect = QRect(m.margin, top, width, y - top);
    y += m.margin;
  }
  m_contentHeight = y;
  emit layoutChanged();
}

// ---- the view

struct TaskPanelView::Shown {
  QPushButton* caption = nullptr;
  QWidget* body = nullptr;
  std::vector<QWidget*> items;  // one per item: a label, or the hosted control
};

TaskPanelView::TaskPanelView(TaskPanel* panel, QWidget* parent) : QScrollArea(parent), m_panel(panel) {
  setObjectName(QStringLiteral("TaskPanelView"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(false);
  m_content = new QWidget;
  m_content->setObjectName(QStringLiteral("TaskPanelContent"));
  m_content->setAutoFillBackground(true);
  QPalette pal = m_content->palette();
  pal.setColor(QPalette::Window, QColor(0xD6, 0xDF, 0xF7));
  m_content->setPalette(pal);
  setWidget(m_content);
  connect(panel, &TaskPanel::layoutChanged, this, &TaskPanelView::applyLayout);
  connect(panel, &TaskPanel::geometryChanged, this, &TaskPanelView::followGeometry);
  if (!panel->geometry().isEmpty()) followGeometry();
  // Lays out, and so calls applyLayout(), if the width is new. The call after it covers an
  // unchanged width and a locked panel, where no layoutChanged comes.
  panel->setClientWidth(viewport()->width());
  applyLayout();
}

TaskPanelView::~TaskPanelView() {
  // Hosted controls belong to their owners: hand them back before the content goes.
  for (const auto& s : m_shown)
    for (QWidget* w : s->items)
      if (w && w->parentWidget() == s->body && !ownedByView(w)) w->setParent(nullptr);
}

QWidget* TaskPanelView::captionWidget(int groupIndex) const {
  return groupIndex >= 0 && groupIndex < int(m_shown.size()) ? m_shown[size_t(groupIndex)]->caption : nullptr;
}

void TaskPanelView::resizeEvent(QResizeEvent* event) {
  // Goes first, because the base class may show or hide the vertical scroll bar and thereby change
  // the viewport width read next.
  QScrollArea::resizeEvent(event);
  if (m_panel) m_panel->setClientWidth(viewport()->width());
}

void TaskPanelView::keyPressEvent(QKeyEvent* event) {
  if (m_panel) {
    int shift = 0;
    if (event->modifiers() & Qt::ShiftModifier) shift |= 1;
    if (event->modifiers() & Qt::ControlModifier) shift |= 2;
    if (event->modifiers() & Qt::AltModifier) shift |= 4;
    // 0 stands for a key without a virtual code, which raises nothing. Ctrl and Shift together
    // give shift 3. Keys other than the menu key go on to the scroll area, so the arrows still
    // scroll.
    const int vk = virtualKeyFromQtKey(event->key());
    if (vk) {
      m_panel->pressKey(vk, shift);
      if (event->key() == Qt::Key_Menu) return;
    }
  }
  QScrollArea::keyPressEvent(event);
}

bool TaskPanelView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && m_panel) {
    // rebuild() sets this property on the group bodies. A press on a text label arrives here too,
    // as QLabel leaves it to its parent; a control that accepts the press keeps it. The base call
    // must stay, because QScrollArea watches its content widget through this same function.
    const QVariant index = watched->property("qxTaskPanelGroupIndex");
    if (index.isValid())
      if (TaskPanelGroup* group = m_panel->group(index.toInt()); group && group->enabled()) m_panel->activateGroup(group);
  }
  return QScrollArea::eventFilter(watched, event);
}

void TaskPanelView::followGeometry() {
  if (!m_panel || m_applying) return;
  const QRect g = m_panel->geometry();
  setGeometry(g);
  // Qt holds back the resize event of a widget not yet shown, so the width is reported here and
  // not left to resizeEvent().
  m_panel->setClientWidth(viewport()->width());
}

// The widgets match the model's groups and items one for one; made again when they do not.
void TaskPanelView::rebuild() {
  // Compares the shape only: counts, item kinds and hosted pointers. A new caption or colour keeps
  // the widgets, and groups cleared and refilled alike under the redraw lock take over the old
  // ones, which works because the handlers find groups by index.
  bool same = int(m_shown.size()) == m_panel->groupCount();
  for (int g = 0; same && g < m_panel->groupCount(); ++g) {
    const TaskPanelGroup* group = m_panel->group(g);
    same = int(m_shown[size_t(g)]->items.size()) == group->itemCount();
    for (int i = 0; same && i < group->itemCount(); ++i) {
      const TaskPanelItem* item = group->item(i);
      QWidget* w = m_shown[size_t(g)]->items[size_t(i)];
      same = item->type() == TaskPanelItemType::Control ? w == item->control()
             : item->type() == TaskPanelItemType::Link ? ownedByView(w) && qobject_cast<QToolButton*>(w)
                                                        : ownedByView(w) && qobject_cast<QLabel*>(w);
    }
  }
  if (same) return;
  for (const auto& s : m_shown) {
    // Deleting a body deletes its children, so the owner's controls must be moved out of it first.
    for (QWidget* w : s->items)
      if (w && !ownedByView(w)) w->setParent(m_content), w->hide();
    delete s->caption;
    delete s->body;
  }
  m_shown.clear();
  for (int g = 0; g < m_panel->groupCount(); ++g) {
    TaskPanelGroup* group = m_panel->group(g);
    auto shown = std::make_unique<Shown>();
    shown->caption = new QPushButton(m_content);
    shown->caption->setObjectName(QStringLiteral("TaskPanelGroup%1").arg(g));
    shown->caption->setFlat(true);
    QFont bold = shown->caption->font();
    bold.setBold(true);
    shown->caption->setFont(bold);
    shown->caption->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding-left:6px;"
                                                 "background:#3D5A9E;color:white;border:none}"
                                                 "QPushButton:disabled{background:#8E9CBE;color:#D8DDE8}"));
    // The handlers keep a guarded pointer and indexes instead of a group pointer, since groups can
    // be replaced while the widgets stay.
    const QPointer<TaskPanel> panel = m_panel;
    connect(shown->caption, &QPushButton::clicked, this, [panel, g] {
      if (!panel) return;
      TaskPanelGroup* clicked = panel->group(g);
      if (!clicked || !clicked->enabled()) return;
      panel->activateGroup(clicked);
      // The owner may have rebuilt the panel on the notification.
      if (!panel || panel->group(g) != clicked || !clicked->canCollapse()) return;
      // Changed before the two signals go out, so listeners read the new state and, unless redraw
      // is locked, the new rectangles.
      clicked->setExpanded(!clicked->expanded());
      emit panel->groupExpandedChanged(clicked);
      emit panel->groupNotified(clicked, kNotifyExpanded, clicked->expanded() ? 1 : 0);
    });
    shown->body = new QWidget(m_content);
    shown->body->installEventFilter(this);
    shown->body->setProperty("qxTaskPanelGroupIndex", g);
    shown->body->setObjectName(QStringLiteral("TaskPanelBody%1").arg(g));
    shown->body->setAutoFillBackground(true);
    for (int i = 0; i < group->itemCount(); ++i) {
      TaskPanelItem* item = group->item(i);
      QWidget* w = nullptr;
      if (item->type() == TaskPanelItemType::Control) {
        w = item->control();
        if (w) w->setParent(shown->body);
      } else if (item->type() == TaskPanelItemType::Link) {
        auto* link = new QToolButton(shown->body);
        link->setObjectName(QStringLiteral("TaskPanelLink%1_%2").arg(g).arg(i));
        link->setAutoRaise(true);
        link->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        link->setCursor(Qt::PointingHandCursor);
        link->setIconSize(QSize(kLinkIconSize, kLinkIconSize));
        connect(link, &QToolButton::clicked, this, [panel, g, i] {
          if (!panel) return;
          TaskPanelGroup* group = panel->group(g);
          if (!group) return;
          panel->activateGroup(group);
          // Activation may have led the owner to clear the panel, so the group is looked up again;
          // clickItem() ignores a missing item.
          if (panel && panel->group(g) == group) panel->clickItem(group->item(i));
        });
        w = link;
      } else {
        auto* label = new QLabel(shown->body);
        // Otherwise QLabel would guess the format and could render markup in a caption instead of
        // showing it.
        label->setTextFormat(Qt::PlainText);
        w = label;
      }
      // Hosted controls stay unmarked, so applyLayout() does not put an item's text or colours on
      // a QLabel or QToolButton of the owner's.
      if (item->type() != TaskPanelItemType::Control) w->setProperty(kOwnedProperty, true);
      shown->items.push_back(w);
    }
    m_shown.push_back(std::move(shown));
  }
}

void TaskPanelView::applyLayout() {
  if (!m_panel || m_applying) return;
  m_applying = true;
  rebuild();
  m_content->resize(m_panel->contentWidth(), qMax(m_panel->contentHeight(), viewport()->height()));
  for (int g = 0; g < int(m_shown.size()); ++g) {
    const TaskPanelGroup* group = m_panel->group(g);
    Shown& s = *m_shown[size_t(g)];
    s.caption->setVisible(group->visible());
    s.caption->setEnabled(group->enabled());
    s.caption->setGeometry(group->captionRect());
    QFont captionFont = s.caption->font();
    captionFont.setUnderline(group->marked());
    s.caption->setFont(captionFont);
    s.caption->setText(group->canCollapse()
                           ? QStringLiteral("%1  %2").arg(group->expanded() ? QChar(0x25B4) : QChar(0x25BE), group->caption())
                           : group->caption());
    const bool bodyShown = group->visible() && group->expanded();
    s.body->setGeometry(group->bodyRect());
    s.body->setEnabled(group->enabled());
    s.body->setVisible(bodyShown);
    QColor back = m_panel->groupBackColor();
    const QColor linkColor = m_panel->itemTextColor().isValid() ? m_panel->itemTextColor() : QColor(0x21, 0x5D, 0xC6);
    for (int i = 0; i < group->itemCount(); ++i) {
      const TaskPanelItem* item = group->item(i);
      QWidget* w = s.items[size_t(i)];
      // The first item's colour paints the whole body, even if that item is hidden; without items
      // it is the panel's group colour.
      if (i == 0) back = item->backColor();
      if (!w) continue;
      // A hosted control keeps its own enabled state (its owner's); the group's reaches it
      // through the body.
      if (auto* label = qobject_cast<QLabel*>(w); label && ownedByView(w)) {
        label->setText(item->caption());
        label->setEnabled(item->enabled());
        QPalette lp = label->palette();
        // The label keeps its palette between layouts, so an unset colour has to be put back to
        // the body's own text colour.
        if (m_panel->itemTextColor().isValid()) lp.setColor(QPalette::WindowText, m_panel->itemTextColor());
        else lp.setColor(QPalette::WindowText, s.body->palette().color(QPalette::WindowText));
        label->setPalette(lp);
      } else if (auto* link = qobject_cast<QToolButton*>(w); link && ownedByView(w)) {
        link->setText(item->caption());
        link->setToolTip(item->tooltip());
        link->setEnabled(item->enabled());
        const ImageManagerIcons* icons = m_panel->icons();
        link->setIcon(icons && item->iconIndex() ? icons->icon(item->iconIndex(), kLinkIconSize) : QIcon());
        QPalette lp = link->palette();
        lp.setColor(QPalette::ButtonText, linkColor);
        link->setPalette(lp);
      }
      // A hidden item keeps its size (a hosted control's height is its item's height).
      const bool shown = bodyShown && item->visible();
      if (shown) w->setGeometry(item->rect());
      w->setVisible(shown);
    }
    QPalette pal = s.body->palette();
    pal.setColor(QPalette::Window, back);
    s.body->setPalette(pal);
  }
  // Any return added above must clear this flag too, or the view would ignore later layouts.
  m_applying = false;
}

}  // namespace qx::ui

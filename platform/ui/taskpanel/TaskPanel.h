#pragma once
// The task panel: a vertical stack of captioned groups, each a list of items, that a view shows
// as collapsible sections in a scroll area. The model (TaskPanel, TaskPanelGroup,
// TaskPanelItem) holds every state and lays itself out, in pixels, without a view; the view
// (TaskPanelView) only shows the model's layout and turns clicks on group captions into
// changes of the model.
//
//   qx::ui::TaskPanel panel;
//   qx::ui::TaskPanelGroup& g = panel.addGroup(0, "Search");
//   g.addItem(0, "Name:", qx::ui::TaskPanelItemType::Text);
//   g.addControlItem(0, txtName);          // the view hosts the widget
//   panel.reposition();                    // lays the groups out again
//   auto* view = new qx::ui::TaskPanelView(&panel, form);
//
// Groups are found by their id (the first group of that id); items by position. A hidden group
// takes no room; a collapsed group shows only its caption; a disabled group shows its caption
// and items greyed and ignores clicks. A group that cannot collapse has no expand button and
// stays open.
//
// Link items are clickable: the view raises itemClicked with the item. A press in a group (its
// caption or body) raises groupActivated; an expand or collapse by the user raises
// groupExpandedChanged and then groupNotified. Keys pressed in the view raise keyDown with the
// virtual-key code and the shift state (1 Shift, 2 Ctrl, 4 Alt). While the redraw lock is on,
// the panel does not lay itself out; switching it off lays out once.
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <vector>

namespace qx::ui {

class TaskPanel;
class TaskPanelGroup;
class ImageManagerIcons;

// Item kinds, by their numbers in the forms: 1 a clickable link, 2 plain text, 3 an item that
// hosts a control.
enum class TaskPanelItemType : int { Link = 1, Text = 2, Control = 3 };

class TaskPanelItem {
 public:
  TaskPanelItem(TaskPanelGroup* group, qint32 id, const QString& caption, TaskPanelItemType type);

  qint32 id() const { return m_id; }
  TaskPanelItemType type() const { return m_type; }
  TaskPanelGroup* group() const { return m_group; }
  QString caption() const { return m_caption; }
  void setCaption(const QString& caption);
  // The colour the item is painted on; a hosted control usually takes it.
  // Unset, it is the panel's group back colour.
  QColor backColor() const;
  void setBackColor(const QColor& color);
  // The icon's id in the panel's icons (0: none) and the tooltip; shown on link items.
  qint32 iconIndex() const { return m_iconIndex; }
  void setIconIndex(qint32 id);
  QString tooltip() const { return m_tooltip; }
  void setTooltip(const QString& tooltip);
  bool visible() const { return m_visible; }
  void setVisible(bool visible);
  bool enabled() const { return m_enabled; }
  void setEnabled(bool enabled);
  // The hosted control (control items only); the item's height follows the control's.
  QWidget* control() const { return m_control; }
  void setControl(QWidget* control);
  // A value the item's owner keeps with it.
  QVariant tag() const { return m_tag; }
  void setTag(const QVariant& tag) { m_tag = tag; }
  // The place the last layout gave the item, inside its group's body; empty while not shown.
  QRect rect() const { return m_rect; }

 private:
  friend class TaskPanel;
  friend class TaskPanelGroup;
  void changed();

  TaskPanelGroup* m_group;
  qint32 m_id;
  QString m_caption;
  TaskPanelItemType m_type;
  QColor m_backColor;
  qint32 m_iconIndex = 0;
  QString m_tooltip;
  bool m_visible = true;
  bool m_enabled = true;
  QPointer<QWidget> m_control;
  QVariant m_tag;
  QRect m_rect;
};

class TaskPanelGroup {
 public:
  TaskPanelGroup(TaskPanel* panel, qint32 id, const QString& caption);

  qint32 id() const { return m_id; }
  TaskPanel* panel() const { return m_panel; }
  QString caption() const { return m_caption; }
  void setCaption(const QString& caption);
  bool enabled() const { return m_enabled; }
  void setEnabled(bool enabled);
  bool visible() const { return m_visible; }
  void setVisible(bool visible);
  // A group that cannot collapse always reads expanded.
  bool expanded() const { return m_expanded || !m_canCollapse; }
  void setExpanded(bool expanded);
  bool canCollapse() const { return m_canCollapse; }
  void setCanCollapse(bool canCollapse);
  // A value the group's owner keeps with it.
  QVariant tag() const { return m_tag; }
  void setTag(const QVariant& tag) { m_tag = tag; }
  // The current-group mark: the group the user works in (the view shows its caption marked).
  bool marked() const { return m_marked; }
  void setMarked(bool marked);

  TaskPanelItem& addItem(qint32 id, const QString& caption, TaskPanelItemType type);
  // A control item hosting the widget (the view takes it in when it shows the group).
  TaskPanelItem& addControlItem(qint32 id, QWidget* control, const QString& caption = {});
  int itemCount() const { return int(m_items.size()); }
  // Position 0 .. itemCount() - 1; nullptr outside.
  TaskPanelItem* item(int index) const;
  // The first item of that id, or nullptr.
  TaskPanelItem* findItem(qint32 id) const;

  // The last layout: the whole group (caption and body) in the panel's content, the caption
  // bar, and the body (empty while collapsed); all empty while hidden.
  QRect rect() const { return m_rect; }
  QRect captionRect() const { return m_captionRect; }
  QRect bodyRect() const { return m_bodyRect; }

 private:
  friend class TaskPanel;
  friend class TaskPanelItem;
  void changed();

  TaskPanel* m_panel;
  qint32 m_id;
  QString m_caption;
  bool m_enabled = true;
  bool m_visible = true;
  bool m_expanded = true;
  bool m_canCollapse = true;
  bool m_marked = false;
  QVariant m_tag;
  std::vector<std::unique_ptr<TaskPanelItem>> m_items;
  QRect m_rect, m_captionRect, m_bodyRect;
};

// Sizes of the layout in pixels.
struct TaskPanelMetrics {
  int margin = 8;         // around the groups, and between two groups
  int captionHeight = 25;
  int bodyPadding = 6;    // inside a group's body, around its items
  int itemSpacing = 4;
  int textItemHeight = 18;
};

class TaskPanel : public QObject {
  Q_OBJECT

 public:
  explicit TaskPanel(QObject* parent = nullptr);
  ~TaskPanel() override;

  // Appends a group; ids need not be unique (findGroup answers the first).
  TaskPanelGroup& addGroup(qint32 id, const QString& caption);
  int groupCount() const { return int(m_groups.size()); }
  TaskPanelGroup* group(int index) const;
  TaskPanelGroup* findGroup(qint32 id) const;
  // Removes every group (hosted controls stay with their owners).
  void clear();

  // The panel's place in its parent (the view follows it).
  void move(int left, int top, int width, int height);
  QRect geometry() const { return m_geometry; }

  const TaskPanelMetrics& metrics() const { return m_metrics; }
  void setMetrics(const TaskPanelMetrics& metrics);

  // Lays the groups out again for the panel's width: the visible groups from the top, each
  // its caption and, while expanded, its visible items one below the other, text items one
  // line high, control items as high as their control and as wide as the body. Hosted
  // controls are resized to the width; their heights are kept. Emits layoutChanged.
  void reposition();
  // The height the last layout needs (the content of the scroll area).
  int contentHeight() const { return m_contentHeight; }
  // The content's width used by the layout: the client width a view gave, else the panel's
  // width, else a default.
  int contentWidth() const;
  void setClientWidth(int width);

  // While on, changes are kept and laid out once when it is switched off.
  bool redrawLocked() const { return m_redrawLocked; }
  void setRedrawLocked(bool locked);

  // The icons link items show (the owner's image manager keeps them).
  ImageManagerIcons* icons() const;
  void setIcons(ImageManagerIcons* icons);
  // The back colour of the groups' bodies, and the colour of item texts (unset: the view's).
  QColor groupBackColor() const { return m_groupBackColor; }
  void setGroupBackColor(const QColor& color);
  QColor itemTextColor() const { return m_itemTextColor; }
  void setItemTextColor(const QColor& color);
  // A whole number the owner keeps with the panel; clearing the panel keeps it.
  qint32 stateValue() const { return m_stateValue; }
  void setStateValue(qint32 value) { m_stateValue = value; }

  // Raised by the view; public so that an owner's own controls may raise them alike.
  void clickItem(TaskPanelItem* item);
  void activateGroup(TaskPanelGroup* group);
  void pressKey(int virtualKey, int shiftState);

 signals:
  // Any state of a group or item changed (the view shows it; reposition is the owner's call).
  void changed();
  void layoutChanged();
  void geometryChanged();
  // A click on a group's expand button, after the group's state changed.
  void groupExpandedChanged(qx::ui::TaskPanelGroup* group);
  // The same change with what changed: notification 1 (expanded) and the new state (1 or 0).
  void groupNotified(qx::ui::TaskPanelGroup* group, int notification, int value);
  // A click on an enabled link item of an enabled group.
  void itemClicked(qx::ui::TaskPanelItem* item);
  // A press in a group (caption or body).
  void groupActivated(qx::ui::TaskPanelGroup* group);
  void keyDown(int virtualKey, int shiftState);
 private:
  friend class TaskPanelGroup;
  friend class TaskPanelItem;
  std::vector<std::unique_ptr<TaskPanelGroup>> m_groups;
  QRect m_geometry;
  TaskPanelMetrics m_metrics;
  int m_contentHeight = 0;
  int m_clientWidth = 0;
  bool m_redrawLocked = false;
  bool m_layoutPending = false;
  QPointer<QObject> m_icons;
  QColor m_groupBackColor{Qt::white};
  QColor m_itemTextColor;
  qint32 m_stateValue = 0;
};

// The Qt view of a task panel: a scroll area over the model's layout. It hosts the control
// items' widgets, shows captions and text items, and expands or collapses a group when its
// caption is clicked (unless the group is disabled or cannot collapse).
class TaskPanelView : public QScrollArea {
  Q_OBJECT

 public:
  TaskPanelView(TaskPanel* panel, QWidget* parent = nullptr);
  ~TaskPanelView() override;
  TaskPanel* panel() const { return m_panel; }
  // The caption button of the group at that position (tests click it).
  QWidget* captionWidget(int groupIndex) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  void applyLayout();
  void followGeometry();

  QPointer<TaskPanel> m_panel;
  QWidget* m_content;
  struct Shown;
  std::vector<std::unique_ptr<Shown>> m_shown;
  bool m_applying = false;
};

}  // namespace qx::ui

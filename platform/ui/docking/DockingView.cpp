/*
 * Shows a docking control's layout in a QMainWindow and reports what the user does there back to
 * the control. Changes arriving through dockingChanged are gathered by schedule() into one sync(),
 * which brings hosted windows, group docks, their placement, the side bars and the slide-out panel
 * up to date, in that order. User actions travel the other way, from Qt signals and events to the
 * control's user methods. m_syncing keeps signals raised by sync's own work from passing as user
 * actions. Docks are found by group serial, and each pane has a container widget that moves
 * between tab page, slide-out panel and hidden store.
 */
#include "platform/ui/docking/DockingView.h"

#include "platform/gfx/ShownText.h"

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace qx::ui {

namespace {

// Dynamic property names: the first leads from a control to its view, the second from a dock
// widget to the serial of its group.
const char* const kViewProperty = "qxDockingView";
const char* const kSerialProperty = "qxDockGroup";

Qt::DockWidgetArea areaOf(DockSide side) {
  switch (side) {
    case DockSide::Left: return Qt::LeftDockWidgetArea;
    case DockSide::Right: return Qt::RightDockWidgetArea;
    case DockSide::Top: return Qt::TopDockWidgetArea;
    case DockSide::Bottom: return Qt::BottomDockWidgetArea;
  }
  return Qt::LeftDockWidgetArea;
}

// Returns false and leaves side untouched for anything but one of the four areas, so callers read
// side only after a true result.
bool sideOf(Qt::DockWidgetArea area, DockSide& side) {
  switch (area) {
    case Qt::LeftDockWidgetArea: side = DockSide::Left; return true;
    case Qt::RightDockWidgetArea: side = DockSide::Right; return true;
    case Qt::TopDockWidgetArea: side = DockSide::Top; return true;
    case Qt::BottomDockWidgetArea: side = DockSide::Bottom; return true;
    default: return false;
  }
}

// Whether the pane gets a tab in its group's dock; an open auto-hidden pane appears in a side bar
// instead.
bool shownInGroup(const DockingPane* p) { return !p->Closed() && !p->AutoHidden(); }

bool groupShown(const DockNode* group) {
  for (const DockingPane* p : group->panes)
    if (shownInGroup(p)) return true;
  return false;
}

// The size of what a node shows: DockNode::extent over the shown groups only.
QSize shownExtent(const DockNode* node) {
  // A group with no shown tab counts as 0x0, so its neighbours share the room it would take.
  if (!node->split) return groupShown(node) ? node->size : QSize(0, 0);
  QSize total(0, 0);
  for (const auto& child : node->children) {
    const QSize s = shownExtent(child.get());
    if (node->orientation == Qt::Horizontal)
      total = QSize(total.width() + s.width(), std::max(total.height(), s.height()));
    else
      total = QSize(std::max(total.width(), s.width()), total.height() + s.height());
  }
  return total;
}

// The rectangles of a floating frame's groups: the frame divided as its splits say, among
// the groups that show something.
void divide(const DockNode* node, const QRect& rect, QHash<const DockNode*, QRect>& out) {
  if (!node->split) {
    // A group that is itself the frame's top node gets the full rectangle even when it shows
    // nothing; placeFloating filters that case.
    out.insert(node, rect);
    return;
  }
  const bool across = node->orientation == Qt::Horizontal;
  auto along = [across](const QSize& s) { return across ? s.width() : s.height(); };
  // Preferred sizes act as proportions: widths 200 and 100 in a frame 600 wide give 400 and 200.
  const int total = along(shownExtent(node));
  const int length = across ? rect.width() : rect.height();
  int pos = 0;
  int remaining = 0;
  for (const auto& c : node->children)
    if (along(shownExtent(c.get())) > 0) ++remaining;
  for (const auto& c : node->children) {
    const int share = along(shownExtent(c.get()));
    // Hidden children get no rectangle, and a total of 0 never reaches the division.
    if (share <= 0 || total <= 0) continue;
    // The last shown child takes what is left, so rounding leaves no gap: three equal shares of
    // 200 pixels become 66, 66 and 68.
    const int size = --remaining == 0 ? length - pos : length * share / total;
    divide(c.get(), across ? QRect(rect.left() + pos, rect.top(), size, rect.height())
                           : QRect(rect.left(), rect.top() + pos, rect.width(), size),
           out);
    pos += size;
  }
}

}  // namespace

// The title bar of a dock widget or of the slide-out panel: icon, title and the buttons to
// auto-hide (or dock back), float and close. Mouse presses elsewhere go to the dock widget,
// which drags and floats it as usual.
class DockTitleBar : public QWidget {
 public:
  // A callback may be empty; its button then does nothing when clicked.
  DockTitleBar(QWidget* parent, std::function<void()> pin, std::function<void()> floatIt, std::function<void()> close)
      : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 2, 2);
    row->setSpacing(2);
    m_icon = new QLabel(this);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    // A caption takes the room the bar has and is cut to it: a long one (a pane names the
    // item it shows) never widens the pane or the window.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setMinimumWidth(0);
    // The label is watched rather than the bar, because its width also changes when the icon or a
    // button appears or goes.
    m_title->installEventFilter(this);
    row->addWidget(m_icon);
    row->addWidget(m_title, 1);
    m_pin = button(QStyle::SP_TitleBarMinButton, std::move(pin));
    m_float = button(QStyle::SP_TitleBarNormalButton, std::move(floatIt));
    m_close = button(QStyle::SP_TitleBarCloseButton, std::move(close));
    row->addWidget(m_pin);
    row->addWidget(m_float);
    row->addWidget(m_close);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Midlight);
  }

  // Fills the bar and chooses its buttons, but does not make the bar itself visible. The name
  // hides QWidget::show(), which is therefore reached through a QWidget pointer.
  void show(const QString& title, const QIcon& icon, bool pin, bool canFloat, bool close) {
    // Kept uncut, so a bar that grows wider can show more of the title again.
    m_fullTitle = title;
    fitTitle();
    m_icon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(16, 16));
    m_icon->setVisible(!icon.isNull());
    m_pin->setVisible(pin);
    m_float->setVisible(canFloat);
    m_close->setVisible(close);
  }
  QString title() const { return m_fullTitle; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The label already has its new width when the event arrives. The event is only observed and
    // still goes on to the label.
    if (watched == m_title && event->type() == QEvent::Resize) fitTitle();
    return QWidget::eventFilter(watched, event);
  }

 private:
  void fitTitle() {
    m_title->setText(qx::gfx::elidedText(m_fullTitle, m_title->fontMetrics(), m_title->width()));
    // The tool tip appears only when the title was cut, and carries the full text.
    m_title->setToolTip(m_title->text() == m_fullTitle ? QString() : qx::gfx::toolTipText(m_fullTitle));
  }

  QToolButton* button(QStyle::StandardPixmap pixmap, std::function<void()> action) {
    auto* b = new QToolButton(this);
    b->setAutoRaise(true);
    b->setIcon(style()->standardIcon(pixmap));
    b->setIconSize(QSize(12, 12));
    QObject::connect(b, &QToolButton::clicked, this, [a = std::move(action)] {
      if (a) a();
    });
    return b;
  }

  QString m_fullTitle;
  QLabel* m_icon;
  QLabel* m_title;
  QToolButton* m_pin;
  QToolButton* m_float;
  QToolButton* m_close;
};

DockingView::DockingView(DockingControl* control, QMainWindow* window)
    : QObject(window), m_control(control), m_window(window) {
  // From here on the control calls this view; the destructor takes the registration back.
  control->setObserver(this);
  // Stored as a plain QObject pointer, which of() casts back.
  control->setProperty(kViewProperty, QVariant::fromValue(static_cast<QObject*>(this)));
  // Nested docks let one area hold splits in both directions. Tabbed docks are left off, because
  // the tabs come from each group's own tab widget.
  window->setDockOptions(QMainWindow::AllowNestedDocks | QMainWindow::AnimatedDocks);
  // Parent for containers that neither a tab nor the slide-out panel shows, so their hosted
  // windows live on out of sight.
  m_store = new QWidget(window);
  m_store->setObjectName(QStringLiteral("qxDockStore"));
  m_store->hide();

  // Both tables are indexed by the numbers of DockSide and must keep its order: Left, Right, Top,
  // Bottom.
  static const QTabBar::Shape shapes[4] = {QTabBar::RoundedWest, QTabBar::RoundedEast, QTabBar::RoundedNorth,
                                           QTabBar::RoundedSouth};
  static const Qt::ToolBarArea areas[4] = {Qt::LeftToolBarArea, Qt::RightToolBarArea, Qt::TopToolBarArea,
                                           Qt::BottomToolBarArea};
  for (int s = 0; s < 4; ++s) {
    auto* bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("qxDockSideBar%1").arg(s));
    bar->setMovable(false);
    bar->setFloatable(false);
    // Keeps the bar out of the main window's context menu; its visibility follows the auto-hidden
    // panes alone.
    bar->toggleViewAction()->setVisible(false);
    auto* tabs = new QTabBar(bar);
    tabs->setShape(shapes[s]);
    tabs->setDrawBase(false);
    tabs->setElideMode(Qt::ElideRight);
    tabs->setExpanding(false);
    bar->addWidget(tabs);
    window->addToolBar(areas[s], bar);
    bar->hide();
    // tabBarClicked also reports a click on the current tab, which is how a second click slides
    // the pane back in; currentChanged would stay silent. The index is -1 for a click beside the
    // tabs.
    connect(tabs, &QTabBar::tabBarClicked, this, [this, s](int index) {
      if (m_syncing || !m_control || index < 0 || index >= m_sidePanes[s].size()) return;
      auto* pane = const_cast<DockingPane*>(m_sidePanes[s].at(index));
      if (m_control->slidOutPane() == pane)
        m_control->userSlideIn();
      else
        m_control->userSelect(pane);
    });
    m_sideBars[s] = bar;
    m_sideTabs[s] = tabs;
  }

  // A child of the window outside its layout, so it can lie over the docks; updateSlideOut sets
  // its geometry.
  m_slide = new QFrame(window);
  m_slide->setObjectName(QStringLiteral("qxDockSlideOut"));
  m_slide->setFrameShape(QFrame::StyledPanel);
  m_slide->setFrameShadow(QFrame::Raised);
  m_slide->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(m_slide);
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);
  // The float callback is empty, and updateSlideOut keeps that button hidden.
  m_slideTitle = new DockTitleBar(
      m_slide,
      [this] {
        if (m_control && m_slidePane) m_control->userUnpin(const_cast<DockingPane*>(m_slidePane));
      },
      nullptr,
      [this] {
        if (m_control && m_slidePane) m_control->userClose(const_cast<DockingPane*>(m_slidePane));
      });
  column->addWidget(m_slideTitle);
  m_slide->hide();

  // The connection is kept so that stopFocusHandling can cut it before the panes go.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
    m_focusConnection =
        connect(app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
  // The first pass runs from the event loop, so panes added right after construction are part of
  // it.
  schedule();
}

DockingView::~DockingView() {
  // Focus changes while the panes and the window go must not reach this half-destroyed view.
  stopFocusHandling();
  if (m_control) {
    m_control->setObserver(nullptr);
    m_control->setProperty(kViewProperty, QVariant());
  }
  // Hosted windows belong to their owners: let them go.
  for (Host& h : m_hosts)
    if (h.hosted && h.container && h.hosted->parentWidget() == h.container) {
      // A window still in its container would be deleted along with it. One that was given another
      // parent meanwhile is left alone.
      h.hosted->hide();
      h.hosted->setParent(nullptr);
    }
}

// The view is a child of the window and goes with it, so callers keep only the control.
DockingControl* DockingView::install(QMainWindow* window) {
  auto* control = new DockingControl(window);
  new DockingView(control, window);
  return control;
}

DockingView* DockingView::of(const DockingControl* control) {
  return control ? qobject_cast<DockingView*>(control->property(kViewProperty).value<QObject*>()) : nullptr;
}

void DockingView::setIconProvider(std::function<QIcon(int)> provider) {
  // Icons are fetched while syncing, so tabs and captions drawn earlier need another pass.
  m_iconProvider = std::move(provider);
  schedule();
}

QIcon DockingView::icon(int iconId) const {
  // Id 0 means no icon, and the provider is not asked for it.
  return m_iconProvider && iconId != 0 ? m_iconProvider(iconId) : QIcon();
}

// Finds the dock of the pane's group, which may be showing another tab at the time. A dock that is
// hidden counts as none.
QDockWidget* DockingView::dockWidgetOf(const DockingPane* pane) const {
  if (!pane || !pane->group()) return nullptr;
  const auto it = m_docks.find(pane->group()->serial);
  return it == m_docks.end() || !it->dock || it->dock->isHidden() ? nullptr : it->dock.data();
}

QTabBar* DockingView::sideBar(DockSide side) const { return m_sideTabs[int(side)]; }

QWidget* DockingView::slideOutPanel() const { return m_slide; }

// --- observer ---

void DockingView::dockingChanged() { schedule(); }

// Runs at once, even with a mouse button down. A pass already scheduled still follows.
void DockingView::dockingRefresh() { sync(); }

void DockingView::dockingCapture() { capture(); }

void DockingView::dockingSizesSet() {
  if (m_syncing || !m_window || !m_control) return;
  // Groups not placed yet take their sizes when they are; the placed ones take them now.
  if (structure() != m_placed) return;
  for (const auto& f : m_control->layout().frames())
    if (!f->floating) {
      // A side's depth runs away from its edge: a width for Left and Right, a height for Top and
      // Bottom.
      const bool leftRight = f->side == DockSide::Left || f->side == DockSide::Right;
      applySizes(f->node.get(), leftRight ? Qt::Horizontal : Qt::Vertical, true);
    }
}

void DockingView::stopFocusHandling() {
  disconnect(m_focusConnection);
  // A raw pointer to a pane that may be about to be destroyed, so it is dropped together with the
  // connection.
  m_slidePane = nullptr;
}

void DockingView::dockingDestroyed() {
  // The control and its panes are going: no focus change may reach them any more. (The rest
  // not now: the control may be going with the window.)
  stopFocusHandling();
  m_control = nullptr;
  // The later pass finds no control, lets the hosted windows go and empties the window. If the
  // view is destroyed first, the timer dies with it.
  schedule();
}

void DockingView::schedule() {
  // Calls made before the pass has run collapse into one, so a burst of changes costs a single
  // sync.
  if (m_scheduled) return;
  m_scheduled = true;
  QTimer::singleShot(0, this, [this] {
    m_scheduled = false;
    // Never rebuild under a dock widget the user is dragging; try again once it is dropped.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
      // Stays set during the wait, so further calls do not start timers of their own. The button
      // is tested again every 50 ms until it is up.
      m_scheduled = true;
      QTimer::singleShot(50, this, [this] {
        m_scheduled = false;
        schedule();
      });
      return;
    }
    sync();
  });
}

// --- from the window back to the control ---

DockNode* DockingView::groupOf(const QObject* dock) const {
  if (!m_control || !dock) return nullptr;
  // An object without the property reads as 0, and serials start at 1, so foreign objects match no
  // group.
  const int serial = dock->property(kSerialProperty).toInt();
  for (DockNode* g : m_control->layout().groups())
    if (g->serial == serial) return g;
  return nullptr;
}

// The host table can hold panes destroyed since the last updateHosts, so a key is returned only if
// the control still lists it.
DockingPane* DockingView::paneOfContainer(const QWidget* container) const {
  if (!m_control) return nullptr;
  for (auto it = m_hosts.begin(); it != m_hosts.end(); ++it)
    if (it->container == container && m_control->panes().contains(it.key())) return const_cast<DockingPane*>(it.key());
  return nullptr;
}

// Hands the control the sizes and rectangles the user has left the docks with. sync calls it
// before it moves anything, so that they are read before its own changes disturb them.
void DockingView::capture() {
  // Docks in a window that is not visible have no measurements worth keeping.
  if (!m_control || !m_window || !m_window->isVisible()) return;
  for (auto it = m_docks.begin(); it != m_docks.end(); ++it) {
    QDockWidget* dock = it->dock;
    DockNode* group = dock && dock->isVisible() ? groupOf(dock) : nullptr;
    if (!group) continue;
    const DockFrame* frame = m_control->layout().frameOf(group);
    if (dock->isFloating() != frame->floating) continue;  // not yet shown as the control has it
    if (dock->isFloating())
      m_control->userMovedFloatingFrame(group, dock->geometry());
    else
      m_control->userResizedGroup(group, dock->size());
  }
}

bool DockingView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && m_control) {
    if (DockNode* group = groupOf(watched)) {
      // The dock widget stays; the control decides whether the shown pane closes.
      event->ignore();
      // The ignored event leaves the dock open. In a group of three tabs the request concerns only
      // the selected pane; the other two stay.
      if (group->selected) m_control->userClose(group->selected);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

// Climbs from the focused widget to the nearest slide-out panel or dock. parentWidget() also leads
// out of a dialog to its parent, so a dialog opened from a pane activates that pane.
void DockingView::focusChanged(QWidget* now) {
  if (m_syncing || !m_control || !now) return;
  for (QWidget* w = now; w; w = w->parentWidget()) {
    if (w == m_slide) {
      // The pane is looked up before use because m_slidePane is a raw pointer, and an active pane
      // is not selected again.
      if (m_slidePane && m_control->panes().contains(m_slidePane) && m_control->activePane() != m_slidePane)
        m_control->userSelect(const_cast<DockingPane*>(m_slidePane));
      return;
    }
    if (auto* dock = qobject_cast<QDockWidget*>(w)) {
      DockNode* group = groupOf(dock);
      // Only the shown tab can hold the focus, so the group's selected pane stands for the whole
      // dock.
      if (group && group->selected && m_control->activePane() != group->selected) m_control->userSelect(group->selected);
      return;
    }
  }
}

// --- from the control to the window ---

QWidget* DockingView::containerOf(const DockingPane* pane) {
  Host& h = m_hosts[pane];
  if (!h.container) {
    h.container = new QWidget(m_store);
    auto* box = new QVBoxLayout(h.container);
    box->setContentsMargins(0, 0, 0, 0);
  }
  return h.container;
}

// removeTab takes a page off the tabs but leaves it a child of the tab widget. Without the new
// parent it would be deleted with the dock.
void DockingView::parkContainer(QWidget* container) {
  if (container && container->parentWidget() != m_store) {
    container->hide();
    container->setParent(m_store);
  }
}

// Works in two passes, releasing first and hosting second, so a window handed from one pane to
// another has left its old container before the new one takes it.
void DockingView::updateHosts() {
  const QList<DockingPane*> panes = m_control ? m_control->panes() : QList<DockingPane*>();
  for (auto it = m_hosts.begin(); it != m_hosts.end();) {
    Host& h = *it;
    const bool alive = panes.contains(it.key());
    // The key may point to a destroyed pane, so it is only compared until it proves alive.
    QWidget* wanted = alive ? it.key()->window() : nullptr;
    // The parent test spares a window that its owner has already put elsewhere.
    if (h.hosted && h.hosted != wanted && h.container && h.hosted->parentWidget() == h.container) {
      h.hosted->hide();
      h.hosted->setParent(nullptr);
    }
    if (h.hosted != wanted) h.hosted = nullptr;
    if (!alive) {
      // Whatever window it held was detached above, so only the empty container is deleted.
      delete h.container.data();
      it = m_hosts.erase(it);
      continue;
    }
    ++it;
  }
  for (DockingPane* pane : panes) {
    // A pane without a window gets a container too, which gives its tab an empty page.
    QWidget* container = containerOf(pane);
    Host& h = m_hosts[pane];
    QWidget* wanted = pane->window();
    if (wanted && h.hosted != wanted) {
      // The Qt::Widget flag turns a former top-level window into an embedded child. Setting a
      // parent also hides the widget, hence the show() below.
      wanted->setParent(container, Qt::Widget);
      container->layout()->addWidget(wanted);
      wanted->show();
      h.hosted = wanted;
    }
  }
}

// Returns the group's dock and builds it the first time. A new dock has no pages and no place yet:
// updateGroupDock fills it and place() puts it in the window.
DockingView::GroupDock& DockingView::dockFor(DockNode* group) {
  GroupDock& d = m_docks[group->serial];
  if (d.dock) return d;
  const int serial = group->serial;
  auto* dock = new QDockWidget(m_window);
  dock->setObjectName(QStringLiteral("qxDockGroup%1").arg(serial));
  dock->setProperty(kSerialProperty, serial);
  d.tabs = new QTabWidget(dock);
  d.tabs->setTabPosition(QTabWidget::South);
  d.tabs->setElideMode(Qt::ElideRight);
  // A group with one shown pane has no tab bar; the caption names the pane.
  d.tabs->setTabBarAutoHide(true);
  d.tabs->setDocumentMode(true);
  dock->setWidget(d.tabs);
  // Callbacks keep the serial and look the group up anew, because the group or its table entry may
  // be gone when they run.
  auto selected = [this, serial]() -> DockingPane* {
    const auto it = m_docks.find(serial);
    DockNode* g = it == m_docks.end() ? nullptr : groupOf(it->dock);
    return g ? g->selected : nullptr;
  };
  d.title = new DockTitleBar(
      dock,
      [this, selected] {
        if (DockingPane* p = selected(); p && m_control) m_control->userPin(p);
      },
      [dock] { dock->setFloating(!dock->isFloating()); },
      [this, selected] {
        if (DockingPane* p = selected(); p && m_control) m_control->userClose(p);
      });
  // An empty widget used as the title bar removes the caption; setting none would bring back Qt's
  // own.
  d.noTitle = new QWidget(dock);
  d.noTitle->hide();
  dock->setTitleBarWidget(d.title);
  dock->toggleViewAction()->setVisible(false);  // shown and hidden through the control only
  // Lets eventFilter catch the dock's close event.
  dock->installEventFilter(this);
  connect(d.tabs, &QTabWidget::currentChanged, this, [this, serial](int index) {
    // Adding and removing tabs during a sync moves the current index as well, and must not count
    // as a choice by the user.
    if (m_syncing || !m_control) return;
    const auto it = m_docks.find(serial);
    if (it == m_docks.end() || index < 0) return;
    // Found through the page, because hidden panes have no tab: with A closed in a group of A, B
    // and C, tab 0 is B.
    if (DockingPane* p = paneOfContainer(it->tabs->widget(index))) m_control->userSelect(p);
  });
  // The caption's float button and a drag by the user both end here, since either one changes the
  // floating state.
  connect(dock, &QDockWidget::topLevelChanged, this, [this, dock](bool floating) {
    if (m_syncing || !m_control) return;
    DockNode* g = groupOf(dock);
    // Unset until sideOf succeeds, and therefore read only behind its result.
    DockSide side;
    if (g && floating)
      m_control->userFloatGroup(g, dock->geometry());
    else if (g && sideOf(m_window->dockWidgetArea(dock), side))
      m_control->userDockGroup(g, side);
  });
  // Reports a move to another area. A dock that is floating is left to the handler above.
  connect(dock, &QDockWidget::dockLocationChanged, this, [this, dock](Qt::DockWidgetArea area) {
    DockSide side;
    if (m_syncing || !m_control || dock->isFloating() || !sideOf(area, side)) return;
    if (DockNode* g = groupOf(dock)) m_control->userDockGroup(g, side);
  });
  d.dock = dock;
  return d;
}

// Brings pages, captions, buttons and limits of one group's dock in line with the group. It does
// not place the dock in the window.
void DockingView::updateGroupDock(DockNode* group) {
  GroupDock& d = dockFor(group);
  QList<const DockingPane*> tabs;
  for (const DockingPane* p : group->panes)
    if (shownInGroup(p)) tabs.append(p);
  // The count also catches pages that vanished when updateHosts deleted their containers.
  bool same = tabs == d.shownTabs && d.tabs->count() == tabs.size();
  // Comparing the pages as well covers a new pane that was given the address of a destroyed one.
  for (int i = 0; same && i < tabs.size(); ++i) same = d.tabs->widget(i) == m_hosts.value(tabs[i]).container;
  if (!same) {
    // Done only on a difference, so a changed title does not reparent the hosted windows.
    while (d.tabs->count() > 0) {
      QWidget* page = d.tabs->widget(0);
      d.tabs->removeTab(0);
      parkContainer(page);
    }
    // Texts and icons are filled in below, for new and kept tabs alike.
    for (const DockingPane* p : tabs) d.tabs->addTab(containerOf(p), QString());
    d.shownTabs = tabs;
  }
  // The selected pane may be closed or auto-hidden; the first tab then stands in, without changing
  // the group's selection. An empty list gives null.
  const DockingPane* shown = group->selected && tabs.contains(group->selected) ? group->selected : tabs.value(0);
  for (int i = 0; i < tabs.size(); ++i) {
    d.tabs->setTabText(i, qx::gfx::shownText(tabs[i]->Title()));
    d.tabs->setTabIcon(i, icon(tabs[i]->IconId()));
    if (tabs[i] == shown) d.tabs->setCurrentIndex(i);
  }
  if (!shown) return;
  const int options = shown->Options();
  // Needed for the pin button, which a floating group does not get because it has no side bar to
  // hide into.
  const DockFrame* frame = m_control->layout().frameOf(group);
  d.title->show(shown->Title(), icon(shown->IconId()), !(options & DockingPane::NoAutoHide) && !frame->floating,
                !(options & DockingPane::NoFloat), !(options & DockingPane::NoCloseButton));
  QWidget* titleBar = options & DockingPane::NoCaption ? d.noTitle : static_cast<QWidget*>(d.title);
  // Both bars remain children of the dock, so the unused one can return when the options change.
  if (d.dock->titleBarWidget() != titleBar) {
    d.dock->titleBarWidget()->hide();
    d.dock->setTitleBarWidget(titleBar);
    titleBar->show();
  }
  // The features follow the shown pane, so what the user may do with the dock can change with the
  // selected tab.
  QDockWidget::DockWidgetFeatures features = QDockWidget::DockWidgetMovable;
  if (!(options & DockingPane::NoFloat)) features |= QDockWidget::DockWidgetFloatable;
  if (!(options & DockingPane::NoCloseButton)) features |= QDockWidget::DockWidgetClosable;
  d.dock->setFeatures(features);
  d.dock->setWindowTitle(qx::gfx::shownText(shown->Title()));
  // The tightest limit of the group's panes.
  int maxW = QWIDGETSIZE_MAX, maxH = QWIDGETSIZE_MAX;
  // A limit of 0 does not count: widths of 300, 0 and 200 give 200. Panes without a tab are left
  // out.
  for (const DockingPane* p : tabs) {
    if (p->maxTrackSize()->Width() > 0) maxW = std::min(maxW, p->maxTrackSize()->Width());
    if (p->maxTrackSize()->Height() > 0) maxH = std::min(maxH, p->maxTrackSize()->Height());
  }
  // Set on the tab widget, so the title bar comes on top of the limit.
  d.tabs->setMaximumSize(maxW, maxH);
}

// QMainWindow knows docks but no splits, so a subtree is addressed through the first dock in it
// that shows something. Null means the subtree shows nothing.
QDockWidget* DockingView::firstShownDock(const DockNode* node) const {
  if (!node->split) {
    if (!groupShown(node)) return nullptr;
    const auto it = m_docks.find(node->serial);
    return it == m_docks.end() ? nullptr : it->dock.data();
  }
  for (const auto& c : node->children)
    if (QDockWidget* d = firstShownDock(c.get())) return d;
  return nullptr;
}

// Writes the visible arrangement as text that sync compares with the one last placed. Groups 3 and
// 5 side by side at the left plus a floating group 7 give S0h[g3,g5];Fg7. Sizes, titles and
// selected tabs are absent, so changing them causes no new placement.
QString DockingView::structure() const {
  std::function<QString(const DockNode*)> of = [&](const DockNode* n) -> QString {
    // A group whose last shown pane closes drops out of the text, and so the docks are placed
    // again.
    if (!n->split) return groupShown(n) ? QStringLiteral("g%1").arg(n->serial) : QString();
    QStringList parts;
    for (const auto& c : n->children)
      if (QString s = of(c.get()); !s.isEmpty()) parts << s;
    return parts.isEmpty() ? QString()
                           : QStringLiteral("%1[%2]").arg(n->orientation == Qt::Horizontal ? 'h' : 'v').arg(parts.join(','));
  };
  QStringList frames;
  for (const auto& f : m_control->layout().frames()) {
    const QString s = of(f->node.get());
    if (!s.isEmpty()) frames << (f->floating ? QStringLiteral("F") : QStringLiteral("S%1").arg(int(f->side))) + s;
  }
  return frames.join(QLatin1Char(';'));
}

// Sizes from the outside in: first the side's depth, then the shares within each split, because
// inner splits divide the room the outer ones leave.
void DockingView::applySizes(const DockNode* node, Qt::Orientation across, bool top) {
  QDockWidget* rep = firstShownDock(node);
  if (!rep) return;
  if (top) {
    const QSize e = shownExtent(node);
    const int size = across == Qt::Horizontal ? e.width() : e.height();
    // One dock is enough to set the depth of the whole side.
    if (size > 0) m_window->resizeDocks({rep}, {size}, across);
  }
  if (!node->split) return;
  QList<QDockWidget*> docks;
  QList<int> sizes;
  for (const auto& c : node->children)
    if (QDockWidget* d = firstShownDock(c.get())) {
      const QSize e = shownExtent(c.get());
      docks << d;
      // A missing preferred size becomes 1, so each dock in the list asks for a positive size.
      sizes << std::max(1, node->orientation == Qt::Horizontal ? e.width() : e.height());
    }
  if (docks.size() > 1) m_window->resizeDocks(docks, sizes, node->orientation);
  // The depth was set at the top, so the recursion passes false and only shares out room.
  for (const auto& c : node->children) applySizes(c.get(), across, false);
}

// Expects the first shown dock under node to be in the window already, and divides its place among
// the rest.
void DockingView::expand(const DockNode* node) {
  if (!node->split) return;
  QList<const DockNode*> children;
  QList<QDockWidget*> reps;
  for (const auto& c : node->children)
    if (QDockWidget* d = firstShownDock(c.get())) {
      children << c.get();
      reps << d;
    }
  // Each split divides the place of the one before, so the children keep their order.
  for (int i = 1; i < reps.size(); ++i) {
    m_window->splitDockWidget(reps[i - 1], reps[i], node->orientation);
    reps[i]->show();
  }
  // Nested splits wait until their row is complete. For v[A,h[B,C]] B goes below A first, and only
  // then does C go beside B.
  for (const DockNode* c : children) expand(c);
}

void DockingView::placeSide(const DockFrame& frame) {
  QDockWidget* rep = firstShownDock(frame.node.get());
  if (!rep) return;
  const bool leftRight = frame.side == DockSide::Left || frame.side == DockSide::Right;
  // A split at the top passes its own direction; a lone group takes the direction that runs along
  // its edge.
  const Qt::Orientation orientation =
      frame.node->split ? frame.node->orientation : (leftRight ? Qt::Vertical : Qt::Horizontal);
  // The dock may have been floating in the previous arrangement.
  rep->setFloating(false);
  m_window->addDockWidget(areaOf(frame.side), rep, orientation);
  // place() took the dock out of the window, which also hid it.
  rep->show();
  expand(frame.node.get());
  // Comes last, since docks can share out room only once they are all in place.
  applySizes(frame.node.get(), leftRight ? Qt::Horizontal : Qt::Vertical, true);
}

// A floating split is shown as separate floating docks that together cover the frame's rectangle,
// as divide() cuts it.
void DockingView::placeFloating(const DockFrame& frame) {
  QHash<const DockNode*, QRect> rects;
  divide(frame.node.get(), frame.rect, rects);
  for (auto it = rects.begin(); it != rects.end(); ++it) {
    if (!groupShown(it.key())) continue;
    QDockWidget* dock = m_docks.value(it.key()->serial).dock;
    if (!dock) continue;
    // Attaches the dock to the window again after place() removed it. The area does not matter,
    // because the dock floats right away.
    m_window->addDockWidget(Qt::LeftDockWidgetArea, dock);
    dock->setFloating(true);
    dock->setGeometry(it.value());
    dock->show();
  }
}

// Starts from a window without docks, because the nesting results from the order in which docks
// are added and split. Removing a dock hides it but keeps the widget and its pages.
void DockingView::place() {
  for (const GroupDock& d : m_docks)
    if (d.dock) m_window->removeDockWidget(d.dock);
  for (const auto& f : m_control->layout().frames())
    if (!f->floating) placeSide(*f);
  for (const auto& f : m_control->layout().frames())
    if (f->floating) placeFloating(*f);
}

void DockingView::updateSideBars() {
  for (int s = 0; s < 4; ++s) {
    // Stays empty without a control, which clears and hides the bar below.
    QList<const DockingPane*> panes;
    if (m_control)
      if (const DockFrame* frame = m_control->layout().sideFrame(DockSide(s))) {
        std::function<void(const DockNode*)> walk = [&](const DockNode* n) {
          if (n->split) {
            for (const auto& c : n->children) walk(c.get());
            return;
          }
          // Collected in tree order, so the bar lists the panes of a group together.
          for (const DockingPane* p : n->panes)
            if (p->AutoHidden() && !p->Closed()) panes << p;
        };
        walk(frame->node.get());
      }
    QTabBar* tabs = m_sideTabs[s];
    if (panes != m_sidePanes[s]) {
      while (tabs->count() > 0) tabs->removeTab(0);
      for (qsizetype i = 0; i < panes.size(); ++i) tabs->addTab(QString());
      // Must match the tabs index by index, since the click handler turns a tab index into a pane
      // through this list.
      m_sidePanes[s] = panes;
    }
    for (int i = 0; i < panes.size(); ++i) {
      tabs->setTabText(i, qx::gfx::shownText(panes[i]->Title()));
      tabs->setTabIcon(i, icon(panes[i]->IconId()));
      if (m_control && panes[i] == m_control->slidOutPane()) tabs->setCurrentIndex(i);
    }
    // An empty bar is hidden so that it takes no room at the window's edge.
    m_sideBars[s]->setVisible(!panes.isEmpty());
  }
}

// Frees the panel when another pane, or none, is slid out now. The old pane may already be
// destroyed, so its pointer serves only as a key and is never followed.
void DockingView::releaseSlideOut() {
  const DockingPane* pane = m_control ? m_control->slidOutPane() : nullptr;
  if (!m_slidePane || m_slidePane == pane) return;
  const auto it = m_hosts.find(m_slidePane);
  // The parent is tested because the container may have left the panel already.
  if (it != m_hosts.end() && it->container && it->container->parentWidget() == m_slide) parkContainer(it->container);
  m_slidePane = nullptr;
}

void DockingView::updateSlideOut() {
  const DockingPane* pane = m_control ? m_control->slidOutPane() : nullptr;
  if (!pane || !pane->group()) {
    m_slide->hide();
    return;
  }
  const DockFrame* frame = m_control->layout().frameOf(pane->group());
  // A floating frame has no side bar to slide out from.
  if (!frame || frame->floating) {
    m_slide->hide();
    return;
  }
  QWidget* container = containerOf(pane);
  // Added to the layout only on arrival; the previous pane's container left in releaseSlideOut, so
  // the panel holds one at a time.
  if (container->parentWidget() != m_slide) {
    container->setParent(m_slide);
    m_slide->layout()->addWidget(container);
  }
  container->show();
  m_slidePane = pane;
  // The pin button docks the pane back here, and floating is not offered.
  m_slideTitle->show(pane->Title(), icon(pane->IconId()), true, false, !(pane->Options() & DockingPane::NoCloseButton));

  // Beside the side bar, over the window, at the group's size along the edge's depth.
  const int s = int(frame->side);
  QToolBar* bar = m_sideBars[s];
  // Bar and panel are both children of the window, so their rectangles share its coordinates.
  const QRect b = bar->geometry();
  const QSize size = pane->group()->size;
  const QRect area = m_window->rect();
  QRect r;
  switch (frame->side) {
    case DockSide::Left:
      // The depth lies between 120 pixels and half the window. At 800 wide a group of 500 gets
      // 400; at 200 wide half would be 100, and the inner max lifts the upper bound to 120, as
      // std::clamp needs it not below the lower one. QRect::right() is the last pixel inside,
      // hence the 1.
      r = QRect(b.right() + 1, b.top(), std::clamp(size.width(), 120, std::max(120, area.width() / 2)), b.height());
      break;
    case DockSide::Right: {
      const int w = std::clamp(size.width(), 120, std::max(120, area.width() / 2));
      // Measured back from the bar, so the panel's right edge touches it.
      r = QRect(b.left() - w, b.top(), w, b.height());
      break;
    }
    case DockSide::Top:
      // Heights follow the same rule with a minimum of 80 pixels.
      r = QRect(b.left(), b.bottom() + 1, b.width(), std::clamp(size.height(), 80, std::max(80, area.height() / 2)));
      break;
    case DockSide::Bottom: {
      const int h = std::clamp(size.height(), 80, std::max(80, area.height() / 2));
      r = QRect(b.left(), b.top() - h, b.width(), h);
      break;
    }
  }
  m_slide->setGeometry(r);
  m_slide->show();
  // The docks are siblings in the same window and would otherwise cover the panel.
  m_slide->raise();
}

// Finds differences the structure text cannot show, such as a dock the user moved while the
// control kept its layout. It checks visibility, floating state and side, but not the order within
// a side.
bool DockingView::placedAsLaidOut() const {
  for (const auto& f : m_control->layout().frames())
    for (const DockNode* g : m_control->layout().groups()) {
      if (m_control->layout().frameOf(g) != f.get() || !groupShown(g)) continue;
      const QDockWidget* dock = m_docks.value(g->serial).dock;
      if (!dock || dock->isHidden() || dock->isFloating() != f->floating) return false;
      if (!f->floating && m_window->dockWidgetArea(const_cast<QDockWidget*>(dock)) != areaOf(f->side)) return false;
    }
  return true;
}

void DockingView::sync() {
  if (m_syncing || !m_window) return;
  // Comes before m_syncing is set, so a refresh triggered by this call runs in full instead of
  // being dropped.
  if (m_control) m_control->requestWindows();
  m_syncing = true;
  // Has to precede every change below, or the pass would read back its own sizes instead of the
  // user's.
  capture();
  // Drops containers of destroyed panes and makes those of new ones, which the tabs and the panel
  // rely on next.
  updateHosts();
  releaseSlideOut();
  if (m_control) {
    const QList<DockNode*> groups = m_control->layout().groups();
    QSet<int> live;
    for (DockNode* g : groups) {
      live.insert(g->serial);
      // A dock is first made when its group has something to show.
      if (groupShown(g)) {
        updateGroupDock(g);
      } else if (m_docks.contains(g->serial)) {
        // A group that shows nothing keeps no pages.
        GroupDock& d = m_docks[g->serial];
        while (d.tabs && d.tabs->count() > 0) {
          QWidget* page = d.tabs->widget(0);
          d.tabs->removeTab(0);
          parkContainer(page);
        }
        d.shownTabs.clear();
        // Hidden but kept, so the group gets the same dock back when one of its panes opens again.
        if (d.dock && !d.dock->isHidden()) m_window->removeDockWidget(d.dock);
      }
    }
    // Docks of groups that went: their pages go back to the store first.
    for (auto it = m_docks.begin(); it != m_docks.end();) {
      // An entry whose dock widget no longer exists is dropped as well, even if its group lives
      // on.
      if (live.contains(it.key()) && it->dock) {
        ++it;
        continue;
      }
      if (it->dock) {
        while (it->tabs->count() > 0) {
          QWidget* page = it->tabs->widget(0);
          it->tabs->removeTab(0);
          parkContainer(page);
        }
        m_window->removeDockWidget(it->dock);
        // Deletion waits for the event loop, in case one of the dock's own handlers is still
        // running.
        it->dock->deleteLater();
      }
      it = m_docks.erase(it);
    }
    const QString wanted = structure();
    // Placing again is needed if the layout changed or if the docks have strayed from an unchanged
    // layout.
    if (wanted != m_placed || !placedAsLaidOut()) {
      place();
      // Recorded after placing; dockingSizesSet resizes docks only while this text still matches
      // the layout.
      m_placed = wanted;
    } else {
      // Same arrangement: only floating frames the program moved go to their rectangles.
      for (const auto& f : m_control->layout().frames())
        if (f->floating && !f->node->split) {
          // Split floating frames are passed over, because their rectangle covers several docks
          // and not this one.
          QDockWidget* dock = m_docks.value(f->node->serial).dock;
          if (dock && dock->isFloating() && dock->geometry() != f->rect) dock->setGeometry(f->rect);
        }
    }
    // Applied in each pass, whether or not the docks were placed again.
    if (QWidget* client = m_window->centralWidget()) client->setVisible(!m_control->options()->HideClient());
  } else {
    // The control is gone: updateHosts has already released the windows and deleted the pages, so
    // only empty docks are left to remove.
    for (const GroupDock& d : m_docks)
      if (d.dock) m_window->removeDockWidget(d.dock);
    m_placed.clear();
  }
  // Both calls cope with a missing control by hiding what they manage.
  updateSideBars();
  updateSlideOut();
  // Lowered only after the last widget change, so the signals raised on the way have all been
  // ignored.
  m_syncing = false;
}

}  // namespace qx::ui

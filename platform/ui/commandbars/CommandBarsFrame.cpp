/*
 * Builds the Qt widgets that show a CommandBars model in a QMainWindow and passes user input back
 * to the model. Changes in the bars and bindings only set dirty flags and queue one flush, which
 * makes or drops toolbars, syncs the views, takes the bindings and then lays the toolbars out. The
 * status bar and the tab workspace have their own paths, driven by listeners on the model. In the
 * other direction, shortcuts, an event filter and syncFromView carry keys, clicks and toolbar
 * positions to the model. Views of a hidden window can be held back; showing the window or asking
 * for one of its widgets makes them.
 */
#include "platform/ui/commandbars/CommandBarsFrame.h"

#include "platform/gfx/ShownText.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/detail/BarView.h"

#include "platform/ui/WindowHandles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <map>
#include <utility>
#include <QSet>

namespace qx::ui {

using detail::BarView;
using detail::HostKind;
using qx::com::Ptr;

namespace {

// Dynamic properties on a pane's widget. The id lets eventFilter find the pane that was clicked;
// the style (its stretch bit only) and the handle record what the widget was built for, so that
// updatePane can tell when it must be rebuilt.
const char* const kPaneId = "qxPaneId";
const char* const kPaneStyle = "qxPaneStyle";
const char* const kPaneHandle = "qxPaneHandle";

// Any position without a dock area of its own, floating included, falls to the top.
Qt::ToolBarArea areaOf(int position) {
  switch (position) {
    case PositionBottom: return Qt::BottomToolBarArea;
    case PositionLeft: return Qt::LeftToolBarArea;
    case PositionRight: return Qt::RightToolBarArea;
    default: return Qt::TopToolBarArea;
  }
}

int positionOf(Qt::ToolBarArea area) {
  switch (area) {
    case Qt::BottomToolBarArea: return PositionBottom;
    case Qt::LeftToolBarArea: return PositionLeft;
    case Qt::RightToolBarArea: return PositionRight;
    default: return PositionTop;
  }
}

// An OLE colour as a Qt colour; invalid for the defaults (-1 and system colours).
QColor oleColour(qint32 c) {
  if (c < 0) return QColor();
  // The lowest byte is red: 0x00FF8000 gives red 0, green 128, blue 255.
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace

// The menu bar and its view are made at once even when the other views are held back. Shortcuts
// are built directly rather than through the dirty flag, since flush returns early in a held-back
// window and the keys would not be bound until it shows.
CommandBarsFrame::CommandBarsFrame(CommandBars* root, QMainWindow* window, bool viewsWhenShown)
    : m_root(root), m_window(window) {
  if (viewsWhenShown && !window->isVisible()) {
    m_deferViews = true;
    // The filter on the window is there to catch its Show event; endDeferral takes it off again.
    window->installEventFilter(this);
  }
  auto* menuBar = new QMenuBar(window);
  window->setMenuBar(menuBar);
  menuBar->installEventFilter(this);
  m_menuBarView = std::make_unique<BarView>(root, root->ActiveMenuBar(), menuBar, HostKind::MenuBar);
  menuBar->setVisible(root->ActiveMenuBar()->Visible());

  // Without a QMdiArea as central widget m_mdi stays null and the workspace methods do nothing.
  m_mdi = qobject_cast<QMdiArea*>(window->centralWidget());
  if (m_mdi) {
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { syncWorkspace(); });
    root->TabWorkspace()->addListener(this, [this] {
      // Marks the sync as caused by the model, so that syncWorkspace activates the selected item's
      // window instead of putting the selection back to the active one.
      m_selectionFromModel = true;
      syncWorkspace();
      m_selectionFromModel = false;
    });
  }
  // A null pane stands for a change of the whole status bar; a pane given means that its one
  // widget can be brought up to date in place.
  root->StatusBar()->addListener(this, [this](StatusBarPane* pane) {
    if (pane)
      updatePane(pane);
    else
      rebuildStatusBar();
  });
  rebuildShortcuts();
  rebuildStatusBar();
  workspaceModeChanged();
  flush();
  // Comes last because fonts, icon sizes and the theme are applied to widgets that must exist by
  // then.
  optionsChanged();
}

CommandBarsFrame::~CommandBarsFrame() {
  // Removing a toolbar hides it, and a hidden bar under the pointer gets a Leave event: the
  // bars stop reporting to this frame, and the views leave the table, before any goes.
  if (QWidget* bar = menuBar()) bar->removeEventFilter(this);
  m_menuBarView.reset();
  // The table is emptied before the loop, so an event sent while a toolbar goes finds no view that
  // is already deleted.
  const QHash<const CommandBar*, BarView*> views = std::exchange(m_toolBarViews, {});
  for (BarView* view : views) {
    // Guarded, because the toolbar is used again after its view has been deleted and may be gone
    // by then.
    QPointer<QWidget> toolbar = view->host();
    if (toolbar) toolbar->removeEventFilter(this);
    delete view;
    if (toolbar && m_window) m_window->removeToolBar(static_cast<QToolBar*>(toolbar.data()));
    delete toolbar.data();
  }
  qDeleteAll(m_shortcuts);
  for (const auto& w : std::as_const(m_ownedPaneWidgets)) delete w.data();
}

// Lets go of the window's widgets without deleting them: the shortcuts are children of the window
// and the labels sit in its status bar, so they go with it. With the lists empty and m_window
// null, the destructor does not delete them a second time.
void CommandBarsFrame::releaseWindow() {
  m_window = nullptr;
  m_mdi = nullptr;
  if (m_menuBarView) m_menuBarView->releaseHost();
  for (BarView* view : std::as_const(m_toolBarViews)) view->releaseHost();
  m_shortcuts.clear();
  m_paneWidgets.clear();
  m_ownedPaneWidgets.clear();
}

QMenuBar* CommandBarsFrame::menuBar() const {
  return m_menuBarView ? qobject_cast<QMenuBar*>(m_menuBarView->host()) : nullptr;
}

QToolBar* CommandBarsFrame::toolBar(const CommandBar* bar) const {
  // The table is empty while the views are held back, so asking for a toolbar first makes them,
  // even in a window that is still hidden.
  endDeferral();
  BarView* view = m_toolBarViews.value(bar);
  return view ? qobject_cast<QToolBar*>(view->host()) : nullptr;
}

QStatusBar* CommandBarsFrame::statusBar() const {
  endDeferral();
  return m_window ? m_window->statusBar() : nullptr;
}

// Finds only views that exist already and does not end the deferral; callers that need the view to
// be there call endDeferral first. A bar that is neither the menu bar nor a listed toolbar gives
// null.
BarView* CommandBarsFrame::viewOf(const CommandBar* bar) const {
  if (m_menuBarView && m_menuBarView->bar() == bar) return m_menuBarView.get();
  return m_toolBarViews.value(bar);
}

QAction* CommandBarsFrame::actionFor(const CommandBarControl* control) const {
  if (!control) return nullptr;
  endDeferral();
  if (BarView* view = viewOf(control->parentBar())) return view->actionFor(control);
  return nullptr;
}

QWidget* CommandBarsFrame::boxWidgetFor(const CommandBarControl* control) const {
  if (!control) return nullptr;
  endDeferral();
  if (BarView* view = viewOf(control->parentBar())) return view->boxWidgetFor(control);
  return nullptr;
}

QMenu* CommandBarsFrame::menuFor(const CommandBarControl* popupControl) const {
  if (!popupControl) return nullptr;
  endDeferral();
  if (BarView* view = viewOf(popupControl->parentBar())) return view->menuFor(popupControl);
  return nullptr;
}

// ---- bars and layout ----------------------------------------------------------------------

void CommandBarsFrame::syncBars() {
  if (!m_window) return;
  // Two passes: the first makes a view for each listed toolbar that has none, the second drops the
  // views whose bar is no longer listed. Running it again without a change does nothing.
  QSet<const CommandBar*> listed;
  for (const auto& bar : m_root->bars()) {
    if (bar->Type() != BarNormal) continue;
    listed.insert(bar.get());
    if (m_toolBarViews.contains(bar.get())) continue;
    auto* toolbar = new QToolBar(bar->Title(), m_window);
    toolbar->setObjectName(QStringLiteral("qxbar_%1").arg(bar->BarID()));
    toolbar->installEventFilter(this);
    toolbar->setIconSize(QSize(m_root->Options()->currentToolBarIconSize(), m_root->Options()->currentToolBarIconSize()));
    m_toolBarViews.insert(bar.get(), new BarView(m_root, bar.get(), toolbar, HostKind::ToolBar));
    // The new toolbar is in no dock area yet; applyLayout puts it into one.
    m_layoutDirty = true;
  }
  for (auto it = m_toolBarViews.begin(); it != m_toolBarViews.end();) {
    if (listed.contains(it.key())) {
      ++it;
      continue;
    }
    QPointer<QWidget> toolbar = it.value()->host();
    delete it.value();
    it = m_toolBarViews.erase(it);
    if (toolbar) {
      m_window->removeToolBar(static_cast<QToolBar*>(toolbar.data()));
      // Deleted from the event loop rather than here, so that a toolbar still handling an event is
      // not destroyed under it.
      toolbar->deleteLater();
    }
  }
}

void CommandBarsFrame::applyLayout() {
  // Without a change in the layout the toolbars are left alone, since taking them out and putting
  // them back would disturb the window for nothing.
  if (!m_layoutDirty || !m_window) return;
  m_layoutDirty = false;
  std::map<int, QList<BarView*>> byArea;
  for (BarView* view : std::as_const(m_toolBarViews)) {
    auto* toolbar = static_cast<QToolBar*>(view->host());
    if (!toolbar) continue;
    // A toolbar the user has floated stays where it is.
    if (toolbar->isFloating() && view->bar()->Position() == PositionFloating) continue;
    byArea[int(areaOf(view->bar()->Position()))] << view;
  }
  for (auto& [area, views] : byArea) {
    // Order within an area is row, then offset along the row, then the bar's index, so bars given
    // the same place keep their listed order.
    std::stable_sort(views.begin(), views.end(), [](BarView* a, BarView* b) {
      const CommandBar* x = a->bar();
      const CommandBar* y = b->bar();
      if (x->row() != y->row()) return x->row() < y->row();
      if (x->offset() != y->offset()) return x->offset() < y->offset();
      return x->Index() < y->Index();
    });
    // All toolbars of the area are taken out before any is added, so the adding order alone
    // decides the places. The break goes first because Qt finds it by the toolbar that follows it;
    // left behind, breaks would pile up with each layout.
    for (BarView* view : views) {
      auto* toolbar = static_cast<QToolBar*>(view->host());
      m_window->removeToolBarBreak(toolbar);
      m_window->removeToolBar(toolbar);
    }
    // INT_MIN marks that no toolbar has been added yet, so the first gets no break. Only a change
    // of row starts a new line: rows 0, 0 and 2 give two lines, the gap is not kept.
    int row = INT_MIN;
    for (BarView* view : views) {
      auto* toolbar = static_cast<QToolBar*>(view->host());
      if (row != INT_MIN && view->bar()->row() != row) m_window->addToolBarBreak(Qt::ToolBarArea(area));
      row = view->bar()->row();
      m_window->addToolBar(Qt::ToolBarArea(area), toolbar);
      // removeToolBar hid the toolbar, so its visibility has to be set again from the bar.
      toolbar->setVisible(view->bar()->Visible());
    }
  }
}

// The order matters: syncBars makes the views that the next steps fill and refresh, and the layout
// comes last, when each toolbar has its contents.
void CommandBarsFrame::flush() {
  // Cleared first, so a change made during the flush can queue another one, and a timer still
  // waiting from before finds nothing to do.
  m_flushQueued = false;
  if (m_deferViews && m_window && !m_window->isVisible()) return;  // made when the window shows
  m_deferViews = false;
  syncBars();
  if (m_menuBarView) m_menuBarView->sync();
  for (BarView* view : std::as_const(m_toolBarViews)) view->sync();
  applyBindings();
  applyLayout();
}

// However many changes arrive before the event loop runs again, one flush takes them all.
void CommandBarsFrame::scheduleFlush() {
  if (m_flushQueued) return;
  m_flushQueued = true;
  QTimer::singleShot(0, this, [this] {
    if (m_flushQueued) flush();
  });
}

void CommandBarsFrame::endDeferral() const {
  if (!m_deferViews) return;
  // Cleared before the work below: with the flag still set and the window hidden, flush would
  // return early and rebuildStatusBar would only mark itself pending again.
  m_deferViews = false;
  auto* self = const_cast<CommandBarsFrame*>(this);
  if (self->m_window) self->m_window->removeEventFilter(self);
  if (m_statusBarPending) self->rebuildStatusBar();
  self->recalcLayout();
}

// Does at once what scheduleFlush would leave to the event loop, and activates the window's layout
// so that positions read right after the call are the new ones.
void CommandBarsFrame::recalcLayout() {
  flush();
  if (m_window && m_window->layout()) m_window->layout()->activate();
  syncWorkspace();
}

void CommandBarsFrame::layoutChanged() {
  // syncFromView is writing the toolbars' actual places into the bars; taking that as a change
  // would lay out again what was just read.
  if (m_readingBack) return;
  m_layoutDirty = true;
  scheduleFlush();
}

// Reads the places the user has dragged the toolbars to into the bars. Hidden toolbars are skipped
// and keep the placement they had; a hidden window has no places worth reading, so nothing
// changes.
void CommandBarsFrame::syncFromView() {
  if (!m_window || !m_window->isVisible()) return;
  // Changes of the model still waiting must reach the toolbars first, or the old places would be
  // read back over them.
  flush();
  m_readingBack = true;
  std::map<int, std::vector<std::pair<BarView*, QToolBar*>>> byArea;
  for (BarView* view : std::as_const(m_toolBarViews)) {
    auto* toolbar = static_cast<QToolBar*>(view->host());
    if (!toolbar || !toolbar->isVisible()) continue;
    if (toolbar->isFloating()) {
      view->bar()->setPlacement(PositionFloating, 0, 0);
      continue;
    }
    byArea[positionOf(m_window->toolBarArea(toolbar))].push_back({view, toolbar});
  }
  for (auto& [position, list] : byArea) {
    const bool horizontal = position == PositionTop || position == PositionBottom;
    QList<int> lines;
    for (const auto& [view, toolbar] : list) {
      const int line = horizontal ? toolbar->y() : toolbar->x();
      if (!lines.contains(line)) lines << line;
    }
    std::sort(lines.begin(), lines.end());
    // At the bottom and right, rows count from the window's edge inwards: with toolbars at y 500
    // and 530 in the bottom area, the one at 530 gets row 0.
    if (position == PositionBottom || position == PositionRight) std::reverse(lines.begin(), lines.end());
    for (const auto& [view, toolbar] : list) {
      const int row = int(lines.indexOf(horizontal ? toolbar->y() : toolbar->x()));
      view->bar()->setPlacement(position, row, horizontal ? toolbar->x() : toolbar->y());
    }
  }
  m_readingBack = false;
}

// The bar's rectangle in screen coordinates, or the fallback when the window or the bar's widget
// is not on screen.
QRect CommandBarsFrame::barRect(const CommandBar* bar, const QRect& fallback) const {
  if (!m_window || !m_window->isVisible()) return fallback;
  QWidget* host = nullptr;
  if (BarView* view = viewOf(bar)) host = view->host();
  if (!host || !host->isVisible()) return fallback;
  return QRect(host->mapToGlobal(QPoint(0, 0)), host->size());
}

// ---- settings ---------------------------------------------------------------------------

void CommandBarsFrame::iconsChanged(int id) {
  if (m_menuBarView) m_menuBarView->refreshIcons(id);
  for (BarView* view : std::as_const(m_toolBarViews)) view->refreshIcons(id);
}

void CommandBarsFrame::optionsChanged() {
  if (!m_window) return;
  const CommandBarsOptions* o = m_root->Options();
  const int size = o->currentToolBarIconSize();
  for (BarView* view : std::as_const(m_toolBarViews))
    if (auto* toolbar = qobject_cast<QToolBar*>(view->host())) toolbar->setIconSize(QSize(size, size));
  const QFont font = o->hasFont() ? o->qfont() : QApplication::font();
  if (QMenuBar* mb = menuBar()) {
    mb->setFont(font);
    // Menus are windows of their own and do not take the font of the widget they belong to, so
    // each is given it directly.
    for (QMenu* menu : mb->findChildren<QMenu*>()) menu->setFont(font);
  }
  for (BarView* view : std::as_const(m_toolBarViews))
    if (QWidget* host = view->host()) {
      for (QComboBox* combo : host->findChildren<QComboBox*>()) combo->setFont(font);
      for (QMenu* menu : host->findChildren<QMenu*>()) menu->setFont(font);
    }
  if (m_menuBarView) m_menuBarView->refreshAll();
  for (BarView* view : std::as_const(m_toolBarViews)) view->refreshAll();
  applyTheme();
}

void CommandBarsFrame::applyTheme() {
  if (!m_window) return;
  const int theme = m_root->VisualTheme();
  // Stays invalid for theme 0 and below, which stands for the plain desktop look.
  QColor colour;
  if (theme == 1)
    colour = QColor(0xF0, 0xF0, 0xF0);
  else if (theme >= 2)
    colour = m_root->Options()->LunaColors() ? QColor(0xDA, 0xE4, 0xF1) : QColor(0xEC, 0xEC, 0xEC);
  QList<QWidget*> widgets;
  if (QMenuBar* mb = menuBar()) widgets << mb;
  for (BarView* view : std::as_const(m_toolBarViews))
    if (view->host()) widgets << view->host();
  widgets << m_window->statusBar();
  for (QWidget* w : widgets) {
    // Starts from the application's palette for this kind of widget, not from its current one, so
    // going from theme 2 back to 0 leaves no colour behind.
    QPalette p = QApplication::palette(w);
    if (colour.isValid()) {
      p.setColor(QPalette::Window, colour);
      p.setColor(QPalette::Button, colour);
    }
    w->setPalette(p);
    w->setAutoFillBackground(colour.isValid());
  }
}

void CommandBarsFrame::bindingsChanged() {
  // Bindings come in runs (a toolbar file adds hundreds): the views take them once, at the
  // next flush.
  m_bindingsDirty = true;
  scheduleFlush();
}

void CommandBarsFrame::applyBindings() {
  if (!m_bindingsDirty) return;
  // Cleared before the work, so bindings changed meanwhile are taken by the next flush.
  m_bindingsDirty = false;
  rebuildShortcuts();
  if (m_menuBarView) m_menuBarView->refreshAll();
  for (BarView* view : std::as_const(m_toolBarViews)) view->refreshAll();
}

void CommandBarsFrame::rebuildShortcuts() {
  qDeleteAll(m_shortcuts);
  m_shortcuts.clear();
  if (!m_window) return;
  for (const auto& binding : m_root->KeyBindings()->items()) {
    const QKeySequence seq = binding->sequence();
    if (seq.isEmpty()) continue;
    auto* shortcut = new QShortcut(seq, m_window);
    shortcut->setContext(Qt::WindowShortcut);
    // Captured by value: the shortcut needs only the command id and does not depend on the binding
    // object after this.
    const qint32 command = binding->Command();
    connect(shortcut, &QShortcut::activated, this, [this, command] { m_root->executeCommand(command); });
    // When two shortcuts share a key sequence Qt emits this signal instead of activated; without
    // it such a key would run nothing.
    connect(shortcut, &QShortcut::activatedAmbiguously, this, [this, command] { m_root->executeCommand(command); });
    m_shortcuts << shortcut;
  }
}

// ---- status bar ---------------------------------------------------------------------------

void CommandBarsFrame::rebuildStatusBar() {
  if (!m_window) return;
  if (m_deferViews && !m_window->isVisible()) {
    m_statusBarPending = true;  // the panes' widgets are made when the window shows
    return;
  }
  m_statusBarPending = false;
  QStatusBar* sb = m_window->statusBar();
  sb->setStyleSheet(QStringLiteral("QStatusBar::item { border: 0px; }"));
  // removeWidget takes a widget out without deleting it, so a pane's own window survives a
  // rebuild; only the labels made here are deleted, in the next loop.
  for (const auto& w : std::as_const(m_paneWidgets))
    if (w) sb->removeWidget(w);
  for (const auto& w : std::as_const(m_ownedPaneWidgets)) delete w.data();
  m_paneWidgets.clear();
  m_ownedPaneWidgets.clear();
  for (const auto& pane : m_root->StatusBar()->panes()) {
    // A pane can show an existing window through its handle. With no handle, or one that gives no
    // widget, it gets a label.
    QWidget* w = pane->Handle() ? windowFromHandle(HWND(pane->Handle())) : nullptr;
    if (!w) {
      auto* label = new QLabel;
      label->setTextFormat(Qt::PlainText);  // status texts carry names of the model
      label->setContentsMargins(4, 0, 4, 0);
      // Needed for pane clicks to reach eventFilter; widgets that come from a handle get no filter
      // here.
      label->installEventFilter(this);
      w = label;
      m_ownedPaneWidgets << w;
    }
    w->setProperty(kPaneId, pane->Id());
    w->setProperty(kPaneStyle, pane->Style() & PaneStretch);
    // The properties must be set before updatePane runs: it compares them with the pane and on a
    // difference calls this method again, which would not end.
    w->setProperty(kPaneHandle, pane->Handle());
    sb->addWidget(w, (pane->Style() & PaneStretch) ? 1 : 0);
    // Added before updatePane, which finds the widget at the pane's index in this list.
    m_paneWidgets << w;
    updatePane(pane.get());
  }
  sb->setVisible(m_root->StatusBar()->Visible());
}

void CommandBarsFrame::updatePane(QObject* paneObject) {
  auto* pane = qobject_cast<StatusBarPane*>(paneObject);
  if (!pane || m_statusBarPending) return;
  // Index counts from 1 and the widget list from 0. A pane outside the list, or whose widget has
  // gone, is skipped.
  const int i = pane->Index() - 1;
  if (i < 0 || i >= m_paneWidgets.size() || !m_paneWidgets[i]) return;
  QWidget* w = m_paneWidgets[i];
  // Another handle needs another widget, and the stretch factor is given when the widget is added,
  // so neither can be changed in place.
  if (w->property(kPaneHandle).toInt() != pane->Handle() ||
      w->property(kPaneStyle).toInt() != (pane->Style() & PaneStretch)) {
    rebuildStatusBar();
    return;
  }
  if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(qx::gfx::shownText(pane->Text()));
    // The stretching pane takes the room that is left; a long text is cut there rather than
    // widening the window.
    label->setSizePolicy((pane->Style() & PaneStretch) ? QSizePolicy::Ignored : QSizePolicy::Preferred,
                         QSizePolicy::Preferred);
    label->setFrameStyle((pane->Style() & PaneNoBorders) ? QFrame::NoFrame : (QFrame::StyledPanel | QFrame::Sunken));
    QPalette p = label->palette();
    const QColor fore = oleColour(pane->ForeColor());
    const QColor back = oleColour(pane->BackColor());
    p.setColor(QPalette::WindowText, fore.isValid() ? fore : QApplication::palette().color(QPalette::WindowText));
    p.setColor(QPalette::Window, back.isValid() ? back : QApplication::palette().color(QPalette::Window));
    label->setPalette(p);
    label->setAutoFillBackground(back.isValid());
  }
  w->setToolTip(qx::gfx::toolTipText(pane->DescriptionText()));
  if (pane->hasFont()) w->setFont(pane->qfont());
  if (pane->Width() > 0) {
    w->setFixedWidth(pane->Width());
  } else {
    // A fixed width sets both the minimum and the maximum; both are undone here, or a pane set
    // back to width 0 would keep its old size.
    w->setMinimumWidth(0);
    w->setMaximumWidth(QWIDGETSIZE_MAX);
  }
  // While the status bar shows a passing message (a tool's description under the pointer) it
  // keeps its panes hidden: one shown now would draw its text over the message. Such a pane
  // comes back by itself when the message goes.
  const QStatusBar* sb = m_window ? m_window->statusBar() : nullptr;
  if (pane->Visible() && sb && !sb->currentMessage().isEmpty()) {
    w->hide();
    // QStatusBar shows its items again after a message only if they were not hidden explicitly.
    // hide() marks the pane as such, so the mark is taken off.
    w->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
  } else {
    w->setVisible(pane->Visible());
  }
}

// ---- workspace ----------------------------------------------------------------------------

void CommandBarsFrame::workspaceModeChanged() {
  if (!m_mdi) return;
  qx::ui::TabWorkspace* ws = m_root->TabWorkspace();
  m_mdi->setViewMode(ws->Enabled() ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
  if (ws->Enabled()) m_mdi->setDocumentMode(true);
  syncWorkspace();
}

// Brings the workspace's items into line with the MDI windows, then settles the selection between
// the two.
void CommandBarsFrame::syncWorkspace() {
  // Adding or selecting items and activating a window can all lead back here through the listener
  // and subWindowActivated; the flag stops that from recursing.
  if (!m_mdi || m_syncingWorkspace) return;
  m_syncingWorkspace = true;
  qx::ui::TabWorkspace* ws = m_root->TabWorkspace();
  const QList<QMdiSubWindow*> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
  QList<qint32> handles;
  for (QMdiSubWindow* sub : subs) {
    // An item is known by the handle of the widget inside the sub-window, or of the sub-window
    // itself when it holds none. The same choice is made wherever a handle is compared.
    QWidget* w = sub->widget() ? sub->widget() : sub;
    const qint32 h = qint32(handleOf(w));
    handles << h;
    ws->addItem(h, sub->windowTitle());
    // Marks the window as connected, since this runs over all windows on each pass and would
    // otherwise add one more connection each time.
    if (!sub->property("qxWatched").toBool()) {
      sub->setProperty("qxWatched", true);
      // destroyed is sent while the window is still being taken down, so the sync waits for the
      // event loop, when the list no longer holds it.
      connect(sub, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, [this] { syncWorkspace(); }); });
    }
  }
  // Collected first: removing an item changes the list being walked.
  QList<qint32> stale;
  for (const auto& item : ws->items())
    if (!handles.contains(item->Handle())) stale << item->Handle();
  for (const qint32 h : stale) ws->removeItem(h);
  // The tab bar: icon size, font and right-clicks.
  if (auto* tabs = m_mdi->findChild<QTabBar*>()) {
    tabs->setIconSize(QSize(ws->iconWidth(), ws->iconHeight()));
    if (ws->hasFont()) tabs->setFont(ws->qfont());
    if (!tabs->property("qxWatched").toBool()) {
      tabs->setProperty("qxWatched", true);
      tabs->installEventFilter(this);
    }
  }
  // The selection follows the active window; a selection made in code activates its window.
  QMdiSubWindow* active = m_mdi->activeSubWindow();
  TabWorkspaceItem* selected = ws->selectedItem();
  const qint32 activeHandle = active ? qint32(handleOf(active->widget() ? active->widget() : active)) : 0;
  // With window A active, code selecting B arrives here with the flag set, and B is activated. A
  // user activating B arrives without the flag, and B's item is selected. With no active window
  // and no flag the selection is left as it is.
  if (selected && selected->Handle() != activeHandle && m_selectionFromModel) {
    for (QMdiSubWindow* sub : subs)
      if (qint32(handleOf(sub->widget() ? sub->widget() : sub)) == selected->Handle()) m_mdi->setActiveSubWindow(sub);
  } else if (active) {
    ws->selectItem(ws->FindItem(activeHandle));
  }
  m_syncingWorkspace = false;
}

// ---- pop-ups ------------------------------------------------------------------------------

void CommandBarsFrame::execPopupMenu(CommandBars* root, CommandBar* popup, const QPoint& at, QWidget* parent) {
  // Menus are widgets and need a QApplication; under a plain core application the call does
  // nothing.
  if (!root || !popup || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // Taking the handler uses it up: each one serves a single pop-up.
  std::function<void(QMenu*)> handler = CommandBars::takePopupHandler();
  if (!handler && QGuiApplication::platformName() == QLatin1String("offscreen")) {
    qWarning("qx::ui: a pop-up menu was shown without a test handler; it is not shown");
    return;
  }
  // exec runs its own event loop, in which the last other reference to the bar may be dropped.
  Ptr<CommandBar> keep(popup);
  // Guarded because the parent may be deleted while the menu is open and take the menu with it.
  QPointer<QMenu> menu = new QMenu(parent);
  {
    BarView view(root, popup, menu, HostKind::Menu);
    // Queued before exec, which returns only when the menu closes; the timer then fires inside
    // exec's event loop. A menu that did not come up does not reach the handler.
    if (handler)
      QTimer::singleShot(0, menu, [menu, handler] {
        if (menu && menu->isVisible()) handler(menu.data());
      });
    menu->exec(at);
  }
  if (menu) menu->deleteLater();
}

bool CommandBarsFrame::eventFilter(QObject* watched, QEvent* event) {
  // The window held back its bars' views (viewsWhenShown): they are made as it shows.
  // The event's type is asked first: comparing with the window's pointer reads it as a main
  // window, which it no longer is while its base classes' destructors send their events.
  if (m_deferViews && event->type() == QEvent::Show && watched == m_window) endDeferral();
  switch (event->type()) {
    case QEvent::ContextMenu: {
      auto* ce = static_cast<QContextMenuEvent*>(event);
      if (auto* tabs = qobject_cast<QTabBar*>(watched); tabs && m_mdi) {
        const int index = tabs->tabAt(ce->pos());
        const QList<QMdiSubWindow*> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
        // tabAt gives -1 beside the tabs. The tab index is used as an index into the windows in
        // creation order.
        if (index >= 0 && index < subs.size()) {
          QMdiSubWindow* sub = subs[index];
          // Makes sure the window has its item before FindItem looks for it.
          syncWorkspace();
          const qint32 h = qint32(handleOf(sub->widget() ? sub->widget() : sub));
          m_root->TabWorkspace()->raiseRClick(m_root->TabWorkspace()->FindItem(h));
        }
        // The right-click counts as handled even beside the tabs, so no other context menu opens
        // for it.
        return true;
      }
      CommandBar* bar = nullptr;
      if (watched == menuBar()) bar = m_root->ActiveMenuBar();
      for (BarView* view : std::as_const(m_toolBarViews))
        if (view->host() == watched) bar = view->bar();
      if (bar) {
        Ptr<CommandBar> popup = m_root->buildToolbarPopup(bar);
        execPopupMenu(m_root, popup.get(), ce->globalPos(), m_window);
        return true;
      }
      break;
    }
    case QEvent::Leave: {
      // The pointer left a bar: nothing is highlighted there any more, unless the bar tracks
      // the keyboard (a box of it has the focus).
      for (BarView* view : std::as_const(m_toolBarViews))
        if (view->host() == watched && m_root->trackingBar() != view->bar()) view->bar()->setSelectedControl(nullptr);
      if (watched == menuBar() && m_root->trackingBar() != m_root->ActiveMenuBar())
        m_root->ActiveMenuBar()->setSelectedControl(nullptr);
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      // Only pane widgets carry this property, so presses on the bars and tabs stop here. The
      // event is not consumed in either case and goes on to the widget.
      const QVariant id = watched->property(kPaneId);
      if (!id.isValid() || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
      if (StatusBarPane* pane = m_root->StatusBar()->FindPane(id.toInt()))
        m_root->StatusBar()->raisePaneClick(pane, event->type() == QEvent::MouseButtonDblClick);
      break;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace qx::ui

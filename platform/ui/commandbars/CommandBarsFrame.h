#pragma once
// The Qt views of the command bars in one main window (made by CommandBars::attach): the
// menu bar as a QMenuBar, each toolbar as a QToolBar, pop-up bars as QMenus (combo and edit
// controls as widget actions), the status bar's panes in the window's QStatusBar, the key
// bindings as shortcuts of the window, and the tabs of the MDI area as the tab workspace.
// The views follow every change of the model; what the user does comes back to the model as
// its notifications. Control changes reach the actions at once; structure changes (controls
// added, removed or moved, bars added) are applied together on the next pass of the event
// loop, or at once by RecalcLayout. The frame ends with the window or with the command bars.
#include <QHash>
#include <QMainWindow>
#include <QMdiArea>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QShortcut;
class QStatusBar;
class QToolBar;
class QWidget;

namespace qx::ui {

class CommandBar;
class CommandBarControl;
class CommandBars;

namespace detail {
class BarView;
}

class CommandBarsFrame : public QObject {
  Q_OBJECT
 public:
  // With `viewsWhenShown`, for a window loaded hidden that may never show (a run without user
  // interface): until the window first shows, or a caller asks for a widget, action or menu of
  // the bars or for the status bar, the structure changes are held and the toolbars with their
  // actions, the shortcuts and the status bar's panes are not made; the model works as before.
  // It has no effect on a window already visible.
  CommandBarsFrame(CommandBars* root, QMainWindow* window, bool viewsWhenShown = false);
  ~CommandBarsFrame() override;

  CommandBars* root() const { return m_root; }
  QMainWindow* window() const { return m_window.data(); }

  // The widgets, for tests and callers that place things beside them.
  QMenuBar* menuBar() const;
  QToolBar* toolBar(const CommandBar* bar) const;
  QStatusBar* statusBar() const;
  QMdiArea* mdiArea() const { return m_mdi.data(); }
  // The action that shows the control in the menu bar or a toolbar (null when none).
  QAction* actionFor(const CommandBarControl* control) const;
  // The widget of a combo or edit box shown in a toolbar.
  QWidget* boxWidgetFor(const CommandBarControl* control) const;
  // The QMenu that shows a pop-up control's bar from the menu bar or a toolbar.
  QMenu* menuFor(const CommandBarControl* popupControl) const;

  // ---- called by the model -----------------------------------------------------------
  void recalcLayout();
  void layoutChanged();
  // Reads the user's arrangement of the toolbars back into the model.
  void syncFromView();
  // The bar's rectangle on the screen when its view is shown; otherwise the fallback.
  QRect barRect(const CommandBar* bar, const QRect& fallback) const;
  void iconsChanged(int id);
  void optionsChanged();
  void bindingsChanged();
  void workspaceModeChanged();
  // The window is going: its widgets are left to it.
  void releaseWindow();
  // Applies pending structure changes now.
  void flush();
  void scheduleFlush();

  // A modal pop-up menu of the bar at the point (see CommandBars::onNextPopupMenu).
  static void execPopupMenu(CommandBars* root, CommandBar* popup, const QPoint& at, QWidget* parent);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void syncBars();
  void applyLayout();
  void applyBindings();  // pending key bindings into the shortcuts and the views
  void rebuildShortcuts();
  void rebuildStatusBar();
  void updatePane(QObject* paneObject);
  void syncWorkspace();
  void applyTheme();
  detail::BarView* viewOf(const CommandBar* bar) const;
  // Ends the holding back of the views (viewsWhenShown) and makes them.
  void endDeferral() const;

  CommandBars* m_root;
  QPointer<QMainWindow> m_window;
  QPointer<QMdiArea> m_mdi;
  std::unique_ptr<detail::BarView> m_menuBarView;
  QHash<const CommandBar*, detail::BarView*> m_toolBarViews;  // owned
  QList<QShortcut*> m_shortcuts;
  QList<QPointer<QWidget>> m_paneWidgets;
  QList<QPointer<QWidget>> m_ownedPaneWidgets;
  bool m_layoutDirty = true;
  bool m_flushQueued = false;
  bool m_bindingsDirty = false;
  bool m_syncingWorkspace = false;
  bool m_readingBack = false;
  bool m_selectionFromModel = false;
  mutable bool m_deferViews = false;
  bool m_statusBarPending = false;  // the panes changed while their widgets were held back
};

}  // namespace qx::ui

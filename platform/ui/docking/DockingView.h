#pragma once
// Shows a DockingControl on a QMainWindow with Qt docking: each tab group of panes is one
// QDockWidget in the dock area of its side (groups beside each other are nested splits),
// its panes are the tabs of a tab widget (the tab bar shows only for two panes or more),
// floating frames are floating dock widgets, and auto-hidden panes are tabs of a side bar
// along their edge, sliding out over the window when selected. Hosted windows come from the
// window-handle registry and are moved into their panes; a window let go is hidden and kept
// for its owner.
//
// What the user does goes back to the control, which raises its events: the title bar's
// close button closes the group's shown pane, the pin button auto-hides it, floating and
// docking a dock widget float and dock the group, choosing a tab or focusing a pane selects
// (activates) it. The view follows the control after each change (at the next turn of the
// event loop) and at once on the control's refresh calls or sync().
//
//   DockingControl* dock = DockingView::install(mainWindow);   // both owned by the window
#include "platform/ui/docking/DockingControl.h"

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

#include <QDockWidget>
#include <QMainWindow>

class QFrame;
class QTabBar;
class QTabWidget;
class QToolBar;

namespace qx::ui {

class DockTitleBar;

class DockingView : public QObject, public DockingObserver {
  Q_OBJECT
 public:
  DockingView(DockingControl* control, QMainWindow* window);
  ~DockingView() override;

  // A docking control shown on the window; the control and its view belong to the window.
  static DockingControl* install(QMainWindow* window);
  // The view of a control, if it has one.
  static DockingView* of(const DockingControl* control);

  // Icons by the panes' icon ids (none without a provider).
  void setIconProvider(std::function<QIcon(int iconId)> provider);
  // Brings the window up to date with the control now.
  void sync();

  DockingControl* control() const { return m_control.data(); }
  QMainWindow* window() const { return m_window.data(); }
  // The dock widget showing the pane's group (null while the group shows nothing).
  QDockWidget* dockWidgetOf(const DockingPane* pane) const;
  // The side bar of auto-hidden panes along a side (hidden while empty).
  QTabBar* sideBar(DockSide side) const;
  // The panel an auto-hidden pane slides out in (hidden while none is out).
  QWidget* slideOutPanel() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Host {
    QPointer<QWidget> container;  // the pane's place, holding the hosted window
    QPointer<QWidget> hosted;
  };
  struct GroupDock {
    QPointer<QDockWidget> dock;
    QTabWidget* tabs = nullptr;
    DockTitleBar* title = nullptr;
    QWidget* noTitle = nullptr;  // the empty title bar of a pane without a caption
    QList<const DockingPane*> shownTabs;
  };

  // DockingObserver
  void dockingChanged() override;
  void dockingRefresh() override;
  void dockingSizesSet() override;
  void dockingCapture() override;
  void dockingDestroyed() override;

  void schedule();
  void capture();
  void updateHosts();
  QWidget* containerOf(const DockingPane* pane);
  void updateGroupDock(DockNode* group);
  GroupDock& dockFor(DockNode* group);
  void place();
  void placeSide(const DockFrame& frame);
  void expand(const DockNode* node);
  void placeFloating(const DockFrame& frame);
  void applySizes(const DockNode* node, Qt::Orientation across, bool top);
  QDockWidget* firstShownDock(const DockNode* node) const;
  QString structure() const;
  // The dock widgets stand where the layout has them (the user may have moved them).
  bool placedAsLaidOut() const;
  void updateSideBars();
  void releaseSlideOut();
  void updateSlideOut();
  void parkContainer(QWidget* container);
  DockNode* groupOf(const QObject* dock) const;
  DockingPane* paneOfContainer(const QWidget* container) const;
  QIcon icon(int iconId) const;
  void focusChanged(QWidget* now);
  // Takes the view off the application's focus changes (before the panes or the view go).
  void stopFocusHandling();

  QPointer<DockingControl> m_control;
  QMetaObject::Connection m_focusConnection;
  QPointer<QMainWindow> m_window;
  std::function<QIcon(int)> m_iconProvider;
  QWidget* m_store = nullptr;  // hidden parent of the containers not shown
  QHash<const DockingPane*, Host> m_hosts;
  QHash<int, GroupDock> m_docks;  // by group serial
  QToolBar* m_sideBars[4] = {};
  QTabBar* m_sideTabs[4] = {};
  QList<const DockingPane*> m_sidePanes[4];
  QFrame* m_slide = nullptr;
  DockTitleBar* m_slideTitle = nullptr;
  const DockingPane* m_slidePane = nullptr;
  QString m_placed;  // the structure the docks were last placed for
  bool m_syncing = false;
  bool m_scheduled = false;
};

}  // namespace qx::ui

#pragma once
// The docking control of a main window: the model that owns the panes, their arrangement
// (DockingLayout) and their states, usable and testable without any view. DockingView
// shows it on a QMainWindow; without a view it keeps the same state and raises the same
// events, so the program's docking logic runs headless too.
//
//   DockingControl* dock = DockingView::install(mainWindow);   // owned by the window
//   DockingPane* pane = dock->createPane(5, 250, 400, DockSide::Right);
//   pane->setTitle("Properties");  pane->setTag(1 | 0x10000);
//   connectEvent(dock, &DockingControl::AttachRequest, ctx,
//                [](ObjectRef p) { p.as<DockingPane>()->setHandle(handleOf(form)); });
//   dock->showPane(5);                                    // asks for the window once
//   QString text = dock->saveState();  dock->loadState(text);
//
// Late-bound members (Item is the default member):
//   Item(index) 1-based pane, Count, ActivePane, CreatePane(id&, width, height, direction&,
//   [neighbour]), AttachPane(pane, target), HidePane(pane), ShowPane(id&), DestroyPane(pane),
//   FloatPane(pane, left, top, right, bottom) in screen pixels, the refresh calls RecalcLayout,
//   NormalizeSplitters and RedrawPanes, Options, PanelSettings, TipSettings, Theme,
//   CommandBars and Icons (kept references), SaveStateToString, LoadStateFromString(text).
// Directions: 0 left, 1 right, 2 top, 3 bottom. Without a neighbour a pane docks at the outer
// edge of that side of the window; with one it docks beside the neighbour's group on that
// side. New panes are open and selected in their own group.
//
// Events:
//   Action(action, pane, cancel&): the user (or a pane operation) changes a pane. The "-ing"
//     codes come first and a sink that sets cancel to a non-zero value refuses the change;
//     the other codes report a change made. See DockingAction.
//   AttachRequest(pane): an empty pane (Handle 0) is being shown; the sink sets its Handle.
//     Raised once each time the pane is shown: by ShowPane always, otherwise once until the
//     pane is hidden or parked again (Select, the refresh calls, a view showing it).
//
// Layout text: SaveStateToString writes every pane (id, title, tag, icon, options, closed,
// auto-hidden) in control order, then the frames, splits and tab groups with their sizes and
// floating rectangles. The text is printable ASCII without '<', '>' or '&' and one record a
// line, so it can travel as XML element text. LoadStateFromString replaces the panes with
// empty ones of the text; an empty or unreadable text changes nothing. A damaged text loads
// what it can: panes that lost their place dock at the right side, and the problems are
// logged and listed (loadProblems).
#include "platform/ui/docking/DockingLayout.h"
#include "platform/ui/docking/DockingOptions.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/com/Object.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qx::ui {

// Codes of the Action event.
enum DockingAction : int {
  DockingActionFloating = 0,  // the user floats the pane's group (cancel keeps it docked)
  DockingActionFloated = 1,
  DockingActionClosing = 2,  // the pane is about to close (cancel keeps it open)
  DockingActionClosed = 3,
  DockingActionDocking = 4,  // a floating or auto-hidden pane is about to dock (cancel refuses)
  DockingActionDocked = 5,
  DockingActionPinning = 8,  // the pane is about to auto-hide (cancel refuses)
  DockingActionPinned = 9,
  DockingActionActivated = 14,   // the pane became the active pane
  DockingActionDeactivated = 15  // the active pane gave way to another
};

// What a view does for the control; the control calls it on changes.
class DockingObserver {
 public:
  virtual ~DockingObserver() = default;
  // The layout or a pane changed: show it when convenient.
  virtual void dockingChanged() = 0;
  // A refresh call: show the current state now.
  virtual void dockingRefresh() = 0;
  // About to save: write the sizes and floating rectangles the user gave back to the layout.
  virtual void dockingCapture() = 0;
  // The control is going away.
  virtual void dockingDestroyed() = 0;
  // The program set the preferred size of a group (DockingPane::setSize): lay the sizes out
  // again, as they are in the layout, without taking the view's sizes back first.
  virtual void dockingSizesSet() {}
};

class DockingControl : public qx::com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_PROPERTY(int Count READ Count)
  Q_PROPERTY(qx::com::ObjectRef ActivePane READ ActivePane)
  Q_PROPERTY(qx::com::ObjectRef Options READ Options)
  Q_PROPERTY(qx::com::ObjectRef PanelSettings READ PanelSettings)
  Q_PROPERTY(qx::com::ObjectRef TipSettings READ TipSettings)
  Q_PROPERTY(int Theme READ Theme WRITE setTheme)
  Q_PROPERTY(qx::com::ObjectRef CommandBars READ CommandBars WRITE setCommandBars)
  Q_PROPERTY(qx::com::ObjectRef Icons READ Icons WRITE setIcons)

 public:
  explicit DockingControl(QObject* parent = nullptr);
  ~DockingControl() override;

  // --- late-bound members ---
  Q_INVOKABLE qx::com::ObjectRef Item(int Index) const;
  int Count() const { return int(m_panes.size()); }
  qx::com::ObjectRef ActivePane() const { return qx::com::ObjectRef(m_active); }
  Q_INVOKABLE qx::com::ObjectRef CreatePane(QVariant& Id, int Width, int Height, QVariant& Direction,
                                            const QVariant& Neighbour = QVariant());
  Q_INVOKABLE void AttachPane(const QVariant& Pane, const QVariant& Target);
  Q_INVOKABLE void HidePane(const QVariant& Pane);
  Q_INVOKABLE qx::com::ObjectRef ShowPane(QVariant& Id);
  Q_INVOKABLE void DestroyPane(const QVariant& Pane);
  Q_INVOKABLE void FloatPane(const QVariant& Pane, int Left, int Top, int Right, int Bottom);
  Q_INVOKABLE void RecalcLayout() { refresh(); }
  Q_INVOKABLE void NormalizeSplitters() { refresh(); }
  Q_INVOKABLE void RedrawPanes() { refresh(); }
  Q_INVOKABLE QString SaveStateToString() { return saveState(); }
  // True when the whole text was read; false for an unreadable or damaged text.
  Q_INVOKABLE bool LoadStateFromString(const QString& Text) { return loadState(Text); }
  qx::com::ObjectRef Options() const { return qx::com::ObjectRef(m_options.get()); }
  qx::com::ObjectRef PanelSettings() const { return qx::com::ObjectRef(m_panelSettings.get()); }
  qx::com::ObjectRef TipSettings() const { return qx::com::ObjectRef(m_tipSettings.get()); }
  int Theme() const { return m_theme; }
  void setTheme(int theme);
  qx::com::ObjectRef CommandBars() const { return m_commandBars; }
  void setCommandBars(const qx::com::ObjectRef& bars) { m_commandBars = bars; }
  qx::com::ObjectRef Icons() const { return m_icons; }
  void setIcons(const qx::com::ObjectRef& icons);

  // --- C++ side ---
  const QList<DockingPane*>& panes() const { return m_rawPanes; }
  // 1-based; null when out of range.
  DockingPane* pane(int index) const;
  // The first pane (control order) with the id; null when none.
  DockingPane* paneById(int id) const;
  DockingPane* activePane() const { return m_active; }
  DockingOptions* options() const { return m_options.get(); }
  const DockingLayout& layout() const { return m_layout; }
  // The auto-hidden pane shown out of its side bar, if any.
  DockingPane* slidOutPane() const { return m_slidOut; }

  // Raises 5 for a negative size or a neighbour that is not an open pane of this control.
  DockingPane* createPane(int id, int width, int height, DockSide side, DockingPane* neighbour = nullptr);
  // Moves the pane into the target's tab group as its shown tab.
  void attachPane(DockingPane* pane, DockingPane* target);
  // Auto-hides the pane (an operation: raises Pinning and Pinned); a closed pane opens into
  // the side bar; a floating pane stays as it is.
  void hidePane(DockingPane* pane);
  // Opens the first pane with the id, makes it the shown tab of its group (an auto-hidden
  // pane slides out) and raises the attach request when it is empty. Null when no pane has it.
  DockingPane* showPane(int id);
  // Removes the pane; its window is let go (it stays with its owner).
  void destroyPane(DockingPane* pane);
  // Floats the pane alone in a frame at the screen rectangle; raises 5 for an empty one.
  void floatPane(DockingPane* pane, const QRect& rect);
  // The refresh calls: raise the pending attach requests and bring the views up to date.
  void refresh();
  // Raises the attach request for every shown empty pane not asked yet (views call it
  // before they show the panes).
  void requestWindows();

  QString saveState();
  bool loadState(const QString& text);
  // What the last loadState could not read.
  const QStringList& loadProblems() const { return m_loadProblems; }

  // --- for views: what the user did ---
  void userClose(DockingPane* pane) { closePane(pane); }
  void userSelect(DockingPane* pane) { selectPane(pane); }
  void userPin(DockingPane* pane) { hidePane(pane); }
  // Docks an auto-hidden pane back into its group.
  void userUnpin(DockingPane* pane);
  // Hides the slid-out pane into its side bar again.
  void userSlideIn();
  // The user floated a docked group (the view shows it at the rectangle).
  void userFloatGroup(DockNode* group, const QRect& rect);
  // The user docked a group (floating or docked elsewhere) at a side.
  void userDockGroup(DockNode* group, DockSide side);
  // Keeps the size or floating rectangle the user gave a group.
  void userResizedGroup(DockNode* group, const QSize& size);
  void userMovedFloatingFrame(DockNode* group, const QRect& rect);

  void setObserver(DockingObserver* observer) { m_observer = observer; }
  DockingObserver* observer() const { return m_observer; }

 signals:
  void Action(int Action, qx::com::ObjectRef Pane, QVariant& Cancel);
  void AttachRequest(qx::com::ObjectRef Pane);

 private:
  friend class DockingPane;
  DockingPane* paneArg(const QVariant& value, const char* what, bool nothingAllowed = false) const;
  void checkPane(const DockingPane* pane) const;
  bool raiseAction(int code, DockingPane* pane, bool cancellable);
  void closePane(DockingPane* pane);
  void selectPane(DockingPane* pane);
  void setWindow(DockingPane* pane, int handle);
  void setPaneClosed(DockingPane* pane, bool closed);
  void setPaneAutoHidden(DockingPane* pane, bool autoHidden);
  // Removes the pane from its group (the group goes when empty).
  void detach(DockingPane* pane);
  void addToGroup(DockingPane* pane, DockNode* group);
  void reselect(DockNode* group);
  bool isShown(const DockingPane* pane) const;
  void askForWindow(DockingPane* pane, bool always);
  void paneHidden(DockingPane* pane);
  void removeAllPanes();
  void changed();

  DockingLayout m_layout;
  QList<qx::com::Ptr<DockingPane>> m_panes;  // control order
  QList<DockingPane*> m_rawPanes;
  DockingPane* m_active = nullptr;
  DockingPane* m_slidOut = nullptr;
  qx::com::Ptr<DockingOptions> m_options;
  qx::com::Ptr<NumberedSettings> m_panelSettings;
  qx::com::Ptr<NumberedSettings> m_tipSettings;
  int m_theme = 0;
  qx::com::ObjectRef m_commandBars;
  qx::com::ObjectRef m_icons;
  QStringList m_loadProblems;
  DockingObserver* m_observer = nullptr;
};

}  // namespace qx::ui

#pragma once
// The command bars of a main window: the menu bar, toolbars and pop-up bars with their
// controls, the catalogue of designed controls, key bindings, pictures, options, the status
// bar and the tabbed MDI workspace; the designer state saved to and loaded from XML text.
//
// The objects are the truth and work with no window: tests and plain hosts drive them
// directly. attach() shows them in a QMainWindow (a QMenuBar, QToolBars, QMenus, the
// QStatusBar and the tabs of the MDI area) and turns what the user does into the
// notifications below, which are COM events (connect with qx::com::connectEvent or
// connectEvents):
//   Execute(control)                a control was run: clicked, chosen, Enter in an edit box,
//                                   a bound key pressed, or Execute called
//   Update(control)                 every UpdatePeriod ms for each control of the shown bars,
//                                   and for the controls of a pop-up bar as it opens; the
//                                   handler sets the control's states
//   UpdateRequest()                 the command bars ask for a refresh of every control
//                                   (after a state load, after the Customize dialog, when
//                                   the user shows a bar)
//   ControlSelected(control)        a control was highlighted
//   InitCommandsPopup(bar)          a pop-up bar is about to open
//   ToolBarVisibleChanged(bar)      a listed bar was shown or hidden
//   ContextMenu(info)               a context pop-up (info.CommandBar) is being built for the
//                                   control right-clicked in a menu (info.Control)
//   TrackingModeChanged(bar, mode)  a bar starts (True) or stops (False) tracking the
//                                   keyboard: a menu opens or closes, a box takes the focus
//   CustomizePopupBuilt(bar, popup) the toolbar pop-up (the bars to show and the Customize
//                                   entry, id 35001) is built for a right-click on bar
//   KeyDown(keyCode, shift)         a key went down in an open pop-up bar or in a box of a bar
//                                   (virtual-key code; shift 1 Shift, 2 Ctrl, 4 Alt)
//
//   auto bars = qx::com::makePtr<qx::ui::CommandBars>();
//   auto* file = bars->ActiveMenuBar()->Controls()->Add(ControlPopup, 100, "&File");
//   file->popupBar()->Controls()->Add(ControlButton, 101, "&Open");
//   bars->KeyBindings()->Add(KeyControl, 'O', 101);
//   qx::com::connectEvent(bars.get(), &CommandBars::Execute, ctx, [](qx::com::ObjectRef c) {...});
//   bars->attach(mainWindow);
#include "platform/ui/commandbars/CommandBar.h"
#include "platform/ui/commandbars/CommandBarControl.h"
#include "platform/ui/commandbars/CommandBarControls.h"
#include "platform/ui/commandbars/CommandBarTypes.h"
#include "platform/ui/commandbars/CommandBarsOptions.h"
#include "platform/ui/commandbars/ImageManager.h"
#include "platform/ui/commandbars/KeyBindings.h"
#include "platform/ui/commandbars/StatusBar.h"
#include "platform/ui/commandbars/TabWorkspace.h"

#include "platform/com/Object.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QMainWindow;
class QMenu;

namespace qx::ui {

class CommandBarsFrame;
class Timer;

// What ContextMenu passes: the pop-up bar being built and the control it is for.
class ContextMenuInfo : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::ui::CommandBar* CommandBar READ bar)
  Q_PROPERTY(qx::ui::CommandBarControl* Control READ control)

 public:
  ContextMenuInfo(CommandBar* bar, CommandBarControl* control) : m_bar(bar), m_control(control) {}
  CommandBar* bar() const { return m_bar.get(); }
  CommandBarControl* control() const { return m_control.get(); }

 private:
  qx::com::Ptr<CommandBar> m_bar;
  qx::com::Ptr<CommandBarControl> m_control;
};

class CommandBars : public qx::com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_PROPERTY(qint32 Count READ Count)
  Q_PROPERTY(qx::ui::CommandBar* ActiveMenuBar READ ActiveMenuBar)
  Q_PROPERTY(qx::ui::CommandBarControls* DesignerControls READ DesignerControls)
  Q_PROPERTY(qx::ui::KeyBindings* KeyBindings READ KeyBindings)
  Q_PROPERTY(qx::ui::CommandBarsOptions* Options READ Options)
  Q_PROPERTY(qx::ui::PersistOptions* PersistOptions READ PersistOptions)
  Q_PROPERTY(qx::ui::CommandBarsGlobalSettings* GlobalSettings READ GlobalSettings)
  Q_PROPERTY(qx::ui::ImageManagerIcons* Icons READ Icons WRITE setIcons)
  Q_PROPERTY(qx::ui::StatusBar* StatusBar READ StatusBar)
  Q_PROPERTY(qx::ui::TabWorkspace* TabWorkspace READ TabWorkspace)
  // 0: the plain look of the desktop; 1: flat; 2 and above: the coloured office look.
  Q_PROPERTY(qint32 VisualTheme READ VisualTheme WRITE setVisualTheme)
  Q_PROPERTY(qx::ui::CommandBar* TrackingBar READ trackingBar)
  Q_PROPERTY(qx::ui::CommandBarControl* CurrentControl READ currentControl)
  // What the last state load could not take, one line each; empty when it took everything.
  Q_PROPERTY(QStringList LoadProblems READ loadProblems)

 public:
  CommandBars();
  ~CommandBars() override;

  qint32 Count() const { return qint32(m_bars.size()); }
  CommandBar* ActiveMenuBar() const { return m_menuBar.get(); }
  CommandBarControls* DesignerControls() const;
  qx::ui::KeyBindings* KeyBindings() const { return m_keyBindings.get(); }
  CommandBarsOptions* Options() const { return m_options.get(); }
  qx::ui::PersistOptions* PersistOptions() const { return m_persist.get(); }
  CommandBarsGlobalSettings* GlobalSettings() const { return CommandBarsGlobalSettings::instance(); }
  ImageManagerIcons* Icons() const { return m_icons.get(); }
  void setIcons(ImageManagerIcons* icons);
  qx::ui::StatusBar* StatusBar() const { return m_statusBar.get(); }
  qx::ui::TabWorkspace* TabWorkspace() const { return m_workspace.get(); }
  qint32 VisualTheme() const { return m_theme; }
  void setVisualTheme(qint32 theme);
  CommandBar* trackingBar() const { return m_trackingBar.get(); }
  CommandBarControl* currentControl() const { return m_currentControl.get(); }
  QStringList loadProblems() const { return m_loadProblems; }

  // The listed bar at the 1-based index (1 is the menu bar); error 9 out of range.
  Q_INVOKABLE qx::ui::CommandBar* Item(qint32 index) const;
  // A new bar with the title: a toolbar docked at the position (0 to 4; anything else: top),
  // or with position 5 a pop-up bar. Listed after the others.
  Q_INVOKABLE qx::ui::CommandBar* Add(const QString& title, const QVariant& position = QVariant());
  // The first control of the listed bars (menu bar first) by type and id, see FindControl of
  // a bar; recursive searches their pop-up bars too.
  Q_INVOKABLE qx::ui::CommandBarControl* FindControl(const QVariant& type = QVariant(), const QVariant& id = QVariant(),
                                                     const QVariant& visible = QVariant(),
                                                     const QVariant& recursive = QVariant()) const;
  // Lays the bars out again (and the views, when attached).
  Q_INVOKABLE void RecalcLayout();
  // Docks the bar at the point (screen coordinates) of the dock position: into the row that
  // holds the point, after the bars that start left of it (above it, for the side rows); a
  // point in no row starts a new row at the end.
  Q_INVOKABLE void DockToolBar(qx::ui::CommandBar* bar, qint32 x, qint32 y, qint32 position);
  // Switches the MDI area to tabs (True) or windows (False); returns the workspace.
  Q_INVOKABLE qx::ui::TabWorkspace* ShowTabWorkspace(bool show);
  // Loads a designer file (the XML of SaveStateToXMLString, any profile) and adds what it
  // holds. False, with LoadProblems saying why, when it cannot be read.
  Q_INVOKABLE bool LoadDesignerBars(const QString& path);
  // The designer state as XML text (the document element first, no XML declaration) under
  // the profile name, holding what the persistence options choose (missing: PersistOptions).
  Q_INVOKABLE QString SaveStateToXMLString(const QString& profile, const QVariant& options = QVariant());
  // Replaces the state by the one in the text. Text that is not such a state, or a state of
  // another profile, raises 5 and changes nothing; a state that lacks or has unknown
  // attributes loads what it can and lists the rest in LoadProblems.
  Q_INVOKABLE void LoadStateFromXMLString(const QString& xml, const QString& profile,
                                          const QVariant& options = QVariant());
  // Opens the Customize dialog (as executing control 35001 does).
  Q_INVOKABLE void ShowCustomizeDialog();

  // ---- C++ only -------------------------------------------------------------------------
  const QList<qx::com::Ptr<CommandBar>>& bars() const { return m_bars; }
  CommandBar* catalogue() const { return m_catalogue.get(); }
  // A bar made for a pop-up control or by the loader (not listed).
  qx::com::Ptr<CommandBar> createPopupBar(const QString& title);
  CommandBar* barById(qint32 barId) const { return m_barsById.value(barId); }
  // Shows the model in the window: its menu bar, toolbars, status bar and the tabs of its
  // MDI area (when the central widget is a QMdiArea). One window at a time; attaching again
  // moves the views. The frame lives as long as both the command bars and the window.
  // `viewsWhenShown`: the views of a hidden window are made when it shows (CommandBarsFrame).
  CommandBarsFrame* attach(QMainWindow* window, bool viewsWhenShown = false);
  void detach();
  CommandBarsFrame* frame() const;
  // The control a bound key runs: the catalogue's control of the id, else the first on the
  // listed bars; executed when it is enabled. False when nothing ran.
  bool executeCommand(qint32 id);
  // One update pass now (what the update period's timer does).
  void runUpdatePass();
  // Raises Update for every control of a pop-up bar (as it opens).
  void updatePopup(CommandBar* popup);
  // Called by the views.
  void raiseExecute(CommandBarControl* control);
  void raiseControlSelected(CommandBarControl* control);
  void raiseInitCommandsPopup(CommandBar* popup);
  void raiseToolBarVisibleChanged(CommandBar* bar);
  void raiseUpdateRequest();
  void raiseKeyDown(qint32 keyCode, qint32 shift);
  // Builds the context pop-up for a control (raising ContextMenu); null when it stays empty.
  qx::com::Ptr<CommandBar> buildContextPopup(CommandBarControl* control);
  // Builds the toolbar pop-up for a right-click on a bar (raising CustomizePopupBuilt).
  qx::com::Ptr<CommandBar> buildToolbarPopup(CommandBar* clickedBar);
  void setTrackingBar(CommandBar* bar);
  void setCurrentControl(CommandBarControl* control) { m_currentControl = control; }
  // Pop-up bars open in a view now, outermost first.
  void popupOpened(CommandBar* popup);
  void popupClosed(CommandBar* popup);
  // Handlers for the next pop-ups shown modally (ShowPopup and the toolbar pop-up), used in
  // order; the handler works the menu (triggers an action, or closes it). Under the
  // offscreen platform a pop-up without a handler is not shown.
  static void onNextPopupMenu(std::function<void(QMenu*)> handler);
  static int pendingPopupHandlers();
  static std::function<void(QMenu*)> takePopupHandler();
  // Runs a modal pop-up menu for a bar at a point (screen coordinates); used by ShowPopup.
  void execPopup(CommandBar* popup, const QPoint& at);
  void addLoadProblem(const QString& text);
  void clearLoadProblems() { m_loadProblems.clear(); }
  // Layout without a view: the rectangles of the listed bars in a window of this width.
  void layoutWithoutView();
  // Called by bars.
  void barVisibilityChanged(CommandBar* bar);
  void registerBar(CommandBar* bar);
  void unregisterBar(CommandBar* bar);
  qint32 nextBarId();
  void removeListedBar(CommandBar* bar);
  void iconsChanged(qint32 id);
  void optionsChanged();
  // The update period changed: the update timer is set to it; nothing is drawn again.
  void updatePeriodChanged();
  // Option changes made while a batch is open reach the views once, when the last open batch
  // ends: a run of settings then refreshes every control once rather than once per setting.
  void beginOptionsBatch() { ++m_optionsBatch; }
  void endOptionsBatch();
  void bindingsChanged();
  void layoutChanged();
  Timer* updateTimer() const { return m_updateTimer; }

 signals:
  void Execute(qx::com::ObjectRef Control);
  void Update(qx::com::ObjectRef Control);
  void UpdateRequest();
  void ControlSelected(qx::com::ObjectRef Control);
  void InitCommandsPopup(qx::com::ObjectRef CommandBar);
  void ToolBarVisibleChanged(qx::com::ObjectRef ToolBar);
  void ContextMenu(qx::com::ObjectRef Info);
  void TrackingModeChanged(qx::com::ObjectRef CommandBar, bool Mode);
  void CustomizePopupBuilt(qx::com::ObjectRef CommandBar, qx::com::ObjectRef Popup);
  void KeyDown(qint32 KeyCode, qint32 Shift);

 private:
  friend class DesignerState;
  void updateBar(CommandBar* bar);

  QList<qx::com::Ptr<CommandBar>> m_bars;  // listed bars, menu bar first
  qx::com::Ptr<CommandBar> m_menuBar;
  qx::com::Ptr<CommandBar> m_catalogue;
  QHash<qint32, CommandBar*> m_barsById;  // every bar of this root, listed or not
  qint32 m_nextBarId = 1;
  qx::com::Ptr<qx::ui::KeyBindings> m_keyBindings;
  qx::com::Ptr<CommandBarsOptions> m_options;
  qx::com::Ptr<qx::ui::PersistOptions> m_persist;
  qx::com::Ptr<ImageManagerIcons> m_icons;
  qx::com::Ptr<qx::ui::StatusBar> m_statusBar;
  qx::com::Ptr<qx::ui::TabWorkspace> m_workspace;
  qint32 m_theme = 0;
  int m_optionsBatch = 0;         // open option batches
  bool m_optionsPending = false;  // an option changed while a batch was open
  qx::com::WeakPtr<CommandBar> m_trackingBar;
  qx::com::WeakPtr<CommandBarControl> m_currentControl;
  QList<QPointer<CommandBar>> m_openPopups;
  QStringList m_loadProblems;
  Timer* m_updateTimer = nullptr;
  bool m_inUpdatePass = false;
  QPointer<CommandBarsFrame> m_frame;
};

// Holds back the option changes of `bars` while it lives (see CommandBars::beginOptionsBatch).
class OptionsBatch {
 public:
  explicit OptionsBatch(CommandBars* bars) : m_bars(bars) {
    if (m_bars) m_bars->beginOptionsBatch();
  }
  ~OptionsBatch() {
    if (m_bars) m_bars->endOptionsBatch();
  }
  OptionsBatch(const OptionsBatch&) = delete;
  OptionsBatch& operator=(const OptionsBatch&) = delete;

 private:
  qx::com::Ptr<CommandBars> m_bars;
};

}  // namespace qx::ui

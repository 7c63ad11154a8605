#pragma once
// The main window: the one MDI frame of the program's user interface. It hosts the command
// bars (ctlCommandBar with its image manager ctlImageMan), the docking panes (ctlDockingPane),
// the progress bar and Cancel button of the status line and the two 50 ms timers; it creates
// and owns the toolbar system ATB, the docking system Dock and the status bar Statusbar, and
// every other part of the program reaches the command bars, panes and status line through it
// (state().gMainForm).
//
// Start-up drives it in this order (the window must be gMainForm before it loads):
//   auto* form = new FQXMain;             // the controls; caption the product name
//   state().gMainForm = form;
//   form->Load();                         // command bars from the toolbar files, the docking
//                                         // layout, the combos, the saved position
//   if (form->loadEnded()) ...            // a load failure ended the program (see Load)
//   form->show();
//   form->LoadVBA(); / LoadExternalProjects(); / DisableVBAMenuOptions();   (by the options)
//   form->DoneLoading();                  // once the encyclopedia is open or the login done
// Closing (close(), the close box, UnloadMainForm) runs the close query and the unloading:
// a close during start-up or while a command runs is deferred; otherwise the child windows,
// the services engine and the macro projects are asked; the unloading saves the toolbar file
// with the docking layout and the auto-load list of the macro projects and calls EndMain.
//
// Neighbours it calls: EngineCalls (engine), MacroHostCalls (macro projects), MainWindowServices
// (main module, menu building, command handlers, automation layer, browser panes) and the
// tool check's hooks.
#include "main/commands/CommandTable.h"

#include "platform/com/Object.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <optional>

class QMdiArea;
class QProgressBar;
class QPushButton;

namespace qx::win {
class DataObject;
class Winsock;
}  // namespace qx::win

namespace qx::ui {
class CommandBars;
class DockingControl;
class ImageManager;
class Timer;
}  // namespace qx::ui

namespace qx::main {

class QXDockSystem;
class QXStatusBar;
class QXToolbar;
class QXToolbarBand;
class QXToolbarTool;

class FQXMain : public QMainWindow {
  Q_OBJECT

 public:
  // `barsWhenShown`: the command bars' views (toolbars, actions, status bar panes) are made
  // when the window first shows rather than at each change while it loads hidden
  // (CommandBars::attach); a run without user interface, whose window never shows, asks for
  // it whatever is given.
  explicit FQXMain(QWidget* parent = nullptr, bool barsWhenShown = false);
  ~FQXMain() override;

  // ---- state
  // True from the start of a close until it is refused; False again after DoneLoading.
  bool SuppressDrawing() const { return m_suppressDrawing; }
  void setSuppressDrawing(bool on) { m_suppressDrawing = on; }
  // True while the menus and command bars are rebuilt; tool clicks are then ignored.
  bool SQXtbUpdating() const { return m_tbUpdating; }
  void setSQXtbUpdating(bool on) { m_tbUpdating = on; }
  // True while the main module opens a diagram picked in a browser.
  bool LoadingDiagram() const { return m_loadingDiagram; }
  void setLoadingDiagram(bool on) { m_loadingDiagram = on; }
  // True once the macro host has started (and until it fails).
  bool bVBAPresent() const { return m_vbaPresent; }
  void setbVBAPresent(bool on) { m_vbaPresent = on; }
  // Open diagram windows (they count themselves in and out).
  qint32 NumberOfVisibleDiagrams() const { return m_visibleDiagrams; }
  void setNumberOfVisibleDiagrams(qint32 n) { m_visibleDiagrams = n; }
  // The toolbar system, the status bar and the docking system; made by Load, living as long as
  // the window.
  QXToolbar* ATB() const;
  QXStatusBar* Statusbar() const;
  QXDockSystem* Dock() const;
  // The active diagram window (FQXDgmWnd or FQXDgmWnd2); null when none.
  QWidget* ActiveDiagramForm() const { return m_activeDiagramForm.data(); }
  void setActiveDiagramForm(QWidget* form) { m_activeDiagramForm = form; }
  // True when the usage report is switched off for this run (quiet mode, or the machine's
  // CEPDisable value 1).
  bool CEPDisabled() const { return m_cepDisabled; }
  // When the window loaded.
  QDateTime startTime() const { return m_startTime; }
  // False when the toolbar file is to be written at exit.
  bool bGetDoNotSaveToolbar() const { return m_doNotSaveToolbar; }

  // ---- controls
  qx::ui::CommandBars* ctlCommandBar() const;
  qx::ui::ImageManager* ctlImageMan() const;
  qx::ui::DockingControl* ctlDockingPane() const;
  QProgressBar* ProgressBar() const { return m_progressBar; }
  QPushButton* btnCancel() const { return m_btnCancel; }
  QWidget* Picture1() const { return m_picture1; }
  // The periodic tick (running from the load) and the re-open timer (off until switched on).
  qx::ui::Timer* MenuTimer() const { return m_menuTimer; }
  qx::ui::Timer* ReopenEncy() const { return m_reopenEncy; }
  QMdiArea* mdiArea() const { return m_mdiArea; }

  // ---- loading
  // Builds the command bars from the toolbar files, restores the docking layout stored there,
  // fills the combos and applies the saved position. A missing definition file (message 134 /
  // path / 135) or an error of the toolbar load or the steps after it (message 317 with 318 and
  // the user file, or 319) ends the program (EngineCalls::EndProgram); an error restoring the
  // docking layout is ignored.
  virtual void Load();
  // True when the load ended the program.
  bool loadEnded() const { return m_loadEnded; }
  // The end of start-up: the encyclopedia's tool states, drawing on again, the menu events to
  // the automation clients.
  virtual void DoneLoading();
  // The caption becomes the text of string 55022.
  void FQXMain1_ConfigureForLocalisation();

  // ---- macro projects
  // Starts the macro host, loads the auto-load projects, runs their start-up macros and sets
  // the macro tools.
  void LoadVBA();
  // Loads the auto-load entries without the host (only outside projects open).
  void LoadExternalProjects();
  // Opens the entries of one auto-load list ("PermanentAutoLoad" or "TemporaryAutoLoad");
  // hiddenProcedures marks the pass that only collects the permanent projects' procedures.
  void AutoLoadProjects(const QString& prefix, bool hiddenProcedures);
  // The macro tools for a run without the macro host.
  void DisableVBAMenuOptions();

  // ---- toolbar file
  // Deletes the user toolbar file (a failure: message 316) and keeps it from being written at
  // exit, so that the next start builds the command bars from the definition file.
  void KillUserTBF();
  // The reset question of the toolbar commands (the dispatcher's, for QXIDM_10009): after
  // start-up, Yes to question 315 runs KillUserTBF.
  void ConfirmResetToolbars();

  // ---- the two stages of a close (closeEvent runs them in turn)
  // Setting Cancel refuses the close. The close mode is not looked at.
  virtual void MDIForm_QueryUnload(qint16& Cancel, qint16 UnloadMode);
  // Runs to its end; hands over to EndMain.
  virtual void MDIForm_Unload(qint16& Cancel);

  // ---- events of the toolbar system and the controls
  virtual void ATB_BandHide(QXToolbarBand* Band);
  virtual void ATB_BandShow(QXToolbarBand* Band);
  virtual void ATB_PopupBandOpen(QXToolbarBand* Band);
  virtual void btnCancel_Click();

  // ---- commands
  // The dispatcher of every executed tool (the toolbar system's Click, the menu timer's pending
  // tool, the automation layer's run-by-name). A click while the command bars are rebuilt,
  // before start-up has finished or on the preview pane's zoom tools is dropped; a click while a
  // command runs only beeps. Otherwise the tool's use is counted, the command is traced, carried
  // out by its name (the window's own commands) or by the kind of tool, and the focus goes back
  // to the diagram window. An error of the command is passed on, after the busy flag is cleared
  // and the return trace written.
  virtual void ATB_Click(QXToolbarTool* Tool);
  // The engine command a click on the tool ends in (the generic command routine hands it to
  // the engine); 0 for a tool the window, a routine or a command handler carries out, and for a
  // pop-up named by a command number (it opens its sub-band).
  qint32 EngineCommandOf(QXToolbarTool* tool);
  // The outside component (or the routine of another module) the tool of that name starts,
  // when it is not installed; "" when the tool needs none or it is there.
  static QString MissingComponentOf(const QString& toolName);
  // Every tool name MissingComponentOf gives a component for, with that component.
  static QMap<QString, QString> MissingComponents();
  // Why the tool cannot work while its component is missing, for the tools of outside programs
  // this build has none of ("" for the others).
  static QString MissingComponentReason(const QString& toolName);
  // The work-reference combo changed: the reference (at most 39 characters) is remembered in
  // the combo's list and the settings and becomes the active change request, once per change.
  void OSLCCR2_Change();
  // Set by the macro-editor command; the menu timer shows the editor.
  bool bShowMacroEditorPending() const { return m_showMacroEditorPending; }
  void setbShowMacroEditorPending(bool on) { m_showMacroEditorPending = on; }

  // ---- drag and drop (FQXMainDrop.cpp)
  // Drag-over: the effect becomes 0 unless the data offers repository items, text, rich text
  // or files; otherwise it is reduced to copy. state: 0 enter, 1 leave, 2 over.
  void MDIForm_OLEDragOver(const qx::win::DataObject& Data, qint32& Effect, qint16 Button, qint16 Shift,
                           double X, double Y, qint16 State);
  // Drop: repository items are kept as the pending drop for the next tick; text and text
  // files open in output windows; XML files are imported after the loop. An error shows a
  // message (also in quiet mode) and ends the drop.
  void MDIForm_OLEDragDrop(const qx::win::DataObject& Data, qint32& Effect, qint16 Button, qint16 Shift,
                           double X, double Y);
  // The periodic tick's step: opens the items of the pending drop, outside the drop call;
  // nothing when none is pending. Errors of the openings are passed on.
  void ProcessPendingDrop();
  // The item list of the last drop not yet processed; empty when none.
  QString pendingDrop() const { return m_pendingDrop; }

  // ---- usage report (FQXMainUsage.cpp)
  qx::win::Winsock* Winsock() const { return m_winsock; }

  // ---- the periodic tick (MenuTimer, every 50 ms) and the check for a new active child
  // One tick carries out what others left pending, in this order: a shutdown request (the
  // window unloads; nothing else runs), nothing while a hosted window is being made, a pending
  // tool (run through the toolbar; it takes the whole tick), the child-activation check, the
  // pending tool updates, the pending selection and referenced-by refreshes, the deferred and
  // requested explorer opens, the properties pane, closing the explorers, dropped items, the
  // help countdown and the macro editor.
  virtual void MenuTimer_Timer();
  // One tick as soon as the event loop runs, beside the periodic ones: a close asked for during
  // start-up is then carried out at once rather than a tick period later.
  void TickSoon();
  // Compares the active MDI child and the active diagram form with those seen last; on a
  // change the program's active diagram, matrix editor and Vox editor follow the new child, it
  // gets the focus, the engine hears DiagramWindowSwitched, the heat-map manager and the tool
  // states are brought up to date and the selection is refreshed. Also switches off a direct-
  // create mode left on for eleven checks.
  void MDIChild_ActivateDeactivateTests();
  // The re-open timer's tick (ReopenEncy, switched on by the property-set import): re-opens
  // the open encyclopedia once, keeping the last-encyclopedia setting as it was.
  virtual void ReopenEncy_Timer();

  // ---- services of the main window
  // Unloads a diagram window or generic MDI child (other forms are ignored) and gives the focus
  // to the next child or the main window.
  virtual void CloseMDIChild(QWidget* form);
  // The new-object dialog for a kind of object; the chosen item is opened.
  virtual void NewFormRequested(qint32 kind);
  // The new-object dialog alone: the class and type the user chose (false: cancelled, or
  // nothing to offer).
  bool ChooseNewItemType(qint32 kind, qint32& itemClass, qint32& type);
  // The status bar's events: a click goes to the engine library (StatusClick).
  void Statusbar_Click(qint32 paneId);
  void Statusbar_DblClick(qint32 paneId);
  // Closes the visible report windows and their panes.
  void ClearReportWindows();
  // True when the form is one of the program's loaded forms.
  bool IsFormLoaded(QWidget* form) const;
  // Starts the support-information tool; a failure is shown (message 449 / 314).
  void RunSupportInfoTool();
  // The heat-map manager follows a new active child while its pane is open.
  void UpdateHeatMapManager();
  // 0 normal, 1 minimised, 2 maximised.
  qint32 WindowState() const { return currentWindowState(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 // What a variant of the window (the reduced shell's) builds on.
 protected:
  // Makes ATB, Dock and Statusbar on the window's controls and connects the toolbar system's
  // events to the handlers (Load's second step).
  void CreateToolbarObjects();
  // The activation event.
  virtual void MDIForm_Activate();
  // True when the machine's CEPDisable value is 1.
  static bool usageReportDisabledForMachine();

  void LoadToolbarFile();
  QString definitionFile() const;
  // Loading steps 14 to 16: tool states, localisation, combos, work reference, band captions.
  void prepareCommandBars();
  void applySavedPosition();
  void ShowLoadError();
  void MDIForm_Resize();
  qint32 currentWindowState() const;
  void CloseMacroProjects(qint16& Cancel, bool remove, bool ask);
  void SaveAutoLoadProjects();
  void setMacroTools(bool vbaPresent);
  void ShowMacroToolsError();
  // The commands the dispatcher runs by tool name: the window's own, one table per concern
  // (windows and panes, encyclopedia and workspaces, outside programs, macros; each in the file
  // of its concern), with the tables of the areas below (CommandTable.h), all looked up through
  // commandIndex().
  static CommandTable windowCommands();
  static CommandTable encyclopediaCommands();
  static CommandTable outsideProgramCommands();
  static CommandTable macroCommands();
  static const CommandIndex& commandIndex();
  // The window itself, in a command of its tables.
  static FQXMain& of(CommandClick& click) { return *static_cast<FQXMain*>(click.window); }
  void dispatchByKind(CommandClick& click);
  // The numbered command of a tool that the generic command routine carries out; 0 for one
  // the window's or an area's table or a command handler carries out.
  qint32 menuCommandOf(QXToolbarTool* tool);
  bool ActivateOpenFrameworkEditor(const QString& name);
  void RunWorkspaceMergeCommand(const QString& toolName);
  void runClipboardCommand(CommandClick& click, qint32 command, const char* logText);
  void runNewObjectRequest(qint32 kind);
  void runWorkspaceCommand(const QString& toolName);
  QWidget* activeChild() const;
  QString GetDropText(const qx::win::DataObject& Data, qint32 format) const;
  void showDroppedText(const QString& caption, bool rtf, const QString& content);
  // Usage report: the connection at load when a report is due, the document on connect, the
  // date on send complete, the session's seconds at unload.
  void StartUsageReport();
  void SendUsageData();
  void Winsock_Connect();
  void Winsock_SendComplete();
  void AddSessionTimeToUsage();

  qx::com::Ptr<qx::ui::ImageManager> m_imageMan;
  qx::com::Ptr<qx::ui::CommandBars> m_commandBar;
  QPointer<qx::ui::DockingControl> m_dockingPane;
  qx::com::Ptr<QXToolbar> m_atb;
  qx::com::Ptr<QXDockSystem> m_dock;
  qx::com::Ptr<QXStatusBar> m_statusbar;
  QMdiArea* m_mdiArea = nullptr;
  QWidget* m_picture1 = nullptr;
  QPushButton* m_btnCancel = nullptr;
  QProgressBar* m_progressBar = nullptr;
  qx::ui::Timer* m_menuTimer = nullptr;
  qx::ui::Timer* m_soonTick = nullptr;  // TickSoon's single tick
  qx::ui::Timer* m_reopenEncy = nullptr;

  bool m_suppressDrawing = false;
  bool m_tbUpdating = false;
  bool m_loadingDiagram = false;
  bool m_vbaPresent = false;
  qint32 m_visibleDiagrams = 0;
  QPointer<QWidget> m_activeDiagramForm;
  bool m_cepDisabled = false;
  QDateTime m_startTime;
  bool m_doNotSaveToolbar = false;
  bool m_loadEnded = false;
  bool m_positionApplied = false;  // the saved position is in place; resizes are tracked
  bool m_inCloseQuery = false;     // a close query is running (guards against re-entry)
  bool m_unloaded = false;
  // While the permanent macro projects open: the security level to restore afterwards.
  std::optional<qint32> m_keptSecurityLevel;
  QString m_lastWorkReference;  // the work reference made active last
  bool m_showMacroEditorPending = false;
  QString m_pendingDrop;
  qx::win::Winsock* m_winsock = nullptr;
  // The tick's guards against opening an explorer again from a nested tick.
  bool m_openingClassicExplorer = false;
  bool m_openingViewsExplorer = false;
  // Checks that found the encyclopedia in direct-create mode since it was last switched off.
  qint32 m_directCreateChecks = 0;
};

}  // namespace qx::main

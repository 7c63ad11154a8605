#pragma once
// Start-up with the real main window: the MainWindowHost that makes FQXMain and the splash
// window, and the phase after the main window object exists (StartApplication's later phases):
// the main window loaded and hidden again, the engine's window and status callbacks
// registered, the engine started in its two steps around showing the main window, and the
// thread hooks installed.
//
// The program installs them before start-up:
//   setMainWindowHost(std::make_shared<ProgramMainWindowHost>());
//   setMainWindowServices(std::make_shared<ProgramMainWindowServices>());
//   setLaterStartupPhases(RunLaterStartupPhases);
#include "main/startup/MainWindowHost.h"
#include "main/shell/MainWindowServices.h"
#include "main/startup/StartApplication.h"

namespace qx::main {

class ProgramMainWindowHost : public MainWindowHost {
 public:
  void CreateMainForm() override;
  void UnloadMainForm() override;
  void ShowSplash() override;
  void UnloadSplash() override;
};

// The main window's neighbours in the program: the encyclopedia tool states and closing the
// child windows (the main module's), and its unloading ends in the end routine (EndMain of
// Shutdown.h). The other services keep their defaults until their owners extend this class.
class ProgramMainWindowServices : public MainWindowServices {
 public:
  void UpdateEncyclopediaToolStates() override;
  bool CloseAllWindows(bool saveSpecialPanes, bool saveActivePane) override;
  void EndMain() override;
  void ProcessPendingSelection() override;
  void SetSelectionPending() override;
  // The heat-map manager form while it is loaded, and its log HMLog.txt.
  QObject* HeatMapManager() override;
  void WriteHeatMapLog(const QString& text) override;
  void ProcessPendingRefBy() override;
  void OpenClassicExplorer(qint32 hwnd) override;
  void OpenViewsExplorer(qint32 hwnd) override;
  void OpenPropertiesPane() override;
  void SelectPropertiesPane() override;
  void CloseExplorers() override;
  void ProcessPendingDrop() override;
  void ClearPreviewPane() override;
  void ClearDetail(const QString& text) override;
  // The search combo's history and prompt, and the first scope (SearchCommand.h).
  void InitSearchTools(QXToolbar* toolbar) override;
  // The diagram-only tools marked enabled or disabled (MenuPrc).
  void SetInitialToolStates(bool diagramActive) override;
  // The draw menus (DrawBands.h, DrawMenuCache.h): the custom draw tools removed, the cached
  // draw menus given back, the draw bands put back after a toolbar load.
  void ClearDrawMenuTools() override;
  void ClearDrawMenuCache() override;
  void ResetDrawMenus() override;
  // The command handlers' immediate tool states (Menusubs): the band tools hidden at load and
  // when the encyclopedia closes; a popup's tools brought up to date as it opens.
  void HideBandTools(bool keepMacroTools) override;
  qint16 RefreshPopupBandTools(QXToolbarBand* band, bool stopAtFirst) override;
  // The zoom, size, named-style and font combos (ZoomTools.h, SymbolStyleCombos.h).
  void FillFontSizeCombo(QXToolbar* toolbar) override;
  void FillZoomCombo(QXToolbar* toolbar) override;
  void FillNamedStyleCombo(QXToolbar* toolbar) override;
  void FillFontCombo(QXToolbar* toolbar) override;
  // The automation layer: ShutDown raised on the main Application; the menu notifications of
  // a new QXUI object.
  void RaiseShutDown() override;
  void LoadMainMenu() override;
  void LoadToolsMenu() override;
  void LoadReportsMenu() override;
  // The new-item dialog (FNewRequested) and the timed open of the item chosen in it.
  QObject* CreateNewRequestedDialog() override;
  void OpenDiagramTimed(qint32 kind, qint32 type, const QString& name) override;
};

// Result 0: the engine runs with the main window as its frame, the window is shown (not in
// the quiet mode), callbacks and hooks are in place and gAppRunning is set. Result 1: the
// engine refused to start (code 1 shows message 21 with "1"); gStartupAborted is set and the
// main window unloaded (not in the quiet mode). Errors of its calls reach the caller.
qint32 RunMainWindowPhase(StartupRun& run);

// The phases after the first: the main-window phase, then the set-up, encyclopedia and
// completion phases (ContinueStartupAfterMainWindow).
qint32 RunLaterStartupPhases(StartupRun& run);

}  // namespace qx::main

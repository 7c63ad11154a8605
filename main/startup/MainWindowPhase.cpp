/*
 * Starts the engine around the real main window and connects the host and service interfaces to
 * the program's own functions. RunMainWindowPhase loads the window, registers the callbacks,
 * passes the window handle to the engine and shows the window between the engine's two start
 * steps. A failure sets the abort flag and the exit code, and RunLaterStartupPhases then goes no
 * further. The service methods mostly forward to functions of the same name, and they reach the
 * main window through gMainForm, which CreateMainForm fills.
 */
#include "main/startup/MainWindowPhase.h"
#include "main/heatmaps/HeatMapLog.h"
#include "main/heatmaps/HeatMapManager.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/menus/MenusState.h"
#include "main/shell/CloseWindows.h"
#include "main/shell/DiagramWindowCallbacks.h"
#include "main/shell/EncyToolStates.h"
#include "main/shell/FQXMain.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/dialogs/FSplash2.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/shell/MainWindowServices.h"
#include "main/menus/DrawBands.h"
#include "main/menus/DrawMenuCache.h"
#include "main/menus/MenuPrc.h"
#include "main/commands/Menusubs.h"
#include "main/commands/SymbolStyleCombos.h"
#include "main/commands/SymbolStyleToolbar.h"
#include "main/commands/ZoomTools.h"
#include "main/commands/SearchCommand.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/QXUI.h"
#include "main/shell/PaneNeighbours.h"
#include "main/shell/PendingSelection.h"
#include "main/shell/ShellState.h"
#include "main/startup/ProgramEngineCalls.h"
#include "main/startup/BrowserActions.h"
#include "main/browser/FNewRequested.h"
#include "main/infrastructure/ProgramState.h"
#include "main/startup/EndMain.h"
#include "main/shell/ExplorerPanes.h"
#include "main/startup/StartupPhases.h"
#include "main/infrastructure/Statline.h"
#include "main/shell/ThreadHooks.h"

#include "platform/com/Dispatch.h"
#include "platform/ui/WindowHandles.h"
#include "platform/win/MessageBox.h"

#include <QCoreApplication>

namespace qx::main {
namespace {


// Used by both engine failures. In the quiet mode the window is left as it is.
void unloadMainWindow() {
  if (!state().gQuietMode) UnloadMainForm();
}

}  // namespace

void ProgramMainWindowHost::CreateMainForm() {
  // The window deletes itself when it closes; until then the program's window list owns it.
  auto* form = new FQXMain;
  form->setAttribute(Qt::WA_DeleteOnClose);
  state().gMainForm = form;
}

// Closing instead of deleting sends the window its close event, so its handler can still refuse.
// Without a main window nothing happens.
void ProgramMainWindowHost::UnloadMainForm() {
  if (FQXMain* form = state().gMainForm.data()) form->close();
}

// The qualified name is needed here and in the forwarders below: inside the method the bare name
// would find the method itself, which would then call itself without end.
void ProgramMainWindowServices::UpdateEncyclopediaToolStates() { qx::main::UpdateEncyclopediaToolStates(); }

bool ProgramMainWindowServices::CloseAllWindows(bool saveSpecialPanes, bool saveActivePane) {
  return qx::main::CloseAllWindows(saveSpecialPanes, saveActivePane);
}

void ProgramMainWindowServices::EndMain() { qx::main::EndMain(); }

void ProgramMainWindowServices::InitSearchTools(QXToolbar* toolbar) { qx::main::InitSearchTools(toolbar); }

// Nothing here keeps or deletes the dialog; the caller gets the only pointer this method has.
QObject* ProgramMainWindowServices::CreateNewRequestedDialog() { return new FNewRequested; }

void ProgramMainWindowServices::OpenDiagramTimed(qint32 kind, qint32 type, const QString& name) {
  qx::main::OpenDiagramTimed(kind, type, name);
}

// Without an application object there is nobody to notify, and the call does nothing.
void ProgramMainWindowServices::RaiseShutDown() {
  if (auto* app = objectModelState().gApplication.get()) app->RaiseShutDown();
}
void ProgramMainWindowServices::LoadMainMenu() { qx::com::makePtr<QXUI>()->LoadMainMenu(); }
void ProgramMainWindowServices::LoadToolsMenu() { qx::com::makePtr<QXUI>()->LoadToolsMenu(); }
void ProgramMainWindowServices::LoadReportsMenu() { qx::com::makePtr<QXUI>()->LoadReportsMenu(); }

// The tick's steps for the main module's panes and the drop handling.
void ProgramMainWindowServices::ProcessPendingSelection() { qx::main::ProcessPendingSelection(); }
QObject* ProgramMainWindowServices::HeatMapManager() {
  return qx::main::heatmaps::heatMapManagerState().gHMManagerForm.data();
}
void ProgramMainWindowServices::WriteHeatMapLog(const QString& text) { qx::main::heatmaps::AppendHeatMapLogLine(text); }
// Only marks the selection as pending; no pane is touched here.
void ProgramMainWindowServices::SetSelectionPending() { state().gPendingSelection.SelectionPending = true; }
void ProgramMainWindowServices::ProcessPendingRefBy() { qx::main::ProcessPendingRefBy(); }
// The handle serves only as a yes or no: any value but 0 becomes true. OpenViewsExplorer below
// passes its handle on unchanged.
void ProgramMainWindowServices::OpenClassicExplorer(qint32 hwnd) { qx::main::OpenClassicExplorer(hwnd != 0); }
void ProgramMainWindowServices::OpenViewsExplorer(qint32 hwnd) { qx::main::OpenViewsExplorer(hwnd); }
void ProgramMainWindowServices::OpenPropertiesPane() { qx::main::OpenPropertiesPane(); }
void ProgramMainWindowServices::SelectPropertiesPane() { qx::main::SelectPropertiesPane(); }
void ProgramMainWindowServices::CloseExplorers() { qx::main::CloseExplorers(); }

void ProgramMainWindowServices::ProcessPendingDrop() {
  if (FQXMain* main = state().gMainForm.data()) main->ProcessPendingDrop();
}

// The preview and properties panes are cleared only where they are loaded.
void ProgramMainWindowServices::ClearPreviewPane() {
  if (QWidget* preview = LoadedDefaultForm(QStringLiteral("frmDgmPreview"))) paneOf<PreviewPane>(preview).ClearPane();
}

void ProgramMainWindowServices::SetInitialToolStates(bool diagramActive) { qx::main::SetInitialToolStates(diagramActive); }
void ProgramMainWindowServices::ClearDrawMenuTools() { qx::main::ClearDrawMenuTools(); }
void ProgramMainWindowServices::ClearDrawMenuCache() { qx::main::ClearDrawMenuCache(); }
void ProgramMainWindowServices::ResetDrawMenus() { qx::main::ResetDrawMenus(); }
void ProgramMainWindowServices::HideBandTools(bool keepMacroTools) { qx::main::HideBandTools(keepMacroTools); }
// The result is a Visual Basic Boolean held in 16 bits: -1 for true, 0 for false.
qint16 ProgramMainWindowServices::RefreshPopupBandTools(QXToolbarBand* band, bool stopAtFirst) {
  return qx::main::RefreshPopupBandTools(band, stopAtFirst) ? -1 : 0;
}

void ProgramMainWindowServices::FillFontSizeCombo(QXToolbar* toolbar) { qx::main::FillFontSizeCombo(toolbar); }
void ProgramMainWindowServices::FillZoomCombo(QXToolbar* toolbar) { qx::main::FillZoomCombo(toolbar); }
void ProgramMainWindowServices::FillNamedStyleCombo(QXToolbar* toolbar) { qx::main::FillNamedStyleCombo(toolbar); }
void ProgramMainWindowServices::FillFontCombo(QXToolbar* toolbar) { qx::main::FillFontCombo(toolbar); }

void ProgramMainWindowServices::ClearDetail(const QString& text) {
  if (QWidget* detail = LoadedDefaultForm(QStringLiteral("FDetail"))) paneOf<DetailPane>(detail).ClearDetail(text);
}

void ProgramMainWindowHost::ShowSplash() { qx::main::ShowSplash(); }

void ProgramMainWindowHost::UnloadSplash() { qx::main::UnloadSplash(); }

// The window may be missing, so its own steps are guarded by main. The quiet mode is read once,
// which keeps all branches of the phase on the same side.
qint32 RunMainWindowPhase(StartupRun& run) {
  ProgramState& s = state();
  const bool quiet = s.gQuietMode;
  FQXMain* main = s.gMainForm.data();

  // With a user interface the window is loaded before the engine starts, since the colour tools
  // and pending tool updates need its toolbar.
  if (!quiet && main) {
    main->Load();
    // This failure returns before the engine has been called and, unlike the two engine failures
    // below, does not go through unloadMainWindow.
    if (main->loadEnded()) {
      objectModelState().gStartupAborted = true;
      SetEndExitCode(kExitFailed);
      return kStartupFailed;
    }
    // The pickers' colours, pen 1 and every band tool marked disabled, before the first pass.
    if (QXToolbar* atb = main->ATB()) InitColorTools(atb);
    mainWindowServices().ApplyPendingToolUpdates();
    // Loaded but hidden, the window stays out of sight until the engine's first step has
    // succeeded.
    main->hide();
  }

  WriteLog(QStringLiteral("InterceptMessages = True"));
  shellState().InterceptMessages = true;
  // Starts at 0 because the value goes into QXObjStart as its last argument and is replaced by
  // what stands in that place afterwards.
  menusState().gEngineMainMenu = 0;

  WriteLog(QStringLiteral("setting up callbacks"));
  // The callbacks are registered before QXObjStart, so the engine already has them while it
  // starts.
  qx::com::call(s.gServicesEngine, "SetOpenDiagramWindowCallback", {callbackAddress(&OpenDiagramWindowCallback)});
  qx::com::call(s.gServicesEngine, "SetFindWindowCallback", {callbackAddress(&FindWindowCallback)});
  RegisterStatusCallback();

  // In the quiet mode the window is loaded here, hidden, for the engine to have a frame.
  if (quiet && main) main->Load();
  const qint32 hwnd = qint32(qx::ui::handleOf(main));
  WriteLog(QStringLiteral("Callbacks in place - calling QXObjStart hwnd:%1").arg(hwnd));
  // A named list is needed because the engine's main menu is read back from it after the call.
  // Counting from 0, the handle fills places 0 and 1, the command line place 2 and the menu place
  // 3.
  QVariantList args{hwnd, hwnd, s.gCommandLine, menusState().gEngineMainMenu};
  const qint32 code = qx::com::call(s.gServicesEngine, "QXObjStart", args).toInt();
  // Taken over before the result is checked, so it is stored after a failed start too.
  menusState().gEngineMainMenu = args.value(3).toInt();
  if (code != 0) {
    run.restorePointer();
    // Only code 1 brings up a message. Any other code, such as 2, ends the start without one here.
    if (code == 1) ShowMessage(LocalString(21) + QStringLiteral("1"), qx::win::vbCritical);
    // The abort flag and the exit code are set before the window is unloaded, because unloading
    // can lead into the end routine, which must find them in place.
    objectModelState().gStartupAborted = true;
    SetEndExitCode(kExitFailed);
    unloadMainWindow();
    return kStartupFailed;
  }

  if (!quiet && main) {
    WriteLog(QStringLiteral("Showing Main Form"));
    // The splash goes just before the window appears, so it does not cover it.
    run.unloadSplash();
    main->show();
  }
  InstallThreadHooks();
  // Lets the window that was just shown paint itself before the second engine step occupies the
  // thread. The quiet mode shows no window and skips this.
  if (!quiet) QCoreApplication::processEvents();
  // Set before the second step, so code that this step calls back into already sees the program as
  // running.
  s.gAppRunning = true;

  WriteLog(QStringLiteral("QXObjStart2 starting"));
  const qint32 code2 = qx::com::call(s.gServicesEngine, "QXObjStart2").toInt();
  // Any result but 0 is a failure. It is written to the log with its code, without the message box
  // of the first step.
  if (code2 != 0) {
    run.restorePointer();
    WriteLog(QStringLiteral("QXModeler Failed to startup code phase 2 %1").arg(code2));
    objectModelState().gStartupAborted = true;
    SetEndExitCode(kExitFailed);
    unloadMainWindow();
    return kStartupFailed;
  }
  WriteLog(QStringLiteral("QXObjStart finished"));
  return kStartupStarted;
}

// A result other than kStartupStarted is handed back unchanged, and the remaining phases are not
// entered.
qint32 RunLaterStartupPhases(StartupRun& run) {
  const qint32 result = RunMainWindowPhase(run);
  if (result != kStartupStarted) return result;
  return ContinueStartupAfterMainWindow(run);
}

}  // namespace qx::main

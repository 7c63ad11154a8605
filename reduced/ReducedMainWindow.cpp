/*
 * Runs the reduced shell's main window from load to unload. Load builds the bars from the
 * definition file and the user's toolbar file, the ATB handlers react to clicks and to bands that
 * open, show or hide, and the menu timer carries out close requests and pending tool updates.
 * Closing goes through MDIForm_QueryUnload, which may refuse, and then MDIForm_Unload, which takes
 * the bars down and ends the program. These steps work together through shared flags, above all
 * gStartupDone, gHoldBackUI and gShutdownRequested, so the order in which they are set and cleared
 * matters.
 */
#include "reduced/ReducedMainWindow.h"
#include "reduced/ReducedApplication.h"
#include "reduced/ReducedState.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commandbars/ToolCheckHooks.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/ShellHelpers.h"
#include "main/infrastructure/ShutdownCalls.h"
#include "main/infrastructure/Shutdown.h"
#include "main/infrastructure/Timing.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/menus/MenusState.h"
#include "main/menus/PendingToolUpdates.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/MainWindowServices.h"
#include "main/shell/ShellSteps.h"

#include "platform/com/ComError.h"
#include "platform/com/Err.h"
#include "platform/ui/Beep.h"
#include "platform/ui/Timer.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Paths.h"

#include <QFile>

namespace qx::main::reduced {
namespace {

const QString kDrawBand = QStringLiteral("Draw");
const QString kEditDialogsBand = QStringLiteral("id_EditDialogs");
const QString kCrLf = QStringLiteral("\r\n");
constexpr qint32 kStringMissingDefinition = 134;
constexpr qint32 kStringMissingDefinitionEnd = 135;
constexpr qint32 kStringLastEncyclopediaKey = 55903;
constexpr qint32 kTraceReturn = 513;

// The pass the tick runs: the installed one (the reduced shell's own).
void applyInstalledPass() { mainWindowServices().ApplyPendingToolUpdates(); }

}  // namespace

// The window loads hidden and shows once loaded: its bars' views are made once, as it shows,
// instead of following each step of the toolbar file's load.
ReducedMainWindow::ReducedMainWindow(QWidget* parent) : FQXMain(parent, true) {}

// The bars are created before m_dock and m_atb are used, and their content is loaded before the
// dock state and the tool states are applied. A missing definition file or a ComError in the
// toolbar steps ends the load early, and the remaining steps are then skipped.
void ReducedMainWindow::Load() {
  m_menuTimer->start();
  if (commandLineOptions().gMinimalStart) m_doNotSaveToolbar = true;
  CreateToolbarObjects();
  const QString definition = definitionFile();
  m_dock->Init(m_dockingPane.data());
  CountToolUsage(QStringLiteral("AppUse"));
  m_startTime = QDateTime::currentDateTime();
  // The machine-wide switch holds here as in the main program.
  m_cepDisabled = usageReportDisabledForMachine();
  runGuarded("StartUsageReport", [this] { StartUsageReport(); });
  WriteLog(QStringLiteral("MDI Load"));
  applySavedPosition();
  WriteLog(QStringLiteral("app Path is:") + GetAppPath());

  if (qx::win::findExistingPath(definition).isEmpty()) {
    WriteLog(QStringLiteral("Failed to find ") + definition);
    ShowMessage(LocalString(kStringMissingDefinition) + kCrLf + definition + kCrLf +
                    LocalString(kStringMissingDefinitionEnd),
                qx::win::vbCritical);
    // Set before EndProgram, so that code running inside that call already finds the load ended.
    m_loadEnded = true;
    shutdownCalls().EndProgram();
    return;
  }
  try {
    loadToolbars();
  } catch (const qx::com::ComError&) {
    ShowLoadError();
    return;
  }
  // The dock state is read from the toolbar just loaded, so this must follow loadToolbars. A
  // ComError here is dropped: a layout that cannot be restored does not stop the load.
  qx::com::ignoreComError([this] { m_dock->SetState(m_atb->GetDockState()); });
  try {
    MainWindowServices& services = mainWindowServices();
    services.HideBandTools(false);
    services.SetInitialToolStates(false);
    services.InitSearchTools(m_atb.get());
  } catch (const qx::com::ComError&) {
    ShowLoadError();
    return;
  }
  // Reached only when the toolbar steps did not fail, so a broken load does not mark the menus for
  // an update.
  commandBarsState().gMenusDirty = true;
}

// A ComError raised here is left to Load, which reports it and stops.
void ReducedMainWindow::loadToolbars() {
  // Must stay a named local: it lives to the end of the function and so spans the whole toolbar
  // load.
  const qx::win::FolderLookupBurst pictureLookups;
  const QString definition = definitionFile();
  QString userFile = toolCalls().GetUserToolbarFile();
  if (commandLineOptions().gToolCheck) userFile.clear();  // the tool check always starts from the definition file
  m_atb->Load(definition, userFile);
  if (commandLineOptions().gToolCheck) toolCheckHooks().StartToolCheck(definition);
  // Only without a user toolbar file is the Matrix band hidden, so a user's own choice for that
  // band stands. A definition without the band is accepted.
  if (!m_atb->IsUserTBFile())
    qx::com::ignoreComError([this] {
      if (QXToolbarBand* matrix = m_atb->Bands()->find(QStringLiteral("Matrix"))) matrix->setVisible(false);
    });
  mainWindowServices().ResetDrawMenus();
}

void ReducedMainWindow::DoneLoading() {
  WriteLog(QStringLiteral("DoneLoading Start - Showing Browser"));
  // Tool states are brought up to date before m_suppressDrawing is cleared.
  mainWindowServices().UpdateEncyclopediaToolStates();
  m_suppressDrawing = false;
  WriteLog(QStringLiteral("DoneLoading End"));
}

// Every accepted click opens the customize dialog, whichever tool was clicked; the tool itself
// only supplies text for the trace. Clicks before start-up has completed are dropped silently, and
// clicks while the interface is held back give a beep.
void ReducedMainWindow::ATB_Click(QXToolbarTool* Tool) {
  ProgramState& s = state();
  if (!s.gStartupDone) return;
  if (s.gHoldBackUI) {
    qx::ui::beep();
    return;
  }
  m_atb->ShowCustomizeToolbarsDialog();
  const QString traced = Tool ? Tool->name() + u' ' + Tool->Caption() : QString(u' ');
  TraceCommand(QStringLiteral("Return from menu command ") + traced, kTraceReturn);
  // Cleared whatever happened while the dialog was open, since a flag left set would turn later
  // clicks into beeps and make MDIForm_QueryUnload put off closing.
  s.gHoldBackUI = false;
  m_atb->RecalcLayout();
}

void ReducedMainWindow::ATB_BandHide(QXToolbarBand* Band) {
  MenusState& s = menusState();
  // A hide before the draw bands are created does not count as the user's choice, so
  // gShowDrawToolbox keeps its value. ATB_BandShow has no such condition.
  if (Band && Band->BandName() == kDrawBand && s.gDrawBandsCreated) s.gShowDrawToolbox = false;
}

void ReducedMainWindow::ATB_BandShow(QXToolbarBand* Band) {
  if (Band && Band->BandName() == kDrawBand) menusState().gShowDrawToolbox = true;
}

// Opening the edit dialogs band first clears out its tools numbered 600 to 699 and then lets the
// pending updates run. Any band is then refreshed, unless a menu update is in progress.
void ReducedMainWindow::ATB_PopupBandOpen(QXToolbarBand* Band) {
  if (!Band) return;
  CommandBarsState& s = commandBarsState();
  MainWindowServices& services = mainWindowServices();
  if (Band->BandName() == kEditDialogsBand) {
    s.gMenuUpdateBusy = true;
    m_removingEditTools = true;
    QXToolbarTools* tools = Band->Tools();
    // Runs from the last tool to the first, because a removal shifts the tools behind it and a
    // forward loop would skip one.
    for (qint32 i = tools->Count() - 1; i >= 0; --i) {
      const qx::com::Ptr<QXToolbarTool> tool = tools->itemAt(i);
      if (!tool) continue;
      const QString name = tool->name();
      if (!name.startsWith(QLatin1String("QXIDM_"))) continue;
      // The number follows the six characters of the prefix: QXIDM_612 gives 612 and is removed,
      // QXIDM_700 stays.
      const double number = qx::vb::Val(name.mid(6));
      if (number < 600 || number > 699) continue;
      // The two removals are guarded separately, so a tool missing from the main collection is
      // still taken out of the band.
      qx::com::ignoreComError([&] { m_atb->Tools()->Remove(name); });
      qx::com::ignoreComError([&] { tools->Remove(name); });
    }
    // Both flags are down again before the pending updates are applied, and the refresh below
    // would be skipped if gMenuUpdateBusy were still set.
    m_removingEditTools = false;
    s.gMenuUpdateBusy = false;
    services.ApplyPendingToolUpdates();
  }
  if (!s.gMenuUpdateBusy) services.RefreshPopupBandTools(Band, false);
}

void ReducedMainWindow::btnCancel_Click() { commandBarsState().gCancelRequested = true; }

// A nonzero Cancel keeps the window open. Before start-up has completed, a close is refused and
// noted in gShutdownDuringStartup, unless start-up was aborted, in which case it passes.
void ReducedMainWindow::MDIForm_QueryUnload(qint16& Cancel, qint16 /*UnloadMode*/) {
  ProgramState& s = state();
  ObjectModelState& om = objectModelState();
  if (m_inCloseQuery) {
    Cancel = 1;  // a query already runs and decides
    return;
  }
  m_inCloseQuery = true;
  // Resets m_inCloseQuery on every return path; if it stayed set, each later close would be
  // refused.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{m_inCloseQuery};

  if (!s.gStartupDone) {
    if (!om.gStartupAborted) {
      Cancel = 1;
      om.gShutdownDuringStartup = true;
      WriteLog(QStringLiteral("QueryUnload - shutdown request during startup"));
    }
    return;
  }
  if (s.gHoldBackUI) {
    Cancel = 1;
    s.gShutdownRequested = true;  // the next tick carries the close out
    return;
  }
  WriteLog(QStringLiteral("Exiting - Query Unload called - drawing disabled"));
  m_suppressDrawing = true;
  m_doNotSaveToolbar = true;  // there is never an encyclopedia whose toolbar would be saved
  // A true result means that closing the windows was cancelled. The first argument is false here,
  // as m_doNotSaveToolbar has just been set.
  if (mainWindowServices().CloseAllWindows(!m_doNotSaveToolbar, true)) {
    Cancel = 1;
    WriteLog(QStringLiteral("Exiting - Query Unload - cancelled - drawing enabled"));
    m_suppressDrawing = false;
    return;
  }
  // Covers a Cancel that was already set when the query came in; drawing must be enabled again
  // because the window stays.
  if (Cancel) {
    m_suppressDrawing = false;
    return;
  }
  if (!om.gEncyTabsTempFile.isEmpty()) {
    QFile::remove(om.gEncyTabsTempFile);
    // The name is emptied with the file, so that a second query does not try to remove it again.
    om.gEncyTabsTempFile.clear();
  }
  MDIForm_Resize();
}

// Cancel is not used, so the unload can no longer be stopped here. The bars are taken down only if
// start-up completed, while the session time and EndMain come in either case, with EndMain last.
void ReducedMainWindow::MDIForm_Unload(qint16& /*Cancel*/) {
  ProgramState& s = state();
  m_unloaded = true;
  WriteLog(QStringLiteral("Main form Unload"));
  MainWindowServices& services = mainWindowServices();
  if (s.gStartupDone) {
    runGuarded("ShutDown", [] {
      // Raised before the menus and the dock system are taken down; without a main instance
      // nothing is raised.
      if (Application* app = reducedState().gApplication.get()) emit app->ShutDown();
    });
    runGuarded("ClearDrawMenuTools", [&] { services.ClearDrawMenuTools(); });
    const QString userFile = toolCalls().GetUserToolbarFile();
    if (commandLineOptions().gToolCheck)
      runGuarded("FinishToolCheck",
                 [] { toolCheckHooks().FinishToolCheck(GetAppPath() + QStringLiteral("/QARepTBF.TBF")); });
    runGuarded("CloseDockSystem", [this] { m_dock->CloseDockSystem(); });
    // A close that passed the full query has set this flag, so the save is left to an unload that
    // did not come that way.
    if (!m_doNotSaveToolbar) {
      qx::com::ignoreComError([&] { m_atb->Save(userFile, m_dock->GetState()); });
      m_doNotSaveToolbar = true;
    }
  }
  runGuarded("AddSessionTimeToUsage", [this] { AddSessionTimeToUsage(); });
  services.EndMain();
}

void ReducedMainWindow::MenuTimer_Timer() {
  ProgramState& s = state();
  if (s.gShutdownRequested) {
    // Cleared before the unload, because MDIForm_QueryUnload may set it again while the interface
    // is held back; clearing it afterwards would lose that request.
    s.gShutdownRequested = false;
    WriteLog(QStringLiteral("Shutdown requested."));
    UnloadMainForm();
    // The tick ends here, so no tool updates are processed after the unload.
    return;
  }
  ProcessMenuTimer(applyInstalledPass);
}

// Stops its timer first, so it acts once per start. It reopens nothing: it only empties the stored
// last encyclopedia entry, and a ComError on the way is shown to the user.
void ReducedMainWindow::ReopenEncy_Timer() {
  try {
    m_reopenEncy->stop();
    const QString key = LocalString(kStringLastEncyclopediaKey);
    WriteIni(MainSection(), key, QString());
    WriteIni(MainSection(), key, QString());
  } catch (const qx::com::ComError& e) {
    qx::win::MsgBox(e.description());
  }
}

}  // namespace qx::main::reduced

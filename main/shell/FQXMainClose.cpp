// The main window's close: the close query, the unloading and the user toolbar file's deletion.
#include "main/shell/FQXMain.h"
#include "main/links/OSLCUpdate.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/shell/AutoLoadEntry.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/ShutdownCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MacroHostCalls.h"
#include "main/macros/MacroInterrupts.h"
#include "main/infrastructure/MainStrings.h"
#include "main/shell/MainWindowServices.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/objectmodel/AutomationServer.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/shell/ShellSteps.h"
#include "main/commandbars/ToolCheckHooks.h"

#include "contracts/SpecialFolders.h"

#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Paths.h"
#include "platform/ui/WindowHandles.h"

#include <QDir>
#include <QFile>

namespace qx::main {

namespace {

constexpr qint32 kStringUserFileNotDeleted = 316;

// Sets a flag for the time of a scope.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
  ~FlagScope() { m_flag = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& m_flag;
};

// Removes a file or folder whose name may differ in case; nothing when there is none.
void removeFile(const QString& path) {
  const QString existing = qx::win::findExistingPathForChange(path, nullptr);
  if (!existing.isEmpty()) QFile::remove(existing);
}

}  // namespace

void FQXMain::MDIForm_QueryUnload(qint16& Cancel, qint16 /*UnloadMode*/) {
  ProgramState& s = state();
  ObjectModelState& om = objectModelState();
  if (m_inCloseQuery) {
    // Asked again while a query runs (a timer tick or a client while one of its questions is
    // open): that query decides, and this request is not recorded for later.
    WriteLog(QStringLiteral("QueryUnload - close already being decided"));
    Cancel = 1;
    return;
  }
  const FlagScope running(m_inCloseQuery);

  if (!s.gStartupDone) {
    if (!om.gStartupAborted) {
      Cancel = 1;
      om.gShutdownDuringStartup = true;
      WriteLog(QStringLiteral("QueryUnload - shutdown request during startup"));
    }
    return;
  }
  if (s.gHoldBackUI) {
    // A command runs: the periodic tick carries the close out when it has finished.
    Cancel = 1;
    s.gShutdownRequested = true;
    return;
  }
  if (macros::AnyMacroRunning() && !macros::MacroEndAsked()) {
    // A running macro is the user's work: the close asks first. Stopped, the macro ends, and
    // the periodic tick carries the close out once it has returned.
    Cancel = 1;
    if (macros::ConfirmCloseWhileMacroRuns()) s.gShutdownRequested = true;
    return;
  }

  WriteLog(QStringLiteral("Exiting - Query Unload called - drawing disabled"));
  m_suppressDrawing = true;
  // Closing waits on automation clients a short time only; a close that is cancelled lifts it.
  LimitClientWaitsForClose();
  struct LiftWhenCancelled {
    qint16& cancel;
    ~LiftWhenCancelled() {
      if (cancel) LiftClientWaitLimit();
    }
  } lift{Cancel};
  if (!om.gEncyclopedia) m_doNotSaveToolbar = true;

  // The outside parts are asked in turn; one that cannot answer does not keep the program open.
  bool refused = false;
  runGuarded("CloseAllWindows",
             [&] { refused = mainWindowServices().CloseAllWindows(!m_doNotSaveToolbar, true); });
  if (refused) {
    Cancel = 1;
    WriteLog(QStringLiteral("Exiting - Query Unload - cancelled - drawing enabled"));
    m_suppressDrawing = false;
    return;
  }
  qint32 engineAnswer = 0;
  runGuarded("QueryShutdown", [&] { shutdownCalls().QueryShutdown(engineAnswer); });
  if (engineAnswer != 0) {
    Cancel = 1;
    m_suppressDrawing = false;
    return;
  }
  qint16 projectRefused = 0;
  runGuarded("CloseMacroProjects", [&] { CloseMacroProjects(projectRefused, false, true); });
  if (projectRefused) {
    Cancel = 1;
    m_suppressDrawing = false;
    return;
  }

  if (!om.gEncyTabsTempFile.isEmpty()) {
    runGuarded("EncyBrowserTabs", [&] { removeFile(om.gEncyTabsTempFile); });
    om.gEncyTabsTempFile.clear();
  }
  runGuarded("NotifyShutdown", [] { shutdownCalls().NotifyShutdown(); });
  runGuarded("Resize", [this] { MDIForm_Resize(); });
}

void FQXMain::MDIForm_Unload(qint16& /*Cancel*/) {
  ProgramState& s = state();
  m_unloaded = true;
  WriteLog(QStringLiteral("Main form Unload"));
  MainWindowServices& services = mainWindowServices();
  if (s.gStartupDone) {
    runGuarded("ShutDown", [&] { services.RaiseShutDown(); });
    if (m_vbaPresent) runGuarded("SaveAutoLoadProjects", [this] { SaveAutoLoadProjects(); });
    runGuarded("CloseMacroProjects", [this] {
      qint16 cancel = 0;
      CloseMacroProjects(cancel, true, false);
    });
    if (m_vbaPresent) {
      runGuarded("SecurityLevel", [] {
        WriteIni(QString::fromLatin1(kMacrosSection), QStringLiteral("SecurityLevel"),
                 QString::number(macroHost().SecurityLevel()));
      });
      runGuarded("EndHost", [] { macroHost().EndHost(); });
    }
    runGuarded("ClearDrawMenuTools", [&] { services.ClearDrawMenuTools(); });
    QString userFile;
    runGuarded("GetUserToolbarFile", [&] { userFile = toolCalls().GetUserToolbarFile(); });
    if (commandLineOptions().gToolCheck)
      runGuarded("FinishToolCheck",
                 [] { toolCheckHooks().FinishToolCheck(GetAppPath() + QStringLiteral("/QARepTBF.TBF")); });
    // What the session keeps is written before the panes and windows go: a fault while they
    // are torn down then loses nothing.
    runGuarded("SaveRecentLinks", [] { oslc::SaveRecentOSLCLinks(); });
    runGuarded("CloseDockSystem", [this] { m_dock->CloseDockSystem(); });
    runGuarded("ClearDrawMenuCache", [&] { services.ClearDrawMenuCache(); });
    if (!m_doNotSaveToolbar) {
      runGuarded("SaveToolbarFile", [&] { m_atb->Save(userFile, m_dock->GetState()); });
      m_doNotSaveToolbar = true;
    }
    runGuarded("TempUDLFiles", [this] {
      const QString folder = qx::vb::CStr(qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation",
                                                        {qint32(qx::ui::handleOf(this)), qx::contracts::QXSF_QXLocalAppData, false}));
      const QString temp = qx::win::findExistingPathForChange(folder + QStringLiteral("Temp UDL Files"), nullptr);
      if (!temp.isEmpty()) QDir(temp).removeRecursively();
    });
  }
  runGuarded("AddSessionTimeToUsage", [this] { AddSessionTimeToUsage(); });
  runGuarded("UnloadReferencedByPane", [&] { services.UnloadReferencedByPane(); });
  runGuarded("EndMain", [&] { services.EndMain(); });
}

void FQXMain::KillUserTBF() {
  // The file is not written at exit, whether or not it could be deleted.
  struct KeepFromSaving {
    bool& flag;
    ~KeepFromSaving() { flag = true; }
  } keep{m_doNotSaveToolbar};
  const QString path = toolCalls().GetUserToolbarFile();
  bool ambiguous = false;
  const QString existing = qx::win::findExistingPathForChange(path, &ambiguous);
  if (ambiguous || (!existing.isEmpty() && !QFile::remove(existing)))
    ShowMessage(LocalString(kStringUserFileNotDeleted) + path, qx::win::vbExclamation);
}

}  // namespace qx::main

#include "main/startup/StartupPhases.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/AppPath.h"
#include "main/commands/CommandHandlers.h"
#include "main/commands/SymbolStyleToolbar.h"
#include "main/infrastructure/CommandLine.h"
#include "main/infrastructure/EncyLogin.h"
#include "main/shell/EncyOpen.h"
#include "main/infrastructure/EncyStateCalls.h"
#include "main/infrastructure/EngineLibrary.h"
#include "main/shell/FQXMain.h"
#include "main/shell/LodestarIntegration.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MacroHostCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/shell/MainWindowServices.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/menus/PendingToolUpdates.h"
#include "main/objectmodel/Application.h"
#include "main/startup/CloseSignals.h"
#include "main/startup/PermMapGen.h"
#include "main/infrastructure/ProgramState.h"
#include "main/dialogs/QTips.h"
#include "main/commandbars/QXToolbar.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/startup/EndMain.h"
#include "main/infrastructure/Timing.h"

#include "contracts/SpecialFolders.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Process.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

namespace qx::main {
namespace {

// The dialog command component, created once at start-up so that its first real use is quick.
const QString kXmlCommandDialogClass = QStringLiteral("{3809ACAF-CAFD-49BA-B787-C2C8BEAEB63D}");
const QString kWizardSection = QStringLiteral("Wizard");
const QString kWizardInvokedKey = QStringLiteral("QXWizardInvoked");
constexpr qint32 kWizardNotStarted = 337;
constexpr qint32 kNoUserInterfaceRefused = 843;
constexpr qint32 kShellSuccessFloor = 32;    // shell results above this mean "started"

std::shared_ptr<StartupPhaseServices>& installed() {
  static std::shared_ptr<StartupPhaseServices> services;
  return services;
}

FQXMain& mainForm() {
  if (!state().gMainForm) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *state().gMainForm;
}

void logExternalProjectsSuppressed() { WriteLog(QStringLiteral("Load of external projects suppressed")); }

// The macro host, or the outside macro projects without it, by -novba and -noextprjs.
void startMacroProjects(StartupPhaseServices& services) {
  const ProgramState& s = state();
  services.WarmUpXmlCommandDialog();
  if (!s.gNoVBA) {
    services.LoadVBA();
    if (!services.MacroHostPresent()) {
      if (!s.gNoExtProjects)
        services.LoadExternalProjects();
      else
        logExternalProjectsSuppressed();
    }
  } else {
    if (!s.gNoExtProjects)
      services.LoadExternalProjects();
    else
      logExternalProjectsSuppressed();
    services.DisableVBAMenuOptions();
  }
}

// Offers the set-up wizard once. Returns true when the wizard was started and start-up ends.
bool offerWizard(StartupRun& run, StartupPhaseServices& services) {
  run.restorePointer();
  const bool wanted = services.OfferWizard();
  run.setHourglass();
  WriteIni(kWizardSection, kWizardInvokedKey, QStringLiteral("Y"));
  if (!wanted) return false;
  qint32 code = 0;
  // A launch that raises counts as a failed one.
  try {
    code = services.LaunchWizard(state().gShellVerb, GetAppPath() + QStringLiteral("/QXWizard.exe"));
  } catch (const qx::com::ComError&) {
    code = 0;
  }
  if (code <= kShellSuccessFloor) {
    ShowMessage(LocalString(kWizardNotStarted), qx::win::vbOKOnly);
    return false;
  }
  return true;
}

using Step = std::function<void(const std::function<void()>&)>;

// An open at start-up: a failure is reported to the user and the log before it goes on to the
// start-up handler, which only notes that start-up failed.
void reportingOpen(const std::function<void()>& open) {
  try {
    open();
  } catch (const qx::com::ComError& e) {
    ReportOpenFailure(e);
    throw;
  }
}

// The planning-tool run of the command line; each statement on its own, so that a failed open
// still leaves a quiet run closing. A run that did not do what it was asked for says why in one
// line, and a quiet run then ends with its own exit code.
void runPlanningTool(StartupPhaseServices& services, const Step& step) {
  ProgramState& s = state();
  const bool exchange = !s.gLSProfile.isEmpty() && (s.gLSExport || s.gLSImport);
  const QString work = exchange ? QStringLiteral("The automated %1 for Profile %2")
                                      .arg(s.gLSExport ? QStringLiteral("Export") : QStringLiteral("Import"), s.gLSProfile)
                                : QStringLiteral("The automated storing of the planning-tool credentials");
  QStringList failures;
  if (!s.gEncyclopediaOption.isEmpty()) {
    step([&] {
      reportingOpen([&] {
        if (!services.HasEncyclopedia() && !services.ReopenLastEncyclopedia(GetAppPath()))
          services.BrowseOpenEncyclopedia(GetAppPath());
      });
    });
    if (!services.HasEncyclopedia())
      failures << QStringLiteral("the encyclopedia %1 did not open").arg(WithoutConnectionPassword(s.gEncyclopediaOption));
  } else {
    step([] { WriteLog(QStringLiteral("Encyclopedia was not set, cannot run Lodestar Export/Import automatically")); });
    if (exchange) failures << QStringLiteral("no encyclopedia was named (-Encyclopedia)");
    s.gLSProfile.clear();
  }
  // The component's own failure, as its box said it.
  const auto componentRun = [&](const QString& target, bool import) {
    QString failure = services.RunLodestarAutomation(target, import, s.gLSUser, s.gLSPassword);
    if (failure.isEmpty()) return true;
    failure[0] = failure[0].toLower();
    failures << failure;
    return false;
  };
  if (!s.gLSUser.isEmpty() && !s.gLSPassword.isEmpty()) {
    // The export wins when both directions are asked for.
    if (!s.gLSProfile.isEmpty() && s.gLSExport) {
      step([&] {
        WriteLog(QStringLiteral("Starting automated Export for Profile ") + s.gLSProfile);
        if (componentRun(s.gLSProfile, false))
          WriteLog(QStringLiteral("Completed automated Export/Import for Profile ") + s.gLSProfile);
      });
    } else if (!s.gLSProfile.isEmpty() && s.gLSImport) {
      step([&] {
        WriteLog(QStringLiteral("Starting automated Import for Profile ") + s.gLSProfile);
        if (componentRun(s.gLSProfile, true))
          WriteLog(QStringLiteral("Completed automated Export/Import for Profile ") + s.gLSProfile);
      });
    } else {
      step([&] {
        WriteLog(QStringLiteral("Storing LS Credentials for this QX session"));
        componentRun(QString(), false);
      });
    }
  } else if (exchange) {
    failures << QStringLiteral("no planning-tool user and password were given (-lsuser, -lspassword)");
  }
  services.DoEvents();
  const QString failed = failures.isEmpty() ? QString() : work + QStringLiteral(" failed: ") + failures.join(QStringLiteral("; ")) + u'.';
  if (s.gQuietMode) {
    // Cleared for the one line, so that it goes to the log file rather than the event log.
    s.gQuietMode = false;
    step([&] { WriteLog(failed.isEmpty() ? QStringLiteral("Executed automated Lodestar Export/Import") : failed); });
    s.gQuietMode = true;
    if (!failed.isEmpty()) {
      // Unattended: the caller also reads it where every failed start says why.
      QTextStream(stderr) << "qxmodeler: " << failed << '\n';
      SetEndExitCode(kExitPlanningToolFailed);
    }
    s.gShutdownRequested = true;
  } else if (!failed.isEmpty()) {
    // A run with its window stays open for the user, who has seen the messages.
    step([&] { WriteLog(failed); });
  }
}

}  // namespace

// ---- the program's own services

bool StartupPhaseServices::OfferWizard() { return qx::main::OfferWizard(); }

qint32 StartupPhaseServices::LaunchWizard(const QString&, const QString& file) {
  // Started directly from an argument vector: no shell sees the path.
  const QString program = qx::win::resolveProgram(file);
  if (!QFileInfo(program).isExecutable()) return qx::win::SE_ERR_FNF;
  return QProcess::startDetached(program, {}) ? qx::win::SE_SUCCESS : qx::win::SE_ERR_NOASSOC;
}

void StartupPhaseServices::WarmUpXmlCommandDialog() {
  const qx::com::Ptr<qx::com::Object> dialog = qx::com::createObject(kXmlCommandDialogClass);
  qx::com::call(dialog, "WarmUp");
}

void StartupPhaseServices::LoadVBA() { mainForm().LoadVBA(); }
void StartupPhaseServices::LoadExternalProjects() { mainForm().LoadExternalProjects(); }
void StartupPhaseServices::DisableVBAMenuOptions() { mainForm().DisableVBAMenuOptions(); }
bool StartupPhaseServices::MacroHostPresent() { return mainForm().bVBAPresent(); }
void StartupPhaseServices::DoneLoading() { mainForm().DoneLoading(); }

bool StartupPhaseServices::ActiveFormIsNoDiagram() {
  QWidget* form = mainForm().ActiveDiagramForm();
  if (!form) return false;
  const QString kind = form->property("qxWindowClass").toString();
  const QString className = kind.isEmpty() ? QString::fromLatin1(form->metaObject()->className()) : kind;
  return !className.endsWith(QStringLiteral("FQXDgmWnd")) && !className.endsWith(QStringLiteral("FQXDgmWnd2"));
}

void StartupPhaseServices::LocaliseToolbar() {
  if (QXToolbar* atb = mainForm().ATB()) atb->Localise();
}

void StartupPhaseServices::InitSymbolStyleBand() {
  if (QXToolbar* atb = mainForm().ATB()) qx::main::InitSymbolStyleBand(atb);
}

void StartupPhaseServices::UnloadMainForm() { qx::main::UnloadMainForm(); }

void StartupPhaseServices::GenerateDDL(const QString& programFolder) {
  qx::com::call(state().gServicesEngine, "GenerateDDL", {programFolder});
}

void StartupPhaseServices::AttemptRecovery() { engineLibraryFunction<void (*)()>("AttemptRecovery")(); }

void StartupPhaseServices::ExecuteBatchFile(QString& path) {
  WriteLog(QStringLiteral("Running the batch file ") + path);
  const QByteArray file = path.toUtf8();
  char message[1024] = {};
  const qint32 code =
      engineLibraryFunction<qint32 (*)(const char*, char*, qint32)>("RunBatchFile")(file.constData(), message, qint32(sizeof message));
  if (code == 0) {
    WriteLog(QStringLiteral("The batch file ran: ") + path);
    return;
  }
  const QString text = QString::fromUtf8(message);
  WriteLog(QStringLiteral("The batch file failed: ") + text);
  ShowMessage(text, qx::win::vbCritical);
  qx::com::raiseError(code, text, QStringLiteral("qxdesign"));
}

void StartupPhaseServices::NotifyStartupComplete() { qx::com::call(state().gServicesEngine, "NotifyStartupComplete"); }

bool StartupPhaseServices::CloseRequested() {
  TakePendingCloseSignals();
  return state().gShutdownDuringStartup;
}

qint32 StartupPhaseServices::ShowLoginDialog() { return qx::main::ShowLoginDialog(false); }

bool StartupPhaseServices::ReopenLastEncyclopedia(const QString& programFolder) {
  return qx::main::ReopenLastEncyclopedia(programFolder);
}

void StartupPhaseServices::BrowseOpenEncyclopedia(const QString& programFolder) {
  qx::main::BrowseOpenEncyclopedia(programFolder, true, false, false, -1, 0);
}

void StartupPhaseServices::RunPermMapGen() { qx::main::RunPermMapGen(); }

bool StartupPhaseServices::HasEncyclopedia() { return encyStateCalls().HasOpenEncyclopedia(); }

void StartupPhaseServices::SetInitialToolStates(bool diagramActive) {
  mainWindowServices().SetInitialToolStates(diagramActive);
}

void StartupPhaseServices::UpdateReadOnlyToolStates() { qx::main::UpdateReadOnlyToolStates(); }

void StartupPhaseServices::RaiseStartup() {
  if (auto* app = objectModelState().gApplication.get()) app->RaiseStartup();
}

void StartupPhaseServices::ShowTipsAtStartup() { qx::main::ShowTipsAtStartup(); }

void StartupPhaseServices::ExecuteMenuCommand(qint32 command) { commandHandlers().ExecuteMenuCommand(command); }

void StartupPhaseServices::DoEvents() { QCoreApplication::processEvents(); }

QString StartupPhaseServices::RunLodestarAutomation(const QString& target, bool import, const QString& loginId,
                                                    const QString& password) {
  return qx::main::RunLodestarAutomation(target, import, loginId, password);
}

StartupPhaseServices& startupPhaseServices() {
  static StartupPhaseServices own;
  return installed() ? *installed() : own;
}

std::shared_ptr<StartupPhaseServices> setStartupPhaseServices(std::shared_ptr<StartupPhaseServices> services) {
  std::swap(installed(), services);
  return services;
}

// ---- the phases

std::optional<qint32> RunSetupAndEncyclopediaPhase(StartupRun& run, bool& underH1) {
  ProgramState& s = state();
  StartupPhaseServices& services = startupPhaseServices();
  underH1 = false;
  // A close asked for while the program starts ends the start before a window asks the user
  // anything more (the wizard's offer, the login, the open).
  const auto endClosedStart = [&]() -> qint32 {
    s.gStartupAborted = true;
    SetEndExitCode(kExitClosedDuringStartup);
    run.underH1([] { WriteLog(QStringLiteral("Shutdown requested during startup.")); });
    run.underH1([&] { services.UnloadMainForm(); });
    return kStartupFailed;
  };

  // 1. This platform's shell is of the generation that elevates with "runas".
  s.gShellVerb = QStringLiteral("runas");

  // 2. The set-up wizard, once per user.
  if (s.gStartupMacro.isEmpty() && !s.gQuietMode &&
      GetIni(kWizardSection, kWizardInvokedKey, QStringLiteral("N")).toUpper() == u"N") {
    if (services.CloseRequested()) return endClosedStart();
    if (offerWizard(run, services)) {
      s.gStartupAborted = true;
      services.UnloadMainForm();
      return kStartupFailed;
    }
  }

  // 3. The macro host, or the outside projects (errors reach the process entry).
  if (!s.gDDLGen && !s.gPermMapGen && !s.gQuietMode && !s.gMinimalStart) startMacroProjects(services);

  // 4. DDL generation.
  if (s.gDDLGen) {
    services.GenerateDDL(GetAppPath());
    s.gShutdownRequested = true;
  }

  // 5. Login and encyclopedia, under H1 to the end of start-up.
  if (!s.gMacroGen && !s.gDDLGen && !s.gPermMapGen) {
    underH1 = true;
    if (services.CloseRequested()) return endClosedStart();
    qint32 code = 0;
    // A login that raised leaves the code at 0: H1 goes on with the open.
    run.underH1([&] { code = services.ShowLoginDialog(); });
    // A login cancelled by a close asked for meanwhile is that close.
    if (code != 0 && services.CloseRequested()) return endClosedStart();
    if (code != 0) {
      s.gStartupAborted = true;
      SetEndExitCode(kExitLoginRefused);
      run.underH1([&] { services.UnloadMainForm(); });
      return kStartupFailed;
    }
    if (services.CloseRequested()) return endClosedStart();
    if (s.gInitiatorRef != 0 || s.gQuietMode) {
      s.gPendingEncyclopediaOpen = true;
      run.underH1([] {
        WriteLog(QStringLiteral(
            "Pending autoload of ency - will autoload if the initiator accesses Application.Encyclopedia"));
      });
    } else {
      s.gPendingEncyclopediaOpen = false;
      bool reopened = false;
      run.underH1([&] { reportingOpen([&] { reopened = services.ReopenLastEncyclopedia(GetAppPath()); }); });
      if (!reopened && s.gStartupMacro.isEmpty())
        run.underH1([&] { reportingOpen([&] { services.BrowseOpenEncyclopedia(GetAppPath()); }); });
    }
    run.underH1([] { WriteLog(QStringLiteral("Audit Run finished")); });
  } else if (s.gPermMapGen) {
    // 6. The permission-map run: a refused login skips the generation and the run goes on.
    if (services.ShowLoginDialog() == 0) {
      run.underH2([&] { services.RunPermMapGen(); });
      s.gShutdownRequested = true;
    }
  }
  return std::nullopt;
}

qint32 RunCompletionPhase(StartupRun& run, bool underH1) {
  ProgramState& s = state();
  StartupPhaseServices& services = startupPhaseServices();
  // One statement: under H1 in a normal run; otherwise its error reaches the process entry.
  const Step step = [&](const std::function<void()>& statement) {
    if (underH1)
      run.underH1(statement);
    else
      statement();
  };

  // 1-4. The main window finishes loading, recovery, the temporary data-link folder, tool states.
  step([&] { services.DoneLoading(); });
  if (s.gStartupMacro.isEmpty()) step([&] { services.AttemptRecovery(); });
  step([] {
    const QVariant folder = qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, qx::contracts::QXSF_QXLocalAppData, false});
    qx::com::call(FileUtilsObject(), "QX_File_ConstructFolderPath", {qx::vb::CStr(folder) + QStringLiteral("Temp UDL Files")});
  });
  step([&] {
    if (services.ActiveFormIsNoDiagram()) services.SetInitialToolStates(false);
  });

  // 5-10. Start-up is done: the Startup event, the timing report, the tips.
  run.restorePointer();
  s.gStartupDone = true;
  step([&] { services.UpdateReadOnlyToolStates(); });
  step([&] { services.RaiseStartup(); });
  step([] { ReportTiming(QStringLiteral("Startup Complete ")); });
  if (s.gStartupMacro.isEmpty() && !s.gMacroGen && !s.gDDLGen && !s.gPermMapGen && !s.gQuietMode && !s.gMinimalStart)
    step([&] { services.ShowTipsAtStartup(); });

  // 11. An engine batch file ends the run.
  const bool batchRun = !s.gBatchFile.isEmpty() && s.gRunBatchFile;
  if (batchRun) {
    s.gShutdownDuringStartup = true;
    bool done = false;
    step([&] {
      services.ExecuteBatchFile(s.gBatchFile);
      done = true;
    });
    if (!done) SetEndExitCode(kExitBatchFailed);
  }
  s.gHoldBackUI = false;

  // 13. A close asked for during start-up is carried out now.
  if (s.gShutdownDuringStartup) {
    // A batch run ends here by design; any other run was closed before it had started.
    if (!batchRun) SetEndExitCode(kExitClosedDuringStartup);
    step([] { WriteLog(QStringLiteral("Shutdown requested during startup.")); });
    step([&] { services.UnloadMainForm(); });
    return kStartupFailed;
  }

  // 14-16. The toolbar's texts, the auto-load command, fully started.
  step([&] {
    services.LocaliseToolbar();
    services.InitSymbolStyleBand();
  });
  step([&] {
    if (services.HasEncyclopedia() && s.gAutoLoadGen) services.ExecuteMenuCommand(1);
  });
  services.DoEvents();
  s.gFullyStarted = true;
  step([&] { services.NotifyStartupComplete(); });
  step([] { WriteLog(QStringLiteral("QX Fully started")); });

  // 17-19. The automated work of the command line; each asks for the program to close.
  if (s.gLSAutomation) {
    runPlanningTool(services, step);
  } else if (HasOption(QStringLiteral("-disableui"))) {
    // Only a planning-tool run may go without user interface: say so, shown for certain.
    s.gQuietMode = false;
    SetEndExitCode(kExitNoUserInterfaceRefused);
    step([] { ShowMessage(LocalString(kNoUserInterfaceRefused), qx::win::vbCritical); });
    s.gShutdownRequested = true;
  }
  if (!s.gDDLGen && !s.gPermMapGen && !s.gQuietMode && !s.gMinimalStart && !s.gShutdownRequested && !s.gNoVBA &&
      !s.gStartupMacro.isEmpty()) {
    bool hostPresent = false;
    step([&] { hostPresent = services.MacroHostPresent(); });
    if (hostPresent) {
      step([&] {
        QVariant argument = s.gStartupMacroArg.isEmpty() ? QString() : s.gStartupMacroArg;
        bool flag = false;
        macroHost().ExecuteVBAMacroCommand2(s.gStartupMacro, argument, flag);
      });
      s.gShutdownRequested = true;
    }
  }
  return kStartupStarted;
}

qint32 ContinueStartupAfterMainWindow(StartupRun& run) {
  bool underH1 = false;
  if (const std::optional<qint32> ended = RunSetupAndEncyclopediaPhase(run, underH1)) return *ended;
  return RunCompletionPhase(run, underH1);
}

}  // namespace qx::main

#pragma once
// The last two phases of start-up, run once the engine has started and the main window is
// shown:
//  - set-up wizard, macro host and encyclopedia: the wizard offered once per user, the macro
//    host or the outside macro projects, the DDL and permission-map runs, the login and the
//    encyclopedia open (or the open left to the automation client that started the process);
//  - completion: the main window finishes loading, start-up is marked done, the Startup event
//    and the tips, then the work the command line asks for (engine batch file, planning-tool
//    export or import, the refusal of a run without user interface, a start-up macro), each of
//    which ends by asking for the program to close.
// The phase before them calls ContinueStartupAfterMainWindow(run) last and returns its result.
//
// What the phases need of the parts around them goes through StartupPhaseServices; the
// program's own implementation is the default (main window gMainForm, tips dialog, services
// engine, engine library, login and open routines), tests install a recording one.
#include "main/startup/StartApplication.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace qx::main {

class StartupPhaseServices {
 public:
  virtual ~StartupPhaseServices() = default;

  // ---- set-up wizard
  // The tips dialog in its wizard-offer mode, shown modally; True when the user said Yes.
  virtual bool OfferWizard();
  // Starts the wizard program `file` (verb as the run chose it; this platform has no elevation
  // verb, the program is started as it is). Returns the shell's code: above 32 started.
  virtual qint32 LaunchWizard(const QString& verb, const QString& file);
  // Creates the dialog command component, calls its warm-up member and releases it. Errors
  // reach the caller.
  virtual void WarmUpXmlCommandDialog();

  // ---- main window (gMainForm)
  virtual void LoadVBA();
  virtual void LoadExternalProjects();
  virtual void DisableVBAMenuOptions();
  // The window's macro-host flag (set while the macro host runs).
  virtual bool MacroHostPresent();
  virtual void DoneLoading();
  // True when the window's active diagram form holds a window that is no diagram window.
  virtual bool ActiveFormIsNoDiagram();
  // Localise on the window's toolbar, then InitSymbolStyleBand with it.
  virtual void LocaliseToolbar();
  virtual void InitSymbolStyleBand();
  // Unloads the main window (UnloadMainForm).
  virtual void UnloadMainForm();

  // ---- engine
  // The services engine's GenerateDDL (its result is not read).
  virtual void GenerateDDL(const QString& programFolder);
  // The engine library's recovery of an interrupted run, and its batch run (the path comes
  // back from the call).
  virtual void AttemptRecovery();
  virtual void ExecuteBatchFile(QString& path);
  // The services engine's NotifyStartupComplete (its result is not read).
  virtual void NotifyStartupComplete();

  // ---- login and encyclopedia
  // Whether a close was asked for while the program started (a close signal still waiting for
  // the event loop is carried out first).
  virtual bool CloseRequested();
  virtual qint32 ShowLoginDialog();
  virtual bool ReopenLastEncyclopedia(const QString& programFolder);
  virtual void BrowseOpenEncyclopedia(const QString& programFolder);
  virtual void RunPermMapGen();
  // True when Application.Encyclopedia holds an object.
  virtual bool HasEncyclopedia();

  // ---- menu building, command handlers, automation layer, tips
  virtual void SetInitialToolStates(bool diagramActive);
  // Re-marks the tools that follow the read-only state (PendingToolUpdates.h).
  virtual void UpdateReadOnlyToolStates();
  // The Startup event of the main Application to every client.
  virtual void RaiseStartup();
  virtual void ShowTipsAtStartup();
  // The generic command routine; raises 91 until the command dispatcher installs its services.
  virtual void ExecuteMenuCommand(qint32 command);
  // Lets pending window messages run once.
  virtual void DoEvents();

  // ---- planning tool
  // The component's run; "" when it succeeded, else what failed (shown to the user already).
  virtual QString RunLodestarAutomation(const QString& target, bool import, const QString& loginId,
                                        const QString& password);
};

// The installed services, or the program's own when none is installed.
StartupPhaseServices& startupPhaseServices();
// Installs services (null: the program's own); returns the ones installed before.
std::shared_ptr<StartupPhaseServices> setStartupPhaseServices(std::shared_ptr<StartupPhaseServices> services);

// The wizard, the macro host, the generation runs, the login and the encyclopedia. Returns a
// result when start-up ends here (1: the wizard runs, the login failed, or a close was asked
// for before the wizard's offer, the login or the open showed a window); otherwise nothing, and
// underH1 tells whether handler H1 is in force for the rest of start-up (a normal run).
std::optional<qint32> RunSetupAndEncyclopediaPhase(StartupRun& run, bool& underH1);

// The completion phase and the command-line automation; returns start-up's result.
qint32 RunCompletionPhase(StartupRun& run, bool underH1);

// Both phases in turn: what the phase that shows the main window runs last.
qint32 ContinueStartupAfterMainWindow(StartupRun& run);

}  // namespace qx::main

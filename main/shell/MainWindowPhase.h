#pragma once
// Start-up with the real main window: the MainWindowHost that makes FQXMain and the splash
// window, and the phase after the main window object exists (StartApplication's later phases):
// the main window loaded and hidden again, the engine's window and status callbacks
// registered, the engine started in its two steps around showing the main window, and the
// thread hooks installed.
//
// The program installs both before start-up:
//   setMainWindowHost(std::make_shared<ProgramMainWindowHost>());
//   setLaterStartupPhases([](StartupRun& run) { return RunMainWindowPhase(run); });
// (further phases run after it while it answers kStartupStarted).
#include "MainWindowHost.h"
#include "StartApplication.h"

namespace qx::main {

class ProgramMainWindowHost : public MainWindowHost {
 public:
  void CreateMainForm() override;
  void UnloadMainForm() override;
  void ShowSplash() override;
  void UnloadSplash() override;
};

// Result 0: the engine runs with the main window as its frame, the window is shown (not in
// the quiet mode), callbacks and hooks are in place and gAppRunning is set. Result 1: the
// engine refused to start (code 1 shows message 21 with "1"); gStartupAborted is set and the
// main window unloaded (not in the quiet mode). Errors of its calls reach the caller.
qint32 RunMainWindowPhase(StartupRun& run);

}  // namespace qx::main

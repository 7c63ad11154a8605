#pragma once
// What start-up and the end routine need of the main window FQXMain and of the splash window
// FSplash2. Both belong to the main window's code, which installs a MainWindowHost before
// start-up (setMainWindowHost). Until one is installed the program has no main window:
// start-up creates none and shows no splash, and UnloadMainForm goes straight to the
// query-unload decision and the end routine (Shutdown.h).
#include <memory>

namespace qx::main {

class MainWindowHost {
 public:
  virtual ~MainWindowHost() = default;

  // gMainForm := a new main window, not loaded yet (loading it builds its command bars,
  // docking panes and status bar). Errors reach the caller.
  virtual void CreateMainForm() = 0;
  // Unloads gMainForm: its query-unload handler asks QueryUnloadDecision(); when the window
  // unloads, its unload handler does its own clean-up and calls EndMain last.
  virtual void UnloadMainForm() = 0;
  // The splash window: shown (not modal) and repainted; unloaded.
  virtual void ShowSplash() = 0;
  virtual void UnloadSplash() = 0;
};

// The installed host, or null.
MainWindowHost* mainWindowHost();
// Installs a host (null: none); returns the one installed before.
std::shared_ptr<MainWindowHost> setMainWindowHost(std::shared_ptr<MainWindowHost> host);

}  // namespace qx::main

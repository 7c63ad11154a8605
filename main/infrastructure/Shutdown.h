#pragma once
// What the floors below the top need of the program's end: the exit codes, the unload of the
// main window that closes the program, and the removal of the thread hooks. The end routine
// itself (EndMain, the query-unload decision) is the top floor's (main/startup/EndMain.h); its
// start-up installs the unload (InstallProgramSeams, main/startup/ProgramSeams.h).
#include <QtGlobal>

#include <functional>

namespace qx::main {

// The process's exit codes (README, "Exit codes").
enum ExitCode : int {
  kExitDone = 0,                    // the run did what it was started for
  kExitFailed = 1,                  // the start failed (an error, no registration, a toolbar that cannot load)
  kExitAnotherInstance = 2,         // another instance runs: the command line was handed to it
  kExitNoUserInterfaceRefused = 3,  // "-disableui" without a planning-tool run (message 843)
  kExitLoginRefused = 4,            // the login at start-up was cancelled or refused
  kExitClosedDuringStartup = 5,     // a close was asked for while the program started
  kExitBatchFailed = 6,             // "-batchfile": the file or one of its lines failed, or it held no command
  kExitPlanningToolFailed = 7,      // a planning-tool run without user interface did not do its export or import
};

// Unloads gMainForm through the main window's code. Without a main window (none installed,
// or none created yet) the window's two handlers are carried out here: the query-unload
// decision, and EndMain when the window would have unloaded.
void UnloadMainForm();

// The top floor's unload (main/startup/EndMain.cpp), installed by the program's start-up.
using UnloadMainFormRoutine = void (*)();
void setUnloadMainFormRoutine(UnloadMainFormRoutine routine);

// Removes one thread hook by its handle; the hooks' code installs it with the hooks.
using ThreadHookRemover = std::function<void(qint32 handle)>;
void setThreadHookRemover(ThreadHookRemover remover);
// The remover installed (empty when none is).
const ThreadHookRemover& threadHookRemover();

}  // namespace qx::main

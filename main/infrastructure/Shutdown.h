#pragma once
// How the program ends. Everything that closes the program unloads the main window
// (UnloadMainForm); the main window's query-unload handler takes the decision of
// QueryUnloadDecision, and its unload handler calls EndMain last. EndMain stops the engine,
// removes the thread hooks, saves the settings, releases the application-wide objects and
// ends the process.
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

// Notes the code the end routine ends the process with; the first note of a run counts.
void SetEndExitCode(int code);

// Unloads gMainForm through the main window's code. Without a main window (none installed,
// or none created yet) the window's two handlers are carried out here: the query-unload
// decision, and EndMain when the window would have unloaded.
void UnloadMainForm();

enum class UnloadDecision {
  Cancel,       // the close is recorded as a request and carried out later
  Unload,       // start-up was aborted: the window unloads although start-up has not finished
  NormalClose,  // start-up is over: the main window's own close
};
// The query-unload decision, in this order: during start-up (gStartupDone clear) and not
// aborted: cancel, gShutdownDuringStartup, logged "QueryUnload - shutdown request during
// startup"; during start-up and aborted: unload; after start-up while gHoldBackUI is set:
// cancel and gShutdownRequested; otherwise the normal close.
UnloadDecision QueryUnloadDecision();

// The end routine. Each step is guarded on its own: a step that fails is logged
// ("EndMain: <step> failed: <number> - <description>") and the next steps still run, so the
// objects are always released and the process always ends.
//  1. "Entering EndMain".
//  2. With gStartupDone: the services engine's open-diagram-window callback removed, the
//     status callbacks removed, "Calling QXDesign.QXObjEnd", QXObjEnd (result not read),
//     "Called QXDesign.QXObjEnd". The find-window callback stays registered.
//  3. With gHooksInstalled: every hook whose slot is not 0 removed, in the order of
//     installation (slots 0, 2, 1, 3, 4, 5); gHooksInstalled cleared, the slots kept.
//  4. With gStartupDone: SaveSettings.
//  5. gApplication, gImfEngine, gServicesEngine released, in this order; the running
//     instance's bus name given up.
//  6. "Closedown complete", and the process ends (EndProcess with the code noted by
//     SetEndExitCode, 0 when none was noted).
void EndMain();

// Ends the process with `code` as soon as control is back in the process entry: a running
// event loop stops, and the entry returns the code instead of waiting for windows.
void EndProcess(int code);

// Removes one thread hook by its handle; the hooks' code installs it with the hooks.
using ThreadHookRemover = std::function<void(qint32 handle)>;
void setThreadHookRemover(ThreadHookRemover remover);

}  // namespace qx::main

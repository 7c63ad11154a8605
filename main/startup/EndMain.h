#pragma once
// How the program ends: the end routine and what leads to it. Everything that closes the
// program unloads the main window (UnloadMainForm, main/infrastructure/Shutdown.h, which this
// floor fills); the main window's query-unload handler takes the decision of
// QueryUnloadDecision, and its unload handler calls EndMain last. EndMain stops the engine,
// removes the thread hooks, saves the settings, releases the application-wide objects and
// ends the process.
#include "main/infrastructure/Shutdown.h"

namespace qx::main {

// Notes the code the end routine ends the process with; the first note of a run counts.
void SetEndExitCode(int code);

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

// Makes the ground floor's UnloadMainForm unload the main window through its host, or carry out
// the query-unload decision and EndMain when there is none (part of InstallProgramSeams).
void InstallEndMainUnload();

}  // namespace qx::main

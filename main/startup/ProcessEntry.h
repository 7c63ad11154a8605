#pragma once
// The process entry of qxmodeler (Main) and the user-interface mode. Main builds the working
// command line, fixes the mode from the two marker libraries of the registered program
// folder, tells the settings store and the engine library which mode the run is in and runs
// the start-up sequence. It is the last line of error handling of the start: an error that
// start-up does not handle itself ends the process here; error 429 (a class that cannot be
// created) first runs the repair tool Support\QXReg.exe of the program folder and tries the
// start once more.
#include <QStringList>

namespace qx::main {

// User-interface modes.
inline constexpr qint32 kModeNone = 0;   // no marker library: the run is refused
inline constexpr qint32 kModeFull = 1;   // windows and message boxes
inline constexpr qint32 kModeQuiet = 2;  // no user interface

// The mode: the full marker "\qxfull.dll" and the quiet marker "\qxquiet.dll" of the
// registered program folder, each loaded (and released at once) to see whether it loads;
// quiet wins; "-enableui" turns quiet into full, "-disableui" full into quiet (neither option
// is removed from the working command line).
qint32 GetInstallMode();

// Starts the program folder's "\Support\QXReg.exe" without waiting; every failure is ignored.
// Without a registered program folder, the tool beside this program is started.
void RunRepairTool();
// The same, waiting for the tool (two minutes at most): True when it ran and succeeded.
bool RunRepairToolAndWait();

// Every way out of the process passes here before the application object goes: the splash,
// the engine objects, the main window and every other top-level window are destroyed, so that
// no window outlives the application object.
void ReleaseWindowsBeforeExit();

// What the process does once Main has returned.
struct EntryOutcome {
  bool endNow = true;  // end with exitCode; otherwise run while the main window is loaded
  int exitCode = 0;
};

struct EntryOptions {
  // The crash safety net is installed before start-up (the program; tests leave their
  // process's signals alone).
  bool installCrashNet = false;
  // A start that finds no registration runs the repair tool and tries again once; when that
  // fails too, a message box says how to register.
  bool repairAndRetry = true;
};

// The entry, given the process's arguments (without the program's name). Exit codes
// (ExitCode of Shutdown.h): the end routine's code for a run that ended through it, 1 for a
// refused or failed start, 2 when another instance was running. Error 429 (a class that cannot
// be created) and a missing registration run the repair tool, wait for it and try the start
// once more; when that fails too, a message box says how to register the installation.
EntryOutcome Main(const QStringList& arguments, const EntryOptions& options = {});

}  // namespace qx::main

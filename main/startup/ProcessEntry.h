#pragma once
// The process entry of qxmodeler (Main) and the user-interface mode. Main builds the working
// command line, fixes the mode from the two marker libraries of the registered program
// folder, tells the settings store and the engine library which mode the run is in and runs
// the start-up sequence. It is the last line of error handling of the start: an error that
// start-up does not handle itself ends the process here; error 429 (a class that cannot be
// created) first starts the repair tool Support\QXReg.exe of the program folder.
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
void RunRepairTool();

// What the process does once Main has returned.
struct EntryOutcome {
  bool endNow = true;  // end with exitCode; otherwise run while the main window is loaded
  int exitCode = 0;
};

// The entry, given the process's arguments (without the program's name). Exit codes: 0 for a
// run that ended through the end routine, 1 for a refused or failed start, 2 when another
// instance was running.
EntryOutcome Main(const QStringList& arguments);

}  // namespace qx::main

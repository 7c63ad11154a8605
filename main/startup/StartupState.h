#pragma once
// Start-up's program-wide state: the quiet mode's values for the settings store, the main
// menu band's name and the exit codes of the process entry and the end routine. One instance
// per process, reached through startupState(); it is put back to empty with the program state
// (resetProgramState).
#include <QString>

namespace qx::main {

struct StartupState {
  QString gQXZWProfilePath;   // quiet mode: profile path handed to the settings store
  QString gFolderGUID;        // quiet mode: folder GUID handed to the settings store
  QString gMainMenuBandName;  // text of string 55910

  // ---- process entry and end routine (ProcessEntry.h, Shutdown.h)
  int processExitCode = 0;  // the exit code EndProcess was called with
  // The exit code EndMain ends the process with: 0 unless the run noted that it did not do
  // what it was started for (ExitCode of Shutdown.h; the first note counts).
  int endExitCode = 0;
};

// The one instance.
StartupState& startupState();

}  // namespace qx::main

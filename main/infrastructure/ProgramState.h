#pragma once
// The run-wide state of the main program: the application-wide objects (the main window and
// the engine objects), the run-wide values, the start-up and shutdown flags every floor reads,
// the latest selection, and the private state of the timing helpers, the object-model
// conventions and the crash net. There is one instance per process, reached through state();
// every part of the program reads and writes these values there and keeps no copy of its own.
//
// A value that one floor owns lives in that floor's state instead, found by the floor's folder:
// the command-line options (CommandLineOptions.h) and the start-up settings
// (StartupSettingsState.h) beside this one, CommandBarsState, DialogsState, CommandsState,
// MenusState, MacroState, ObjectModelState, BrowserState, ShellState and StartupState above it.
// A value read by several floors belongs to the lowest of them (or here, when it is run-wide).
//
// Flags are plain bools (the automation layer turns them into -1/0 where they cross it).
// Everything starts cleared, empty or null; start-up sets the start values it is told to.
// Tests call resetProgramState() to begin from that state again; it puts back every floor's
// state too.
#include "platform/com/Object.h"

#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace qx::main {

class FQXMain;
class RollingLog;

// State of the timing helpers (Timing.h): counter readings and seconds in ten-thousandths.
struct TimingState {
  qint64 frequency = 0;  // counts per second; 0 until the process clock starts
  bool processClockStarted = false;
  qint64 processStartCount = 0;
  qint64 processSeconds = 0;
  qint64 operationStartCount = 0;
  qint64 pausedTotal = 0;
  qint64 pauseStartCount = 0;
  qint64 operationSeconds = 0;
  qint64 pauseSeconds = 0;
};

// The latest selection recorded for the panes that follow it, and the referenced-by request.
struct PendingSelection {
  qint32 Major = 0;  // 1 a diagram, 2 a symbol, other kinds as the engine reports them
  qint32 Minor = 0;  // type number within the kind; negative when not given
  qint32 Id = 0;     // item id; -1: no single item
  bool SelectionPending = false;
  qint32 RefById = 0;
  bool RefByPending = false;
};

struct ProgramState {
  // ---- application-wide objects (created by start-up, released by the end routine)
  QPointer<FQXMain> gMainForm;              // the main window; its toolbar is its ATB
  qx::com::Ptr<qx::com::Object> gImfEngine;        // the IMF engine object
  qx::com::Ptr<qx::com::Object> gServicesEngine;   // the services engine object

  // ---- run-wide values
  QString gVersionText;        // version text of every log line
  QString gCommandLine;        // the working command line
  bool gQuietMode = false;     // no user interface
  bool gAppLogging = false;    // logging forced on
  QString appPathCache;        // GetAppPath's cache of the registered program folder
  bool gDetailKnownOnly = false;  // the detail pane asks only for known attributes
  bool gDetailFormatted = false;  // ... and for formatted values
  PendingSelection gPendingSelection;  // the latest selection the panes follow

  // ---- start-up and shutdown
  bool gHoldBackUI = false;
  bool gAppRunning = false;
  bool gStartupDone = false;
  bool gShutdownRequested = false;
  bool processEnding = false;  // EndProcess was called: the entry ends with its exit code

  // ---- timing helpers
  TimingState timing;

  // ---- object-model conventions (ObjMdl.h)
  qint32 quotingMode = 0;  // QuoteNameIfNeeded: 0 not yet read, 1 new rule, 2 old rule

  // ---- crash safety net (EceptionHandling.h)
  std::shared_ptr<RollingLog> gRollingLog;  // none until the net is installed
  qint32 gTraceMask = 0;                    // trace levels the rolling log keeps; -1: every level
};

// The one instance.
ProgramState& state();

// Back to the cleared state (tests). Objects held are released.
void resetProgramState();

// Every floor keeps its own program-wide values in a state of its own (see above); each adds
// here, when it is first reached, how that state is put back to empty, which resetProgramState
// does before clearing this one.
void addStateReset(void (*reset)());

}  // namespace qx::main

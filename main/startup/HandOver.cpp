/*
 * Turns the command lines handed over by later starts into requests and works them off one by one
 * in the running instance's event loop. CarryOutHandOver parses and queues a request, and a
 * single-shot timer calls workOff, which waits for the full start, raises the main window and
 * gives each request to carryOut. The two flags of the shared queue keep at most one timer pending
 * and one run active.
 */
#include "main/startup/HandOver.h"

#include "main/infrastructure/CommandLine.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/EncyStateCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MacroHostCalls.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/EncyOpen.h"
#include "main/shell/FQXMain.h"
#include "main/startup/StartupPhases.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

#include <QList>
#include <QTimer>

namespace qx::main {
namespace {

// How often a request that came during start-up looks again whether start-up has ended.
constexpr int kStartupPollMs = 250;

// Both flags can be true at once: while an open runs events, a new command line may arrive and
// schedule a timer although the earlier run has not returned.
struct HandOverQueue {
  QList<HandOverRequest> requests;
  bool scheduled = false;  // a run of the queue is on its way
  bool running = false;    // the queue is being worked off (an open's dialogs run events)
};

HandOverQueue& queue() {
  static HandOverQueue q;
  return q;
}

// The open comes before the macro, so the macro finds the encyclopedia of its own request. A
// failed open is reported and the macro is still tried.
void carryOut(const HandOverRequest& request) {
  CommandLineOptions& s = commandLineOptions();
  if (!request.encyclopedia.isEmpty()) {
    WriteLog(QStringLiteral("Opening the encyclopedia a later start asked for: ") +
             EscapeControlCharacters(request.encyclopedia));
    try {
      // Set even when it is 0, so the number of an earlier request does not stay in force.
      s.gWorkspaceIDOption = request.workspaceId;  // the open road takes it for this open
      BrowseOpenEncyclopedia(request.encyclopedia, true, true, false, -1, 0);
    } catch (const qx::com::ComError& e) {
      ReportOpenFailure(e);
    }
    // Also reached after a failed open, since the handler above does not return.
    encyStateCalls().UpdateEncyclopediaToolStates();
  }
  if (!request.macro.isEmpty()) {
    if (s.gNoVBA || !startupPhaseServices().MacroHostPresent()) {
      WriteLog(QStringLiteral("The macro a later start asked for is not run: the macro host is not running"));
      return;
    }
    WriteLog(QStringLiteral("Running the macro a later start asked for: ") + EscapeControlCharacters(request.macro));
    QVariant argument = request.macroArgument;
    bool flag = false;
    try {
      macroHost().ExecuteVBAMacroCommand2(request.macro, argument, flag);
    } catch (const qx::com::ComError& e) {
      WriteLog(QStringLiteral("The macro a later start asked for failed: %1 - %2").arg(e.number()).arg(e.description()));
    }
  }
}

// The main window comes to the front: a later start ended at once, and its user looks here.
void bringMainWindowToFront() {
  FQXMain* form = state().gMainForm.data();
  if (!form) return;
  // Only the minimized bit is cleared, so a window that was maximized before comes back maximized.
  if (form->isMinimized()) form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
  form->show();
  form->raise();
  form->activateWindow();
}

void workOff() {
  HandOverQueue& q = queue();
  // Cleared first, so that a command line arriving during this run can schedule a timer again.
  q.scheduled = false;
  const ProgramState& s = state();
  if (s.processEnding || s.gShutdownRequested) {
    q.requests.clear();
    return;
  }
  if (!objectModelState().gFullyStarted) {
    q.scheduled = true;
    QTimer::singleShot(kStartupPollMs, workOff);
    return;
  }
  if (q.running) return;  // the run under way takes the new request after its own
  // Each request leaves the list before it is carried out, so a nested event loop never meets it a
  // second time.
  q.running = true;
  bringMainWindowToFront();
  while (!q.requests.isEmpty() && !state().processEnding) carryOut(q.requests.takeFirst());
  q.running = false;
}

}  // namespace

HandOverRequest ReadHandOverRequest(const QString& commandLine) {
  HandOverRequest request;
  request.encyclopedia = OptionValueIn(commandLine, QStringLiteral("-Encyclopedia"));
  request.workspaceId = qx::vb::CInt(qx::vb::Val(OptionValueIn(commandLine, QStringLiteral("-WorkspaceID"))));
  request.macro = OptionValueIn(commandLine, QStringLiteral("-ExecuteMacroOnStart"));
  request.macroArgument = OptionValueIn(commandLine, QStringLiteral("-ExecuteMacroOnStartArg"));
  return request;
}

void CarryOutHandOver(const QString& commandLine) {
  const HandOverRequest request = ReadHandOverRequest(commandLine);
  if (state().gQuietMode) {
    if (!request.isEmpty())
      WriteLog(QStringLiteral("What a later start asked for is not carried out: this instance runs without user interface"));
    return;
  }
  HandOverQueue& q = queue();
  // An empty request is queued as well, because workOff raises the window before it looks at the
  // requests.
  q.requests.append(request);
  if (q.scheduled) return;
  q.scheduled = true;
  QTimer::singleShot(0, workOff);
}

}  // namespace qx::main

#pragma once
// The main window's program-wide state: the thread hooks and the help state of the keyboard
// handling, the requests and pending opens the tick carries out, the referenced-by refresh,
// child activation, the diagram windows made for the engine and the planning tool's
// credentials. One instance per process, reached through shellState(); it is put back to empty
// with the program state (resetProgramState).
#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <array>

class QWidget;

namespace qx::main {

// A form seen earlier, compared by identity later on: a form that has closed since is
// different from every form and from none.
struct SeenForm {
  QPointer<QWidget> form;
  bool held = false;
  void set(QWidget* w);
  QWidget* get() const;
  bool same(const QWidget* w) const;
};

// The modifier keys held when help was asked for.
struct HelpModifiers {
  bool ctrl = false;
  bool ctrlShift = false;
  bool shift = false;
};

// The referenced-by refresh run: busy, repeat and the id to show.
struct RefByRefreshRun {
  bool busy = false;
  bool repeat = false;
  qint32 id = 0;
};

struct ShellState {
  QString gShellVerb;                    // verb of the set-up wizard launch
  bool InterceptMessages = false;        // the command router handles window commands
  std::array<qint32, 6> gHookHandles{};  // the six thread hooks
  bool gHooksInstalled = false;

  // ---- help state (keyboard hooks, command router, main window timer, command routine)
  QString gHelpToolName;
  QString gHelpToolCaption;
  HelpModifiers gHelpModifiers;
  qint32 gHelpCountdown = 0;
  qint32 gPendingToolId = 0;  // tool run by the main window's timer on its next tick
  bool gSwallowKeyUp = false;

  // ---- diagram windows made for the engine (DiagramWindowCallbacks.h)
  qint32 gDiagramWindowCount = 0;  // windows made since the start; only grows

  // ---- planning-tool integration (LodestarIntegration.h): the credentials the planning-tool
  // component ended its last operation with; memory only, never logged or written to the settings
  QString gLodestarLoginId;
  QString gLodestarPassword;

  // ---- special panes, selection refresh, closing windows, tool states
  // (ExplorerPanes.h, PendingSelection.h, CloseWindows.h, EncyToolStates.h)
  bool gShowPropertiesRequest = false;  // a command asked the tick to show the properties pane
  // Explorer opens left for the tick: asked for while the main window was minimised (open once
  // it is not), or refused with 401 while the user interface was held back (open once no
  // command runs).
  bool gClassicExplorerOpenPending = false;
  bool gViewsExplorerOpenPending = false;
  bool gClassicExplorerRetry = false;
  bool gViewsExplorerRetry = false;
  RefByRefreshRun refByRefresh;
  bool gDetailFromActivation = false;  // the selection refresh was caused by child activation
  bool gCloseRefused = false;          // a child window refused to close
  bool gOpenTiming = false;            // a timed diagram opening is under way

  // ---- child activation (FQXMain's MDIChild_ActivateDeactivateTests)
  SeenForm gPrevActiveChild;        // the active MDI child the activation check saw last
  SeenForm gPrevActiveDiagramForm;  // the active diagram form it saw last
  qint32 gActiveEditorDdId = 0;     // the diagram in the active Vox editor window
};

// The one instance.
ShellState& shellState();

}  // namespace qx::main

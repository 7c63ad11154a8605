// The main window's periodic tick and its check for a new active child window.
#include "main/shell/FQXMain.h"
#include "main/macros/MacroInterrupts.h"
#include "main/macros/MacroState.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/browser/BrowserState.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/commands/CommandsState.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/menus/MenusState.h"
#include "main/shell/CommandRouting.h"
#include "main/shell/DiagramForms.h"
#include "main/shell/DiagramWindowCallbacks.h"
#include "main/shell/FGenericMDI.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MacroHostCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/shell/MainWindowServices.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/menus/PendingToolUpdates.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/shell/ShellState.h"
#include "main/shell/ShellSteps.h"
#include "main/infrastructure/Shutdown.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowHandles.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace qx::main {
namespace {

constexpr qint32 kMinimised = 1;
constexpr qint32 kPropertiesPaneType = 1;
constexpr qint32 kStringNoVisibleMacroProject = 323;
constexpr qint32 kStringOfferProjectManager = 432;
constexpr qint32 kStringMatrixTag = 55908;
// How long the direct-create mode may stand: from a count of 0, ten checks raise it to 10 and the
// eleventh turns the mode off.
constexpr qint32 kDirectCreateChecks = 10;
const QString kMacroEditorTool = QStringLiteral("QXIDM_10003");

qint32 handleOf(QWidget* w) { return qint32(qx::ui::handleOf(w)); }

}  // namespace

// Asks for one extra tick from the event loop, so the caller finishes first. Requests made before
// it fires share the one timer and give a single tick.
void FQXMain::TickSoon() {
  if (!m_soonTick) {
    m_soonTick = new qx::ui::Timer(this);
    connect(m_soonTick, &qx::ui::Timer::timeout, this, [this] {
      // Stopped before the tick, not after it: a TickSoon made while the tick runs starts the
      // timer again, and a later stop would cancel that request.
      m_soonTick->stop();
      runGuarded("MenuTimer_Timer", [this] { MenuTimer_Timer(); });
    });
  }
  m_soonTick->start(0);
}

// Carries out, in a fixed order, what other code left behind as flags in the shared state. The
// first three steps can end the tick; requests behind them then keep their flags for a later one.
// Apart from the explorer requests of steps 12 and 13, a request is lowered before its work
// starts, because opening a pane or a dialog can run the event loop and bring a nested tick, which
// would otherwise do the same work again.
void FQXMain::MenuTimer_Timer() {
  ProgramState& s = state();
  ShellState& shell = shellState();
  ObjectModelState& om = objectModelState();
  MainWindowServices& services = mainWindowServices();
  // 1. A close asked for while a command ran. The request is taken: a close refused again
  // because a command still runs records it again, so it is retried on the next tick. A macro
  // still running (its end asked for) is let return first.
  if (s.gShutdownRequested && !macros::AnyMacroRunning()) {
    s.gShutdownRequested = false;
    WriteLog(QStringLiteral("Shutdown requested."));
    UnloadMainForm();
    return;
  }
  // 2. A hosted window is being made: nothing may run meanwhile.
  if (om.gCreatingHostedWindow) return;
  // 3. A tool the hooks left: it takes the whole tick.
  if (shell.gPendingToolId != 0) {
    const qint32 tool = shell.gPendingToolId;
    // Taken out before the tool runs, so that an id left meanwhile is kept for the next tick and
    // not wiped. Without a toolbar the id is dropped.
    shell.gPendingToolId = 0;
    if (m_atb) m_atb->ExecuteToolID(tool);
    return;
  }
  // 4, 5. The active child and the pending tool updates.
  MDIChild_ActivateDeactivateTests();
  ProcessMenuTimer();
  // 6, 7. The selection refreshes.
  shell.gDetailFromActivation = false;
  // A refresh made inside the activation test can see gDetailFromActivation true; this one starts
  // with it false.
  services.ProcessPendingSelection();
  services.ProcessPendingRefBy();
  // 8-11. Explorer opens that waited for the window to be restored or the command to end.
  if (shell.gClassicExplorerOpenPending && WindowState() != kMinimised) {
    // While the window is minimised the flag stays up and is looked at again at a later tick.
    shell.gClassicExplorerOpenPending = false;
    services.OpenClassicExplorer(0);
  }
  if (shell.gViewsExplorerOpenPending && WindowState() != kMinimised) {
    shell.gViewsExplorerOpenPending = false;
    services.OpenViewsExplorer(0);
  }
  if (shell.gClassicExplorerRetry && !s.gHoldBackUI) {
    shell.gClassicExplorerRetry = false;
    services.OpenClassicExplorer(0);
  }
  if (shell.gViewsExplorerRetry && !s.gHoldBackUI) {
    shell.gViewsExplorerRetry = false;
    services.OpenViewsExplorer(0);
  }
  // 12, 13. Explorers asked for by their commands; a nested tick does not open one again.
  if (!m_openingClassicExplorer && om.gShowClassicExplorerRequest) {
    m_openingClassicExplorer = true;
    commandBarsState().gShowClassicExplorer = true;
    // Lowers the guard on every way out, also when the open raises an error; otherwise no later
    // request could open this explorer.
    struct Clear {
      bool& flag;
      ~Clear() { flag = false; }
    } clear{m_openingClassicExplorer};
    services.OpenClassicExplorer(0);
  }
  // Lowered after the open and outside the test: the request is still up while the explorer opens,
  // which is why the guard is needed, and a nested tick drops it. An open that raises an error
  // skips this line, so a request still standing is tried again.
  om.gShowClassicExplorerRequest = false;
  if (!m_openingViewsExplorer && om.gShowViewsExplorerRequest) {
    m_openingViewsExplorer = true;
    commandBarsState().gShowExplorer = true;
    struct Clear {
      bool& flag;
      ~Clear() { flag = false; }
    } clear{m_openingViewsExplorer};
    services.OpenViewsExplorer(0);
  }
  om.gShowViewsExplorerRequest = false;
  // 14. The properties pane: opened when hidden, then selected.
  if (shell.gShowPropertiesRequest) {
    shell.gShowPropertiesRequest = false;
    bool visible = false;
    // Without a dock the pane counts as hidden, so it is opened before it is selected.
    if (m_dock) visible = m_dock->IsPaneVisible(m_dock->FindLastPaneByType(kPropertiesPaneType));
    if (!visible) services.OpenPropertiesPane();
    services.SelectPropertiesPane();
  }
  // 15, 16. Closing the explorers; dropped items.
  if (browserState().gCloseExplorersRequest) {
    // Closing comes after the opens above: a tick that finds both requests asks for the close
    // last.
    browserState().gCloseExplorersRequest = false;
    services.CloseExplorers();
  }
  services.ProcessPendingDrop();
  // 17. Help, on the tick after the key.
  if (shell.gHelpCountdown > 1) {
    // A countdown of 2 falls to 1 on this tick, and the next one sets it to 0 and runs the
    // command; at 0 no help is due.
    --shell.gHelpCountdown;
  } else if (shell.gHelpCountdown == 1) {
    shell.gHelpCountdown = 0;
    // ExecuteMenuCommand takes its id by reference, so the constant is copied into a variable
    // first.
    qint32 command = kHelpCommand;
    ExecuteMenuCommand(command);
  }
  // 18. The macro editor, once no command runs.
  if (m_showMacroEditorPending && !s.gHoldBackUI) {
    // Dropped whatever the tests below say: with the tool missing or disabled the request is not
    // tried again.
    m_showMacroEditorPending = false;
    const qx::com::Ptr<QXToolbarTool> tool = m_atb ? m_atb->Tools()->item(kMacroEditorTool) : nullptr;
    if (tool && tool->Enabled() && menusState().gAuditIDSeen && m_vbaPresent) {
      if (macroHost().AnyVisibleMacroProject()) {
        EnsureHostContainer();
        macroHost().ShowMacroEditor();
      } else if (ShowMessage(LocalString(kStringNoVisibleMacroProject) + QStringLiteral("\r\n") +
                                 LocalString(kStringOfferProjectManager),
                             qx::win::vbYesNo | qx::win::vbQuestion, QString()) == qx::win::vbYes) {
        // Projects are made in the macro project manager.
        macroHost().ShowProjectManager();
      }
    }
  }
}

// Finds out whether another child or diagram window has become active since the last call, by
// comparing with the forms remembered in the shell state, and then brings focus, engine, tool
// states and panes into line. The follow-up steps are wrapped one by one in ignoreComError, so a
// COM error in one does not keep the next from running. The watchdog at the end also runs when the
// comparison is skipped.
void FQXMain::MDIChild_ActivateDeactivateTests() {
  ProgramState& s = state();
  CommandBarsState& bars = commandBarsState();
  MenusState& menus = menusState();
  ShellState& shell = shellState();
  CommandsState& commands = commandsState();
  MainWindowServices& services = mainWindowServices();
  // While either flag is up the remembered forms are left alone, so a change made meanwhile can
  // still be found by a later call.
  if (!menus.gEngineInDiagramLogic && !objectModelState().gProcessingObjModelDgmOpen) {
    const SeenForm prev = shell.gPrevActiveDiagramForm;
    QWidget* cur = ActiveDiagramForm();
    shell.gPrevActiveDiagramForm.set(cur);
    const SeenForm prevSeen = shell.gPrevActiveChild;
    QWidget* prevChild = prevSeen.get();
    QWidget* newChild = activeChild();
    shell.gPrevActiveChild.set(newChild);
    // -1 stands for no handle: it stays when there is no such window or it is no longer loaded.
    qint32 oldHwnd = -1, newHwnd = -1;
    bool oldIsDiagram = false, newIsDiagram = false;
    bool changed = false;
    if (!prev.same(cur)) {
      // A change of diagram form wins over the active child. The child is compared only when the
      // diagram form is the same, as when one generic window follows another.
      newChild = cur ? cur : activeChild();
      changed = true;
    } else {
      changed = !prevSeen.same(newChild);
    }
    if (changed) {
      // A floating diagram window or a browser window leaves the record of the active matrix or
      // editor standing. Another kind of window, or none, clears it, and a generic one sets it
      // anew below.
      if (!newChild || (!IsFloatingDiagramForm(newChild) && !IsBrowserChildForm(newChild))) {
        commands.gActiveMatrixForm = nullptr;
        commands.gActiveEditorChild = nullptr;
        commands.gActivatedChildKind = 0;
      }
      if (prevChild && IsFormLoaded(prevChild)) {
        qx::com::ignoreComError([&] {
          if (IsDiagramForm(prevChild)) {
            oldHwnd = handleOf(DiagramControlOf(prevChild));
            oldIsDiagram = true;
          } else {
            oldHwnd = handleOf(prevChild);
          }
        });
      }
      // A child already unloaded counts as none: no focus moves and newHwnd stays -1.
      if (newChild && !IsFormLoaded(newChild)) {
        newChild = nullptr;
      } else if (newChild && IsDiagramForm(newChild)) {
        qx::com::ignoreComError([&] {
          QWidget* control = DiagramControlOf(newChild);
          newHwnd = handleOf(control);
          newIsDiagram = true;
          setActiveDiagramForm(newChild);
          // Remembered again because the call above can change the active diagram form; otherwise
          // the next call would take that for a new change.
          shell.gPrevActiveDiagramForm.set(newChild);
          bars.gLastActivatedForm = newChild;
          if (control) control->setFocus(Qt::OtherFocusReason);
        });
      } else if (auto* generic = qobject_cast<FGenericMDI*>(newChild)) {
        qx::com::ignoreComError([&] {
          // 1 is a plain generic window; it becomes 2 for a matrix and 3 for an editor, but only
          // when the hosted object is found.
          commands.gActivatedChildKind = 1;
          const QString tag = generic->Tag();
          QObject* hosted = generic->ctlUserWithEvents();
          if (tag.startsWith(LocalString(kStringMatrixTag)) && hosted) {
            commands.gActiveMatrixForm = FGenericMDI::hostedObject(hosted);
            if (commands.gActiveMatrixForm) commands.gActivatedChildKind = 2;
          }
          if (tag.left(3) == u"VOX" && hosted) {
            // The number follows the three letters: VOX125 gives 125. Text that is not a number
            // gives 0.
            shell.gActiveEditorDdId = qint32(qRound(tag.mid(3).toDouble()));
            commands.gActiveEditorChild = FGenericMDI::hostedObject(hosted);
            if (commands.gActiveEditorChild) commands.gActivatedChildKind = 3;
          }
          bars.gLastActivatedForm = generic;
          newHwnd = handleOf(generic);
          generic->setFocus(Qt::OtherFocusReason);
        });
      } else if (newChild && commandLineOptions().gQAReporting) {
        qx::com::ignoreComError([] { ShowMessage(QStringLiteral("A mdi child window is active, but its type is unknown!"), 0, QString()); });
      }
      // The common follow-up of a change.
      bars.gMenuUpdateBusy = true;
      if (ActiveDiagramForm()) qx::com::ignoreComError([&] { services.SetInitialToolStates(true); });
      if (oldIsDiagram || newIsDiagram)
        qx::com::ignoreComError([&] { qx::com::call(s.gServicesEngine, "DiagramWindowSwitched", {oldHwnd, newHwnd}); });
      // With the menus delayed, this runs only when the handle changed or the new one is not
      // known: 5010 to 5010 is skipped, -1 to -1 is not.
      if (!menus.gMenusDelayed || oldHwnd != newHwnd || newHwnd == -1)
        qx::com::ignoreComError([&] { UpdateHeatMapManager(); });
      if (!ActiveDiagramForm()) qx::com::ignoreComError([&] { services.SetInitialToolStates(false); });
      menus.gSymbolStyleRefreshDue = true;
      // The toolbar's setting is kept and put back as it was, so recalculation that was off before
      // stays off afterwards.
      const bool allowRecalc = m_atb ? m_atb->AllowRecalc() : true;
      if (m_atb) m_atb->setAllowRecalc(false);
      qx::com::ignoreComError([&] { services.ApplyPendingToolUpdates(); });
      menus.gMenusDue = false;
      bars.gMenuUpdateBusy = false;
      if (m_atb) m_atb->setAllowRecalc(allowRecalc);
      bars.gMenusDirty = true;
      if (oldHwnd != newHwnd) {
        qx::com::ignoreComError([&] { services.SetSelectionPending(); });
        shell.gDetailFromActivation = true;
        // With a context menu showing or the UI held back, the pending mark is left for a later
        // refresh.
        if (!menus.gContextMenuShowing && !s.gHoldBackUI)
          qx::com::ignoreComError([&] { services.ProcessPendingSelection(); });
      }
    } else {
      // Nothing changed: a floating diagram window that is the active window gets its focus
      // back on its diagram control.
      QWidget* last = bars.gLastActivatedForm.data();
      if (m_dock && last && IsFloatingDiagramForm(last) && QApplication::activeWindow() == last) {
        qx::com::ignoreComError([&] {
          QWidget* control = DiagramControlOf(last);
          // Only when the focus is elsewhere, or each idle tick would set it and write the log
          // line again.
          if (control && QApplication::focusWidget() != control) {
            WriteLog(QStringLiteral("Setting focus to ext dgm wnd"));
            control->setFocus(Qt::OtherFocusReason);
          }
        });
      }
    }
  }
  // The direct-create watchdog.
  qx::com::ignoreComError([&] {
    const qx::com::Ptr<Application>& application = objectModelState().gApplication;
    if (!application) return;
    const qx::com::Ptr<Encyclopedia> ency = application->encyclopedia().ptr<Encyclopedia>();
    if (!ency || !ency->GetDirectCreate()) return;
    if (m_directCreateChecks < kDirectCreateChecks) {
      ++m_directCreateChecks;
      return;
    }
    m_directCreateChecks = 0;
    // The mode is switched off in either case; only the message depends on gQAReporting.
    ency->SetDirectCreate(false);
    if (commandLineOptions().gQAReporting)
      ShowMessage(QStringLiteral("Object Model left in mode Create Defns in RAM."), qx::win::vbCritical,
                  QStringLiteral("QAReporting Error"));
  });
}

}  // namespace qx::main

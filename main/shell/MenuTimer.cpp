// The main window's periodic tick and its check for a new active child window.
#include "main/shell/FQXMain.h"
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
constexpr qint32 kStringMatrixTag = 55908;
constexpr qint32 kDirectCreateChecks = 10;
const QString kMacroEditorTool = QStringLiteral("QXIDM_10003");

qint32 handleOf(QWidget* w) { return qint32(qx::ui::handleOf(w)); }

}  // namespace

void FQXMain::TickSoon() {
  if (!m_soonTick) {
    m_soonTick = new qx::ui::Timer(this);
    connect(m_soonTick, &qx::ui::Timer::timeout, this, [this] {
      m_soonTick->stop();
      runGuarded("MenuTimer_Timer", [this] { MenuTimer_Timer(); });
    });
  }
  m_soonTick->start(0);
}

void FQXMain::MenuTimer_Timer() {
  ProgramState& s = state();
  MainWindowServices& services = mainWindowServices();
  // 1. A close asked for while a command ran. The request is taken: a close refused again
  // because a command still runs records it again, so it is retried on the next tick.
  if (s.gShutdownRequested) {
    s.gShutdownRequested = false;
    WriteLog(QStringLiteral("Shutdown requested."));
    UnloadMainForm();
    return;
  }
  // 2. A hosted window is being made: nothing may run meanwhile.
  if (objectModelState().gCreatingHostedWindow) return;
  // 3. A tool the hooks left: it takes the whole tick.
  if (shellState().gPendingToolId != 0) {
    const qint32 tool = shellState().gPendingToolId;
    shellState().gPendingToolId = 0;
    if (m_atb) m_atb->ExecuteToolID(tool);
    return;
  }
  // 4, 5. The active child and the pending tool updates.
  MDIChild_ActivateDeactivateTests();
  ProcessMenuTimer();
  // 6, 7. The selection refreshes.
  shellState().gDetailFromActivation = false;
  services.ProcessPendingSelection();
  services.ProcessPendingRefBy();
  // 8-11. Explorer opens that waited for the window to be restored or the command to end.
  if (shellState().gClassicExplorerOpenPending && WindowState() != kMinimised) {
    shellState().gClassicExplorerOpenPending = false;
    services.OpenClassicExplorer(0);
  }
  if (shellState().gViewsExplorerOpenPending && WindowState() != kMinimised) {
    shellState().gViewsExplorerOpenPending = false;
    services.OpenViewsExplorer(0);
  }
  if (shellState().gClassicExplorerRetry && !s.gHoldBackUI) {
    shellState().gClassicExplorerRetry = false;
    services.OpenClassicExplorer(0);
  }
  if (shellState().gViewsExplorerRetry && !s.gHoldBackUI) {
    shellState().gViewsExplorerRetry = false;
    services.OpenViewsExplorer(0);
  }
  // 12, 13. Explorers asked for by their commands; a nested tick does not open one again.
  if (!m_openingClassicExplorer && objectModelState().gShowClassicExplorerRequest) {
    m_openingClassicExplorer = true;
    commandBarsState().gShowClassicExplorer = true;
    struct Clear {
      bool& flag;
      ~Clear() { flag = false; }
    } clear{m_openingClassicExplorer};
    services.OpenClassicExplorer(0);
  }
  objectModelState().gShowClassicExplorerRequest = false;
  if (!m_openingViewsExplorer && objectModelState().gShowViewsExplorerRequest) {
    m_openingViewsExplorer = true;
    commandBarsState().gShowExplorer = true;
    struct Clear {
      bool& flag;
      ~Clear() { flag = false; }
    } clear{m_openingViewsExplorer};
    services.OpenViewsExplorer(0);
  }
  objectModelState().gShowViewsExplorerRequest = false;
  // 14. The properties pane: opened when hidden, then selected.
  if (shellState().gShowPropertiesRequest) {
    shellState().gShowPropertiesRequest = false;
    bool visible = false;
    if (m_dock) visible = m_dock->IsPaneVisible(m_dock->FindLastPaneByType(kPropertiesPaneType));
    if (!visible) services.OpenPropertiesPane();
    services.SelectPropertiesPane();
  }
  // 15, 16. Closing the explorers; dropped items.
  if (browserState().gCloseExplorersRequest) {
    browserState().gCloseExplorersRequest = false;
    services.CloseExplorers();
  }
  services.ProcessPendingDrop();
  // 17. Help, on the tick after the key.
  if (shellState().gHelpCountdown > 1) {
    --shellState().gHelpCountdown;
  } else if (shellState().gHelpCountdown == 1) {
    shellState().gHelpCountdown = 0;
    qint32 command = kHelpCommand;
    ExecuteMenuCommand(command);
  }
  // 18. The macro editor, once no command runs.
  if (m_showMacroEditorPending && !s.gHoldBackUI) {
    m_showMacroEditorPending = false;
    const qx::com::Ptr<QXToolbarTool> tool = m_atb ? m_atb->Tools()->item(kMacroEditorTool) : nullptr;
    if (tool && tool->Enabled() && menusState().gAuditIDSeen && m_vbaPresent) {
      if (macroHost().AnyVisibleMacroProject()) {
        EnsureHostContainer();
        macroHost().ShowMacroEditor();
      } else {
        ShowMessage(LocalString(kStringNoVisibleMacroProject), qx::win::vbInformation, QString());
      }
    }
  }
}

void FQXMain::MDIChild_ActivateDeactivateTests() {
  ProgramState& s = state();
  MainWindowServices& services = mainWindowServices();
  if (!menusState().gEngineInDiagramLogic && !objectModelState().gProcessingObjModelDgmOpen) {
    const SeenForm prev = shellState().gPrevActiveDiagramForm;
    QWidget* cur = ActiveDiagramForm();
    shellState().gPrevActiveDiagramForm.set(cur);
    const SeenForm prevSeen = shellState().gPrevActiveChild;
    QWidget* prevChild = prevSeen.get();
    QWidget* newChild = activeChild();
    shellState().gPrevActiveChild.set(newChild);
    qint32 oldHwnd = -1, newHwnd = -1;
    bool oldIsDiagram = false, newIsDiagram = false;
    bool changed = false;
    if (!prev.same(cur)) {
      newChild = cur ? cur : activeChild();
      changed = true;
    } else {
      changed = !prevSeen.same(newChild);
    }
    if (changed) {
      if (!newChild || (!IsFloatingDiagramForm(newChild) && !IsBrowserChildForm(newChild))) {
        commandsState().gActiveMatrixForm = nullptr;
        commandsState().gActiveEditorChild = nullptr;
        commandsState().gActivatedChildKind = 0;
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
      if (newChild && !IsFormLoaded(newChild)) {
        newChild = nullptr;
      } else if (newChild && IsDiagramForm(newChild)) {
        qx::com::ignoreComError([&] {
          QWidget* control = DiagramControlOf(newChild);
          newHwnd = handleOf(control);
          newIsDiagram = true;
          setActiveDiagramForm(newChild);
          shellState().gPrevActiveDiagramForm.set(newChild);
          commandBarsState().gLastActivatedForm = newChild;
          if (control) control->setFocus(Qt::OtherFocusReason);
        });
      } else if (auto* generic = qobject_cast<FGenericMDI*>(newChild)) {
        qx::com::ignoreComError([&] {
          commandsState().gActivatedChildKind = 1;
          const QString tag = generic->Tag();
          QObject* hosted = generic->ctlUserWithEvents();
          if (tag.startsWith(LocalString(kStringMatrixTag)) && hosted) {
            commandsState().gActiveMatrixForm = FGenericMDI::hostedObject(hosted);
            if (commandsState().gActiveMatrixForm) commandsState().gActivatedChildKind = 2;
          }
          if (tag.left(3) == u"VOX" && hosted) {
            shellState().gActiveEditorDdId = qint32(qRound(tag.mid(3).toDouble()));
            commandsState().gActiveEditorChild = FGenericMDI::hostedObject(hosted);
            if (commandsState().gActiveEditorChild) commandsState().gActivatedChildKind = 3;
          }
          commandBarsState().gLastActivatedForm = generic;
          newHwnd = handleOf(generic);
          generic->setFocus(Qt::OtherFocusReason);
        });
      } else if (newChild && commandLineOptions().gQAReporting) {
        qx::com::ignoreComError([] { ShowMessage(QStringLiteral("A mdi child window is active, but its type is unknown!"), 0, QString()); });
      }
      // The common follow-up of a change.
      commandBarsState().gMenuUpdateBusy = true;
      if (ActiveDiagramForm()) qx::com::ignoreComError([&] { services.SetInitialToolStates(true); });
      if (oldIsDiagram || newIsDiagram)
        qx::com::ignoreComError([&] { qx::com::call(s.gServicesEngine, "DiagramWindowSwitched", {oldHwnd, newHwnd}); });
      if (!menusState().gMenusDelayed || oldHwnd != newHwnd || newHwnd == -1)
        qx::com::ignoreComError([&] { UpdateHeatMapManager(); });
      if (!ActiveDiagramForm()) qx::com::ignoreComError([&] { services.SetInitialToolStates(false); });
      menusState().gSymbolStyleRefreshDue = true;
      const bool allowRecalc = m_atb ? m_atb->AllowRecalc() : true;
      if (m_atb) m_atb->setAllowRecalc(false);
      qx::com::ignoreComError([&] { services.ApplyPendingToolUpdates(); });
      menusState().gMenusDue = false;
      commandBarsState().gMenuUpdateBusy = false;
      if (m_atb) m_atb->setAllowRecalc(allowRecalc);
      commandBarsState().gMenusDirty = true;
      if (oldHwnd != newHwnd) {
        qx::com::ignoreComError([&] { services.SetSelectionPending(); });
        shellState().gDetailFromActivation = true;
        if (!menusState().gContextMenuShowing && !s.gHoldBackUI)
          qx::com::ignoreComError([&] { services.ProcessPendingSelection(); });
      }
    } else {
      // Nothing changed: a floating diagram window that is the active window gets its focus
      // back on its diagram control.
      QWidget* last = commandBarsState().gLastActivatedForm.data();
      if (m_dock && last && IsFloatingDiagramForm(last) && QApplication::activeWindow() == last) {
        qx::com::ignoreComError([&] {
          QWidget* control = DiagramControlOf(last);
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
    ency->SetDirectCreate(false);
    if (commandLineOptions().gQAReporting)
      ShowMessage(QStringLiteral("Object Model left in mode Create Defns in RAM."), qx::win::vbCritical,
                  QStringLiteral("QAReporting Error"));
  });
}

}  // namespace qx::main

// The shell's answers to the engine calls that reach the main window and the command areas
// (the ShellCalls seam of the ground floor), and the command routing registered as the thread
// hooks' message router; installed by the program's start-up (InstallMainWindowShellCalls).
#include "main/shell/MainWindowShellCalls.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/SymbolStyleToolbar.h"
#include "main/commands/ToolIdClasses.h"
#include "main/commands/ToolStates.h"
#include "main/commands/ToolbarFileHelpers.h"
#include "main/infrastructure/MatrixWindowCalls.h"
#include "main/infrastructure/ShellCalls.h"
#include "main/infrastructure/ProgramState.h"
#include "main/menus/CommandConfig.h"
#include "main/shell/BrowserWindows.h"
#include "main/shell/CommandRouting.h"
#include "main/shell/DiagramForms.h"
#include "main/shell/DiagramWindowCallbacks.h"
#include "main/shell/EncyOpen.h"
#include "main/shell/FGenericMDI.h"
#include "main/shell/FQXMain.h"
#include "main/shell/MainWindowServices.h"
#include "main/shell/PaneNeighbours.h"
#include "main/shell/PendingSelection.h"
#include "main/shell/ThreadHooks.h"

#include "platform/com/ComError.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/gfx/ShownText.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowHandles.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace qx::main {
namespace {

// The main window the requests go to; 91 while there is none.
FQXMain& mainWindow() {
  FQXMain* form = state().gMainForm.data();
  if (!form) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *form;
}

// Answers each engine request by passing it to the main window, the command routines or the
// services. Requests that go through mainWindow() raise error 91 while there is no main window;
// those that read gMainForm themselves take its absence as an ordinary case and answer null,
// false, 0 or an unfilled record, or do nothing. Moving a request from one group to the other
// changes what its callers must be ready for.
class MainWindowShellCalls final : public ShellCalls {
 public:
  void ShowTool(const QString& toolName, bool visible) override {
    QXToolbar* atb = mainWindow().ATB();
    // The member of the same name hides the free function, so the namespace must be written out;
    // the same holds for the other forwards below.
    qx::main::ShowTool(atb, QVariant(toolName), visible);
  }

  void EnableTool(const QString& toolName, bool enable) override {
    // Called only for its check: without a main window error 91 is raised before MainTool looks
    // the tool up. CheckTool does the same.
    mainWindow();
    qx::main::EnableTool(MainTool(toolName).get(), enable);
  }

  void SetToolChecked(const QString& toolName, bool checked) override {
    const qx::com::Ptr<QXToolbarTool> tool = mainWindow().ATB()->Tools()->item(toolName);
    // A name the toolbar does not know ends here as error 91 and is not passed over.
    if (!tool) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    tool->setChecked(checked);
  }

  void SetToolbarUpdating(bool updating) override { mainWindow().setSQXtbUpdating(updating); }
  bool CEPDisabled() override { return mainWindow().CEPDisabled(); }

  void UnloadMainForm() override {
    // close() asks the window, which may refuse, so it can still be there when this returns.
    if (FQXMain* form = state().gMainForm.data()) form->close();
  }

  void SetActiveDiagramForm(QWidget* form) override { mainWindow().setActiveDiagramForm(form); }

  void CheckTool(const QString& toolName, bool check) override {
    mainWindow();
    qx::main::CheckTool(MainTool(toolName).get(), check);
  }

  bool IsInternalToolID(qint32 toolId) override { return qx::main::IsInternalToolID(toolId); }
  bool IsNonCommandToolID(qint32 toolId) override { return qx::main::IsNonCommandToolID(toolId); }
  bool IsColorTool(const QString& toolName) override { return qx::main::IsColorTool(toolName); }
  QString GetUserToolbarFile() override { return qx::main::GetUserToolbarFile(); }
  bool IsVersionGreater(const QString& first, const QString& second) override {
    return qx::main::IsVersionGreater(first, second);
  }
  QString GetToolCaption(const QString& toolName, bool usEnglish) override {
    return qx::main::GetToolCaption(toolName, usEnglish);
  }
  void KillUserTBF() override { mainWindow().KillUserTBF(); }

  QXToolbar* MainToolbar() override {
    FQXMain* main = state().gMainForm.data();
    return main ? main->ATB() : nullptr;
  }

  bool MacroHostPresent() override {
    FQXMain* main = state().gMainForm.data();
    return main && main->bVBAPresent();
  }

  void WriteHeatMapLog(const QString& text) override { mainWindowServices().WriteHeatMapLog(text); }

  bool ReopenLastEncyclopedia(const QString& programFolder) override {
    return qx::main::ReopenLastEncyclopedia(programFolder);
  }
  bool BrowseOpenEncyclopedia(const QString& path, bool creatable, bool keepOverrideFlags, bool forceAutoCreate,
                              qint32 forceEncyTypeTo, qint32 overrideFlags) override {
    return qx::main::BrowseOpenEncyclopedia(path, creatable, keepOverrideFlags, forceAutoCreate, forceEncyTypeTo,
                                            overrideFlags);
  }
  void RefreshViewBrowsers() override { qx::main::RefreshViewBrowsers(); }
  // The id goes on by reference, so a change the routing makes to it reaches the caller.
  void ExecuteMenuCommand(qint32& commandId) override { qx::main::ExecuteMenuCommand(commandId); }
  QXDockSystem* MainDock() override { return &qx::main::MainDock(); }
  void ClickTool(QXToolbarTool* tool) override { mainWindow().ATB_Click(tool); }
  qint32 EngineCommandOfTool(QXToolbarTool* tool) override {
    FQXMain* main = state().gMainForm.data();
    // 0 is the answer both for a null tool and for no main window.
    return main && tool ? main->EngineCommandOf(tool) : 0;
  }
  QString MissingComponentOfTool(QXToolbarTool* tool) override {
    return tool ? FQXMain::MissingComponentOf(tool->name()) : QString();
  }
  QMap<QString, QString> MissingComponents() override { return FQXMain::MissingComponents(); }
  QString MissingComponentReason(QXToolbarTool* tool) override {
    return tool ? FQXMain::MissingComponentReason(tool->name()) : QString();
  }
  void SetMainCaption(const QString& caption) override { mainWindow().setWindowTitle(qx::gfx::shownText(caption)); }

  ActiveDiagramWindow ActiveDiagramWindowInfo() override {
    ActiveDiagramWindow info;
    FQXMain* main = state().gMainForm.data();
    if (!main) return info;
    // The recorded diagram form comes first; the MDI area's current child counts only when there
    // is none. A recorded diagram window is therefore reported even while a generic child is
    // current in the area.
    QWidget* form = main->ActiveDiagramForm();
    if (!form) {
      QMdiSubWindow* sub = main->mdiArea() ? main->mdiArea()->currentSubWindow() : nullptr;
      form = sub ? sub->widget() : nullptr;
    }
    if (qobject_cast<FQXDgmWnd*>(form) || qobject_cast<FQXDgmWnd2*>(form)) {
      info.diagramWindow = true;
      qx::engine::DiagramView* control = DiagramControlOf(form);
      // A window without its control is still reported as a diagram window, with handle 0.
      info.diagramHandle = control ? control->hWnd() : 0;
    } else if (auto* generic = qobject_cast<FGenericMDI*>(form)) {
      info.genericWindow = true;
      info.tag = generic->Tag();
    }
    return info;
  }
  bool FocusExternalDiagramWindow(qint32 diagramId) override { return qx::main::FocusExternalDiagramWindow(diagramId); }
  void OpenEncyclopediaCommand() override { qx::main::OpenEncyclopediaCommand(); }
  void ClearPanesForDeletedObject() override { qx::main::ClearPanesForDeletedObject(); }
  bool FocusDiagramWindow(qint32 diagramHandle) override;
  void CloseActiveChildWindow() override;
  void EnableReopenEncy() override { mainWindow().ReopenEncy()->start(); }
};

// Closes the MDI area's current child and then settles the focus. A refusal is not reported: the
// child stays, and takes the focus again if it is still the current one.
void MainWindowShellCalls::CloseActiveChildWindow() {
  FQXMain& main = mainWindow();
  QMdiArea* area = main.mdiArea();
  if (QMdiSubWindow* sub = area ? area->currentSubWindow() : nullptr) {
    sub->close();
    // Runs the events the close left in the queue, so that the area can settle on another child
    // before it is asked again. Other queued work runs here too.
    QCoreApplication::processEvents();
  }
  // A closed window may stay current until it is deleted: only one the area still lists counts
  // (a window that refused to close is still listed).
  QMdiSubWindow* next = area ? area->currentSubWindow() : nullptr;
  // A form marked unloaded can still sit in its frame; the focus then goes to the main window, as
  // it does when no child is left.
  if (next && area->subWindowList().contains(next) && next->widget() && !next->widget()->property("unloaded").toBool())
    next->widget()->setFocus(Qt::OtherFocusReason);
  else
    main.setFocus(Qt::OtherFocusReason);
}

// The first diagram window whose handle is the parent window of the diagram's handle (its
// control's); restored to normal when minimised, then its control takes the focus and makes
// its diagram the active one.
bool MainWindowShellCalls::FocusDiagramWindow(qint32 diagramHandle) {
  QWidget* control = qx::ui::windowFromHandle(qx::ui::HWND(diagramHandle));
  QWidget* parent = control ? control->parentWidget() : nullptr;
  // A handle of no window, or of a window without a parent, cannot belong to a diagram form.
  if (!parent) return false;
  for (QWidget* form : LoadedForms()) {
    // Compared by identity: the control must sit directly in the form, not deeper down.
    if (form != parent) continue;
    qx::engine::DiagramView* view = nullptr;
    if (auto* mdi = qobject_cast<FQXDgmWnd*>(form)) {
      // A minimised MDI child hides its inner window; its frame tells whether it is shown.
      auto* frame = qobject_cast<QMdiSubWindow*>(mdi->parentWidget());
      // A hidden window is not brought up: the answer is false and the focus stays where it was.
      if (!(frame ? frame->isVisible() : mdi->isVisible())) return false;
      if (mdi->WindowState() == 1 && frame) frame->showNormal();
      view = mdi->QXDgmCtl1();
    } else if (auto* floating = qobject_cast<FQXDgmWnd2*>(form)) {
      if (!floating->isVisible()) return false;
      if (floating->WindowState() == 1) floating->setWindowStateNumber(0);
      view = floating->QXDgmCtl1();
    } else {
      continue;
    }
    if (!view) return false;
    // The focus moves first, then the diagram is activated through its control's own handle. True
    // is answered without asking whether either took effect.
    view->SetFocus();
    view->DgmActivate(view->hWnd(), -1);
    return true;
  }
  return false;
}

// The windows the Symbol Style band works with: the active diagram window and the main window.
QWidget* activeDiagramWindow() {
  FQXMain* main = state().gMainForm.data();
  QWidget* form = main ? main->ActiveDiagramForm() : nullptr;
  // A recorded form that is not a diagram form counts as none.
  return IsDiagramForm(form) ? form : nullptr;
}
QWidget* mainWindowWidget() { return state().gMainForm.data(); }

// The caption of the generic child window of the main window that hosts the matrix control.
// A control no such window hosts (its window has gone) has no caption to take.
void setMatrixWindowCaption(QObject* matrixControl, const QString& caption) {
  // A null control raises 91 before the main window is even looked for; a missing main window is
  // passed over quietly.
  if (!matrixControl) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  FQXMain* main = state().gMainForm.data();
  if (!main) return;
  for (QMdiSubWindow* child : main->mdiArea()->subWindowList()) {
    auto* window = qobject_cast<FGenericMDI*>(child->widget());
    // A generic window may host nothing, hence the first test. The hosted object must be the very
    // control asked about, and the first match ends the search.
    if (window && window->ctlUserWithEvents() &&
        FGenericMDI::hostedObject(window->ctlUserWithEvents()) == matrixControl) {
      window->setWindowTitle(caption);
      return;
    }
  }
}

}  // namespace

void InstallMainWindowShellCalls() {
  setShellCalls(std::make_shared<MainWindowShellCalls>());
  setWindowMessageRouter(&RouteWmCommand);
  // Functions are handed over, not windows, so each use gets the windows of that moment and this
  // can run before the main window exists.
  setSymbolStyleWindows({&activeDiagramWindow, &mainWindowWidget});
  setMatrixWindowCaptionSetter(&setMatrixWindowCaption);
}

}  // namespace qx::main

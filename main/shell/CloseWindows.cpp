#include "main/shell/CloseWindows.h"

#include "main/commands/CommandHandlers.h"
#include "main/shell/DiagramWindowCallbacks.h"
#include "main/infrastructure/WindowCalls.h"
#include "main/commandbars/PaneForm.h"
#include "main/shell/PaneNeighbours.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/shell/ShellState.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/ui/WindowHandles.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace qx::main {
namespace {

constexpr qint32 kUnloadModeCloseAll = 5;

// True when the engine refused to close its windows or a loaded form refused to unload.
bool closeRefusedUpFront() {
  ShellState& s = shellState();
  s.gCloseRefused = false;
  if (!windowCalls().bCloseAllWindowsInner(true)) return true;
  for (QWidget* form : LoadedForms())
    if (FormRefusesUnload(form, kUnloadModeCloseAll)) return true;
  return false;
}

enum class Step { Passed, Closed, Refused };

// Passes over the loaded forms until one closes nothing; each pass closes the first form that
// closeOne takes and starts again. A form is taken once: one that is still loaded after its
// close (hidden rather than destroyed, or kept open by a failing close) is not taken again,
// so the passes end.
bool closeInPasses(const std::function<Step(QWidget*)>& closeOne) {
  QList<QPointer<QWidget>> taken;
  for (bool closed = true; closed;) {
    closed = false;
    for (QWidget* form : LoadedForms()) {
      if (taken.contains(form)) continue;
      QPointer<QWidget> guard(form);  // the close may destroy the form
      const Step step = closeOne(form);
      if (step == Step::Passed) continue;
      if (guard) taken << guard;
      if (step == Step::Refused) return true;
      closed = true;
      DoEvents();
      break;
    }
  }
  return false;
}

Step closeGenericChild(QWidget* form) {
  qx::com::ignoreComError([&] {
    commandHandlers().RunRoutine(QStringLiteral("CloseMDIChild"), {qx::com::toVariant(qx::com::ObjectRef(form))});
  });
  return shellState().gCloseRefused ? Step::Refused : Step::Closed;
}

}  // namespace

bool CloseAllWindows(bool saveSpecialPanes, bool saveActivePane) {
  if (closeRefusedUpFront()) return true;
  if (saveSpecialPanes) MainDock().SaveSpecialPanesState(saveActivePane);
  return closeInPasses([](QWidget* form) {
    const QString kind = FormClassOf(form);
    if (kind == u"FGenericMDI") return closeGenericChild(form);
    if (kind == u"frmDisplay") {
      qx::com::ignoreComError([&] { MainDock().DestroyPaneByhWnd(qint32(qx::ui::handleOf(form))); });
      qx::com::ignoreComError([&] { UnloadForm(form); });
      return Step::Closed;
    }
    if (kind == u"FGeneric") {
      bool keep = false;
      qx::com::ignoreComError([&] {
        QXDockSystem& dock = MainDock();
        qx::ui::DockingPane* pane = dock.GetPaneByhWnd(qint32(qx::ui::handleOf(form)));
        if (!pane) qx::com::raiseError(qx::com::ObjectVariableNotSet);
        if (dock.GetTagID(pane->Tag()) == PaneTypeFrameworkViewer) {
          keep = true;  // framework views stay open
          return;
        }
        dock.DestroyPaneByPane(pane);
      });
      if (keep) return Step::Passed;
      qx::com::ignoreComError([&] { UnloadForm(form); });
      return Step::Closed;
    }
    return Step::Passed;
  });
}

bool CloseAllChildWindows() {
  if (closeRefusedUpFront()) return true;
  return closeInPasses([](QWidget* form) {
    return FormClassOf(form) == u"FGenericMDI" ? closeGenericChild(form) : Step::Passed;
  });
}

}  // namespace qx::main

#include "main/commands/CompareToolState.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/infrastructure/ObjectModelAccess.h"

#include "main/commands/WorkspaceToolCalls.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"

#include <QWidget>

#include <exception>

namespace qx::main {

namespace {

constexpr qint32 kCompareToolId = 819;
const QString kCompareTool = QStringLiteral("QXIDM_819");

QXToolbarTool* compareTool() {
  QXToolbar* toolbar = mainToolbarCalls().MainToolbar();
  if (!toolbar) qx::com::raiseError(91);
  return toolbar->Tools()->Item(kCompareTool).ptr<QXToolbarTool>().get();
}

// The views explorer is the active pane and its control has a compare to offer.
bool viewsExplorerCanCompare() {
  QXDockSystem* dock = mainWindowCalls().MainDock();
  if (!dock) qx::com::raiseError(91);
  QWidget* form = dock->GetActiveForm();
  if (!form || qx::com::className(form) != u"FViewBrowser") return false;
  QObject* control = paneOf<ViewsExplorerPane>(form).uctViewBrowserctl();
  return qx::vb::CBool(qx::com::get(control, "CompareAvailable"));
}

// The encyclopedia has a current diagram, the active diagram window is a diagram window and
// the encyclopedia has workspaces.
bool diagramCanCompare() {
  return workspaceToolCalls().DiagramCanCompare([] { return mainWindowCalls().ActiveDiagramWindowInfo().diagramWindow; });
}

}  // namespace

void RefreshActiveChildTools(QXToolbarTool* tool) {
  if (!tool) return;
  try {
    if (!state().gWorkspacesOn) {
      if (QXToolbarTool* compare = compareTool()) compare->setVisible(false);
      return;
    }
    bool handled = false;
    if (tool->toolID() == kCompareToolId && viewsExplorerCanCompare()) {
      if (QXToolbarTool* compare = compareTool()) compare->setEnabled(true);
      handled = true;
    }
    if (diagramCanCompare()) {
      if (QXToolbarTool* compare = compareTool()) compare->setEnabled(true);
      handled = true;
    }
    if (!handled)
      if (QXToolbarTool* compare = compareTool()) {
        compare->setEnabled(false);
        compare->setDisabledReason(CommandOffReason(0));
      }
  } catch (const std::exception&) {
    // The tool keeps the state the steps taken so far gave it.
  }
}

}  // namespace qx::main

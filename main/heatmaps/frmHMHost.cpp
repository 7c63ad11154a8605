/*
 * Builds a docking layout of its own inside the host and keeps its split in step with the main
 * window. The constructor installs the docking control in an inner QMainWindow, connects its
 * Action event and then lets CreatePanes make both forms and pass their window handles to the
 * panes. Heights start from innerHeightTwips and are worked out again on each resize, dock or pin.
 * The forms are also published in the shared manager state, where the rest of the manager finds
 * them.
 */
#include "main/heatmaps/frmHMHost.h"

#include "main/heatmaps/HeatMapManager.h"
#include "main/heatmaps/frmActivity.h"
#include "main/heatmaps/frmHMMgr.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/display/DisplayCalls.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/com/Events.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/docking/DockingControl.h"
#include "platform/ui/docking/DockingOptions.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/ui/docking/DockingView.h"

#include <QMainWindow>
#include <QVBoxLayout>

namespace qx::main::heatmaps {
namespace {

constexpr double kActivityHeight = 3000;  // twips

}  // namespace

frmHMHost::frmHMHost(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmHMHost"));
  setProperty(qx::ui::kWindowClassProperty, QStringLiteral("frmHMHost"));
  // Unloading the pane's form closes it: the host goes, and the manager and activity forms
  // with it.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_inner = new QMainWindow(this);
  m_inner->setWindowFlags(Qt::Widget);  // a QMainWindow is made a window of its own otherwise
  // An empty central widget, needed by the QMainWindow but hidden by the option below, so that the
  // panes share the whole area.
  m_inner->setCentralWidget(new QWidget);
  layout->addWidget(m_inner);
  m_dock = qx::ui::DockingView::install(m_inner);
  m_dock->options()->setHideClient(true);
  // Connected before CreatePanes, so actions are heard from the first pane on. Only the action
  // code is passed on, not the pane it came from.
  qx::com::connectEvent(m_dock.data(), &qx::ui::DockingControl::Action, this,
                        [this](int action, qx::com::ObjectRef, QVariant&) { onAction(action); });
  ApplyLocalisedFont(this);
  CreatePanes();
}

// Clears bDVMOpen here too, so the manager counts as closed even when the host is destroyed by
// another way than CloseHeatMapManager. The form pointers are QPointers: a form already deleted
// reads as null, and deleting null does nothing.
frmHMHost::~frmHMHost() {
  commandBarsState().bDVMOpen = false;
  // The forms go before the docking control that shows them.
  delete m_activityForm.data();
  delete m_managerForm.data();
}

// Measures the main window, not this widget, whose own height is not settled while it is being
// docked. Without a main window 600 pixels are assumed, which is 9000 twips at 96 dpi.
double frmHMHost::innerHeightTwips() {
  QWidget* main = displayCalls().MainWindow();
  return qx::ui::twipsY(main ? main->height() : 600);
}

void frmHMHost::CreatePanes() {
  HeatMapManagerState& s = heatMapManagerState();
  // The constructor runs before any layout has sized the host, so at least 200 pixels are asked
  // for.
  const int w = std::max(width(), 200);
  const double h = innerHeightTwips();
  QVariant id = 1, direction = 2;
  auto* manager = qobject_cast<qx::ui::DockingPane*>(
      m_dock->CreatePane(id, w, qx::ui::pixelsY(h - kActivityHeight), direction).get());
  m_objManagerPane = manager;
  manager->setOptions(qx::ui::DockingPane::NoCloseButton | qx::ui::DockingPane::NoAutoHide |
                      qx::ui::DockingPane::NoFloat | qx::ui::DockingPane::NoCaption);
  s.gHMManagerForm = new frmHMMgr;
  // Kept apart from the shared state, which a later host overwrites with its own form.
  m_managerForm = s.gHMManagerForm.data();
  manager->setHandle(int(qx::ui::handleOf(s.gHMManagerForm)));

  id = 2;
  direction = 3;
  auto* activity = qobject_cast<qx::ui::DockingPane*>(
      m_dock->CreatePane(id, w, qx::ui::pixelsY(kActivityHeight), direction).get());
  m_objActivityPane = activity;
  activity->setOptions(qx::ui::DockingPane::NoCloseButton | qx::ui::DockingPane::NoFloat);
  activity->setTitle(LocalString(587));
  s.gActivityForm = new frmActivity;
  m_activityForm = s.gActivityForm.data();
  m_bActivityDocked = true;
  activity->setHandle(int(qx::ui::handleOf(s.gActivityForm)));
  s.bActClosed = false;
}

void frmHMHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ResizeChildFrames();
}

void frmHMHost::setManagerHeight(double twips) {
  if (m_objManagerPane) m_objManagerPane->setSize(0, qx::ui::pixelsY(twips));
}

void frmHMHost::ResizeChildFrames() {
  // A resize can come while there is no docking control; there is then nothing to lay out.
  if (!m_dock) return;
  // Fetched again by the ids given in CreatePanes, so that the sizes go to the panes the control
  // holds now.
  m_objManagerPane = m_dock->paneById(1);
  m_objActivityPane = m_dock->paneById(2);
  const double h = innerHeightTwips();
  // At 96 dpi a main window 800 pixels high is 12000 twips: docked, the manager gets 9000 and the
  // activity pane 3000 (200 pixels); pinned, the manager gets all 12000.
  if (m_bActivityDocked) {
    setManagerHeight(h - kActivityHeight);
    if (m_objActivityPane) m_objActivityPane->setSize(0, qx::ui::pixelsY(kActivityHeight));
  } else {
    setManagerHeight(h);
  }
}

// Follows the control's reports: docking and pinning change the manager's height and the flag that
// ResizeChildFrames reads, so the next resize keeps the same split.
void frmHMHost::onAction(int action) {
  switch (action) {
    case qx::ui::DockingActionClosed:
      // The QPointer turns null with this, so the destructor will not delete the form a second
      // time.
      delete m_managerForm.data();
      return;
    case qx::ui::DockingActionDocked:
      m_objManagerPane = m_dock->paneById(1);
      setManagerHeight(innerHeightTwips() - kActivityHeight);
      m_bActivityDocked = true;
      return;
    case qx::ui::DockingActionPinned:
      m_objManagerPane = m_dock->paneById(1);
      setManagerHeight(innerHeightTwips());
      m_bActivityDocked = false;
      return;
    default: return;
  }
}

}  // namespace qx::main::heatmaps

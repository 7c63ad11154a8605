// QXUI's members for the object-history pane (frmObjectHistory, one at most, docked as pane type
// 11): shown, filtered and put into merge mode, through the pane's interface
// (ObjectHistoryPane.h).
#include "main/objectmodel/QXUI.h"

#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/ObjectHistoryPane.h"
#include "main/objectmodel/QXUIServiceCalls.h"

#include "platform/com/ComError.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/win/MessageBox.h"

#include <QWidget>

#include <exception>

namespace qx::main {
namespace {

constexpr auto kHistoryForm = "frmObjectHistory";

QXDockSystem& mainDock() {
  QXDockSystem* dock = mainWindowCalls().MainDock();
  if (!dock) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *dock;
}

}  // namespace

QWidget* QXUI::GetObjectHistoryPane() {
  ProgramState& s = state();
  if (s.gObjectHistoryPaneOpen) {
    const qint32 paneId = mainDock().FindLastPaneByType(PaneTypeObjectHistory);
    // From here on a pane that cannot be found is no pane: the caller does nothing.
    try {
      QXDockSystem& dock = mainDock();
      QWidget* form = dock.GetFormByPaneId(QString::number(paneId) + QStringLiteral("ID"));
      if (!form) return nullptr;
      qx::ui::DockingPane* pane = dock.GetPaneByID(paneId);
      if (pane && !pane->Closed()) form->setFocus(Qt::OtherFocusReason);
      return form;
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  QWidget* form = qxuiServiceCalls().NewForm(QLatin1String(kHistoryForm));
  if (!form) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  QXDockSystem& dock = mainDock();
  const qint32 paneId = dock.Dock(form, QXDOCKState_Bottom, PaneTypeObjectHistory, QString(), nullptr, true, true, 0);
  dock.ShowPane(paneId);
  s.gObjectHistoryPaneOpen = true;
  form->setFocus(Qt::OtherFocusReason);
  paneOf<ObjectHistoryPane>(form).Redraw();
  return form;
}

void QXUI::ShowHistory() { GetObjectHistoryPane(); }

void QXUI::UpdateHistory(const QString& v_strFilter) {
  QWidget* pane = GetObjectHistoryPane();
  if (!pane) return;
  ObjectHistoryPane& history = paneOf<ObjectHistoryPane>(pane);
  if (history.MergeMode()) {
    // A plain box: no caption of the product, not logged, shown in the quiet mode too.
    qx::win::MsgBox(QStringLiteral("Not possible during merge mode."), qx::win::vbOKOnly);
    return;
  }
  history.Update(v_strFilter);
}

void QXUI::InitMerge(qint32 first, qint32 second, const QString& text, bool flag, qint16 number) {
  QWidget* pane = GetObjectHistoryPane();
  if (!pane) return;
  paneOf<ObjectHistoryPane>(pane).MergeInit2(first, second, text, flag, number);
}

}  // namespace qx::main

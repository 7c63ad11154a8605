/*
 * Passes requests for pane forms to one installed implementation, or to a plain base object that
 * raises errors or does nothing when none is installed. DefaultForm keeps the forms that NewForm
 * makes in the browser state's defaultForms, and LoadedDefaultForm reads the same entries without
 * making anything.
 */
#include "main/shell/PaneNeighbours.h"

#include "main/browser/BrowserState.h"
#include "main/shell/FQXMain.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXDockSystem.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/WindowHandles.h"

#include <QCoreApplication>
#include <QWidget>

#include <utility>

namespace qx::main {
namespace {

std::shared_ptr<PaneNeighbours>& installed() {
  static std::shared_ptr<PaneNeighbours> neighbours;
  return neighbours;
}

}  // namespace

QWidget* PaneNeighbours::NewForm(const QString& formClass) {
  qx::com::raiseError(qx::com::CantCreateObject, {}, formClass);
}

QWidget* PaneNeighbours::ShowGeneric(const QString&, const QString&) {
  qx::com::raiseError(qx::com::ObjectVariableNotSet);
}

void PaneNeighbours::NotifyHistoryPaneSelection(qint32) {}

void PaneNeighbours::RefreshOSLCProviderFlags() {}

PaneNeighbours& paneNeighbours() {
  static PaneNeighbours none;
  // The reference does not keep the implementation alive: after setPaneNeighbours the old one
  // lives only as long as the returned pointer or another owner holds it.
  return installed() ? *installed() : none;
}

std::shared_ptr<PaneNeighbours> setPaneNeighbours(std::shared_ptr<PaneNeighbours> neighbours) {
  return std::exchange(installed(), std::move(neighbours));
}

QWidget* DefaultForm(const QString& formClass) {
  QPointer<QWidget>& form = browserState().defaultForms[formClass];
  // The QPointer turns null when its widget is destroyed, so a closed and deleted form is made
  // again here.
  if (!form) form = paneNeighbours().NewForm(formClass);
  if (!form) qx::com::raiseError(qx::com::CantCreateObject, {}, formClass);
  return form.data();
}

QWidget* LoadedDefaultForm(const QString& formClass) { return browserState().defaultForms.value(formClass).data(); }

QString FormClassOf(QObject* object) {
  if (!object) return {};
  if (auto* w = qobject_cast<QWidget*>(object)) return qx::ui::windowClassName(qx::ui::handleOf(w));
  return qx::com::className(object);
}

FQXMain& MainWindow() {
  FQXMain* form = state().gMainForm.data();
  if (!form) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *form;
}

QXDockSystem& MainDock() {
  QXDockSystem* dock = MainWindow().Dock();
  if (!dock) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *dock;
}

void DoEvents() {
  // Events handled here can re-enter the caller, which is why the pending-selection runs keep a
  // busy flag.
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

}  // namespace qx::main

/*
 * Connects the browser panes to the main program: each override hands its call to a function of
 * the namespace or works on the dock and the main window directly. The object holds no data of its
 * own; the main window comes from the shared program state and the dock from MainDock, both
 * fetched anew at each call.
 */
#include "main/startup/ProgramBrowserCalls.h"

#include "main/infrastructure/PropertySets.h"
#include "main/infrastructure/ProgramState.h"
#include "main/shell/BrowserWindows.h"
#include "main/shell/FQXMain.h"
#include "main/shell/PaneNeighbours.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/shell/PendingSelection.h"
#include "main/shell/ExplorerPanes.h"
#include "main/startup/BrowserActions.h"

namespace qx::main {

bool ProgramBrowserCalls::OpenItemFromBrowser(qint32 kind, qint32 unused, qint32 id, bool remind, bool edit,
                                              qint32 option) {
  // The qualified name is needed here and in the forwards below: inside the class the plain name
  // finds the member itself, which would call itself without end.
  return qx::main::OpenItemFromBrowser(kind, unused, id, remind, edit, option);
}
bool ProgramBrowserCalls::DeleteEntity(qint32 itemClass, qint32 type, qint32 id, const QString& name, qint32& flags) {
  return qx::main::DeleteEntity(itemClass, type, id, name, flags);
}
void ProgramBrowserCalls::BrowserEngineAction1(qint32 itemClass, qint32 type, qint32 id) {
  qx::main::BrowserEngineAction1(itemClass, type, id);
}
void ProgramBrowserCalls::OpenDiagramTimed(qint32 kind, qint32 type, const QString& name) {
  qx::main::OpenDiagramTimed(kind, type, name);
}
void ProgramBrowserCalls::WorkReferenceReminder() { qx::main::WorkReferenceReminder(); }
void ProgramBrowserCalls::SetPendingSelection(qint32 major, qint32 minor, qint32 id) {
  qx::main::SetPendingSelection(major, minor, id);
}
void ProgramBrowserCalls::ProcessPendingSelection() { qx::main::ProcessPendingSelection(); }
void ProgramBrowserCalls::SetPendingRefBy(qint32 id) { qx::main::SetPendingRefBy(id); }
void ProgramBrowserCalls::ClearPanesNotice1() { qx::main::ClearPanesNotice1(); }
void ProgramBrowserCalls::ClearPanesNotice2() { qx::main::ClearPanesNotice2(); }
void ProgramBrowserCalls::ClearPanesForDeletedObject() { qx::main::ClearPanesForDeletedObject(); }
void ProgramBrowserCalls::OpenPropertiesPane() { qx::main::OpenPropertiesPane(); }
void ProgramBrowserCalls::SelectPropertiesPane() { qx::main::SelectPropertiesPane(); }
void ProgramBrowserCalls::OpenClassicExplorer(bool force) { qx::main::OpenClassicExplorer(force); }

void ProgramBrowserCalls::ReopenViewsExplorers() {
  QXDockSystem& dock = MainDock();
  // The state must be saved while the explorers are still open, because the next step closes them
  // and the loads after it bring panes back, for modes 4, 1 and 2 in that order.
  dock.SaveSpecialPanesState(false);
  CloseViewsExplorers();
  for (const qint16 mode : {4, 1, 2}) dock.LoadSpecialPanesState(mode);
}
void ProgramBrowserCalls::CloseClassicExplorer() { qx::main::CloseClassicExplorer(); }
void ProgramBrowserCalls::UpdateBrowserForms(qint32 selector, bool value) { qx::main::UpdateBrowserForms(selector, value); }

bool ProgramBrowserCalls::MainWindowMinimised() {
  // Without a main window the answer is false, the same as for a window that is not minimised.
  const FQXMain* form = state().gMainForm.data();
  return form && form->isMinimized();
}

void ProgramBrowserCalls::ImportPropertySet(const QVariant& items, bool&) {
  // When the items yield no selection, nothing is generated and the caller gets no sign of it.
  const qx::com::ObjectRef selection = SelectionOf(items);
  if (selection) GeneratePropertySet(qx::com::toVariant(selection));
}

}  // namespace qx::main

/*
 * Answers the service requests of the QXUI object, partly by forwarding to functions of the
 * program and partly by working on the main window's MDI area. The main window is looked up in
 * state() at each call, and its absence is handled in two ways: the two queries for the active
 * form or child return null, while methods that must act on the window go through mainWindow() and
 * raise an error.
 */
#include "main/startup/ProgramQXUIServiceCalls.h"

#include "main/infrastructure/ProgramState.h"
#include "main/links/OSLCUpdate.h"
#include "main/shell/BrowserWindows.h"
#include "main/shell/DiagramWindowCallbacks.h"
#include "main/shell/EncyOpen.h"
#include "main/shell/FQXMain.h"
#include "main/shell/PaneNeighbours.h"
#include "main/startup/BrowserActions.h"

#include "platform/com/ComError.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace qx::main {
namespace {

// Callers may use the reference without a test of their own, since a missing main window ends in
// error 91 here.
FQXMain& mainWindow() {
  FQXMain* main = state().gMainForm.data();
  if (!main) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *main;
}

}  // namespace

qint32 ProgramQXUIServiceCalls::OpenDiagramWindowCallback(qint32& hwnd, qint32 diagramType, qint32 flags) {
  // The caller's hwnd is passed by address, so a handle written by the callback arrives in the
  // caller's variable.
  return qx::main::OpenDiagramWindowCallback(&hwnd, diagramType, flags);
}

qint32 ProgramQXUIServiceCalls::FindWindowCallback(qint32 hwnd) { return qx::main::FindWindowCallback(hwnd); }

qint32 ProgramQXUIServiceCalls::CreateEditDefinition(qint32 type, const QString& name) {
  return qx::main::CreateEditDefinition(type, name);
}

qint32 ProgramQXUIServiceCalls::CreateEditDefinitionInstance(qint32 type, const QString& name, qint32 originId) {
  return qx::main::CreateEditDefinitionInstance(type, name, originId);
}

void ProgramQXUIServiceCalls::ApplyBrowserTabOverrides(const QString& path) { qx::main::ApplyBrowserTabOverrides(path); }

bool ProgramQXUIServiceCalls::BrowseOpenEncyclopedia(const QString& path, bool creatable, bool keepOverrideFlags,
                                                     bool forceAutoCreate, qint32 forceEncyTypeTo,
                                                     qint32 overrideFlags) {
  return qx::main::BrowseOpenEncyclopedia(path, creatable, keepOverrideFlags, forceAutoCreate, forceEncyTypeTo,
                                          overrideFlags);
}

// The form comes from the installed pane neighbours, so a class added to
// ProgramPaneNeighbours::NewForm can be made here as well.
QWidget* ProgramQXUIServiceCalls::NewForm(const QString& formClass) { return paneNeighbours().NewForm(formClass); }

// Asks for the default form of that class, not for a new one through NewForm.
QWidget* ProgramQXUIServiceCalls::PreviewPane() { return DefaultForm(QStringLiteral("frmDgmPreview")); }

QWidget* ProgramQXUIServiceCalls::ActiveDiagramForm() {
  FQXMain* main = state().gMainForm.data();
  return main ? main->ActiveDiagramForm() : nullptr;
}

QWidget* ProgramQXUIServiceCalls::ActiveMDIChild() {
  FQXMain* main = state().gMainForm.data();
  // currentSubWindow still names the child when the application is not the active one, where
  // activeSubWindow would give null. A missing window or area leads to null as well.
  QMdiSubWindow* sub = main && main->mdiArea() ? main->mdiArea()->currentSubWindow() : nullptr;
  return sub ? sub->widget() : nullptr;
}

void ProgramQXUIServiceCalls::ActivateDiagramForm(QWidget* form) {
  // Fetched first so that a missing main window raises its error before focus or activation has
  // changed.
  FQXMain& main = mainWindow();
  // Only a form wrapped in a subwindow of an MDI area is activated there; one standing outside
  // skips this step and still gets the focus below.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()); sub && sub->mdiArea())
    sub->mdiArea()->setActiveSubWindow(sub);
  form->setFocus(Qt::OtherFocusReason);
  // The form is recorded before the tests run, so that they run with the new form already in
  // place.
  main.setActiveDiagramForm(form);
  main.MDIChild_ActivateDeactivateTests();
}

qint32 ProgramQXUIServiceCalls::DiagramControlHandle(QWidget* form) { return qx::main::DiagramControlHandle(form); }

QWidget* ProgramQXUIServiceCalls::FindExternalDiagramWindow(qint32 ddId) {
  return qx::main::FindExternalDiagramWindow(ddId);
}

void ProgramQXUIServiceCalls::CloseMDIChild(QWidget* form) { mainWindow().CloseMDIChild(form); }

// The result of ShowBrowserCollection is returned as it is.
bool ProgramQXUIServiceCalls::FindAndShowGenericWindow(const QString& title) {
  return qx::main::ShowBrowserCollection(title);
}

void ProgramQXUIServiceCalls::ShowMDIChild(QWidget* form) {
  FQXMain& main = mainWindow();
  if (!main.mdiArea()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  // A form that already sits in a subwindow is not added again, so a second call for the same form
  // only shows it. Otherwise addSubWindow wraps it in a new subwindow.
  if (!qobject_cast<QMdiSubWindow*>(form->parentWidget())) main.mdiArea()->addSubWindow(form);
  form->show();
}

bool ProgramQXUIServiceCalls::FocusExternalDiagramWindow(qint32 ddId) {
  return qx::main::FocusExternalDiagramWindow(ddId);
}

void ProgramQXUIServiceCalls::ShowOSLCLinkHover(qint32 hDgm, qint32 hSym, qint32 x, qint32 y) {
  oslc::ShowOSLCLinkHover(hDgm, hSym, x, y);
}

void ProgramQXUIServiceCalls::ShowOSLCLinkHoverForIdentifier(qint32 hIdentifier, qint32 x, qint32 y) {
  oslc::ShowOSLCLinkHoverForIdentifier(hIdentifier, x, y);
}

void ProgramQXUIServiceCalls::CreateOSLCLinkFromRecentItem(qint32 diagramContext, qint32 index) {
  oslc::CreateOSLCLinkFromRecentItem(diagramContext, index);
}

void ProgramQXUIServiceCalls::ShowOSLCLinkForHistoryCR(const QString& text1, const QString& text2,
                                                       const QString& text3, qint32 x, qint32 y) {
  oslc::ShowOSLCLinkForHistoryCR(text1, text2, text3, x, y);
}

}  // namespace qx::main

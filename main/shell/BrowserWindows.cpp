/*
 * Finds windows of the running program and shows, focuses, refreshes or configures them, and keeps
 * the main caption up to date. Generic and diagram windows are looked up among the loaded forms on
 * each call, views explorers in the shared gViewsExplorers collection, so no window pointer is
 * kept between calls. Much of the work goes through COM-style calls that can raise ComError. Some
 * functions absorb it, while UpdateMainCaption and IsWorkspaceEnabled let it reach the caller.
 */
#include "main/shell/BrowserWindows.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/shell/DiagramWindowCallbacks.h"
#include "main/shell/FQXMain.h"
#include "main/shell/LodestarIntegration.h"
#include "main/infrastructure/MainStrings.h"
#include "main/shell/PaneNeighbours.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/TextHelpers.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/WindowHandles.h"

#include <QWidget>

namespace qx::main {
namespace {

// The property of the view-browser control behind UpdateBrowserForms's selector.
const char* viewBrowserOption(qint32 selector) { return selector == 1 ? "ReadOnlyMode" : nullptr; }

// The forms are gathered in a separate list first, so the callers' pane calls don't run while the
// collection is being walked. Its items count from 1, and an item that yields no widget is left
// out.
QList<QWidget*> viewsExplorers() {
  QList<QWidget*> forms;
  const auto& all = commandBarsState().gViewsExplorers;
  for (int i = 1; i <= all->Count(); ++i)
    if (QWidget* form = qx::ui::widgetFromVariant(all->Item(i))) forms << form;
  return forms;
}

QString titleOf(QWidget* form) {
  try {
    return paneOf<GenericWindow>(form).Title();
  } catch (const qx::com::ComError&) {
    return form->windowTitle();  // a form without a Title is known by its caption alone
  }
}

}  // namespace

bool ShowBrowserCollection(const QString& title) {
  QWidget* found = nullptr;
  for (QWidget* form : LoadedForms()) {
    const QString kind = FormClassOf(form);
    if (kind != u"FGeneric" && kind != u"FGenericMDI") continue;
    // The caption is compared first, so a pane is asked for its Title only when the caption
    // differs. With duplicate titles the first loaded form wins.
    if (form->windowTitle() == title || titleOf(form) == title) {
      found = form;
      break;
    }
  }
  if (!found) return false;
  try {
    // An id of zero or less is taken to mean that the window is not docked, and it is then shown
    // directly.
    const qint32 paneId = MainDock().GetPaneIDByhWnd(qint32(qx::ui::handleOf(found)));
    if (paneId > 0) {
      MainDock().ShowPane(paneId);
    } else {
      found->show();
      found->setFocus();
      found->update();
    }
  } catch (const qx::com::ComError&) {
    // False can therefore also mean that the window was found but could not be shown.
    return false;
  }
  return true;
}

QWidget* FindExternalDiagramWindow(qint32 diagramId) {
  const QString tag = QStringLiteral("VOX") + QString::number(diagramId);
  // The whole tag is compared, so id 1 looks for "VOX1" and does not match "VOX12".
  for (QWidget* form : LoadedForms())
    if (form->property("Tag").toString() == tag) return form;
  return nullptr;
}

bool FocusExternalDiagramWindow(qint32 diagramId) {
  QWidget* form = FindExternalDiagramWindow(diagramId);
  if (!form) return false;
  form->activateWindow();
  form->setFocus();
  form->update();
  // True says that the window exists, not that the system gave it the focus.
  return true;
}

void UpdateMainCaption() {
  FQXMain* main = state().gMainForm.data();
  if (!main) return;
  QVariantList args{4, QString(), 255};
  qx::com::call(state().gServicesEngine, "GetEngineString", args);
  // The call hands its text back through the second argument, so it is read from args afterwards.
  QString text = TrimAtNull(args.value(1).toString());
  QString title;
  // Without a lifecycle-link consumer there is no global-configuration context.
  if (const qx::com::Ptr<qx::com::Object> consumer = EnsureOSLCConsumer()) {
    title = qx::vb::CStr(qx::com::get(consumer, "sConfigurationContextTitle"));
    // An empty title skips the bGCEnabled query. With text "Sales" and title "Main" the text
    // becomes "Sales: Main" when enabled. The title is also passed to the caption format on its
    // own, whether enabled or not.
    if (!title.isEmpty() && qx::vb::CBool(qx::com::get(consumer, "bGCEnabled")))
      text += QStringLiteral(": ") + title;
  }
  // With nothing open the engine names nothing: the product's title alone, no dangling " - ".
  main->setWindowTitle(text.isEmpty() ? ProductTitle() : FormatLocalString(LocalString(586), {ProductTitle(), text, title}));
}

void RefreshViewBrowsers() {
  try {
    for (QWidget* form : viewsExplorers()) paneOf<ViewsExplorerPane>(form).RefreshViewBrowser();
  } catch (const qx::com::ComError&) {
    // The first failing views explorer ends the walk.
  }
}

void UpdateBrowserForms(qint32 selector, bool value) {
  const char* option = viewBrowserOption(selector);
  // An unknown selector returns before any views explorer is touched.
  if (!option) return;
  for (QWidget* form : viewsExplorers()) {
    try {
      qx::com::put(paneOf<ViewsExplorerPane>(form).uctViewBrowserctl(), option, value);
    } catch (const qx::com::ComError&) {
      // A views explorer that fails is skipped.
    }
  }
}

bool IsWorkspaceEnabled() {
  const qx::com::Ptr<Encyclopedia>& ency = objectModelState().gEncyclopedia;
  // The null test must come first, as no encyclopedia may be open.
  return ency && ency->IsEncyWorkspaceEnabled();
}

}  // namespace qx::main

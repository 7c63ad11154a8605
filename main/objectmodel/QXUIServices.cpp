// QXUI's thin services of the main module: entity deletion, the referenced-by pane, the
// browser-tab overrides, the explorer focus, the workspace path and node images.
#include "main/objectmodel/QXUI.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/DockServices.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/EngineRequests.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/NotificationShell.h"
#include "main/objectmodel/QXUIServiceCalls.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/WindowHandles.h"
#include "platform/vb/Conversions.h"

#include <QCoreApplication>
#include <QWidget>

#include <exception>

namespace qx::main {

bool QXUI::QXDeleteEntity(qint32& lClass, qint32& lType, qint32& lddId, QString& sName, qint32& lFlags) {
  return engineRequests().DeleteEntity(lClass, lType, lddId, sName, lFlags);
}

// The id is stored before either branch runs, because neither the event loop nor the opening of
// the pane is handed it. The other two arguments are ignored.
void QXUI::ShowBrowserReferencedBy(qint32 v_lngDDID, const QString&, bool) {
  notificationShell().SetPendingRefBy(v_lngDDID);
  if (commandBarsState().gReferencedByPaneOpen)
    QCoreApplication::processEvents();  // the main window's tick shows the id in the pane
  else
    dockServices().OpenReferencedByPane();
}

void QXUI::ApplyBrowserTabOverridesIfAny(const QString& Path) { qxuiServiceCalls().ApplyBrowserTabOverrides(Path); }

// Serves a pending request held in gExplorerFocusWindow, where 0 means none. The result is an
// empty variant on every path.
QVariant QXUI::ForceFocusOnExplorer() {
  ObjectModelState& s = objectModelState();
  if (s.gExplorerFocusWindow == 0) return {};
  const QList<QWidget*> forms = notificationShell().LoadedForms();
  // Walks from the end of the list, so if several forms qualify the last one gets the focus.
  for (qsizetype i = forms.size() - 1; i >= 0; --i) {
    QWidget* form = forms[i];
    const qint32 hwnd = qint32(qx::ui::handleOf(form));
    if (hwnd != s.gExplorerFocusWindow || !form->isVisible()) continue;
    // A matching handle is not enough: the class name is checked before paneOf treats the form as
    // a views explorer.
    if (qx::ui::windowClassName(hwnd) != u"FViewBrowser") continue;
    // Events already queued are handled first, so they run before the focus is set and not after
    // it.
    QCoreApplication::processEvents();
    paneOf<ViewsExplorerPane>(form).SetFocusToBrowserTree();
    // Cleared only once a form was focused; without a match the request stays pending for a later
    // call.
    s.gExplorerFocusWindow = 0;
    break;
  }
  return {};
}

// A null application and an encyclopedia of another type both end in the same error, and strRet is
// then left as it was.
void QXUI::GetWorkspacePathAsString(qint32 v_WID, QString& strRet) {
  auto* app = objectModelState().gApplication.get();
  auto* ency = app ? qobject_cast<Encyclopedia*>(app->encyclopedia().get()) : nullptr;
  if (!ency) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  strRet = qx::vb::CStr(qx::com::call(ADOUtilitiesObject(), "QX_ADO_GetWSPathAsString", {v_WID, ency->ConnectString()}));
}

qint32 QXUI::GetNodeImage(qint32 v_lngClass, qint32 v_lngType, qint32 v_lngDDID, const QString& sBitMapKey,
                          bool booPureMajorMinor) {
  // The image is an extra to the caller: having no explorer, form or control, or catching a
  // standard exception on the way, gives 0 and not an error.
  try {
    CommandBarsState& s = commandBarsState();
    if (s.gViewsExplorers->Count() == 0) return 0;
    QWidget* form = qx::ui::widgetFromVariant(s.gViewsExplorers->Item(1));
    if (!form) return 0;
    // The control is reached by property name; a form without that property yields a null pointer,
    // which the next check turns into 0.
    QObject* control = form->property("uctViewBrowserctl").value<QObject*>();
    if (!control) return 0;
    QVariantList byReference{v_lngClass, v_lngType, v_lngDDID, sBitMapKey, booPureMajorMinor};
    return qx::vb::CLng(qx::com::call(control, "GetNodeImage", byReference));
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace qx::main

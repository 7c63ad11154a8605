// QXUI's generic windows: a docking pane (FGeneric) or an MDI child (FGenericMDI) hosting a user
// control made at run time from its ProgID.
#include "main/objectmodel/QXUI.h"

#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/objectmodel/QXUIServiceCalls.h"

#include "platform/com/ComError.h"
#include "platform/gfx/ShownText.h"
#include "platform/ui/StandInControls.h"
#include "platform/ui/UserControls.h"

#include <QPointer>
#include <QWidget>

#include <exception>

namespace qx::main {
namespace {

// Opens a form around a user control that is created from its ProgID while the program runs.
// ShowGenericEx first looks for an open window with the same title, then makes the form, docks it
// unless it is an MDI child, adds the control and returns the control's object. GenericPaneType
// chooses the pane type under which the dock files the form. The busy mark set before the form is
// made is cleared on each way out after that, and a failure while docking or adding the control
// also takes down the pane and the form.
constexpr qint32 kStringControlFailed = 388;
constexpr qint32 kGroupTypeNoTitleCheck = 4;
constexpr qint32 kLastGroupPaneType = 19999;

// Raises error 91 when the main window has no dock, which lets callers use the reference
// unchecked.
QXDockSystem& mainDock() {
  QXDockSystem* dock = mainWindowCalls().MainDock();
  if (!dock) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *dock;
}

// Only the four sides pass through; any other state becomes a floating pane.
qint32 dockPosition(qint32 dockState) {
  switch (dockState) {
    case QXDOCKState_Top:
    case QXDOCKState_Bottom:
    case QXDOCKState_Left:
    case QXDOCKState_Right: return dockState;
    default: return QXDOCKState_Float;
  }
}

// The error number of a failure (5 for one that carries none).
int errorNumber(const std::exception& e) {
  if (const auto* com = dynamic_cast<const qx::com::ComError*>(&e)) return com->number();
  return qx::com::InvalidProcedureCall;
}

}  // namespace

qint32 QXUI::GenericPaneType(const QString& progId, qint32 groupType) {
  if (progId == QLatin1String(qx::ui::kMatrixBrowserProgId)) return PaneTypeMatrixBrowser;
  if (progId == QLatin1String(qx::ui::kFrameworkViewerProgId)) return PaneTypeFrameworkViewer;
  if (progId == QLatin1String(qx::ui::kFrameworkEditorProgId)) return PaneTypeFrameworkEditor;
  if (progId == QLatin1String(qx::ui::kMenuBrowserProgId)) return PaneTypeMenuBrowser;
  if (progId == QLatin1String(qx::ui::kPictureBrowserProgId)) return PaneTypePictureBrowser;
  // The known ProgIDs above win over the group type. A sum beyond 19999 is held at 19999, where
  // such groups share one pane type.
  if (groupType > 0) return qMin(PaneTypeUserControlGroup + groupType, kLastGroupPaneType);
  return PaneTypeUserControl;
}

qx::com::ObjectRef QXUI::ShowGeneric(QString& strFormTitle, QString& strProgIDUserControl) {
  return ShowGenericEx(strFormTitle, strProgIDUserControl, QXDOCKState_Float, true, PaneTypeUserControl);
}

qx::com::ObjectRef QXUI::ShowGenericEx(const QString& strFormTitle, const QString& strProgIDUserControl,
                                       qint32 enuDockState, bool blnAttachToPrevious, qint32 lngGroupType) {
  QXUIServiceCalls& calls = qxuiServiceCalls();
  // A window found by title gives Nothing, not its control. Group type 4 skips the search, which
  // allows several windows with one title. The busy mark is not set yet, and there is nothing to
  // undo.
  if (lngGroupType != kGroupTypeNoTitleCheck && calls.FindAndShowGenericWindow(strFormTitle)) return {};
  if (strProgIDUserControl.toLower() == QLatin1String(qx::ui::kStartupBrowserProgId))
    enuDockState = QXDOCKState_MDIChild;
  const bool mdiChild = enuDockState == QXDOCKState_MDIChild;

  QXIsBusy(QXISBUSY_PROCESSINGGENERICOPEN);
  QPointer<QWidget> form;
  try {
    form = calls.NewForm(mdiChild ? QStringLiteral("FGenericMDI") : QStringLiteral("FGeneric"));
    if (!form) qx::com::raiseError(qx::com::CantCreateObject);
    // The caption goes through shownText, while the Title property keeps the text as passed.
    form->setWindowTitle(qx::gfx::shownText(strFormTitle));
    form->setProperty("Title", strFormTitle);
  } catch (...) {
    // The window could not be made: its error is the caller's, the busy mark is not left set.
    delete form.data();
    QXIsBusy(QXISBUSY_DONEPROCESSINGGENERICOPEN);
    throw;
  }
  if (strProgIDUserControl.isEmpty()) {
    QXIsBusy(QXISBUSY_DONEPROCESSINGGENERICOPEN);
    return {};
  }

  // Stays 0 until Dock has returned an id, which tells the failure path whether there is a pane to
  // destroy.
  qint32 paneId = 0;
  try {
    if (!mdiChild) {
      const qint32 paneType = GenericPaneType(strProgIDUserControl, lngGroupType);
      QXDockSystem& dock = mainDock();
      // Only a framework viewer looks for a closed pane of its own type to attach to; the others
      // pass 0.
      const qint32 attachTo =
          paneType == PaneTypeFrameworkViewer ? dock.FindFirstClosedPaneByType(PaneTypeFrameworkViewer) : 0;
      paneId = dock.Dock(form, dockPosition(enuDockState), paneType, strFormTitle, nullptr, true,
                         blnAttachToPrevious, attachTo);
    }
    QWidget* control = qx::ui::addUserControl(form, strProgIDUserControl, QStringLiteral("QXAddinControl"));
    control->setGeometry(form->rect());
    control->show();
    form->setProperty("ctlUser", QVariant::fromValue<QObject*>(control));
    // An MDI child is shown only after its control is in place and sized, whereas a docked form
    // got its pane before the control was added.
    if (mdiChild) calls.ShowMDIChild(form);
    const qx::com::ObjectRef result(qx::ui::userControlObject(control));
    QXIsBusy(QXISBUSY_DONEPROCESSINGGENERICOPEN);
    return result;
  } catch (const std::exception& e) {
    const int number = errorNumber(e);
    QXIsBusy(QXISBUSY_DONEPROCESSINGGENERICOPEN);
    try {
      if (paneId != 0) mainDock().DestroyPaneByID(paneId);
    } catch (const std::exception&) {
      // The pane is gone with the main window; the form goes below.
    }
    // Destroying the pane may already have deleted the form. The QPointer is null then, and
    // deleting null does nothing.
    delete form.data();
    // The caller gets the original error number, but the text is string 388 filled in with the
    // ProgID.
    qx::com::raiseError(number, FormatLocalString(LocalString(kStringControlFailed), {strProgIDUserControl}),
                        QStringLiteral("QXUI.ShowGeneric"));
  }
}

}  // namespace qx::main

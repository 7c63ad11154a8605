/*
 * Turns notifications about the encyclopedia, workspace, diagrams, symbols, menus and busy phases
 * into events of the main Application and into work on the program's windows, toolbars and panes.
 * Shell steps mostly run through shellStep, which logs a failure and goes on, while most events
 * run through raiseChecked, which compares the encyclopedia lock count before and after. The
 * methods here keep what they remember in the shared state structures, so one QXUI object can
 * stand in for another. InstallQXUISeams has to run before lower code can reach these methods
 * through its registered hooks.
 */
#include "main/objectmodel/QXUI.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commands/CommandsState.h"
#include "main/commands/DiagramWindowCalls.h"
#include "main/commands/ReportEditorCalls.h"
#include "main/imf/ImfBusyCalls.h"
#include "main/infrastructure/EncyLockCheck.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MatrixWindowCalls.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/menus/MenusState.h"
#include "main/objectmodel/Application.h"
#include "main/macros/SymbolMacroCalls.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/MetaModelCalls.h"
#include "main/objectmodel/NotificationShell.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/vb/Conversions.h"

#include <QCoreApplication>

#include <exception>
#include <utility>

namespace qx::main {
namespace {

constexpr qint32 QXERR_QXNOTRUNNING = 1024;
constexpr qint32 kNotRunningText = 104;
// QXEvent acts on these two event numbers alone and drops others.
constexpr qint32 kEventProgress = 22;
constexpr qint32 kEventInitProgress = 23;
constexpr qint32 SYM_SELECTED = 256;
// A symbol's look or place changed (a format, a size): the band and the panes follow it.
constexpr qint32 SYM_TRANSFORMED = 66;
constexpr qint32 SYM_DESELECTED = 257;
// Written into a cancel argument when the windows do not close. It equals VB's True, and the tests
// in this code look only for a value other than 0.
constexpr qint32 kRefused = -1;

// The main Application, null before start-up made it and after shutdown.
Application* mainApplication() { return objectModelState().gApplication.get(); }

// One step of the shell's own work: a failure is logged and the member goes on.
template <class F>
void shellStep(const char* member, const char* step, F&& f) {
  // The ComError handler comes first so that its number and description reach the log. An
  // exception of neither caught kind still leaves the calling member.
  try {
    f();
  } catch (const qx::com::ComError& e) {
    // The two-string arg fills %1 and %2 in one pass, so the number then takes %3 and the
    // description %4. The description goes in last, so a percent marker in its text is not
    // replaced.
    WriteLog(QStringLiteral("QXUI.%1: %2 failed: %3 - %4")
                 .arg(QLatin1String(member), QLatin1String(step))
                 .arg(e.number())
                 .arg(e.description()));
  } catch (const std::exception& e) {
    WriteLog(QStringLiteral("QXUI.%1: %2 failed: %3")
                 .arg(QLatin1String(member), QLatin1String(step), QString::fromLocal8Bit(e.what())));
  }
}

// Raises an event on the main Application, bracketed by the lock check; nothing without one.
template <class F>
void raiseChecked(const QString& name, F&& raise) {
  // Without an Application the raise callback is not run at all. If it throws, the lock comparison
  // is skipped and the exception goes on to the caller, because nothing is caught here.
  Application* app = mainApplication();
  if (!app) return;
  const qint32 before = RecordEncyLockCount();
  raise(*app);
  VerifyEncyLockCount(name, before);
}

// The main Application's open Encyclopedia object (Application.Encyclopedia), null when none.
Encyclopedia* applicationEncyclopedia() {
  Application* app = mainApplication();
  if (!app) return nullptr;
  // The cast gives null for an empty reference as well as for an object of another class. The
  // result is a borrowed pointer, meant for use at once and not for storing.
  return qobject_cast<Encyclopedia*>(app->encyclopedia().get());
}

QXUIFactory& qxuiFactory() {
  // The initializer runs once, on first use, and ties the factory to the program's state reset.
  // The reset must not run while it is being registered, since it calls this function again and
  // would re-enter the initialization.
  static QXUIFactory& factory = []() -> QXUIFactory& {
    addStateReset([] { qxuiFactory() = nullptr; });
    static QXUIFactory made;
    return made;
  }();
  return factory;
}

}  // namespace

// An empty factory, the state at first and after a reset, means a plain QXUI is made.
qx::com::Ptr<QXUI> newQXUI() {
  const QXUIFactory& factory = qxuiFactory();
  return factory ? factory() : qx::com::makePtr<QXUI>();
}

// Returns the factory that was in force, so a caller can put it back later by passing it in again.
QXUIFactory setQXUIFactory(QXUIFactory factory) { return std::exchange(qxuiFactory(), std::move(factory)); }

// Each request of the floors below makes its QXUI as a CreateObject of the class did.
void InstallQXUISeams() {
  // The object is made when the notifier is requested, not at each notification. The closure holds
  // a counted reference, so the same QXUI serves that notifier for as long as the notifier or a
  // copy of it exists.
  setImfBusyNotifierFactory([]() -> ImfBusyNotifier {
    const qx::com::Ptr<QXUI> ui = newQXUI();
    return [ui](qint32 code) { ui->QXIsBusy(code); };
  });
  setSymbolMacroRunnerFactory([]() -> SymbolMacroRunner {
    const qx::com::Ptr<QXUI> ui = newQXUI();
    // The arguments go through by reference, so what ExecuteMacroEx writes into them arrives in
    // the requester's own variable.
    return [ui](const QString& macro, QVariant& arguments) { return ui->ExecuteMacroEx(macro, arguments); };
  });
  setMatrixWindowOpenerFactory([]() -> MatrixWindowOpener {
    const qx::com::Ptr<QXUI> ui = newQXUI();
    return [ui](const QString& matrixLoadXml) { ui->ShowMatrix(matrixLoadXml); };
  });
  // Nothing is kept between queries: each one makes a QXUI that is released once the answer is
  // there.
  setActiveDiagramWindowQuery([] { return newQXUI()->GetActiveDiagramWindow(); });
  setReportEditor([](qint32 type, qint32 callType, qint32 ddId, const QString& currentValue, QString& newValue,
                     qint32 maxLength) {
    return newQXUI()->EditInternalReportExt(type, callType, ddId, currentValue, newValue, maxLength);
  });
}

QXUI::QXUI() { WriteLog(QStringLiteral("QXUI Initialized")); }

// The answer is true or an error, so callers need not test for false.
bool QXUI::CheckRunning() {
  if (!state().gStartupDone)
    RaiseError(QXERR_QXNOTRUNNING, QStringLiteral("QXUI.CheckRunning"), LocalString(kNotRunningText));
  return true;
}

// ---- encyclopedia and workspace ---------------------------------------------------------------

void QXUI::EncyAboutToChange(qint32& r_lngCancel) {
  // Clients are asked first. A value other than 0, whether theirs or already set by the caller,
  // ends the method before a window is closed.
  if (Application* app = mainApplication()) app->RaiseEncyAboutToChange(r_lngCancel);
  if (r_lngCancel != 0) return;
  NotificationShell& shell = notificationShell();
  bool saveState = false;
  // The shell is asked about saving only while an encyclopedia is open; otherwise nothing is
  // saved.
  if (applicationEncyclopedia()) saveState = !shell.DoNotSaveToolbar();
  // A true result from CloseAllWindows counts as a refusal and gives -1; false gives 0, which lets
  // the change go ahead.
  r_lngCancel = shell.CloseAllWindows(saveState, true) ? kRefused : 0;
}

void QXUI::EncyOpen() {
  NotificationShell& shell = notificationShell();
  MenusState& s = menusState();
  shellStep("EncyOpen", "UpdateReadOnlyToolStates", [&] { shell.UpdateReadOnlyToolStates(); });
  // This event is not wrapped in shellStep, so an exception from it skips the remaining steps of
  // opening.
  raiseChecked(QStringLiteral("AppEvent EncyOpen"), [](Application& app) { app.RaiseEncyOpen(); });
  shellStep("EncyOpen", "LoadOSLCSession", [&] { shell.LoadOSLCSession(); });
  shellStep("EncyOpen", "UpdateSymbolStyleToolStates",
            [&] { shell.UpdateSymbolStyleToolStates(true, QStringLiteral("id_SearchContext")); });
  // Only the exact text "T" switches the cache on. If the read fails, the failure is logged and
  // the flag keeps its earlier value.
  shellStep("EncyOpen", "reading QXUIDiagramsCacheDrawMenus", [&] {
    s.gCacheDrawMenus =
        shell.ReadSetting(MainSection(), QStringLiteral("QXUIDiagramsCacheDrawMenus"),
                          QStringLiteral("T")) == u"T";
  });
  s.gDrawMenuBand = QStringLiteral("id_Draw");
  // Each band is a step of its own, so one that cannot be backed up does not stop those after it.
  for (const char* band : {"id_Draw", "Draw", "id_DrawLine", "id_DrawNode"})
    shellStep("EncyOpen", "BackupBand", [&] { shell.BackupBand(QString::fromLatin1(band)); });
}

void QXUI::EncyClose() {
  NotificationShell& shell = notificationShell();
  shellStep("EncyClose", "UpdateSymbolStyleToolStates",
            [&] { shell.UpdateSymbolStyleToolStates(false, QStringLiteral("id_SearchContext")); });
  // The result is not looked at: at this point closing can no longer be cancelled, unlike in
  // EncyAboutToChange.
  shellStep("EncyClose", "CloseAllWindows", [&] { shell.CloseAllWindows(false, true); });
  shellStep("EncyClose", "CloseClassicExplorer", [&] { shell.CloseClassicExplorer(); });
  shellStep("EncyClose", "ClosePropertiesPane", [&] { shell.ClosePropertiesPane(); });
  shellStep("EncyClose", "CloseReferencedByPane", [&] { shell.CloseReferencedByPane(); });
  shellStep("EncyClose", "FViewBrowserCloseEncy", [&] { shell.ViewBrowsersCloseEncy(); });
  shellStep("EncyClose", "ClearDrawMenuTools", [&] { shell.ClearDrawMenuTools(); });
  shellStep("EncyClose", "CloseHeatMapManager", [&] { shell.CloseHeatMapManager(); });
  shellStep("EncyClose", "SaveOSLCSession", [&] { shell.SaveOSLCSession(); });
  shellStep("EncyClose", "CloseDockSystem", [] {
    if (QXDockSystem* dock = mainWindowCalls().MainDock()) dock->CloseDockSystem();
  });
  shellStep("EncyClose", "ClearDrawMenuCache", [&] { shell.ClearDrawMenuCache(); });
  // Starts as false, so if the question itself fails the toolbar is still saved.
  bool doNotSave = false;
  shellStep("EncyClose", "bGetDoNotSaveToolbar", [&] { doNotSave = shell.DoNotSaveToolbar(); });
  if (!doNotSave) {
    // A toolbar file that cannot be written does not keep the encyclopedia open.
    qx::com::ignoreAnyError([] {
      const QString path = toolCalls().GetUserToolbarFile();
      QXDockSystem* dock = mainWindowCalls().MainDock();
      QXToolbar* toolbar = mainToolbarCalls().MainToolbar();
      if (!dock || !toolbar) return;
      // The layout is taken once and used twice, so the saved file and the remembered last loaded
      // state agree. This has to happen before SetState below replaces the current arrangement.
      const QString layout = dock->GetState();
      toolbar->Save(path, layout);
      toolbar->UpdateLastLoadedState(layout);
    });
  }
  // Both calls form one step: if hiding the tools fails, the symbol style band is not initialized.
  shellStep("EncyClose", "HideBandTools", [&] {
    shell.HideBandTools(true);
    shell.InitSymbolStyleBand();
  });
  // The panes go back to the stored layout.
  qx::com::ignoreAnyError([] {
    QXDockSystem* dock = mainWindowCalls().MainDock();
    QXToolbar* toolbar = mainToolbarCalls().MainToolbar();
    if (dock && toolbar) dock->SetState(toolbar->GetDockState());
  });
  // Clients hear of the close last, after the windows, panes and toolbars have been dealt with.
  raiseChecked(QStringLiteral("AppEvent EncyClose"), [](Application& app) { app.RaiseEncyClose(); });
}

void QXUI::WorkspaceBeforeOpen(qint32& r_lngCancel) {
  NotificationShell& shell = notificationShell();
  if (Application* app = mainApplication()) app->RaiseWorkspaceBeforeOpen(r_lngCancel);
  // A client's own cancel value is left as it is, and in that case no window is closed.
  if (r_lngCancel == 0) r_lngCancel = shell.CloseAllWindows(true, true) ? kRefused : 0;
  // The caches are dropped only when neither a client nor a window refused, so a cancelled open
  // leaves them usable.
  if (r_lngCancel == 0) {
    if (Encyclopedia* ency = applicationEncyclopedia()) ency->ResetCaches();
  }
  // Runs whether or not the open was cancelled.
  shellStep("WorkspaceBeforeOpen", "SaveOSLCSession", [&] { shell.SaveOSLCSession(); });
}

void QXUI::WorkspaceOpen() {
  NotificationShell& shell = notificationShell();
  shellStep("WorkspaceOpen", "UpdateReadOnlyToolStates", [&] { shell.UpdateReadOnlyToolStates(); });
  // Raised without the lock count check. An exception here leaves the method before the panes and
  // browsers are refreshed.
  if (Application* app = mainApplication()) app->RaiseWorkspaceOpen();
  shellStep("WorkspaceOpen", "ClearPanesForDeletedObject", [&] { shell.ClearPanesForDeletedObject(); });
  shellStep("WorkspaceOpen", "RefreshAllBrowsers", [&] { shell.RefreshAllBrowsers(); });
  shellStep("WorkspaceOpen", "UpdateTool10048State", [&] { shell.UpdateTool10048State(); });
  shellStep("WorkspaceOpen", "ShowMatrixBrowserOnOpen", [&] { shell.ShowMatrixBrowserOnOpen(); });
  shellStep("WorkspaceOpen", "LoadOSLCSession", [&] { shell.LoadOSLCSession(); });
  // The phases run in the order 3, 1, 2, each as its own step, so a failure in phase 3 is logged
  // and phases 1 and 2 still run.
  for (qint16 phase : {qint16(3), qint16(1), qint16(2)}) {
    shellStep("WorkspaceOpen", "LoadSpecialPanesState", [phase] {
      if (QXDockSystem* dock = mainWindowCalls().MainDock()) dock->LoadSpecialPanesState(phase);
    });
  }
}

// ---- diagrams, symbols, audit id -------------------------------------------------------------

void QXUI::DiagramOpen(qint32 hDgm) {
  raiseChecked(QStringLiteral("AppEvent DiagramOpen"), [hDgm](Application& app) { app.RaiseDiagramOpen(hDgm); });
}

void QXUI::DiagramSave() {
  raiseChecked(QStringLiteral("AppEvent DiagramSave"), [](Application& app) { app.RaiseDiagramSave(); });
}

void QXUI::DiagramClose(qint32 hDgm) {
  raiseChecked(QStringLiteral("AppEvent DiagramClose"), [hDgm](Application& app) { app.RaiseDiagramClose(hDgm); });
}

void QXUI::DiagramViewChanged(qint32 hDgm) {
  // No event is raised here; the Application is only a sign that the program is up, and without it
  // the shell is left alone.
  if (!mainApplication()) return;
  NotificationShell& shell = notificationShell();
  shell.ShowZoomPercentage(hDgm);
  shell.UpdateModesMenu();
}

void QXUI::SymbolEvent(qint32 hDgm, qint32 hSym, qint32 hSymOther, qint32 SymEvent, qint32 lData) {
  // Only these three codes touch the identifier display. It is updated before clients get the
  // event, and a failure there does not keep the event from them.
  if (SymEvent == SYM_SELECTED || SymEvent == SYM_DESELECTED || SymEvent == SYM_TRANSFORMED)
    shellStep("SymbolEvent", "ShowObjectIdentifier",
              [&] { notificationShell().ShowObjectIdentifier(hDgm, hSym, SymEvent); });
  raiseChecked(QStringLiteral("AppEvent SymbolEvent = %1").arg(SymEvent),
               [&](Application& app) { app.RaiseSymbolEvent(hDgm, hSym, hSymOther, SymEvent, lData); });
}

void QXUI::AuditIDChanged(const QVariant& lpszNewAuditID) {
  MenusState& s = menusState();
  // The first notification only sets the flag and raises nothing. With the flag clear at the
  // start, three calls raise two events.
  if (!s.gAuditIDSeen) {
    s.gAuditIDSeen = true;
    return;
  }
  // The engine hands the text itself; an address (0 for none) carries no text here.
  QString text;
  // A value of another type leaves the text empty, and the event is still raised.
  if (lpszNewAuditID.typeId() == QMetaType::QString) text = lpszNewAuditID.toString();
  raiseChecked(QStringLiteral("AppEvent AuditIDChanged"), [&](Application& app) { app.RaiseAuditIDChanged(text); });
}

// ---- menus, progress, busy phases -------------------------------------------------------------

void QXUI::LoadMainMenu() {
  raiseChecked(QStringLiteral("AppEvent LoadMainMenu"), [](Application& app) { app.RaiseMainMenuUpdate(); });
}

void QXUI::LoadToolsMenu() {
  raiseChecked(QStringLiteral("AppEvent LoadToolsMenu"), [](Application& app) { app.RaiseToolsMenuUpdate(); });
}

void QXUI::LoadMethodMenu() {
  raiseChecked(QStringLiteral("AppEvent LoadMethodMenu"), [](Application& app) { app.RaiseMethodMenuUpdate(); });
}

void QXUI::LoadReportsMenu() {
  raiseChecked(QStringLiteral("AppEvent LoadReportsMenu"), [](Application& app) { app.RaiseReportsMenuUpdate(); });
}

void QXUI::QXEvent(qint32 lEvent, qint32 lFlags, qint32 lValue) {
  Application* app = mainApplication();
  if (!app) return;
  // Progress carries only lValue, so lFlags is dropped; the initial progress event passes both.
  if (lEvent == kEventProgress)
    app->RaiseProgress(lValue);
  else if (lEvent == kEventInitProgress)
    app->RaiseInitProgress(lFlags, lValue);
}

qint32 QXUI::QXIsBusy(qint32 uFlags) {
  // The codes come in pairs that set and clear a flag. The flags are switches, not counts, so
  // after two starts of a phase the first end already clears it.
  switch (uFlags) {
    case QXISBUSY_PROCESSINGDIAGRAMLOGIC: menusState().gEngineInDiagramLogic = true; break;
    case QXISBUSY_DONEPROCESSINGDIAGRAMLOGIC: menusState().gEngineInDiagramLogic = false; break;
    case QXISBUSY_PROCESSINGGENERICOPEN: objectModelState().gProcessingGenericOpen = true; break;
    case QXISBUSY_DONEPROCESSINGGENERICOPEN: objectModelState().gProcessingGenericOpen = false; break;
    // This pair also holds back events. It shares gEngineInDiagramLogic with the first pair, so
    // the end of either clears that flag for both.
    case QXISBUSY_PROCESSINGDIAGRAMLOGIC2:
      objectModelState().gEventsSuppressed = true;
      menusState().gEngineInDiagramLogic = true;
      break;
    case QXISBUSY_DONEPROCESSINGDIAGRAMLOGIC2:
      objectModelState().gEventsSuppressed = false;
      menusState().gEngineInDiagramLogic = false;
      break;
    case QXISBUSY_PROCESSINGOBJMODELDGMOPEN: objectModelState().gProcessingObjModelDgmOpen = true; break;
    case QXISBUSY_DONEPROCESSINGOBJMODELDGMOPEN: objectModelState().gProcessingObjModelDgmOpen = false; break;
    case QXISBUSY_PROCESSINGOBJECTHISTORY: objectModelState().gProcessingObjectHistory = true; break;
    case QXISBUSY_DONEPROCESSINGOBJECTHISTORY: objectModelState().gProcessingObjectHistory = false; break;
    default: break;
  }
  // Set for every code, the unknown ones and the ends of phases included.
  menusState().gMenusDelayed = true;
  return 0;
}

// Gives 1 for read-only, not VB's -1, so callers should test against 0.
qint32 QXUI::bReadOnlyFlag() { return commandsState().gOpenReadOnly ? 1 : 0; }

// Sets two flags that UnleashUI clears together. Calls are not counted, so one UnleashUI ends
// several holds.
void QXUI::HoldBackUI() {
  state().gHoldBackUI = true;
  commandBarsState().gMenuUpdateBusy = true;
}

void QXUI::UnleashUI() {
  state().gHoldBackUI = false;
  commandBarsState().gMenuUpdateBusy = false;
}

// Pending events are handled before this returns, so other program code can run in between; a
// caller must not assume that shared state is unchanged afterwards.
void QXUI::VBYield() { QCoreApplication::processEvents(); }

// ---- definition dialogs and service callbacks -------------------------------------------------

void QXUI::EditDefinitionPostOK(qint32 v_lngClass, qint32 v_lngType, qint32 v_lngDDID) {
  Application* app = mainApplication();
  if (!app) return;
  // Clients come first, then the property editor, then the services engine. None of these steps is
  // wrapped, so an exception in one skips the rest.
  app->RaiseEditDefinitionPostOK(v_lngClass, v_lngType, v_lngDDID);
  notificationShell().RefreshPropertyEditor();
  // The local reference keeps the engine object alive through all four calls, even if one of them
  // replaces the shared one.
  const qx::com::Ptr<qx::com::Object> services = state().gServicesEngine;
  qx::com::call(services, "PostEditNotify1");
  qx::com::call(services, "PostEditNotify2");
  qx::com::call(services, "PostEditNotify3");
  qx::com::call(services, "EditDefinitionPostOK", {v_lngClass, v_lngType, v_lngDDID});
}

void QXUI::EditDefinitionPostApply(qint32 v_lngClass, qint32 v_lngType, qint32 v_lngDDID) {
  Application* app = mainApplication();
  if (!app) return;
  app->RaiseEditDefinitionPostApply(v_lngClass, v_lngType, v_lngDDID);
  notificationShell().RefreshPropertyEditor();
  // Same sequence as in EditDefinitionPostOK; only the event and the last call differ, so a change
  // to the shared steps belongs in both.
  const qx::com::Ptr<qx::com::Object> services = state().gServicesEngine;
  qx::com::call(services, "PostEditNotify1");
  qx::com::call(services, "PostEditNotify2");
  qx::com::call(services, "PostEditNotify3");
  qx::com::call(services, "EditDefinitionPostApply", {v_lngClass, v_lngType, v_lngDDID});
}

void QXUI::CallbackBuildStdTypes(qint32, const QString& lpName, const QString&, const QString&, const QVariant& cType,
                                 qint32 iLength, qint32, qint32, const QString&, qint32) {
  // Only the name, type and length are used from the arguments. The local reference holds the
  // metamodel while the XML is appended.
  const qx::com::ObjectRef metaModel = requireOpenEncyclopedia().metaModel();
  metaModelCalls().AppendStdTypeXML(metaModelObject(metaModel), lpName, cType, iLength);
}

qint32 QXUI::EditInternalReportExt(qint32 lType, qint32 lCallType, qint32 ddId, const QString& strCurrentValue,
                                   QString& strNewValue, qint32 wNewValue) {
  // The by-reference argument needs a QVariant, so the text goes in as a copy and is written back
  // after the call. If the call or the CLng conversion raises, strNewValue keeps its old text.
  QVariant newValue = strNewValue;
  const qint32 result =
      qx::vb::CLng(qx::com::call(EnsureServicesEngine(), "EditInternalReportExt",
                                 {lType, lCallType, ddId, strCurrentValue, qx::com::byRef(newValue), wNewValue}));
  strNewValue = newValue.toString();
  return result;
}



// The qualified name is needed: a plain WriteLog would find this member again and recurse without
// end.
void QXUI::WriteLog(const QString& Message) { qx::main::WriteLog(Message); }

}  // namespace qx::main

/*
 * Carries engine requests over three roads: functions of the engine library fetched by name,
 * members called by name on the engine objects held in state(), and functions of the program
 * itself. The compiler checks neither a name given as text nor the signature given with it, so
 * both must match what the engine offers. The engine objects are read from state() at each call,
 * so a call uses the engine that is set at that moment.
 */
#include "main/startup/ProgramEngineCalls.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/startup/BrowserActions.h"

#include "main/infrastructure/EngineLibrary.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/ProgramState.h"
#include "main/startup/EndMain.h"
#include "main/objectmodel/QXUI.h"
#include "main/shell/EncyOpen.h"
#include "main/shell/EncyToolStates.h"
#include "main/shell/FQXMain.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/WindowHandles.h"

namespace qx::main {

// The engine gets a bare pointer into the caller's bytes, with no length beside it; QByteArray
// ends them with a zero byte.
void ProgramEngineCalls::WriteTraceLog(const QByteArray& message, qint32 level) {
  engineLibraryFunction<void (*)(const char*, qint32)>("WriteTraceLog")(message.constData(), level);
}

// The callback travels as a number, since a call by name takes variants and not function pointers;
// a null callback arrives as 0.
qint32 ProgramEngineCalls::SetStatusTextCallback(StatusTextCallbackProc callback) {
  return qx::com::call(state().gServicesEngine, "SetStatusTextCallback", {callbackAddress(callback)}).toInt();
}

qint32 ProgramEngineCalls::SetStatusPanelCallback(StatusPanelCallbackProc callback) {
  return qx::com::call(state().gServicesEngine, "SetStatusPanelCallback", {callbackAddress(callback)}).toInt();
}

qint32 ProgramEngineCalls::GetEncyLockCount() { return engineLibraryFunction<qint32 (*)()>("GetEncyLockCount")(); }
qint32 ProgramEngineCalls::StatusClick(qint32 pane) {
  return engineLibraryFunction<qint32 (*)(qint32)>("StatusClick")(pane);
}
// The flag crosses as -1 for true and 0 for false, the numbers an Automation Boolean uses.
void ProgramEngineCalls::RegisterDiagramMaximized(bool maximised) {
  engineLibraryFunction<void (*)(qint32)>("RegisterDiagramMaximized")(maximised ? -1 : 0);
}
void ProgramEngineCalls::SaveUndoStateInINIFile() {
  engineLibraryFunction<void (*)()>("SaveUndoStateInINIFile")();
}

// Both directions use 16-bit Booleans: force goes out as -1 or 0, and an answer other than 0
// counts as true, so -1 and 1 mean the same here.
bool ProgramEngineCalls::bCloseAllWindowsInner(bool force) {
  return engineLibraryFunction<qint16 (*)(qint16)>("bCloseAllWindowsInner")(force ? -1 : 0) != 0;
}

void ProgramEngineCalls::UpdateEncyclopediaToolStates() { qx::main::UpdateEncyclopediaToolStates(); }

void ProgramEngineCalls::QXSetIsQuietMode() { engineLibraryFunction<void (*)()>("QXSetIsQuietMode")(); }

void ProgramEngineCalls::QXSetIsNoisyMode() { engineLibraryFunction<void (*)()>("QXSetIsNoisyMode")(); }

// The qualified name reaches the namespace function; the bare name would be this method again.
void ProgramEngineCalls::UnloadMainForm() { qx::main::UnloadMainForm(); }

// The UTF-8 bytes are kept in a named local so that the pointer stays valid until the call
// returns.
void ProgramEngineCalls::QXWinHelp(qint32 hwnd, const QString& helpFile, qint32 command, qint32 data) {
  const QByteArray file = helpFile.toUtf8();
  engineLibraryFunction<void (*)(qint32, const char*, qint32, qint32)>("QXWinHelp")(hwnd, file.constData(), command,
                                                                                    data);
}

qint32 ProgramEngineCalls::GetDialogHelpID(qint32 topLevelHwnd) {
  return engineLibraryFunction<qint32 (*)(qint32)>("GetDialogHelpID")(topLevelHwnd);
}

qint32 ProgramEngineCalls::GetActiveSubMenuHelpID() {
  return engineLibraryFunction<qint32 (*)()>("GetActiveSubMenuHelpID")();
}

void ProgramEngineCalls::RBACL_BackupPermissions() { engineLibraryFunction<void (*)()>("RBACL_BackupPermissions")(); }
void ProgramEngineCalls::RBACL_RestorePermissions() {
  engineLibraryFunction<void (*)()>("RBACL_RestorePermissions")();
}
void ProgramEngineCalls::RBACL_ClearPermissionsBackup() {
  engineLibraryFunction<void (*)()>("RBACL_ClearPermissionsBackup")();
}
void ProgramEngineCalls::MergeExtractPreparation() {
  engineLibraryFunction<void (*)()>("MergeExtractPreparation")();
}

qint32 ProgramEngineCalls::QXPokeDWord(qint32 object, qint32 item, qint32 value) {
  return qx::com::call(state().gImfEngine, "QXPokeDWord", {object, item, value}).toInt();
}
qint32 ProgramEngineCalls::QXUpdateEditDialogsMenuItems() {
  return qx::com::call(state().gImfEngine, "QXUpdateEditDialogsMenuItems").toInt();
}

// The value goes in as well as out: the engine sees the caller's number in a variant passed by
// reference and may overwrite it. If the call raises an error, the caller's number stays as it
// was.
void ProgramEngineCalls::QueryShutdown(qint32& value) {
  QVariant answer = value;
  qx::com::call(state().gServicesEngine, "QueryShutdown", {qx::com::byRef(answer)});
  value = answer.toInt();
}
void ProgramEngineCalls::NotifyShutdown() { qx::com::call(state().gServicesEngine, "NotifyShutdown"); }

QString ProgramEngineCalls::GetWorkspaceTree() {
  QVariant xml = QString();
  // The tree comes back through the by-reference argument and the return value is only a status: 0
  // accepts the text, while a status of 5, for example, is raised as error 5 and no text is
  // returned.
  const qint32 code = qx::com::call(state().gServicesEngine, "GetWorkspaceTree", {qx::com::byRef(xml)}).toInt();
  if (code != 0) qx::com::raiseError(code, QStringLiteral("The workspace tree cannot be read"), QStringLiteral("GetWorkspaceTree"));
  return xml.toString();
}

// The log line has to come first, because nothing after EndProcess would be written.
void ProgramEngineCalls::EndProgram() {
  WriteLog(QStringLiteral("The program ends at once"));
  EndProcess(kExitFailed);
}

bool ProgramEngineCalls::HasOpenEncyclopedia() {
  // The null test stands before the encyclopedia is asked for, so a missing Application object
  // answers false and raises nothing.
  Application* application = objectModelState().gApplication.get();
  return application && !application->encyclopedia().isNothing();
}

qint32 ProgramEngineCalls::MainWindowHandle() {
  FQXMain* main = state().gMainForm.data();
  if (!main) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return qint32(qx::ui::handleOf(main));
}

// The flags are passed by reference, so what the deletion writes into them reaches the caller.
bool ProgramEngineCalls::DeleteEntity(qint32 itemClass, qint32 type, qint32 id, const QString& name, qint32& flags) {
  return qx::main::DeleteEntity(itemClass, type, id, name, flags);
}

}  // namespace qx::main

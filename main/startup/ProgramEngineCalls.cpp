#include "main/startup/ProgramEngineCalls.h"

#include "main/shell/EncyToolStates.h"
#include "main/infrastructure/EngineLibrary.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/Shutdown.h"

#include "platform/com/Dispatch.h"

namespace qx::main {

void ProgramEngineCalls::WriteTraceLog(const QByteArray& message, qint32 level) {
  engineLibraryFunction<void (*)(const char*, qint32)>("WriteTraceLog")(message.constData(), level);
}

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
void ProgramEngineCalls::RegisterDiagramMaximized(bool maximised) {
  engineLibraryFunction<void (*)(qint32)>("RegisterDiagramMaximized")(maximised ? -1 : 0);
}
void ProgramEngineCalls::SaveUndoStateInINIFile() {
  engineLibraryFunction<void (*)()>("SaveUndoStateInINIFile")();
}

bool ProgramEngineCalls::bCloseAllWindowsInner(bool force) {
  return engineLibraryFunction<qint16 (*)(qint16)>("bCloseAllWindowsInner")(force ? -1 : 0) != 0;
}

void ProgramEngineCalls::UpdateEncyclopediaToolStates() { qx::main::UpdateEncyclopediaToolStates(); }

void ProgramEngineCalls::QXSetIsQuietMode() { engineLibraryFunction<void (*)()>("QXSetIsQuietMode")(); }

void ProgramEngineCalls::QXSetIsNoisyMode() { engineLibraryFunction<void (*)()>("QXSetIsNoisyMode")(); }

void ProgramEngineCalls::UnloadMainForm() { qx::main::UnloadMainForm(); }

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

}  // namespace qx::main

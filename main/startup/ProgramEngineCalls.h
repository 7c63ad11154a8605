#pragma once
// The engine calls of the running program (EngineCalls.h): every function of the engine
// library bound by name (EngineLibrary.h; a function the library does not export yet raises
// 453), the services engine's and the IMF engine's members called on gServicesEngine and
// gImfEngine by name (error 91 while there is none). Unloading the main window is the end
// routine's UnloadMainForm; the immediate end stops the run with exit code 1. Whether an
// encyclopedia is open is asked of the main Application object (False while there is none);
// the main window's handle is gMainForm's (91 while there is none). The other requests of the
// main window keep EngineCalls' defaults, which go to the shell (ShellCalls).
#include "main/infrastructure/EngineCalls.h"

namespace qx::main {

class ProgramEngineCalls : public EngineCalls {
 public:
  void WriteTraceLog(const QByteArray& message, qint32 level) override;
  qint32 SetStatusTextCallback(StatusTextCallbackProc callback) override;
  qint32 SetStatusPanelCallback(StatusPanelCallbackProc callback) override;
  qint32 GetEncyLockCount() override;
  bool bCloseAllWindowsInner(bool force) override;
  void UpdateEncyclopediaToolStates() override;
  qint32 StatusClick(qint32 pane) override;
  void RegisterDiagramMaximized(bool maximised) override;
  void SaveUndoStateInINIFile() override;
  void QXSetIsQuietMode() override;
  void QXSetIsNoisyMode() override;
  void UnloadMainForm() override;
  void QXWinHelp(qint32 hwnd, const QString& helpFile, qint32 command, qint32 data) override;
  qint32 GetDialogHelpID(qint32 topLevelHwnd) override;
  qint32 GetActiveSubMenuHelpID() override;

  void RBACL_BackupPermissions() override;
  void RBACL_RestorePermissions() override;
  void RBACL_ClearPermissionsBackup() override;
  void MergeExtractPreparation() override;
  qint32 QXPokeDWord(qint32 object, qint32 item, qint32 value) override;
  qint32 QXUpdateEditDialogsMenuItems() override;
  void QueryShutdown(qint32& value) override;
  void NotifyShutdown() override;
  QString GetWorkspaceTree() override;
  void EndProgram() override;
  bool HasOpenEncyclopedia() override;
  qint32 MainWindowHandle() override;
  bool DeleteEntity(qint32 itemClass, qint32 type, qint32 id, const QString& name, qint32& flags) override;
};

// A function's address as the number the services engine takes (0 for none).
template <class F>
qint64 callbackAddress(F* function) {
  return static_cast<qint64>(reinterpret_cast<quintptr>(function));
}

}  // namespace qx::main

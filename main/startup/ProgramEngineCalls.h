#pragma once
// The engine calls of the running program (EngineCalls.h): the engine library's functions
// bound by name (EngineLibrary.h), and the status callbacks registered with the services
// engine gServicesEngine by member name, with their addresses as numbers (error 91 while there
// is no services engine). Unloading the main window is the end routine's UnloadMainForm. The
// other requests of the main window keep EngineCalls' defaults until the main window's code
// installs a class derived from this one.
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
};

// A function's address as the number the services engine takes (0 for none).
template <class F>
qint64 callbackAddress(F* function) {
  return static_cast<qint64>(reinterpret_cast<quintptr>(function));
}

}  // namespace qx::main

#include "main/infrastructure/EngineCalls.h"
#include "main/infrastructure/ShellCalls.h"


#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

[[noreturn]] void raiseNoLibrary() {
  qx::com::raiseError(53, QStringLiteral("File not found: qxdesign"), QStringLiteral("qxdesign"));
}

// No engine: the library and the services engine are not there.
class NoEngine final : public EngineCalls {
 public:
  void WriteTraceLog(const QByteArray&, qint32) override { raiseNoLibrary(); }
  qint32 SetStatusTextCallback(StatusTextCallbackProc) override {
    qx::com::raiseError(qx::com::ObjectVariableNotSet);
  }
  qint32 SetStatusPanelCallback(StatusPanelCallbackProc) override {
    qx::com::raiseError(qx::com::ObjectVariableNotSet);
  }
};

// No shell: the main window's members fail as without a main window.
class NoShell final : public ShellCalls {
 public:
  [[noreturn]] static void noWindow() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
  void ShowTool(const QString&, bool) override { noWindow(); }
  void EnableTool(const QString&, bool) override { noWindow(); }
  void SetToolChecked(const QString&, bool) override { noWindow(); }
  void SetToolbarUpdating(bool) override { noWindow(); }
  bool CEPDisabled() override { noWindow(); }
  void UnloadMainForm() override {}
  void SetActiveDiagramForm(QWidget*) override { noWindow(); }
  void CheckTool(const QString&, bool) override { noWindow(); }
  bool IsInternalToolID(qint32) override { noWindow(); }
  bool IsNonCommandToolID(qint32) override { noWindow(); }
  bool IsColorTool(const QString&) override { noWindow(); }
  QString GetUserToolbarFile() override { noWindow(); }
  bool IsVersionGreater(const QString&, const QString&) override { noWindow(); }
  QString GetToolCaption(const QString&, bool) override { noWindow(); }
  void KillUserTBF() override { noWindow(); }
  QXToolbar* MainToolbar() override { return nullptr; }
  bool MacroHostPresent() override { return false; }
  void WriteHeatMapLog(const QString&) override {}
  bool ReopenLastEncyclopedia(const QString&) override { noWindow(); }
  bool BrowseOpenEncyclopedia(const QString&, bool, bool, bool, qint32, qint32) override { noWindow(); }
  void RefreshViewBrowsers() override { noWindow(); }
  void ExecuteMenuCommand(qint32&) override { noWindow(); }
  QXDockSystem* MainDock() override { noWindow(); }
  void ClickTool(QXToolbarTool*) override { noWindow(); }
  void SetMainCaption(const QString&) override { noWindow(); }
  ActiveDiagramWindow ActiveDiagramWindowInfo() override { return {}; }
  bool FocusExternalDiagramWindow(qint32) override { return false; }
  void OpenEncyclopediaCommand() override { noWindow(); }
  void ClearPanesForDeletedObject() override {}
};

std::shared_ptr<ShellCalls>& installedShell() {
  static std::shared_ptr<ShellCalls> calls;
  return calls;
}

std::shared_ptr<EngineCalls>& installed() {
  static std::shared_ptr<EngineCalls> calls;
  return calls;
}

}  // namespace

bool EngineCalls::DeleteEntity(qint32, qint32, qint32, const QString&, qint32&) {
  qx::com::raiseError(qx::com::ObjectVariableNotSet);
}

bool ShellCalls::FocusDiagramWindow(qint32) { return false; }
qint32 ShellCalls::OpenExternalDiagram(const QString&, const QString&, qint32, bool, qint32& hwnd) {
  hwnd = 0;
  return 1;
}
void ShellCalls::CloseExternalDiagram(qint32) {}
void ShellCalls::CloseActiveChildWindow() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void ShellCalls::EnableReopenEncy() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }

qint32 EngineCalls::GetEncyLockCount() { raiseNoLibrary(); }
bool EngineCalls::bCloseAllWindowsInner(bool) { raiseNoLibrary(); }
void EngineCalls::QXSetIsQuietMode() { raiseNoLibrary(); }
void EngineCalls::QXSetIsNoisyMode() { raiseNoLibrary(); }
void EngineCalls::QXWinHelp(qint32, const QString&, qint32, qint32) { raiseNoLibrary(); }
qint32 EngineCalls::GetDialogHelpID(qint32) { raiseNoLibrary(); }
qint32 EngineCalls::GetActiveSubMenuHelpID() { raiseNoLibrary(); }

qint32 EngineCalls::StatusClick(qint32) { raiseNoLibrary(); }
void EngineCalls::RegisterDiagramMaximized(bool) { raiseNoLibrary(); }
void EngineCalls::SaveUndoStateInINIFile() { raiseNoLibrary(); }
qint32 EngineCalls::QXPokeDWord(qint32, qint32, qint32) { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
qint32 EngineCalls::QXUpdateEditDialogsMenuItems() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::MergeExtractPreparation() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::QueryShutdown(qint32&) { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::NotifyShutdown() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
QString EngineCalls::GetWorkspaceTree() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::ShowTool(const QString& toolName, bool visible) { shellCalls().ShowTool(toolName, visible); }
void EngineCalls::EnableTool(const QString& toolName, bool enable) { shellCalls().EnableTool(toolName, enable); }
void EngineCalls::SetToolChecked(const QString& toolName, bool checked) {
  shellCalls().SetToolChecked(toolName, checked);
}
void EngineCalls::SetToolbarUpdating(bool updating) { shellCalls().SetToolbarUpdating(updating); }
bool EngineCalls::CEPDisabled() { return shellCalls().CEPDisabled(); }
void EngineCalls::UnloadMainForm() { shellCalls().UnloadMainForm(); }
void EngineCalls::OSLCCR2_Change() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::SetActiveDiagramForm(QWidget* form) { shellCalls().SetActiveDiagramForm(form); }
void EngineCalls::CheckTool(const QString& toolName, bool check) { shellCalls().CheckTool(toolName, check); }
bool EngineCalls::IsInternalToolID(qint32 toolId) { return shellCalls().IsInternalToolID(toolId); }
bool EngineCalls::IsNonCommandToolID(qint32 toolId) { return shellCalls().IsNonCommandToolID(toolId); }
bool EngineCalls::IsColorTool(const QString& toolName) { return shellCalls().IsColorTool(toolName); }
QString EngineCalls::GetUserToolbarFile() { return shellCalls().GetUserToolbarFile(); }
bool EngineCalls::IsVersionGreater(const QString& first, const QString& second) {
  return shellCalls().IsVersionGreater(first, second);
}
QString EngineCalls::GetToolCaption(const QString& toolName, bool usEnglish) {
  return shellCalls().GetToolCaption(toolName, usEnglish);
}
void EngineCalls::KillUserTBF() { shellCalls().KillUserTBF(); }
void EngineCalls::EndProgram() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::RBACL_BackupPermissions() { raiseNoLibrary(); }
void EngineCalls::RBACL_RestorePermissions() { raiseNoLibrary(); }
void EngineCalls::RBACL_ClearPermissionsBackup() { raiseNoLibrary(); }
bool EngineCalls::HasOpenEncyclopedia() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
qint32 EngineCalls::MainWindowHandle() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::UpdateEncyclopediaToolStates() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }

EngineCalls& engineCalls() {
  static NoEngine none;
  return installed() ? *installed() : none;
}

std::shared_ptr<EngineCalls> setEngineCalls(std::shared_ptr<EngineCalls> calls) {
  return std::exchange(installed(), std::move(calls));
}

ShellCalls& shellCalls() {
  static NoShell none;
  return installedShell() ? *installedShell() : none;
}

std::shared_ptr<ShellCalls> setShellCalls(std::shared_ptr<ShellCalls> calls) {
  return std::exchange(installedShell(), std::move(calls));
}

}  // namespace qx::main

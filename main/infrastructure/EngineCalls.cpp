#include "EngineCalls.h"

#include "CommandConfig.h"
#include "FQXMain.h"
#include "ProgramState.h"
#include "QXToolbar.h"
#include "QXToolbarTool.h"
#include "QXToolbarTools.h"
#include "ToolIdClasses.h"
#include "ToolStates.h"
#include "ToolbarFileHelpers.h"

#include "ComError.h"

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

// The main window the requests go to; 91 while there is none.
FQXMain& mainWindow() {
  FQXMain* form = state().gMainForm.data();
  if (!form) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *form;
}

std::shared_ptr<EngineCalls>& installed() {
  static std::shared_ptr<EngineCalls> calls;
  return calls;
}

}  // namespace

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
void EngineCalls::ShowTool(const QString& toolName, bool visible) {
  QXToolbar* atb = mainWindow().ATB();
  qx::main::ShowTool(atb, QVariant(toolName), visible);
}

void EngineCalls::EnableTool(const QString& toolName, bool enable) {
  mainWindow();
  qx::main::EnableTool(MainTool(toolName).get(), enable);
}

void EngineCalls::SetToolChecked(const QString& toolName, bool checked) {
  const qx::com::Ptr<QXToolbarTool> tool = mainWindow().ATB()->Tools()->item(toolName);
  if (!tool) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  tool->setChecked(checked);
}

void EngineCalls::SetToolbarUpdating(bool updating) { mainWindow().setSQXtbUpdating(updating); }
bool EngineCalls::CEPDisabled() { return mainWindow().CEPDisabled(); }

void EngineCalls::UnloadMainForm() {
  if (FQXMain* form = state().gMainForm.data()) form->close();
}

void EngineCalls::OSLCCR2_Change() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::SetActiveDiagramForm(QWidget* form) { mainWindow().setActiveDiagramForm(form); }
void EngineCalls::CheckTool(const QString& toolName, bool check) {
  mainWindow();
  qx::main::CheckTool(MainTool(toolName).get(), check);
}
bool EngineCalls::IsInternalToolID(qint32 toolId) { return qx::main::IsInternalToolID(toolId); }
bool EngineCalls::IsNonCommandToolID(qint32 toolId) { return qx::main::IsNonCommandToolID(toolId); }
bool EngineCalls::IsColorTool(const QString& toolName) { return qx::main::IsColorTool(toolName); }
QString EngineCalls::GetUserToolbarFile() { return qx::main::GetUserToolbarFile(); }
bool EngineCalls::IsVersionGreater(const QString& first, const QString& second) {
  return qx::main::IsVersionGreater(first, second);
}
QString EngineCalls::GetToolCaption(const QString& toolName, bool usEnglish) {
  return qx::main::GetToolCaption(toolName, usEnglish);
}
void EngineCalls::KillUserTBF() { mainWindow().KillUserTBF(); }
void EngineCalls::EndProgram() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::RBACL_BackupPermissions() { raiseNoLibrary(); }
void EngineCalls::RBACL_RestorePermissions() { raiseNoLibrary(); }
void EngineCalls::RBACL_ClearPermissionsBackup() { raiseNoLibrary(); }
QVariant EngineCalls::bBrowseOpenEncyInner(BrowseOpenEncyInnerArgs&) {
  qx::com::raiseError(qx::com::ObjectVariableNotSet);
}
bool EngineCalls::HasOpenEncyclopedia() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::EncyAboutToChange(qint32&) { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
qint32 EngineCalls::MainWindowHandle() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::SetToolEnabled(const QString&, bool) { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
qint32 EngineCalls::GetSpecialPanesCount() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::LoadSpecialPanesState(qint32) { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::BrowserTabsStartUpConfigSave(const QString&) { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
bool EngineCalls::BrowserTabOverridesExist(QString&) { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::RedoBrowserTabsUsingOverrides(const QString&) {
  qx::com::raiseError(qx::com::ObjectVariableNotSet);
}
void EngineCalls::UnloadBrowserTabConfig() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::UpdateEncyclopediaToolStates() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }

EngineCalls& engineCalls() {
  static NoEngine none;
  return installed() ? *installed() : none;
}

std::shared_ptr<EngineCalls> setEngineCalls(std::shared_ptr<EngineCalls> calls) {
  return std::exchange(installed(), std::move(calls));
}

}  // namespace qx::main

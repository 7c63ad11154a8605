/*
 * Holds the installed engine implementation and hands it out, whole through engineCalls() or one
 * concern at a time through accessors such as toolCalls(). Each concern has its own slot beside
 * the slot for the whole, and an empty slot is answered by one shared NoEngine object.
 * setEngineCalls fills every slot with the same object, while a setter such as setHelpCalls
 * replaces a single one. The default bodies decide what happens when nothing is installed or an
 * implementation leaves a call alone: some raise 53 or 91, others forward to the main toolbar or
 * the main window.
 */
#include "main/infrastructure/EngineCalls.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/infrastructure/MainWindowCalls.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

// Marked noreturn so that the value-returning defaults below can consist of this call alone, with
// no return statement.
[[noreturn]] void raiseNoLibrary() {
  qx::com::raiseError(53, QStringLiteral("File not found: qxdesign"), QStringLiteral("qxdesign"));
}

// No engine: the library and the services engine are not there.
class NoEngine final : public EngineCalls {
 public:
  // These three calls need a body here because they are declared pure; the others fall back on the
  // default bodies further down.
  void WriteTraceLog(const QByteArray&, qint32) override { raiseNoLibrary(); }
  qint32 SetStatusTextCallback(StatusTextCallbackProc) override {
    qx::com::raiseError(qx::com::ObjectVariableNotSet);
  }
  qint32 SetStatusPanelCallback(StatusPanelCallbackProc) override {
    qx::com::raiseError(qx::com::ObjectVariableNotSet);
  }
};

// Returns the slot itself by reference, so that setEngineCalls can exchange its content. Being a
// local static, it is built at first use and does not depend on the initialization order of other
// source files.
std::shared_ptr<EngineCalls>& installed() {
  static std::shared_ptr<EngineCalls> calls;
  return calls;
}

NoEngine& noEngine() {
  static NoEngine none;
  return none;
}

// The seam of one concern: the one installed, else the failing stand-in's part.
template <class Calls>
std::shared_ptr<Calls>& installedPart() {
  // Each type argument gets its own static, so the slots are independent: filling the one for
  // HelpCalls leaves the one for ToolCalls as it was.
  static std::shared_ptr<Calls> calls;
  return calls;
}

// The result is borrowed and does not keep the object alive. Fetch it again for each use, since a
// later set may release the last owner.
template <class Calls>
Calls& part() {
  const std::shared_ptr<Calls>& calls = installedPart<Calls>();
  return calls ? *calls : static_cast<Calls&>(noEngine());
}

template <class Calls>
std::shared_ptr<Calls> setPart(std::shared_ptr<Calls> calls) {
  // The old pointer is handed back, so the replaced object lives at least until the caller drops
  // the result.
  return std::exchange(installedPart<Calls>(), std::move(calls));
}

}  // namespace

bool EngineRequests::DeleteEntity(qint32, qint32, qint32, const QString&, qint32&) {
  qx::com::raiseError(qx::com::ObjectVariableNotSet);
}

// Raising keeps a missing engine distinct from an engine that holds 0 locks.
qint32 EngineRequests::GetEncyLockCount() { raiseNoLibrary(); }
bool WindowCalls::bCloseAllWindowsInner(bool) { raiseNoLibrary(); }
void EngineRequests::QXSetIsQuietMode() { raiseNoLibrary(); }
void EngineRequests::QXSetIsNoisyMode() { raiseNoLibrary(); }
void HelpCalls::QXWinHelp(qint32, const QString&, qint32, qint32) { raiseNoLibrary(); }
qint32 HelpCalls::GetDialogHelpID(qint32) { raiseNoLibrary(); }
qint32 HelpCalls::GetActiveSubMenuHelpID() { raiseNoLibrary(); }

qint32 EngineRequests::StatusClick(qint32) { raiseNoLibrary(); }
void WindowCalls::RegisterDiagramMaximized(bool) { raiseNoLibrary(); }
void WindowCalls::SaveUndoStateInINIFile() { raiseNoLibrary(); }
qint32 EngineRequests::QXPokeDWord(qint32, qint32, qint32) { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
qint32 EngineRequests::QXUpdateEditDialogsMenuItems() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineRequests::MergeExtractPreparation() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
// The raise leaves the caller's value untouched, so after an error it says nothing about whether
// the shutdown was refused.
void ShutdownCalls::QueryShutdown(qint32&) { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void ShutdownCalls::NotifyShutdown() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
QString EngineRequests::GetWorkspaceTree() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
// The toolbar's calls are looked up at every request and no reference is kept here.
void ToolCalls::ShowTool(const QString& toolName, bool visible) { mainToolbarCalls().ShowTool(toolName, visible); }
void ToolCalls::EnableTool(const QString& toolName, bool enable) { mainToolbarCalls().EnableTool(toolName, enable); }
void ToolCalls::SetToolChecked(const QString& toolName, bool checked) {
  mainToolbarCalls().SetToolChecked(toolName, checked);
}
void ToolCalls::SetToolbarUpdating(bool updating) { mainToolbarCalls().SetToolbarUpdating(updating); }
bool ToolCalls::CEPDisabled() { return mainToolbarCalls().CEPDisabled(); }
void ShutdownCalls::UnloadMainForm() { mainWindowCalls().UnloadMainForm(); }
void WindowCalls::OSLCCR2_Change() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void WindowCalls::SetActiveDiagramForm(QWidget* form) { mainWindowCalls().SetActiveDiagramForm(form); }
void ToolCalls::CheckTool(const QString& toolName, bool check) { mainToolbarCalls().CheckTool(toolName, check); }
bool ToolCalls::IsInternalToolID(qint32 toolId) { return mainToolbarCalls().IsInternalToolID(toolId); }
bool ToolCalls::IsNonCommandToolID(qint32 toolId) { return mainToolbarCalls().IsNonCommandToolID(toolId); }
bool ToolCalls::IsColorTool(const QString& toolName) { return mainToolbarCalls().IsColorTool(toolName); }
QString ToolCalls::GetUserToolbarFile() { return mainToolbarCalls().GetUserToolbarFile(); }
bool ToolCalls::IsVersionGreater(const QString& first, const QString& second) {
  return mainToolbarCalls().IsVersionGreater(first, second);
}
QString ToolCalls::GetToolCaption(const QString& toolName, bool usEnglish) {
  return mainToolbarCalls().GetToolCaption(toolName, usEnglish);
}
void ToolCalls::KillUserTBF() { mainToolbarCalls().KillUserTBF(); }
void ShutdownCalls::EndProgram() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EncyStateCalls::RBACL_BackupPermissions() { raiseNoLibrary(); }
void EncyStateCalls::RBACL_RestorePermissions() { raiseNoLibrary(); }
void EncyStateCalls::RBACL_ClearPermissionsBackup() { raiseNoLibrary(); }
// False would mean that no encyclopedia is open; without an engine the question has no answer, so
// it raises.
bool EncyStateCalls::HasOpenEncyclopedia() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
qint32 WindowCalls::MainWindowHandle() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EncyStateCalls::UpdateEncyclopediaToolStates() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }

EngineCalls& engineCalls() { return installed() ? *installed() : noEngine(); }

std::shared_ptr<EngineCalls> setEngineCalls(std::shared_ptr<EngineCalls> calls) {
  // The type argument is spelled out because deduction from calls would pick the slot type
  // EngineCalls. The previous parts are discarded here, so reinstalling the returned object does
  // not bring back a part that was set singly.
  setPart<EngineCallbacks>(calls);
  setPart<ToolCalls>(calls);
  setPart<WindowCalls>(calls);
  setPart<ShutdownCalls>(calls);
  setPart<HelpCalls>(calls);
  setPart<EncyStateCalls>(calls);
  setPart<EngineRequests>(calls);
  // Must come last: the move empties calls, and a part set after it would receive null.
  return std::exchange(installed(), std::move(calls));
}

// Getting the reference does not fail when nothing is installed; the error comes only when a
// member is called on it.
EngineCallbacks& engineCallbacks() { return part<EngineCallbacks>(); }
std::shared_ptr<EngineCallbacks> setEngineCallbacks(std::shared_ptr<EngineCallbacks> calls) {
  // Here the slot is deduced from the argument's type. Only that one changes, so engineCalls()
  // keeps returning the whole object installed before.
  return setPart(std::move(calls));
}
ToolCalls& toolCalls() { return part<ToolCalls>(); }
std::shared_ptr<ToolCalls> setToolCalls(std::shared_ptr<ToolCalls> calls) { return setPart(std::move(calls)); }
WindowCalls& windowCalls() { return part<WindowCalls>(); }
std::shared_ptr<WindowCalls> setWindowCalls(std::shared_ptr<WindowCalls> calls) { return setPart(std::move(calls)); }
ShutdownCalls& shutdownCalls() { return part<ShutdownCalls>(); }
std::shared_ptr<ShutdownCalls> setShutdownCalls(std::shared_ptr<ShutdownCalls> calls) {
  return setPart(std::move(calls));
}
HelpCalls& helpCalls() { return part<HelpCalls>(); }
std::shared_ptr<HelpCalls> setHelpCalls(std::shared_ptr<HelpCalls> calls) { return setPart(std::move(calls)); }
EncyStateCalls& encyStateCalls() { return part<EncyStateCalls>(); }
std::shared_ptr<EncyStateCalls> setEncyStateCalls(std::shared_ptr<EncyStateCalls> calls) {
  return setPart(std::move(calls));
}
EngineRequests& engineRequests() { return part<EngineRequests>(); }
std::shared_ptr<EngineRequests> setEngineRequests(std::shared_ptr<EngineRequests> calls) {
  return setPart(std::move(calls));
}

}  // namespace qx::main

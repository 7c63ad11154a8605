#include "main/infrastructure/MacroHostCalls.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

std::shared_ptr<MacroHostCalls>& installed() {
  static std::shared_ptr<MacroHostCalls> host;
  return host;
}

// The error leaves as an exception, so a call that ends here gives no result and by-reference
// arguments keep the values they came with.
[[noreturn]] void raiseNoHost() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }

}  // namespace

qint32 MacroHostCalls::AllocateMacroToolId() { raiseNoHost(); }
void MacroHostCalls::RecomputeNextMacroToolId() {}
void MacroHostCalls::StartHost(qint32, const QString&, const qx::com::ObjectRef&) { raiseNoHost(); }
qint32 MacroHostCalls::SecurityLevel() { raiseNoHost(); }
void MacroHostCalls::SetSecurityLevel(qint32) { raiseNoHost(); }
// Raises, whereas ReleaseMacroProjects and ClearExternalProjects do nothing: shutdown code can
// empty the collections without a host but must not end one that was never installed.
void MacroHostCalls::EndHost() { raiseNoHost(); }
bool MacroHostCalls::AnyVisibleMacroProject() { return false; }
void MacroHostCalls::ShowMacroEditor() { raiseNoHost(); }
void MacroHostCalls::ShowProjectExplorer() { raiseNoHost(); }
void MacroHostCalls::ShowMacrosDialog() { raiseNoHost(); }
void MacroHostCalls::ShowProjectManager() { raiseNoHost(); }
QList<std::shared_ptr<MacroProject>> MacroHostCalls::MacroProjects() { return {}; }
std::shared_ptr<MacroProject> MacroHostCalls::OpenMacroProject(const QString&, qint16, qint16, bool, bool, bool) {
  raiseNoHost();
}
void MacroHostCalls::AddMacroProject(const std::shared_ptr<MacroProject>&) { raiseNoHost(); }
void MacroHostCalls::RemoveMacroProject(const QString&) {}
void MacroHostCalls::ReleaseMacroProjects() {}
void MacroHostCalls::RunProjectsStartupMacro() { raiseNoHost(); }
void MacroHostCalls::RunMacrogen() { raiseNoHost(); }
void MacroHostCalls::ExecuteVBAMacroCommand2(const QString&, QVariant&, bool&) { raiseNoHost(); }
bool MacroHostCalls::ExecuteMacro(const QString&, QVariant*) { raiseNoHost(); }
qint32 MacroHostCalls::ValidateMacro(const QString&) { raiseNoHost(); }
// Without a host the caller gets the error, not the -1 that stands for a project that is not
// loaded.
qint32 MacroHostCalls::IsMacroProjectLoaded(const QString&) { raiseNoHost(); }
qint32 MacroHostCalls::InsertMacroItemInMenu(QString&, QString&, QString&, QString&, QString&, bool&, bool&) {
  raiseNoHost();
}
qint32 MacroHostCalls::InsertPopupMenuItemInMenu(QString&, QString&, QString&, bool&) { raiseNoHost(); }
qint32 MacroHostCalls::CreatePopUpMenu(QString&, QString&) { raiseNoHost(); }
qint32 MacroHostCalls::RemovePopUpMenu(QString&) { raiseNoHost(); }
qint32 MacroHostCalls::RemoveItemFromMenu(QString&, QString&) { raiseNoHost(); }
qint32 MacroHostCalls::SetSeparatorBefore(QString&, QString&, QVariant&) { raiseNoHost(); }
qint32 MacroHostCalls::AssignBitmapToMacroTool(QString&, QString&) { raiseNoHost(); }
qint32 MacroHostCalls::AssignHelpIdToMacroTool(QString&, qint32&, QString&) { raiseNoHost(); }
void MacroHostCalls::RunSymbolMacro(const QString&, const QString&, bool&) { raiseNoHost(); }
QString MacroHostCalls::NormaliseAddInProjectName(const QString& name) { return name; }
bool MacroHostCalls::IsStandardAddInProject(const QString&) { return false; }
void MacroHostCalls::LoadExternalProject(const QString&, const QString&, const QString&, const QString&,
                                    const QString&) {
  raiseNoHost();
}
bool MacroHostCalls::UnloadExternalProject(const QString&) { return false; }
bool MacroHostCalls::HasExternalProject(const QString&) { return false; }
QList<TemporaryExternalProject> MacroHostCalls::TemporaryExternalProjects() { return {}; }
void MacroHostCalls::ClearExternalProjects() {}

MacroHostCalls& macroHost() {
  static MacroHostCalls none;
  return installed() ? *installed() : none;
}

std::shared_ptr<MacroHostCalls> setMacroHost(std::shared_ptr<MacroHostCalls> host) {
  return std::exchange(installed(), std::move(host));
}

}  // namespace qx::main

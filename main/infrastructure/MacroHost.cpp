/*
 * Answers macro calls while no host is installed, and holds the one that is. Callers go through
 * macroHost(), which gives the installed object or, with the slot empty, a plain MacroHost whose
 * base bodies then run. Some of those bodies raise ObjectVariableNotSet through raiseNoHost; the
 * others return an empty, false or unchanged value or do nothing. An installed class that leaves a
 * method out inherits the same answer, so a forgotten override shows up as that error or as
 * silence.
 */
#include "main/infrastructure/MacroHost.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

// Built at first use, so a host can be installed even while other static objects are being
// initialised. The reference lets setMacroHost swap the pointer in place.
std::shared_ptr<MacroHost>& installed() {
  static std::shared_ptr<MacroHost> host;
  return host;
}

// [[noreturn]] lets the bodies with a return type end here without a return statement.
[[noreturn]] void raiseNoHost() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }

}  // namespace

qint32 MacroHost::AllocateMacroToolId() { raiseNoHost(); }
void MacroHost::RecomputeNextMacroToolId() {}
void MacroHost::StartHost(qint32, const QString&, const qx::com::ObjectRef&) { raiseNoHost(); }
qint32 MacroHost::SecurityLevel() { raiseNoHost(); }
void MacroHost::SetSecurityLevel(qint32) { raiseNoHost(); }
void MacroHost::EndHost() { raiseNoHost(); }
bool MacroHost::AnyVisibleMacroProject() { return false; }
void MacroHost::ShowMacroEditor() { raiseNoHost(); }
void MacroHost::ShowProjectExplorer() { raiseNoHost(); }
void MacroHost::ShowMacrosDialog() { raiseNoHost(); }
void MacroHost::ShowProjectManager() { raiseNoHost(); }
QList<std::shared_ptr<MacroProject>> MacroHost::MacroProjects() { return {}; }
std::shared_ptr<MacroProject> MacroHost::OpenMacroProject(const QString&, qint16, qint16, bool, bool, bool) {
  raiseNoHost();
}
void MacroHost::AddMacroProject(const std::shared_ptr<MacroProject>&) { raiseNoHost(); }
void MacroHost::RemoveMacroProject(const QString&) {}
void MacroHost::ReleaseMacroProjects() {}
void MacroHost::RunProjectsStartupMacro() { raiseNoHost(); }
void MacroHost::RunMacrogen() { raiseNoHost(); }
void MacroHost::ExecuteVBAMacroCommand2(const QString&, QVariant&, bool&) { raiseNoHost(); }
bool MacroHost::ExecuteMacro(const QString&, QVariant*) { raiseNoHost(); }
qint32 MacroHost::ValidateMacro(const QString&) { raiseNoHost(); }
qint32 MacroHost::IsMacroProjectLoaded(const QString&) { raiseNoHost(); }
qint32 MacroHost::InsertMacroItemInMenu(QString&, QString&, QString&, QString&, QString&, bool&, bool&) {
  raiseNoHost();
}
qint32 MacroHost::InsertPopupMenuItemInMenu(QString&, QString&, QString&, bool&) { raiseNoHost(); }
qint32 MacroHost::CreatePopUpMenu(QString&, QString&) { raiseNoHost(); }
qint32 MacroHost::RemovePopUpMenu(QString&) { raiseNoHost(); }
qint32 MacroHost::RemoveItemFromMenu(QString&, QString&) { raiseNoHost(); }
qint32 MacroHost::SetSeparatorBefore(QString&, QString&, QVariant&) { raiseNoHost(); }
qint32 MacroHost::AssignBitmapToMacroTool(QString&, QString&) { raiseNoHost(); }
qint32 MacroHost::AssignHelpIdToMacroTool(QString&, qint32&, QString&) { raiseNoHost(); }
void MacroHost::RunSymbolMacro(const QString&, const QString&, bool&) { raiseNoHost(); }
QString MacroHost::NormaliseAddInProjectName(const QString& name) { return name; }
bool MacroHost::IsStandardAddInProject(const QString&) { return false; }
void MacroHost::LoadExternalProject(const QString&, const QString&, const QString&, const QString&,
                                    const QString&) {
  raiseNoHost();
}
bool MacroHost::UnloadExternalProject(const QString&) { return false; }
bool MacroHost::HasExternalProject(const QString&) { return false; }
QList<TemporaryExternalProject> MacroHost::TemporaryExternalProjects() { return {}; }
void MacroHost::ClearExternalProjects() {}

// The reference carries no ownership: fetch it anew for a call rather than keep it, since
// setMacroHost may release the object behind it.
MacroHost& macroHost() {
  static MacroHost none;
  return installed() ? *installed() : none;
}

// Dropping the result destroys the former host if nothing else owns it.
std::shared_ptr<MacroHost> setMacroHost(std::shared_ptr<MacroHost> host) {
  return std::exchange(installed(), std::move(host));
}

}  // namespace qx::main

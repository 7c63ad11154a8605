#include "main/macros/MacroRunner.h"

#include "main/macros/MacroTools.h"

namespace qx::main::macros {

namespace {
std::shared_ptr<MacroRunner>& installed() {
  static std::shared_ptr<MacroRunner> runner;
  return runner;
}
}  // namespace

QString MacroRunner::AddMacroTool(const qx::com::ObjectRef&) { return QString(); }
void MacroRunner::DeleteMacroTool(const QString&, bool) {}
QString MacroRunner::MacroToolNameForProc(const QString& project, const QString& module, const QString& procedure,
                                          const QString& tag) {
  return macros::MacroToolNameForProc(project, module, procedure, tag);
}
void MacroRunner::RunProjectStartupMacro(MacroProject&) {}

MacroRunner& macroRunner() {
  static MacroRunner standIn;
  const std::shared_ptr<MacroRunner>& runner = installed();
  return runner ? *runner : standIn;
}

std::shared_ptr<MacroRunner> setMacroRunner(std::shared_ptr<MacroRunner> runner) {
  // After the swap the parameter holds the former runner, which goes back to the caller still
  // alive.
  std::swap(installed(), runner);
  return runner;
}

}  // namespace qx::main::macros

#include "main/macros/MacroRunner.h"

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
  QString name = QStringLiteral("MAC_") + (project + u'.' + module + u'.' + procedure).toUpper();
  if (!tag.isEmpty()) name += u':' + tag;
  return name;
}
void MacroRunner::RunProjectStartupMacro(MacroProject&) {}

MacroRunner& macroRunner() {
  static MacroRunner standIn;
  const std::shared_ptr<MacroRunner>& runner = installed();
  return runner ? *runner : standIn;
}

std::shared_ptr<MacroRunner> setMacroRunner(std::shared_ptr<MacroRunner> runner) {
  std::swap(installed(), runner);
  return runner;
}

}  // namespace qx::main::macros

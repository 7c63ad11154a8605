#pragma once
// What a macro project needs of the macro runner, which keeps the macro tools ("MAC_") of the
// command bars: making and removing the tool of a procedure, the tool name of a macro, and
// the start-up macro of a project. The runner installs itself with setMacroRunner; until it
// does, the stand-in makes no tools, removes none and runs no start-up macro, and tool names
// are formed as the runner forms them.
#include "platform/com/Object.h"

#include <QString>

#include <memory>

namespace qx::main::macros {

class MacroProject;

class MacroRunner {
 public:
  virtual ~MacroRunner() = default;
  // Makes the macro tool of a host procedure; its tool name, or an empty text when no tool
  // was made.
  virtual QString AddMacroTool(const qx::com::ObjectRef& procedure);
  // Removes the tool of that name from every band and the toolbar and frees its tool id.
  // `procedureDeleted`: the host reported the procedure deleted (false: all of a project's
  // tools go).
  virtual void DeleteMacroTool(const QString& toolName, bool procedureDeleted);
  // "MAC_" and the upper-case macro name project.module.procedure, with ":" and the tag when
  // there is one.
  virtual QString MacroToolNameForProc(const QString& project, const QString& module, const QString& procedure,
                                       const QString& tag);
  // Runs the start-up procedure of an active project.
  virtual void RunProjectStartupMacro(MacroProject& project);
};

MacroRunner& macroRunner();
// Installs a runner (null: the stand-in); returns the one installed before.
std::shared_ptr<MacroRunner> setMacroRunner(std::shared_ptr<MacroRunner> runner);

}  // namespace qx::main::macros

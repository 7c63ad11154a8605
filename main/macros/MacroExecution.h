#pragma once
// Running a macro named by its tool name ("MAC_" + project.module.procedure, perhaps with
// ":" and a tag) in a project of the macro host, with no argument, one argument or a Variant
// array of arguments, all by reference.
//
// The argument: missing (no arguments); a scalar (one argument, the caller's own Variant, the
// procedure's value dropped); or a SafeArray whose first dimension is used: the element at the
// lower bound is the result slot (it receives the procedure's value), the elements after it
// are the arguments (0 to 20), and what the procedure leaves in them is copied back.
//
// Failures are reported (a message box titled "VBA", or the heat-map run text during an
// analytic run) and give False; a macro the user may not run (command state kind 4 without
// 0x80) and a project the host does not know give False silently. A wrong argument count
// raises the object-model error 8209 to the caller, nothing run.
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::main::macros {

// The object-model error of a wrong argument count (raised as base + 8209).
inline constexpr qint32 QXERR_TOOMANYARGUMENTS = 8209;

bool ExecuteMacro(const QString& toolName, QVariant* argument = nullptr);

// Runs module.procedure of a host project. startup: the project's start-up macro (the guard
// of the auto-macro switches applies). True when the call raised no error (or the start-up
// guard skipped it, or a hidden project lacks the procedure).
bool bRunMacroProc(const qx::com::ObjectRef& project, const QString& module, const QString& procedure,
                   bool startup, QVariant* argument);

}  // namespace qx::main::macros

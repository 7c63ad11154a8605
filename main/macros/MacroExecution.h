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

class MacroProject;

// The object-model error of a wrong argument count (raised as base + 8209).
inline constexpr qint32 QXERR_TOOMANYARGUMENTS = 8209;

bool ExecuteMacro(const QString& toolName, QVariant* argument = nullptr);

// Runs module.procedure of a host project. startup: the project's start-up macro (the guard
// of the auto-macro switches applies). True when the call raised no error (or the start-up
// guard skipped it, or a hidden project lacks the procedure).
bool bRunMacroProc(const qx::com::ObjectRef& project, const QString& module, const QString& procedure,
                   bool startup, QVariant* argument);

// Runs the procedure of an outside project (ExternalProjects.h), on the object its
// GetInterface hands out for the module, else on the project object; False without the
// project. startup is accepted and not used.
bool bRunMacroProc2(const QString& project, const QString& module, const QString& procedure, bool startup,
                    QVariant* argument);

// The codes of ValidateMacro (QXUI_VLDMAC); ValidateMacro never gives BADCOMPILE.
enum QXUI_VLDMAC : qint32 {
  QXUI_VLDMAC_VALID = 0,
  QXUI_VLDMAC_MISSINGPROJECT = -1,
  QXUI_VLDMAC_MISSINGMODULE = -2,
  QXUI_VLDMAC_MISSINGMACRO = -3,
  QXUI_VLDMAC_BADCOMPILE = -4,
  QXUI_VLDMAC_NOPERMISSION = -5,
  QXUI_VLDMAC_BADNAME = -6,
  QXUI_VLDMAC_UNKNOWNERROR = -99,
};

// Whether the macro of a tool name could run: the name's three parts, the project (the host's,
// or an outside one, for which only the name and the permission count), the permission, the
// module and, in a project that is not hidden, the procedure. Never raises.
qint32 ValidateMacro(const QString& toolName);
// The fixed English text of a validation code.
QString ValidationText(qint32 code);

// Runs a macro named project.module.procedure (no "MAC_") through the macro host: validated first; the
// main log tells name, argument text and both results, the heat-map run text the validation's
// text. messages: failures are also shown. True when the macro ran.
bool ExecuteVBAMacroCommand2(const QString& name, const QVariant* argument, bool messages);

// True when the host holds a project that is not hidden.
bool AnyVisibleMacroProject();
// The host's macros dialog over the projects that are not hidden (their modules of kinds 0
// and 3); string 407 when there is none, strings 37 and 38 when the dialog fails.
void ShowMacrosDialog();
// An active project's start-up macro, run with the start-up guard; its result is not used.
void RunProjectStartupMacro(MacroProject& project);

}  // namespace qx::main::macros

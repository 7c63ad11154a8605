#pragma once
// The pick lists of the macro projects and the macros chosen from them: a project's procedures
// offered next to the mouse, and the symbol macros of the project "SymbolMacros" (the program's
// macro host runs them for RunSymbolMacro of MacroHostCalls).
#include "platform/com/Object.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace qx::main {

// The pick-list entries of a macro project: "project.module.procedure" for every procedure of
// its modules of kind 0 or 3, in the host's order. Raises when the host or project is missing.
QStringList MacroPickList(const QString& projectKey);

// The pick list of a project shown next to the mouse under the caption of that string id: the
// chosen entry, "" when cancelled. Raises when the project has no procedure.
QString PickMacro(const QString& projectKey, qint32 captionId);

// Splits `arguments` at every ","; pick list of the symbol macros (message 849); the chosen
// macro runs through QXUI.ExecuteMacroEx once per part with the arguments (diagram, part).
// result becomes False on an error and is otherwise left as given.
void RunSymbolMacro(const QString& diagram, const QString& arguments, bool& result);

}  // namespace qx::main

#pragma once
// The symbol macros run through the program's QXUI (its ExecuteMacroEx: the macro host's run with
// QXUI's answer and error rules), which stands on the object model's floor above this one: the
// object model fills this seam (main/objectmodel/QXUI.cpp, with its QXUI). One runner serves the
// parts of one request.
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <functional>

namespace qx::main {

// Runs the macro ("project.module.procedure") with the arguments, which it may change; 0 when it
// ran, -1 otherwise.
using SymbolMacroRunner = std::function<qint32(const QString& macro, QVariant& arguments)>;
using SymbolMacroRunnerFactory = std::function<SymbolMacroRunner()>;

// The runner of one request. Until the seam is filled there is no QXUI to make: 429, as the
// creation of a class that nobody registered.
SymbolMacroRunner newSymbolMacroRunner();
// Installs the factory (null: none); returns the one installed before.
SymbolMacroRunnerFactory setSymbolMacroRunnerFactory(SymbolMacroRunnerFactory factory);

}  // namespace qx::main

/*
 * Keeps one process-wide factory for symbol macro runners: the setter swaps it, each request calls
 * it for a runner, and an empty factory raises ComError.
 */
#include "main/macros/SymbolMacroCalls.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

SymbolMacroRunnerFactory& symbolMacroRunnerFactory() {
  // Local static, so it is built on first use, even by a setter running during static
  // initialisation.
  static SymbolMacroRunnerFactory factory;
  return factory;
}

}  // namespace

SymbolMacroRunner newSymbolMacroRunner() {
  const SymbolMacroRunnerFactory& factory = symbolMacroRunnerFactory();
  if (!factory) throw qx::com::ComError(qx::com::CantCreateObject, {}, QStringLiteral("qxmodeler.QXUI"));
  return factory();
}

SymbolMacroRunnerFactory setSymbolMacroRunnerFactory(SymbolMacroRunnerFactory factory) {
  return std::exchange(symbolMacroRunnerFactory(), std::move(factory));
}

}  // namespace qx::main

/*
 * Keeps the process-wide shell choice in one function-local variable, Main until setShellVariant
 * changes it.
 */
#include "main/infrastructure/ShellVariant.h"

namespace qx::main {
namespace {

ShellVariant& variant() {
  static ShellVariant v = ShellVariant::Main;
  return v;
}

}  // namespace

ShellVariant shellVariant() { return variant(); }
void setShellVariant(ShellVariant v) { variant() = v; }

}  // namespace qx::main

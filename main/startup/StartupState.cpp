#include "main/startup/StartupState.h"

#include "main/infrastructure/ProgramState.h"

namespace qx::main {
namespace {

void resetStartupState() { startupState() = StartupState{}; }

}  // namespace

StartupState& startupState() {
  // The program state is made first so that it outlives this one.
  static StartupState& s = []() -> StartupState& {
    state();
    addStateReset(&resetStartupState);
    static StartupState made;
    return made;
  }();
  return s;
}

}  // namespace qx::main

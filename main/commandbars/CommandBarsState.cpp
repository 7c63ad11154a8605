#include "main/commandbars/CommandBarsState.h"

#include "main/commandbars/MissingToolChecker.h"
#include "main/infrastructure/ProgramState.h"

#include <QWidget>

namespace qx::main {
namespace {

void resetCommandBarsState() { commandBarsState() = CommandBarsState{}; }

}  // namespace

CommandBarsState& commandBarsState() {
  // The program state is made first so that it outlives this one.
  static CommandBarsState& s = []() -> CommandBarsState& {
    state();
    addStateReset(&resetCommandBarsState);
    static CommandBarsState made;
    return made;
  }();
  return s;
}

}  // namespace qx::main

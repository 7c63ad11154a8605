#include "main/commands/CommandsState.h"

#include "main/infrastructure/ProgramState.h"

namespace qx::main {
namespace {

void resetCommandsState() { commandsState() = CommandsState{}; }

}  // namespace

CommandsState& commandsState() {
  // The program state is made first so that it outlives this one.
  static CommandsState& s = []() -> CommandsState& {
    state();
    addStateReset(&resetCommandsState);
    static CommandsState made;
    return made;
  }();
  return s;
}

}  // namespace qx::main

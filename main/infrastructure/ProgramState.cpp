#include "main/infrastructure/ProgramState.h"

#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/StartupSettingsState.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace qx::main {
namespace {

std::vector<void (*)()>& stateResets() {
  static std::vector<void (*)()> resets;
  return resets;
}

}  // namespace

ProgramState& state() {
  static ProgramState s;
  return s;
}

void resetProgramState() {
  // The higher floors' objects go first: their ends may still read this state.
  for (void (*reset)() : stateResets()) reset();
  state() = ProgramState{};
}

void addStateReset(void (*reset)()) {
  std::vector<void (*)()>& resets = stateResets();
  if (std::find(resets.begin(), resets.end(), reset) == resets.end()) resets.push_back(reset);
}

// The ground floor's own states beside this one, made after it and put back with it.
CommandLineOptions& commandLineOptions() {
  static CommandLineOptions& s = []() -> CommandLineOptions& {
    state();
    addStateReset([] { commandLineOptions() = CommandLineOptions{}; });
    static CommandLineOptions made;
    return made;
  }();
  return s;
}

StartupSettingsState& startupSettings() {
  static StartupSettingsState& s = []() -> StartupSettingsState& {
    state();
    addStateReset([] { startupSettings() = StartupSettingsState{}; });
    static StartupSettingsState made;
    return made;
  }();
  return s;
}

}  // namespace qx::main

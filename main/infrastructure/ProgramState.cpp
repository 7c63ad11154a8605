#include "main/infrastructure/ProgramState.h"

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

void SeenForm::set(QWidget* w) {
  form = w;
  held = w != nullptr;
}

QWidget* SeenForm::get() const { return form.data(); }

bool SeenForm::same(const QWidget* w) const { return held ? !form.isNull() && form.data() == w : w == nullptr; }


}  // namespace qx::main

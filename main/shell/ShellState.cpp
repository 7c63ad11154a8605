#include "main/shell/ShellState.h"

#include "main/infrastructure/ProgramState.h"

#include <QWidget>

namespace qx::main {
namespace {

void resetShellState() { shellState() = ShellState{}; }

}  // namespace

ShellState& shellState() {
  // The program state is made first so that it outlives this one.
  static ShellState& s = []() -> ShellState& {
    state();
    addStateReset(&resetShellState);
    static ShellState made;
    return made;
  }();
  return s;
}

void SeenForm::set(QWidget* w) {
  form = w;
  held = w != nullptr;
}

QWidget* SeenForm::get() const { return form.data(); }

bool SeenForm::same(const QWidget* w) const { return held ? !form.isNull() && form.data() == w : w == nullptr; }

}  // namespace qx::main

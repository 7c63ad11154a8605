#include "main/dialogs/DialogsState.h"

#include "main/infrastructure/ProgramState.h"

namespace qx::main {
namespace {

void resetDialogsState() { dialogsState() = DialogsState{}; }

}  // namespace

DialogsState& dialogsState() {
  // The program state is made first so that it outlives this one.
  static DialogsState& s = []() -> DialogsState& {
    state();
    addStateReset(&resetDialogsState);
    static DialogsState made;
    return made;
  }();
  return s;
}

}  // namespace qx::main

#include "main/menus/MenusState.h"

#include "main/infrastructure/ProgramState.h"

namespace qx::main {
namespace {

void resetMenusState() { menusState() = MenusState{}; }

}  // namespace

MenusState& menusState() {
  // The program state is made first so that it outlives this one.
  static MenusState& s = []() -> MenusState& {
    state();
    addStateReset(&resetMenusState);
    static MenusState made;
    return made;
  }();
  return s;
}

}  // namespace qx::main

#include "main/browser/BrowserState.h"

#include "main/infrastructure/ProgramState.h"

#include <QWidget>

namespace qx::main {
namespace {

void resetBrowserState() { browserState() = BrowserState{}; }

}  // namespace

BrowserState& browserState() {
  // The program state is made first so that it outlives this one.
  static BrowserState& s = []() -> BrowserState& {
    state();
    addStateReset(&resetBrowserState);
    static BrowserState made;
    return made;
  }();
  return s;
}

}  // namespace qx::main

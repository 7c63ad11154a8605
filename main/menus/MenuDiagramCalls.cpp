/*
 * Holds the one shared MenuDiagramCalls object, with defaults that report no modes, type 0 and no
 * plain text until another is installed.
 */
#include "main/menus/MenuDiagramCalls.h"

namespace qx::main {

std::optional<DiagramModes> MenuDiagramCalls::CurrentDiagramModes() { return std::nullopt; }
qint32 MenuDiagramCalls::ActiveDiagramType() { return 0; }
bool MenuDiagramCalls::IsCRRefPlainText() { return false; }

namespace {
std::shared_ptr<MenuDiagramCalls>& installed() {
  static std::shared_ptr<MenuDiagramCalls> calls = std::make_shared<MenuDiagramCalls>();
  return calls;
}
}  // namespace

MenuDiagramCalls& menuDiagramCalls() { return *installed(); }

std::shared_ptr<MenuDiagramCalls> setMenuDiagramCalls(std::shared_ptr<MenuDiagramCalls> calls) {
  std::shared_ptr<MenuDiagramCalls> previous = installed();
  // Null puts the defaults back, so menuDiagramCalls can dereference without a test.
  installed() = calls ? std::move(calls) : std::make_shared<MenuDiagramCalls>();
  return previous;
}

}  // namespace qx::main

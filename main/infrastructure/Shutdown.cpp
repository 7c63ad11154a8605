/*
 * Holds two replaceable callbacks, the main window's unload and the thread hook remover, in
 * function-local statics that start empty.
 */
#include "main/infrastructure/Shutdown.h"

#include <utility>

namespace qx::main {
namespace {

UnloadMainFormRoutine& unloadRoutine() {
  static UnloadMainFormRoutine routine = nullptr;
  return routine;
}

ThreadHookRemover& hookRemover() {
  static ThreadHookRemover remover;
  return remover;
}

}  // namespace

void UnloadMainForm() {
  // With no routine installed the call does nothing.
  if (unloadRoutine()) unloadRoutine()();
}

void setUnloadMainFormRoutine(UnloadMainFormRoutine routine) { unloadRoutine() = routine; }

void setThreadHookRemover(ThreadHookRemover remover) { hookRemover() = std::move(remover); }

const ThreadHookRemover& threadHookRemover() { return hookRemover(); }

}  // namespace qx::main

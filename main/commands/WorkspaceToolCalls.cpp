/*
 * Keeps one program-wide implementation in a function-local static and hands out a default object,
 * with the base class's answers, while none is installed.
 */
#include "main/commands/WorkspaceToolCalls.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

std::shared_ptr<WorkspaceToolCalls>& installed() {
  static std::shared_ptr<WorkspaceToolCalls> calls;
  return calls;
}

}  // namespace

bool WorkspaceToolCalls::DiagramCanCompare(const std::function<bool()>&) {
  qx::com::raiseError(qx::com::ObjectVariableNotSet);
}
bool WorkspaceToolCalls::IsWorkspaceReadOnly() { return false; }

// The reference holds no share in the object, so fetch it anew after an install.
WorkspaceToolCalls& workspaceToolCalls() {
  static WorkspaceToolCalls none;
  return installed() ? *installed() : none;
}

std::shared_ptr<WorkspaceToolCalls> setWorkspaceToolCalls(std::shared_ptr<WorkspaceToolCalls> calls) {
  return std::exchange(installed(), std::move(calls));
}

}  // namespace qx::main

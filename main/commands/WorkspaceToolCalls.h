#pragma once
// What the tool states need of the encyclopedia's workspaces and current diagram. The object
// model sits above the command areas; the program's start-up installs its implementation
// (setWorkspaceToolCalls, main/shell/CommandObjectCalls.h); tests may install their own.
//
// Until one is installed there is no Application: DiagramCanCompare raises 91 and no workspace
// is read-only.
#include <functional>
#include <memory>

namespace qx::main {

class WorkspaceToolCalls {
 public:
  virtual ~WorkspaceToolCalls() = default;

  // The main Application's encyclopedia has a current diagram, diagramWindowActive() answers
  // True, and that encyclopedia has workspaces; asked in this order, up to the first False.
  // 91 when there is no Application or it has no encyclopedia.
  virtual bool DiagramCanCompare(const std::function<bool()>& diagramWindowActive);
  // The open encyclopedia's workspace is read-only (False while none is open).
  virtual bool IsWorkspaceReadOnly();
};

// The installed implementation, or the stand-in described above.
WorkspaceToolCalls& workspaceToolCalls();
// Installs an implementation (null: none); returns the one installed before.
std::shared_ptr<WorkspaceToolCalls> setWorkspaceToolCalls(std::shared_ptr<WorkspaceToolCalls> calls);

}  // namespace qx::main

#pragma once
// Around the encyclopedia open: the engine library's backup of the role-based access
// permissions, whether the main Application object holds an encyclopedia, and the encyclopedia
// tool states. Until the engine plugs in (EngineCalls.h) the permission backup raises 53 (the
// library file is missing), the other two 91. (What the open asks of the main Application
// object, the main window and the browser tabs is the shell's: EncyOpenCalls.h.)
#include <memory>

namespace qx::main {

class EncyStateCalls {
 public:
  virtual ~EncyStateCalls() = default;

  // Engine library: the backup of the role-based access permissions around an open.
  virtual void RBACL_BackupPermissions();
  virtual void RBACL_RestorePermissions();
  virtual void RBACL_ClearPermissionsBackup();
  // Whether the main Application object's Encyclopedia holds an object (False without one).
  virtual bool HasOpenEncyclopedia();
  // The encyclopedia tool states (UpdateEncyclopediaToolStates).
  virtual void UpdateEncyclopediaToolStates();
};

// The installed calls, or the failing stand-in when none is installed.
EncyStateCalls& encyStateCalls();
// Installs one (null: none); returns the one installed before.
std::shared_ptr<EncyStateCalls> setEncyStateCalls(std::shared_ptr<EncyStateCalls> calls);

}  // namespace qx::main

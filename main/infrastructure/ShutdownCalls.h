#pragma once
// The program's end: the services engine asked whether the program may end and told that it
// ends, the main window unloaded (which ends the program) and the immediate end. Until the
// engine plugs in (EngineCalls.h) the services engine's calls and the immediate end raise 91
// (no engine object, no main module); unloading goes to the shell (ShellCalls.h), which does
// nothing while there is no main window.
#include <QtGlobal>

#include <memory>

namespace qx::main {

class ShutdownCalls {
 public:
  virtual ~ShutdownCalls() = default;

  // Services engine: asked whether the program may end (QueryShutdown; a non-zero value
  // refuses the main window's close), and told that the shutdown proceeds (NotifyShutdown).
  virtual void QueryShutdown(qint32& value);
  virtual void NotifyShutdown();
  // The main window unloaded, which ends the program.
  virtual void UnloadMainForm();
  // The main module: ends the program at once, without unloading its windows (a toolbar that
  // cannot be loaded leaves nothing to work with).
  virtual void EndProgram();
};

// The installed shutdown calls, or the failing stand-in when none is installed.
ShutdownCalls& shutdownCalls();
// Installs one (null: none); returns the one installed before.
std::shared_ptr<ShutdownCalls> setShutdownCalls(std::shared_ptr<ShutdownCalls> calls);

}  // namespace qx::main

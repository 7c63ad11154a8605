#pragma once
// What the floors below the shell ask of the main window, its toolbar and the main module,
// which stand on floors above this one, one narrow seam per concern: the toolbar and its tools
// (MainToolbarCalls.h), the main window and its child windows (MainWindowCalls.h) and the main
// module's routines (MainModuleCalls.h). Code calls the seam of its concern; ShellCalls is the
// one object that fills them all: the main window's (MainWindowShellCalls,
// main/shell/MainWindowShellCalls.h), installed by the program's start-up
// (main/startup/ProgramSeams.h); tests install a stand-in. The engine seams' defaults go here
// too (ToolCalls.h, WindowCalls.h, ShutdownCalls.h).
#include "main/infrastructure/MainModuleCalls.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/infrastructure/MainWindowCalls.h"

#include <memory>

namespace qx::main {

class ShellCalls : public MainToolbarCalls, public MainWindowCalls, public MainModuleCalls {};

// Installs an implementation as every seam above (null: none); returns the one installed before.
std::shared_ptr<ShellCalls> setShellCalls(std::shared_ptr<ShellCalls> calls);

}  // namespace qx::main

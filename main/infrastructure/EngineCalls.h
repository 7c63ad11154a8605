#pragma once
// All of the program's calls on the outside engine and on the main window, one narrow seam per
// concern: the engine's callbacks (EngineCallbacks.h), the tools and toolbars (ToolCalls.h),
// the windows (WindowCalls.h), the end of the program (ShutdownCalls.h), the help
// (HelpCalls.h), around the encyclopedia open (EncyStateCalls.h) and the other requests of the
// engine (EngineRequests.h). Code calls the seam of its concern; EngineCalls is the one object
// that fills them all: the engine plugs in by installing one at start-up (setEngineCalls), and
// tests install a recording one. An implementation overrides only what it takes over; the
// defaults are each seam's (they fail as they would with no engine, or go to the shell).
#include "main/infrastructure/EncyStateCalls.h"
#include "main/infrastructure/EngineCallbacks.h"
#include "main/infrastructure/EngineRequests.h"
#include "main/infrastructure/HelpCalls.h"
#include "main/infrastructure/ShutdownCalls.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/WindowCalls.h"

#include <memory>

namespace qx::main {

class EngineCalls : public EngineCallbacks,
                    public ToolCalls,
                    public WindowCalls,
                    public ShutdownCalls,
                    public HelpCalls,
                    public EncyStateCalls,
                    public EngineRequests {};

// The installed implementation, or the failing stand-in when none is installed.
EngineCalls& engineCalls();

// Installs an implementation as every seam above (null: none); returns the one installed before.
std::shared_ptr<EngineCalls> setEngineCalls(std::shared_ptr<EngineCalls> calls);

}  // namespace qx::main

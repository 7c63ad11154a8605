#pragma once
// The macro area's program-wide object, by its type: the macro host container. One instance per
// process, reached through macroState(); it is put back to empty with the program state
// (resetProgramState).
#include "main/infrastructure/StartupSettings.h"
#include "main/macros/MacroProject.h"

#include "platform/com/Object.h"

#include <memory>

namespace qx::main {

struct MacroState {
  qx::com::Ptr<macros::HostContainer> gHostContainer;  // the macro host container (EnsureHostContainer)
};

// The one instance.
MacroState& macroState();

// gHostContainer, made first when it holds nothing.
qx::com::Ptr<macros::HostContainer> EnsureHostContainer();

// The container's auto-macro switches as the settings reach them (setAutoMacroSwitches).
std::shared_ptr<AutoMacroSwitches> hostContainerSwitches();

}  // namespace qx::main

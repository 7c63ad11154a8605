#pragma once
// The macro area's program-wide state: the macro host container by its type, the next free macro
// tool id and the flags of the heat-map analytics' macro runs. One instance per process, reached
// through macroState(); it is put back to empty with the program state (resetProgramState).
#include "main/infrastructure/StartupSettings.h"
#include "main/macros/MacroProject.h"

#include "platform/com/Object.h"

#include <QString>
#include <QtGlobal>

#include <memory>

namespace qx::main {

struct MacroState {
  qx::com::Ptr<macros::HostContainer> gHostContainer;  // the macro host container (EnsureHostContainer)
  qint32 gNextMacroToolId = 0;  // next free macro tool id (start-up: 31000)

  // ---- heat-map analytics run through the macro host
  bool gHMManagerLoaded = false;    // the heat-map manager has been loaded
  bool g_bRunningAnalytic = false;  // a heat-map analytic runs its macro
  QString g_sHMErrText;             // the run text of the last analytic macro run
};

// The one instance.
MacroState& macroState();

// gHostContainer, made first when it holds nothing.
qx::com::Ptr<macros::HostContainer> EnsureHostContainer();

// The container's auto-macro switches as the settings reach them (setAutoMacroSwitches).
std::shared_ptr<AutoMacroSwitches> hostContainerSwitches();

}  // namespace qx::main

#pragma once
// The lifecycle-link tools of the command bars (providers, change management, global
// configuration, the link commands on the active diagram and its selected symbols, the recent
// links): a command table of this area, which the main window's dispatcher lists.
#include "main/commands/CommandTable.h"

namespace qx::main::oslc {

CommandTable linkCommands();

}  // namespace qx::main::oslc

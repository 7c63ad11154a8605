// The glossary, options, user-defined properties, locks and check-outs, the encyclopedia manager, spelling, help, and the commands that cannot work here with their reasons.
#include "platform/engine/imf/EngineCommandTable.h"

namespace qx::engine {

EngineCommandTable optionsCommands() { return {}; }

}  // namespace qx::engine

// Opening and navigating: definitions, the explorer, the navigator, back and forward, where-used and related lists, impact analysis, child diagrams and making diagrams from the selection.
#include "platform/engine/imf/EngineCommandTable.h"

namespace qx::engine {

EngineCommandTable navigationCommands() { return {}; }

}  // namespace qx::engine

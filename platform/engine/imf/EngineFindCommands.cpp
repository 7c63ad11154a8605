// Saving a diagram under a new name, duplicating, pasting specially, copying links, exporting pictures and definitions, finding symbols, properties and counts, the engine's windows and addresses on items.
#include "platform/engine/imf/EngineCommandTable.h"

namespace qx::engine {

EngineCommandTable findCommands() { return {}; }

}  // namespace qx::engine

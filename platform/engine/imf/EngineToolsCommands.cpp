// Item history and versions, merge, heat maps, lifecycle links, the enterprise catalogue, reports, checks, bulk edits and comparisons.
#include "platform/engine/imf/EngineCommandTable.h"

namespace qx::engine {

EngineCommandTable toolsCommands() { return {}; }

}  // namespace qx::engine

// Pictures on symbols, symbol depictions, groups and the free drawing objects of a diagram (the drawing tools).
#include "platform/engine/imf/EngineCommandTable.h"

namespace qx::engine {

EngineCommandTable drawingCommands() { return {}; }

}  // namespace qx::engine

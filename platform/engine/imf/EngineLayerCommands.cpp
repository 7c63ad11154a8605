// Layers of the diagram, hiding and showing symbols, highlighting, panning and locking positions and the diagram.
#include "platform/engine/imf/EngineCommandTable.h"

namespace qx::engine {

EngineCommandTable layerCommands() { return {}; }

}  // namespace qx::engine

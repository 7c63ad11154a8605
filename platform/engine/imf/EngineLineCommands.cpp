// Line routing, line jumps and bend points, tidying and arranging the whole diagram.
#include "platform/engine/imf/EngineCommandTable.h"

namespace qx::engine {

EngineCommandTable lineCommands() { return {}; }

}  // namespace qx::engine

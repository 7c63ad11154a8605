// Formatting the selected symbols: fonts, line styles, fills, text position, size, shadow, the diagram's background and grid settings, rotating and flipping, resetting the format, styles, the format painter and format files.
#include "platform/engine/imf/EngineCommandTable.h"

namespace qx::engine {

EngineCommandTable formatCommands() { return {}; }

}  // namespace qx::engine

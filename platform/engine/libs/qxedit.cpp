/*
 * Passes the engine's answer on as -1 or 0.
 */
#include "platform/engine/libs/qxedit.h"

#include "platform/engine/imf/EngineDialogs.h"

extern "C" {
int16_t bIsItemBeingEdited(int32_t ddId) { return qx::engine::isItemBeingEdited(ddId) ? -1 : 0; }
}

#include "qxedit.h"

#include "EngineDialogs.h"

extern "C" {
int16_t bIsItemBeingEdited(int32_t ddId) { return qx::engine::isItemBeingEdited(ddId) ? -1 : 0; }
}

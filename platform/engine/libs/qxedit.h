#pragma once
// The export of the engine library qxedit: whether an item is open in an engine edit dialog
// (-1 true, 0 false).
#include <stdint.h>

extern "C" {
int16_t bIsItemBeingEdited(int32_t ddId);
}

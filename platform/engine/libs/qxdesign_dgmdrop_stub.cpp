// STUB (placeholder until the engine's diagram drop and its drop-list parser land in qxdesign):
// QXS_DgmDrop refuses every drop. Delete this file when the real export is merged.
#include "platform/engine/libs/qxdesign.h"

extern "C" int32_t QXS_DgmDrop(int32_t, const char*, const int32_t*) { return -1; }

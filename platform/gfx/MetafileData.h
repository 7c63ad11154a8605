#pragma once
// Internal to the gfx layer: what the table holds behind a metafile handle.
#include "platform/gfx/Metafile.h"

namespace qx::gfx {

struct MetafileObject : GfxObject {
  QList<MetafileRecord> records;
  MetafileInfo info;
};

}  // namespace qx::gfx

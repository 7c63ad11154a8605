#pragma once
// Internal to the gfx layer: what the table holds behind pen, brush and font handles.
#include "platform/gfx/GdiObjects.h"

#include <variant>

namespace qx::gfx {

struct PenObject : GfxObject {
  std::variant<LogPen, ExtLogPen> description;
};

struct BrushObject : GfxObject {
  LogBrush description;
};

struct FontObject : GfxObject {
  LogFont description;
};

}  // namespace qx::gfx

#pragma once
// A painter on a device context for the length of one drawing call, in pixel units.
// On an image context it paints the image; on a recording context what it paints becomes
// one metafile record of the given type. A surface opened while another is open on the
// same context (a drawing call made from inside another, e.g. from a metafile callback)
// shares its painter, with a fresh transform, and adds to the same record.
#include "platform/gfx/GfxObjectTable.h"
#include "platform/gfx/Metafile.h"

#include <memory>

class QPainter;

namespace qx::gfx {

struct DeviceContextObject;

class Surface {
 public:
  explicit Surface(Handle dc, RecordType type = RecordType::Other);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // False for a stale or wrong handle, or when the target cannot be painted.
  bool isValid() const { return painter_ != nullptr; }
  QPainter* painter() const { return painter_; }

 private:
  std::shared_ptr<DeviceContextObject> dc_;
  QPainter* painter_ = nullptr;
  bool nested_ = false;
};

}  // namespace qx::gfx

/*
 * Lends a painter to one drawing call and takes it back when the call ends. The first surface on a
 * context starts the painter and stores it there; later ones borrow it and count themselves in
 * depth, so they must end before the first does.
 */
#include "platform/gfx/Surface.h"

#include "platform/gfx/DeviceContextData.h"

namespace qx::gfx {

Surface::Surface(Handle dc, RecordType type) : dc_(table::findAs<DeviceContextObject>(dc)) {
  if (!dc_) return;
  if (dc_->depth > 0) {
    nested_ = true;
    painter_ = dc_->painter.get();
    painter_->save();
    painter_->resetTransform();
    ++dc_->depth;
    return;
  }
  // A window's context measures only.
  if (dc_->target == DeviceContextObject::Target::Window) return;
  auto painter = std::make_unique<QPainter>();
  bool begun = false;
  if (dc_->target == DeviceContextObject::Target::Image) {
    begun = painter->begin(&dc_->image);
  } else {
    dc_->chunk = QPicture();
    dc_->chunkType = qint32(type);
    begun = painter->begin(&dc_->chunk);
  }
  if (!begun) return;
  // Stored only once begun, so a failed start leaves depth at 0 and the next surface tries afresh.
  dc_->painter = std::move(painter);
  dc_->depth = 1;
  painter_ = dc_->painter.get();
}

Surface::~Surface() {
  if (!painter_) return;
  if (nested_) {
    painter_->restore();
    --dc_->depth;
    return;
  }
  // Ending completes the picture, so it comes before the data is read.
  dc_->painter->end();
  dc_->painter.reset();
  dc_->depth = 0;
  if (dc_->target == DeviceContextObject::Target::Recording) {
    // Calls that painted nothing leave no record.
    if (!dc_->chunk.boundingRect().isNull())
      dc_->records.append(MetafileRecord{dc_->chunkType, 0, QByteArray(dc_->chunk.data(), dc_->chunk.size())});
    dc_->chunk = QPicture();
  }
}

}  // namespace qx::gfx

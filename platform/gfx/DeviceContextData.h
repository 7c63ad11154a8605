#pragma once
// Internal to the gfx layer: what the table holds behind a device-context handle.
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Metafile.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <memory>

namespace qx::gfx {

struct DeviceContextObject : GfxObject {
  enum class Target { Image, Recording, Window };
  Target target = Target::Image;

  QImage image;  // Target::Image; Target::Window: a one-pixel image at the window's resolution

  // Target::Recording
  QList<MetafileRecord> records;
  QRect frame;
  double dpiX = 96, dpiY = 96;
  MetafileKind kind = MetafileKind::Enhanced;

  // Selected objects; the pointers keep them alive while selected.
  Handle pen = 0, brush = 0, font = 0;
  std::shared_ptr<GfxObject> penObject, brushObject, fontObject;

  ColourRef textColour = 0;
  ColourRef backgroundColour = rgb(255, 255, 255);
  int backgroundMode = BackgroundOpaque;

  // Painting in progress (see Surface): one painter, shared by nested surfaces.
  std::unique_ptr<QPainter> painter;
  QPicture chunk;
  qint32 chunkType = 0;
  int depth = 0;

  ~DeviceContextObject() override;
};

}  // namespace qx::gfx

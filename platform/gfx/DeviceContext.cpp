/*
 * Creates image and window contexts, stores them in the handle table and keeps their selected
 * objects and text state. Each function that takes a context handle looks it up first, so a stale
 * handle or one of another kind gives a failure value. A context holds each selected object twice,
 * as the handle it reports and as a shared pointer that keeps the object alive. place() changes
 * both together with the object's selectedCount, which deleteObject() reads.
 */
#include "platform/gfx/DeviceContext.h"

#include "platform/gfx/DeviceContextData.h"
#include "platform/gfx/GdiObjectData.h"

#include <utility>

namespace qx::gfx {

// Gives back the counts that place() took. Without this, deleteObject() would keep refusing a pen,
// brush or font whose last context is gone.
DeviceContextObject::~DeviceContextObject() {
  for (auto* object : {&penObject, &brushObject, &fontObject})
    if (*object) --(*object)->selectedCount;
}

namespace {

std::shared_ptr<DeviceContextObject> findDC(Handle dc) { return table::findAs<DeviceContextObject>(dc); }

// Puts an object into one slot of the context and returns the handle it replaces.
Handle place(Handle& slot, std::shared_ptr<GfxObject>& slotObject, Handle handle, std::shared_ptr<GfxObject> object) {
  const Handle previous = slot;
  // The old count falls before the new one rises, so selecting the object that is already selected
  // leaves its count unchanged.
  if (slotObject) --slotObject->selectedCount;
  slot = handle;
  slotObject = std::move(object);
  ++slotObject->selectedCount;
  return previous;
}

}  // namespace

Handle createImageDC(const QImage& image) {
  if (image.isNull()) return 0;
  auto dc = std::make_shared<DeviceContextObject>();
  dc->target = DeviceContextObject::Target::Image;
  switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
      dc->image = image.convertToFormat(QImage::Format_ARGB32);
      break;
    default:
      dc->image = image;
  }
  const Handle h = table::insert(dc);
  // The context must be in the table before this, because selectObject() finds it by handle.
  selectObject(h, stockObject(StockObject::BlackPen));
  selectObject(h, stockObject(StockObject::WhiteBrush));
  selectObject(h, stockObject(StockObject::DefaultFont));
  return h;
}

Handle createWindowDC(const QPaintDevice* window) {
  if (!window) return 0;
  auto dc = std::make_shared<DeviceContextObject>();
  dc->target = DeviceContextObject::Target::Window;
  dc->image = QImage(1, 1, QImage::Format_ARGB32);
  constexpr double kInchesPerMetre = 1 / 0.0254;
  // QImage stores its resolution per metre, so 96 dpi becomes 96 / 0.0254 = 3779.5, rounded to
  // 3780.
  dc->image.setDotsPerMeterX(qRound(window->logicalDpiX() * kInchesPerMetre));
  dc->image.setDotsPerMeterY(qRound(window->logicalDpiY() * kInchesPerMetre));
  dc->dpiX = window->logicalDpiX();
  dc->dpiY = window->logicalDpiY();
  const Handle h = table::insert(dc);
  selectObject(h, stockObject(StockObject::BlackPen));
  selectObject(h, stockObject(StockObject::WhiteBrush));
  selectObject(h, stockObject(StockObject::DefaultFont));
  return h;
}

std::optional<QImage> dcImage(Handle dc) {
  auto d = findDC(dc);
  if (!d || d->target != DeviceContextObject::Target::Image) return std::nullopt;
  return d->image;
}

bool deleteDC(Handle dc) {
  if (!findDC(dc)) return false;
  // A surface still painting keeps its own reference and finishes on the orphaned context.
  return table::remove(dc);
}

Handle selectObject(Handle dc, Handle object) {
  auto d = findDC(dc);
  auto found = table::find(object);
  if (!d || !found) return 0;
  // The kind of the object picks the slot. Device contexts and metafiles share the table but match
  // none of the casts, so they give 0 and change nothing.
  if (std::dynamic_pointer_cast<PenObject>(found)) return place(d->pen, d->penObject, object, found);
  if (std::dynamic_pointer_cast<BrushObject>(found)) return place(d->brush, d->brushObject, object, found);
  if (std::dynamic_pointer_cast<FontObject>(found)) return place(d->font, d->fontObject, object, found);
  return 0;
}

Handle currentObject(Handle dc, ObjectType type) {
  auto d = findDC(dc);
  if (!d) return 0;
  switch (type) {
    case ObjectType::Pen: return d->pen;
    case ObjectType::Brush: return d->brush;
    case ObjectType::Font: return d->font;
    default: return 0;
  }
}

ColourRef setTextColour(Handle dc, ColourRef colour) {
  auto d = findDC(dc);
  if (!d) return InvalidColour;
  // Clearing the top byte keeps a stored colour from ever equalling InvalidColour, so a previous
  // colour can't be mistaken for a failure.
  return std::exchange(d->textColour, colour & 0xFFFFFF);
}

ColourRef setBackgroundColour(Handle dc, ColourRef colour) {
  auto d = findDC(dc);
  if (!d) return InvalidColour;
  return std::exchange(d->backgroundColour, colour & 0xFFFFFF);
}

int setBackgroundMode(Handle dc, int mode) {
  auto d = findDC(dc);
  // Valid modes are 1 and 2, which leaves 0 free to report a bad handle or mode; the old mode then
  // stays.
  if (!d || (mode != BackgroundTransparent && mode != BackgroundOpaque)) return 0;
  return std::exchange(d->backgroundMode, mode);
}

ColourRef textColour(Handle dc) {
  auto d = findDC(dc);
  return d ? d->textColour : InvalidColour;
}

ColourRef backgroundColour(Handle dc) {
  auto d = findDC(dc);
  return d ? d->backgroundColour : InvalidColour;
}

int backgroundMode(Handle dc) {
  auto d = findDC(dc);
  return d ? d->backgroundMode : 0;
}

}  // namespace qx::gfx

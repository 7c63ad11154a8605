/*
 * Turns a context's selected font and colours into painted text or a cell size. Drawing goes
 * through a Surface and so fails where nothing can be painted; measuring needs no painter and so
 * also works on a window's context.
 */
#include "platform/gfx/TextOutput.h"

#include "platform/gfx/DeviceContextData.h"
#include "platform/gfx/GdiObjectData.h"
#include "platform/gfx/Surface.h"

#include <QFontMetrics>

namespace qx::gfx {
namespace {

QFont selectedFont(const DeviceContextObject& dc) {
  // Without a font object a default LogFont decides the font.
  auto font = std::dynamic_pointer_cast<FontObject>(dc.fontObject);
  return toQFont(font ? font->description : LogFont{});
}

}  // namespace

bool textOut(Handle dc, int x, int y, const QString& text) {
  auto d = table::findAs<DeviceContextObject>(dc);
  if (!d) return false;
  Surface surface(dc, RecordType::Text);
  if (!surface.isValid()) return false;
  QPainter& p = *surface.painter();
  const QFont font = selectedFont(*d);
  const QFontMetrics metrics(font, p.device());
  if (d->backgroundMode == BackgroundOpaque)
    p.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), toQColor(d->backgroundColour));
  p.setFont(font);
  p.setPen(toQColor(d->textColour));
  // Qt places text by its baseline, so the ascent is added: with y 5 and an ascent of 19 the
  // baseline is at 24.
  p.drawText(QPoint(x, y + metrics.ascent()), text);
  return true;
}

std::optional<QSize> textExtent(Handle dc, const QString& text) {
  auto d = table::findAs<DeviceContextObject>(dc);
  if (!d) return std::nullopt;
  const QPaintDevice* device = d->target == DeviceContextObject::Target::Recording ? nullptr : &d->image;
  const QFontMetrics metrics(selectedFont(*d), device);
  return QSize(metrics.horizontalAdvance(text), metrics.height());
}

}  // namespace qx::gfx

/*
 * Turns recordings, pictures and SVG documents into metafiles and replays them. A context from
 * createMetafileDC() collects records and closeMetafileDC() moves them under a new metafile
 * handle, while metafileFromPicture() and metafileFromSvg() need no context. Whole metafiles are
 * replayed by playAll(), which hands each record to playRecord(). playMetafile() scales the bounds
 * onto a box; metafileToSvg() and metafilePicture() keep the recorded coordinates.
 */
#include "platform/gfx/Metafile.h"

#include "platform/gfx/DeviceContextData.h"
#include "platform/gfx/MetafileData.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>
#include <QSvgRenderer>

#include <limits>

namespace qx::gfx {
namespace {

std::shared_ptr<MetafileObject> findMetafile(Handle h) { return table::findAs<MetafileObject>(h); }

QByteArray pictureData(const QPicture& picture) { return QByteArray(picture.data(), picture.size()); }

// The area the records paint, in recording pixels.
QRect coveredArea(const QList<MetafileRecord>& records) {
  // Starts null, and uniting with a null rectangle gives the other one, so an empty list gives a
  // null area.
  QRect area;
  for (const MetafileRecord& r : records) {
    QPicture p;
    p.setData(r.data.constData(), uint(r.data.size()));
    area |= p.boundingRect();
  }
  return area;
}

void playAll(QPainter& painter, const MetafileObject& mf) {
  for (const MetafileRecord& r : mf.records) playRecord(painter, r.data.constData(), r.data.size());
}

}  // namespace

Handle createMetafileDC(const QRect& frame, double dpiX, double dpiY, MetafileKind kind) {
  auto dc = std::make_shared<DeviceContextObject>();
  dc->target = DeviceContextObject::Target::Recording;
  dc->frame = frame.normalized();
  dc->dpiX = dpiX > 0 ? dpiX : 96;
  dc->dpiY = dpiY > 0 ? dpiY : 96;
  dc->kind = kind;
  const Handle h = table::insert(dc);
  selectObject(h, stockObject(StockObject::BlackPen));
  selectObject(h, stockObject(StockObject::WhiteBrush));
  selectObject(h, stockObject(StockObject::DefaultFont));
  return h;
}

Handle closeMetafileDC(Handle dc) {
  auto d = table::findAs<DeviceContextObject>(dc);
  // A depth above 0 means a surface is still painting; the context then stays open and can be
  // closed later.
  if (!d || d->target != DeviceContextObject::Target::Recording || d->depth > 0) return 0;
  auto mf = std::make_shared<MetafileObject>();
  mf->records = d->records;
  mf->info.bounds = d->frame.isEmpty() ? coveredArea(d->records) : d->frame;
  mf->info.dpiX = d->dpiX;
  mf->info.dpiY = d->dpiY;
  mf->info.kind = d->kind;
  // The recording's handle ends here. The counts of its selected pen, brush and font fall once the
  // last reference to the context is gone.
  table::remove(dc);
  return table::insert(std::move(mf));
}

Handle metafileFromPicture(const QPicture& picture, const QRect& bounds) {
  auto mf = std::make_shared<MetafileObject>();
  // A picture that painted nothing gives a metafile without records, which still gets a handle and
  // bounds.
  if (!picture.boundingRect().isNull())
    mf->records.append(MetafileRecord{qint32(RecordType::Picture), 0, pictureData(picture)});
  mf->info.bounds = bounds.isEmpty() ? picture.boundingRect() : bounds.normalized();
  return table::insert(std::move(mf));
}

Handle metafileFromSvg(const QByteArray& svg) {
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return 0;
  QRect box = renderer.viewBox();
  // Without a usable view box, the drawing's default size is taken, placed at the origin.
  if (box.isEmpty()) box = QRect(QPoint(0, 0), renderer.defaultSize());
  QPicture picture;
  {
    // The block ends the painter before the picture is read, since a QPicture is complete only
    // once its painter has finished.
    QPainter painter(&picture);
    renderer.render(&painter, QRectF(box));
  }
  return metafileFromPicture(picture, box);
}

QByteArray metafileToSvg(Handle metafile) {
  auto mf = findMetafile(metafile);
  if (!mf) return {};
  QByteArray out;
  QBuffer buffer(&out);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  const QRect& b = mf->info.bounds;
  generator.setSize(b.size());
  // The view box equals the bounds, so records replay with their own coordinates even when the
  // bounds don't start at 0, 0.
  generator.setViewBox(b);
  generator.setResolution(qRound(mf->info.dpiX));
  QPainter painter;
  if (!painter.begin(&generator)) return {};
  playAll(painter, *mf);
  // The generator finishes the document when painting ends, so this must come before out is
  // returned.
  painter.end();
  return out;
}

std::optional<QPicture> metafilePicture(Handle metafile) {
  auto mf = findMetafile(metafile);
  if (!mf) return std::nullopt;
  QPicture picture;
  {
    QPainter painter(&picture);
    playAll(painter, *mf);
  }
  return picture;
}

std::optional<MetafileInfo> metafileInfo(Handle metafile) {
  auto mf = findMetafile(metafile);
  if (!mf) return std::nullopt;
  return mf->info;
}

std::optional<QList<MetafileRecord>> metafileRecords(Handle metafile) {
  auto mf = findMetafile(metafile);
  if (!mf) return std::nullopt;
  return mf->records;
}

Handle copyMetafile(Handle metafile) {
  auto mf = findMetafile(metafile);
  if (!mf) return 0;
  auto copy = std::make_shared<MetafileObject>();
  copy->records = mf->records;  // implicitly shared, never changed in place
  copy->info = mf->info;
  return table::insert(std::move(copy));
}

bool deleteMetafile(Handle metafile) {
  if (!findMetafile(metafile)) return false;
  return table::remove(metafile);
}

QTransform metafileTransform(const QRect& bounds, const QRectF& target) {
  if (bounds.width() <= 0 || bounds.height() <= 0) return QTransform();
  // The calls apply to a point in reverse order: move the bounds to the origin, scale, move to the
  // target. For bounds at 10, 20 sized 100 x 50 and a target at 0, 0 sized 200 x 100, the point
  // 60, 45 becomes 50, 25 and then 100, 50, the centre of the target.
  QTransform t;
  t.translate(target.x(), target.y());
  t.scale(target.width() / bounds.width(), target.height() / bounds.height());
  t.translate(-bounds.x(), -bounds.y());
  return t;
}

bool playMetafile(QPainter& painter, Handle metafile, const QRectF& target) {
  auto mf = findMetafile(metafile);
  if (!mf) return false;
  const QRect& b = mf->info.bounds;
  if (b.width() <= 0 || b.height() <= 0) return true;  // nothing to place
  painter.save();
  // Passing true combines this with the painter's own transform instead of replacing it, so target
  // is in the caller's coordinates.
  painter.setWorldTransform(metafileTransform(b, target), true);
  playAll(painter, *mf);
  painter.restore();
  return true;
}

bool playRecord(QPainter& painter, const char* data, qsizetype size) {
  // The size is passed on as a 32-bit number, so larger ones are refused before the cast could cut
  // them.
  if (!data || size <= 0 || size > std::numeric_limits<int>::max()) return false;
  QPicture picture;
  // setData checks the format's magic and checksum; a picture that fails it plays nothing.
  picture.setData(data, uint(size));
  // Saving around each record keeps its pen, clip and transform changes from reaching the next
  // one.
  painter.save();
  const bool played = picture.play(&painter);
  painter.restore();
  return played;
}

}  // namespace qx::gfx

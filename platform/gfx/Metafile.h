#pragma once
// Metafiles: drawings recorded as a list of records that can be replayed into any box of
// any surface, enumerated record by record, copied, and converted to and from SVG. Each
// record holds what one drawing call painted, as a serialised QPicture.
#include "platform/gfx/GfxObjectTable.h"

#include <QByteArray>
#include <QList>
#include <QPicture>
#include <QRect>
#include <QTransform>

#include <optional>

class QPainter;

namespace qx::gfx {

// What a record holds: the kind of drawing call that painted it.
enum class RecordType : qint32 {
  Other = 0,
  Line = 1,
  Rectangle = 2,
  Ellipse = 3,
  RoundRectangle = 4,
  Polygon = 5,
  Polyline = 6,
  Arc = 7,
  Chord = 8,
  Pie = 9,
  PolyPolygon = 10,
  Text = 11,
  Picture = 12,  // a whole picture played in (another metafile, an SVG drawing)
};

// Plain enhanced metafiles, or the placeable kind of the older format.
enum class MetafileKind { Enhanced, Placeable };

struct MetafileRecord {
  qint32 type = 0;
  quint32 flags = 0;
  QByteArray data;  // a serialised QPicture
};

struct MetafileInfo {
  QRect bounds;  // in pixels of the recording
  double dpiX = 96;
  double dpiY = 96;
  MetafileKind kind = MetafileKind::Enhanced;
};

// A device context that records. With an empty frame the bounds become the area the
// records cover.
Handle createMetafileDC(const QRect& frame = QRect(), double dpiX = 96, double dpiY = 96,
                        MetafileKind kind = MetafileKind::Enhanced);
// Ends the recording: deletes the context and returns the metafile's handle (0 when the
// handle is not a recording context or it is still being drawn on).
Handle closeMetafileDC(Handle dc);

// A metafile of one record holding the picture (bounds: the given ones or the picture's).
Handle metafileFromPicture(const QPicture& picture, const QRect& bounds = QRect());
// A metafile drawn from an SVG document, bounded by its view box; 0 when it is not SVG.
Handle metafileFromSvg(const QByteArray& svg);
// The metafile as an SVG document; empty for a bad handle.
QByteArray metafileToSvg(Handle metafile);
// All records drawn into one picture.
std::optional<QPicture> metafilePicture(Handle metafile);

std::optional<MetafileInfo> metafileInfo(Handle metafile);
std::optional<QList<MetafileRecord>> metafileRecords(Handle metafile);
// A new, independent handle for the same drawing; 0 for a bad handle.
Handle copyMetafile(Handle metafile);
bool deleteMetafile(Handle metafile);

// The transform that maps the bounds onto the target box (identity for empty bounds).
QTransform metafileTransform(const QRect& bounds, const QRectF& target);
// Replays every record into the target box; false for a bad handle.
bool playMetafile(QPainter& painter, Handle metafile, const QRectF& target);
// Replays one record's data with the painter's current transform; false when the data is
// not a record.
bool playRecord(QPainter& painter, const char* data, qsizetype size);

}  // namespace qx::gfx

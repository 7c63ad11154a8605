#pragma once
// Pictures on symbols: read from a file the user chose (PNG, JPEG, BMP or SVG, within limits
// of size, so that a malformed, huge or hostile file is refused with its reason), kept in the
// symbol's fields as a PNG (DiagramDrawing.h), and drawn inside the symbol's box: cropped,
// at a scale or stretched to the box, with a transparent background and a border when the
// symbol says so.
//
//   QImage image; QString why;
//   if (!drawing::readPictureFile(path, &image, &why)) tell(why);
#include "platform/engine/DiagramDocument.h"

#include <QImage>
#include <QRectF>

class QPainter;

namespace qx::engine::drawing {

// A picture file is read only up to this size, and only pictures up to this many pixels each
// way and in all; the PNG kept in the symbol is at most kMostStoredPictureBytes.
inline constexpr qint64 kMostPictureFileBytes = 8 * 1024 * 1024;
inline constexpr int kMostPictureSide = 4000;
inline constexpr qint64 kMostPicturePixels = 16'000'000;
inline constexpr qint64 kMostStoredPictureBytes = 6 * 1024 * 1024;

// Reads a picture file; false with the reason (in the user's words) when it cannot be taken.
bool readPictureFile(const QString& path, QImage* image, QString* reason);
// The same for the bytes of a file (format by their content; name only for the messages).
bool readPicture(const QByteArray& data, const QString& name, QImage* image, QString* reason);
// The picture as kept in a symbol field; false with the reason when too large to keep.
bool encodePicture(const QImage& image, QString* field, QString* reason);
// The picture a symbol carries (null for none or an unreadable field).
QImage symbolPicture(const DiagramSymbol& symbol);
// The picture as shown: cropped (kPictureCropField), its background made transparent when
// asked.
QImage shownPicture(const DiagramSymbol& symbol);
// The crop of a symbol's picture, in its pixels (the whole picture when none is set).
QRect pictureCrop(const DiagramSymbol& symbol, const QSize& pictureSize);
qint32 pictureScale(const DiagramSymbol& symbol);  // percent, 100 when none is set
qint32 pictureFlags(const DiagramSymbol& symbol);
// Where the picture is drawn in the symbol's box: stretched over it, else at its scale,
// centred (clipped to the box).
QRectF pictureRect(const DiagramSymbol& symbol, const QSize& shownSize);
// Draws the symbol's picture, if it has one.
void paintPicture(QPainter& painter, const DiagramSymbol& symbol);

}  // namespace qx::engine::drawing

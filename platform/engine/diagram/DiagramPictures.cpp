/*
 * Turns picture data into checked images, keeps them as base64 PNG text in a diagram's fields, and
 * draws them from there. On the way in, readPictureFile hands bytes to readPicture, which checks
 * size and kind before decoding, and encodePicture makes the field text. On the way out,
 * paintPicture asks shownPicture for the cropped and transparent image, which in turn gets the
 * decoded one from symbolPicture. Each of those two steps has its own process-wide cache keyed by
 * the stored text, so changed text or settings simply miss the cache.
 */
#include "platform/engine/diagram/DiagramPictures.h"

#include "platform/engine/diagram/DiagramDrawing.h"

#include <QBuffer>
#include <QCache>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

namespace qx::engine::drawing {

namespace {

// Decoded pictures by their stored text, so that painting does not decode them again.
QCache<QString, QImage>& decoded() {
  // QCache drops the least recently used images once the total passes this cost. An insert can
  // delete a pointer got earlier, so callers copy the image at once, which is cheap because QImage
  // shares its data.
  static QCache<QString, QImage> cache(256 * 1024 * 1024);  // cost: bytes of the image
  return cache;
}

// Always returns false, so a failing check can set the reason and leave in one statement; reason
// may be null.
bool refuse(QString* reason, const QString& text) {
  if (reason) *reason = text;
  return false;
}

// The product is taken in 64 bits so that two large sides cannot overflow it.
bool sizeAllowed(const QSize& size) {
  return size.isValid() && size.width() > 0 && size.height() > 0 && size.width() <= kMostPictureSide &&
         size.height() <= kMostPictureSide && qint64(size.width()) * size.height() <= kMostPicturePixels;
}

QString tooLarge(const QString& name, const QSize& size) {
  return QStringLiteral("The picture \"%1\" is %2 by %3 pixels; pictures of at most %4 pixels each way are taken.")
      .arg(name)
      .arg(size.width())
      .arg(size.height())
      .arg(kMostPictureSide);
}

// Looks only at the first 4096 bytes. After an XML declaration the svg tag must appear within
// them, otherwise the data is treated as a raster picture.
bool looksLikeSvg(const QByteArray& data) {
  const QByteArray head = data.left(4096).trimmed().toLower();
  return head.startsWith("<?xml") ? head.contains("<svg") : head.startsWith("<svg");
}

bool readSvg(const QByteArray& data, const QString& name, QImage* image, QString* reason) {
  // Entity declarations could make a small file expand without end; such a file is no picture.
  if (data.contains("<!ENTITY") || data.contains("<!entity"))
    return refuse(reason, QStringLiteral("The SVG picture \"%1\" declares entities, which are not read.").arg(name));
  QSvgRenderer renderer(data);
  if (!renderer.isValid()) return refuse(reason, QStringLiteral("The SVG picture \"%1\" cannot be read: it is malformed.").arg(name));
  QSize size = renderer.defaultSize();
  // A file without a usable default size takes that of its view box.
  if (size.isEmpty()) size = renderer.viewBox().size();
  if (size.isEmpty()) return refuse(reason, QStringLiteral("The SVG picture \"%1\" has no size.").arg(name));
  if (!sizeAllowed(size)) return refuse(reason, tooLarge(name, size));
  QImage out(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so it must be cleared before the drawing is laid over it.
  out.fill(Qt::transparent);
  QPainter p(&out);
  renderer.render(&p);
  p.end();
  *image = out;
  return true;
}

}  // namespace

bool readPicture(const QByteArray& data, const QString& name, QImage* image, QString* reason) {
  if (data.isEmpty()) return refuse(reason, QStringLiteral("The file \"%1\" is empty.").arg(name));
  if (data.size() > kMostPictureFileBytes)
    return refuse(reason, QStringLiteral("The file \"%1\" is larger than %2 MB.").arg(name).arg(kMostPictureFileBytes >> 20));
  if (looksLikeSvg(data)) return readSvg(data, name, image, reason);
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The limit is in megabytes at 4 bytes a pixel; the added 1 makes up for the shift rounding
  // down.
  reader.setAllocationLimit(int((kMostPicturePixels * 4) >> 20) + 1);
  const QByteArray format = reader.format().toLower();
  if (format != "png" && format != "jpeg" && format != "jpg" && format != "bmp")
    return refuse(reason, QStringLiteral("The file \"%1\" is no PNG, JPEG, BMP or SVG picture.").arg(name));
  // The size comes from the header, so an oversized picture is refused before its pixels are
  // allocated.
  const QSize size = reader.size();
  if (!size.isValid()) return refuse(reason, QStringLiteral("The picture \"%1\" cannot be read: its header is damaged.").arg(name));
  if (!sizeAllowed(size)) return refuse(reason, tooLarge(name, size));
  QImage read;
  if (!reader.read(&read) || read.isNull())
    return refuse(reason, QStringLiteral("The picture \"%1\" cannot be read: %2.").arg(name, reader.errorString()));
  if (!sizeAllowed(read.size())) return refuse(reason, tooLarge(name, read.size()));
  *image = read;
  return true;
}

bool readPictureFile(const QString& path, QImage* image, QString* reason) {
  const QFileInfo info(path);
  const QString name = info.fileName();
  if (!info.exists() || !info.isFile()) return refuse(reason, QStringLiteral("The file \"%1\" does not exist.").arg(path));
  if (info.size() > kMostPictureFileBytes)
    return refuse(reason, QStringLiteral("The file \"%1\" is larger than %2 MB.").arg(name).arg(kMostPictureFileBytes >> 20));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return refuse(reason, QStringLiteral("The file \"%1\" cannot be opened: %2.").arg(name, file.errorString()));
  // One byte beyond the limit is read so that a file that grew after the size check is still
  // refused by readPicture.
  return readPicture(file.read(kMostPictureFileBytes + 1), name, image, reason);
}

// The limit applies to the PNG bytes, before base64 adds about a third. The field is written only
// on success.
bool encodePicture(const QImage& image, QString* field, QString* reason) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (image.isNull() || !image.save(&buffer, "PNG")) return refuse(reason, QStringLiteral("The picture cannot be kept."));
  if (png.size() > kMostStoredPictureBytes)
    return refuse(reason, QStringLiteral("The picture takes more than %1 MB; a diagram keeps pictures up to that size.")
                              .arg(kMostStoredPictureBytes >> 20));
  *field = QString::fromLatin1(png.toBase64());
  return true;
}

QImage symbolPicture(const DiagramSymbol& symbol) {
  const QString text = symbol.fields.value(kPictureField);
  // Base64 takes 4 characters for every 3 bytes, plus padding: 10 bytes give 16 characters, within
  // 10 * 4 / 3 + 4 = 17. Longer text is refused before it is decoded.
  if (text.isEmpty() || text.size() > kMostStoredPictureBytes * 4 / 3 + 4) return {};
  if (const QImage* cached = decoded().object(text)) return *cached;
  QImage image;
  QString ignored;
  const QByteArray png = QByteArray::fromBase64(text.toLatin1());
  if (!readPicture(png, QStringLiteral("stored"), &image, &ignored)) image = QImage();
  // A failed decode is stored too, as a null image of cost 1, so that bad text is not decoded
  // again at each paint.
  decoded().insert(text, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
  return image;
}

// The field holds x, y, width and height separated by spaces. For a 100 by 80 picture, "90 10 50
// 20" is cut to 10 by 20 at (90, 10). Anything but four parts, or a crop that misses the picture,
// gives the whole picture.
QRect pictureCrop(const DiagramSymbol& symbol, const QSize& size) {
  const QRect whole(QPoint(0, 0), size);
  const QStringList parts = symbol.fields.value(kPictureCropField).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (parts.size() != 4) return whole;
  const QRect crop(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
  const QRect inside = crop.intersected(whole);
  return inside.isEmpty() ? whole : inside;
}

// A percentage; a missing, unreadable or out-of-range value counts as 100.
qint32 pictureScale(const DiagramSymbol& symbol) {
  const qint32 scale = symbol.fields.value(kPictureScaleField).toInt();
  return scale >= 10 && scale <= 1000 ? scale : 100;
}

qint32 pictureFlags(const DiagramSymbol& symbol) { return symbol.fields.value(kPictureFlagsField).toInt(); }

// Pictures as shown (cropped, made transparent) by their stored text and settings.
QCache<QString, QImage>& shown() {
  static QCache<QString, QImage> cache(128 * 1024 * 1024);
  return cache;
}

QImage shownPicture(const DiagramSymbol& symbol) {
  const bool transparent = pictureFlags(symbol) & kPictureTransparent;
  const QString cropText = symbol.fields.value(kPictureCropField);
  if (!transparent && cropText.isEmpty()) return symbolPicture(symbol);
  const QString key = cropText + QLatin1Char('|') + QLatin1Char(transparent ? 't' : '-') + QLatin1Char('|') +
                      symbol.fields.value(kPictureField);
  if (const QImage* cached = shown().object(key)) return *cached;
  QImage image = symbolPicture(symbol);
  // Null images are not stored here, since symbolPicture already remembers the failure.
  if (image.isNull()) return image;
  const QRect crop = pictureCrop(symbol, image.size());
  if (crop != image.rect()) image = image.copy(crop);
  if (pictureFlags(symbol) & kPictureTransparent) {
    // The colour of the top-left pixel is the background.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Read after cropping, so the corner is that of the visible part.
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
      // The cast relies on the conversion above to 32 bits a pixel.
      QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      // Alpha is left out of the comparison, and every matching pixel is cleared, including those
      // not connected to the corner.
      for (int x = 0; x < image.width(); ++x)
        if ((line[x] & 0xFFFFFF) == (background & 0xFFFFFF)) line[x] = 0;
    }
  }
  shown().insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
  return image;
}

// Unless stretched, the picture is centred at its scale and may reach beyond the box. A 200 by 100
// picture at 25 % in a 100 by 60 box at the origin becomes 50 by 25 at (25, 17.5).
QRectF pictureRect(const DiagramSymbol& symbol, const QSize& shownSize) {
  const QRectF box = symbolRect(symbol.data);
  if (pictureFlags(symbol) & kPictureStretch) return box;
  const qreal k = pictureScale(symbol) / 100.0;
  const QSizeF size(shownSize.width() * k, shownSize.height() * k);
  return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(), size.height());
}

void paintPicture(QPainter& p, const DiagramSymbol& symbol) {
  if (symbol.isLine() || !symbol.fields.contains(kPictureField)) return;
  const QImage image = shownPicture(symbol);
  if (image.isNull()) return;
  const QRectF box = symbolRect(symbol.data);
  const QRectF at = pictureRect(symbol, image.size());
  p.save();
  // Cuts off what a scaled picture has outside the box, while keeping any clip the painter already
  // had.
  p.setClipRect(box, Qt::IntersectClip);
  p.drawImage(at, image);
  if (pictureFlags(symbol) & kPictureBorder) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // The frame follows the visible part, moved in by half the pen's width so that the clip does
    // not cut its outer half.
    p.drawRect(at.intersected(box).adjusted(0.5, 0.5, -0.5, -0.5));
  }
  p.restore();
}

}  // namespace qx::engine::drawing

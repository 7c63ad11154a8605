/*
 * Reads an SVG file to report its default size, paint it into a BMP file or record it as a
 * QPicture file. Each function loads the source afresh and returns 1 on success, 0 for an invalid
 * source, an empty size or a failed save.
 */
#include "utils/files/SvgCommands.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QSvgRenderer>

#include <algorithm>

namespace qx::utils::svgcommands {

// On failure width and height keep the caller's values.
qint32 SvgSize(const QString& sourceFile, qint32& width, qint32& height) {
  QSvgRenderer renderer(sourceFile);
  if (!renderer.isValid()) return 0;
  const QSize size = renderer.defaultSize();
  if (size.isEmpty()) return 0;
  width = size.width();
  height = size.height();
  return 1;
}

qint32 SvgToBitmap(const QString& sourceFile, const QString& targetFile, qint32 /*mode*/, qint32 width,
                   qint32 height, qint32 red, qint32 green, qint32 blue, qint32 /*reserved*/) {
  QSvgRenderer renderer(sourceFile);
  if (!renderer.isValid()) return 0;
  QSize size(width, height);
  // One size that is not positive discards both: 200 by 0 uses the default size.
  if (width <= 0 || height <= 0) size = renderer.defaultSize();
  if (size.isEmpty()) return 0;
  QImage bitmap(size, QImage::Format_RGB32);
  if (bitmap.isNull()) return 0;
  // Channels are clamped, so 300 becomes 255; this colour shows wherever the drawing is
  // transparent.
  bitmap.fill(QColor(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255)));
  {
    QPainter painter(&bitmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  return bitmap.save(targetFile, "BMP") ? 1 : 0;
}

qint32 SvgToMetafile(const QString& sourceFile, const QString& targetFile, qint32 /*mode*/, qint32 /*reserved*/) {
  QSvgRenderer renderer(sourceFile);
  if (!renderer.isValid()) return 0;
  const QSize size = renderer.defaultSize();
  if (size.isEmpty()) return 0;
  QPicture picture;
  {
    QPainter painter(&picture);
    // An invisible fill of the whole canvas records its bounds with the drawing, so the
    // metafile keeps the picture's size however much of it is painted.
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::transparent);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  // The painter's scope has closed, which completes the recording before it is saved.
  return picture.save(targetFile) ? 1 : 0;
}

}  // namespace qx::utils::svgcommands

#include "utils/files/PixConv.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace qx::utils::pixconv {

qint16 PngToBmp(const QString& sourceFile, const QString& targetFile, qint32 /*reserved*/) {
  QImageReader reader(sourceFile, "png");
  reader.setDecideFormatFromContent(false);
  const QImage image = reader.read();
  if (image.isNull()) return 0;
  // A bitmap has no transparency: transparent parts show the white of a page.
  QImage bitmap(image.size(), QImage::Format_RGB32);
  bitmap.fill(Qt::white);
  {
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, image);
  }
  return bitmap.save(targetFile, "BMP") ? 1 : 0;
}

}  // namespace qx::utils::pixconv

/*
 * Turns file bytes into picture objects and reports their size in HIMETRIC units. loadPictureFile
 * resolves the path and hands the whole content to loadPictureData, which recognises the format
 * and calls one of two factories; these give null for an empty picture. An object holds either
 * pixels or a recorded drawing, and its type decides which one the size and image methods use.
 */
#include "utils/files/StdPicture.h"

#include "utils/files/FilePathForms.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace qx::utils {
namespace {

// An inch is 2540 hundredths of a millimetre, so 32 pixels give 846.67, rounded to 847.
constexpr double kHimetricPerPixel = 2540.0 / 96.0;

qint32 himetric(int pixels) { return qint32(std::lround(pixels * kHimetricPerPixel)); }

// The first bytes of a file written by QPicture::save.
bool isMetafileData(const QByteArray& data) { return data.startsWith("QPIC"); }

}  // namespace

StdPicture::StdPicture(PictureType type) : m_type(type) {}

qx::com::Ptr<StdPicture> StdPicture::fromImage(const QImage& image, PictureType type) {
  if (image.isNull()) return {};
  qx::com::Ptr<StdPicture> p(new StdPicture(type));
  p->m_image = image;
  return p;
}

qx::com::Ptr<StdPicture> StdPicture::fromMetafile(const QPicture& picture) {
  if (picture.isNull()) return {};
  qx::com::Ptr<StdPicture> p(new StdPicture(PICTYPE_ENHMETAFILE));
  p->m_picture = picture;
  return p;
}

QSize StdPicture::pixelSize() const {
  return m_type == PICTYPE_ENHMETAFILE ? m_picture.boundingRect().size() : m_image.size();
}

qint32 StdPicture::Width() const { return himetric(pixelSize().width()); }

qint32 StdPicture::Height() const { return himetric(pixelSize().height()); }

QImage StdPicture::image() const {
  if (m_type != PICTYPE_ENHMETAFILE) return m_image;
  const QRect bounds = m_picture.boundingRect();
  if (bounds.isEmpty()) return QImage();
  QImage rendered(bounds.size(), QImage::Format_ARGB32_Premultiplied);
  rendered.fill(Qt::transparent);
  QPainter painter(&rendered);
  // The drawing's bounds need not start at the origin: a top left corner of (10, 5) is moved to
  // (0, 0), or part would be cut off.
  painter.translate(-bounds.topLeft());
  painter.drawPicture(0, 0, m_picture);
  return rendered;
}

qx::com::Ptr<StdPicture> loadPictureFile(const QString& fileName) {
  const QString path = existingDiskPath(fileName);
  if (path.isEmpty()) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return loadPictureData(file.readAll());
}

qx::com::Ptr<StdPicture> loadPictureData(const QByteArray& data) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  if (reader.canRead()) {
    const QByteArray format = reader.format().toLower();
    if (format == "bmp" || format == "gif" || format == "jpeg" || format == "jpg")
      return StdPicture::fromImage(reader.read());
    if (format == "ico" || format == "cur") return StdPicture::fromImage(reader.read(), StdPicture::PICTYPE_ICON);
    // A readable format not listed above, such as PNG, gives null without being tried as a
    // metafile.
    return {};
  }
  if (isMetafileData(data)) {
    QPicture picture;
    // Probing for an image may have moved the read position; the drawing must load from its first
    // byte.
    buffer.seek(0);
    if (picture.load(&buffer)) return StdPicture::fromMetafile(picture);
  }
  return {};
}

}  // namespace qx::utils

#pragma once
// Picture objects (the OLE picture of the callers: Type, Width and Height in HIMETRIC) and
// the platform's picture loader, which reads BMP, ICO, CUR, GIF and JPEG files as bitmaps
// or icons, and metafile files (the recorded-drawing format of SvgCommands.h) as enhanced
// metafiles. Other formats (PNG and SVG among them) are not pictures to this loader.
#include "platform/com/Object.h"

#include <QByteArray>
#include <QImage>
#include <QPicture>
#include <QSize>
#include <QString>

namespace qx::utils {

class StdPicture : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint16 Type READ Type)
  Q_PROPERTY(qint32 Width READ Width)
  Q_PROPERTY(qint32 Height READ Height)
  // The pixels, as image collections (the command bars' icons) take a picture.
  Q_PROPERTY(QImage Image READ image)

 public:
  enum PictureType : qint16 { PICTYPE_BITMAP = 1, PICTYPE_ICON = 3, PICTYPE_ENHMETAFILE = 4 };

  static qx::com::Ptr<StdPicture> fromImage(const QImage& image, PictureType type = PICTYPE_BITMAP);
  static qx::com::Ptr<StdPicture> fromMetafile(const QPicture& picture);

  qint16 Type() const { return m_type; }
  // The size in HIMETRIC units (hundredths of a millimetre) at 96 pixels per inch.
  qint32 Width() const;
  qint32 Height() const;

  QSize pixelSize() const;
  // Bitmaps and icons: their pixels. Metafiles: the drawing rendered at its own size.
  QImage image() const;
  // Metafiles: the recorded drawing; empty for bitmaps and icons.
  QPicture picture() const { return m_picture; }

 private:
  explicit StdPicture(PictureType type);

  qint16 m_type;
  QImage m_image;
  QPicture m_picture;
};

// The loader: the picture in the file, or null when the file is missing or holds no picture
// of a kind it reads. Both separators are accepted.
qx::com::Ptr<StdPicture> loadPictureFile(const QString& fileName);
// The same for a file image held in memory.
qx::com::Ptr<StdPicture> loadPictureData(const QByteArray& data);

}  // namespace qx::utils

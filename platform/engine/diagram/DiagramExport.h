#pragma once
// The diagram as pictures: PNG, JPEG and BMP images of an area at a given pixel size, SVG
// documents (drawn with QSvgGenerator, one group element per symbol), pictures in our
// recorded-picture format (a QPicture file, and a metafile handle of the gfx layer), all
// drawn by DiagramPainter. Failures answer engine result codes and leave no partial file.
#include "platform/engine/diagram/DiagramPainter.h"
#include "platform/engine/ImfCodes.h"

#include <QRect>
#include <QSize>
#include <QString>

namespace qx::engine {

class DiagramExport {
 public:
  DiagramExport(const DiagramDocument& document, const Metamodel& metamodel) : document_(document), painter_(metamodel) {}

  // Draws for paper: layers not printed are left out too (hidden ones always are).
  void forPaper() { painter_.setPurpose(ShownSymbols::Purpose::Print); }

  // Images larger than this many pixels answer IME_BITMAPTOOBIG.
  static constexpr qint64 kMaxPixels = 4'194'304;

  // The extent of the drawing in engine units (labels included); (0, 0, 0, 0) when empty.
  QRect extent() const { return painter_.extent(document_); }

  // The area drawn into an image of width x height pixels; format "BMP", "PNG" or "JPEG"
  // (from the file name's extension when empty). An empty diagram gives a 1 x 1 image.
  qint32 writeImage(const QString& file, const QRect& area, const QSize& size, QByteArray format = {}) const;
  // The whole diagram with a margin, scaled by percent.
  qint32 writeImage(const QString& file, qint32 percent = 100, QByteArray format = {}) const;
  // SVG of the whole diagram in engine units; one <g class="qx-symbol"> per symbol carrying
  // its id, handle and type. A symbol of a type the metamodel lacks is marked with the
  // attribute qxerror (the error marks callers look for).
  qint32 writeSvg(const QString& file) const;
  QByteArray svg() const;
  // The diagram recorded as a QPicture file, scaled by percent.
  qint32 writePicture(const QString& file, qint32 percent = 100) const;
  // The bytes of that file at 100 % (what the file store keeps as the diagram's picture).
  QByteArray pictureData() const;
  // The diagram as a metafile handle of the gfx layer, with its extent in HIMETRIC units.
  qint32 metafile(qint32* handle, qint32* widthHimetric, qint32* heightHimetric) const;

  // The area with a margin of 20 units around the drawing.
  QRect pageArea() const;
  // Draws the area into the target rectangle of a painter.
  void render(QPainter& painter, const QRectF& target, const QRect& area) const;

 private:
  const DiagramDocument& document_;
  DiagramPainter painter_;
};

// Makes every diagram save store the diagram's picture (DiagramPicture.h), drawn as
// pictureData() draws it. Done when this library is loaded; a program that links nothing else
// of it calls this so that it is loaded. Processes without a GUI application store no picture
// (text cannot be laid out there).
void installDiagramPictures();

}  // namespace qx::engine

/*
 * Draws a diagram through one DiagramPainter into image files, SVG text, recorded pictures and a
 * metafile. Images, pictures and metafiles share render, which maps an area of the diagram onto a
 * target rectangle; svg paints symbol by symbol instead, to wrap each in its own group. The file
 * writers all end in writeAll, which reports success only once the file is committed. At load time
 * the library also registers a renderer that supplies pictureData for diagram saves.
 */
#include "platform/engine/diagram/DiagramExport.h"

#include "platform/gfx/Metafile.h"
#include "platform/engine/DiagramPicture.h"
#include "platform/engine/Metamodel.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QSaveFile>
#include <QSvgGenerator>

namespace qx::engine {

namespace {

// A format given by the caller wins over the file name and is put in upper case, since writeImage
// compares it with "JPEG". An unknown or missing extension means PNG.
QByteArray formatFor(const QString& file, QByteArray format) {
  if (!format.isEmpty()) return format.toUpper();
  const QString ext = QFileInfo(file).suffix().toLower();
  if (ext == QLatin1String("bmp")) return "BMP";
  if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return "JPEG";
  return "PNG";
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves an existing file as it was.
qint32 writeAll(const QString& file, const std::function<bool(QIODevice&)>& write) {
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return IME_UNABLETOWRITEOUTPUT;
  if (!write(out)) {
    out.cancelWriting();
    return IME_UNABLETOWRITEOUTPUT;
  }
  return out.commit() ? IME_OK : IME_UNABLETOWRITEOUTPUT;
}

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

}  // namespace

QRect DiagramExport::pageArea() const {
  const QRect e = extent();
  // An empty extent must not be widened: it would become a 40 x 40 area and callers could no
  // longer tell that there is nothing to draw. An extent of 100 x 50 at (0, 0) becomes 140 x 90 at
  // (-20, -20).
  return e.isEmpty() ? QRect() : e.adjusted(-20, -20, 20, 20);
}

void DiagramExport::render(QPainter& p, const QRectF& target, const QRect& area) const {
  // This also keeps the scale below from dividing by zero.
  if (area.isEmpty()) return;
  p.save();
  // The clip is set before the transforms, so it is in target coordinates. The transforms act on a
  // point in reverse order: the area's corner moves to the origin, is scaled, then moves to the
  // target's corner.
  p.setClipRect(target);
  p.translate(target.topLeft());
  p.scale(target.width() / area.width(), target.height() / area.height());
  p.translate(-area.topLeft());
  painter_.paintDiagram(p, document_);
  p.restore();
}

qint32 DiagramExport::writeImage(const QString& file, const QRect& area, const QSize& size, QByteArray format) const {
  if (size.width() <= 0 || size.height() <= 0 || area.width() <= 0 || area.height() <= 0) return IME_INVALIDVALUE;
  // The product is taken in 64 bits, as two large int sizes could overflow, and tested before the
  // image is allocated. 2048 x 2048 is exactly the limit and still passes.
  if (qint64(size.width()) * size.height() > kMaxPixels) return IME_BITMAPTOOBIG;
  const QByteArray fmt = formatFor(file, format);
  const bool empty = extent().isEmpty();
  QImage image(empty ? QSize(1, 1) : size, QImage::Format_RGB32);
  if (image.isNull()) return IME_BITMAPTOOBIG;
  // A new QImage holds undefined pixels, so the background has to be filled even when nothing is
  // drawn.
  image.fill(Qt::white);
  if (!empty) {
    QPainter p(&image);
    render(p, QRectF(QPointF(0, 0), QSizeF(size)), area);
  }
  return writeAll(file, [&](QIODevice& out) { return image.save(&out, fmt.constData(), fmt == "JPEG" ? 90 : -1); });
}

qint32 DiagramExport::writeImage(const QString& file, qint32 percent, QByteArray format) const {
  if (percent < 10 || percent > 1000) return IME_INVALIDVALUE;
  const QRect area = pageArea();
  // The 1 x 1 area and size are there to pass the range checks of the other overload, which then
  // writes a single white pixel.
  if (area.isEmpty()) return writeImage(file, QRect(0, 0, 1, 1), QSize(1, 1), format);
  const QSize size(std::max(1, area.width() * percent / 100), std::max(1, area.height() * percent / 100));
  return writeImage(file, area, size, format);
}

QByteArray DiagramExport::svg() const {
  const QRect area = pageArea().isEmpty() ? QRect(0, 0, 1, 1) : pageArea();
  QByteArray out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
  // The view box has the same width and height as the document, so one SVG unit is one engine
  // unit.
  out += QStringLiteral("<svg width=\"%1\" height=\"%2\" viewBox=\"%3 %4 %1 %2\" xmlns=\"http://www.w3.org/2000/svg\" "
                        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.2\" baseProfile=\"tiny\">\n")
             .arg(area.width())
             .arg(area.height())
             .arg(area.x())
             .arg(area.y())
             .toUtf8();
  out += "<title>" + escaped(document_.record().item.name).toUtf8() + "</title>\n";
  out += "<rect x=\"" + QByteArray::number(area.x()) + "\" y=\"" + QByteArray::number(area.y()) + "\" width=\"" +
         QByteArray::number(area.width()) + "\" height=\"" + QByteArray::number(area.height()) + "\" fill=\"white\"/>\n";
  // Labels are laid out once for the whole document, and each symbol is handed its own rectangle
  // below, or null if it has none.
  const QHash<qint32, QRectF> labels = painter_.labelLayout(document_);
  const ShownSymbols shown = painter_.shownSymbols(document_);
  for (const DiagramSymbol& s : document_.symbols()) {
    if (!shown.shows(s)) continue;
    // Each symbol is drawn by its own generator, so that its elements can be grouped.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
      QSvgGenerator generator;
      generator.setOutputDevice(&buffer);
      // Size and view box match those of the outer document, so the elements cut out below fit
      // into it without a transform.
      generator.setSize(area.size());
      generator.setViewBox(area);
      generator.setResolution(96);
      QPainter p(&generator);
      p.setRenderHint(QPainter::Antialiasing);
      const auto at = labels.constFind(s.handle);
      painter_.paintSymbol(p, document_, s, at == labels.cend() ? nullptr : &*at);
    }
    const QByteArray drawn = buffer.data();
    // Each generator writes a complete SVG document. Only what lies between its "</defs>" (7
    // characters) and the last "</svg>" is kept; if either is not found, the symbol still gets its
    // group, with an empty body.
    const qsizetype from = drawn.indexOf("</defs>");
    const qsizetype to = drawn.lastIndexOf("</svg>");
    const QByteArray body = from >= 0 && to > from ? drawn.mid(from + 7, to - from - 7).trimmed() : QByteArray();
    const SymbolLook look = painter_.lookOf(s);
    // The name is filled in last, so a "%1" inside it is not taken for a place marker by a later
    // arg.
    QString group = QStringLiteral("<g class=\"qx-symbol\" id=\"qx-%1\" data-qx-handle=\"%2\" data-qx-type=\"%3\" data-qx-name=\"%4\"")
                        .arg(s.ddId())
                        .arg(s.handle)
                        .arg(s.type())
                        .arg(escaped(s.record.item.name));
    if (!look.known) group += QStringLiteral(" qxerror=\"%1\"").arg(escaped(QStringLiteral("Symbol %1 has type %2, which the metamodel does not have.").arg(s.ddId()).arg(s.type())));
    out += group.toUtf8() + ">\n" + body + "\n</g>\n";
  }
  out += "</svg>\n";
  return out;
}

qint32 DiagramExport::writeSvg(const QString& file) const {
  const QByteArray text = svg();
  // Comparing the count with the size makes a short write a failure.
  return writeAll(file, [&](QIODevice& out) { return out.write(text) == text.size(); });
}

qint32 DiagramExport::writePicture(const QString& file, qint32 percent) const {
  if (percent < 10 || percent > 1000) return IME_INVALIDVALUE;
  QPicture picture;
  {
    // The painter lives in its own block because the recording must be ended before the picture is
    // saved. An empty diagram still gives a file, with nothing drawn in it.
    QPainter p(&picture);
    const QRect area = pageArea();
    if (!area.isEmpty()) render(p, QRectF(QPointF(0, 0), QSizeF(area.size()) * percent / 100.0), area);
  }
  return writeAll(file, [&](QIODevice& out) { return picture.save(&out); });
}

QByteArray DiagramExport::pictureData() const {
  QPicture picture;
  {
    QPainter p(&picture);
    const QRect area = pageArea();
    if (!area.isEmpty()) render(p, QRectF(QPointF(0, 0), QSizeF(area.size())), area);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // A failure here answers empty bytes, as there is no result code to return.
  if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer)) return {};
  return bytes;
}

qint32 DiagramExport::metafile(qint32* handle, qint32* widthHimetric, qint32* heightHimetric) const {
  const QRect area = pageArea().isEmpty() ? QRect(0, 0, 1, 1) : pageArea();
  QPicture picture;
  {
    QPainter p(&picture);
    render(p, QRectF(QPointF(0, 0), QSizeF(area.size())), area);
  }
  // The bounds start at (0, 0) because render has already moved the area's corner there.
  const qx::gfx::Handle h = qx::gfx::metafileFromPicture(picture, QRect(QPoint(0, 0), area.size()));
  if (!h) return IME_ERROR;
  if (handle) *handle = qint32(h);
  // HIMETRIC: hundredths of a millimetre, at 96 units to the inch.
  if (widthHimetric) *widthHimetric = qint32(qRound(area.width() * 2540.0 / 96.0));
  // An area 140 units wide gives 3704, and one 90 units high gives 2381.
  if (heightHimetric) *heightHimetric = qint32(qRound(area.height() * 2540.0 / 96.0));
  return IME_OK;
}

namespace {

QByteArray renderPicture(const DiagramDocument& document, const Metamodel& metamodel) {
  // The application is looked up on each call because the renderer is registered while the library
  // loads, when no application object need exist yet.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
  return DiagramExport(document, metamodel).pictureData();
}

// Installed when the library is loaded.
[[maybe_unused]] const bool kPicturesInstalled = (installDiagramPictures(), true);

}  // namespace

// Only the function pointer is set here, so calling this again after the load-time call changes
// nothing.
void installDiagramPictures() { setDiagramPictureRenderer(&renderPicture); }

}  // namespace qx::engine

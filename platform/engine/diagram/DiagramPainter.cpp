/*
 * Paints diagrams through a QPainter and works out where names, pictures and line ends go. For a
 * whole diagram, the label layout and line jumps are computed first over all shown symbols; each
 * symbol is then resolved into a SymbolLook (shape, pens, brush, font, alignment) and drawn as a
 * node or a line with it. Measuring and painting share the same geometry helpers, so a change to a
 * margin, a band or a line's course has to reach both sides. Fonts, pictures and text sizes are
 * kept in caches that const methods fill while painting, and the background picture sits in a
 * function's static variables.
 */
#include "platform/engine/diagram/DiagramPainter.h"

#include "platform/engine/diagram/LineStyles.h"

#include "platform/engine/diagram/DiagramFields.h"
#include "platform/engine/diagram/DiagramDrawing.h"
#include "platform/engine/diagram/DiagramPictures.h"
#include "platform/engine/diagram/SymbolFormat.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/gfx/ShownText.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QScreen>
#include <QImageReader>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QVarLengthArray>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qx::engine {

namespace {

// The lookup ignores case, and an unknown or missing name gives a rectangle, so a caller gets a
// drawable shape whatever the metamodel holds. Two names may share a shape: "ellipse" and "circle"
// both give Circle.
SymbolShape shapeNamed(const QString& name) {
  static const QHash<QString, SymbolShape> shapes = {
      {QStringLiteral("rectangle"), SymbolShape::Rectangle}, {QStringLiteral("roundedrectangle"), SymbolShape::RoundedRectangle},
      {QStringLiteral("circle"), SymbolShape::Circle},       {QStringLiteral("diamond"), SymbolShape::Diamond},
      {QStringLiteral("document"), SymbolShape::Document},   {QStringLiteral("cylinder"), SymbolShape::Cylinder},
      {QStringLiteral("pool"), SymbolShape::Pool},           {QStringLiteral("lane"), SymbolShape::Lane},
      {QStringLiteral("bracket"), SymbolShape::Bracket},     {QStringLiteral("frame"), SymbolShape::Frame},
      {QStringLiteral("note"), SymbolShape::Note},           {QStringLiteral("table"), SymbolShape::Table},
      {QStringLiteral("component"), SymbolShape::Component}, {QStringLiteral("interface"), SymbolShape::Interface},
      {QStringLiteral("node"), SymbolShape::Node},           {QStringLiteral("line"), SymbolShape::Line},
      // Free drawing objects.
      {QStringLiteral("ellipse"), SymbolShape::Circle},      {QStringLiteral("text"), SymbolShape::Text},
      {QStringLiteral("polygon"), SymbolShape::Polygon},     {QStringLiteral("arc"), SymbolShape::Arc},
      {QStringLiteral("freeline"), SymbolShape::FreeLine},   {QStringLiteral("pictureframe"), SymbolShape::PictureFrame},
  };
  return shapes.value(name.toLower(), SymbolShape::Rectangle);
}

// A symbol has a name font of its own as soon as either a face or a height is set. Flags alone do
// not count: a bold flag with no face and height 0 still falls back to allFont.
const SymbolFont& nameFontOf(const SymbolData& d) {
  return d.nameFont.face.isEmpty() && d.nameFont.height == 0 ? d.allFont : d.nameFont;
}

// The font drawn on the painter's device at the size the screen shows it: point sizes are the
// screen's, and the drawing's scale already carries a printer's or picture's resolution.
QFont fontOnDevice(const QFont& font, const QPainter& p) {
  const QPaintDevice* device = p.device();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal reference = screen ? screen->logicalDotsPerInchY() : 96.0;
  const int dpi = device ? device->logicalDpiY() : 0;
  // The font goes back unchanged when the device reports no resolution, when its resolution is the
  // screen's already, or when the font is sized in pixels, for which Qt reports a point size of
  // -1.
  if (dpi <= 0 || qFuzzyCompare(qreal(dpi), reference) || font.pointSizeF() <= 0) return font;
  QFont scaled = font;
  // Qt turns points into pixels by the device's resolution, so that factor is divided out here.
  // With a reference of 96, a 9 point font on a 1200 dpi printer becomes 0.72 points, which is 12
  // units there, just as 9 points are 12 pixels at 96 dpi.
  scaled.setPointSizeF(font.pointSizeF() * reference / dpi);
  return scaled;
}

// Heights are stored in tenths of a point, so 105 gives 10.5 points; zero or less gives 9. The
// flags are bits that add up: 6 is bold (2) and italic (4) together. An empty face keeps the
// application's own family.
QFont makeFont(const SymbolFont& f) {
  QFont font = QGuiApplication::font();
  if (!f.face.isEmpty()) font.setFamily(f.face);
  font.setPointSizeF(f.height > 0 ? f.height / 10.0 : 9.0);
  font.setBold(f.flags & 2);
  font.setItalic(f.flags & 4);
  font.setUnderline(f.flags & 8);
  font.setStrikeOut(f.flags & 16);
  return font;
}

// Where the ray from the centre of a node toward `outside` leaves the node's outline; the
// centre itself when `outside` lies within.
QPointF exitPoint(SymbolShape shape, const QRectF& r, const QPointF& outside) {
  const QPointF c = r.center();
  const QPointF d = outside - c;
  // Half sizes of at least 0.5 keep the divisions below away from zero for a node without width or
  // height.
  const qreal hw = std::max<qreal>(r.width() / 2, 0.5), hh = std::max<qreal>(r.height() / 2, 0.5);
  const qreal ax = std::abs(d.x()) / hw, ay = std::abs(d.y()) / hh;
  qreal reach;  // the ray's parameter at the outline, in units of d
  // With ax and ay the distances count in half widths and half heights, so each outline becomes a
  // simple equation. For a 100 by 50 node centred on the origin and a point at (200, 50), ax is 4
  // and ay is 2: a rectangle gives 1/4 and the exit (50, 12.5) on its right side, a diamond gives
  // 1/6 and the exit (33.3, 8.3) on its slanted edge.
  switch (shape) {
    case SymbolShape::Circle:
    case SymbolShape::Interface: reach = 1 / std::sqrt(ax * ax + ay * ay); break;
    case SymbolShape::Diamond: reach = 1 / (ax + ay); break;
    default: reach = 1 / std::max(ax, ay); break;
  }
  // A point within the outline gives the centre; one on it (a bend placed on the border) is
  // where the line leaves.
  if (!std::isfinite(reach) || reach > 1) return c;
  return c + d * reach;
}

// The head points at `tip`, and `from` only gives the direction the line comes from. The vector u,
// 10 units long and pointing back along the line, is turned by plus and minus 25 degrees to give
// the two rear corners. Below half a unit there is no dependable direction, so nothing is drawn.
void arrowHead(QPainter& p, const QPointF& tip, const QPointF& from, const SymbolLook& look) {
  const QPointF d = from - tip;
  const qreal length = std::hypot(d.x(), d.y());
  if (length < 0.5) return;
  // Two sides of 10 units, 25 degrees either side of the line.
  constexpr qreal c = 0.906307787, s = 0.422618262, size = 10;
  const QPointF u = d / length * size;
  const QPointF head[3] = {tip, tip + QPointF(u.x() * c - u.y() * s, u.x() * s + u.y() * c),
                           tip + QPointF(u.x() * c + u.y() * s, -u.x() * s + u.y() * c)};
  // The solid pen keeps the outline of the head whole on a dashed or dotted line.
  p.setPen(look.solidPen);
  p.setBrush(look.arrowBrush);
  p.drawPolygon(head, 3);
}

// A name too small to read at the drawing's scale: a bar of its length.
void greekedText(QPainter& p, const QString& text, const QFont& font, const QColor& colour, const QRectF& box) {
  // Points become drawing units at 96 per inch, and a character is taken as 0.55 of the height
  // wide. Ten characters at 9 points give a height of 12 and a bar 66 wide and 6 high, centred in
  // the box and never wider than it.
  const qreal height = font.pointSizeF() * 96.0 / 72.0;
  const qreal width = std::min(box.width(), text.size() * height * 0.55);
  QColor c = colour;
  c.setAlphaF(0.35);
  p.fillRect(QRectF(box.center().x() - width / 2, box.center().y() - height / 4, width, height / 2), c);
}

// Cardinality marks at a line end: a bar for "one", a crow's foot for "many", a ring for
// "zero or ...".
void cardinalityMark(QPainter& p, const QPointF& end, const QPointF& toward, qint32 cardinality) {
  // Codes 1 to 5 have marks; all others draw nothing. 1 is a bar, 2 a bar and a ring, 3 a bar and
  // a crow's foot, 4 a ring and a crow's foot, 5 a crow's foot alone. The caller sets the pen.
  if (cardinality <= 0 || cardinality >= 6) return;
  QLineF axis(end, toward);
  // The axis is divided by its length to get the unit vector, so an end that nearly coincides with
  // the next point gets no mark.
  if (axis.length() < 1) return;
  const QPointF unit = (axis.p2() - axis.p1()) / axis.length();
  const QPointF normal(-unit.y(), unit.x());
  const bool many = cardinality == 3 || cardinality == 4 || cardinality == 5;
  const bool zero = cardinality == 2 || cardinality == 4;
  if (many) {
    // The marks are staggered along the line so that they can stand together: the foot takes the
    // first 12 units from the end, the bar sits at 16 and the ring runs from 19 to 27.
    const QPointF root = end + unit * 12;
    p.drawLine(root, end + normal * 7);
    p.drawLine(root, end - normal * 7);
  }
  if (cardinality == 1 || cardinality == 2 || cardinality == 3) {
    const QPointF bar = end + unit * 16;
    p.drawLine(bar + normal * 7, bar - normal * 7);
  }
  if (zero) {
    const QPointF c = end + unit * 23;
    p.save();
    // The white filling hides the line running under the ring; save and restore keep that brush
    // from reaching what the caller draws next.
    p.setBrush(Qt::white);
    p.drawEllipse(c, 4, 4);
    p.restore();
  }
}

}  // namespace

// Reduces two groups of flag bits to one code: 1, 2, 4, or 0 when none is set. The low bits win
// over the high ones, so 0x1001 gives 1 and not 4. In lookOf, 1 becomes left, 4 becomes right, and
// both 2 and 0 are centred.
qint32 textAlignment(qint32 textFlags) {
  if (textFlags & 1) return 1;
  if (textFlags & 2) return 2;
  if (textFlags & 4) return 4;
  if (textFlags & 0x400) return 1;
  if (textFlags & 0x800) return 2;
  if (textFlags & 0x1000) return 4;
  return 0;
}

// The low four bits choose the dash pattern and the next four the width. A style of 66 is 64 + 2,
// a dotted pen 3 units wide. A width value not listed gives 1 up to 128 and 4 above it.
QPen symbolPen(qint32 penStyle, const QColor& colour) {
  QPen pen(colour);
  switch (penStyle & 15) {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    case 5: pen.setStyle(Qt::NoPen); break;
    default: pen.setStyle(Qt::SolidLine); break;
  }
  switch (penStyle & 240) {
    case 48: pen.setWidthF(2); break;
    case 64: pen.setWidthF(3); break;
    case 128: pen.setWidthF(4); break;
    default: pen.setWidthF((penStyle & 240) > 128 ? 4 : 1); break;
  }
  return pen;
}

// Gathers everything the painting code needs to know about one symbol's appearance. The order
// matters: type, then chosen depiction, then the symbol's own data, and formatLook last, since it
// replaces or builds on the brush and nameInside set before it. A symbol whose type the metamodel
// lacks still gets a look, with `known` false, and is drawn as a line if its data says so.
SymbolLook DiagramPainter::lookOf(const DiagramSymbol& s) const {
  SymbolLook look;
  const MetaType* t = metamodel_.type(kSymbolClass, s.type());
  look.known = t != nullptr;
  if (t) {
    look.shape = t->isLine ? SymbolShape::Line : shapeNamed(t->drawing.shape);
    look.marker = t->drawing.marker;
    look.nameInside = t->drawing.nameInside;
    // A depiction of its type chosen for the symbol gives it that shape.
    if (const MetaDepiction* chosen = drawing::depictionOf(metamodel_, s); chosen && !t->isLine)
      look.shape = shapeNamed(chosen->shape);
  } else if (s.isLine()) {
    look.shape = SymbolShape::Line;
  }
  const SymbolData& d = s.data;
  look.pen = symbolPen(d.penStyle, d.pen.enabled ? storeColour(d.pen.value) : QColor(Qt::black));
  look.pen.setJoinStyle(Qt::MiterJoin);
  // Copied after colour, width and join are set, so that it differs from the main pen in its dash
  // style only. Arrowheads, cardinality marks and the envelope are drawn with it.
  look.solidPen = look.pen;
  look.solidPen.setStyle(Qt::SolidLine);
  // A "triangle" marker makes a hollow arrowhead by filling it white; other heads are filled with
  // the line's colour.
  look.arrowBrush = look.marker == QLatin1String("triangle") ? QBrush(Qt::white) : QBrush(look.pen.color());
  if (look.shape == SymbolShape::Line) look.brush = Qt::NoBrush;
  else look.brush = QBrush(d.fill.enabled ? storeColour(d.fill.value) : QColor(Qt::white));
  const SymbolFont& f = nameFontOf(d);
  // The key holds each SymbolFont field that makeFont reads. If makeFont comes to use another
  // field, it has to go into the key as well, or two different fonts would share one entry.
  const QString key = f.face + QLatin1Char('|') + QString::number(f.height) + QLatin1Char('|') + QString::number(f.flags);
  auto font = fonts_.constFind(key);
  if (font == fonts_.cend()) font = fonts_.insert(key, makeFont(f));
  look.font = *font;
  look.textColour = d.font.enabled ? storeColour(d.font.value) : QColor(Qt::black);
  // Alignment and direction in the engine's text flags (textAlignment, textDirection); left
  // and right stay where they are in a right-to-left text.
  const qint32 align = textAlignment(d.textStyle);
  look.textAlign = align == 1   ? Qt::AlignLeft | Qt::AlignAbsolute
                   : align == 4 ? Qt::AlignRight | Qt::AlignAbsolute
                                : Qt::Alignment(Qt::AlignHCenter);
  // Only the low two bits count: 3 leaves the direction to the text itself, 2 is right to left, 0
  // and 1 are left to right.
  look.textDirection = (d.textDirection & 3) == 3   ? Qt::LayoutDirectionAuto
                       : (d.textDirection & 3) == 2 ? Qt::RightToLeft
                                                    : Qt::LeftToRight;
  formatLook(s, look);
  return look;
}

// ---- the symbol's format beyond its drawing data (SymbolFormat.h) ---------------------------

void DiagramPainter::formatLook(const DiagramSymbol& s, SymbolLook& look) {
  // Symbols without extra fields keep the look they have. Fill, rotation, mirroring and label
  // place are read for shapes only, because they mean nothing for a line's course.
  if (s.fields.isEmpty()) return;
  if (look.shape != SymbolShape::Line) {
    switch (fillKindOf(s)) {
      case FillKind::None: look.brush = Qt::NoBrush; break;
      case FillKind::Gradient: {
        bool number = false;
        const qint32 second = s.fields.value(kFmtFldFillColour2).toInt(&number);
        // In object bounding mode the coordinates run from 0 to 1 over whatever is being filled,
        // so (0, 0) to (0, 1) is top to bottom for a node of any size. The gradient starts from
        // the fill colour lookOf has already put in the brush, and ends in white when the second
        // colour is missing or not a number.
        QLinearGradient gradient(0, 0, 0, 1);
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        gradient.setColorAt(0, look.brush.color());
        gradient.setColorAt(1, storeColour(number ? second : 0xFFFFFF));
        look.brush = QBrush(gradient);
        break;
      }
      case FillKind::Solid: break;
    }
    const qint32 rotation = s.fields.value(kFmtFldRotation).toInt();
    // Only quarter turns are accepted, which shapeTransform relies on when it swaps the sides. A
    // value such as 45 or -90 counts as no rotation.
    look.rotation = rotation == 90 || rotation == 180 || rotation == 270 ? rotation : 0;
    const QString flip = s.fields.value(kFmtFldFlip);
    look.flipH = flip.contains(u'h');
    look.flipV = flip.contains(u'v');
    // An explicit place also overrides the type's nameInside, so that the code choosing between
    // centred and top-aligned text follows the symbol's format. It makes hasFreeLabel false too,
    // which keeps the automatic layout from moving the name.
    if (const LabelPlace place = labelPlaceOf(s); place != LabelPlace::Default) {
      look.labelPlace = qint32(place);
      look.nameInside = place == LabelPlace::Inside;
    }
  }
  look.shadow = s.fields.value(kFmtFldShadow) == u"1";
}

// Returns the room offered to the text, not the text's own size. For a box of 100 by 50 at the
// origin, Below gives a band from x = -20, y = 53, 140 wide and 34 high; Right gives x = 103, y =
// 0, 120 wide and 50 high. Inside, like any other value, gives the box less 4 units on each side.
QRectF DiagramPainter::placedLabel(const QRectF& box, const SymbolLook& look) {
  constexpr qreal gap = 3, band = 34, side = 120;
  switch (LabelPlace(look.labelPlace)) {
    case LabelPlace::Above: return QRectF(box.left() - 20, box.top() - gap - band, box.width() + 40, band);
    case LabelPlace::Below: return QRectF(box.left() - 20, box.bottom() + gap, box.width() + 40, band);
    case LabelPlace::Left: return QRectF(box.left() - gap - side, box.top(), side, box.height());
    case LabelPlace::Right: return QRectF(box.right() + gap, box.top(), side, box.height());
    default: return box.adjusted(4, 4, -4, -4);
  }
}

QImage DiagramPainter::backgroundPicture(const QString& field) {
  // One picture is kept: a diagram's window paints its background often.
  static QString lastField;
  static QImage lastImage;
  if (field == lastField) return lastImage;
  // A field that is too long or cannot be decoded ends as a null image, and that result is kept
  // too, so a broken picture is not decoded again at every repaint.
  const QByteArray data = QByteArray::fromBase64(field.toLatin1());
  QImage image;
  if (!data.isEmpty() && data.size() <= kMaxBackgroundBytes) {
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer, "png");
    // The limit is in megabytes of decoded image, which a small PNG can far exceed. Qt's setter is
    // static and so holds for the whole process; decodePicture sets the same value, and the two
    // should stay equal.
    reader.setAllocationLimit(64);
    image = reader.read();
  }
  lastField = field;
  lastImage = image;
  return image;
}

// A background colour wins over a picture: once the colour field holds a number, the picture is
// not looked at. Without either, the painter is left untouched.
void DiagramPainter::paintBackground(QPainter& p, const QRectF& rect, const DiagramDocument& document) {
  const QMap<qint32, QString>& fields = document.fields();
  bool number = false;
  const qint32 colour = fields.value(kFmtFldBackgroundColour).toInt(&number);
  if (number) {
    p.fillRect(rect, storeColour(colour));
    return;
  }
  const QString picture = fields.value(kFmtFldBackgroundPicture);
  if (picture.isEmpty()) return;
  const QImage image = backgroundPicture(picture);
  if (image.isNull() || image.width() < 1 || image.height() < 1) return;
  const QPixmap tile = QPixmap::fromImage(image);
  // Fixes the tiles to the drawing's origin rather than to the rectangle being painted, so that
  // parts painted at different times join without a seam. With a tile 50 wide and a left edge at
  // -30, fmod gives -30, and adding 50 makes the offset 20, as drawTiledPixmap starts inside the
  // tile.
  const QPointF offset(std::fmod(rect.left(), image.width()), std::fmod(rect.top(), image.height()));
  p.drawTiledPixmap(rect, tile, QPointF(offset.x() < 0 ? offset.x() + image.width() : offset.x(),
                                         offset.y() < 0 ? offset.y() + image.height() : offset.y()));
}

// Sets the painter to draw the node's shape turned and mirrored about its centre; the rect to
// draw it in (its sides swapped when turned a quarter).
QRectF DiagramPainter::shapeTransform(QPainter& p, const QRectF& box, const SymbolLook& look) {
  // The painter's transform is changed and not put back; the caller saves it before and restores
  // it after. Without rotation or mirroring nothing is touched.
  if (!look.rotation && !look.flipH && !look.flipV) return box;
  const QPointF c = box.center();
  // The painter applies these steps to a point in reverse: to the centre, mirror, turn, and back.
  // Mirroring is therefore along the shape's own axes, before it is turned.
  p.translate(c);
  p.rotate(look.rotation);
  p.scale(look.flipH ? -1 : 1, look.flipV ? -1 : 1);
  p.translate(-c);
  if (look.rotation % 180 == 0) return box;
  // A box of 100 by 40 turned by 90 degrees is drawn in a rectangle of 40 by 100 about the same
  // centre, which the rotation then lays exactly over the box.
  QRectF turned(0, 0, box.height(), box.width());
  turned.moveCenter(c);
  return turned;
}

// A simplified closed outline, used for shadows and for drawing the diamond. Shapes without a case
// of their own are reduced to their rectangle, and Line gives an empty path.
QPainterPath DiagramPainter::outline(SymbolShape shape, const QRectF& r) {
  QPainterPath path;
  switch (shape) {
    case SymbolShape::Circle:
    case SymbolShape::Interface: path.addEllipse(r); break;
    case SymbolShape::RoundedRectangle: path.addRoundedRect(r, 10, 10); break;
    case SymbolShape::Diamond:
      path.addPolygon(QPolygonF{QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                                QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())});
      path.closeSubpath();
      break;
    case SymbolShape::Line: break;
    default: path.addRect(r); break;
  }
  return path;
}

QRectF DiagramPainter::labelRect(const DiagramSymbol& s, const SymbolLook& look) const {
  // Places are tried in order of strength: one chosen in the symbol's format comes first, but
  // pools and lanes ignore it because their name belongs in the band at the side.
  if (look.labelPlace && !s.isLine() && look.shape != SymbolShape::Pool && look.shape != SymbolShape::Lane)
    return placedLabel(symbolRect(s.data), look);
  QRectF r = nameRect(s, look.nameInside);
  if (look.shape == SymbolShape::Pool || look.shape == SymbolShape::Lane) {
    // Pools and lanes carry their name in a band down their left side.
    const QRectF box = symbolRect(s.data);
    // The width of 28 has to match the dividing line paintNode draws for pools and lanes.
    return QRectF(box.left(), box.top(), 28, box.height());
  }
  if (look.shape == SymbolShape::Frame || look.shape == SymbolShape::Table)
    r = QRectF(symbolRect(s.data)).adjusted(4, 2, -4, 0).intersected(QRectF(r.left(), r.top(), r.width(), 22));
  return r;
}

// Lays a name out ahead of painting, so that repeated paints skip the line breaking. The layout
// holds for the font passed in; the painter has to have that font set when the text is drawn, or
// Qt lays it out again. The width is kept at 10 or more.
QStaticText DiagramPainter::nameText(const QString& name, const QFont& font, qreal width, Qt::Alignment align,
                                     Qt::LayoutDirection direction) {
  // Names come from other people's files: never rich text (an image tag would open a file).
  QStaticText text(qx::gfx::shownText(name));
  text.setTextFormat(Qt::PlainText);
  QTextOption option(align);
  option.setTextDirection(direction);
  option.setWrapMode(QTextOption::WordWrap);
  text.setTextOption(option);
  text.setTextWidth(std::max<qreal>(width, 10));
  text.prepare(QTransform(), font);
  return text;
}

// The box number a node carries (Number Boxes), small in its top-left corner.
void DiagramPainter::paintBoxNumber(QPainter& p, const DiagramSymbol& s, const SymbolLook& look, const QRectF& r) const {
  const QString number = s.fields.value(kBoxNumberField);
  if (number.isEmpty() || r.width() < 20 || r.height() < 14) return;
  QFont font = look.font;
  // The number is set at 80 percent of the name's size but not below 6 points: 9 points give 7.2,
  // while 7 points would give 5.6 and are raised to 6.
  font.setPointSizeF(std::max<qreal>(6, font.pointSizeF() * 0.8));
  p.save();
  p.setFont(fontOnDevice(font, p));
  p.setPen(look.textColour);
  p.drawText(r.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, number);
  p.restore();
}

// Paints in layers: shadow, shape and its marker, pictures, box number, and the name on top.
// `name` is an optional text already laid out; without it the name is laid out here. `detail` is
// the drawing's scale, used to judge whether the name can be read, and `labelAt`, if given,
// replaces the label rectangle worked out from the symbol.
void DiagramPainter::paintNode(QPainter& p, const DiagramSymbol& s, const SymbolLook& look, const QStaticText* name,
                               qreal detail, const QRectF* labelAt) const {
  const QRectF box = symbolRect(s.data);
  p.save();
  const QRectF r = shapeTransform(p, box, look);
  if (look.shadow) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    const QTransform back = p.transform();
    // Multiplying the offset in front of the current transform measures it in drawing units, so
    // the shadow grows with the zoom. The old transform is set again before the shape is drawn, or
    // the shape would be shifted as well.
    p.setTransform(QTransform::fromTranslate(4, 4) * back);
    p.drawPath(outline(look.shape == SymbolShape::Line ? SymbolShape::Rectangle : look.shape, r));
    p.setTransform(back);
  }
  p.setPen(look.pen);
  p.setBrush(look.brush);
  switch (look.shape) {
    case SymbolShape::Circle:
      p.drawEllipse(r);
      if (look.marker == QLatin1String("double")) p.drawEllipse(r.adjusted(3, 3, -3, -3));
      break;
    case SymbolShape::Interface: p.drawEllipse(r); break;
    case SymbolShape::RoundedRectangle:
      p.drawRoundedRect(r, 10, 10);
      if (look.marker == QLatin1String("+")) {
        const QRectF box(r.center().x() - 7, r.bottom() - 16, 14, 14);
        p.drawRect(box);
        p.drawLine(QPointF(box.center().x(), box.top() + 3), QPointF(box.center().x(), box.bottom() - 3));
        p.drawLine(QPointF(box.left() + 3, box.center().y()), QPointF(box.right() - 3, box.center().y()));
      }
      break;
    case SymbolShape::Diamond: {
      p.drawPath(outline(look.shape, r));
      const QPointF c = r.center();
      // A sixth of the shorter side keeps the markers inside the slanted edges. In a diamond of 60
      // by 60, k is 10: the X reaches to (10, 10), where the edge lies at x + y = 30, and the ring
      // has a radius of 13.
      const qreal k = std::min(r.width(), r.height()) / 6;
      if (look.marker == QLatin1String("X")) {
        p.drawLine(c + QPointF(-k, -k), c + QPointF(k, k));
        p.drawLine(c + QPointF(-k, k), c + QPointF(k, -k));
      } else if (look.marker == QLatin1String("+")) {
        p.drawLine(c + QPointF(0, -k * 1.4), c + QPointF(0, k * 1.4));
        p.drawLine(c + QPointF(-k * 1.4, 0), c + QPointF(k * 1.4, 0));
      } else if (look.marker == QLatin1String("O")) {
        p.drawEllipse(c, k * 1.3, k * 1.3);
      } else if (look.marker == QLatin1String("pentagon")) {
        QPolygonF pent;
        for (int i = 0; i < 5; ++i) {
          // Starting at -90 degrees puts the first corner at the top, as y grows downward.
          const qreal a = qDegreesToRadians(-90.0 + 72.0 * i);
          pent << c + QPointF(std::cos(a), std::sin(a)) * k * 1.4;
        }
        p.drawPolygon(pent);
      }
      break;
    }
    case SymbolShape::Document: {
      const qreal fold = std::min(r.width(), r.height()) / 4;
      p.drawPolygon(QPolygonF{r.topLeft(), QPointF(r.right() - fold, r.top()), QPointF(r.right(), r.top() + fold),
                              r.bottomRight(), r.bottomLeft()});
      p.drawPolyline(QPolygonF{QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold),
                               QPointF(r.right(), r.top() + fold)});
      break;
    }
    case SymbolShape::Cylinder: {
      // The height of the elliptic ends: a quarter of the node's height, at most 14. The body
      // starts and ends half of it from the top and bottom.
      const qreal e = std::min(r.height() / 4, 14.0);
      QPainterPath body;
      body.moveTo(r.left(), r.top() + e / 2);
      body.lineTo(r.left(), r.bottom() - e / 2);
      // Qt's angles run anticlockwise from the right. This arc goes from the left side through the
      // bottom to the right, and the one below goes from the right over the top back to the left,
      // closing the body. The whole ellipse drawn afterwards adds the front rim of the lid.
      body.arcTo(QRectF(r.left(), r.bottom() - e, r.width(), e), 180, 180);
      body.lineTo(r.right(), r.top() + e / 2);
      body.arcTo(QRectF(r.left(), r.top(), r.width(), e), 0, 180);
      p.drawPath(body);
      p.drawEllipse(QRectF(r.left(), r.top(), r.width(), e));
      break;
    }
    case SymbolShape::Pool:
    case SymbolShape::Lane:
      p.drawRect(r);
      p.drawLine(QPointF(r.left() + 28, r.top()), QPointF(r.left() + 28, r.bottom()));
      break;
    case SymbolShape::Bracket:
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(QPolygonF{QPointF(r.left() + 12, r.top()), r.topLeft(), r.bottomLeft(), QPointF(r.left() + 12, r.bottom())});
      break;
    case SymbolShape::Frame:
      p.drawRect(r);
      break;
    case SymbolShape::Note: {
      const qreal fold = 14;
      p.drawPolygon(QPolygonF{r.topLeft(), QPointF(r.right() - fold, r.top()), QPointF(r.right(), r.top() + fold),
                              r.bottomRight(), r.bottomLeft()});
      p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
      p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
      break;
    }
    case SymbolShape::Table:
      p.drawRect(r);
      // Just below the 22 unit strip that labelRect keeps for the name of a table.
      p.drawLine(QPointF(r.left(), r.top() + 24), QPointF(r.right(), r.top() + 24));
      break;
    case SymbolShape::Component:
      p.drawRect(r);
      // The two tabs stick out 6 units to the left of the box, and the left margin of 8 in
      // paintedRect makes room for them.
      p.drawRect(QRectF(r.left() - 6, r.top() + 12, 12, 8));
      p.drawRect(QRectF(r.left() - 6, r.top() + 28, 12, 8));
      break;
    case SymbolShape::Node: {
      const qreal d = 10;
      // Front face, top face and right face of a box seen at an angle. The front is drawn 10 units
      // in from the top and the right, so that all three stay inside the symbol's rectangle.
      p.drawRect(r.adjusted(0, d, -d, 0));
      p.drawPolygon(QPolygonF{QPointF(r.left(), r.top() + d), QPointF(r.left() + d, r.top()), r.topRight(),
                              QPointF(r.right() - d, r.top() + d)});
      p.drawPolygon(QPolygonF{QPointF(r.right() - d, r.top() + d), r.topRight(), QPointF(r.right(), r.bottom() - d),
                              QPointF(r.right() - d, r.bottom())});
      break;
    }
    case SymbolShape::Line:
    case SymbolShape::Rectangle: p.drawRect(r); break;
    // Free drawing objects.
    case SymbolShape::Text: break;  // its text alone
    case SymbolShape::Polygon: {
      QPolygonF hexagon;
      for (int i = 0; i < 6; ++i) {
        const qreal a = qDegreesToRadians(60.0 * i);
        hexagon << r.center() + QPointF(std::cos(a) * r.width() / 2, std::sin(a) * r.height() / 2);
      }
      p.drawPolygon(hexagon);
      break;
    }
    // The rectangle is doubled so that its centre falls on the lower right corner of r. The
    // quarter of the ellipse from 90 to 180 degrees then runs from the upper right to the lower
    // left corner of r. Qt counts these angles in sixteenths of a degree.
    case SymbolShape::Arc: p.drawArc(r.adjusted(0, 0, r.width(), r.height()), 90 * 16, 90 * 16); break;
    case SymbolShape::FreeLine: p.drawLine(r.topLeft(), r.bottomRight()); break;
    case SymbolShape::PictureFrame: p.drawRect(r); break;
  }
  // Called while the turn and mirroring still hold. The depiction below is drawn after the
  // restore, so that icon stays upright, as do the box number and the name.
  drawing::paintPicture(p, s);
  p.restore();
  QImage picture;
  const QRectF pictured = depictionRect(s, &picture);
  if (!pictured.isEmpty()) p.drawImage(pictured, picture);
  paintBoxNumber(p, s, look, r);
  const QString text = qx::gfx::shownText(s.record.item.name);
  if (text.isEmpty()) return;
  QRectF label = labelAt ? *labelAt : labelRect(s, look);
  // A name inside the symbol keeps clear of a picture on its left or right edge.
  if (!labelAt && !pictured.isEmpty() && label.intersects(pictured)) {
    if (pictured.center().x() < r.center().x()) label.setLeft(std::max(label.left(), pictured.right() + 4));
    else if (pictured.center().x() > r.center().x()) label.setRight(std::min(label.right(), pictured.left() - 4));
  }
  // Below 4 pixels of text height a bar stands in for the name. A 9 point name is 12 units high:
  // at a scale of 0.3 that is 3.6 and gives a bar, at 0.35 it is 4.2 and is drawn as text.
  if (look.font.pointSizeF() * 96.0 / 72.0 * detail < 4) return greekedText(p, text, look.font, look.textColour, label);
  p.setPen(look.textColour);
  p.setFont(fontOnDevice(look.font, p));
  const Qt::LayoutDirection direction = p.layoutDirection();
  p.setLayoutDirection(look.textDirection);
  // Puts the painter's layout direction back when the function is left, whichever of the returns
  // below is taken.
  struct DirectionBack {
    QPainter& p;
    Qt::LayoutDirection d;
    ~DirectionBack() { p.setLayoutDirection(d); }
  } back{p, direction};
  if (labelAt && hasFreeLabel(s, look)) {
    if (name) p.drawStaticText(label.topLeft(), *name);  // laid out for the label's width
    else p.drawText(label, int(look.textAlign) | Qt::AlignTop | Qt::TextWordWrap, text);
    return;
  }
  if (look.shape == SymbolShape::Pool || look.shape == SymbolShape::Lane) {
    p.save();
    // The name reads from bottom to top: the painter is moved to the middle of the band and
    // turned, and the rectangle is given with its sides swapped so that the text can use the
    // band's full height as its line length.
    p.translate(label.center());
    p.rotate(-90);
    p.drawText(QRectF(-label.height() / 2, -label.width() / 2, label.height(), label.width()), Qt::AlignCenter, text);
    p.restore();
    return;
  }
  if (name) {
    // drawStaticText takes a point and knows nothing of vertical alignment, so the centring is
    // done by hand. Text taller than the label starts at the label's top instead of rising above
    // it.
    const QSizeF size = name->size();
    const qreal top = look.nameInside && look.shape != SymbolShape::Frame && look.shape != SymbolShape::Table
                          ? label.top() + std::max<qreal>(0, (label.height() - size.height()) / 2)
                          : label.top();
    p.drawStaticText(QPointF(label.left() + (label.width() - size.width()) / 2, top), *name);
  } else {
    const int align = (look.nameInside && look.shape != SymbolShape::Frame && look.shape != SymbolShape::Table ? Qt::AlignVCenter
                                                                                                                  : Qt::AlignTop) |
                      int(look.textAlign) | Qt::TextWordWrap;
    p.drawText(label, align, text);
  }
}

namespace {

// Pictures larger than this are not read (a depiction is an icon).
constexpr qint64 kMaxPictureBytes = 8 * 1024 * 1024;
constexpr int kMaxPictureAllocationMb = 64;
constexpr qreal kMaxPictureSide = 32;
constexpr qreal kPictureMargin = 3;

// Empty, oversized and undecodable data all give a null image, which depictionRect takes as no
// picture at all.
QImage decodePicture(const QByteArray& data) {
  if (data.isEmpty() || data.size() > kMaxPictureBytes) return {};
  QBuffer buffer;
  buffer.setData(data);
  QImageReader reader(&buffer);
  reader.setAllocationLimit(kMaxPictureAllocationMb);
  return reader.read();
}

}  // namespace

// Looks for the name among the encyclopedia's files first and on disk second, where only an
// absolute path to an ordinary file is accepted. Failures are remembered like successes, so a
// missing picture costs one search per name for as long as the cache lasts.
QImage DiagramPainter::depictionPicture(const QString& value) const {
  const QString name = value.trimmed();
  if (name.isEmpty()) return {};
  if (const auto it = pictures_.constFind(name); it != pictures_.cend()) return *it;
  QImage image;
  QByteArray data;
  Encyclopedia* ency = EngineState::instance().encyclopedia();
  if (ency && ency->files().read(name, &data)) {
    image = decodePicture(data);
  } else {
    const QFileInfo info(name);
    if (info.isAbsolute() && info.isFile() && info.size() <= kMaxPictureBytes) {
      QFile file(info.filePath());
      // Reads one byte more than allowed: a file that has grown since its size was checked is then
      // refused by decodePicture instead of being decoded from a cut-off copy.
      if (file.open(QIODevice::ReadOnly)) image = decodePicture(file.read(kMaxPictureBytes + 1));
    }
  }
  pictures_.insert(name, image);
  return image;
}

// An empty result means there is nothing to draw, and `picture` is then left as it was. Passing
// null for it asks for the place alone.
QRectF DiagramPainter::depictionRect(const DiagramSymbol& s, QImage* picture) const {
  if (s.isLine()) return {};
  const QString value = s.record.properties.value(QStringLiteral("SymDepiction"));
  if (value.trimmed().isEmpty()) return {};
  const QImage image = depictionPicture(value);
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return {};
  const QRectF box = QRectF(symbolRect(s.data)).adjusted(kPictureMargin, kPictureMargin, -kPictureMargin, -kPictureMargin);
  if (box.width() < 1 || box.height() < 1) return {};
  // Never larger than the icon itself, the box or 32 units; the proportions kept.
  const qreal scale = std::min({1.0, kMaxPictureSide / std::max(image.width(), image.height()),
                                box.width() / image.width(), box.height() / image.height()});
  // An icon of 64 by 48 in a box of 100 by 60 has 94 by 54 units of room inside the margins. The
  // factors are 1, 0.5, 1.47 and 1.125; the smallest, 0.5, gives 32 by 24. An icon of 16 by 16
  // keeps its size, because 1 is among the limits.
  const QSizeF size(image.width() * scale, image.height() * scale);
  const QString edge = s.record.properties.value(QStringLiteral("SymDepictionEdge")).trimmed().toLower();
  const QString align = s.record.properties.value(QStringLiteral("SymDepictionAlign")).trimmed().toLower();
  const bool vertical = edge == u"top" || edge == u"bottom";
  // Along the edge: the centre, or its near (left, top) or far (right, bottom) end.
  const qreal room = vertical ? box.width() - size.width() : box.height() - size.height();
  const qreal along = align == u"left" || align == u"top" || align == u"near"      ? 0
                      : align == u"right" || align == u"bottom" || align == u"far" ? room
                                                                                  : room / 2;
  // Any edge other than right, top or bottom counts as left. In the example above the icon would
  // sit at the left margin with 54 - 24 = 30 units to spare, 15 of them above it when centred.
  QPointF at;
  if (edge == u"right") at = QPointF(box.right() - size.width(), box.top() + along);
  else if (edge == u"top") at = QPointF(box.left() + along, box.top());
  else if (edge == u"bottom") at = QPointF(box.left() + along, box.bottom() - size.height());
  else at = QPointF(box.left(), box.top() + along);
  if (picture) *picture = image;
  return QRectF(at, size);
}

// The line as it is drawn, from its stored points to the borders of its nodes. Painting, jumps,
// label placing and extents all use this result, so they agree on where the line runs. Fewer than
// two points come back as they are, and callers have to allow for that; otherwise at least two
// remain, which the code for arrowheads and labels needs.
QPolygonF DiagramPainter::linePolygon(const DiagramDocument& doc, const DiagramSymbol& line) const {
  QPolygonF points;
  for (const LinePoint& pt : line.points) points << QPointF(pt.x, pt.y);
  if (points.size() < 2) return points;
  // Elbows go in before the ends are clipped, because the clipping aims each end at its
  // neighbouring point, and that has to be the neighbour on the finished route.
  if (lineRouting(line) == LineRouting::Orthogonal) points = withElbows(points);
  // Moves one end to where the ray from the node's centre toward the next point leaves the node's
  // outline. An end with id 0, or whose node is not found, keeps its stored position.
  auto clip = [&](qint32 nodeId, int end, int next) {
    const DiagramSymbol* node = nodeId ? const_cast<DiagramDocument&>(doc).symbolById(nodeId) : nullptr;
    if (!node) return;
    const MetaType* t = metamodel_.type(kSymbolClass, node->type());
    points[end] = exitPoint(t ? shapeNamed(t->drawing.shape) : SymbolShape::Rectangle, symbolRect(node->data), points[next]);
  };
  clip(line.fromSymbol, 0, 1);
  clip(line.toSymbol, int(points.size()) - 1, int(points.size()) - 2);
  // A bend on a node's border makes the end meet it: the empty segment goes, so that the
  // arrowhead keeps its direction.
  for (qsizetype i = points.size() - 1; i > 0 && points.size() > 2; --i)
    if (points[i] == points[i - 1]) points.remove(i == points.size() - 1 ? i - 1 : i);
  return points;
}

// The search is given the finished polygons, so that the jumps lie on the lines as painted and not
// on their stored points.
QHash<qint32, QList<QPointF>> DiagramPainter::lineJumpsOf(const DiagramDocument& doc) const {
  return findLineJumps(doc, [&](const DiagramSymbol& line) { return linePolygon(doc, line); });
}

void DiagramPainter::paintLine(QPainter& p, const DiagramSymbol& s, const QPolygonF& points, const SymbolLook& look,
                               const QStaticText* name, qreal detail, const QRectF* labelAt,
                               const QList<QPointF>* jumps) const {
  if (points.size() < 2) return;
  p.setPen(look.pen);
  p.setBrush(Qt::NoBrush);
  const LineRouting routing = lineRouting(s);
  // A plain polyline is enough for a straight line without jumps; other routings, and any line
  // given jumps, need a path.
  if (routing == LineRouting::Straight && !jumps) p.drawPolyline(points);
  else p.drawPath(linePath(points, routing, jumps ? *jumps : QList<QPointF>()));
  const SymbolData& d = s.data;
  // Each head takes its direction from the point next to the end, so it follows the last segment
  // and not the line as a whole.
  if (d.toArrow) arrowHead(p, points.last(), points[points.size() - 2], look);
  if (d.fromArrow) arrowHead(p, points.first(), points[1], look);
  if (d.fromCardinality || d.toCardinality) {
    p.setPen(look.solidPen);
    cardinalityMark(p, points.first(), points[1], d.fromCardinality);
    cardinalityMark(p, points.last(), points[points.size() - 2], d.toCardinality);
  }
  if (look.marker == QLatin1String("envelope")) {
    // The envelope sits on the middle of the first segment, and its white filling covers the line
    // beneath.
    const QPointF c = (points[0] + points[1]) / 2;
    const QRectF env(c.x() - 8, c.y() - 5, 16, 10);
    p.setPen(look.solidPen);
    p.setBrush(Qt::white);
    p.drawRect(env);
    p.drawPolyline(QPolygonF{env.topLeft(), QPointF(env.center().x(), env.center().y() + 1), env.topRight()});
  }
  const QString text = qx::gfx::shownText(s.record.item.name);
  if (text.isEmpty()) return;
  // The label sits above the middle of the middle segment.
  const int k = int(points.size() - 1) / 2;
  // With 4 points there are 3 segments and k is 1, the middle one; with 3 points k is also 1, the
  // second of two. paintedRect uses the same formula to reserve room for the label.
  const QPointF mid = (points[k] + points[k + 1]) / 2;
  if (look.font.pointSizeF() * 96.0 / 72.0 * detail < 4)
    return greekedText(p, text, look.font, look.textColour, labelAt ? *labelAt : QRectF(mid.x() - 80, mid.y() - 16, 160, 14));
  p.setPen(look.textColour);
  p.setFont(fontOnDevice(look.font, p));
  const Qt::LayoutDirection direction = p.layoutDirection();
  p.setLayoutDirection(look.textDirection);
  struct DirectionBack {
    QPainter& p;
    Qt::LayoutDirection d;
    ~DirectionBack() { p.setLayoutDirection(d); }
  } back{p, direction};
  if (labelAt) {
    if (name) p.drawStaticText(labelAt->topLeft(), *name);  // laid out for the label's width
    else p.drawText(*labelAt, int(look.textAlign) | Qt::AlignTop | Qt::TextWordWrap, text);
  } else if (name) {
    // Without a given place the text is centred on the middle point, with its lower edge 2 units
    // above the line.
    const QSizeF size = name->size();
    p.drawStaticText(QPointF(mid.x() - size.width() / 2, mid.y() - size.height() - 2), *name);
  } else {
    p.drawText(QRectF(mid.x() - 80, mid.y() - 40, 160, 38), int(look.textAlign) | Qt::AlignBottom | Qt::TextWordWrap, text);
  }
}

void DiagramPainter::paintSymbol(QPainter& p, const DiagramDocument& doc, const DiagramSymbol& s, const QRectF* labelAt,
                                 const QList<QPointF>* jumps) const {
  const SymbolLook look = lookOf(s);
  // labelLayout also reports rectangles for names with a fixed place, so that others can avoid
  // them. Those cover the measured text only and are not places to draw in, so such names go back
  // to their own label rectangle.
  if (labelAt && !hasFreeLabel(s, look)) labelAt = nullptr;
  if (s.isLine()) paintLine(p, s, linePolygon(doc, s), look, nullptr, 1, labelAt, jumps);
  else paintNode(p, s, look, nullptr, 1, labelAt);
}

// Labels and jumps depend on the other symbols as well, so they are worked out once for the whole
// diagram before anything is drawn. Symbols are painted in the document's order, later ones over
// earlier ones.
void DiagramPainter::paintDiagram(QPainter& p, const DiagramDocument& doc) const {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QHash<qint32, QRectF> labels = labelLayout(doc);
  const QHash<qint32, QList<QPointF>> jumps = lineJumpsOf(doc);
  const ShownSymbols shown = shownSymbols(doc);
  for (const DiagramSymbol& s : doc.symbols()) {
    if (!shown.shows(s)) continue;
    const auto at = labels.constFind(s.handle);
    const auto hops = jumps.constFind(s.handle);
    // The pointers lead into the two hashes above, which are not changed while the loop runs.
    paintSymbol(p, doc, s, at == labels.cend() ? nullptr : &*at, hops == jumps.cend() ? nullptr : &*hops);
  }
}

// The height of a million units leaves only the width to limit the text. What is measured is the
// shown form of the name, the same as what is painted.
QSizeF DiagramPainter::textSize(const QString& name, const QFont& font, qreal width) {
  return QFontMetricsF(font)
      .boundingRect(QRectF(0, 0, width, 1e6), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, qx::gfx::shownText(name))
      .size();
}

QSizeF DiagramPainter::measuredTextSize(const QString& name, const QFont& font, qreal width) const {
  TextSizeKey key{name, font, width};
  if (const auto known = textSizes_.constFind(key); known != textSizes_.cend()) return *known;
  // The cache is emptied altogether when it is full, which bounds its size without keeping track
  // of use; the sizes are simply measured again.
  if (textSizes_.size() >= 20000) textSizes_.clear();
  const QSizeF size = textSize(name, font, width);
  textSizes_.insert(std::move(key), size);
  return size;
}

// Tells whether the automatic layout may choose the name's place. Both the layout and the painter
// ask here, so a rule added in this function reaches the two of them together. A size set by the
// user counts only when both its width and height are above zero.
bool DiagramPainter::hasFreeLabel(const DiagramSymbol& s, const SymbolLook& look) const {
  if (s.data.nameCx > 0 && s.data.nameCy > 0) return false;  // placed by the user
  if (look.labelPlace) return false;                          // placed by its format
  return s.isLine() || !look.nameInside;
}

namespace {

// The places a label may take, best first.
QList<QRectF> nodeLabelPlaces(const QRectF& box, const QSizeF& size) {
  const qreal gap = 4, w = size.width(), h = size.height();
  const qreal cx = box.center().x() - w / 2, cy = box.center().y() - h / 2;
  QList<QRectF> places{
      QRectF(cx, box.bottom() + gap, w, h),                  // below
      QRectF(box.left(), box.bottom() + gap, w, h),          // below, to the right
      QRectF(box.right() - w, box.bottom() + gap, w, h),     // below, to the left
      QRectF(cx, box.top() - gap - h, w, h),                 // above
      QRectF(box.right() + gap, cy, w, h),                   // right
      QRectF(box.left() - gap - w, cy, w, h),                // left
      QRectF(box.left(), box.top() - gap - h, w, h),         // above, to the right
      QRectF(box.right() - w, box.top() - gap - h, w, h),    // above, to the left
      QRectF(box.right() + gap, box.bottom() + gap, w, h),   // corners
      QRectF(box.left() - gap - w, box.bottom() + gap, w, h),
      QRectF(box.right() + gap, box.top() - gap - h, w, h),
      QRectF(box.left() - gap - w, box.top() - gap - h, w, h),
  };
  // Each step moves one text height and 2 units outward. For a text 14 high the places below start
  // at 4 units from the box and go on at 20, 36 and 52.
  for (int k = 1; k <= 3; ++k) {  // further away
    places << QRectF(cx, box.bottom() + gap + k * (h + 2), w, h) << QRectF(cx, box.top() - gap - h - k * (h + 2), w, h);
  }
  return places;
}

QList<QRectF> lineLabelPlaces(const QPolygonF& points, const QSizeF& size) {
  QList<QRectF> places;
  if (points.size() < 2) return places;
  const qreal gap = 3, w = size.width(), h = size.height();
  // The middle segment first, then the others outward from it.
  const int n = int(points.size()) - 1, middle = n / 2;
  // For 5 points there are 4 segments, the middle is 2, and the order is 2, 1, 3, 0.
  QList<int> order{middle};
  for (int d = 1; d <= n; ++d) {
    if (middle - d >= 0) order << middle - d;
    if (middle + d < n) order << middle + d;
  }
  for (int i : std::as_const(order)) {
    const QPointF a = points[i], b = points[i + 1];
    // Beside a mostly horizontal segment the text goes above and below; beside a steep one it goes
    // right and left. Each of the five positions along the segment gives two places, starting from
    // its middle.
    const bool across = std::abs(b.x() - a.x()) >= std::abs(b.y() - a.y());
    for (qreal t : {0.5, 0.3, 0.7, 0.15, 0.85}) {
      const QPointF m = a + (b - a) * t;
      if (across) {
        places << QRectF(m.x() - w / 2, m.y() - gap - h, w, h) << QRectF(m.x() - w / 2, m.y() + gap, w, h);
      } else {
        places << QRectF(m.x() + gap + 2, m.y() - h / 2, w, h) << QRectF(m.x() - gap - 2 - w, m.y() - h / 2, w, h);
      }
    }
  }
  return places;
}

// Whether the segment runs through the rectangle (Liang-Barsky clipping).
bool segmentMeets(const QRectF& r, const QPointF& a, const QPointF& b) {
  // t0 and t1 bound the part of the segment still inside the sides tested so far. For a square
  // from 0 to 10 and a segment from (-5, 5) to (15, 5), the left side raises t0 to 0.25, the right
  // side lowers t1 to 0.75, and the segment meets the square. Touching an edge counts as meeting
  // it.
  qreal t0 = 0, t1 = 1;
  const qreal dx = b.x() - a.x(), dy = b.y() - a.y();
  const qreal p[] = {-dx, dx, -dy, dy};
  const qreal q[] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this side: it either lies wholly outside it, or the side sets
    // no limit. This also keeps the division below from dividing by zero.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const qreal t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

qreal overlap(const QRectF& a, const QRectF& b) {
  const QRectF i = a.intersected(b);
  // The added 1 makes any real overlap count for something, however thin it is, so only a place
  // that covers nothing scores 0.
  return i.isEmpty() ? 0 : i.width() * i.height() + 1;
}

// Rectangles found by the cells of a coarse grid they cover, so that looking for what a
// place overlaps costs the same on large diagrams as on small ones.
class RectIndex {
 public:
  // The owner's meaning depends on the index: a symbol's handle for texts and boxes, a position in
  // `runs` for segments.
  struct Entry {
    qint32 owner;
    QRectF rect;
  };
  void add(qint32 owner, const QRectF& r) {
    const int at = int(entries_.size());
    entries_.push_back({owner, r});
    forCells(r, [&](quint64 key) { cells_[key].push_back(at); });
  }
  // Calls f for each rectangle that may meet r (once each).
  template <class F>
  void near(const QRectF& r, F&& f) const {
    // A rectangle is listed in each cell it covers, so a search over several cells can come upon
    // it more than once; without this list its overlap would be added repeatedly. Sharing a cell
    // does not mean meeting, so the callers test the geometry themselves.
    QVarLengthArray<int, 32> seen;
    forCells(r, [&](quint64 key) {
      const auto it = cells_.constFind(key);
      if (it == cells_.cend()) return;
      for (int i : *it) {
        if (std::find(seen.begin(), seen.end(), i) != seen.end()) continue;
        seen.push_back(i);
        f(entries_[size_t(i)]);
      }
    });
  }

 private:
  static constexpr qreal kCell = 256;
  template <class F>
  static void forCells(const QRectF& r, F&& f) {
    // floor rather than a plain cast, so that negative coordinates get cells of their own: -1
    // falls in cell -1, where a cast would put it in cell 0 with the positive ones.
    const qint64 x0 = qint64(std::floor(r.left() / kCell)), x1 = qint64(std::floor(r.right() / kCell));
    const qint64 y0 = qint64(std::floor(r.top() / kCell)), y1 = qint64(std::floor(r.bottom() / kCell));
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > 4096) return;  // absurdly large: left out
    // The key holds the column in its upper 32 bits and the row in its lower ones. Going through
    // quint32 keeps the sign of a negative row from spilling into the column.
    for (qint64 x = x0; x <= x1; ++x)
      for (qint64 y = y0; y <= y1; ++y) f((quint64(quint32(x)) << 32) | quint32(y));
  }
  std::vector<Entry> entries_;
  QHash<quint64, std::vector<int>> cells_;
};

}  // namespace

// Works in two passes. The first collects the obstacles: symbols, line segments and names whose
// place is fixed. The second gives each free name the place with the lowest score and adds it to
// the obstacles, so earlier names restrict later ones and nothing placed is moved again. The
// result holds free and fixed names alike, by symbol handle.
QHash<qint32, QRectF> DiagramPainter::labelLayout(const DiagramDocument& doc) const {
  QHash<qint32, QRectF> out;
  RectIndex texts;     // texts in place so far
  RectIndex boxes;     // symbols a free label should not cover
  RectIndex segments;  // the segments of the lines as drawn (owner: index into runs)
  struct Run {
    qint32 handle;
    QPointF a, b;
  };
  std::vector<Run> runs;
  struct Free {
    const DiagramSymbol* symbol;
    SymbolLook look;
  };
  QList<Free> nodes, lines;
  const ShownSymbols shown = shownSymbols(doc);
  for (const DiagramSymbol& s : doc.symbols()) {
    if (!shown.shows(s)) continue;
    const SymbolLook look = lookOf(s);
    const bool container = look.shape == SymbolShape::Pool || look.shape == SymbolShape::Lane ||
                           look.shape == SymbolShape::Frame;
    // Pools, lanes and frames are left out because other symbols stand inside them, and the names
    // of those may well lie over the container.
    if (!s.isLine() && !container) boxes.add(s.handle, symbolRect(s.data));
    if (s.isLine()) {
      const QPolygonF drawn = linePolygon(doc, s);
      for (qsizetype i = 0; i + 1 < drawn.size(); ++i) {
        // Normalized because a line may run left or upward, and the grid's loops need left before
        // right and top before bottom.
        segments.add(qint32(runs.size()), QRectF(drawn[i], drawn[i + 1]).normalized().adjusted(-1, -1, 1, 1));
        runs.push_back({s.handle, drawn[i], drawn[i + 1]});
      }
    }
    const QString& name = s.record.item.name;
    if (name.isEmpty()) continue;
    if (hasFreeLabel(s, look)) {
      (s.isLine() ? lines : nodes) << Free{&s, look};
      continue;
    }
    // A fixed name covers its text, set where the painter sets it.
    const QRectF label = labelRect(s, look);
    QRectF r;
    if (look.shape == SymbolShape::Pool || look.shape == SymbolShape::Lane) {
      // The name is turned along the band, so its unwrapped width becomes the height of the
      // covered strip, at most the height of the band.
      const qreal length = std::min(measuredTextSize(name, look.font, 1e6).width(), label.height());
      r = QRectF(label.left(), label.center().y() - length / 2, label.width(), length);
    } else {
      const QSizeF size = measuredTextSize(name, look.font, label.width());
      const bool top = s.data.nameCx > 0 || look.shape == SymbolShape::Frame || look.shape == SymbolShape::Table;
      r = QRectF(label.center().x() - size.width() / 2,
                 top ? label.top() : label.top() + std::max<qreal>(0, (label.height() - size.height()) / 2), size.width(),
                 size.height())
              .intersected(label);
    }
    // Fixed names go in before any free one is placed, so that free names keep clear of them.
    out.insert(s.handle, r);
    texts.add(s.handle, r);
  }
  auto place = [&](const Free& f, const QList<QRectF>& places) {
    const DiagramSymbol& s = *f.symbol;
    QRectF best;
    qreal bestScore = -1;
    for (const QRectF& r : places) {
      // Lower is better. Covering a text by 10 by 2 units costs 1000 * 21 = 21000, covering a
      // symbol by as much costs 21, and each foreign line through the text costs 400, as much as
      // 399 square units of a symbol. Texts are therefore avoided almost at any price.
      qreal score = 0;
      texts.near(r, [&](const RectIndex::Entry& t) { score += 1000 * overlap(r, t.rect); });
      boxes.near(r, [&](const RectIndex::Entry& b) {
        if (b.owner != s.handle) score += overlap(r, b.rect);
      });
      // A line through a text makes it hard to read: worse than covering a symbol's edge.
      segments.near(r, [&](const RectIndex::Entry& e) {
        const Run& run = runs[size_t(e.owner)];
        if (run.handle != s.handle && segmentMeets(r, run.a, run.b)) score += 400;
      });
      // A negative best score means that no place has been tried yet. The strict comparison lets
      // the earlier, preferred place win a tie, and a score of 0 ends the search.
      if (bestScore < 0 || score < bestScore) {
        best = r;
        bestScore = score;
      }
      if (score == 0) break;
    }
    out.insert(s.handle, best);
    texts.add(s.handle, best);
  };
  // Names of nodes first (they belong next to their symbol), then the names of lines.
  for (const Free& f : std::as_const(nodes)) {
    const QRectF box = symbolRect(f.symbol->data);
    // Narrow nodes still get 120 units, so that a name beside a node 30 wide is not broken at
    // every word.
    const QSizeF size = measuredTextSize(f.symbol->record.item.name, f.look.font, std::max<qreal>(box.width(), 120));
    place(f, nodeLabelPlaces(box, size));
  }
  for (const Free& f : std::as_const(lines)) {
    const QSizeF size = measuredTextSize(f.symbol->record.item.name, f.look.font, 160);
    const QList<QRectF> places = lineLabelPlaces(linePolygon(doc, *f.symbol), size);
    // A line with fewer than two points offers no places; its name is left out of the result, as
    // `place` would otherwise store an empty rectangle for it.
    if (!places.isEmpty()) place(f, places);
  }
  return out;
}

QRectF DiagramPainter::paintedRect(const DiagramDocument& doc, const DiagramSymbol& s) const {
  return paintedRect(s, lookOf(s), s.isLine() ? linePolygon(doc, s) : QPolygonF());
}

// A generous bound of what painting one symbol touches, with look and line points handed in by
// callers that already have them. It knows nothing of free labels placed by labelLayout, whose
// rectangles have to be added separately.
QRectF DiagramPainter::paintedRect(const DiagramSymbol& s, const SymbolLook& look, const QPolygonF& points) const {
  if (s.isLine()) {
    // The 12 units leave room beside the line for arrowheads, the crow's foot with its 7 units to
    // either side, and the width of the pen.
    QRectF r = points.boundingRect().adjusted(-12, -12, 12, 12);
    if (!s.record.item.name.isEmpty() && points.size() >= 2) {
      const int k = int(points.size() - 1) / 2;
      const QPointF mid = (points[k] + points[k + 1]) / 2;
      // Covers the area 160 wide and up to 40 units above the middle point in which paintLine
      // writes a name that has no given place.
      r = r.united(QRectF(mid.x() - 80, mid.y() - 42, 160, 42));
    }
    return r;
  }
  // The margin of 6 on the right and bottom takes in the shadow's offset of 4; without a shadow 2
  // units are enough for the pen.
  QRectF r = QRectF(symbolRect(s.data)).adjusted(-8, -2, look.shadow ? 6 : 2, look.shadow ? 6 : 2);
  if (!s.record.item.name.isEmpty()) r = r.united(labelRect(s, look));
  return r;
}

QRect DiagramPainter::extent(const DiagramDocument& doc) const {
  QRectF r;
  const ShownSymbols shown = shownSymbols(doc);
  for (const DiagramSymbol& s : doc.symbols())
    if (shown.shows(s)) r = r.united(paintedRect(doc, s));
  // Free names can lie well outside their symbols, so their places are joined in as well. Joining
  // with a null rectangle returns the other one, so the empty start does not pull the origin into
  // the result.
  for (const QRectF& label : labelLayout(doc)) r = r.united(label);
  // Rounds outward to whole units, so that no edge is cut off.
  return r.toAlignedRect();
}

}  // namespace qx::engine

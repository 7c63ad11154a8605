#include "platform/engine/diagram/DiagramPainter.h"

#include "platform/engine/diagram/DiagramFields.h"
#include "platform/engine/Metamodel.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QtMath>

namespace qx::engine {

namespace {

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
  };
  return shapes.value(name.toLower(), SymbolShape::Rectangle);
}

const SymbolFont& nameFontOf(const SymbolData& d) {
  return d.nameFont.face.isEmpty() && d.nameFont.height == 0 ? d.allFont : d.nameFont;
}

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
  const qreal hw = std::max<qreal>(r.width() / 2, 0.5), hh = std::max<qreal>(r.height() / 2, 0.5);
  const qreal ax = std::abs(d.x()) / hw, ay = std::abs(d.y()) / hh;
  qreal reach;  // the ray's parameter at the outline, in units of d
  switch (shape) {
    case SymbolShape::Circle:
    case SymbolShape::Interface: reach = 1 / std::sqrt(ax * ax + ay * ay); break;
    case SymbolShape::Diamond: reach = 1 / (ax + ay); break;
    default: reach = 1 / std::max(ax, ay); break;
  }
  if (!std::isfinite(reach) || reach >= 1) return c;
  return c + d * reach;
}

void arrowHead(QPainter& p, const QPointF& tip, const QPointF& from, const SymbolLook& look) {
  const QPointF d = from - tip;
  const qreal length = std::hypot(d.x(), d.y());
  if (length < 0.5) return;
  // Two sides of 10 units, 25 degrees either side of the line.
  constexpr qreal c = 0.906307787, s = 0.422618262, size = 10;
  const QPointF u = d / length * size;
  const QPointF head[3] = {tip, tip + QPointF(u.x() * c - u.y() * s, u.x() * s + u.y() * c),
                           tip + QPointF(u.x() * c + u.y() * s, -u.x() * s + u.y() * c)};
  p.setPen(look.solidPen);
  p.setBrush(look.arrowBrush);
  p.drawPolygon(head, 3);
}

// A name too small to read at the drawing's scale: a bar of its length.
void greekedText(QPainter& p, const QString& text, const QFont& font, const QColor& colour, const QRectF& box) {
  const qreal height = font.pointSizeF() * 96.0 / 72.0;
  const qreal width = std::min(box.width(), text.size() * height * 0.55);
  QColor c = colour;
  c.setAlphaF(0.35);
  p.fillRect(QRectF(box.center().x() - width / 2, box.center().y() - height / 4, width, height / 2), c);
}

// Cardinality marks at a line end: a bar for "one", a crow's foot for "many", a ring for
// "zero or ...".
void cardinalityMark(QPainter& p, const QPointF& end, const QPointF& toward, qint32 cardinality) {
  if (cardinality <= 0 || cardinality >= 6) return;
  QLineF axis(end, toward);
  if (axis.length() < 1) return;
  const QPointF unit = (axis.p2() - axis.p1()) / axis.length();
  const QPointF normal(-unit.y(), unit.x());
  const bool many = cardinality == 3 || cardinality == 4 || cardinality == 5;
  const bool zero = cardinality == 2 || cardinality == 4;
  if (many) {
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
    p.setBrush(Qt::white);
    p.drawEllipse(c, 4, 4);
    p.restore();
  }
}

}  // namespace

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

SymbolLook DiagramPainter::lookOf(const DiagramSymbol& s) const {
  SymbolLook look;
  const MetaType* t = metamodel_.type(kSymbolClass, s.type());
  look.known = t != nullptr;
  if (t) {
    look.shape = t->isLine ? SymbolShape::Line : shapeNamed(t->drawing.shape);
    look.marker = t->drawing.marker;
    look.nameInside = t->drawing.nameInside;
  } else if (s.isLine()) {
    look.shape = SymbolShape::Line;
  }
  const SymbolData& d = s.data;
  look.pen = symbolPen(d.penStyle, d.pen.enabled ? storeColour(d.pen.value) : QColor(Qt::black));
  look.pen.setJoinStyle(Qt::MiterJoin);
  look.solidPen = look.pen;
  look.solidPen.setStyle(Qt::SolidLine);
  look.arrowBrush = look.marker == QLatin1String("triangle") ? QBrush(Qt::white) : QBrush(look.pen.color());
  if (look.shape == SymbolShape::Line) look.brush = Qt::NoBrush;
  else look.brush = QBrush(d.fill.enabled ? storeColour(d.fill.value) : QColor(Qt::white));
  const SymbolFont& f = nameFontOf(d);
  const QString key = f.face + QLatin1Char('|') + QString::number(f.height) + QLatin1Char('|') + QString::number(f.flags);
  auto font = fonts_.constFind(key);
  if (font == fonts_.cend()) font = fonts_.insert(key, makeFont(f));
  look.font = *font;
  look.textColour = d.font.enabled ? storeColour(d.font.value) : QColor(Qt::black);
  return look;
}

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
  QRectF r = nameRect(s, look.nameInside);
  if (look.shape == SymbolShape::Pool || look.shape == SymbolShape::Lane) {
    // Pools and lanes carry their name in a band down their left side.
    const QRectF box = symbolRect(s.data);
    return QRectF(box.left(), box.top(), 28, box.height());
  }
  if (look.shape == SymbolShape::Frame || look.shape == SymbolShape::Table)
    r = QRectF(symbolRect(s.data)).adjusted(4, 2, -4, 0).intersected(QRectF(r.left(), r.top(), r.width(), 22));
  return r;
}

QStaticText DiagramPainter::nameText(const QString& name, const QFont& font, qreal width) {
  QStaticText text(name);
  QTextOption option(Qt::AlignHCenter);
  option.setWrapMode(QTextOption::WordWrap);
  text.setTextOption(option);
  text.setTextWidth(std::max<qreal>(width, 10));
  text.prepare(QTransform(), font);
  return text;
}

void DiagramPainter::paintNode(QPainter& p, const DiagramSymbol& s, const SymbolLook& look, const QStaticText* name,
                               qreal detail) const {
  const QRectF r = symbolRect(s.data);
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
      const qreal e = std::min(r.height() / 4, 14.0);
      QPainterPath body;
      body.moveTo(r.left(), r.top() + e / 2);
      body.lineTo(r.left(), r.bottom() - e / 2);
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
      p.drawLine(QPointF(r.left(), r.top() + 24), QPointF(r.right(), r.top() + 24));
      break;
    case SymbolShape::Component:
      p.drawRect(r);
      p.drawRect(QRectF(r.left() - 6, r.top() + 12, 12, 8));
      p.drawRect(QRectF(r.left() - 6, r.top() + 28, 12, 8));
      break;
    case SymbolShape::Node: {
      const qreal d = 10;
      p.drawRect(r.adjusted(0, d, -d, 0));
      p.drawPolygon(QPolygonF{QPointF(r.left(), r.top() + d), QPointF(r.left() + d, r.top()), r.topRight(),
                              QPointF(r.right() - d, r.top() + d)});
      p.drawPolygon(QPolygonF{QPointF(r.right() - d, r.top() + d), r.topRight(), QPointF(r.right(), r.bottom() - d),
                              QPointF(r.right() - d, r.bottom())});
      break;
    }
    case SymbolShape::Line:
    case SymbolShape::Rectangle: p.drawRect(r); break;
  }
  const QString& text = s.record.item.name;
  if (text.isEmpty()) return;
  const QRectF label = labelRect(s, look);
  if (look.font.pointSizeF() * 96.0 / 72.0 * detail < 4) return greekedText(p, text, look.font, look.textColour, label);
  p.setPen(look.textColour);
  p.setFont(look.font);
  if (look.shape == SymbolShape::Pool || look.shape == SymbolShape::Lane) {
    p.save();
    p.translate(label.center());
    p.rotate(-90);
    p.drawText(QRectF(-label.height() / 2, -label.width() / 2, label.height(), label.width()), Qt::AlignCenter, text);
    p.restore();
    return;
  }
  if (name) {
    const QSizeF size = name->size();
    const qreal top = look.nameInside && look.shape != SymbolShape::Frame && look.shape != SymbolShape::Table
                          ? label.top() + std::max<qreal>(0, (label.height() - size.height()) / 2)
                          : label.top();
    p.drawStaticText(QPointF(label.left() + (label.width() - size.width()) / 2, top), *name);
  } else {
    const int align = (look.nameInside && look.shape != SymbolShape::Frame && look.shape != SymbolShape::Table ? Qt::AlignVCenter
                                                                                                                  : Qt::AlignTop) |
                      Qt::AlignHCenter | Qt::TextWordWrap;
    p.drawText(label, align, text);
  }
}

QPolygonF DiagramPainter::linePolygon(const DiagramDocument& doc, const DiagramSymbol& line) const {
  QPolygonF points;
  for (const LinePoint& pt : line.points) points << QPointF(pt.x, pt.y);
  if (points.size() < 2) return points;
  auto clip = [&](qint32 nodeId, int end, int next) {
    const DiagramSymbol* node = nodeId ? const_cast<DiagramDocument&>(doc).symbolById(nodeId) : nullptr;
    if (!node) return;
    const MetaType* t = metamodel_.type(kSymbolClass, node->type());
    points[end] = exitPoint(t ? shapeNamed(t->drawing.shape) : SymbolShape::Rectangle, symbolRect(node->data), points[next]);
  };
  clip(line.fromSymbol, 0, 1);
  clip(line.toSymbol, int(points.size()) - 1, int(points.size()) - 2);
  return points;
}

void DiagramPainter::paintLine(QPainter& p, const DiagramSymbol& s, const QPolygonF& points, const SymbolLook& look,
                               const QStaticText* name, qreal detail) const {
  if (points.size() < 2) return;
  p.setPen(look.pen);
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(points);
  const SymbolData& d = s.data;
  if (d.toArrow) arrowHead(p, points.last(), points[points.size() - 2], look);
  if (d.fromArrow) arrowHead(p, points.first(), points[1], look);
  if (d.fromCardinality || d.toCardinality) {
    p.setPen(look.solidPen);
    cardinalityMark(p, points.first(), points[1], d.fromCardinality);
    cardinalityMark(p, points.last(), points[points.size() - 2], d.toCardinality);
  }
  if (look.marker == QLatin1String("envelope")) {
    const QPointF c = (points[0] + points[1]) / 2;
    const QRectF env(c.x() - 8, c.y() - 5, 16, 10);
    p.setPen(look.solidPen);
    p.setBrush(Qt::white);
    p.drawRect(env);
    p.drawPolyline(QPolygonF{env.topLeft(), QPointF(env.center().x(), env.center().y() + 1), env.topRight()});
  }
  const QString& text = s.record.item.name;
  if (text.isEmpty()) return;
  // The label sits above the middle of the middle segment.
  const int k = int(points.size() - 1) / 2;
  const QPointF mid = (points[k] + points[k + 1]) / 2;
  if (look.font.pointSizeF() * 96.0 / 72.0 * detail < 4)
    return greekedText(p, text, look.font, look.textColour, QRectF(mid.x() - 80, mid.y() - 16, 160, 14));
  p.setPen(look.textColour);
  p.setFont(look.font);
  if (name) {
    const QSizeF size = name->size();
    p.drawStaticText(QPointF(mid.x() - size.width() / 2, mid.y() - size.height() - 2), *name);
  } else {
    p.drawText(QRectF(mid.x() - 80, mid.y() - 40, 160, 38), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, text);
  }
}

void DiagramPainter::paintSymbol(QPainter& p, const DiagramDocument& doc, const DiagramSymbol& s) const {
  const SymbolLook look = lookOf(s);
  if (s.isLine()) paintLine(p, s, linePolygon(doc, s), look);
  else paintNode(p, s, look);
}

void DiagramPainter::paintDiagram(QPainter& p, const DiagramDocument& doc) const {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  for (const DiagramSymbol& s : doc.symbols())
    if (!s.data.hidden) paintSymbol(p, doc, s);
}

QRectF DiagramPainter::paintedRect(const DiagramDocument& doc, const DiagramSymbol& s) const {
  return paintedRect(s, lookOf(s), s.isLine() ? linePolygon(doc, s) : QPolygonF());
}

QRectF DiagramPainter::paintedRect(const DiagramSymbol& s, const SymbolLook& look, const QPolygonF& points) const {
  if (s.isLine()) {
    QRectF r = points.boundingRect().adjusted(-12, -12, 12, 12);
    if (!s.record.item.name.isEmpty() && points.size() >= 2) {
      const int k = int(points.size() - 1) / 2;
      const QPointF mid = (points[k] + points[k + 1]) / 2;
      r = r.united(QRectF(mid.x() - 80, mid.y() - 42, 160, 42));
    }
    return r;
  }
  QRectF r = QRectF(symbolRect(s.data)).adjusted(-8, -2, 2, 2);
  if (!s.record.item.name.isEmpty()) r = r.united(labelRect(s, look));
  return r;
}

QRect DiagramPainter::extent(const DiagramDocument& doc) const {
  QRectF r;
  for (const DiagramSymbol& s : doc.symbols())
    if (!s.data.hidden) r = r.united(paintedRect(doc, s));
  return r.toAlignedRect();
}

}  // namespace qx::engine

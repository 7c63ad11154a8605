/*
 * Draws one symbol of a diagram from its own copy of the symbol's data and answers which part of
 * it a point hits. refresh takes the copy and derives look, geometry and bounds from it; the
 * setters add what the view works out across symbols, such as the name's place, the jumps and the
 * marks. paint draws from this stored state and changes nothing but the laid out name, which it
 * prepares on first need. A change of what the bounds are made of is announced with
 * prepareGeometryChange before updateBounds runs.
 */
#include "platform/engine/diagramview/DiagramItem.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QStyleOptionGraphicsItem>

namespace qx::engine {

namespace {
// Side of a handle square in diagram units, and the margin round the painted area in updateBounds.
// A corner handle reaches 3 units out and the highlight band 4 (2 of offset, half of its width of
// 4), so 6 covers both.
constexpr qreal kHandle = 6;
}  // namespace

DiagramItem::DiagramItem(const DiagramPainter& painter, qint32 handle) : painter_(painter), handle_(handle) {}

// Leaves placed_ and jumps_ as they were, since they depend on the other symbols too; the view
// renews them with placeLabels and placeJumps.
void DiagramItem::refresh(const DiagramDocument& document, const DiagramSymbol& symbol) {
  // Has to come before bounds_ changes, or the scene's index keeps the item under its old
  // rectangle.
  prepareGeometryChange();
  symbol_ = symbol;
  line_ = symbol.isLine();
  look_ = painter_.lookOf(symbol);
  if (line_) {
    points_ = painter_.linePolygon(document, symbol);
    rect_ = points_.boundingRect();
  } else {
    points_.clear();
    rect_ = symbolRect(symbol.data);
  }
  label_ = line_ ? QRectF() : painter_.labelRect(symbol, look_);
  updateBounds();
  name_ = QStaticText();
  namePrepared_ = false;
  // Looks at the symbol's own hidden flag alone; layers and modes are weighed in
  // DiagramView::updateVisibility.
  setVisible(!symbol.data.hidden);
  update();
}

void DiagramItem::setLabelPlace(const QRectF* place) {
  const QRectF next = place ? *place : QRectF();
  // QRectF compares fuzzily and a null rectangle means "not placed" here, so that state is
  // compared by itself.
  if (next == placed_ && next.isNull() == placed_.isNull()) return;
  prepareGeometryChange();
  placed_ = next;
  updateBounds();
  name_ = QStaticText();  // laid out again for the new width
  namePrepared_ = false;
  update();
}

void DiagramItem::updateBounds() {
  QRectF painted = painter_.paintedRect(symbol_, look_, points_);
  // A placed name can lie outside the rest of the drawing, and what is painted outside the bounds
  // would not be repainted properly.
  if (!placed_.isNull()) painted = painted.united(placed_);
  bounds_ = painted.adjusted(-kHandle, -kHandle, kHandle, kHandle);
}

// Needs no new bounds, because updateBounds leaves room for the handles whether they show or not.
void DiagramItem::setMarked(bool marked) {
  if (marked_ == marked) return;
  marked_ = marked;
  update();
}

void DiagramItem::setJumps(const QList<QPointF>& jumps) {
  if (jumps == jumps_) return;
  jumps_ = jumps;
  update();
}

QList<std::pair<int, QPointF>> DiagramItem::bends() const {
  QList<std::pair<int, QPointF>> out;
  if (!line_) return out;
  // Leaves out both ends: four stored points give the indexes 1 and 2, two points give none. The
  // stored points are used, not points_, because the view hands the index back to change them.
  for (int i = 1; i + 1 < symbol_.points.size(); ++i) out.append({i, QPointF(symbol_.points[i].x, symbol_.points[i].y)});
  return out;
}

QRectF DiagramItem::bendRect(const QPointF& bend) const {
  return QRectF(bend.x() - kHandle / 2, bend.y() - kHandle / 2, kHandle, kHandle);
}

void DiagramItem::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  update();
}

QRectF DiagramItem::handleRect(int corner) const {
  // Clockwise from the top left. The resize cases in DiagramView's mouseReleaseEvent and
  // drawForeground rely on this numbering.
  const QPointF p = corner == 0 ? rect_.topLeft() : corner == 1 ? rect_.topRight() : corner == 2 ? rect_.bottomRight() : rect_.bottomLeft();
  return QRectF(p.x() - kHandle / 2, p.y() - kHandle / 2, kHandle, kHandle);
}

bool DiagramItem::hits(const QPointF& point) const {
  if (!isVisible()) return false;
  if (!line_) return rect_.adjusted(-2, -2, 2, 2).contains(point) || (!symbol_.record.item.name.isEmpty() && labelRect().contains(point));
  for (int i = 0; i + 1 < points_.size(); ++i) {
    const QLineF seg(points_[i], points_[i + 1]);
    const QPointF d = seg.p2() - seg.p1();
    const qreal len2 = d.x() * d.x() + d.y() * d.y();
    // Projects the point on the run and clamps to its ends. For a run from (0,0) to (100,0) and
    // the point (30,3), t is 3000 / 10000 = 0.3, the nearest point (30,0) and the distance 3, a
    // hit. A run of no length takes t = 0 instead of dividing by zero.
    const qreal t = len2 > 0 ? std::clamp(QPointF::dotProduct(point - seg.p1(), d) / len2, 0.0, 1.0) : 0.0;
    if (QLineF(seg.p1() + d * t, point).length() <= 4) return true;
  }
  return false;
}

void DiagramItem::paint(QPainter* p, const QStyleOptionGraphicsItem* option, QWidget*) {
  p->setRenderHint(QPainter::Antialiasing);
  const qreal detail = option->levelOfDetailFromTransform(p->worldTransform());
  const QString& text = symbol_.record.item.name;
  const bool laidOut = !text.isEmpty() && look_.shape != SymbolShape::Pool && look_.shape != SymbolShape::Lane;
  const QRectF* placed = placed_.isNull() ? nullptr : &placed_;
  // Lays the name out once it would be at least 4 pixels high: 10 points are 13.3 pixels at full
  // size, but 3.3 at a quarter, which is skipped. Once made it is kept at every zoom until refresh
  // or setLabelPlace drops it.
  if (laidOut && !namePrepared_ && look_.font.pointSizeF() * 96.0 / 72.0 * detail >= 4) {
    const qreal width = placed ? placed->width() : line_ ? 160 : label_.width();
    name_ = DiagramPainter::nameText(text, look_.font, width, look_.textAlign, look_.textDirection);
    namePrepared_ = true;
  }
  const QStaticText* name = namePrepared_ ? &name_ : nullptr;
  if (line_) painter_.paintLine(*p, symbol_, points_, look_, name, detail, placed, jumps_.isEmpty() ? nullptr : &jumps_);
  else painter_.paintNode(*p, symbol_, look_, name, detail, placed);
  if (highlighted_) {
    // A broad orange band over the symbol's outline or along the line.
    QPen band(QColor(255, 140, 0, 170), 4);
    band.setJoinStyle(Qt::RoundJoin);
    p->setPen(band);
    p->setBrush(Qt::NoBrush);
    if (line_) p->drawPolyline(points_);
    else p->drawPath(DiagramPainter::outline(look_.shape == SymbolShape::Line ? SymbolShape::Rectangle : look_.shape, rect_.adjusted(-2, -2, 2, 2)));
  }
  if (!marked_) return;
  // Selection marks: handles at the corners of a node, at the points of a line.
  p->setPen(QPen(QColor(0, 90, 200), 1));
  p->setBrush(QColor(0, 120, 255));
  if (line_) {
    // Its two ends and its bend points (which the user drags, or removes with a double click).
    if (!points_.isEmpty()) {
      p->drawRect(bendRect(points_.first()));
      p->drawRect(bendRect(points_.last()));
    }
    for (const auto& [index, bend] : bends()) p->drawRect(bendRect(bend));
    return;
  }
  p->setBrush(Qt::NoBrush);
  p->setPen(QPen(QColor(0, 120, 255), 1, Qt::DashLine));
  p->drawRect(rect_.adjusted(-2, -2, 2, 2));
  p->setPen(QPen(QColor(0, 90, 200), 1));
  p->setBrush(QColor(0, 120, 255));
  for (int c = 0; c < 4; ++c) p->drawRect(handleRect(c));
}

}  // namespace qx::engine

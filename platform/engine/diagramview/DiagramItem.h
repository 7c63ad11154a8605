#pragma once
// One symbol of the diagram control's scene: draws it with the shared DiagramPainter from a
// look worked out when the symbol changes, and its selection marks while selected. Items lie
// at the scene's origin and draw in diagram units.
#include "platform/engine/diagram/DiagramPainter.h"

#include <QGraphicsItem>

namespace qx::engine {

class DiagramItem : public QGraphicsItem {
 public:
  DiagramItem(const DiagramPainter& painter, qint32 handle);

  qint32 handle() const { return handle_; }
  bool isLine() const { return line_; }
  // Takes the symbol's current state (geometry, look, name).
  void refresh(const DiagramDocument& document, const DiagramSymbol& symbol);
  // Where the diagram's label layout (DiagramPainter::labelLayout, which the exports draw by
  // too) puts the name, for a name it places; null keeps the name at its symbol's own place.
  void setLabelPlace(const QRectF* place);
  void setMarked(bool marked);
  // Where the line jumps over other lines (DiagramPainter::lineJumpsOf).
  void setJumps(const QList<QPointF>& jumps);
  const QList<QPointF>& jumps() const { return jumps_; }
  // The bend points of a line (its stored points between its two ends), by their index among
  // the line's points: a marked line shows a handle at each.
  QList<std::pair<int, QPointF>> bends() const;
  QRectF bendRect(const QPointF& bend) const;
  bool isMarked() const { return marked_; }
  // Highlighted as a neighbour of the symbol under the pointer (the view's highlighting mode).
  void setHighlighted(bool highlighted);
  bool isHighlighted() const { return highlighted_; }

  // The node's rectangle, or the line's points as drawn.
  QRectF rect() const { return rect_; }
  const QPolygonF& points() const { return points_; }
  // Where the name is drawn: its placed rectangle, else its symbol's own name rectangle
  // (empty for a line whose name is not placed).
  QRectF labelRect() const { return placed_.isNull() ? label_ : placed_; }
  // How it is drawn now.
  const SymbolLook& look() const { return look_; }
  // Resize handles of a marked node: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
  QRectF handleRect(int corner) const;
  // Whether the point hits the symbol (a line within 4 units of its path).
  bool hits(const QPointF& point) const;

  QRectF boundingRect() const override { return bounds_; }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  const DiagramPainter& painter_;
  qint32 handle_;
  bool line_ = false;
  bool marked_ = false;
  bool highlighted_ = false;
  DiagramSymbol symbol_;  // the drawing data as last refreshed
  SymbolLook look_;
  void updateBounds();

  QRectF rect_, bounds_, label_;
  QRectF placed_;  // null when the name is not placed
  QPolygonF points_;
  QList<QPointF> jumps_;
  // The name laid out for its label, made at the first paint that can show it.
  QStaticText name_;
  bool namePrepared_ = false;
};

}  // namespace qx::engine

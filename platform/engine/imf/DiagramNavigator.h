#pragma once
// The navigator: a small tool window with the whole of the active diagram drawn to fit, the part
// its window shows framed. A click or a drag there moves the diagram's window to that spot. It
// follows the active diagram while it is open; one at a time.
#include "platform/engine/diagramview/DiagramView.h"

#include <QGraphicsView>
#include <QPointer>

namespace qx::engine {

class DiagramNavigator : public QGraphicsView {
  Q_OBJECT

 public:
  // Opens the navigator over the view's diagram, or closes it when it is open.
  static void toggle(DiagramView* view);
  static bool isShown();
  static DiagramNavigator* instance();

  DiagramView* target() const { return target_; }

 protected:
  void drawForeground(QPainter* painter, const QRectF& rect) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  DiagramNavigator();
  void follow(DiagramView* view);
  void refresh();
  void moveTo(const QPoint& at);

  QPointer<DiagramView> target_;
  QRectF shown_;
};

}  // namespace qx::engine

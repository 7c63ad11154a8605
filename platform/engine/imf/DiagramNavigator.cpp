/*
 * Keeps one tool window that shows the same scene as a diagram's view. A timer calls refresh,
 * which switches to the active diagram, refits the scene and works out the area the target view
 * shows, for drawForeground to frame. Mouse input goes the other way: it centres the target view
 * and refreshes at once.
 */
#include "platform/engine/imf/DiagramNavigator.h"

#include "platform/engine/EngineState.h"
#include "platform/engine/diagramview/DiagramView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace qx::engine {
namespace {

// Closing deletes the window (WA_DeleteOnClose) and so nulls this QPointer; the next toggle then
// builds a new one.
QPointer<DiagramNavigator>& theNavigator() {
  static QPointer<DiagramNavigator> navigator;
  return navigator;
}

}  // namespace

DiagramNavigator::DiagramNavigator() {
  setObjectName(QStringLiteral("frmNavigator"));
  setWindowFlag(Qt::Tool);
  setAttribute(Qt::WA_DeleteOnClose);
  // The scene is shared with the diagram's own view, so mouse input here must not reach its items.
  setInteractive(false);
  setRenderHint(QPainter::Antialiasing);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  resize(260, 200);
  // The frame follows the diagram's window as it scrolls and zooms, and the active diagram.
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &DiagramNavigator::refresh);
  timer->start(150);
}

DiagramNavigator* DiagramNavigator::instance() { return theNavigator().data(); }

bool DiagramNavigator::isShown() { return theNavigator() && theNavigator()->isVisible(); }

void DiagramNavigator::toggle(DiagramView* view) {
  if (isShown()) {
    theNavigator()->close();
    return;
  }
  if (!view) return;
  if (!theNavigator()) theNavigator() = new DiagramNavigator;
  DiagramNavigator* n = theNavigator();
  n->follow(view);
  // At the initial width of 260, the left edge lands 300 pixels left of the top window's right
  // edge, and 80 below its top.
  if (QWidget* top = view->window()) n->move(top->geometry().topRight() - QPoint(n->width() + 40, -80));
  n->show();
  n->raise();
}

void DiagramNavigator::follow(DiagramView* view) {
  target_ = view;
  setScene(view ? view->scene() : nullptr);
  const OpenDiagram* d = view ? view->diagram() : nullptr;
  setWindowTitle(d ? QStringLiteral("Navigator - %1").arg(d->document.record().item.name) : QStringLiteral("Navigator"));
  refresh();
}

void DiagramNavigator::refresh() {
  DiagramView* active = DiagramView::ofDiagram(EngineState::instance().currentDiagram());
  // follow calls refresh again, but target_ is the active view by then, so the recursion ends
  // there.
  if (active && active != target_) {
    follow(active);
    return;
  }
  if (!target_ || !scene()) return;
  fitInView(scene()->itemsBoundingRect().adjusted(-20, -20, 20, 20), Qt::KeepAspectRatio);
  const QRectF shown = target_->mapToScene(target_->viewport()->rect()).boundingRect();
  if (shown != shown_) {
    shown_ = shown;
    viewport()->update();
  }
}

void DiagramNavigator::drawForeground(QPainter* painter, const QRectF&) {
  if (!target_) return;
  painter->save();
  // A pen of width 0 is cosmetic: the frame stays one pixel wide however far the scene is scaled
  // down.
  painter->setPen(QPen(QColor(0xC6, 0x28, 0x28), 0));
  painter->setBrush(QColor(0xC6, 0x28, 0x28, 24));
  painter->drawRect(shown_);
  painter->restore();
}

void DiagramNavigator::moveTo(const QPoint& at) {
  if (!target_) return;
  target_->centerOn(mapToScene(at));
  refresh();
}

void DiagramNavigator::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) moveTo(event->position().toPoint());
}

void DiagramNavigator::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) moveTo(event->position().toPoint());
}

void DiagramNavigator::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  refresh();
}

}  // namespace qx::engine

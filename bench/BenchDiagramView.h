#pragma once
// A benchmark's diagram shown in a diagram view, as the program shows one: the nodes placed in a
// grid, the diagram opened under the view's handle and made the current one, the engine's menus
// built; and the rendering of a scene into a fixed picture.
#include "bench/BenchDiagrams.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/ui/WindowHandles.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace qx::bench {

// The place of node i in a grid of the given number of columns.
inline QRect gridRect(int i, int columns) {
  return QRect((i % columns) * 220 + 40, (i / columns) * 170 + 40, 160, 110);
}

// Opens the saved diagram in the view and makes it the current one; returns its handle (a
// failure ends the run).
inline qint32 showInView(qint32 diagramId, qx::engine::DiagramView& view) {
  using namespace qx::engine;
  EngineState& s = EngineState::instance();
  EngineMenus::instance().build();
  Error err;
  // Opened under the control's handle, the diagram shows in it.
  const qint32 handle = s.openDiagram(diagramId, false, qint32(qx::ui::handleOf(&view)), &err);
  if (!handle || view.diagramHandle() != handle) qFatal("the diagram did not open in the control");
  s.setCurrentDiagram(handle);
  return handle;
}

inline void renderInto(QGraphicsScene& scene, const QSize& target) {
  QImage image(target, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  scene.render(&p, QRectF(QPointF(0, 0), QSizeF(target)), scene.itemsBoundingRect());
  benchmark::DoNotOptimize(image.constBits());
}

}  // namespace qx::bench

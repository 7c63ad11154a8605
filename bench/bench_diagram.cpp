// Opening and fully drawing a large diagram (2,000 symbols and 3,000 lines) in the diagram
// control, offscreen, against a plain QGraphicsScene that holds as many rectangle and path
// items drawn the same way. Goal: the control costs at most three times the plain scene
// (processor time; the ratio is printed at the end).
//
// The plain scene draws what the control shows at this scale: each node's rectangle with its
// name (too small to read here, so a translucent bar where the text goes, as the control draws
// it) and each line with its arrowhead, its ends cut at the borders of the nodes it joins. The
// bars and arrowheads are child items filled without an outline, the cheapest way a plain
// scene has to draw them (the control also outlines its arrowheads).
#include "bench/BenchRatio.h"
#include "bench/BenchSmoke.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"

#include <QApplication>
#include <QGraphicsPathItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace qx::engine;

namespace {

const int kNodes = qx::bench::scaled(2000, 200), kLines = qx::bench::scaled(3000, 300);
constexpr int kColumns = 50;
constexpr qint32 kDiagramType = 2, kEntity = 50, kRelationship = 57;  // application systems and information flows
const QSize kTarget(2400, 1600);  // the whole drawing, scaled into one image

QRect nodeRect(int i) { return QRect((i % kColumns) * 220 + 40, (i / kColumns) * 170 + 40, 160, 110); }
// Lines join each node to its right-hand neighbour and to the node below, then some further.
std::pair<int, int> lineEnds(int i) {
  if (i < kNodes - 1) return {i, i + 1};
  const int k = i - (kNodes - 1);
  return {k % (kNodes - kColumns), k % (kNodes - kColumns) + kColumns};
}

// Where the ray from the centre of a rectangle toward `outside` leaves it.
QPointF borderPoint(const QRectF& r, const QPointF& outside) {
  const QPointF d = outside - r.center();
  const qreal reach = 1 / std::max(std::abs(d.x()) / (r.width() / 2), std::abs(d.y()) / (r.height() / 2));
  return r.center() + d * reach;
}

// The arrowhead at `tip` of a line coming from `from`: two sides of 10 units, 25 degrees either
// side of the line.
QPolygonF arrowHead(const QPointF& tip, const QPointF& from) {
  const QPointF d = from - tip;
  const QPointF u = d / std::hypot(d.x(), d.y()) * 10;
  constexpr qreal c = 0.906307787, s = 0.422618262;
  return QPolygonF{tip, tip + QPointF(u.x() * c - u.y() * s, u.x() * s + u.y() * c),
                   tip + QPointF(u.x() * c + u.y() * s, -u.x() * s + u.y() * c)};
}

// A name too small to read: a bar of its length (the name set in 9 points), across the middle.
QRectF nameBar(const QRectF& box, const QString& name) {
  const qreal height = 9 * 96.0 / 72.0, width = std::min(box.width(), name.size() * height * 0.55);
  return QRectF(box.center().x() - width / 2, box.center().y() - height / 4, width, height / 2);
}

struct Fixture {
  QTemporaryDir dir;
  qint32 diagramId = 0;

  Fixture() {
    CreateOptions options;
    options.auditId = "BENCH";
    Error err;
    auto ency = Encyclopedia::create(dir.filePath("bench.qxe"), options, &err);
    DiagramDocument doc;
    doc.create(ency->store(), kDiagramType, "Large", &err);
    QList<qint32> nodes;
    for (int i = 0; i < kNodes; ++i) {
      DiagramSymbol* s = doc.addSymbol(ency->store(), kEntity, QStringLiteral("Entity %1").arg(i), &err);
      setSymbolRect(s->data, nodeRect(i));
      nodes << s->handle;
    }
    for (int i = 0; i < kLines; ++i) {
      const auto [a, b] = lineEnds(i);
      DiagramSymbol* l = doc.addSymbol(ency->store(), kRelationship, QString(), &err);
      const qint32 h = l->handle;
      doc.connect(ency->store(), h, true, nodes[a], &err);
      doc.connect(ency->store(), h, false, nodes[b], &err);
      doc.fitLine(h);
    }
    if (!doc.save(ency->store(), &err)) qFatal("%s", qPrintable(err.message));
    diagramId = doc.ddId();
    EngineState::instance().adoptEncyclopedia(std::move(ency), &err);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void renderScene(QGraphicsScene& scene, const QRectF& area) {
  QImage image(kTarget, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  scene.render(&p, QRectF(QPointF(0, 0), QSizeF(kTarget)), area);
  benchmark::DoNotOptimize(image.constBits());
}

void OpenAndDrawInTheDiagramControl(benchmark::State& state) {
  Fixture& f = fixture();
  DiagramView view;
  for (auto _ : state) {
    Error err;
    const qint32 h = EngineState::instance().openDiagram(f.diagramId, false, 0, &err);
    view.attach(h);
    renderScene(*view.scene(), view.scene()->itemsBoundingRect());
    view.attach(0);
    EngineState::instance().closeDiagram(h);
  }
  state.counters["symbols"] = kNodes + kLines;
}
BENCHMARK(OpenAndDrawInTheDiagramControl)->Unit(benchmark::kMillisecond);

void DrawAPlainSceneOfAsManyItems(benchmark::State& state) {
  for (auto _ : state) {
    QGraphicsScene scene;
    QColor bar(Qt::black);
    bar.setAlphaF(0.35);
    for (int i = 0; i < kNodes; ++i) {
      auto* r = scene.addRect(nodeRect(i), QPen(QColor("#0D47A1")), QBrush(QColor("#E8EAF6")));
      auto* name = new QGraphicsRectItem(nameBar(nodeRect(i), QStringLiteral("Entity %1").arg(i)), r);
      name->setPen(Qt::NoPen);
      name->setBrush(bar);
    }
    for (int i = 0; i < kLines; ++i) {
      const auto [a, b] = lineEnds(i);
      const QPointF from = borderPoint(nodeRect(a), nodeRect(b).center()), to = borderPoint(nodeRect(b), nodeRect(a).center());
      QPainterPath path(from);
      path.lineTo(to);
      auto* line = scene.addPath(path, QPen(QColor("#0D47A1")));
      auto* head = new QGraphicsPolygonItem(arrowHead(to, from), line);
      head->setPen(Qt::NoPen);
      head->setBrush(QColor("#0D47A1"));
    }
    renderScene(scene, scene.itemsBoundingRect());
  }
  state.counters["symbols"] = kNodes + kLines;
}
BENCHMARK(DrawAPlainSceneOfAsManyItems)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return qx::bench::runRatioBenchmark(argc, argv, "OpenAndDrawInTheDiagramControl", "DrawAPlainSceneOfAsManyItems",
                                      "diagram control / plain scene", 3,
                                      [] { EngineState::instance().closeEncyclopedia(); });
}

// Opening and fully drawing a large diagram (2,000 symbols and 3,000 lines) in the diagram
// control, offscreen, against a plain QGraphicsScene that holds as many rectangle and path
// items drawn the same way. Goal: the control costs at most three times the plain scene.
#include "bench/BenchSmoke.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"

#include <QApplication>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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
    for (int i = 0; i < kNodes; ++i) {
      auto* r = scene.addRect(nodeRect(i), QPen(QColor("#0D47A1")), QBrush(QColor("#E8EAF6")));
      benchmark::DoNotOptimize(r);
    }
    for (int i = 0; i < kLines; ++i) {
      const auto [a, b] = lineEnds(i);
      QPainterPath path(nodeRect(a).center());
      path.lineTo(nodeRect(b).center());
      scene.addPath(path, QPen(QColor("#0D47A1")));
    }
    renderScene(scene, scene.itemsBoundingRect());
  }
  state.counters["symbols"] = kNodes + kLines;
}
BENCHMARK(DrawAPlainSceneOfAsManyItems)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  EngineState::instance().closeEncyclopedia();
  return 0;
}

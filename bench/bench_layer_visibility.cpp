// Hiding and showing a layer of 1,000 symbols: Show Layer 2 run twice through the engine's
// commands on a diagram shown in the diagram control (each time one undo step, the layer table
// kept among the diagram's fields and the control's items shown or hidden), against
// QGraphicsItem::setVisible on as many items of a plain scene, off and on. Goal: the control
// costs at most three times the plain scene (processor time; the ratio is printed at the end).
#include "bench/BenchDiagramView.h"
#include "bench/BenchRatio.h"
#include "bench/BenchSmoke.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/diagram/DiagramLayers.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagramview/DiagramItem.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/ui/WindowHandles.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QTemporaryDir>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>

using namespace qx::engine;

namespace {

const int kNodes = qx::bench::scaled(1000, 50);
constexpr int kColumns = 40;
constexpr qint32 kDiagramType = 2, kEntity = 50;  // application systems
constexpr qint32 kShowLayer2 = 751;

QRect nodeRect(int i) { return qx::bench::gridRect(i, kColumns); }

struct Fixture {
  QTemporaryDir dir;
  DiagramView view;
  qint32 handle = 0;

  Fixture() {
    const qint32 diagramId = qx::bench::openDiagramOfNodes(dir, kDiagramType, "Layered", kEntity, kNodes, "System", nodeRect);
    handle = qx::bench::showInView(diagramId, view);
    // Every symbol on layer 2.
    DiagramDocument& doc = EngineState::instance().diagram(handle)->document;
    DiagramLayers::setLayers(doc, {DiagramLayer{1, "Layer 1"}, DiagramLayer{2, "Systems"}});
    for (const DiagramSymbol& sym : doc.symbols()) doc.edit(sym.handle)->fields.insert(kSymbolLayerField, "2");
    DiagramOps::changedAll(handle);
  }
  bool shown() const {
    const DiagramItem* first = view.item(view.shownSymbols().value(0));
    return first && first->isVisible();
  }
};

std::unique_ptr<Fixture> made;
Fixture& fixture() {
  if (!made) made = std::make_unique<Fixture>();
  return *made;
}

void HideAndShowALayerInTheDiagramControl(benchmark::State& state) {
  Fixture& f = fixture();
  EngineMenus& menus = EngineMenus::instance();
  for (auto _ : state) {
    if (menus.execute(kShowLayer2) != IME_OK || f.shown()) state.SkipWithError("the layer was not hidden");
    if (menus.execute(kShowLayer2) != IME_OK || !f.shown()) state.SkipWithError("the layer was not shown");
    // The undo history grows by two steps each round, as the user's would; kept short here.
    if (f.view.undoStack()->count() > 100) f.view.undoStack()->clear();
  }
  state.counters["symbols"] = kNodes;
}
BENCHMARK(HideAndShowALayerInTheDiagramControl)->Unit(benchmark::kMillisecond);

void HideAndShowItemsOfAPlainScene(benchmark::State& state) {
  QGraphicsScene scene;
  QList<QGraphicsItem*> items;
  for (int i = 0; i < kNodes; ++i) {
    auto* r = scene.addRect(nodeRect(i), QPen(QColor("#0D47A1")), QBrush(QColor("#E8EAF6")));
    scene.addSimpleText(QStringLiteral("System %1").arg(i))->setParentItem(r);
    items << r;
  }
  for (auto _ : state) {
    for (QGraphicsItem* item : std::as_const(items)) item->setVisible(false);
    for (QGraphicsItem* item : std::as_const(items)) item->setVisible(true);
    benchmark::DoNotOptimize(items.first()->isVisible());
  }
  state.counters["symbols"] = kNodes;
}
BENCHMARK(HideAndShowItemsOfAPlainScene)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return qx::bench::runRatioBenchmark(argc, argv, "HideAndShowALayerInTheDiagramControl", "HideAndShowItemsOfAPlainScene",
                                      "hiding and showing a layer in the diagram control / setVisible on a plain scene", 3,
                                      [] {
                                        EngineMenus::instance().destroy();
                                        EngineState::instance().closeEncyclopedia();
                                        made.reset();
                                      });
}

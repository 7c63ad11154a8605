// Undo and redo of a move of 200 symbols: through the engine's Edit commands on a diagram shown
// in the diagram control, against the same move made directly on a plain QGraphicsScene of as
// many rectangle items with a QUndoStack. Each undo and each redo is followed by drawing the
// moved area, as the user then sees it. Goal: the control costs at most three times the plain
// scene (processor time; the ratio is printed at the end).
#include "bench/BenchDiagramView.h"
#include "bench/BenchRatio.h"
#include "bench/BenchSmoke.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/ModelStore.h"
#include "platform/ui/WindowHandles.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>

using namespace qx::engine;

namespace {

const int kNodes = qx::bench::scaled(200, 20);
constexpr int kColumns = 20;
constexpr qint32 kDiagramType = 2, kEntity = 50;  // application systems
const QPoint kMove(60, 40);
const QSize kTarget(1600, 1000);

QRect nodeRect(int i) { return qx::bench::gridRect(i, kColumns); }

void render(QGraphicsScene& scene) { qx::bench::renderInto(scene, kTarget); }

struct Fixture {
  QTemporaryDir dir;
  DiagramView view;
  qint32 handle = 0;

  Fixture() {
    const qint32 diagramId = qx::bench::openDiagramOfNodes(dir, kDiagramType, "Moved", kEntity, kNodes, "System", nodeRect);
    handle = qx::bench::showInView(diagramId, view);
    // The move, made by an engine call as one step of the window's undo history.
    Error err;
    QList<qint32> all;
    for (const DiagramSymbol& sym : EngineState::instance().diagram(handle)->document.symbols()) all << sym.handle;
    const bool moved = DiagramOps::changeSymbols(
        handle, all,
        [](DiagramSymbol& sym, Error*) {
          setSymbolRect(sym.data, symbolRect(sym.data).translated(kMove));
          return true;
        },
        QStringLiteral("Move"), &err);
    if (!moved || !view.undoStack()->canUndo()) qFatal("the move was not recorded");
  }
};

// Made at the first case, let go in main while the application still runs.
std::unique_ptr<Fixture> made;
Fixture& fixture() {
  if (!made) made = std::make_unique<Fixture>();
  return *made;
}

void UndoAndRedoAMoveInTheDiagramControl(benchmark::State& state) {
  Fixture& f = fixture();
  EngineMenus& menus = EngineMenus::instance();
  for (auto _ : state) {
    if (menus.execute(kCommandUndo) != IME_OK) state.SkipWithError("undo refused");
    render(*f.view.scene());
    if (menus.execute(kCommandRedo) != IME_OK) state.SkipWithError("redo refused");
    render(*f.view.scene());
  }
  state.counters["symbols"] = kNodes;
}
BENCHMARK(UndoAndRedoAMoveInTheDiagramControl)->Unit(benchmark::kMillisecond);

// Moves the items by a distance on redo, back on undo.
class MoveItems : public QUndoCommand {
 public:
  MoveItems(QList<QGraphicsItem*> items, QPointF by) : items_(std::move(items)), by_(by) {}
  void redo() override {
    for (QGraphicsItem* item : std::as_const(items_)) item->moveBy(by_.x(), by_.y());
  }
  void undo() override {
    for (QGraphicsItem* item : std::as_const(items_)) item->moveBy(-by_.x(), -by_.y());
  }

 private:
  QList<QGraphicsItem*> items_;
  QPointF by_;
};

void UndoAndRedoAMoveOnAPlainScene(benchmark::State& state) {
  QGraphicsScene scene;
  QList<QGraphicsItem*> items;
  for (int i = 0; i < kNodes; ++i) {
    auto* r = scene.addRect(nodeRect(i), QPen(QColor("#0D47A1")), QBrush(QColor("#E8EAF6")));
    scene.addSimpleText(QStringLiteral("System %1").arg(i))->setParentItem(r);
    items << r;
  }
  QUndoStack stack;
  stack.push(new MoveItems(items, kMove));
  for (auto _ : state) {
    stack.undo();
    render(scene);
    stack.redo();
    render(scene);
  }
  state.counters["symbols"] = kNodes;
}
BENCHMARK(UndoAndRedoAMoveOnAPlainScene)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return qx::bench::runRatioBenchmark(argc, argv, "UndoAndRedoAMoveInTheDiagramControl", "UndoAndRedoAMoveOnAPlainScene",
                                      "undo and redo in the diagram control / plain scene", 3, [] {
                                        EngineMenus::instance().destroy();
                                        EngineState::instance().closeEncyclopedia();
                                        made.reset();
                                      });
}

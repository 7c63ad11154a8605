// Duplicate of 200 selected symbols and its undo through the engine's command (170), on a diagram
// shown in the diagram control, against Paste of the same 200 symbols copied to the clipboard
// and its undo: both place copies of the symbols as one change. Goal: duplicating costs at most
// 1.5 times pasting (processor time; the ratio is printed at the end).
#include "bench/BenchDiagramView.h"
#include "bench/BenchRatio.h"
#include "bench/BenchSmoke.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/ui/WindowHandles.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>

using namespace qx::engine;

namespace {

const int kNodes = qx::bench::scaled(200, 20);
constexpr int kColumns = 20;
constexpr qint32 kDiagramType = 2, kEntity = 50;  // application systems
constexpr qint32 kCommandDuplicate = 170;

QRect nodeRect(int i) { return qx::bench::gridRect(i, kColumns); }

struct Fixture {
  QTemporaryDir dir;
  DiagramView view;
  qint32 handle = 0;
  QList<qint32> all;

  Fixture() {
    const qint32 diagramId = qx::bench::openDiagramOfNodes(dir, kDiagramType, "Copied", kEntity, kNodes, "System", nodeRect);
    handle = qx::bench::showInView(diagramId, view);
    for (const DiagramSymbol& sym : EngineState::instance().diagram(handle)->document.symbols()) all << sym.handle;
  }
  void selectAll() { DiagramOps::setSelection(handle, all); }
};

std::unique_ptr<Fixture> made;
Fixture& fixture() {
  if (!made) made = std::make_unique<Fixture>();
  return *made;
}

void DuplicateAndUndoTheSelection(benchmark::State& state) {
  Fixture& f = fixture();
  EngineMenus& menus = EngineMenus::instance();
  for (auto _ : state) {
    f.selectAll();
    if (menus.execute(kCommandDuplicate) != IME_OK) state.SkipWithError("duplicate refused");
    f.view.undo();
  }
  state.counters["symbols"] = kNodes;
}
BENCHMARK(DuplicateAndUndoTheSelection)->Unit(benchmark::kMillisecond);

void PasteAndUndoTheCopiedSymbols(benchmark::State& state) {
  Fixture& f = fixture();
  f.selectAll();
  if (!f.view.copySelection()) state.SkipWithError("copy refused");
  for (auto _ : state) {
    if (!f.view.paste()) state.SkipWithError("paste refused");
    f.view.undo();
  }
  state.counters["symbols"] = kNodes;
}
BENCHMARK(PasteAndUndoTheCopiedSymbols)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return qx::bench::runRatioBenchmark(argc, argv, "DuplicateAndUndoTheSelection", "PasteAndUndoTheCopiedSymbols",
                                      "duplicate / paste of the same symbols", 1.5, [] {
                                        EngineMenus::instance().destroy();
                                        EngineState::instance().closeEncyclopedia();
                                        made.reset();
                                      });
}

// Applying a style to the selection: SetSymbolStyle of the services engine (a fill colour,
// then a font face and height) on 1,000 selected symbols of a diagram shown in the diagram
// control, against setting the same brush and font on 1,000 items of a plain QGraphicsScene.
// Goal: the engine road costs at most three times the plain scene.
#include "bench/BenchRatio.h"
#include "bench/BenchDiagrams.h"
#include "bench/BenchSmoke.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/params/ParamText.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QTemporaryDir>
#include <QUndoStack>

#include <benchmark/benchmark.h>

using namespace qx::engine;

namespace {

// Both sides work on this same number, so the ratio compares equal work on symbols and on scene
// items.
const int kNodes = qx::bench::scaled(1000, 50);
constexpr int kColumns = 40;
constexpr qint32 kDiagramType = 2, kEntity = 50;

// Lays the nodes out row by row, 40 to a row, in cells of 200 by 150. Node 41 is in column 1 of
// row 1 and gets x 240 and y 190. A box of 160 by 110 leaves a gap of 40 to its neighbours both
// ways, so no two overlap.
QRect nodeRect(int i) { return QRect((i % kColumns) * 200 + 40, (i / kColumns) * 150 + 40, 160, 110); }

struct Fixture {
  QTemporaryDir dir;
  qint32 diagramId = 0;

  Fixture() { diagramId = qx::bench::openDiagramOfNodes(dir, kDiagramType, "Styled", kEntity, kNodes, "Entity", nodeRect); }
};

// Built at the first call and kept until the process ends, so the diagram is made once and its
// temporary folder outlives every case that opens it.
Fixture& fixture() {
  static Fixture f;
  return f;
}

// Builds the parameter text that SetSymbolStyle reads. The selection flag goes in first, then the
// pairs in the order given, each added to the same text.
QString styleText(const QList<QPair<QString, QString>>& pairs) {
  QString text;
  ParamText::set("bSelectedSymbols", "True", &text);
  for (const auto& [k, v] : pairs) ParamText::set(k, v, &text);
  return text;
}

void SetSymbolStyleOnTheShownSelection(benchmark::State& state) {
  Fixture& f = fixture();
  DiagramView view;
  view.resize(1000, 700);
  view.show();
  Error err;
  const qint32 h = EngineState::instance().openDiagram(f.diagramId, false, 0, &err);
  view.attach(h);
  // The style call below passes no diagram handle, so the current diagram and its selection have
  // to be set before the loop starts.
  EngineState::instance().setCurrentDiagram(h);
  QList<qint32> all;
  for (const DiagramSymbol& s : EngineState::instance().diagram(h)->document.symbols()) all << s.handle;
  DiagramOps::setSelection(h, all);
  const auto services = qx::com::createObject(QStringLiteral("{B33C0B4F-DDB9-11D1-B9BA-006008183E0D}"));
  // Colours are decimal numbers with red in the lowest byte: 255 is full red, and 16711680, which
  // is 255 * 65536, is full blue.
  const QString red = styleText({{"FillColor", "255"}, {"bFillAutomatic", "FALSE"}, {"FontName", "Serif"}, {"FontHeight", "12"}});
  const QString blue = styleText({{"FillColor", "16711680"}, {"bFillAutomatic", "FALSE"}, {"FontName", "Sans"}, {"FontHeight", "10"}});
  int k = 0;
  for (auto _ : state) {
    // Starts at -1 so that a call which leaves the result untouched counts as a failure. The texts
    // alternate, red on even turns and blue on odd ones, so each turn changes what the one before
    // it set.
    QVariant rc = -1;
    qx::com::call(services, "SetSymbolStyle", {(k++ % 2) ? blue : red, qx::com::byRef(rc)});
    if (rc.toInt() != 0) state.SkipWithError("SetSymbolStyle failed");
  }
  // The view lets go of the diagram before the handle it was attached to is closed.
  view.attach(0);
  EngineState::instance().closeDiagram(h);
  state.counters["symbols"] = kNodes;
}
BENCHMARK(SetSymbolStyleOnTheShownSelection)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(20));

// The scene has no view, so this side pays for changing the items but not for painting them. The
// scene owns the items, and the two lists only point at them.
void SetBrushAndFontOnAPlainScene(benchmark::State& state) {
  QGraphicsScene scene;
  QList<QGraphicsRectItem*> rects;
  QList<QGraphicsSimpleTextItem*> texts;
  for (int i = 0; i < kNodes; ++i) {
    rects << scene.addRect(nodeRect(i), QPen(Qt::black), QBrush(Qt::white));
    auto* t = scene.addSimpleText(QStringLiteral("Entity %1").arg(i));
    t->setPos(nodeRect(i).topLeft());
    texts << t;
  }
  const QFont serif("Serif", 12), sans("Sans", 10);
  int k = 0;
  for (auto _ : state) {
    // The same alternation as on the engine side: red with Serif 12 on even turns, blue with Sans
    // 10 on odd ones.
    const bool odd = k++ % 2;
    const QBrush brush(odd ? QColor(0, 0, 255) : QColor(255, 0, 0));
    for (int i = 0; i < kNodes; ++i) {
      rects[i]->setBrush(brush);
      texts[i]->setFont(odd ? sans : serif);
    }
    benchmark::DoNotOptimize(rects.first());
  }
  state.counters["symbols"] = kNodes;
}
BENCHMARK(SetBrushAndFontOnAPlainScene)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(20));

}  // namespace

int main(int argc, char** argv) {
  using qx::bench::caseName;
  // The names and the count of 20 have to agree with the two registrations above.
  return qx::bench::runRatioBenchmark(argc, argv, caseName("SetSymbolStyleOnTheShownSelection", 20),
                                      caseName("SetBrushAndFontOnAPlainScene", 20), "symbol style / plain scene", 3,
                                      [] { EngineState::instance().closeEncyclopedia(); });
}

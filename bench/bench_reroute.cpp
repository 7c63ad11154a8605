// Reroute of every line of a large diagram (500 symbols, 1,000 lines) around the symbols
// between their ends, applied to the open diagram as one change, against Graphviz placing the
// same graph once (nodes and lines). Goal: the reroute costs at most twice the placement
// (processor time; the ratio is printed at the end).
//
// The symbols stand in a grid with gaps; the lines join each symbol to its right-hand
// neighbour, to the one below, and to one two columns further and a row down, so that many
// lines have symbols between their ends to go around.
#include "bench/BenchRatio.h"
#include "bench/BenchSmoke.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/LineRoute.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/diagram/DiagramLayout.h"
#include "platform/engine/diagram/DiagramOps.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace qx::engine;

namespace {

const int kNodes = qx::bench::scaled(500, 50), kLines = qx::bench::scaled(1000, 100);
constexpr int kColumns = 25;
constexpr qint32 kDiagramType = 2, kEntity = 50, kRelationship = 57;  // application systems and information flows

QRect nodeRect(int i) { return QRect((i % kColumns) * 240 + 40, (i / kColumns) * 190 + 40, 140, 90); }
// The pair of the i-th line: right-hand neighbour, the one below, then two further and a row down.
std::pair<int, int> lineEnds(int i) {
  const int kind = i % 3, at = (i / 3) % kNodes;
  const int to = kind == 0 ? at + 1 : kind == 1 ? at + kColumns : at + kColumns + 2;
  return {at, to % kNodes == at ? (at + 1) % kNodes : to % kNodes};
}

struct Fixture {
  QTemporaryDir dir;
  qint32 handle = 0;
  QList<qint32> lines;

  Fixture() {
    CreateOptions options;
    options.auditId = "BENCH";
    Error err;
    auto ency = Encyclopedia::create(dir.filePath("bench.qxe"), options, &err);
    DiagramDocument doc;
    doc.create(ency->store(), kDiagramType, "Reroute", &err);
    QList<qint32> nodes;
    for (int i = 0; i < kNodes; ++i) {
      DiagramSymbol* s = doc.addSymbol(ency->store(), kEntity, QStringLiteral("System %1").arg(i), &err);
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
    const qint32 id = doc.ddId();
    EngineState::instance().adoptEncyclopedia(std::move(ency), &err);
    handle = EngineState::instance().openDiagram(id, false, 0, &err);
    if (!handle) qFatal("%s", qPrintable(err.message));
    for (const DiagramSymbol& s : EngineState::instance().diagram(handle)->document.symbols())
      if (s.isLine()) lines << s.handle;
  }
  const DiagramDocument& document() const { return EngineState::instance().diagram(handle)->document; }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// What Reroute does with every line selected: new routes, applied as one undo step.
void RerouteEveryLine(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    const QHash<qint32, QList<LinePoint>> routes = rerouteLines(f.document(), f.lines);
    Error err;
    if (!DiagramOps::recorded(f.handle, QStringLiteral("Reroute"), [&](Error* e) { return DiagramOps::arrange(f.handle, {}, routes, e); }, &err))
      state.SkipWithError(qPrintable(err.message));
    benchmark::DoNotOptimize(routes.size());
  }
  state.counters["lines"] = kLines;
}
BENCHMARK(RerouteEveryLine)->Unit(benchmark::kMillisecond);

void PlaceTheGraphWithGraphviz(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    DiagramArrangement result;
    Error err;
    if (!DiagramLayout::place(f.document(), DiagramLayout::kLeftToRight, &result, &err)) state.SkipWithError(qPrintable(err.message));
    benchmark::DoNotOptimize(result.rects.size());
  }
  state.counters["lines"] = kLines;
}
BENCHMARK(PlaceTheGraphWithGraphviz)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return qx::bench::runRatioBenchmark(argc, argv, "RerouteEveryLine", "PlaceTheGraphWithGraphviz", "reroute / graphviz placement",
                                      2, [] { EngineState::instance().closeEncyclopedia(); });
}

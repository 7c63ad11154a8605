// The symbols of one open diagram of 2,000 symbols on the engine stand-in, in one run:
//   - through the wrappers: the Diagram's GetAllSymbols read whole, then XPos, YPos and
//     FillColor of each Symbol (the list's end releases the wrappers, which close their
//     symbols);
//   - the same engine calls made directly: QXFindSymbol, QXOpenSymbol, QXGetSymbolField (once
//     for XPos and once for YPos), QXGetSymbolFillColor and QXCloseSymbol for each symbol.
// The goal: the wrappers cost at most 2 times the direct calls. WrappersVersusDirect reports
// the ratio (median over the turns).
#include "bench/BenchMedian.h"
#include "bench/BenchSmoke.h"
#include "main/diagram/Diagram.h"
#include "main/diagram/Symbol.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/QXObjects.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/generated/ImfEngine.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

const int kNodes = qx::bench::scaled(2000, 100);
constexpr int kColumns = 50;
constexpr qint32 kDiagramType = 2, kEntity = 50;

// The file utilities the Encyclopedia creates; nothing of them is used here.
class TempFiles : public qx::com::Object {
  Q_OBJECT
};

// What both roads share: one open diagram, reached directly by its handle and through the wrapper
// object. Members are destroyed in reverse order, so the diagram wrapper goes before the
// encyclopedia wrapper, and the temporary folder goes last.
struct Setup {
  QTemporaryDir dir;
  qint32 diagramId = 0;
  qint32 hDgm = 0;
  qx::com::Ptr<qx::main::Encyclopedia> ency;
  qx::com::Ptr<qx::main::Diagram> dgm;

  // Writes the diagram to a new encyclopedia first, then opens it the way the program does. A
  // failed creation, save or open ends the process through qFatal, since nothing could be measured
  // without the diagram.
  Setup() {
    qx::engine::CreateOptions options;
    options.auditId = QStringLiteral("BENCH");
    qx::engine::Error err;
    auto made = qx::engine::Encyclopedia::create(dir.filePath(QStringLiteral("bench.qxe")), options, &err);
    if (!made) qFatal("create: %s", qPrintable(err.message));
    qx::engine::DiagramDocument doc;
    doc.create(made->store(), kDiagramType, QStringLiteral("Large"), &err);
    for (int i = 0; i < kNodes; ++i) {
      qx::engine::DiagramSymbol* s = doc.addSymbol(made->store(), kEntity, QStringLiteral("Entity %1").arg(i), &err);
      if (!s) qFatal("add: %s", qPrintable(err.message));
      // The symbols stand 50 to a row in cells of 220 by 170: symbol 51 is in column 1 of row 1,
      // at x 260 and y 210.
      qx::engine::setSymbolRect(s->data, QRect((i % kColumns) * 220 + 40, (i / kColumns) * 170 + 40, 160, 110));
    }
    if (!doc.save(made->store(), &err)) qFatal("save: %s", qPrintable(err.message));
    diagramId = doc.ddId();
    // The encyclopedia is handed over here, so everything that needs its store, the saving above
    // all, has to come before this line.
    qx::engine::EngineState::instance().adoptEncyclopedia(std::move(made), &err);
    qx::com::registerClass<TempFiles>(QStringLiteral("QXUtils.QX_File_Utils"), {}, qx::com::Instancing::GlobalMultiUse);
    // The file utilities' class and the engine object are both in place before InitEncyclopedia
    // runs.
    qx::main::state().gImfEngine = qx::com::makePtr<qx::engine::ImfEngine>();
    ency = qx::com::makePtr<qx::main::Encyclopedia>();
    ency->InitEncyclopedia();
    hDgm = qx::engine::EngineState::instance().openDiagram(diagramId, false, 0, &err);
    if (!hDgm) qFatal("open: %s", qPrintable(err.message));
    dgm = qx::com::makePtr<qx::main::Diagram>();
    dgm->SetDdId(diagramId);
    dgm->SetQXClass(1);
    dgm->SetEncyclopedia(qx::com::ObjectRef(ency));
    // The wrapper gets the handle already opened above, so both roads read the same open diagram.
    dgm->SetHandle(hDgm);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// The arguments are a list the caller keeps, because the engine writes its results back into it:
// direct() reads them from there by position. The value returned is the engine's return code.
qint32 imf(const char* member, QVariantList& args) {
  return qx::com::call(qx::main::state().gImfEngine, member, args).toInt();
}

// Each road sets its own count anew on every run. Equal counters in the report show that the two
// visited the same number of symbols.
int gDirectCount = 0, gWrapperCount = 0;

// Adds up the values it reads, so that the reads have a result the caller can hand to
// DoNotOptimize. wrappers() adds up the same properties.
qint64 direct() {
  const qint32 h = setup().hDgm;
  qint64 sum = 0;
  gDirectCount = 0;
  qint32 cursor = 0;
  for (;;) {
    // The search goes on from the cursor: 0 asks for the first symbol, and the handle that comes
    // back in the last place is the cursor of the next round. A return code other than 0 ends the
    // loop. The list is built anew each time because the call writes into it.
    QVariantList find{h, cursor, QString(), 0, 0};
    if (imf("QXFindSymbol", find) != 0) break;
    cursor = find[4].toInt();
    ++gDirectCount;
    QVariantList open{h, cursor, 0};
    imf("QXOpenSymbol", open);
    const qint32 s = open[2].toInt();
    // One field holds both coordinates as text parted by a space. From "260 210" the first round
    // takes 260 and the second 210. Fetching it once for both would make this side cheaper than
    // the two property reads it stands against.
    for (int half = 0; half < 2; ++half) {
      QVariantList field{h, s, 2, QString(), 81};
      imf("QXGetSymbolField", field);
      sum += field[3].toString().section(QLatin1Char(' '), half, half).toInt();
    }
    QVariantList fill{h, s, 0, 0, 0, 0};
    imf("QXGetSymbolFillColor", fill);
    sum += fill[3].toInt();
    // Pairs with the QXOpenSymbol above, so no symbol stays open from one round to the next.
    QVariantList close{h, s};
    imf("QXCloseSymbol", close);
  }
  return sum;
}

qint64 wrappers() {
  qx::com::Ptr<qx::main::QXObjects> list = setup().dgm->GetAllSymbols().ptr<qx::main::QXObjects>();
  // The whole list is read before it is counted and walked.
  list->ReadAll();
  gWrapperCount = list->Count();
  qint64 sum = 0;
  for (const QVariant& v : list->NewEnum()) {
    qx::com::Ptr<qx::main::Symbol> sym = qx::com::toPtr<qx::main::Symbol>(v);
    sum += sym->XPos() + sym->YPos() + sym->FillColor();
  }
  return sum;
}

void DirectEngineCalls(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(direct());
}
BENCHMARK(DirectEngineCalls)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));

void ThroughWrappers(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(wrappers());
}
BENCHMARK(ThroughWrappers)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));

// Each turn times the direct road and then the wrappers right after it, so a slow spell of the
// machine tends to touch both halves of a ratio. The direct time is taken as at least 1 ns, which
// keeps the division valid.
void WrappersVersusDirect(benchmark::State& state) {
  std::vector<double> ratios;
  QElapsedTimer t;
  for (auto _ : state) {
    t.start();
    benchmark::DoNotOptimize(direct());
    const qint64 raw = t.nsecsElapsed();
    t.start();
    benchmark::DoNotOptimize(wrappers());
    ratios.push_back(double(t.nsecsElapsed()) / double(std::max<qint64>(raw, 1)));
  }
  state.counters["ratio"] = qx::bench::median(ratios);
  // Both sides visit every symbol.
  state.counters["direct"] = gDirectCount;
  state.counters["wrapped"] = gWrapperCount;
}
BENCHMARK(WrappersVersusDirect)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));

}  // namespace

// One Setup serves all the cases of a run, as it is built by whichever case first asks for it.
BENCHMARK_MAIN();

#include "bench_symbols.moc"

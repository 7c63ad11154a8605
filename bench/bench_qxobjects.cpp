// Result lists over the IMF engine, in one run on one encyclopedia file of 10,000 definitions:
//   - ReadAll of a QXObjects list against the raw engine loop over the same list
//     (QXOpenDefinitionList, QXExtractDefinitionListItem and QXCloseDefinition for each item,
//     QXCloseDefinitionList). The goal: ReadAll costs at most 2 times the raw loop.
//     ReadAllVersusRawLoop reports the ratio (median over the turns).
//   - Sorting the read list by name (SortItemsByEx "Name") against std::sort of the same names.
//     The goal: at most 3 times. SortVersusStdSort reports the ratio, and apart the time that
//     reading the names from the engine takes (keysMs) and that of std::sort (stdSortMs). Both
//     sides order by the same rule: the sort counts case, so names compare by code units, as
//     QString's operator< compares them; std::sort's time includes its copy of the names, as
//     the list's includes reading them.
// The ratios and times are of the thread's CPU time, so that a loaded machine skews neither side.
#include "bench/BenchClock.h"
#include "bench/BenchMedian.h"
#include "bench/BenchSmoke.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/QXObjects.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/ModelStore.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

const int kItems = qx::bench::scaled(10000, 200);

class TempFiles : public qx::com::Object {
  Q_OBJECT
};

// The engine over a new encyclopedia of kItems definitions of one type, and the object
// model's Encyclopedia on it.
struct Setup {
  qint32 type = 0;
  qx::com::Ptr<qx::main::Encyclopedia> ency;
  Setup() {
    const QString folder =
        QDir::tempPath() + QStringLiteral("/bench_qxobjects_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/list.qxe");
    qx::engine::Error err;
    {
      qx::engine::CreateOptions options;
      options.auditId = QStringLiteral("BENCH");
      auto made = qx::engine::Encyclopedia::create(path, options, &err);
      if (!made) std::fprintf(stderr, "create: %s\n", qPrintable(err.message));
      type = made->metamodel().types(3).first()->number;
      QList<qx::engine::ItemRecord> records;
      records.reserve(kItems);
      for (int i = 0; i < kItems; ++i) {
        qx::engine::ItemRecord rec;
        // Names in an order unlike the ids', so that the sort has work to do.
        made->store().prepareNew(3, type, QStringLiteral("Definition %1").arg((i * 7919) % kItems, 5, 10, QLatin1Char('0')),
                                 &rec, &err);
        records << rec;
      }
      if (!made->store().saveAll(records, &err)) std::fprintf(stderr, "save: %s\n", qPrintable(err.message));
    }
    qx::com::registerClass<TempFiles>(QStringLiteral("QXUtils.QX_File_Utils"), {}, qx::com::Instancing::GlobalMultiUse);
    qx::main::state().gImfEngine = qx::com::makePtr<qx::engine::ImfEngine>();
    qx::engine::OpenOptions options;
    options.auditId = QStringLiteral("BENCH");
    if (!qx::engine::EngineState::instance().openEncyclopedia(path, options, &err))
      std::fprintf(stderr, "open: %s\n", qPrintable(err.message));
    ency = qx::com::makePtr<qx::main::Encyclopedia>();
    ency->InitEncyclopedia();
  }
  qx::com::Ptr<qx::main::QXObjects> list() {
    QString all = QStringLiteral("*");
    return ency->GetFilteredDefinitions(all, type).ptr<qx::main::QXObjects>();
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

qint32 imf(const char* member, QVariantList& args) {
  return qx::com::call(qx::main::state().gImfEngine, member, args).toInt();
}

// The raw loop: the same list opened, each item extracted and its handle closed.
qint64 rawLoop() {
  QVariantList open{QStringLiteral("*"), 3, setup().type, 1, 1, 1, QString(201, u' '), 200, 0, 0};
  imf("QXOpenDefinitionList", open);
  const qint32 count = open[8].toInt();
  qint64 sum = 0;
  for (qint32 i = 0; i < count; ++i) {
    QVariantList item{open[9], i, 0, 0};
    imf("QXExtractDefinitionListItem", item);
    sum += item[2].toInt();
    QVariantList close{item[3]};
    imf("QXCloseDefinition", close);
  }
  QVariantList close{open[9]};
  imf("QXCloseDefinitionList", close);
  return sum;
}

// ReadAll; the list's end releases the wrappers, which close their handles.
qint32 readAll() {
  qx::com::Ptr<qx::main::QXObjects> list = setup().list();
  list->ReadAll();
  return list->Count();
}

void RawEngineLoop(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(rawLoop());
}
BENCHMARK(RawEngineLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

void ReadAll(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(readAll());
}
BENCHMARK(ReadAll)->Unit(benchmark::kMillisecond)->Iterations(1);

// The CPU time this thread has used, in nanoseconds; start() and nsecsElapsed() as QElapsedTimer.
class CpuTimer {
 public:
  void start() { m_start = now(); }
  qint64 nsecsElapsed() const { return now() - m_start; }

 private:
  static qint64 now() { return qx::bench::threadNanos(); }
  qint64 m_start = 0;
};

void ReadAllVersusRawLoop(benchmark::State& state) {
  std::vector<double> ratios;
  CpuTimer t;
  for (auto _ : state) {
    t.start();
    benchmark::DoNotOptimize(rawLoop());
    const qint64 raw = t.nsecsElapsed();
    t.start();
    benchmark::DoNotOptimize(readAll());
    ratios.push_back(double(t.nsecsElapsed()) / double(std::max<qint64>(raw, 1)));
  }
  state.counters["ratio"] = qx::bench::median(ratios);
}
BENCHMARK(ReadAllVersusRawLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

void SortVersusStdSort(benchmark::State& state) {
  qx::com::Ptr<qx::main::QXObjects> list = setup().list();
  list->ReadAll();
  QStringList names;
  CpuTimer t;
  t.start();
  for (const QVariant& v : list->NewEnum()) names << qx::com::get(v, "name").toString();
  // What reading the sort keys alone costs (one engine call per item), in milliseconds.
  state.counters["keysMs"] = double(t.nsecsElapsed()) / 1e6;
  std::vector<double> ratios;
  for (auto _ : state) {
    QStringList copy = names;
    t.start();
    std::sort(copy.begin(), copy.end());
    const qint64 plain = t.nsecsElapsed();
    state.counters["stdSortMs"] = double(plain) / 1e6;
    benchmark::DoNotOptimize(copy.data());
    t.start();
    list->SortItemsByEx(QStringLiteral("Name"), true, false);
    ratios.push_back(double(t.nsecsElapsed()) / double(std::max<qint64>(plain, 1)));
    // The next turn sorts from the engine's order again.
    list = setup().list();
    list->ReadAll();
  }
  state.counters["ratio"] = qx::bench::median(ratios);
}
BENCHMARK(SortVersusStdSort)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

#include "bench_qxobjects.moc"

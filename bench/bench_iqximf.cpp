// IQXImf's by-name road against the IMF engine object's own (the road of bench_imf.cpp): a
// member with a by-reference output called by name in mixed case, 1,000,000 times on each in
// one run. IQXImf adds the running check and one early-bound call to its engine object. The
// goal: at most 1.3 times the engine's road. IQXImfVersusEngine reports the ratio.
#include "bench/BenchMedian.h"
#include "main/imf/IQXImf.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/imf/generated/ImfEngine.h"

#include <QElapsedTimer>
#include <QUuid>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

const char* const kName = "qXgEtImFmOdE";  // QXGetIMFMode(lpdwIMFModeRet&)

// The engine's class as the program creates it, by class id (no installation is registered
// here), and the program running, as the interface requires.
void prepare() {
  static const bool done = [] {
    qx::com::registerClass(QString(), [] { return qx::com::Ptr<qx::com::Object>(new qx::engine::ImfEngine); },
                           QUuid::fromString(QLatin1String("{2F5DB7D1-F14A-11D1-B9BA-006008183E0D}")));
    qx::main::state().gAppRunning = true;
    return true;
  }();
  (void)done;
}

void EngineByName(benchmark::State& state) {
  auto imf = qx::com::makePtr<qx::engine::ImfEngine>();
  QVariant mode = 0;
  for (auto _ : state) benchmark::DoNotOptimize(qx::com::call(imf, kName, {qx::com::byRef(mode)}));
}
BENCHMARK(EngineByName);

void IQXImfByName(benchmark::State& state) {
  prepare();
  auto imf = qx::main::CreateIQXImf();
  QVariant mode = 0;
  for (auto _ : state) benchmark::DoNotOptimize(qx::com::call(imf, kName, {qx::com::byRef(mode)}));
}
BENCHMARK(IQXImfByName);

// Both roads timed in short turns, so that both see the same machine state; 2000 turns of 500
// calls make 1,000,000 calls on each. The counter is the median over the turns of IQXImf's
// time over the engine's.
void IQXImfVersusEngine(benchmark::State& state) {
  prepare();
  auto engine = qx::com::makePtr<qx::engine::ImfEngine>();
  auto imf = qx::main::CreateIQXImf();
  QVariant mode = 0;
  constexpr int kBatch = 500;
  std::vector<double> ratios;
  QElapsedTimer t;
  for (auto _ : state) {
    t.start();
    for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(qx::com::call(engine, kName, {qx::com::byRef(mode)}));
    const qint64 engineNs = t.nsecsElapsed();
    t.start();
    for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(qx::com::call(imf, kName, {qx::com::byRef(mode)}));
    const qint64 imfNs = t.nsecsElapsed();
    if (engineNs > 0) ratios.push_back(double(imfNs) / double(engineNs));
  }
  state.counters["iqximf_over_engine"] = qx::bench::median(ratios);
}
BENCHMARK(IQXImfVersusEngine)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();

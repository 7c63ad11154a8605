// The IMF engine object's by-name road: a member called by name in mixed case with a
// by-reference output, against a trivial member of a plain COM-layer object called the same
// way, in one run. The goal: the engine's road costs at most 1.2 times the plain one (the
// 430-member table adds no lookup cost). ImfVersusPlain reports the ratio.
#include "bench/BenchMedian.h"
#include "bench/BenchSmoke.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/com/Object.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

class Plain : public qx::com::Object {
  Q_OBJECT
 public:
  // The same name and shape as the engine's member, so that only the roads differ.
  Q_INVOKABLE qint32 QXGetIMFMode(qint32& mode) {
    mode = 7;
    return 0;
  }
};

const char* const kImfName = "qXgEtImFmOdE";  // QXGetIMFMode
const char* const kPlainName = kImfName;

void PlainByName(benchmark::State& state) {
  auto plain = qx::com::makePtr<Plain>();
  QVariant mode = 0;
  for (auto _ : state) benchmark::DoNotOptimize(qx::com::call(plain, kPlainName, {qx::com::byRef(mode)}));
}
BENCHMARK(PlainByName);

void ImfByName(benchmark::State& state) {
  auto imf = qx::com::makePtr<qx::engine::ImfEngine>();
  QVariant mode = 0;
  for (auto _ : state) benchmark::DoNotOptimize(qx::com::call(imf, kImfName, {qx::com::byRef(mode)}));
}
BENCHMARK(ImfByName);

// Both roads timed in short turns, so that both see the same machine state (other work on
// the machine shifts single turns, not the median); the counter is the median over the turns
// of the engine's time over the plain object's.
void ImfVersusPlain(benchmark::State& state) {
  auto plain = qx::com::makePtr<Plain>();
  auto imf = qx::com::makePtr<qx::engine::ImfEngine>();
  QVariant mode = 0;
  constexpr int kBatch = 500;
  std::vector<double> ratios;
  QElapsedTimer t;
  for (auto _ : state) {
    t.start();
    for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(qx::com::call(plain, kPlainName, {qx::com::byRef(mode)}));
    const qint64 plainNs = t.nsecsElapsed();
    t.start();
    for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(qx::com::call(imf, kImfName, {qx::com::byRef(mode)}));
    const qint64 imfNs = t.nsecsElapsed();
    if (plainNs > 0) ratios.push_back(double(imfNs) / double(plainNs));
  }
  state.counters["imf_over_plain"] = qx::bench::median(ratios);
}
BENCHMARK(ImfVersusPlain)->Iterations(qx::bench::iterations(2000));

}  // namespace

BENCHMARK_MAIN();

#include "bench_imf.moc"

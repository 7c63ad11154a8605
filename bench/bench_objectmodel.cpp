// The Encyclopedia's identity cache on its hit road: GetDefinitionById for ids whose wrappers
// are cached, against lookups of the same keys ("W" + id) in a plain
// QHash<QString, QPointer<QObject>>, 10,000 of each per turn, in one run. The goal: the cache
// costs at most 3 times the plain hash. CacheVersusPlainHash reports the ratio (the median over
// the turns).
#include "bench/BenchMedian.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/Encyclopedia.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Object.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 10000;

class TempFiles : public qx::com::Object {
  Q_OBJECT
};

// An encyclopedia whose cache holds kItems wrappers (ids 1 .. kItems, writable, open under a
// handle of their own), and the wrappers that keep them alive.
struct CachedEncyclopedia {
  qx::com::Ptr<qx::main::Encyclopedia> ency;
  std::vector<qx::com::Ptr<qx::main::Definition>> held;
  CachedEncyclopedia() {
    qx::com::registerClass<TempFiles>(QStringLiteral("QXUtils.QX_File_Utils"), {}, qx::com::Instancing::GlobalMultiUse);
    ency = qx::com::makePtr<qx::main::Encyclopedia>();
    ency->InitEncyclopedia();
    for (int id = 1; id <= kItems; ++id) {
      auto def = qx::com::makePtr<qx::main::Definition>();
      def->SetDdId(id);
      def->SetQXClass(3);
      def->SetEncyclopedia(ency.get());
      ency->AddDefinitionToCollection(def.get());
      held.push_back(def);
    }
  }
  ~CachedEncyclopedia() {
    // Detached, the wrappers end without engine calls.
    ency->CloseEncyclopedia();
  }
};

struct PlainHash {
  QHash<QString, QPointer<QObject>> hash;
  std::vector<QObject*> objects;
  QStringList keys;
  PlainHash() {
    for (int id = 1; id <= kItems; ++id) {
      objects.push_back(new QObject);
      keys << QStringLiteral("W") + QString::number(id);
      hash.insert(keys.back(), objects.back());
    }
  }
  ~PlainHash() { qDeleteAll(objects); }
};

void runCache(qx::main::Encyclopedia& ency) {
  for (qint32 id = 1; id <= kItems; ++id) {
    qint32 arg = id;
    benchmark::DoNotOptimize(ency.GetDefinitionById(arg));
  }
}

void runPlain(const PlainHash& plain) {
  for (const QString& key : plain.keys) benchmark::DoNotOptimize(plain.hash.value(key).data());
}

void CachedGetDefinitionById(benchmark::State& state) {
  CachedEncyclopedia cached;
  for (auto _ : state) runCache(*cached.ency);
}
BENCHMARK(CachedGetDefinitionById)->Unit(benchmark::kMicrosecond);

void PlainHashLookup(benchmark::State& state) {
  PlainHash plain;
  for (auto _ : state) runPlain(plain);
}
BENCHMARK(PlainHashLookup)->Unit(benchmark::kMicrosecond);

// Both roads timed in alternating turns, so that both see the same machine state.
void CacheVersusPlainHash(benchmark::State& state) {
  CachedEncyclopedia cached;
  PlainHash plain;
  std::vector<double> ratios;
  QElapsedTimer t;
  for (auto _ : state) {
    t.start();
    runPlain(plain);
    const qint64 plainNs = t.nsecsElapsed();
    t.start();
    runCache(*cached.ency);
    const qint64 cacheNs = t.nsecsElapsed();
    ratios.push_back(double(cacheNs) / double(std::max<qint64>(plainNs, 1)));
  }
  state.counters["ratio"] = qx::bench::median(ratios);
}
BENCHMARK(CacheVersusPlainHash)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

#include "bench_objectmodel.moc"

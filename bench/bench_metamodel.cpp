// The first full read of every MetaProperty of every type of the default metamodel, against
// the engine calls it makes (QXGetMetaDataMaxPropertyCnt per type; QXGetMetaDataProperty,
// QXGetMetaDataProperty2, GetPropertyDetails and GetModeText per property) made by name in a
// plain loop, in one run. The goal: the metamodel objects cost at most 1.5 times the plain
// calls. MetaPropertiesVersusCalls reports the ratio (the median over the turns); each turn
// reads a new MetaModel whose classes are filled before the clock starts.
#include "bench/BenchMedian.h"
#include "bench/BenchSmoke.h"
#include "main/imf/tests/IQXImfTestSupport.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaModel.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/generated/ServicesEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using qx::com::Ptr;
using qx::main::MetaClass;
using qx::main::MetaItem;
using qx::main::MetaModel;
using qx::main::state;

// The engine library's answers do not matter here (none is timed): every flag 0.
class NoDesign : public qx::main::QxdesignCalls {
 public:
  qint32 DefTypeIsInstantiable(qint32) override { return 0; }
  qint32 DefTypeIsAddressable(qint32) override { return 0; }
  qint32 bIsDefinitionExplicitRelation(qint32) override { return 0; }
};

// The class names the classes are keyed by; the string library is not installed here.
class Strings : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString GetLocalString(qint32 id) { return QStringLiteral("class %1").arg(id); }
};

// An encyclopedia with the default metamodel, the engine objects the metamodel calls, and the
// (class, type) pairs of the metamodel.
struct Fixture {
  QTemporaryDir dir;
  std::vector<std::pair<qint32, qint32>> types;

  Fixture() {
    qx::engine::CreateOptions options;
    options.auditId = QStringLiteral("BENCH");
    qx::engine::Error err;
    auto ency = qx::engine::Encyclopedia::create(dir.filePath(QStringLiteral("bench.qxe")), options, &err);
    if (!ency || !qx::engine::EngineState::instance().adoptEncyclopedia(std::move(ency), &err))
      qFatal("%s", qPrintable(err.message));
    qx::com::registerClass<Strings>(QStringLiteral("QXXRes.Resource"), {}, qx::com::Instancing::GlobalMultiUse);
    state().gImfEngine = qx::com::makePtr<qx::engine::ImfEngine>();
    state().gServicesEngine = qx::com::makePtr<qx::engine::ServicesEngine>();
    state().gAppRunning = true;  // the items' IQXImf objects check it
    qx::main::setQxdesignCalls(std::make_shared<NoDesign>());
    // The items' IQXImf objects each get an engine object of their own.
    qx::main::test::registerImfEngine([] { return Ptr<qx::com::Object>(qx::com::makePtr<qx::engine::ImfEngine>()); });
    const qx::engine::Metamodel& mm = qx::engine::EngineState::instance().encyclopedia()->metamodel();
    for (qint32 c = 1; c <= mm.maxClass(); ++c)
      for (const qx::engine::MetaType* t : mm.types(c)) types.emplace_back(c, t->number);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// A new MetaModel with every class filled (type records read, no properties yet).
Ptr<MetaModel> filledModel() {
  auto model = qx::com::makePtr<MetaModel>();
  model->InitMetaModel();
  for (qint32 c = 1; c <= model->MetaClasses()->Count(); ++c) model->metaClass(c)->MetaItems();
  return model;
}

qint32 readMetaProperties(MetaModel& model) {
  qint32 n = 0;
  for (const auto& [c, t] : fixture().types) n += model.metaClass(c)->metaItem(t)->MetaProperties()->Count();
  return n;
}

qint32 readByCalls() {
  qint32 n = 0;
  for (const auto& [c, t] : fixture().types) {
    QVariantList count{c, t, 0};
    qx::com::call(state().gImfEngine, "QXGetMetaDataMaxPropertyCnt", count);
    for (qint32 p = 1; p <= count[2].toInt(); ++p) {
      QVariantList record{c, t, p, QString(), 128, 0, 0, 0, 0, 0, 0, 0, 0};
      qx::com::call(state().gImfEngine, "QXGetMetaDataProperty", record);
      QVariantList more{c, t, p, QString(), 32768, QString(), 32768, QString(), 32768, QString(), 32768, QString(),
                        32768, QString(), 32768, 0, 0, 0, 0, 0, 0, 0, 0};
      qx::com::call(state().gImfEngine, "QXGetMetaDataProperty2", more);
      QVariantList details{c, t, p, 0, 0, 0, 0, 0, 0, QString(), QString(), QString(), QString(), 0, 0};
      qx::com::call(state().gServicesEngine, "GetPropertyDetails", details);
      QVariantList mode{c, t, p, QString(), 32768, 0};  // as MetaProperty asks: empty, with the maximum
      qx::com::call(state().gServicesEngine, "GetModeText", mode);
      ++n;
    }
  }
  return n;
}

void MetaPropertiesFirstRead(benchmark::State& st) {
  fixture();
  Ptr<MetaModel> model;
  for (auto _ : st) {
    st.PauseTiming();
    model = filledModel();  // the previous model ends here, off the clock
    st.ResumeTiming();
    benchmark::DoNotOptimize(readMetaProperties(*model));
  }
}
BENCHMARK(MetaPropertiesFirstRead)->Unit(benchmark::kMillisecond);

void EngineCallsInALoop(benchmark::State& st) {
  fixture();
  for (auto _ : st) benchmark::DoNotOptimize(readByCalls());
}
BENCHMARK(EngineCallsInALoop)->Unit(benchmark::kMillisecond);

// Both roads timed in alternating turns, so that both see the same machine state.
void MetaPropertiesVersusCalls(benchmark::State& st) {
  fixture();
  std::vector<double> ratios;
  QElapsedTimer t;
  for (auto _ : st) {
    Ptr<MetaModel> model = filledModel();
    t.start();
    const qint32 plain = readByCalls();
    const qint64 plainNs = t.nsecsElapsed();
    t.start();
    const qint32 read = readMetaProperties(*model);
    const qint64 objectNs = t.nsecsElapsed();
    if (plain != read) st.SkipWithError("the two roads read different property counts");
    ratios.push_back(double(objectNs) / double(std::max<qint64>(plainNs, 1)));
  }
  st.counters["ratio"] = qx::bench::median(ratios);
}
BENCHMARK(MetaPropertiesVersusCalls)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(20));

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#include "bench_metamodel.moc"

// An Application event on its way to the automation clients: SymbolEvent raised on the main
// Application with 100 client instances registered, each with one handler, against the same
// fan-out in plain Qt: 100 sources, each emitting its own signal to its one connected lambda.
// Every client instance is an event source of its own (its handlers are connected to it), so a
// plain program with the same clients makes one emit per client too. The goal: the fan-out
// costs at most 3 times the plain one. EventsVersusPlainSignal reports the ratio (the median over
// the turns), and beside it, for reference, the ratio against one signal emitted to 100 lambdas
// (one emit for all clients, which no design with separate client instances can have).
#include "bench/BenchMedian.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/Application.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Events.h"
#include "platform/com/Object.h"

#include <QElapsedTimer>
#include <QObject>

#include <algorithm>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

constexpr int kClients = 100;

// Stand-ins for the string and settings libraries the log reads (logging stays off).
class Resource : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString GetLocalString(qint32) { return QStringLiteral("QXModeler"); }
};
class Utilities : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE qint32 QXGetSetting(const QString&, QVariant& value, qint32, const QString&) {
    value = QString();
    return 0;
  }
};

class PlainSource : public QObject {
  Q_OBJECT
 signals:
  void SymbolEvent(qint32 hDgm, qint32 hSym, qint32 hSymOther, qint32 SymEvent, qint32 lData);
};

// The main Application and kClients clients, each with one handler that counts.
struct Clients {
  qx::com::Ptr<qx::main::Application> main;
  std::vector<qx::com::Ptr<qx::main::Application>> clients;
  std::unique_ptr<QObject> context = std::make_unique<QObject>();
  qint64 count = 0;
  Clients() {
    qx::com::registerClass<Resource>(QStringLiteral("QXXRes.Resource"), {}, qx::com::Instancing::GlobalMultiUse);
    qx::com::registerClass<Utilities>(QStringLiteral("QXUtils.QXUtilities"), {}, qx::com::Instancing::GlobalMultiUse);
    qx::main::setIQXImfFactory(nullptr);
    // The first instance stands in for the main one (the one in gApplication raises and fans
    // out); it is left out of its own fan-out.
    main = qx::com::makePtr<qx::main::Application>();
    qx::main::objectModelState().gApplication = main;
    for (int i = 0; i < kClients; ++i) {
      clients.push_back(qx::com::makePtr<qx::main::Application>());
      qx::com::connectEvent(clients.back().get(), &qx::main::Application::SymbolEvent, context.get(),
                            [this](qint32, qint32, qint32, qint32 e, qint32) { count += e; });
    }
  }
  ~Clients() {
    context.reset();
    clients.clear();
    qx::main::objectModelState().gApplication = nullptr;
    main.reset();
  }
  // A symbol event the model does not mark (a selection), so no heat-map work is timed twice.
  void raise() { main->RaiseSymbolEvent(1, 2, 0, 256, 0); }
};

// One source per client, each with one lambda.
struct Plain {
  std::vector<std::unique_ptr<PlainSource>> sources;
  qint64 count = 0;
  Plain() {
    for (int i = 0; i < kClients; ++i) {
      sources.push_back(std::make_unique<PlainSource>());
      QObject::connect(sources.back().get(), &PlainSource::SymbolEvent, sources.back().get(),
                       [this](qint32, qint32, qint32, qint32 e, qint32) { count += e; });
    }
  }
  void raise() {
    for (const auto& source : sources) emit source->SymbolEvent(1, 2, 0, 256, 0);
  }
};

// One source with all the lambdas (the reference figure).
struct OneSignal {
  PlainSource source;
  qint64 count = 0;
  OneSignal() {
    for (int i = 0; i < kClients; ++i)
      QObject::connect(&source, &PlainSource::SymbolEvent, &source,
                       [this](qint32, qint32, qint32, qint32 e, qint32) { count += e; });
  }
  void raise() { emit source.SymbolEvent(1, 2, 0, 256, 0); }
};

void SymbolEventToClients(benchmark::State& state) {
  Clients c;
  for (auto _ : state) c.raise();
  benchmark::DoNotOptimize(c.count);
}
BENCHMARK(SymbolEventToClients)->Unit(benchmark::kMicrosecond);

void PlainSignalToLambdas(benchmark::State& state) {
  Plain p;
  for (auto _ : state) p.raise();
  benchmark::DoNotOptimize(p.count);
}
BENCHMARK(PlainSignalToLambdas)->Unit(benchmark::kMicrosecond);

void OneSignalToAllLambdas(benchmark::State& state) {
  OneSignal o;
  for (auto _ : state) o.raise();
  benchmark::DoNotOptimize(o.count);
}
BENCHMARK(OneSignalToAllLambdas)->Unit(benchmark::kMicrosecond);

// Both roads timed in alternating turns of 100 raises, so that both see the same machine state.
void EventsVersusPlainSignal(benchmark::State& state) {
  Clients c;
  Plain p;
  OneSignal o;
  std::vector<double> ratios;
  std::vector<double> oneSignalRatios;
  QElapsedTimer t;
  for (auto _ : state) {
    t.start();
    for (int i = 0; i < 100; ++i) p.raise();
    const qint64 plainNs = t.nsecsElapsed();
    t.start();
    for (int i = 0; i < 100; ++i) c.raise();
    const qint64 eventsNs = t.nsecsElapsed();
    t.start();
    for (int i = 0; i < 100; ++i) o.raise();
    const qint64 oneSignalNs = t.nsecsElapsed();
    ratios.push_back(double(eventsNs) / double(std::max<qint64>(plainNs, 1)));
    oneSignalRatios.push_back(double(eventsNs) / double(std::max<qint64>(oneSignalNs, 1)));
  }
  state.counters["ratio"] = qx::bench::median(ratios);
  state.counters["ratio_one_signal"] = qx::bench::median(oneSignalRatios);
  benchmark::DoNotOptimize(c.count + p.count + o.count);
}
BENCHMARK(EventsVersusPlainSignal)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

#include "bench_application_events.moc"

// An Application event on its way to the automation clients: SymbolEvent raised on the main
// Application with 100 client instances registered, each with one handler, against a plain Qt
// signal emitted to 100 connected lambdas. The goal: the fan-out costs at most 3 times the plain
// signal. EventsVersusPlainSignal reports the ratio (the median over the turns).
#include "main/infrastructure/ProgramState.h"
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

struct Plain {
  PlainSource source;
  qint64 count = 0;
  Plain() {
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

// Both roads timed in alternating turns of 100 raises, so that both see the same machine state.
void EventsVersusPlainSignal(benchmark::State& state) {
  Clients c;
  Plain p;
  std::vector<double> ratios;
  QElapsedTimer t;
  for (auto _ : state) {
    t.start();
    for (int i = 0; i < 100; ++i) p.raise();
    const qint64 plainNs = t.nsecsElapsed();
    t.start();
    for (int i = 0; i < 100; ++i) c.raise();
    const qint64 eventsNs = t.nsecsElapsed();
    ratios.push_back(double(eventsNs) / double(std::max<qint64>(plainNs, 1)));
  }
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  state.counters["ratio"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
  benchmark::DoNotOptimize(c.count + p.count);
}
BENCHMARK(EventsVersusPlainSignal)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

#include "bench_application_events.moc"

// The connection rules of the diagram type of the default metamodel with the most line types,
// built by MetaItem.GetXmlOfConnTuples with the session cache and the MetaData table empty,
// against the GetConnectionTuplesXML calls of its supported symbol types made directly in a
// loop. The goal: at most 1.3 times the plain calls. RulesVersusCalls reports the ratio (the
// median over the turns).
#include "bench/BenchMedian.h"
#include "bench/BenchSmoke.h"
#include "main/imf/tests/IQXImfTestSupport.h"
#include "main/metamodel/ConnectionRules.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/infrastructure/ProgramState.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaModel.h"
#include "main/infrastructure/WrapperOf.h"

#include "platform/ado/Connection.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/engine/libs/qxdesign.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using qx::com::Ptr;
using qx::main::MetaItem;
using qx::main::MetaModel;
using qx::main::objectModelState;
using qx::main::state;

class Ency : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  QString connect;
  QString ConnectString() override { return connect; }
  Q_INVOKABLE qx::com::ObjectRef GetCurrentDiagram() override { return {}; }
};

class App : public qx::main::Application {
  Q_OBJECT
 public:
  App() : qx::main::Application(nullptr) {}

  Ptr<Ency> ency = qx::com::makePtr<Ency>();
  qx::com::ObjectRef encyclopedia() override { return qx::com::ObjectRef(ency); }
  Q_INVOKABLE void WriteStatusLine(QString&) override {}
};

class Strings : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString GetLocalString(qint32 id) { return QStringLiteral("text %1").arg(id); }
};

struct Fixture {
  QTemporaryDir dir;
  Ptr<App> app = qx::com::makePtr<App>();
  Ptr<MetaModel> model;
  qint32 diagramType = 0;
  std::vector<qint16> symbolTypes;

  Fixture() {
    qx::engine::CreateOptions options;
    options.auditId = QStringLiteral("BENCH");
    qx::engine::Error err;
    auto ency = qx::engine::Encyclopedia::create(dir.filePath(QStringLiteral("bench.qxe")), options, &err);
    if (!ency) qFatal("%s", qPrintable(err.message));
    app->ency->connect = ency->connectionString();
    if (!qx::engine::EngineState::instance().adoptEncyclopedia(std::move(ency), &err))
      qFatal("%s", qPrintable(err.message));
    qx::com::registerClass<Strings>(QStringLiteral("QXXRes.Resource"), {}, qx::com::Instancing::GlobalMultiUse);
    state().gImfEngine = qx::com::makePtr<qx::engine::ImfEngine>();
    state().gServicesEngine = qx::com::makePtr<qx::engine::ServicesEngine>();
    state().gAppRunning = true;
    objectModelState().gApplication = app;
    // The items' IQXImf objects each get an engine object of their own.
    qx::main::test::registerImfEngine([] { return Ptr<qx::com::Object>(qx::com::makePtr<qx::engine::ImfEngine>()); });
    newModel();
    // The diagram type whose supported symbol types hold the most lines.
    const qx::engine::Metamodel& mm = qx::engine::EngineState::instance().encyclopedia()->metamodel();
    qsizetype most = -1;
    for (const qx::engine::MetaType* d : mm.types(qx::engine::kDiagramClass)) {
      qsizetype lines = 0;
      for (const qx::engine::MetaDiagramSymbol& s : d->symbols) {
        const qx::engine::MetaType* t = mm.type(qx::engine::kSymbolClass, s.symbolType);
        if (t && t->isLine) ++lines;
      }
      if (lines > most) {
        most = lines;
        diagramType = d->number;
      }
    }
    const Ptr<qx::main::QXCollection> supported = model->metaClass(1)->metaItem(diagramType)->SupportedMetaItems();
    for (qint32 i = 1; i <= supported->Count(); ++i)
      symbolTypes.push_back(static_cast<qint16>(qx::main::wrapperOf<MetaItem>(supported->Item(i)).TypeNumber()));
  }

  void newModel() {
    model = qx::com::makePtr<MetaModel>();
    model->SetParentEncyclopedia(qx::com::ObjectRef(app->ency));
    model->InitMetaModel();
    app->ency->SetMetaModel(model);
  }

  // Nothing kept: no session cache, no stored rules, the type's objects read again.
  void empty() {
    objectModelState().gConnTuplesCache.reset();
    auto connection = qx::com::makePtr<qx::ado::Connection>();
    connection->setConnectionString(app->ency->connect.mid(app->ency->connect.indexOf(QLatin1Char('|')) + 1));
    connection->Open(QVariant(), QString(), QString(), -1);
    connection->Execute(QStringLiteral("DELETE FROM MetaData"));
    connection->Close();
    newModel();
    model->metaClass(1)->metaItem(diagramType)->SupportedMetaItems();
  }

  qsizetype rules() {
    QString text;
    model->metaClass(1)->metaItem(diagramType)->GetXmlOfConnTuples(text);
    return text.size();
  }

  qsizetype calls() {
    qsizetype n = 0;
    for (const qint16 t : symbolTypes)
      n += qx::main::GetConnectionTuplesXML(t, QVariant()).documentElement().xml().size();
    return n;
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void ConnectionRules(benchmark::State& st) {
  Fixture& f = fixture();
  for (auto _ : st) {
    st.PauseTiming();
    f.empty();
    st.ResumeTiming();
    benchmark::DoNotOptimize(f.rules());
  }
  st.counters["diagramType"] = f.diagramType;
}
BENCHMARK(ConnectionRules)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(10));

void GetConnectionTuplesXMLInALoop(benchmark::State& st) {
  Fixture& f = fixture();
  for (auto _ : st) benchmark::DoNotOptimize(f.calls());
}
BENCHMARK(GetConnectionTuplesXMLInALoop)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(10));

// Both roads timed in alternating turns, so that both see the same machine state.
void RulesVersusCalls(benchmark::State& st) {
  Fixture& f = fixture();
  std::vector<double> ratios;
  QElapsedTimer t;
  for (auto _ : st) {
    f.empty();
    benchmark::DoNotOptimize(f.calls());  // both roads then find the metamodel objects read
    t.start();
    benchmark::DoNotOptimize(f.calls());
    const qint64 plainNs = t.nsecsElapsed();
    t.start();
    if (f.rules() == 0) st.SkipWithError("no rules");
    const qint64 rulesNs = t.nsecsElapsed();
    ratios.push_back(double(rulesNs) / double(std::max<qint64>(plainNs, 1)));
  }
  st.counters["ratio"] = qx::bench::median(ratios);
}
BENCHMARK(RulesVersusCalls)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(10));

// The same without a reachable database: what the table's reads and writes cost.
void RulesWithoutTheTableVersusCalls(benchmark::State& st) {
  Fixture& f = fixture();
  const QString reachable = f.app->ency->connect;
  std::vector<double> ratios;
  QElapsedTimer t;
  for (auto _ : st) {
    f.empty();
    f.app->ency->connect = QStringLiteral("2|Provider=SQLite;Data Source=") + f.dir.filePath(QStringLiteral("none/x.qxe"));
    benchmark::DoNotOptimize(f.calls());
    t.start();
    benchmark::DoNotOptimize(f.calls());
    const qint64 plainNs = t.nsecsElapsed();
    t.start();
    if (f.rules() == 0) st.SkipWithError("no rules");
    const qint64 rulesNs = t.nsecsElapsed();
    f.app->ency->connect = reachable;
    ratios.push_back(double(rulesNs) / double(std::max<qint64>(plainNs, 1)));
  }
  st.counters["ratio"] = qx::bench::median(ratios);
}
BENCHMARK(RulesWithoutTheTableVersusCalls)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(10));

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The engine library is linked in, so that loading it by name finds it already loaded.
  volatile auto report = &bReportInitialFieldInfoInner;
  (void)report;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#include "bench_connrules.moc"

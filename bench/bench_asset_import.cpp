// The browsers' import of one classes XML file of 5,000 items (ImportXmlFiles, through the
// encyclopedia's Kestor import and its id collection) against the parameter bag's ImportXML of
// the same file into an empty encyclopedia, one run each. The goal: at most 1.2 times the bag.
// ImportXmlFilesVersusImportXML reports the ratio.
#include "bench/BenchItems.h"
#include "bench/BenchSmoke.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/AssetImport.h"
#include "main/objectmodel/Encyclopedia.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/params/ParamBag.h"

#include <QDir>
#include <QElapsedTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>

#include <benchmark/benchmark.h>

namespace {

// The Application as the import uses it: its Encyclopedia and the browsers' refresh.
class BenchApplication : public qx::main::Application {
  Q_OBJECT
 public:
  // The null passed to the base constructor is the same for each instance made here; the
  // Encyclopedia the import needs comes from the override below instead.
  BenchApplication() : qx::main::Application(nullptr) {}

  qx::com::Ptr<qx::main::Encyclopedia> ency = qx::com::makePtr<qx::main::Encyclopedia>();
  qx::com::ObjectRef encyclopedia() override { return qx::com::ObjectRef(ency); }
  // Left empty, so a browser refresh asked for during an import adds nothing to the measured time.
  Q_INVOKABLE void BrowserRefresh() override {}
};

// The constructor sets the engine and the Application first, then fills a source encyclopedia,
// hands it to the engine and exports it. The bag is given no encyclopedia, so it works on the one
// the engine holds, and the export must follow the adoption.
struct Setup {
  QString folder;
  QString file;
  // Counted up before use, so the first empty encyclopedia is Empty1.qxe, the next Empty2.qxe, and
  // no two share a file in the folder.
  int fresh = 0;
  Setup() {
    folder = QDir::tempPath() + QStringLiteral("/bench_assetimport_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(folder);
    qx::main::state().gImfEngine = qx::com::makePtr<qx::engine::ImfEngine>();
    qx::main::objectModelState().gApplication = qx::com::makePtr<BenchApplication>();
    qx::engine::Error err;
    auto e = create(QStringLiteral("Source.qxe"));
    qx::bench::addEntities(*e, qx::bench::scaled(5000, 50));
    // The move leaves e null, so the entities have to be added before this line.
    qx::engine::EngineState::instance().adoptEncyclopedia(std::move(e), &err);
    file = folder + QStringLiteral("/Items.xml");
    qx::engine::ParamBag bag;
    QString path = file;
    bool toFile = true;
    // ExportXML reports through this reference, where 0 is success; starting at -1 keeps an
    // untouched value from passing as success.
    qint32 result = -1;
    bag.ExportXML(path, toFile, result);
    if (result != 0) std::fprintf(stderr, "export: %d\n", result);
  }
  std::unique_ptr<qx::engine::Encyclopedia> create(const QString& name) {
    qx::engine::Error err;
    qx::engine::CreateOptions options;
    options.auditId = QStringLiteral("BENCH");
    auto e = qx::engine::Encyclopedia::create(folder + u'/' + name, options, &err);
    if (!e) std::fprintf(stderr, "create: %s\n", qPrintable(err.message));
    return e;
  }
  // An empty encyclopedia, open in the engine.
  void openEmpty() {
    qx::engine::Error err;
    qx::engine::EngineState::instance().adoptEncyclopedia(create(QStringLiteral("Empty%1.qxe").arg(++fresh)), &err);
  }
};

// Built on the first call. The benchmarks first reach it through openEmpty, while the clock is
// paused or not yet started, so making the source file is not timed.
Setup& setup() {
  static Setup s;
  return s;
}

bool importXml() {
  qx::engine::ParamBag bag;
  QString path = setup().file;
  qint32 collision = 1, result = -1;
  bool fromFile = true, validate = true;
  bag.ImportXML(path, collision, fromFile, validate, result);
  return result == 0;
}

// ids and bpmn are there to receive results; only the returned success flag counts here.
bool importXmlFiles() {
  QStringList files{setup().file};
  QVariant ids;
  bool bpmn = false;
  return qx::main::ImportXmlFiles(files, 1, true, true, false, ids, bpmn);
}

void ImportXML(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    setup().openEmpty();
    state.ResumeTiming();
    if (!importXml()) state.SkipWithError("ImportXML failed");
  }
}
BENCHMARK(ImportXML)->Unit(benchmark::kMillisecond)->Iterations(1);

void ImportXmlFiles(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    setup().openEmpty();
    state.ResumeTiming();
    if (!importXmlFiles()) state.SkipWithError("ImportXmlFiles failed");
  }
}
BENCHMARK(ImportXmlFiles)->Unit(benchmark::kMillisecond)->Iterations(1);

void ImportXmlFilesVersusImportXML(benchmark::State& state) {
  QElapsedTimer t;
  double ratio = 0;
  for (auto _ : state) {
    setup().openEmpty();
    t.start();
    const bool bag = importXml();
    const qint64 floor = t.nsecsElapsed();
    // The first import has filled its encyclopedia, so the second gets a new empty one, opened
    // before the clock restarts.
    setup().openEmpty();
    t.start();
    const bool files = importXmlFiles();
    // The bag's time is raised to at least 1 ns to rule out a division by zero. With 200 ms for
    // the bag and 230 ms for the files the ratio is 1.15.
    ratio = double(t.nsecsElapsed()) / double(std::max<qint64>(floor, 1));
    if (!bag || !files) state.SkipWithError("an import failed");
  }
  state.counters["ratio"] = ratio;
}
BENCHMARK(ImportXmlFilesVersusImportXML)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

#include "bench_asset_import.moc"

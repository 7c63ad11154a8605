// The metamodel cache file of the default metamodel (MetaModel.WriteMetaModelCacheFile(True),
// every turn on a new MetaModel) against the engine calls the writer makes, made directly by
// name in a loop: the calls are taken from the engine's journal of one writer run and replayed
// with the same arguments. The goal: the writer costs at most 1.5 times the plain calls.
// CacheFileVersusCalls reports the ratio (the median over the turns).
#include "bench/BenchMedian.h"
#include "bench/BenchSmoke.h"
#include "main/imf/tests/IQXImfTestSupport.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/Statline.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaModel.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineHost.h"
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
using qx::main::MetaModel;
using qx::main::objectModelState;
using qx::main::state;

// The temporary-files object of the encyclopedia: fixed names in one folder.
class TempFiles : public qx::com::Object {
  Q_OBJECT
 public:
  QString folder;
  Q_INVOKABLE QString QX_File_GetFolderLocation(qint32, qint32) { return folder + QLatin1Char('/'); }
  Q_INVOKABLE QString QX_File_GetTempFile(const QString& path, const QString& prefix, qint32 unique, bool, bool) {
    return path + prefix + QString::number(unique) + QStringLiteral(".tmp");
  }
};

class Ency : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  Ptr<TempFiles> files = qx::com::makePtr<TempFiles>();
  qx::com::ObjectRef tempFilesObj() const override { return qx::com::ObjectRef(files); }
};

class App : public qx::main::Application {
  Q_OBJECT
 public:
  App() : qx::main::Application(nullptr) {}

  Ptr<Ency> ency = qx::com::makePtr<Ency>();
  qx::com::ObjectRef encyclopedia() override { return qx::com::ObjectRef(ency); }
};

// The main window's status bar, which the writers' progress texts reach: it shows nothing.
class SilentStatusBar : public qx::main::StatusBarTarget {
 public:
  void SetText(qint32, const QString&) override {}
  void SetState(qint32, bool) override {}
  void SetTextColor(qint32, qint32) override {}
  void SetBackgroundColor(qint32, qint32) override {}
};

class Strings : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString GetLocalString(qint32 id) { return QStringLiteral("text %1").arg(id); }
  Q_INVOKABLE QString FormatLocalString(const QString& source, const QVariant&) { return source; }
};

// The settings library: no setting is made, every read answers its default.
class Settings : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE qint32 QXDUtilsVB_ReadSettingNTS(const QString&, const QString&, const QString&, QString&, qint32,
                                               const QString&) {
    return 0;
  }
};

struct Call {
  bool services = false;
  QString name;
  QVariantList arguments;
};

struct Fixture {
  QTemporaryDir dir;
  Ptr<App> app = qx::com::makePtr<App>();
  SilentStatusBar statusBar;
  qx::engine::RecordingEngineHost host;
  Ptr<MetaModel> current;
  std::vector<Call> calls;

  Fixture() {
    qx::engine::CreateOptions options;
    options.auditId = QStringLiteral("BENCH");
    qx::engine::Error err;
    auto ency = qx::engine::Encyclopedia::create(dir.filePath(QStringLiteral("bench.qxe")), options, &err);
    if (!ency || !qx::engine::EngineState::instance().adoptEncyclopedia(std::move(ency), &err))
      qFatal("%s", qPrintable(err.message));
    qx::com::registerClass<Strings>(QStringLiteral("QXXRes.Resource"), {}, qx::com::Instancing::GlobalMultiUse);
    qx::com::registerClass<Settings>(QStringLiteral("QXUtils.QXDUtilsVB"), {}, qx::com::Instancing::GlobalMultiUse);
    state().gImfEngine = qx::com::makePtr<qx::engine::ImfEngine>();
    state().gServicesEngine = qx::com::makePtr<qx::engine::ServicesEngine>();
    state().gAppRunning = true;
    qx::main::setStatusBar(&statusBar);
    objectModelState().gApplication = app;
    objectModelState().gEncyclopedia = app->ency;
    app->ency->files->folder = dir.path();
    // The items' IQXImf objects each get an engine object of their own.
    qx::main::test::registerImfEngine([] { return Ptr<qx::com::Object>(qx::com::makePtr<qx::engine::ImfEngine>()); });
    host.answer(QStringLiteral("CallbackBuildStdTypes"), [this](QVariantList& args) {
      QString name = args[1].toString();
      qint32 length = args[5].toInt();
      if (current) current->AppendStdTypeXML(name, args[4], length);
      return QVariant(0);
    });
    qx::engine::EngineState::instance().setHost(&host);
    recordCalls();
  }

  ~Fixture() { qx::main::setStatusBar(nullptr); }

  Ptr<MetaModel> newModel() {
    auto model = qx::com::makePtr<MetaModel>();
    model->SetParentEncyclopedia(qx::com::ObjectRef(app->ency));
    model->InitMetaModel();
    app->ency->SetMetaModel(model);
    current = model;
    return model;
  }

  // The engine calls of one writer run, as the journal saw them.
  void recordCalls() {
    qx::engine::CallJournal& journal = qx::engine::EngineState::instance().journal();
    journal.clear();
    journal.setEnabled(true);
    const QString path = newModel()->WriteMetaModelCacheFile(true);
    journal.setEnabled(false);
    if (path.isEmpty()) qFatal("the cache file was not written");
    for (const qx::engine::JournalEntry& e : journal.entries()) {
      if (e.hostCall || e.depth != 0) continue;
      const bool isServices = !qx::com::hasMember(state().gImfEngine.get(), e.call) &&
                              qx::com::hasMember(state().gServicesEngine.get(), e.call);
      calls.push_back({isServices, e.call, e.arguments});
    }
    journal.clear();
  }

  void replay() {
    for (Call& c : calls) {
      // A caller builds its own text buffers for every call, as the writer's objects do.
      QVariantList args;
      args.reserve(c.arguments.size());
      for (const QVariant& a : c.arguments)
        args.append(a.metaType().id() == QMetaType::QString
                        ? QVariant(QString(a.toString().constData(), a.toString().size()))
                        : a);
      qx::com::call(c.services ? state().gServicesEngine : state().gImfEngine, c.name.toLatin1().constData(), args);
    }
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void CacheFile(benchmark::State& st) {
  Fixture& f = fixture();
  for (auto _ : st) {
    st.PauseTiming();
    Ptr<MetaModel> model = f.newModel();
    st.ResumeTiming();
    if (model->WriteMetaModelCacheFile(true).isEmpty()) st.SkipWithError("the cache file was not written");
  }
}
BENCHMARK(CacheFile)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(10));

void EngineCallsInALoop(benchmark::State& st) {
  Fixture& f = fixture();
  for (auto _ : st) f.replay();
  st.counters["calls"] = double(f.calls.size());
}
BENCHMARK(EngineCallsInALoop)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(10));

// Both roads timed in alternating turns, so that both see the same machine state.
void CacheFileVersusCalls(benchmark::State& st) {
  Fixture& f = fixture();
  std::vector<double> ratios;
  QElapsedTimer t;
  for (auto _ : st) {
    Ptr<MetaModel> model = f.newModel();
    t.start();
    f.replay();
    const qint64 plainNs = t.nsecsElapsed();
    t.start();
    if (model->WriteMetaModelCacheFile(true).isEmpty()) st.SkipWithError("the cache file was not written");
    const qint64 writerNs = t.nsecsElapsed();
    ratios.push_back(double(writerNs) / double(std::max<qint64>(plainNs, 1)));
  }
  st.counters["ratio"] = qx::bench::median(ratios);
}
BENCHMARK(CacheFileVersusCalls)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(10));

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

#include "bench_metamodel_xml.moc"

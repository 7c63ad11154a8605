// The classes XML export of 5,000 selected definitions of an encyclopedia into one Unicode file,
// in one run, through the engine's own parameter bag, against the least the same result needs:
// asking the parameter bag for each item's text (ExportItemXML) and writing the texts in the
// document frame with one QFile and one QStringEncoder. The goal: at most 1.3 times that.
// ExportVersusPlainWrite reports the ratio of the thread's processor time (median over the
// turns; processor time rather than wall time, so that other work on the machine does not
// move it). The strings, the settings and the Application are small stand-ins.
#include "bench/BenchClock.h"
#include "bench/BenchMedian.h"
#include "bench/BenchSmoke.h"
#include "main/infrastructure/ClassesXml.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/components/BrowserSelection.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/params/ParamBag.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

class Strings : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString GetLocalString(qint32 id) {
    return id == 417 ? QStringLiteral("{3}/{4}: Exporting {0} of {1}: {2}") : QStringLiteral("Modelhall");
  }
  Q_INVOKABLE QString FormatLocalString(const QString& source, const QVariant& a, const QVariant& b, const QVariant& c) {
    return QString(source).replace("{0}", a.toString()).replace("{1}", b.toString()).replace("{2}", c.toString());
  }
};

class Settings : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE qint32 QXDUtilsVB_ReadSettingNTS(const QString&, const QString&, const QString&, QVariant&, qint32,
                                                const QString&) {
    return 0;  // every key missing: the defaults
  }
};

class BenchApplication : public qx::main::Application {
  Q_OBJECT
 public:
  BenchApplication() : qx::main::Application(nullptr) {}
  void WriteStatusLineEx(qint32, QString&, qint32, qint32) override {}
};

struct Setup {
  QString folder;
  QList<qint32> ids;
  qx::com::ObjectRef selection;
  qx::engine::ParamBag bag;
  Setup() {
    folder = QDir::tempPath() + QStringLiteral("/bench_classesxml_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/Sample.qxe");
    QFile::copy(qx::engine::sampleEncyclopediaPath(), path);
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    qx::com::registerClass<Strings>(QStringLiteral("QXXRes.Resource"), {}, qx::com::Instancing::GlobalMultiUse);
    qx::com::registerClass<Settings>(QStringLiteral("QXUtils.QXDUtilsVB"), {}, qx::com::Instancing::GlobalMultiUse);
    qx::main::objectModelState().gApplication = qx::com::makePtr<BenchApplication>();
    qx::main::state().gImfEngine = qx::com::makePtr<qx::engine::ImfEngine>();
    qx::engine::Error err;
    qx::engine::OpenOptions options;
    options.auditId = QStringLiteral("SAMPLE");
    if (!qx::engine::EngineState::instance().openEncyclopedia(path, options, &err))
      std::fprintf(stderr, "open: %s\n", qPrintable(err.message));
    qx::engine::Encyclopedia* e = qx::engine::EngineState::instance().encyclopedia();
    const qint32 entity = e->metamodel().typeByName(3, QStringLiteral("Entity"))->number;
    QList<qx::engine::ItemRecord> records;
    const int count = qx::bench::scaled(5000, 50);
    for (int i = 1; i <= count; ++i) {
      qx::engine::ItemRecord r;
      e->store().prepareNew(3, entity, QStringLiteral("Bench entity %1").arg(i), &r);
      r.properties.set(QStringLiteral("Description"),
                       QStringLiteral("An entity made for the export benchmark, number %1. ").arg(i).repeated(8));
      records.append(r);
    }
    if (!e->store().saveAll(records, &err)) std::fprintf(stderr, "save: %s\n", qPrintable(err.message));
    auto sel = qx::com::makePtr<qx::engine::BrowserSelection>();
    for (const qx::engine::ItemRecord& r : records) {
      ids.append(r.item.ddId);
      sel->Add(r.item.name, r.item.ddId, 3, entity, QStringLiteral("k%1").arg(r.item.ddId));
    }
    selection = qx::com::ObjectRef(sel);
  }
  ~Setup() {
    qx::engine::EngineState::instance().closeEncyclopedia();
    QDir(folder).removeRecursively();
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void exportAll() {
  QString path = setup().folder + QStringLiteral("/export.xml");
  bool single = true, option = false;
  if (!qx::main::ExportClassesXml(setup().selection, path, single, option)) std::abort();
}

// The same bytes without the module: each text asked for directly, one file, one encoder.
void plainWrite() {
  QFile file(setup().folder + QStringLiteral("/plain.xml"));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
  file.write(encoder.encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n<Classes>\r\n")));
  for (qint32 id : setup().ids) {
    QString text;
    if (setup().bag.ExportItemXML(id, 3, text, -1) != 0) std::abort();
    file.write(encoder.encode(QStringLiteral("<Class>\r\n")));
    file.write(encoder.encode(text));
    file.write(encoder.encode(QStringLiteral("\r\n</Class>\r\n")));
  }
  file.write(encoder.encode(QStringLiteral("</Classes>")));
}

void PlainWrite(benchmark::State& state) {
  setup();
  for (auto _ : state) plainWrite();
}
BENCHMARK(PlainWrite)->Unit(benchmark::kMillisecond)->Iterations(1);

void ExportClassesXml(benchmark::State& state) {
  setup();
  for (auto _ : state) exportAll();
}
BENCHMARK(ExportClassesXml)->Unit(benchmark::kMillisecond)->Iterations(1);

using qx::bench::threadNanos;

void ExportVersusPlainWrite(benchmark::State& state) {
  setup();
  std::vector<double> ratios;
  for (auto _ : state) {
    qint64 start = threadNanos();
    plainWrite();
    const qint64 plain = threadNanos() - start;
    start = threadNanos();
    exportAll();
    ratios.push_back(double(threadNanos() - start) / double(std::max<qint64>(plain, 1)));
  }
  state.counters["ratio"] = qx::bench::median(ratios);
}
BENCHMARK(ExportVersusPlainWrite)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(5));

}  // namespace

BENCHMARK_MAIN();

#include "bench_classes_xml.moc"

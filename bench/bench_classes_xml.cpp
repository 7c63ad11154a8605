// The classes XML export of 5,000 selected items into one Unicode file, in one run, against
// writing the same class texts (as ExportItemXml hands them over) with one QFile and one
// QStringEncoder. The goal: at most 1.3 times the plain write. ExportVersusPlainWrite reports
// the ratio (median over the turns). The XML component, the Application, the IMF engine, the
// strings and the settings are small stand-ins that answer at once.
#include "bench/BenchSmoke.h"
#include "main/infrastructure/ClassesXml.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/components/BrowserSelection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QUuid>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

constexpr char kXmlComponent[] = "{3E0506E4-4878-11D6-A190-005004618DB2}";

// A class text of about 2,000 characters per item, as the component would export it.
QString classText(qint32 id) {
  QString text = QStringLiteral("<QXExport><QXItem DDID=\"%1\" Class=\"3\" Type=\"1\" Name=\"Item %1\">").arg(id);
  for (int p = 0; p < 20; ++p)
    text += QStringLiteral("<QXProperty Name=\"Property %1\" Value=\"A value of item %2 that fills some room\"/>")
                .arg(p)
                .arg(id);
  return text + QStringLiteral("</QXItem></QXExport>");
}

std::vector<QString>& texts() {
  static std::vector<QString> list;
  return list;
}

class Component : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE qint32 ExportItemXml(qint32 id, qint32, QString& text, QVariant& flag, bool) {
    text = texts()[size_t(id - 1)];
    flag = QString();
    return 0;
  }
};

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

class Application : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE void WriteStatusLineEx(qint32, QString&, qint32, qint32) {}
};

struct Setup {
  QString folder;
  qx::com::ObjectRef selection;
  Setup() {
    folder = QDir::tempPath() + QStringLiteral("/bench_classesxml_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(folder);
    qx::com::registerClass<Strings>(QStringLiteral("QXXRes.Resource"), {}, qx::com::Instancing::GlobalMultiUse);
    qx::com::registerClass<Settings>(QStringLiteral("QXUtils.QXDUtilsVB"), {}, qx::com::Instancing::GlobalMultiUse);
    qx::com::registerClass<Component>(QString(), QUuid(QString::fromLatin1(kXmlComponent)));
    qx::main::state().gApplication = qx::com::makePtr<Application>();
    const int count = qx::bench::scaled(5000, 50);
    auto sel = qx::com::makePtr<qx::engine::BrowserSelection>();
    for (qint32 id = 1; id <= count; ++id) {
      texts().push_back(classText(id));
      sel->Add(QStringLiteral("Item %1").arg(id), id, 3, 1, QStringLiteral("k%1").arg(id));
    }
    selection = qx::com::ObjectRef(sel);
  }
  ~Setup() { QDir(folder).removeRecursively(); }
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

// The same bytes without the module: one file, one encoder, the texts in the document frame.
void plainWrite() {
  QFile file(setup().folder + QStringLiteral("/plain.xml"));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
  file.write(encoder.encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n<Classes>\r\n")));
  for (const QString& text : texts()) {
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

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

void ExportVersusPlainWrite(benchmark::State& state) {
  setup();
  std::vector<double> ratios;
  QElapsedTimer t;
  for (auto _ : state) {
    t.start();
    plainWrite();
    const qint64 plain = t.nsecsElapsed();
    t.start();
    exportAll();
    ratios.push_back(double(t.nsecsElapsed()) / double(std::max<qint64>(plain, 1)));
  }
  state.counters["ratio"] = median(ratios);
}
BENCHMARK(ExportVersusPlainWrite)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(5));

}  // namespace

BENCHMARK_MAIN();

#include "bench_classes_xml.moc"

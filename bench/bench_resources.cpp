// A string lookup of QXXRes.Resource (tables loaded, US fallback for one id) with a string
// annotator registered, and without one, when every lookup tries to create it again; against
// the same lookups in two hashes of the same tables read with QTextStream (the locale's, then
// the US one). Goal: each at most 3 times the hashes.
#include "bench/BenchRatioRecorder.h"
#include "resources/Resource.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Object.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

namespace {

// The settings forwarder the resource object asks for its locale.
class Forwarder : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE qint32 QXDUtilsVB_ReadSettingNTS(const QString&, const QString& Item, const QString& Default,
                                               QString& Value, qint32, const QString&) {
    const QString value = (Item == u"Locale" ? QStringLiteral("407") : Default) + QChar(0);
    Value.replace(0, value.size(), value);
    return qint32(value.size());
  }
};

class Annotator : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString Annotate(qint32&) { return QString(); }
};

QString makeProgramFolder(QTemporaryDir& dir) {
  QDir().mkpath(dir.path() + QStringLiteral("/data/strings"));
  QFile us(dir.path() + QStringLiteral("/data/strings/409.txt"));
  us.open(QIODevice::WriteOnly);
  QFile de(dir.path() + QStringLiteral("/data/strings/407.txt"));
  de.open(QIODevice::WriteOnly);
  for (int id = 1; id <= 5000; ++id) {
    us.write(QByteArray::number(id) + "\tUS text number " + QByteArray::number(id) + "\n");
    if (id % 2) de.write(QByteArray::number(id) + "\tDeutscher Text " + QByteArray::number(id) + "\n");
  }
  return dir.path();
}

void lookups(benchmark::State& state, bool withAnnotator) {
  qx::com::registerClass<Forwarder>(QStringLiteral("QXUtils.QXDUtilsVB"));
  if (withAnnotator)
    qx::com::registerClass(QStringLiteral("Bench.Annotator"), [] { return qx::com::Ptr<qx::com::Object>(new Annotator); },
                           QUuid::fromString(QLatin1String("{A776F8B5-B130-458E-BD5E-782E9EEA9B3E}")));
  else
    qx::com::unregisterClass(QStringLiteral("Bench.Annotator"));
  QTemporaryDir dir;
  auto r = qx::com::makePtr<qx::res::Resource>();
  r->SetStringtablePath(makeProgramFolder(dir));
  qint32 id = 0;
  for (auto _ : state) {
    id = id % 5000 + 1;  // odd ids from the locale table, even ones from the US fallback
    QString text = r->GetLocalString(id);
    benchmark::DoNotOptimize(text);
  }
}

void GetLocalStringWithAnnotator(benchmark::State& state) { lookups(state, true); }
BENCHMARK(GetLocalStringWithAnnotator);

void GetLocalStringWithoutAnnotator(benchmark::State& state) { lookups(state, false); }
BENCHMARK(GetLocalStringWithoutAnnotator);

QHash<qint32, QString> readTable(const QString& path) {
  QHash<qint32, QString> table;
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  QTextStream in(&file);
  QString line;
  while (in.readLineInto(&line)) {
    const qsizetype tab = line.indexOf(u'\t');
    if (tab > 0) table.insert(line.left(tab).toInt(), line.mid(tab + 1));
  }
  return table;
}

void LookupInTwoHashes(benchmark::State& state) {
  QTemporaryDir dir;
  const QString folder = makeProgramFolder(dir);
  const QHash<qint32, QString> locale = readTable(folder + QStringLiteral("/data/strings/407.txt"));
  const QHash<qint32, QString> us = readTable(folder + QStringLiteral("/data/strings/409.txt"));
  qint32 id = 0;
  for (auto _ : state) {
    id = id % 5000 + 1;
    auto it = locale.constFind(id);
    QString text = it != locale.cend() ? *it : us.value(id);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(LookupInTwoHashes);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return qx::bench::runRatios(argc, argv,
                              {{"GetLocalStringWithAnnotator", "LookupInTwoHashes", "lookup with annotator / hashes", 3},
                               {"GetLocalStringWithoutAnnotator", "LookupInTwoHashes", "lookup without annotator / hashes", 3}});
}

#include "bench_resources.moc"

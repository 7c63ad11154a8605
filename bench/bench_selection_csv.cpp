// The CSV export of a browser selection of 10,000 definitions (ExportSelectionToCsv: the
// selection walked, the engine's line list built, the items read and the file written) against
// reading the same items in one query, building the same lines and writing them with QFile.
// One run of each; the goal: at most 1.5 times the plain road. The ratio is printed at the end.
#include "main/infrastructure/QxdesignCalls.h"
#include "main/startup/SelectionCommands.h"

#include "bench/BenchSmoke.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/components/BrowserSelection.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/libs/qxdesign.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace qx::engine;

namespace {

// All items share this one type, which lets BM_PlainCsv look up the type name once before its
// loop.
const qint32 kType = 30;

int itemCount() { return qx::bench::scaled(10000, 200); }

// Filled by Recorder while the benchmarks run and read by main afterwards, keyed by the full
// benchmark name.
std::map<std::string, double>& seconds() {
  static std::map<std::string, double> s;
  return s;
}

// The first call creates the folder and later calls return the same path. The random id keeps
// simultaneous runs apart; main removes the folder at the end.
QString folder() {
  static const QString f = [] {
    const QString path =
        QDir::tempPath() + QStringLiteral("/bench_selection_csv_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(path);
    return path;
  }();
  return f;
}

// The engine library bound directly (the program binds it by name).
class DirectDesign : public qx::main::QxdesignCalls {
 public:
  // The leading :: picks the library's free function. Without it the name would find this method,
  // which would call itself without end.
  qint16 ExportCSVForSelectedItems(const char* const* lines) override { return ::ExportCSVForSelectedItems(lines); }
};

// Answers the engine's dialogs without a user: saveFile always supplies the same path, and the
// other dialogs are cancelled.
class SaveTo : public EngineDialogs {
 public:
  Answer editDefinition(qint32, bool, qint32) override { return Answer::Cancel; }
  Answer newItemName(qint32, qint32, QString*) override { return Answer::Cancel; }
  Answer browseEncyclopedia(QString*) override { return Answer::Cancel; }
  Answer saveFile(const QString&, const QString&, const QString&, QString* path) override {
    *path = folder() + QStringLiteral("/selection.csv");
    return Answer::Ok;
  }
};

// An encyclopedia of itemCount() definitions, open in the engine; their ids.
const QList<qint32>& prepare() {
  // Runs once, on the first call from either benchmark. The encyclopedia returned by create is a
  // temporary that is gone when its if condition has been evaluated, so the file is closed before
  // openEncyclopedia opens it.
  static const QList<qint32> ids = [] {
    const QString path = folder() + QStringLiteral("/selection.qxe");
    Error err;
    if (!Encyclopedia::create(path, {}, &err)) std::fprintf(stderr, "create: %s\n", qPrintable(err.message));
    if (!EngineState::instance().openEncyclopedia(path, {}, &err))
      std::fprintf(stderr, "open: %s\n", qPrintable(err.message));
    ModelStore& store = EngineState::instance().encyclopedia()->store();
    QList<ItemRecord> records;
    for (int i = 0; i < itemCount(); ++i) {
      ItemRecord rec;
      // The comma and the quotes in the name make every row need CSV quoting on both sides.
      store.prepareNew(kDefinitionClass, kType, QStringLiteral("Definition, \"%1\"").arg(i), &rec);
      records << rec;
    }
    if (!store.saveAll(records, &err)) std::fprintf(stderr, "save: %s\n", qPrintable(err.message));
    QList<qint32> out;
    // The ids are taken from the records after saveAll, in the order the items were created.
    for (const ItemRecord& r : records) out << r.item.ddId;
    // Both replacements must be in place before ExportSelectionToCsv runs: one leads to the
    // engine's export function, the other answers its file dialog.
    qx::main::setQxdesignCalls(std::make_shared<DirectDesign>());
    setEngineDialogs(std::make_shared<SaveTo>());
    return out;
  }();
  return ids;
}

// Doubles the quotes inside the text and encloses the whole: Definition, "7" becomes "Definition,
// ""7""".
void quoted(QByteArray& out, const QString& text) {
  out += '"';
  out += text.toUtf8().replace('"', "\"\"");
  out += '"';
}

// The selection is built once, ahead of the timed loop, so only the export itself is measured.
void BM_ExportSelectionToCsv(benchmark::State& state) {
  const QList<qint32>& ids = prepare();
  auto sel = qx::com::makePtr<BrowserSelection>();
  for (qint32 id : ids) sel->Add(QString(), id, kDefinitionClass, kType, QString::number(id));
  const QVariant selection = qx::com::toVariant(sel);
  for (auto _ : state) {
    // Starts false in each iteration, so an export that returns without setting it counts as
    // failed.
    bool result = false;
    qx::main::ExportSelectionToCsv(selection, result);
    if (!result) state.SkipWithError("export failed");
  }
}

void BM_PlainCsv(benchmark::State& state) {
  // Needed even though the rows come from the store: prepare() opens the encyclopedia that the
  // next line uses.
  const QList<qint32>& ids = prepare();
  ModelStore& store = EngineState::instance().encyclopedia()->store();
  const QString typeName = store.metamodel().type(kDefinitionClass, kType)->name;
  for (auto _ : state) {
    QList<Item> items;
    // Filters by class only. One type name does for every row because prepare() adds definitions
    // of kType alone.
    ItemFilter filter;
    filter.itemClass = kDefinitionClass;
    store.readItems(filter, &items);
    QByteArray out = "\"Id\",\"Class\",\"Type\",\"Type Name\",\"Name\"\r\n";
    for (const Item& item : items) {
      quoted(out, QString::number(item.ddId));
      out += ',';
      quoted(out, QString::number(item.itemClass));
      out += ',';
      quoted(out, QString::number(item.type));
      out += ',';
      quoted(out, typeName);
      out += ',';
      quoted(out, item.name);
      out += "\r\n";
    }
    // The file is local to the iteration, so its closing and final flush fall within the measured
    // time.
    QFile file(folder() + QStringLiteral("/plain.csv"));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) state.SkipWithError("write failed");
    benchmark::DoNotOptimize(ids.size());
  }
}

class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Stores the time before passing the runs on to the normal console output. Both benchmarks use
    // milliseconds, so the ratio needs no conversion.
    for (const Run& r : runs) seconds()[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

// Iterations(1) and UseRealTime() add "/iterations:1/real_time" to the reported name. main looks
// the results up by that full name, so a change here must be made there too.
BENCHMARK(BM_PlainCsv)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportSelectionToCsv)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Recorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto& s = seconds();
  const char* ours = "BM_ExportSelectionToCsv/iterations:1/real_time";
  const char* plain = "BM_PlainCsv/iterations:1/real_time";
  // If a command-line filter leaves out either benchmark, no ratio is printed. With 60 ms for the
  // export and 48 ms for the plain road it prints 1.25.
  if (s.count(ours) && s.count(plain) && s.at(plain) > 0)
    std::printf("ExportSelectionToCsv / plain = %.2f (goal <= 1.50)\n", s.at(ours) / s.at(plain));
  // The engine state is reset first because the open encyclopedia lies in the folder removed next,
  // and some platforms refuse to delete open files.
  EngineState::instance().reset();
  QDir(folder()).removeRecursively();
  return 0;
}

// The file manager's grid filled with 10,000 stored files, in one run: the window's list (the
// client-side recordset of the file store) and its fill with the extension list and filters,
// against a plain QSqlQuery of the same rows into a QStandardItemModel of three columns. The
// goal: the window within 2 times the plain fill's time; ListVersusPlainModel reports the ratio
// of the fastest of each.
// Storing 1,000 local files of 64 KB in one import call of the window, against plain QSqlQuery
// inserts of the same files (each read whole, one statement each); goal: within 2 times;
// ImportVersusPlainInserts reports the ratio of the fastest of each.
#include "bench/BenchSmoke.h"
#include "platform/com/ClassRegistry.h"
#include "platform/ui/grid/Grid.h"
#include "utils/filemanager/frmFileManager.h"

#include "utils/general/QXEnums.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

namespace {

// Both the fixture and the benchmark's two row checks use this count, so a changed size needs no
// other edit.
const int kFiles = qx::bench::scaled(10000, 300);
// The fixture picks from this table with i % 5, so the number of entries and that divisor must
// change together.
const char* const kExtensions[] = {"png", "txt", "emf", "doc", "svg"};

// Creates the database of the list benchmark in a temporary folder that lives as long as the
// fixture. ok stays false unless the database opened and the inserts were committed; the benchmark
// reads it before using path.
struct Fixture {
  QTemporaryDir dir;
  QString path;
  bool ok = false;

  Fixture() {
    path = dir.path() + QStringLiteral("/files.db");
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(path);
    if (db.open()) {
      QSqlQuery q(db);
      q.exec(QStringLiteral("CREATE TABLE Files (Name TEXT PRIMARY KEY, Date TEXT, Type TEXT, Data BLOB, WID INTEGER)"));
      // One transaction around the inserts keeps SQLite from committing each row by itself, which
      // would make the set-up far slower.
      db.transaction();
      q.prepare(QStringLiteral("INSERT INTO Files (Name, Date, Type, Data, WID) VALUES (?, '2026-01-01 10:00:00', 'F', X'00', 1)"));
      for (int i = 0; i < kFiles; ++i) {
        // The number is padded to five digits, so sorting by name also sorts by number. For i = 7
        // the extension index is 7 % 5 = 2 and the name is images\file00007.emf.
        q.addBindValue(QStringLiteral("images\\file%1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(QLatin1String(kExtensions[i % 5])));
        q.exec();
      }
      ok = db.commit();
      db.close();
    }
    // QSqlDatabase::removeDatabase expects no open handle or query on the connection. The query
    // ended with the block above, and this assignment drops the last handle.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
  }
};

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The yardstick for the window: returns the number of rows put into the model, or -1 if the query
// fails, which can't equal the expected count.
int plainPass(QSqlDatabase& db, QStandardItemModel& model) {
  // clear() also removes the columns, so their number is set again on each pass. Dropping the
  // previous pass's items counts towards the plain time.
  model.clear();
  model.setColumnCount(3);
  QSqlQuery q(db);
  // Forward-only reading spares the query from keeping rows it has already passed.
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("SELECT Name, Date, Type FROM Files ORDER BY Name"))) return -1;
  int row = 0;
  while (q.next()) {
    const QString name = q.value(0).toString();
    // The extension is what follows the last dot, in lower case: images\file00007.emf gives emf. A
    // name without a dot gives an empty cell.
    const qsizetype dot = name.lastIndexOf(u'.');
    model.insertRow(row);
    model.setItem(row, 0, new QStandardItem(name));
    model.setItem(row, 1, new QStandardItem(dot < 0 ? QString() : name.mid(dot + 1).toLower()));
    model.setItem(row, 2, new QStandardItem(q.value(1).toString()));
    ++row;
  }
  return row;
}

// Alternates the two fills in each iteration and keeps the fastest time of each, so a single
// disturbed pass doesn't decide the ratio.
void ListVersusPlainModel(benchmark::State& state) {
  // Static, so a repeated call of the benchmark reuses the filled database.
  static Fixture f;
  if (!f.ok) {
    state.SkipWithError("no file store");
    return;
  }
  qx::com::registerServer(QStringLiteral("QXXRes.Resource"), QString::fromUtf8(QX_RES_LIBRARY));
  const QString cs = QStringLiteral("Provider=SQLite;Data Source=") + f.path;
  qx::utils::frmFileManager window;
  QVariant none;
  window.Init(nullptr, QStringLiteral("bench"), none, cs, 0);
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
  db.setDatabaseName(f.path);
  db.open();
  QStandardItemModel model;
  double bestList = 1e9, bestPlain = 1e9;
  for (auto _ : state) {
    // The measured span covers opening the list and filling the grid, matching the plain pass,
    // which also runs its query and fills its model.
    auto t = std::chrono::steady_clock::now();
    window.store().openFileList();
    window.FillFileGrid();
    bestList = std::min(bestList, seconds(t));
    // The grid has one row more than there are files: 10,000 files give 10,001 rows. The check
    // comes after the time is taken and before the clock restarts, so neither side pays for it.
    if (window.grid()->Rows() != kFiles + 1) state.SkipWithError("the window listed another count");
    t = std::chrono::steady_clock::now();
    if (plainPass(db, model) != kFiles) state.SkipWithError("the plain query listed another count");
    bestPlain = std::min(bestPlain, seconds(t));
  }
  db.close();
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("plain"));
  state.counters["list_ms"] = bestList * 1000;
  state.counters["plain_ms"] = bestPlain * 1000;
  state.counters["ratio"] = bestList / bestPlain;
}
BENCHMARK(ListVersusPlainModel)->Iterations(qx::bench::iterations(10))->Unit(benchmark::kMillisecond);

const int kImportFiles = qx::bench::scaled(1000, 20);
constexpr int kImportSize = 64 * 1024;

struct ImportFixture {
  QTemporaryDir dir;
  QString path;
  QStringList sources;
  bool ok = false;

  ImportFixture() {
    path = dir.path() + QStringLiteral("/import.db");
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("import"));
    db.setDatabaseName(path);
    // The && chain stops at the first step that fails and leaves ok false. The index on Name has
    // to be maintained by the inserts of both sides.
    ok = db.open() && QSqlQuery(db).exec(QStringLiteral(
                          "CREATE TABLE Files (Name TEXT, Date TEXT, Type TEXT, Data BLOB, WID INTEGER, "
                          "Version INTEGER, Activity TEXT)")) &&
         QSqlQuery(db).exec(QStringLiteral("CREATE INDEX Files_Name ON Files (Name)"));
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("import"));
    QByteArray bytes(kImportSize, '\0');
    for (int i = 0; i < kImportFiles && ok; ++i) {
      // Byte k of file i is (31i + 7k) mod 256, so file 1 starts with 31, 38, 45. Neighbouring
      // files differ, while file 256 repeats the content of file 0.
      for (int k = 0; k < kImportSize; ++k) bytes[k] = char((i * 31 + k * 7) & 0xff);
      const QString source = dir.path() + QStringLiteral("/src%1.bin").arg(i, 4, 10, QLatin1Char('0'));
      QFile f(source);
      // A short write counts as a failure too; it ends the loop and makes the benchmark skip.
      ok = f.open(QIODevice::WriteOnly) && f.write(bytes) == kImportSize;
      sources << source;
    }
  }
};

bool emptyStore(QSqlDatabase& db) { return QSqlQuery(db).exec(QStringLiteral("DELETE FROM Files")); }

// Opens no transaction, so SQLite commits each insert separately. Returns the number stored, or -1
// at the first file that can't be read or inserted; earlier rows then remain in the table.
int plainInserts(QSqlDatabase& db, const QStringList& sources) {
  QSqlQuery q(db);
  q.prepare(QStringLiteral("INSERT INTO Files (Name, Version, Activity, Date, Data) VALUES (?, 1, 'A', ?, ?)"));
  int stored = 0;
  for (const QString& source : sources) {
    QFile f(source);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    // The three values are bound in the order of the question marks: Name, Date, Data. Version and
    // Activity are literals in the statement.
    q.addBindValue(QFileInfo(source).fileName());
    q.addBindValue(QStringLiteral("2026-01-01 10:00:00"));
    q.addBindValue(f.readAll());
    if (!q.exec()) return -1;
    ++stored;
  }
  return stored;
}

// Returns -1 when the count can't be read, so a failed query never passes for a complete import.
int storedCount(QSqlDatabase& db) {
  QSqlQuery q(db);
  return q.exec(QStringLiteral("SELECT count(*) FROM Files")) && q.next() ? q.value(0).toInt() : -1;
}

void ImportVersusPlainInserts(benchmark::State& state) {
  static ImportFixture f;
  if (!f.ok) {
    state.SkipWithError("no source files");
    return;
  }
  qx::com::registerServer(QStringLiteral("QXXRes.Resource"), QString::fromUtf8(QX_RES_LIBRARY));
  const QString cs = QStringLiteral("Provider=SQLite;Data Source=") + f.path;
  qx::utils::frmFileManager window;
  QVariant none;
  window.Init(nullptr, QStringLiteral("bench"), none, cs, 0);
  QVariantList records;
  // Each record pairs a source path with an empty second string.
  for (const QString& s : f.sources) records << QVariant::fromValue(qx::utils::Import_File{s, QString()});
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inserts"));
  db.setDatabaseName(f.path);
  db.open();
  double bestImport = 1e9, bestPlain = 1e9;
  for (auto _ : state) {
    // Both sides start from an empty table. Emptying it is kept out of the library's timing by the
    // pause, and out of the ratio because t is taken afterwards.
    state.PauseTiming();
    emptyStore(db);
    state.ResumeTiming();
    auto t = std::chrono::steady_clock::now();
    window.ImportFiles(records);
    bestImport = std::min(bestImport, seconds(t));
    if (storedCount(db) != kImportFiles) state.SkipWithError("the window stored another count");
    state.PauseTiming();
    emptyStore(db);
    state.ResumeTiming();
    t = std::chrono::steady_clock::now();
    if (plainInserts(db, f.sources) != kImportFiles) state.SkipWithError("the plain inserts failed");
    bestPlain = std::min(bestPlain, seconds(t));
  }
  db.close();
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("inserts"));
  state.counters["import_ms"] = bestImport * 1000;
  state.counters["plain_ms"] = bestPlain * 1000;
  state.counters["ratio"] = bestImport / bestPlain;
}
BENCHMARK(ImportVersusPlainInserts)->Iterations(qx::bench::iterations(3))->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must be set before QApplication is constructed, since that is when Qt picks its platform
  // plugin. A value already in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

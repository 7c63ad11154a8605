// platform/engine: an encyclopedia built from a model source document (what qxencybuild runs)
// with 100,000 definitions, each with one property, against inserting the same rows (entity,
// property and history row per definition) through the SQLite library with one prepared
// statement per table in one transaction. The goal: at most 3 times, in processor time of the
// thread (the commit's wait for the disk is not counted on either side). The build's side
// includes reading and checking the source document against its schema.
//
// The diagram case: a source document with one diagram of 2,000 symbols and 3,000 lines, built
// by the build (which routes every line that runs through a symbol it does not connect around
// it), against Graphviz placing and routing the same graph with orthogonal lines. The goal: at
// most 2 times, in processor time of the thread. The symbols stand in a grid with gaps; the
// lines join a symbol to its right-hand neighbour, to the one below, and to the one two columns
// further, so that a third of the lines run through a symbol between their ends. The build of
// diagrams of 250 to 2,000 symbols is measured alone too, to show how it grows.
#include "bench/BenchClock.h"
#include "bench/BenchGraphviz.h"
#include "bench/BenchMedian.h"
#include "bench/BenchRatioRecorder.h"
#include "bench/BenchSmoke.h"
#include "bench/BenchSqlite.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/LineRoute.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/SampleBuilder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QRect>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace qx::engine;
using qx::bench::bindText;
using qx::bench::step;

namespace {

const int kDefinitions = qx::bench::scaled(100000, 200);

QString folder() {
  static const QString f = [] {
    const QString path =
        QDir::tempPath() + QStringLiteral("/bench_encyclopedia_build_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(path);
    return path;
  }();
  return f;
}

QString definitionName(int i) { return QStringLiteral("Entity %1").arg(i, 6, 10, QLatin1Char('0')); }
QString description(int i) { return QStringLiteral("Entity number %1").arg(i); }

// The schema beside the source documents.
void copySchema() {
  static const bool copied = QFile::copy(QFileInfo(sampleSourcePath()).dir().filePath(QStringLiteral("sample.xsd")),
                                         folder() + QStringLiteral("/sample.xsd"));
  Q_UNUSED(copied);
}

// The source document with its schema beside it, written once.
QString source() {
  static const QString path = [] {
    const QString file = folder() + QStringLiteral("/model.xml");
    copySchema();
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Encyclopedia xmlns=\"urn:qxmodeler:sample\" name=\"Bench\" user=\"BENCH\">\n<Workspace name=\"Master\">\n");
    for (int i = 0; i < kDefinitions; ++i)
      out.write(QStringLiteral("<Definition type=\"Entity\" name=\"%1\"><Property name=\"Description\">%2</Property></Definition>\n")
                    .arg(definitionName(i), description(i))
                    .toUtf8());
    out.write("</Workspace>\n</Encyclopedia>\n");
    return file;
  }();
  return path;
}

void removeDatabase(const QString& path) {
  for (const char* s : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(s));
}

// Processor time of one build of the source `from` into the file `name` of the folder; -1 when
// the build fails.
qint64 buildOnce(const QString& from, const QString& name) {
  const QString path = folder() + QLatin1Char('/') + name;
  removeDatabase(path);
  Error err;
  const qint64 start = qx::bench::threadNanos();
  const bool ok = buildEncyclopediaAt(from, path, &err);
  const qint64 spent = qx::bench::threadNanos() - start;
  if (!ok) std::fprintf(stderr, "build: %s\n", qPrintable(err.message));
  return ok ? spent : -1;
}

qint64 plainOnce() {
  const QString path = folder() + QStringLiteral("/plain.qxe");
  removeDatabase(path);
  qint32 type = 0;
  {
    CreateOptions options;
    options.auditId = QStringLiteral("BENCH");
    Error err;
    auto ency = Encyclopedia::create(path, options, &err);
    if (!ency) {
      std::fprintf(stderr, "create: %s\n", qPrintable(err.message));
      return -1;
    }
    const MetaType* t = ency->metamodel().typeByName(kDefinitionClass, QStringLiteral("Entity"));
    type = t ? t->number : 0;
  }
  sqlite3* db = qx::bench::openAsTheStore(path);
  const auto prepare = [db](const char* sql) { return qx::bench::prepare(db, sql); };
  const qint64 start = qx::bench::threadNanos();
  sqlite3_stmt* entity = prepare(
      "INSERT INTO Entity (ddId, WID, Class, Type, Name, NameKey, GUID, AuditId, UpdateDate, UpdateTime, Version) "
      "VALUES (?, 1, 3, ?, ?, ?, ?, 'BENCH', ?, ?, 1)");
  sqlite3_stmt* property = prepare("INSERT INTO Properties (ddId, WID, Name, Value, Seq) VALUES (?, 1, 'Description', ?, 0)");
  sqlite3_stmt* history = prepare(
      "INSERT INTO History (ddId, WID, Class, Type, Name, GUID, Version, ChangeKind, Date, AuditId, Memo) "
      "VALUES (?, 1, 3, ?, ?, ?, 1, 'A', ?, 'BENCH', ?)");
  bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  const QDateTime now = QDateTime::currentDateTime();
  const QString date = now.toString(QStringLiteral("yyyyMMdd")), time = now.toString(QStringLiteral("HHmmss")),
                full = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  for (int i = 0; ok && i < kDefinitions; ++i) {
    const qint32 id = 100 + i;
    const QString name = definitionName(i), text = description(i);
    const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    sqlite3_bind_int(entity, 1, id);
    sqlite3_bind_int(entity, 2, type);
    bindText(entity, 3, name);
    bindText(entity, 4, name.toLower());
    bindText(entity, 5, guid);
    bindText(entity, 6, date);
    bindText(entity, 7, time);
    ok = step(entity);
    sqlite3_bind_int(property, 1, id);
    bindText(property, 2, text);
    ok = ok && step(property);
    sqlite3_bind_int(history, 1, id);
    sqlite3_bind_int(history, 2, type);
    bindText(history, 3, name);
    bindText(history, 4, guid);
    bindText(history, 5, full);
    bindText(history, 6, QStringLiteral("[[[Description]]]\r\n") + text + QStringLiteral("\r\n"));
    ok = ok && step(history);
  }
  ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
  for (sqlite3_stmt* s : {entity, property, history}) sqlite3_finalize(s);
  const qint64 spent = qx::bench::threadNanos() - start;
  if (!ok) std::fprintf(stderr, "plain: %s\n", sqlite3_errmsg(db));
  sqlite3_close_v2(db);
  return ok ? spent : -1;
}

void Plain(benchmark::State& state) {
  for (auto _ : state)
    if (plainOnce() < 0) state.SkipWithError("the plain insert failed");
}
BENCHMARK(Plain)->Unit(benchmark::kMillisecond)->Iterations(1);

void Build(benchmark::State& state) {
  for (auto _ : state)
    if (buildOnce(source(), QStringLiteral("built.qxe")) < 0) state.SkipWithError("the build failed");
}
BENCHMARK(Build)->Unit(benchmark::kMillisecond)->Iterations(1);

void BuildVersusPlain(benchmark::State& state) {
  std::vector<double> ratios;
  for (auto _ : state) {
    const qint64 plain = plainOnce(), built = buildOnce(source(), QStringLiteral("built.qxe"));
    if (plain <= 0 || built < 0) {
      state.SkipWithError("a side failed");
      return;
    }
    ratios.push_back(double(built) / double(plain));
  }
  state.counters["definitions"] = kDefinitions;
  state.counters["ratio"] = qx::bench::median(ratios);
  state.counters["goal"] = 3;
}
BENCHMARK(BuildVersusPlain)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));

// The diagram case's graph: symbols in a grid with gaps, the lines' ends as bench_reroute
// lays them out, except that the third kind goes two columns further in the same row, so that
// its straight line runs through the symbol between (a line to the next row but one passes
// through the gaps).
struct GridDiagram {
  int symbols = 0;
  int lines() const { return symbols * 3 / 2; }
  int columns() const { return std::max(4, int(std::lround(std::sqrt(1.25 * symbols)))); }
  QRect rect(int i) const { return QRect((i % columns()) * 240 + 40, (i / columns()) * 190 + 40, 140, 90); }
  std::pair<int, int> ends(int i) const {
    const int kind = i % 3, at = (i / 3) % symbols;
    const int to = kind == 0 ? at + 1 : kind == 1 ? at + columns() : at + 2;
    return {at, to % symbols == at ? (at + 1) % symbols : to % symbols};
  }
};

const int kDiagramSymbols = qx::bench::scaled(2000, 60);

// The source document of one diagram of the given size, written once per size.
QString diagramSource(const GridDiagram& g) {
  static QHash<int, QString> written;
  if (written.contains(g.symbols)) return written.value(g.symbols);
  copySchema();
  const QString file = folder() + QStringLiteral("/diagram%1.xml").arg(g.symbols);
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
  out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Encyclopedia xmlns=\"urn:qxmodeler:sample\" name=\"Bench\" user=\"BENCH\">\n<Workspace name=\"Master\">\n"
            "<Diagram type=\"Application Architecture\" name=\"Systems\">\n");
  for (int i = 0; i < g.symbols; ++i) {
    const QRect r = g.rect(i);
    out.write(QStringLiteral("<Symbol id=\"s%1\" type=\"Application System\" name=\"System %1\" x=\"%2\" y=\"%3\" width=\"%4\" height=\"%5\"/>\n")
                  .arg(i).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                  .toUtf8());
  }
  for (int i = 0; i < g.lines(); ++i) {
    const auto [a, b] = g.ends(i);
    out.write(QStringLiteral("<Line type=\"Information Flow\" from=\"s%1\" to=\"s%2\"/>\n").arg(a).arg(b).toUtf8());
  }
  out.write("</Diagram>\n</Workspace>\n</Encyclopedia>\n");
  written.insert(g.symbols, file);
  return file;
}

qint64 buildDiagramOnce(const GridDiagram& g) { return buildOnce(diagramSource(g), QStringLiteral("diagram.qxe")); }

// Graphviz placing the same graph (the symbols' sizes, one edge per line) and routing its
// edges with orthogonal lines, as the program's layout calls it.
qint64 graphvizOnce(const GridDiagram& g) {
  const qint64 start = qx::bench::threadNanos();
  qx::bench::GraphvizGraph graph;
  graph.set("splines", "ortho");
  graph.set("nodesep", "0.6");
  graph.set("ranksep", "0.8");
  std::vector<Agnode_t*> nodes;
  for (int i = 0; i < g.symbols; ++i) nodes.push_back(graph.node(i, g.rect(i).size()));
  for (int i = 0; i < g.lines(); ++i) {
    const auto [a, b] = g.ends(i);
    graph.edge(nodes[size_t(a)], nodes[size_t(b)], i);
  }
  const bool ok = graph.layout("dot");
  const qint64 spent = qx::bench::threadNanos() - start;
  if (!ok) std::fprintf(stderr, "graphviz: the layout failed\n");
  return ok ? spent : -1;
}

// The diagram sizes of the diagram cases (the smallest alone in a smoke run).
void diagramSizes(benchmark::internal::Benchmark* b) {
  for (const int n : {250, 500, 1000, 2000})
    if (!qx::bench::smokeRun() || n == 250) b->Arg(qx::bench::scaled(n, 40));
}

// The build of diagrams of growing size alone.
void DiagramBuild(benchmark::State& state) {
  const GridDiagram g{int(state.range(0))};
  for (auto _ : state) {
    const qint64 spent = buildDiagramOnce(g);
    if (spent < 0) {
      state.SkipWithError("the build failed");
      return;
    }
    state.SetIterationTime(double(spent) / 1e9);
  }
  state.counters["lines"] = g.lines();
}
BENCHMARK(DiagramBuild)
    ->Apply(diagramSizes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The build's routing alone: the diagram made in memory as the build makes it (its lines
// straight from centre to centre), then every line that runs through a symbol it does not
// connect routed around it, as the build does before it saves the diagram.
void DiagramRouting(benchmark::State& state) {
  const GridDiagram g{int(state.range(0))};
  const QString path = folder() + QStringLiteral("/routing.qxe");
  removeDatabase(path);
  CreateOptions options;
  options.auditId = QStringLiteral("BENCH");
  Error err;
  auto ency = Encyclopedia::create(path, options, &err);
  const MetaType* diagramType = ency ? ency->metamodel().typeByName(kDiagramClass, QStringLiteral("Application Architecture")) : nullptr;
  const MetaType* system = ency ? ency->metamodel().typeByName(kSymbolClass, QStringLiteral("Application System")) : nullptr;
  const MetaType* flow = ency ? ency->metamodel().typeByName(kSymbolClass, QStringLiteral("Information Flow")) : nullptr;
  DiagramDocument doc;
  if (!diagramType || !system || !flow || !doc.create(ency->store(), diagramType->number, QStringLiteral("Systems"), &err)) {
    state.SkipWithError("no diagram");
    return;
  }
  std::vector<qint32> nodes;
  for (int i = 0; i < g.symbols; ++i) {
    DiagramSymbol* s = doc.addSymbol(ency->store(), system->number, QStringLiteral("System %1").arg(i), &err);
    setSymbolRect(s->data, g.rect(i));
    nodes.push_back(s->handle);
  }
  for (int i = 0; i < g.lines(); ++i) {
    const auto [a, b] = g.ends(i);
    const qint32 h = doc.addSymbol(ency->store(), flow->number, QString(), &err)->handle;
    doc.connect(ency->store(), h, true, nodes[size_t(a)], &err);
    doc.connect(ency->store(), h, false, nodes[size_t(b)], &err);
    const QPoint p = g.rect(a).center(), q = g.rect(b).center();
    doc.symbol(h)->points = {LinePoint{p.x(), p.y(), 0}, LinePoint{q.x(), q.y(), 0}};
  }
  qsizetype moved = 0;
  for (auto _ : state) {
    QHash<qint32, QList<LinePoint>> rerouted;
    const qint64 start = qx::bench::threadNanos();
    moved = clearLines(doc, {}, &rerouted).size();
    state.SetIterationTime(double(qx::bench::threadNanos() - start) / 1e9);
  }
  state.counters["lines"] = g.lines();
  state.counters["rerouted"] = double(moved);
}
BENCHMARK(DiagramRouting)
    ->Apply(diagramSizes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(qx::bench::iterations(3));

void DiagramVersusGraphviz(benchmark::State& state) {
  const GridDiagram g{kDiagramSymbols};
  std::vector<double> ratios;
  for (auto _ : state) {
    const qint64 layout = graphvizOnce(g), built = buildDiagramOnce(g);
    if (layout <= 0 || built < 0) {
      state.SkipWithError("a side failed");
      return;
    }
    ratios.push_back(double(built) / double(layout));
    state.counters["graphviz_ms"] = double(layout) / 1e6;
    state.counters["build_ms"] = double(built) / 1e6;
  }
  state.counters["symbols"] = g.symbols;
  state.counters["lines"] = g.lines();
  state.counters["ratio"] = qx::bench::median(ratios);
  state.counters["goal"] = 2;
}
// One turn: Graphviz takes about 17 minutes of processor time on this graph (docs/bench.md).
BENCHMARK(DiagramVersusGraphviz)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // The build draws the pictures of diagrams as it saves them; this source has none.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  qx::bench::CounterRatioRecorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.printRatio("BuildVersusPlain", "encyclopedia build / plain inserts");
  reporter.printRatio("DiagramVersusGraphviz", "diagram build / graphviz ortho layout");
  QDir(folder()).removeRecursively();
  return 0;
}

// Tools > Check over a model of 2,000 definitions and 3,000 relations (symbols on diagrams that
// depict definitions and have comments attached, some symbols without their definition, some
// definitions without a required property), against the same checks written as SQL queries on
// the same database through the ado layer: the required properties left empty, the relations
// that lead to no item, the relations that lead to an item of a kind they may not, the symbols
// without their definition. The goal: Check within 2 times the queries' time. CheckVersusQueries
// reports the ratio of the fastest of each in processor time of the thread.
#include "bench/BenchClock.h"
#include "bench/BenchSmoke.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/ModelChecks.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace qx::engine;

namespace {

const int kDefinitions = qx::bench::scaled(2000, 200);
const int kRelations = qx::bench::scaled(3000, 300);  // half depict, half attach comments
constexpr int kSymbolsPerDiagram = 150;

struct Fixture {
  QTemporaryDir dir;
  QString connection;
  const MetaType* symbolType = nullptr;
  qint32 diagramType = 0;
  QList<std::pair<qint32, QString>> required;  // definition type, required property
  qsizetype expected = -1;                     // findings Check makes
  bool ready = false;

  Fixture() {
    const QString path = dir.path() + QStringLiteral("/check.qxe");
    Error err;
    if (!EngineState::instance().openEncyclopedia(path, OpenOptions{}, &err)) {
      std::unique_ptr<Encyclopedia> made = Encyclopedia::create(path, {}, &err);
      if (!made) return;
      made.reset();
      if (!EngineState::instance().openEncyclopedia(path, OpenOptions{}, &err)) return;
    }
    Encyclopedia& e = *EngineState::instance().encyclopedia();
    const Metamodel& mm = e.metamodel();
    // A node type that depicts definitions, and a diagram type that holds it.
    for (const MetaType* t : mm.types(kSymbolClass)) {
      if (t->isLine || !t->definedByType || t->represents != kRepresentsNode) continue;
      for (const MetaType* d : mm.types(kDiagramClass))
        if (mm.diagramHolds(d->number, t->number)) {
          symbolType = t;
          diagramType = d->number;
          break;
        }
      if (symbolType) break;
    }
    if (!symbolType) return;
    const qint32 definitionType = symbolType->definedByType;
    if (const MetaType* dt = mm.type(kDefinitionClass, definitionType))
      for (const MetaProperty& p : dt->properties)
        if (p.isRequired()) required.append({definitionType, p.name});
    ModelStore& store = e.store();
    QList<ItemRecord> definitions;
    for (int i = 0; i < kDefinitions; ++i) {
      ItemRecord rec;
      if (!store.prepareNew(kDefinitionClass, definitionType, QStringLiteral("Definition %1").arg(i), &rec, &err)) return;
      // One in ten leaves its required properties empty.
      if (i % 10)
        for (const auto& [type, name] : required) rec.properties.set(name, QStringLiteral("Value %1").arg(i));
      definitions << rec;
    }
    if (!store.saveAll(definitions, &err)) return;
    const int symbols = kRelations / 2;
    QList<ItemRecord> diagrams;
    for (int d = 0; d * kSymbolsPerDiagram < symbols; ++d) {
      ItemRecord rec;
      if (!store.prepareNew(kDiagramClass, diagramType, QStringLiteral("Diagram %1").arg(d), &rec, &err)) return;
      diagrams << rec;
    }
    if (!store.saveAll(diagrams, &err)) return;
    QList<ItemRecord> made;
    for (int s = 0; s < symbols; ++s) {
      ItemRecord rec;
      if (!store.prepareNew(kSymbolClass, symbolType->number, QStringLiteral("Symbol %1").arg(s), &rec, &err)) return;
      rec.item.diagramId = diagrams[s / kSymbolsPerDiagram].item.ddId;
      made << rec;
    }
    if (!store.saveAll(made, &err)) return;
    // Each symbol depicts a definition (but one in fifty has lost it) and has another attached
    // as its comment.
    for (int s = 0; s < symbols; ++s) {
      const qint32 symbol = made[s].item.ddId;
      if (s % 50 != 7 && !store.addRelation(kRelDefinedBy, symbol, definitions[s % kDefinitions].item.ddId, &err)) return;
      if (!store.addRelation(kRelExplainedBy, symbol, definitions[(s * 7 + 3) % kDefinitions].item.ddId, &err)) return;
    }
    connection = e.connectionString().section(QLatin1Char('|'), 1);
    ready = true;
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

double cpuSeconds() { return double(qx::bench::threadNanos()) / 1e9; }

qsizetype checkPass() {
  QList<ModelFinding> found;
  Error err;
  if (!checkEncyclopedia(*EngineState::instance().encyclopedia(), &found, &err)) return -1;
  return found.size();
}

qsizetype count(qx::ado::Connection& c, const QString& sql, const QVariantList& values) {
  qx::com::Ptr<qx::ado::Recordset> rs = c.execute(sql, values);
  qsizetype n = 0;
  while (!rs->isEOF()) {
    ++n;
    rs->MoveNext();
  }
  rs->Close();
  return n;
}

// The same checks as queries: each finding is a row.
qsizetype queryPass(Fixture& f, qx::ado::Connection& c, qint32 wid) {
  qsizetype n = 0;
  for (const auto& [type, name] : f.required)
    n += count(c,
               QStringLiteral("SELECT e.ddId FROM Entity e LEFT JOIN Properties p ON p.ddId = e.ddId AND p.WID = e.WID "
                              "AND p.Name = ? WHERE e.WID = ? AND e.Deleted = 0 AND e.Class = 3 AND e.Type = ? "
                              "AND (p.Value IS NULL OR trim(p.Value) = '')"),
               {name, wid, type});
  // Relations that lead to no item, read from either end.
  n += count(c,
             QStringLiteral("SELECT r.Id1 FROM Relationship r WHERE r.WID = ? AND (NOT EXISTS (SELECT 1 FROM Entity e WHERE "
                            "e.WID = r.WID AND e.ddId = r.Id2 AND e.Deleted = 0) OR NOT EXISTS (SELECT 1 FROM Entity e WHERE "
                            "e.WID = r.WID AND e.ddId = r.Id1 AND e.Deleted = 0))"),
             {wid});
  // Relations to an item of a kind they may not lead to: a depicted or attached item that is no
  // definition, a depicted definition of another type than the symbol's.
  n += count(c,
             QStringLiteral("SELECT r.Id1 FROM Relationship r JOIN Entity t ON t.WID = r.WID AND t.ddId = r.Id2 "
                            "JOIN Entity s ON s.WID = r.WID AND s.ddId = r.Id1 WHERE r.WID = ? AND r.RelType IN (?, ?) "
                            "AND (t.Class <> 3 OR (r.RelType = ? AND s.Type = ? AND t.Type <> ?))"),
             {wid, kRelDefinedBy, kRelExplainedBy, kRelDefinedBy, f.symbolType->number, f.symbolType->definedByType});
  // Symbols of a type that depicts definitions, without one.
  n += count(c,
             QStringLiteral("SELECT s.ddId FROM Entity s JOIN Entity d ON d.WID = s.WID AND d.ddId = s.DiagramId "
                            "WHERE s.WID = ? AND s.Deleted = 0 AND s.Class = 2 AND s.Type = ? AND NOT EXISTS (SELECT 1 FROM Relationship r "
                            "JOIN Entity t ON t.WID = r.WID AND t.ddId = r.Id2 WHERE r.WID = s.WID AND r.RelType = ? "
                            "AND r.Id1 = s.ddId)"),
             {wid, f.symbolType->number, kRelDefinedBy});
  return n;
}

void CheckVersusQueries(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ready) {
    state.SkipWithError("no encyclopedia");
    return;
  }
  auto c = qx::ado::Connection::open(f.connection);
  const qint32 wid = EngineState::instance().encyclopedia()->currentWorkspace();
  double bestCheck = 1e9, bestQuery = 1e9;
  qsizetype checked = 0, queried = 0;
  for (auto _ : state) {
    double t = cpuSeconds();
    checked = checkPass();
    bestCheck = std::min(bestCheck, cpuSeconds() - t);
    t = cpuSeconds();
    queried = queryPass(f, *c, wid);
    bestQuery = std::min(bestQuery, cpuSeconds() - t);
  }
  c->Close();
  if (checked < 0 || checked != queried) state.SkipWithError("Check and the queries found different numbers of problems");
  state.counters["findings"] = double(checked);
  state.counters["check_ms"] = bestCheck * 1000;
  state.counters["query_ms"] = bestQuery * 1000;
  state.counters["ratio"] = bestCheck / bestQuery;
}
BENCHMARK(CheckVersusQueries)->Iterations(qx::bench::iterations(5))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

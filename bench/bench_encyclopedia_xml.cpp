// Encyclopedia.GetXML of a 5,000-item encyclopedia, in one run, against the floor of that
// work: reading the same items and properties with one SELECT through the ado layer and
// writing them with QXmlStreamWriter. The goal: at most 3 times the floor.
// GetXMLVersusSelectAndWrite reports the ratio.
#include "bench/BenchItems.h"
#include "bench/BenchSmoke.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/Encyclopedia.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ClassRegistry.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/generated/ServicesEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QUuid>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdio>

#include <benchmark/benchmark.h>

namespace {

// Compares two ways of turning the same stored items into XML text. Setup writes one encyclopedia
// file, hands it to the engine's shared state and then initializes the main Encyclopedia object;
// getXml asks that object for its document, while selectAndWrite opens a database connection of
// its own. The benchmarks reach the data through setup(), which builds it on the first call and
// keeps it, so no case depends on another having run.
class TempFiles : public qx::com::Object {
  Q_OBJECT
};

struct Setup {
  qx::com::Ptr<qx::main::Encyclopedia> ency;
  QString connection;
  Setup() {
    const QString folder =
        QDir::tempPath() + QStringLiteral("/bench_encyxml_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(folder);
    qx::com::registerClass<TempFiles>(QStringLiteral("QXUtils.QX_File_Utils"), {}, qx::com::Instancing::GlobalMultiUse);
    qx::main::state().gImfEngine = qx::com::makePtr<qx::engine::ImfEngine>();
    qx::main::state().gServicesEngine = qx::com::makePtr<qx::engine::ServicesEngine>();
    qx::engine::Error err;
    qx::engine::CreateOptions options;
    options.auditId = QStringLiteral("BENCH");
    auto e = qx::engine::Encyclopedia::create(folder + QStringLiteral("/Bench.qxe"), options, &err);
    if (!e) std::fprintf(stderr, "create: %s\n", qPrintable(err.message));
    qx::bench::addEntities(*e, qx::bench::scaled(5000, 50));
    // Keeps the part after the first bar; without a bar indexOf gives -1 and the whole string is
    // kept. It has to be read before e is moved away in the next step.
    connection = e->connectionString().mid(e->connectionString().indexOf(QLatin1Char('|')) + 1);
    qx::engine::EngineState::instance().adoptEncyclopedia(std::move(e), &err);
    ency = qx::com::makePtr<qx::main::Encyclopedia>();
    ency->InitEncyclopedia();
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

QString getXml() {
  QString text;
  bool toFile = false;
  setup().ency->GetXML(text, toFile);
  return text;
}

// The floor: the rows in one statement, written as they come.
QString selectAndWrite() {
  // A new connection for each call, so opening it counts towards the floor.
  auto connection = qx::ado::Connection::open(setup().connection);
  // The left join keeps an item without properties as one row with null property columns, while an
  // item with three properties gives three rows. The loop below relies on the order by ddId, which
  // puts the rows of one item next to each other.
  auto rs = connection->execute(QStringLiteral(
      "SELECT e.ddId, e.Class, e.Type, e.Name, p.Name, p.Value FROM Entity e LEFT JOIN Properties p "
      "ON p.ddId = e.ddId AND p.WID = e.WID WHERE e.Class IN (1, 3) ORDER BY e.ddId, p.Seq"));
  QString out;
  QXmlStreamWriter w(&out);
  w.writeStartElement(QStringLiteral("QXRepository"));
  qint32 current = 0;
  for (; !rs->isEOF(); rs->MoveNext()) {
    const qint32 id = rs->value(0).toInt();
    // For ids 7, 7, 9 the first row opens item 7, the second only adds a property, and the third
    // closes 7 and opens 9.
    if (id != current) {
      if (current != 0) w.writeEndElement();
      current = id;
      w.writeStartElement(QStringLiteral("QXItem"));
      w.writeAttribute(QStringLiteral("DDID"), QString::number(id));
      w.writeAttribute(QStringLiteral("Class"), rs->value(1).toString());
      w.writeAttribute(QStringLiteral("Type"), rs->value(2).toString());
      w.writeAttribute(QStringLiteral("Name"), rs->value(3).toString());
    }
    if (!rs->value(4).isNull()) {
      w.writeStartElement(QStringLiteral("QXProperty"));
      w.writeAttribute(QStringLiteral("Name"), rs->value(4).toString());
      w.writeAttribute(QStringLiteral("Value"), rs->value(5).toString());
      w.writeEndElement();
    }
  }
  // Closes what is still open: the last item and the root element.
  w.writeEndDocument();
  return out;
}

void SelectAndWrite(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(selectAndWrite());
}
BENCHMARK(SelectAndWrite)->Unit(benchmark::kMillisecond)->Iterations(1);

void GetXML(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(getXml());
}
BENCHMARK(GetXML)->Unit(benchmark::kMillisecond)->Iterations(1);

void GetXMLVersusSelectAndWrite(benchmark::State& state) {
  QElapsedTimer t;
  double ratio = 0;
  for (auto _ : state) {
    t.start();
    benchmark::DoNotOptimize(selectAndWrite());
    const qint64 floor = t.nsecsElapsed();
    t.start();
    benchmark::DoNotOptimize(getXml());
    // The lower bound of 1 ns keeps the division defined; 20 ms for the floor and 50 ms for GetXML
    // give 2.5.
    ratio = double(t.nsecsElapsed()) / double(std::max<qint64>(floor, 1));
  }
  state.counters["ratio"] = ratio;
}
BENCHMARK(GetXMLVersusSelectAndWrite)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

#include "bench_encyclopedia_xml.moc"

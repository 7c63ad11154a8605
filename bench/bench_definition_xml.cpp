// A definition's data document, in one run on the sample encyclopedia: GetDataAsXML of an item
// whose metamodel type lists 200 properties against concatenating the services engine's 200
// raw GetPropertyAsXML answers for the same names. The goal: at most 1.5 times the raw loop.
// DataXmlVersusRawConcat reports the ratio (median over the turns).
#include "bench/BenchMedian.h"
#include "bench/BenchSmoke.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/tests/ByNameMetaModelCalls.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/generated/ServicesEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// Times building a definition's whole data document against fetching the same properties one at a
// time from the services engine. The shared setup, built on first use, copies the sample
// encyclopedia, puts the engines into the program state and opens one definition. Its metamodel is
// a small tree of lists, from classes to items to properties, which the object model reads by
// name. The property names put into that tree are also kept in a list, so the raw loop asks for
// the same ones in the same order.
constexpr int kProperties = 200;

class TempFiles : public qx::com::Object {
  Q_OBJECT
};

// The string resource: a fixed text per id.
class Strings : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString GetLocalString(qint32 id) { return QStringLiteral("text %1").arg(id); }
};

class BenchList : public qx::com::Object {
  Q_OBJECT
 public:
  QVariantList items;
  QVariantList enumerate() const override { return items; }
  // Callers count from 1: Item(1) is items[0]. An index outside the list, such as 0, gives an
  // invalid QVariant instead of failing.
  Q_INVOKABLE QVariant Item(const QVariant& index) { return items.value(index.toInt() - 1); }
};

class BenchProperty : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString name MEMBER name)
 public:
  QString name;
};

// Every type has the 200 properties: the names of the Entity type, over and over.
class BenchItem : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString TypeName MEMBER typeName)
  Q_PROPERTY(qx::com::ObjectRef MetaProperties MEMBER properties)
 public:
  QString typeName;
  qx::com::ObjectRef properties;
};

class BenchClass : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef MetaItems MEMBER items)
 public:
  qx::com::ObjectRef items;
};

class BenchMetaModel : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef MetaClasses MEMBER classes)
 public:
  qx::com::ObjectRef classes;
  // These three can be called by name but do nothing, since the tree is filled in before the
  // encyclopedia receives it.
  Q_INVOKABLE void SetParentEncyclopedia(const qx::com::ObjectRef&) {}
  Q_INVOKABLE void InitMetaModel() {}
  Q_INVOKABLE void RefreshUpdateStatus() {}
};

struct Setup {
  // The metamodel here is a set of plain stand-ins: the object model reads them by name.
  qx::main::test::MetaModelReadsForTest metaModelReads;
  // The names in metamodel order, repeats included; rawConcat makes one engine call per entry.
  QStringList names;
  qx::com::Ptr<qx::main::Encyclopedia> ency;
  qx::com::Ptr<qx::main::Definition> def;
  Setup() {
    // A new folder per run, so that runs side by side do not open the same copy.
    const QString folder =
        QDir::tempPath() + QStringLiteral("/bench_dataxml_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/Sample.qxe");
    QFile::copy(qx::engine::sampleEncyclopediaPath(), path);
    // QFile::copy takes over the source's permissions, so a read-only sample would otherwise give
    // a copy that cannot be written.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    qx::com::registerClass<Strings>(QStringLiteral("QXXRes.Resource"), {}, qx::com::Instancing::GlobalMultiUse);
    qx::com::registerClass<TempFiles>(QStringLiteral("QXUtils.QX_File_Utils"), {}, qx::com::Instancing::GlobalMultiUse);
    // rawConcat fetches the services engine from this shared state, so it must be set before the
    // first turn.
    qx::main::state().gImfEngine = qx::com::makePtr<qx::engine::ImfEngine>();
    qx::main::state().gServicesEngine = qx::com::makePtr<qx::engine::ServicesEngine>();
    qx::engine::Error err;
    qx::engine::OpenOptions options;
    options.auditId = QStringLiteral("SAMPLE");
    if (!qx::engine::EngineState::instance().openEncyclopedia(path, options, &err))
      std::fprintf(stderr, "open: %s\n", qPrintable(err.message));
    qx::engine::Encyclopedia* e = qx::engine::EngineState::instance().encyclopedia();
    const qx::engine::MetaType* entity = e->metamodel().typeByName(3, QStringLiteral("Entity"));
    auto props = qx::com::makePtr<BenchList>();
    for (int i = 0; i < kProperties; ++i) {
      auto p = qx::com::makePtr<BenchProperty>();
      // Wraps around when the type has fewer than 200 properties: with 30, entry 30 takes property
      // 0 again and entry 199 takes property 19.
      p->name = entity->properties.at(i % entity->properties.size()).name;
      names << p->name;
      props->items << qx::com::toVariant(p);
    }
    auto item = qx::com::makePtr<BenchItem>();
    item->typeName = entity->name;
    item->properties = qx::com::ObjectRef(props);
    auto items = qx::com::makePtr<BenchList>();
    // The same item at all 201 places, so a lookup by any position from 1 to 201 finds the 200
    // properties.
    for (int i = 0; i <= 200; ++i) items->items << qx::com::toVariant(item);
    auto cls = qx::com::makePtr<BenchClass>();
    cls->items = qx::com::ObjectRef(items);
    auto classes = qx::com::makePtr<BenchList>();
    // Definitions are class 3, the number used for the lookups here, so the list needs a third
    // entry; all three are the same object.
    for (int i = 0; i < 3; ++i) classes->items << qx::com::toVariant(cls);
    auto model = qx::com::makePtr<BenchMetaModel>();
    model->classes = qx::com::ObjectRef(classes);
    ency = qx::com::makePtr<qx::main::Encyclopedia>();
    ency->InitEncyclopedia();
    ency->SetMetaModel(model);
    // The id comes from the engine's store by class, type number and name, and is then used to
    // open the definition through the object model.
    qint32 id = e->store().findByName(3, entity->number, QStringLiteral("Customer"));
    ency->setOpenObjectsAsReadOnly(true);  // opened by the IMF engine alone
    def = ency->GetDefinitionById(id).ptr<qx::main::Definition>();
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// Joins the answers without any separator or enclosing element. The handle is read once, before
// the loop, so the loop holds little beyond the engine calls.
QString rawConcat() {
  QString out;
  const qint32 handle = setup().def->Handle();
  for (const QString& name : setup().names) {
    // Built anew for each name, because the call writes its answer back into the third argument.
    QVariantList args{handle, name, QString(), 0};
    // Only a result of 0 counts as success; a property that fails is left out and the loop goes
    // on.
    if (qx::com::call(qx::main::state().gServicesEngine, "GetPropertyAsXML", args).toInt() == 0)
      out += args[2].toString();
  }
  return out;
}

void RawConcat(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(rawConcat());
}
BENCHMARK(RawConcat)->Unit(benchmark::kMillisecond)->Iterations(1);

void DataXml(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(setup().def->GetDataAsXML());
}
BENCHMARK(DataXml)->Unit(benchmark::kMillisecond)->Iterations(1);

// Each turn times the raw loop and then the document, back to back, and keeps their quotient: 4 ms
// raw and 6 ms for the document give 1.5. The median keeps one disturbed turn from deciding the
// result.
void DataXmlVersusRawConcat(benchmark::State& state) {
  std::vector<double> ratios;
  QElapsedTimer t;
  for (auto _ : state) {
    t.start();
    benchmark::DoNotOptimize(rawConcat());
    const qint64 raw = t.nsecsElapsed();
    t.start();
    benchmark::DoNotOptimize(setup().def->GetDataAsXML());
    // The timer was restarted after the raw loop, so this reads the document's time alone. The
    // lower bound of 1 ns rules out a division by zero.
    ratios.push_back(double(t.nsecsElapsed()) / double(std::max<qint64>(raw, 1)));
  }
  state.counters["ratio"] = qx::bench::median(ratios);
}
BENCHMARK(DataXmlVersusRawConcat)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(5));

}  // namespace

BENCHMARK_MAIN();

#include "bench_definition_xml.moc"

// The properties pane: ChangeDetail of a definition with 255 properties (the pane hosting the
// property editor over the engine, in a fresh encyclopedia whose metamodel gives the type 255
// properties), against a QStandardItemModel shown in a QTreeView filled with the same 255 name
// and value pairs, in the same run. Goal: at most 3 times the model and view.
#include "main/browser/BrowserState.h"
#include "main/browser/FDetail.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/browser/tests/DetailFakes.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/MetamodelLoader.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/controls/QXPropertyEditor.h"

#include "bench/BenchSmoke.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <chrono>

namespace qx::main::test {
QStringList& detailJournal() {
  static QStringList journal;
  return journal;
}
qint32 FakeServices::GetSymbolStyle(qint32, qint32, QString&, qint32& rc) { return rc = 1; }
}  // namespace qx::main::test

namespace {

using namespace qx::main;
using namespace qx::main::test;
using namespace qx::engine;

constexpr int kProperties = 255;
constexpr qint32 kEntityType = 30;

QString propertyName(int n) { return QStringLiteral("P%1").arg(n, 3, 10, QLatin1Char('0')); }

// A new encyclopedia whose Entity definitions have 255 more properties, with one definition
// holding a value in each; its id, or 0.
qint32 wideDefinition(const QString& folder, QString* why) {
  QFile file(defaultMetamodelPath());
  if (!file.open(QIODevice::ReadOnly)) return *why = "no default metamodel", 0;
  QString xml = QString::fromUtf8(file.readAll());
  const QString anchor = QStringLiteral("<Type number=\"30\" name=\"Entity\">\n      <Page name=\"General\" label=\"General\">");
  if (!xml.contains(anchor)) return *why = "the Entity type is not where expected", 0;
  QString extra;
  for (int n = 1; n <= kProperties; ++n)
    extra += QStringLiteral("\n        <Property name=\"%1\" length=\"80\"/>").arg(propertyName(n));
  xml.replace(anchor, anchor + extra);
  Error err;
  CreateOptions options;
  options.metamodel = MetamodelLoader::loadText(xml, QStringLiteral("bench"), &err);
  if (!options.metamodel) return *why = err.message, 0;
  const QString path = folder + QStringLiteral("/Wide.qxe");
  if (!qx::engine::Encyclopedia::create(path, options, &err)) return *why = err.message, 0;
  EngineState& st = EngineState::instance();
  if (!st.openEncyclopedia(path, {}, &err)) return *why = err.message, 0;
  ItemRecord record;
  record.item.ddId = st.encyclopedia()->store().newId(&err);
  if (record.item.ddId <= 0) return *why = err.message, 0;
  record.item.itemClass = 3;
  record.item.type = kEntityType;
  record.item.name = QStringLiteral("Wide");
  for (int n = 1; n <= kProperties; ++n) record.properties.set(propertyName(n), QStringLiteral("value %1").arg(n));
  if (!st.encyclopedia()->store().writeItem(record, false, &err)) return *why = err.message, 0;
  return record.item.ddId;
}

void ChangeDetailAgainstItemModel(benchmark::State& state) {
  QTemporaryDir folder;
  QString why;
  const qint32 id = wideDefinition(folder.path(), &why);
  if (id <= 0) {
    state.SkipWithError(why.toStdString().c_str());
    return;
  }
  // The program's string library is not registered in a benchmark: a small one stands in.
  qx::com::registerClass(QStringLiteral("QXXRes.Resource"),
                         [] { return qx::com::Ptr<qx::com::Object>(new NumberedStrings); }, {},
                         qx::com::Instancing::GlobalMultiUse);
  // The engine library as the running program has it loaded (a build without bidirectional
  // text); a benchmark would otherwise look for the library file on every call.
  auto previousDesign = setQxdesignCalls(std::make_shared<FakeQxdesign>());
  auto ency = qx::com::makePtr<FakeEncyclopedia>();
  auto definition = qx::com::makePtr<FakeDefinition>();
  definition->SetDdId(id);
  definition->fields = {{7, QStringLiteral("Wide")}, {8, QStringLiteral("Entity")}};
  ency->definitions[id] = definition;
  auto app = qx::com::makePtr<FakeApplication>();
  app->ency = ency;
  BrowserState& s = qx::main::browserState();
  ObjectModelState& om = objectModelState();
  om.gEncyclopedia = ency;
  om.gApplication = app;
  s.gDetailEditable = true;

  FDetail form;
  form.resize(400, 600);
  form.show();
  QStandardItemModel model;
  QTreeView view;
  view.resize(400, 600);
  view.setModel(&model);
  view.show();

  using Clock = std::chrono::steady_clock;
  double detailSeconds = 0, modelSeconds = 0;
  int rows = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    form.ChangeDetail(3, kEntityType, id);
    QCoreApplication::processEvents();
    const auto t1 = Clock::now();
    model.clear();
    for (int n = 1; n <= kProperties; ++n)
      model.appendRow({new QStandardItem(propertyName(n)), new QStandardItem(QStringLiteral("value %1").arg(n))});
    QCoreApplication::processEvents();
    const auto t2 = Clock::now();
    detailSeconds += std::chrono::duration<double>(t1 - t0).count();
    modelSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const auto* editor = qobject_cast<qx::engine::QXPropertyEditor*>(form.editor());
  rows = editor ? int(editor->rows().size()) : 0;
  if (rows < kProperties) state.SkipWithError("the editor does not show the 255 properties");
  state.counters["rows"] = rows;
  state.counters["us_change_detail"] = detailSeconds * 1e6 / double(state.iterations());
  state.counters["us_item_model"] = modelSeconds * 1e6 / double(state.iterations());
  state.counters["ratio"] = modelSeconds > 0 ? detailSeconds / modelSeconds : 0;
  om.gEncyclopedia.reset();
  om.gApplication.reset();
  setQxdesignCalls(previousDesign);
}
BENCHMARK(ChangeDetailAgainstItemModel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(50));

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

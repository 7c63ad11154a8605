// Localising the command bars of the shipped toolbar definition file: LocaliseToolbar over all
// its bands and main tools (table lookups and string-table texts), against setting the same
// captions, tool tips and categories on the same tools from a prepared QHash, in alternating
// turns of one run. Goal: at most twice the prepared cost. LocaliseVersusPreparedHash reports
// the ratio (the median over the turns).
#include "bench/BenchMedian.h"
#include "main/tests/MainTestSupport.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/menus/CommandConfigTables.h"
#include "main/menus/ToolbarLocalisation.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/ui/commandbars/CommandBars.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using qx::main::QXToolbar;
using qx::main::QXToolbarBand;
using qx::main::QXToolbarTool;
using qx::main::QXToolbarTools;

// The program's registration, state and string table, as the main program's tests have them.
class Environment : public qx::main::test::MainTest {
 public:
  void start() { SetUp(); }
  void stop() { TearDown(); }
  void TestBody() override {}
};

// The shipped definition file loaded into fresh command bars.
struct ShippedToolbar {
  qx::com::Ptr<qx::ui::CommandBars> bars = qx::com::makePtr<qx::ui::CommandBars>();
  qx::com::Ptr<QXToolbar> atb = qx::com::makePtr<QXToolbar>(bars.get());
  ShippedToolbar() { atb->Load(qx::main::test::binFolder() + "/qxmodeler.tbf", QString()); }
};

struct Texts {
  QString caption, tip, category;
};

// Every tool the localisation visits (the band tools, then the main tools), in its order, and
// the texts it gives them, keyed by "<band>\n<tool>" (an empty band for the main collection).
struct Prepared {
  std::vector<std::pair<QString, qx::com::Ptr<QXToolbarTool>>> tools;
  QHash<QString, Texts> texts;

  explicit Prepared(QXToolbar* atb) {
    auto visit = [this](const QString& band, QXToolbarTools* on) {
      for (qint32 i = 0; i < on->Count(); ++i) {
        qx::com::Ptr<QXToolbarTool> tool = on->itemAt(i);
        if (!tool) continue;
        const QString key = band + u'\n' + tool->name();
        texts.insert(key, {tool->Caption(), tool->ToolTipText(), tool->Category()});
        tools.emplace_back(key, tool);
      }
    };
    for (qint32 b = 0; b < atb->Bands()->Count(); ++b) {
      QXToolbarBand* band = atb->Bands()->Item(b);
      if (band) visit(band->BandName(), band->Tools());
    }
    visit(QString(), atb->Tools());
  }
  void apply() const {
    for (const auto& [key, tool] : tools) {
      const Texts& t = texts[key];
      if (!t.caption.isEmpty()) tool->setCaption(t.caption);
      if (!t.tip.isEmpty()) tool->setToolTipText(t.tip);
      if (!t.category.isEmpty()) tool->setCategory(t.category);
    }
  }
};

void LocaliseShippedToolbar(benchmark::State& state) {
  ShippedToolbar shipped;
  for (auto _ : state) qx::main::LocaliseToolbar(shipped.atb.get());
}
BENCHMARK(LocaliseShippedToolbar)->Unit(benchmark::kMicrosecond);

void SameTextsFromPreparedHash(benchmark::State& state) {
  ShippedToolbar shipped;
  qx::main::LocaliseToolbar(shipped.atb.get());
  const Prepared prepared(shipped.atb.get());
  for (auto _ : state) prepared.apply();
  state.SetItemsProcessed(state.iterations() * qint64(prepared.tools.size()));
}
BENCHMARK(SameTextsFromPreparedHash)->Unit(benchmark::kMicrosecond);

// The string table's share: one LocalString per caption and tool tip row, in table order.
void LocalStringPerRow(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < qx::main::config::kToolCaptionsCount; ++i)
      benchmark::DoNotOptimize(qx::main::LocalString(qx::main::config::kToolCaptions[i].stringId));
    for (int i = 0; i < qx::main::config::kToolDescriptionsCount; ++i)
      benchmark::DoNotOptimize(qx::main::LocalString(qx::main::config::kToolDescriptions[i].stringId));
  }
  state.SetItemsProcessed(state.iterations() *
                          (qx::main::config::kToolCaptionsCount + qx::main::config::kToolDescriptionsCount));
}
BENCHMARK(LocalStringPerRow)->Unit(benchmark::kMicrosecond);

// Both roads timed in alternating turns, so that both see the same machine state.
void LocaliseVersusPreparedHash(benchmark::State& state) {
  ShippedToolbar shipped;
  qx::main::LocaliseToolbar(shipped.atb.get());
  const Prepared prepared(shipped.atb.get());
  std::vector<double> ratios;
  QElapsedTimer t;
  for (auto _ : state) {
    t.start();
    prepared.apply();
    const qint64 preparedNs = t.nsecsElapsed();
    t.start();
    qx::main::LocaliseToolbar(shipped.atb.get());
    const qint64 localiseNs = t.nsecsElapsed();
    ratios.push_back(double(localiseNs) / double(std::max<qint64>(preparedNs, 1)));
  }
  state.counters["ratio"] = qx::bench::median(ratios);
  state.counters["tools"] = double(prepared.tools.size());
}
BENCHMARK(LocaliseVersusPreparedHash)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qx::test::isolateEnvironment();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Environment environment;
  environment.start();
  benchmark::RunSpecifiedBenchmarks();
  environment.stop();
  benchmark::Shutdown();
  return 0;
}

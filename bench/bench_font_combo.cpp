// main/commands: the font combo's screen-font list (FillFontCombo's read and sort, once per
// run as the program does it) against QFontDatabase::families() sorted with std::sort, in one
// run (goal: at most 1.5 times the plain read and sort, reported as "ratio"); and the font
// combo rebuilt with its recent fonts (LoadRecentFonts) over 500 screen fonts against a plain
// QComboBox filled with the same names, each measured by QFontMetrics (goal: at most 3 times).
#include "bench/BenchSmoke.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/SymbolStyleCombos.h"
#include "main/commands/SymbolStyleToolbar.h"

#include "platform/com/ClassRegistry.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/commandbars/CommandBars.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStyle>

#include <algorithm>
#include <chrono>

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The list is a few dozen to a few thousand names, read in microseconds: the run takes the
// fastest of a number of alternating passes of each, so that one interruption of the machine
// does not decide the ratio.
void ScreenFontListAgainstPlainSort(benchmark::State& state) {
  const int passes = qx::bench::smokeRun() ? 1 : 25;
  double plain = 1e9, combo = 1e9;
  qsizetype count = 0;
  for (auto _ : state) {
    for (int pass = 0; pass < passes; ++pass) {
      auto start = std::chrono::steady_clock::now();
      QStringList families = QFontDatabase::families();
      std::sort(families.begin(), families.end());
      plain = std::min(plain, seconds(start));
      start = std::chrono::steady_clock::now();
      const QStringList fonts = qx::main::ReadSortedScreenFonts();
      combo = std::min(combo, seconds(start));
      count = fonts.size();
      if (fonts != families) state.SkipWithError("different font lists");
      benchmark::DoNotOptimize(fonts);
    }
  }
  state.counters["fonts"] = double(count);
  state.counters["plain_ms"] = plain * 1000;
  state.counters["combo_ms"] = combo * 1000;
  state.counters["ratio"] = plain > 0 ? combo / plain : 0;
}

// The product settings as far as the font combo reads them: two recent fonts.
class RecentFontSettings : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE void QXGetSetting(const QString&, QVariant& value, qint32, const QString&) {
    value = QStringLiteral("Arial,Tahoma,");
  }
};

// The string tables as far as the font combo reads them: its heading and closing lines.
class FontListStrings : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString GetLocalString(qint32 id) { return QStringLiteral("-- %1 --").arg(id); }
};

// The measuring dialog component as the utilities library makes it: the text's width in the
// font of the control whose window handle stands for the device context.
class MeasuringDialog : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE void GDIP_MeasureString(qint32& hdc, qint32&, QString& text, qint32& width, qint32& height) {
    QWidget* w = qx::ui::windowFromHandle(qx::ui::HWND(hdc));
    const QFontMetrics metrics(w ? w->font() : QApplication::font());
    width = metrics.horizontalAdvance(text);
    height = metrics.height();
  }
};

QStringList screenFontNames(int count) {
  QStringList names;
  for (int i = 0; i < count; ++i) names << QStringLiteral("Screen Font %1 Regular").arg(i, 4, 10, QLatin1Char('0'));
  return names;
}

void RecentFontsAgainstPlainCombo(benchmark::State& state) {
  const int count = qx::bench::scaled(500, 20);
  const int passes = qx::bench::smokeRun() ? 1 : 15;
  const QStringList names = screenFontNames(count);
  qx::com::registerClass<RecentFontSettings>(QStringLiteral("QXUtils.QXUtilities"), {}, qx::com::Instancing::GlobalMultiUse);
  qx::com::registerClass<MeasuringDialog>(QStringLiteral("QXUtils.XmlCommandDialog"),
                                          QUuid(QStringLiteral("{3809ACAF-CAFD-49BA-B787-C2C8BEAEB63D}")));
  qx::com::registerClass<FontListStrings>(QStringLiteral("QXXRes.Resource"), {}, qx::com::Instancing::GlobalMultiUse);
  qx::main::ResetScreenFonts();
  qx::main::setScreenFontSource([names] { return names; });
  const auto bars = qx::com::makePtr<qx::ui::CommandBars>();
  const auto atb = qx::com::makePtr<qx::main::QXToolbar>(bars.get());
  atb->Tools()->AddWithCaption(10010, QStringLiteral("QXIDM_10010"), QStringLiteral("Font"), 2);
  atb->Bands()->Add(QStringLiteral("Symbol Style"), 0)->Tools()->add(0, QStringLiteral("QXIDM_10010"));
  qx::main::FillFontCombo(atb.get());
  QComboBox plainCombo;
  double plain = 1e9, combo = 1e9;
  for (auto _ : state) {
    for (int pass = 0; pass < passes; ++pass) {
      auto start = std::chrono::steady_clock::now();
      plainCombo.clear();
      const QFontMetrics metrics(plainCombo.font());
      int widest = 0;
      for (const QString& name : names) {
        plainCombo.addItem(name);
        widest = std::max(widest, metrics.horizontalAdvance(name));
      }
      plainCombo.setMinimumWidth(widest + plainCombo.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
      plain = std::min(plain, seconds(start));
      start = std::chrono::steady_clock::now();
      qx::main::LoadRecentFonts(atb.get());
      combo = std::min(combo, seconds(start));
    }
  }
  const qx::com::Ptr<qx::main::QXToolbarTool> listed =
      atb->Bands()->find(QStringLiteral("Symbol Style"))->Tools()->item(QStringLiteral("QXIDM_10010"));
  if (!listed || listed->CBListCount() != count + 4) state.SkipWithError("the font list is not complete");
  qx::main::setScreenFontSource(nullptr);
  qx::main::ResetScreenFonts();
  state.counters["fonts"] = double(count);
  state.counters["plain_ms"] = plain * 1000;
  state.counters["combo_ms"] = combo * 1000;
  state.counters["ratio"] = plain > 0 ? combo / plain : 0;
}

}  // namespace

BENCHMARK(RecentFontsAgainstPlainCombo)->Unit(benchmark::kMillisecond)->Iterations(1);

// One run: the list is read once per run of the program.
BENCHMARK(ScreenFontListAgainstPlainSort)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The font database is read on first use: the first read, not the measured ones, pays it.
  benchmark::DoNotOptimize(QFontDatabase::families());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#include "bench_font_combo.moc"

// platform/engine/imf/options: the glossary's CSV export of 100,000 terms (Export Glossary), with
// its guard against cells a spreadsheet would run as formulas and its quoting, against writing
// the same cells with QTextStream and no guard. The goal: at most 3 times.
#include "bench/BenchRatio.h"
#include "bench/BenchSmoke.h"
#include "platform/engine/imf/options/OptionsWork.h"

#include <QBuffer>
#include <QTextStream>

#include <benchmark/benchmark.h>

using qx::engine::options::GlossaryEntry;

namespace {

const int kTerms = qx::bench::scaled(100000, 500);

// Terms and texts as a glossary holds them: most plain, some with commas, quotes or a leading
// sign.
const QList<GlossaryEntry>& entries() {
  static const QList<GlossaryEntry> list = [] {
    QList<GlossaryEntry> l;
    l.reserve(kTerms);
    for (int i = 0; i < kTerms; ++i) {
      QString text = QStringLiteral("The definition of term %1, as the model describes it").arg(i);
      if (i % 10 == 0) text.prepend(u'=');
      if (i % 7 == 0) text += QStringLiteral(" \"quoted\"");
      l.push_back({QStringLiteral("Term %1").arg(i), text, i});
    }
    return l;
  }();
  return list;
}

void GlossaryCsv(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qx::engine::options::glossaryCsv(entries()));
}
BENCHMARK(GlossaryCsv)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(5));

void PlainTextStream(benchmark::State& state) {
  for (auto _ : state) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QTextStream stream(&buffer);
    stream << "Term,Definition\r\n";
    for (const GlossaryEntry& e : entries()) stream << e.term << ',' << e.definition << "\r\n";
    stream.flush();
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(PlainTextStream)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(5));

}  // namespace

int main(int argc, char** argv) {
  return qx::bench::runRatioBenchmark(argc, argv, qx::bench::caseName("GlossaryCsv", 5),
                                      qx::bench::caseName("PlainTextStream", 5), "glossary CSV / QTextStream", 3.0);
}

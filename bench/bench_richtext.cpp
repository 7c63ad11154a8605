// Loading a 5 MB RTF document into the rich-text view, against QTextEdit::setHtml of the same
// document (Qt's own HTML of what was loaded) in a plain QTextEdit. Goal: at most twice the
// HTML load. Both views are shown (offscreen).
#include "bench/BenchRatio.h"
#include "platform/ui/richtext/RichText.h"

#include "bench/BenchSmoke.h"

#include <QApplication>
#include <QTextDocument>
#include <QTextEdit>

#include <benchmark/benchmark.h>

namespace {

// A log of formatted lines: bold, italic, coloured and sized runs, non-ASCII text.
QByteArray makeRtf(qsizetype bytes) {
  QByteArray out = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 DejaVu Sans;}{\\f1 DejaVu Serif;}}"
                   "{\\colortbl;\\red192\\green0\\blue0;\\red0\\green96\\blue0;}\n";
  for (int line = 0; out.size() < bytes; ++line) {
    out += "\\plain\\f0\\fs20 Line " + QByteArray::number(line) + ": \\b checked\\b0  item \\i Model\\i0 "
           "\\cf1 warning\\cf0  caf\\'e9 \\u8364? \\f1\\fs24 serif part\\f0\\fs20\\tab value "
           + QByteArray::number(line * 7) + "\\par\n";
  }
  return out + "}";
}

void LoadRtfIntoTheView(benchmark::State& state) {
  const QByteArray rtf = makeRtf(qx::bench::scaled(5 << 20, 20000));
  const QString text = QString::fromLatin1(rtf);
  auto view = qx::com::makePtr<qx::ui::RichText>();
  view->widget()->resize(800, 600);
  view->widget()->show();
  for (auto _ : state) {
    view->setTextRTF(text);
    QApplication::processEvents();
  }
  state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(LoadRtfIntoTheView)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));

void SetHtmlOfTheSameDocument(benchmark::State& state) {
  const QByteArray rtf = makeRtf(qx::bench::scaled(5 << 20, 20000));
  auto source = qx::com::makePtr<qx::ui::RichText>();
  source->setTextRTF(QString::fromLatin1(rtf));
  const QString html = source->document()->toHtml();
  QTextEdit edit;
  edit.resize(800, 600);
  edit.show();
  for (auto _ : state) {
    edit.setHtml(html);
    QApplication::processEvents();
  }
  state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(SetHtmlOfTheSameDocument)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));

}  // namespace

int main(int argc, char** argv) {
  using qx::bench::caseName;
  return qx::bench::runRatioBenchmark(argc, argv, caseName("LoadRtfIntoTheView", 3), caseName("SetHtmlOfTheSameDocument", 3),
                                      "RTF load / setHtml", 2);
}

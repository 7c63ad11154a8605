// The macro host against the plain Qt work it stands on:
//   - opening and compiling a 20,000-line macro project file against QJsonDocument parsing
//     the same file (goal <= 10x);
//   - showing a 10,000-line module in the macro editor (line numbers, colouring) against
//     setting the same text into a plain QPlainTextEdit (goal <= 3x).
// Each case reports the time of one whole run (a smoke run uses small files). The process sets
// its heap up as the program does at start-up (qx::win::reserveProcessHeap), so that the
// first open grows the heap as it does in the program.
#include "bench/BenchRatio.h"
#include "bench/BenchSmoke.h"
#include "platform/vba/Host.h"
#include "platform/vba/MacroEditor.h"
#include "platform/vba/ProjectFile.h"
#include "platform/win/HeapReserve.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// `lines` lines of procedures of ten lines each.
QString moduleText(int lines, int seed) {
  QString text;
  for (int i = 0; i < lines / 10; ++i)
    text += QStringLiteral(
                "Public Function F%1_%2(a As Long, b As String) As Long\n"
                "  Dim i As Long, s As String\n"
                "  ' adds up the lengths\n"
                "  For i = 1 To a\n"
                "    s = s & b & \"x\"\n"
                "  Next\n"
                "  If Len(s) > 10 Then s = Left(s, 10)\n"
                "  F%1_%2 = Len(s) + a\n"
                "End Function\n"
                "\n")
                .arg(seed)
                .arg(i);
  return text;
}

struct ProjectFileFixture {
  QTemporaryDir dir;
  QString path;
  ProjectFileFixture() {
    const int total = qx::bench::scaled(20'000, 200);
    qx::vba::ProjectData d;
    d.name = QStringLiteral("Big");
    for (int m = 0; m < 40; ++m) d.modules << qx::vba::ModuleData{QStringLiteral("Module%1").arg(m + 1), 0,
                                                                   moduleText(total / 40, m)};
    path = QDir(dir.path()).filePath(QStringLiteral("big.mac"));
    qx::vba::writeFileAtomically(path, qx::vba::writeProjectDocument(d));
  }
};

void ParseProjectFileAsJson(benchmark::State& state) {
  ProjectFileFixture f;
  for (auto _ : state) {
    QFile file(f.path);
    if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("cannot read");
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    benchmark::DoNotOptimize(doc.isObject());
  }
}
BENCHMARK(ParseProjectFileAsJson)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(5));

void OpenAndCompileProject(benchmark::State& state) {
  ProjectFileFixture f;
  auto host = qx::com::makePtr<qx::vba::Host>();
  for (auto _ : state) {
    auto storage = qx::vba::storages()->open(f.path, qx::vba::StorageReadWrite, false);
    qx::vba::VBProject* p = host->projects()->open(0, storage.get());
    if (!p->Compiled()) state.SkipWithError("the project did not compile");
    p->Close(false);
  }
}
BENCHMARK(OpenAndCompileProject)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(5));

QString bigModule() { return moduleText(qx::bench::scaled(10'000, 100), 0); }

void ShowModuleInPlainTextEdit(benchmark::State& state) {
  const QString text = bigModule();
  for (auto _ : state) {
    QPlainTextEdit edit;
    edit.resize(800, 600);
    edit.setPlainText(text);
    edit.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(edit.blockCount());
  }
}
BENCHMARK(ShowModuleInPlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(5));

void ShowModuleInMacroEditor(benchmark::State& state) {
  const QString text = bigModule();
  auto host = qx::com::makePtr<qx::vba::Host>();
  qx::vba::VBProject* p = host->projects()->add(0, QStringLiteral("Big"));
  qx::vba::ProjectItem* item = p->addItem(QStringLiteral("Module1"), qx::vba::StandardModule, text, true);
  for (auto _ : state) {
    qx::vba::MacroEditor editor(host.get());
    editor.openModule(item);
    editor.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(editor.codeView()->blockCount());
  }
}
BENCHMARK(ShowModuleInMacroEditor)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(5));

}  // namespace

int main(int argc, char** argv) {
  qx::win::reserveProcessHeap();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  qx::bench::RatioRecorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.printRatio(qx::bench::caseName("OpenAndCompileProject", 5), qx::bench::caseName("ParseProjectFileAsJson", 5),
                      "open and compile / JSON parse", 10);
  reporter.printRatio(qx::bench::caseName("ShowModuleInMacroEditor", 5),
                      qx::bench::caseName("ShowModuleInPlainTextEdit", 5),
                      "macro editor / plain text edit", 3);
  return 0;
}

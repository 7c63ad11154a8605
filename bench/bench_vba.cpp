// The macro language against the late-bound calls it stands on:
//   - a macro loop of n "x = o.Value" against n qx::com::get(o, "Value") from C++ (goal <= 2x);
//   - n calls of a macro Function with two ByRef arguments against n qx::com::call of a C++
//     member of that shape (goal <= 3x).
// n is 1,000,000 (one in a smoke run); each case reports the time of the whole batch.
//   - opening (reading and compiling) a module of 10,000 and of 100,000 procedures (100 and
//     1,000 in a smoke run): the time grows with the module, so the procedures per second of the
//     larger stay within 1.5x of the smaller's (goal).
#include "bench/BenchRatio.h"
#include "bench/BenchSmoke.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"
#include "platform/vba/Vba.h"

#include <benchmark/benchmark.h>

namespace {

class Source : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QVariant Value READ Value)
 public:
  QVariant Value() const { return m_value; }
  Q_INVOKABLE QVariant Add(QVariant& a, QVariant& b) {
    a = a.toInt() + 1;
    return a.toInt() + b.toInt();
  }

 private:
  QVariant m_value = 42;
};

int count() { return int(qx::bench::scaled(1'000'000, 1)); }

void CppGetLoop(benchmark::State& state) {
  auto o = qx::com::makePtr<Source>();
  const int n = count();
  for (auto _ : state) {
    QVariant x;
    for (int i = 0; i < n; ++i) x = qx::com::get(o, "Value");
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(CppGetLoop)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));

void MacroGetLoop(benchmark::State& state) {
  qx::vba::Project p;
  p.setGlobal(QStringLiteral("o"), qx::com::toVariant(qx::com::makePtr<Source>()));
  p.addModule(QStringLiteral("Function Loop1(n As Long)\n  Dim i As Long, x\n  For i = 1 To n\n    x = o.Value\n  "
                             "Next\n  Loop1 = x\nEnd Function\n"),
              QStringLiteral("M"));
  QVariantList args{count()};
  for (auto _ : state) {
    QVariant r = p.run(QStringLiteral("Loop1"), args);
    if (r.toInt() != 42) state.SkipWithError("the macro did not read the value");
  }
}
BENCHMARK(MacroGetLoop)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));

void CppCallByRef(benchmark::State& state) {
  auto o = qx::com::makePtr<Source>();
  const int n = count();
  for (auto _ : state) {
    QVariant a = 0, b = 1, r;
    for (int i = 0; i < n; ++i) r = qx::com::call(o, "Add", {qx::com::byRef(a), qx::com::byRef(b)});
    if (a.toInt() != n) state.SkipWithError("the call did not run");
  }
}
BENCHMARK(CppCallByRef)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));

void MacroCallByRef(benchmark::State& state) {
  qx::vba::Project p;
  p.addModule(QStringLiteral(R"(
Function Add(a, b)
  a = a + 1
  Add = a + b
End Function
Function Calls(n As Long)
  Dim i As Long, a, b, r
  a = 0: b = 1
  For i = 1 To n
    r = Add(a, b)
  Next
  Calls = a
End Function
)"),
              QStringLiteral("M"));
  QVariantList args{count()};
  for (auto _ : state) {
    if (p.run(QStringLiteral("Calls"), args).toInt() != count()) state.SkipWithError("the macro did not run");
  }
}
BENCHMARK(MacroCallByRef)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));

// n Functions, each calling the one before it.
QString manyProcedures(int n) {
  QString text;
  text.reserve(qsizetype(n) * 100);
  for (int i = 0; i < n; ++i) {
    text += QStringLiteral("Public Function P%1(a As Long) As Long\n").arg(i);
    if (i > 0) text += QStringLiteral("  If a > 0 Then P%1 = P%2(a - 1) + 1\n").arg(i).arg(i - 1);
    text += QStringLiteral("End Function\n");
  }
  return text;
}

void OpenModule(benchmark::State& state) {
  const int n = qx::bench::scaled(int(state.range(0)), int(state.range(0) / 100));
  const QString text = manyProcedures(n);
  for (auto _ : state) {
    qx::vba::Project p;
    p.addModule(text, QStringLiteral("Big"));
    p.compile();
    if (p.procedures(QStringLiteral("Big")).size() != n) state.SkipWithError("the module did not read whole");
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(OpenModule)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qx::bench::RatioRecorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  using qx::bench::caseName;
  reporter.printRatio(caseName("MacroGetLoop", 3), caseName("CppGetLoop", 3), "get loop: macro / C++", 2);
  reporter.printRatio(caseName("MacroCallByRef", 3), caseName("CppCallByRef", 3), "call by reference: macro / C++",
                      3);
  const auto small = reporter.cpu.find(caseName("OpenModule/10000", 3));
  const auto large = reporter.cpu.find(caseName("OpenModule/100000", 3));
  if (small != reporter.cpu.end() && large != reporter.cpu.end() && small->second > 0)
    std::printf("open module: time per procedure at 100,000 / at 10,000 = %.2f (goal <= 1.50)\n",
                large->second / 10 / small->second);
  return 0;
}

#include "bench_vba.moc"

// Late-bound call by name (mixed case, two arguments, one by reference) against Qt's own
// QMetaObject::invokeMethod with the exact name and against a direct C++ call.
#include "bench/BenchRatioRecorder.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <benchmark/benchmark.h>

namespace {

// Times one method call made three ways: directly in C++, through QMetaObject::invokeMethod, and
// by name through qx::com::call. Every case makes its own object and adds 1 per iteration to a
// running total passed by reference, so the two calls by name can check afterwards that they ran.
// main asks for the ratio of those two.
class Counter : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE int accumulate(int amount, QVariant& total) {
    total = total.toInt() + amount;
    return total.toInt();
  }
};

void DirectCall(benchmark::State& state) {
  qx::com::Ptr<Counter> c = qx::com::makePtr<Counter>();
  QVariant total = 0;
  int amount = 1;
  for (auto _ : state) {
    // Keeps the compiler from folding the constant 1 into the loop.
    benchmark::DoNotOptimize(amount);
    int r = c->accumulate(amount, total);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(DirectCall);

void QtInvokeMethodExactName(benchmark::State& state) {
  qx::com::Ptr<Counter> c = qx::com::makePtr<Counter>();
  QVariant total = 0;
  int amount = 1;
  for (auto _ : state) {
    int r = 0;
    QMetaObject::invokeMethod(c.get(), "accumulate", Qt::DirectConnection, Q_RETURN_ARG(int, r),
                              Q_ARG(int, amount), Q_ARG(QVariant&, total));
    benchmark::DoNotOptimize(r);
  }
  // Each call adds 1 through the reference, so 1000 iterations must leave 1000; a call that did
  // not run or wrote to a copy leaves less.
  if (total.toInt() != int(state.iterations())) state.SkipWithError("invokeMethod did not run");
}
BENCHMARK(QtInvokeMethodExactName);

void LateBoundCallByName(benchmark::State& state) {
  qx::com::Ptr<Counter> c = qx::com::makePtr<Counter>();
  QVariant total = 0;
  QVariant amount = 1;
  for (auto _ : state) {
    QVariant r = qx::com::call(c, u"AcCuMuLaTe", {amount, qx::com::byRef(total)});
    benchmark::DoNotOptimize(r);
  }
  if (total.toInt() != int(state.iterations())) state.SkipWithError("late-bound call did not run");
}
BENCHMARK(LateBoundCallByName);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return qx::bench::runRatios(argc, argv, {{"LateBoundCallByName", "QtInvokeMethodExactName", "late-bound call / invokeMethod", 3}});
}

#include "bench_com.moc"

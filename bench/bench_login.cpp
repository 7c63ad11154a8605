// A log-in to an encyclopedia as the shell makes it: the login handed over (SubmitLogin), the
// workspace lookup that lists the encyclopedia's workspaces only to a login it would admit, and
// the open that admits it. The user's password hash is Argon2id at its interactive cost (64 MiB),
// as a program built for use makes it. The goal: 0.4 s. PasswordChecks reports how many
// passwords one log-in hashes (one).
#include "bench/BenchSmoke.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/components/WorkspaceLookup.h"
#include "platform/engine/imf/EncyclopediaOpening.h"
#include "platform/engine/imf/Login.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace qx::engine;

namespace {

const QString kAuditId = QStringLiteral("BENCH");
const QString kPassword = QStringLiteral("bench-password-1");

struct Fixture {
  QTemporaryDir dir;
  QString path;
  bool ready = false;

  Fixture() {
    path = dir.path() + QStringLiteral("/login.qxe");
    CreateOptions options;
    options.auditId = kAuditId;
    Error err;
    std::unique_ptr<Encyclopedia> ency = Encyclopedia::create(path, options, &err);
    if (!ency) return;
    const QString hash = Login::hashPassword(kPassword);
    ready = !hash.isEmpty() && ency->setUser(User{kAuditId, hash, QString(), QString()}, &err);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void LogIn(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ready) {
    state.SkipWithError("the encyclopedia could not be made");
    return;
  }
  Login& login = Login::instance();
  const quint64 before = Login::passwordsVerifiedCount();
  for (auto _ : state) {
    EngineState::instance().closeEncyclopedia();
    login.reset();
    if (!login.submit(kAuditId, kPassword, QString()).ok() || workspacesAt(f.path, true).isEmpty() ||
        !openEncyclopediaAt(f.path).ok()) {
      state.SkipWithError("the log-in was refused");
      return;
    }
  }
  state.counters["PasswordChecks"] =
      double(Login::passwordsVerifiedCount() - before) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  EngineState::instance().closeEncyclopedia();
}
BENCHMARK(LogIn)->Iterations(qx::bench::iterations(10))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// A log-in to an encyclopedia as the shell makes it: the login handed over (SubmitLogin), the
// workspace lookup that lists the encyclopedia's workspaces only to a login it would admit, and
// the open that admits it. The user's password hash is Argon2id at its interactive cost (64 MiB),
// as a program built for use makes it. The goal: 0.4 s, and at most twice the plainest log-in
// (the file opened with SQLite, the user's hash read and the password checked against it once).
// PasswordChecks reports how many passwords one log-in hashes (one).
#include "bench/BenchRatioRecorder.h"
#include "bench/BenchSmoke.h"
#include "bench/BenchSqlite.h"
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

void OpenReadHashAndVerify(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ready) {
    state.SkipWithError("the encyclopedia could not be made");
    return;
  }
  EngineState::instance().closeEncyclopedia();
  for (auto _ : state) {
    sqlite3* db = qx::bench::openAsTheStore(f.path);
    sqlite3_stmt* s = qx::bench::prepare(db, "SELECT PasswordHash FROM Users WHERE AuditId = ?");
    qx::bench::bindText(s, 1, kAuditId);
    const bool admitted = s && sqlite3_step(s) == SQLITE_ROW && Login::verifyPassword(qx::bench::columnText(s, 0), kPassword);
    sqlite3_finalize(s);
    sqlite3_close(db);
    if (!admitted) {
      state.SkipWithError("the plain check refused the password");
      return;
    }
  }
}
BENCHMARK(OpenReadHashAndVerify)->Iterations(qx::bench::iterations(10))->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  using qx::bench::caseName;
  return qx::bench::runRatios(argc, argv,
                              {{caseName("LogIn", 10), caseName("OpenReadHashAndVerify", 10), "log-in / plain check", 2}});
}

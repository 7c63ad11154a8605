// platform/win: profile reads from a 500-key file, answered from the cached parse against
// parsing the file for every read (goal: cached at least 20 times faster); and registry
// writes, whose cost must not grow with the hive: 1,000 value writes into a hive that holds
// 10,000 values against 1,000 into an empty hive (goal: at most 1.5 times as long).
#include "bench/BenchRatioRecorder.h"
#include "bench/BenchSmoke.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <vector>

using namespace qx::win;

namespace {

constexpr int kKeys = 500;
constexpr int kReads = 10000;

struct Fixture {
  QTemporaryDir dir;
  QString file;
  std::vector<QByteArray> keys;

  Fixture() {
    qputenv("QX_MACHINE_ROOT", QFile::encodeName(dir.path() + "/machine"));
    file = dir.path() + "/settings.ini";
    QByteArray content = "; benchmark settings\n";
    for (int s = 0; s < 10; ++s) {
      content += "[Section" + QByteArray::number(s) + "]\n";
      for (int k = 0; k < kKeys / 10; ++k) {
        const QByteArray key = "Key" + QByteArray::number(s) + "_" + QByteArray::number(k);
        content += key + " = \"value of " + key + " with some text\"\n";
        keys.push_back(QByteArray::number(s) + '\n' + key);
      }
    }
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    f.close();
    // An old time stamp, like a settings file written in an earlier session.
    f.open(QIODevice::ReadWrite);
    f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void readKeys(benchmark::State& state, bool cold) {
  Fixture& fx = fixture();
  const QByteArray fileName = fx.file.toUtf8();
  std::mt19937 rng(7);
  std::vector<std::pair<QByteArray, QByteArray>> order;
  for (int i = 0; i < kReads; ++i) {
    const QByteArray& k = fx.keys[rng() % fx.keys.size()];
    const int nl = k.indexOf('\n');
    order.emplace_back("Section" + k.left(nl), k.mid(nl + 1));
  }
  char buffer[256];
  for (auto _ : state) {
    for (const auto& [section, key] : order) {
      // Dropping the cached copy (Windows' flush call) makes every read parse the file.
      if (cold) WritePrivateProfileStringA(nullptr, nullptr, nullptr, fileName.constData());
      const DWORD n = GetPrivateProfileStringA(section.constData(), key.constData(), "", buffer,
                                               sizeof buffer, fileName.constData());
      benchmark::DoNotOptimize(n);
      if (n == 0) state.SkipWithError("key not found");
    }
  }
  state.SetItemsProcessed(state.iterations() * kReads);
}

void BM_Profile10000ReadsCached(benchmark::State& state) { readKeys(state, false); }
void BM_Profile10000ReadsCold(benchmark::State& state) { readKeys(state, true); }

constexpr int kHiveValues = 10000;
constexpr int kWrites = 1000;

// 1,000 writes of new values into a fresh machine hive that first gets `existing` values
// (spread over 100 keys, as settings are); each iteration starts from a new hive.
void writeValues(benchmark::State& state, int existing) {
  Fixture& fx = fixture();
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QString root = fx.dir.path() + "/registry-" + QString::number(existing) + "-" + QString::number(run++);
    qputenv("QX_MACHINE_ROOT", QFile::encodeName(root));
    HKEY key = 0;
    for (int i = 0; i < existing; ++i) {
      if (i % 100 == 0) {
        RegCloseKey(key);
        RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Filled\\Key" + QString::number(i / 100), &key);
      }
      RegSetValueEx(key, "Value" + QString::number(i), REG_SZ, regStringData("some settings text"));
    }
    RegCloseKey(key);
    RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Written", &key);
    state.ResumeTiming();
    for (int i = 0; i < kWrites; ++i) {
      if (RegSetValueEx(key, "Value" + QString::number(i), REG_SZ, regStringData("some settings text")) !=
          ERROR_SUCCESS)
        state.SkipWithError("write failed");
    }
    state.PauseTiming();
    RegCloseKey(key);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kWrites);
}

void BM_Registry1000WritesIntoEmptyHive(benchmark::State& state) { writeValues(state, 0); }
void BM_Registry1000WritesInto10000ValueHive(benchmark::State& state) { writeValues(state, kHiveValues); }

}  // namespace

BENCHMARK(BM_Profile10000ReadsCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Profile10000ReadsCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Registry1000WritesIntoEmptyHive)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(5));
BENCHMARK(BM_Registry1000WritesInto10000ValueHive)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(5));
int main(int argc, char** argv) {
  using qx::bench::caseName;
  return qx::bench::runRatios(
      argc, argv,
      {{"BM_Profile10000ReadsCached", "BM_Profile10000ReadsCold", "cached reads / parsing reads", 0.05},
       {caseName("BM_Registry1000WritesInto10000ValueHive", 5), caseName("BM_Registry1000WritesIntoEmptyHive", 5),
        "writes into a full hive / into an empty one", 1.5}});
}

// QXDUtils settings store: 1,000 key reads through the store over a file with three Current
// locations (master, user file, defaults; a third of the keys in each) against the same
// lookups made by hand with the profile calls (each file in order until the key is there).
// Goal: the store costs at most 1.5 times the direct reads.
#include "bench/BenchRatioRecorder.h"
#include "native/files/FolderService.h"
#include "native/settings/LibraryState.h"
#include "native/settings/SettingsStore.h"

#include "platform/win/ComServers.h"
#include "platform/win/Profile.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

using namespace qx::native;

namespace {

constexpr int kKeys = 1000;

struct Fixture {
  QTemporaryDir dir;
  std::vector<QByteArray> keys;
  QByteArray files[3];

  // Written with an old time stamp, like settings files of an earlier session (the profile
  // layer compares the bytes of files changed within the last clock tick on every read).
  static void write(const QString& path, const QByteArray& content) {
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    f.close();
    f.open(QIODevice::ReadWrite);
    f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
  }

  Fixture() {
    const QString root = dir.path();
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                            "XDG_STATE_HOME", "TMPDIR", "QX_MACHINE_ROOT"}) {
      const QString folder = root + u'/' + QString::fromLatin1(var).toLower();
      QDir().mkpath(folder);
      qputenv(var, QFile::encodeName(folder));
    }
    setInstallFolderOverride(root + "/install");
    // The folders come from QX_File_Utils of the utilities library, registered as the program's
    // registration step does it.
    qx::win::registerComServer(QString::fromUtf8(QX_UTILS_LIBRARY));
    qx::win::registerComServer(QString::fromUtf8(QX_XRES_LIBRARY));
    qx::win::registerLocalServer(QStringLiteral("QXModeler.Application"), root + "/install/qxmodeler");
    write(root + "/install/FilePaths.xml", R"(<FileLocations>
  <File Name="bench.ini">
    <Current Location="///QXCommonAppData" FileName="bench.mst" Writeable="FALSE"/>
    <Current Location="///QXLocalAppData" FileName="bench.ini" Writeable="TRUE"/>
    <Current Location="///QXLocalAppData" FileName="bench.def" Writeable="FALSE"/>
  </File>
</FileLocations>)");
    const QString paths[3] = {GetSpecialFolderPath(QXSF_QXCommonAppData) + "bench.mst",
                              GetSpecialFolderPath(QXSF_QXLocalAppData) + "bench.ini",
                              GetSpecialFolderPath(QXSF_QXLocalAppData) + "bench.def"};
    QByteArray content[3];
    for (int i = 0; i < 3; ++i) content[i] = "[Bench]\n";
    for (int k = 0; k < kKeys; ++k) {
      const QByteArray key = "Key" + QByteArray::number(k);
      keys.push_back(key);
      content[k * 3 / kKeys] += key + " = value of " + key + "\n";
    }
    for (int i = 0; i < 3; ++i) {
      write(paths[i], content[i]);
      files[i] = paths[i].toUtf8();
    }
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_StoreReads(benchmark::State& state) {
  Fixture& f = fixture();
  char buffer[256];
  for (auto _ : state) {
    for (const QByteArray& key : f.keys) {
      const std::int32_t n =
          ReadSettingValue("bench.ini", "Bench", key.constData(), "", buffer, sizeof buffer, nullptr);
      benchmark::DoNotOptimize(n);
    }
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_DirectReadsOverTheSameFiles(benchmark::State& state) {
  Fixture& f = fixture();
  char buffer[256];
  for (auto _ : state) {
    for (const QByteArray& key : f.keys) {
      for (const QByteArray& file : f.files) {
        if (qx::win::GetPrivateProfileStringA("Bench", key.constData(), "", buffer, sizeof buffer,
                                              file.constData()) > 0)
          break;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

// For scale: each key read straight from the one file that holds it.
void BM_DirectReadsFromTheHoldingFile(benchmark::State& state) {
  Fixture& f = fixture();
  char buffer[256];
  for (auto _ : state) {
    for (int k = 0; k < kKeys; ++k) {
      const auto n = qx::win::GetPrivateProfileStringA("Bench", f.keys[size_t(k)].constData(), "",
                                                       buffer, sizeof buffer,
                                                       f.files[k * 3 / kKeys].constData());
      benchmark::DoNotOptimize(n);
    }
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

}  // namespace

BENCHMARK(BM_StoreReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectReadsOverTheSameFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectReadsFromTheHoldingFile)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return qx::bench::runRatios(argc, argv, {{"BM_StoreReads", "BM_DirectReadsOverTheSameFiles", "store / direct reads", 1.5}});
}

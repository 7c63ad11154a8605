// The INI cache ("INICache" 1): one private copy per settings file shared by this user's
// processes, counted in its reference file under a lock. Child processes of this test program
// (IniCacheWorker.DISABLED_Worker) hold or abandon the copy; the last user writes it back
// unless the real file changed meanwhile.
#include "native/settings/IniCache.h"
#include "native/testsupport/NativeTestSupport.h"
#include "native/settings/SettingsStore.h"

#include "platform/win/EventLog.h"
#include "platform/win/Folders.h"
#include "platform/win/Profile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <cstdlib>
#include <memory>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

using namespace qx::native;
using namespace qx::native::test;

namespace {

const char* const kEnvironment[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                    "XDG_STATE_HOME", "TMPDIR", "QX_MACHINE_ROOT"};

std::string readValue(const char* key) {
  char buffer[64] = {};
  ReadSettingValue("qxmodeler.ini", "S", key, "", buffer, sizeof buffer, nullptr);
  return buffer;
}

bool waitForFile(const QString& path, int ms = 60000) {
  QElapsedTimer timer;
  timer.start();
  while (!QFile::exists(path)) {
    if (timer.elapsed() > ms) return false;
    QThread::msleep(10);
  }
  return true;
}

class IniCacheTest : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    setSwitch("INICache", 1);
    real = localProduct() + "qxmodeler.ini";
    writeFile(real, "[S]\nShared=real\n");
    copy = IniCacheCopyPath(real);
    signalDir = qx::test::testRoot() + "/signalDir/";
    QDir().mkpath(signalDir);
  }

  int refCount() const {
    return int(qx::win::GetPrivateProfileInt("RefCount", copy, -1, copy + ".ref"));
  }

  // A child process of this program running the worker below as `id`.
  std::unique_ptr<QProcess> startWorker(const QString& id, const QString& mode) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : kEnvironment) env.insert(QString("QXN_PARENT_") + var, qEnvironmentVariable(var));
    env.insert("QXN_WORKER_ID", id);
    env.insert("QXN_WORKER_MODE", mode);
    env.insert("QXN_WORKER_SIGNALS", signalDir);
    env.insert("QXN_WORKER_INSTALL", installFolder());
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(QCoreApplication::applicationFilePath(),
             {"--gtest_filter=IniCacheWorker.DISABLED_Worker", "--gtest_also_run_disabled_tests"});
    return p;
  }

  QString real;
  QString copy;
  QString signalDir;
};

}  // namespace

// A user of the cached settings file: reads through the copy, writes its own key, says so,
// and then either waits to be released (and releases the copy at exit) or ends abruptly.
TEST(IniCacheWorker, DISABLED_Worker) {
  for (const char* var : kEnvironment) qputenv(var, qgetenv((QByteArray("QXN_PARENT_") + var).constData()));
  const QString id = qEnvironmentVariable("QXN_WORKER_ID");
  const QString signalDir = qEnvironmentVariable("QXN_WORKER_SIGNALS");
  setInstallFolderOverride(qEnvironmentVariable("QXN_WORKER_INSTALL"));
  ASSERT_EQ(readValue("Shared"), "real");
  ASSERT_EQ(WriteSettingValue("qxmodeler.ini", "S", id.toUtf8().constData(), "written"), 1);
  writeFile(signalDir + "ready-" + id, "");
  if (qEnvironmentVariable("QXN_WORKER_MODE") == "crash") std::_Exit(0);  // no release
  ASSERT_TRUE(waitForFile(signalDir + "release-" + id));
  // Returning ends the program: the library unloads with the application object.
}

TEST_F(IniCacheTest, TwoProcessesShareOneCopyAndTheLastWritesItBack) {
  auto a = startWorker("A", "hold");
  ASSERT_TRUE(waitForFile(signalDir + "ready-A"));
  auto b = startWorker("B", "hold");
  ASSERT_TRUE(waitForFile(signalDir + "ready-B"));

  EXPECT_EQ(refCount(), 2);
  const QByteArray shared = readFile(copy);
  EXPECT_TRUE(shared.contains("A=written"));
  EXPECT_TRUE(shared.contains("B=written"));
  EXPECT_EQ(readFile(real), "[S]\nShared=real\n");
  EXPECT_EQ(QFileInfo(copy).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
  EXPECT_TRUE(copy.startsWith(qx::win::GetTempPath()));

  writeFile(signalDir + "release-A", "");
  ASSERT_TRUE(a->waitForFinished(60000));
  EXPECT_EQ(a->exitCode(), 0);
  EXPECT_EQ(refCount(), 1);
  EXPECT_EQ(readFile(real), "[S]\nShared=real\n");

  writeFile(signalDir + "release-B", "");
  ASSERT_TRUE(b->waitForFinished(60000));
  EXPECT_EQ(b->exitCode(), 0);
  const QByteArray back = readFile(real);
  EXPECT_TRUE(back.contains("Shared=real"));
  EXPECT_TRUE(back.contains("A=written"));
  EXPECT_TRUE(back.contains("B=written"));
  EXPECT_FALSE(QFile::exists(copy));
  EXPECT_FALSE(QFile::exists(copy + ".ref"));
}

TEST_F(IniCacheTest, NewerRealFileIsKeptAndReported) {
  EXPECT_EQ(readValue("Shared"), "real");
  EXPECT_EQ(WriteSettingValue("qxmodeler.ini", "S", "Mine", "1"), 1);
  EXPECT_FALSE(readFile(real).contains("Mine"));  // only in the copy so far
  writeFile(real, "[S]\nShared=newer\n");          // another program changes the file
  qx::win::RecordingEventLog log;
  unloadLibraryState();
  EXPECT_EQ(readFile(real), "[S]\nShared=newer\n");
  ASSERT_EQ(log.entries().size(), 1);
  EXPECT_EQ(log.entries().first().type, qx::win::EventType::Warning);
  EXPECT_TRUE(log.entries().first().message.contains(real));
  EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(IniCacheTest, SingleUserWritesBackAtUnload) {
  EXPECT_EQ(readValue("Shared"), "real");
  EXPECT_EQ(refCount(), 1);
  EXPECT_EQ(WriteSettingValue("qxmodeler.ini", "S", "Mine", "1"), 1);
  qx::win::RecordingEventLog log;
  unloadLibraryState();
  EXPECT_TRUE(readFile(real).contains("Mine=1"));
  EXPECT_TRUE(log.entries().isEmpty());
  EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(IniCacheTest, CopyLeftByAnEndedProcess) {
  // The real file is unchanged since: the copy (with the ended process's change) is used and
  // written back by the next last user.
  auto crashed = startWorker("A", "crash");
  ASSERT_TRUE(crashed->waitForFinished(60000));
  ASSERT_TRUE(QFile::exists(copy));
  EXPECT_EQ(refCount(), 1);
  EXPECT_EQ(readValue("A"), "written");
  EXPECT_EQ(refCount(), 1);  // the ended process no longer counts
  unloadLibraryState();
  EXPECT_TRUE(readFile(real).contains("A=written"));

  // The real file changed after the process ended: the stale copy is discarded.
  auto again = startWorker("B", "crash");
  ASSERT_TRUE(again->waitForFinished(60000));
  ASSERT_TRUE(QFile::exists(copy));
  writeFile(real, "[S]\nShared=real\nNewer=yes\n");
  qx::win::RecordingEventLog log;
  EXPECT_EQ(readValue("Newer"), "yes");
  EXPECT_EQ(readValue("B"), "");
  EXPECT_EQ(log.entries().size(), 1);
  unloadLibraryState();
  EXPECT_EQ(readFile(real), "[S]\nShared=real\nNewer=yes\n");
}

TEST_F(IniCacheTest, PlantedLinkIsNotUsed) {
  const QString elsewhere = qx::test::testRoot() + "/planted.ini";
  writeFile(elsewhere, "[S]\nShared=planted\n");
  ASSERT_TRUE(QFile::link(elsewhere, copy));
  EXPECT_EQ(readValue("Shared"), "real");
  EXPECT_EQ(WriteSettingValue("qxmodeler.ini", "S", "Mine", "1"), 1);
  EXPECT_EQ(readFile(elsewhere), "[S]\nShared=planted\n");
  unloadLibraryState();
  EXPECT_TRUE(readFile(real).contains("Mine=1"));
}

// A plain native host without a Qt application object: the library's state is torn down by the
// exit handlers alone, and the cached write must still reach the real file. The allocator
// fills freed memory, so a teardown that reads a destroyed object goes wrong visibly.
TEST_F(IniCacheTest, PlainNativeHostWritesBackAtExit) {
  unloadLibraryState();  // this process is not a user of the copy
  QProcess host;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("MALLOC_PERTURB_", "165");
  host.setProcessEnvironment(env);
  host.start(QXN_NATIVE_HOST, {"Host", "written"});
  ASSERT_TRUE(host.waitForFinished(60000));
  const QByteArray errors = host.readAllStandardError();
  EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << errors.constData();
  EXPECT_EQ(host.exitCode(), 0) << errors.constData();
  EXPECT_EQ(host.readAllStandardOutput(), "real\n");
  EXPECT_EQ(readFile(real), "[S]\nShared=real\nHost=written\n");
  EXPECT_FALSE(QFile::exists(copy));
  EXPECT_FALSE(QFile::exists(copy + ".ref"));
}

TEST_F(IniCacheTest, SwitchOffUsesTheFileItself) {
  setSwitch("INICache", 0);
  EXPECT_EQ(WriteSettingValue("qxmodeler.ini", "S", "Direct", "1"), 1);
  EXPECT_TRUE(readFile(real).contains("Direct=1"));
  EXPECT_FALSE(QFile::exists(copy));
}

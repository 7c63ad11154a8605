// Several processes writing the same profile file and the same hive at once: every
// write survives (each read-modify-write holds the file's lock and starts from the file).
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "testsupport/TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qx::win;

namespace {
constexpr int kWorkers = 4;
constexpr int kWritesEach = 25;
}  // namespace

// Run by ConcurrentWriters.NoUpdateIsLost in child processes of this test program.
TEST(ConcurrentWriters, DISABLED_Worker) {
  const QString ini = qEnvironmentVariable("QXWIN_WORKER_INI");
  const QString id = qEnvironmentVariable("QXWIN_WORKER_ID");
  ASSERT_FALSE(ini.isEmpty());
  qputenv("QX_MACHINE_ROOT", qgetenv("QXWIN_WORKER_MACHINE"));
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", 0, QString(), 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (int i = 0; i < kWritesEach; ++i) {
    const QString name = id + "_" + QString::number(i);
    ASSERT_TRUE(WritePrivateProfileString("Shared", name, QString::number(i), ini));
    ASSERT_EQ(RegSetValueEx(key, name, REG_DWORD, regDwordData(quint32(i))), ERROR_SUCCESS);
  }
  RegCloseKey(key);
}

TEST(ConcurrentWriters, NoUpdateIsLost) {
  const QString ini = qx::test::testRoot() + "/shared.ini";
  std::vector<std::unique_ptr<QProcess>> workers;
  for (int w = 0; w < kWorkers; ++w) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QXWIN_WORKER_INI", ini);
    env.insert("QXWIN_WORKER_ID", "w" + QString::number(w));
    env.insert("QXWIN_WORKER_MACHINE", qEnvironmentVariable("QX_MACHINE_ROOT"));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(QCoreApplication::applicationFilePath(),
             {"--gtest_filter=ConcurrentWriters.DISABLED_Worker", "--gtest_also_run_disabled_tests"});
    workers.push_back(std::move(p));
  }
  for (auto& p : workers) {
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitCode(), 0);
  }

  HKEY key = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", 0, KEY_READ, &key), ERROR_SUCCESS);
  int missing = 0;
  for (int w = 0; w < kWorkers; ++w) {
    for (int i = 0; i < kWritesEach; ++i) {
      const QString name = "w" + QString::number(w) + "_" + QString::number(i);
      QString out;
      if (GetPrivateProfileString("Shared", name, "", out, 16, ini) == 0 ||
          out != QString::number(i))
        ++missing;
      QByteArray data;
      if (RegQueryValueEx(key, name, nullptr, &data) != ERROR_SUCCESS ||
          regDwordFromData(data) != quint32(i))
        ++missing;
    }
  }
  RegCloseKey(key);
  EXPECT_EQ(missing, 0);
}

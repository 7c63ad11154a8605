// Several processes writing the same profile file and the same hive at once: every
// write survives (each read-modify-write holds the file's lock and starts from the file),
// also when they make a new hive together.
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "testsupport/ChildCase.h"
#include "testsupport/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qx::win;
using qx::test::ChildCase;

namespace {
constexpr int kWorkers = 4;
constexpr int kWritesEach = 25;
constexpr int kHiveRounds = 200;
constexpr int kHiveValues = 5;

// Makes the first key of the machine hive below `machine` (a hive not made yet) and sets
// values in it; the first call that fails, with its code, or empty.
QString writeNewHive(const QString& machine, const QString& who) {
  qputenv("QX_MACHINE_ROOT", QFile::encodeName(machine));
  HKEY key = 0;
  const LSTATUS made = RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Race", 0, QString(), 0, KEY_ALL_ACCESS,
                                      nullptr, &key, nullptr);
  if (made != ERROR_SUCCESS) return QString("RegCreateKeyEx %1").arg(made);
  QString failed;
  for (int i = 0; i < kHiveValues && failed.isEmpty(); ++i) {
    const LSTATUS set = RegSetValueEx(key, who + "_" + QString::number(i), REG_DWORD, regDwordData(quint32(i)));
    if (set != ERROR_SUCCESS) failed = QString("RegSetValueEx %1").arg(set);
  }
  RegCloseKey(key);
  return failed;
}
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

// Run by ConcurrentWriters.TwoProcessesMakingANewHiveBothWrite in a child process: for each
// machine folder read from its input, writes that folder's new hive at once and answers
// "done" with the failure, if any.
TEST(ConcurrentWriters, DISABLED_NewHiveWriter) {
  QByteArray machine;
  while (ChildCase::receive(&machine))
    ChildCase::reply("done " + writeNewHive(QFile::decodeName(machine), "child").toUtf8());
}

// Two processes make the same new hive at once, round after round (a fresh machine folder
// each round, started together): both make the first key and every value of both is there.
TEST(ConcurrentWriters, TwoProcessesMakingANewHiveBothWrite) {
  ChildCase child("ConcurrentWriters.DISABLED_NewHiveWriter");
  ASSERT_TRUE(child.started());
  const QString base = qx::test::testRoot() + "/machines/";
  for (int round = 0; round < kHiveRounds; ++round) {
    SCOPED_TRACE(round);
    const QString machine = base + QString::number(round);
    ASSERT_TRUE(child.send(QFile::encodeName(machine)));
    EXPECT_EQ(writeNewHive(machine, "parent"), "");
    const QByteArray answer = child.answer("done");
    ASSERT_FALSE(answer.isEmpty()) << child.errors().toStdString();
    EXPECT_EQ(answer.toStdString(), "done ");
  }
  EXPECT_EQ(child.finish(), 0) << child.errors().toStdString();

  int missing = 0;
  for (int round = 0; round < kHiveRounds; ++round) {
    qputenv("QX_MACHINE_ROOT", QFile::encodeName(base + QString::number(round)));
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Race", 0, KEY_READ, &key), ERROR_SUCCESS) << round;
    for (const char* who : {"parent", "child"})
      for (int i = 0; i < kHiveValues; ++i) {
        QByteArray data;
        if (RegQueryValueEx(key, QString("%1_%2").arg(who).arg(i), nullptr, &data) != ERROR_SUCCESS ||
            regDwordFromData(data) != quint32(i))
          ++missing;
      }
    RegCloseKey(key);
  }
  EXPECT_EQ(missing, 0);
}

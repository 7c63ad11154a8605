// Class registration in the registry: a server library's classes are written under
// HKEY_CLASSES_ROOT, and another process creates them by ProgID through that registration.
#include "platform/win/ComServers.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "testsupport/TestEnvironment.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

using namespace qx::win;

namespace {
const QString kServer = QString::fromUtf8(QXWIN_TESTSERVER);

// Runs the given worker test of this program in a child process that shares this test's
// machine root (the test main gives every process a fresh one otherwise).
int runWorker(const char* test) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QXWIN_WORKER_MACHINE", qEnvironmentVariable("QX_MACHINE_ROOT"));
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.start(QCoreApplication::applicationFilePath(),
          {QStringLiteral("--gtest_filter=ComServers.") + test, "--gtest_also_run_disabled_tests"});
  if (!p.waitForFinished(60000)) return -1;
  return p.exitCode();
}
}  // namespace

// Child process: the class is unknown here until the registry names its server.
TEST(ComServers, DISABLED_CreateThroughRegistry) {
  qputenv("QX_MACHINE_ROOT", qgetenv("QXWIN_WORKER_MACHINE"));
  ASSERT_FALSE(qx::com::isRegistered("QXWinTest.Server"));
  auto server = qx::com::createObject("qxwintest.SERVER");
  EXPECT_EQ(qx::com::call(server.get(), "ping").toString(), "pong");
  try {
    qx::com::createObject("QXWinTest.Missing");
    FAIL() << "an unregistered class was created";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), qx::com::CantCreateObject);
  }
}

TEST(ComServers, DISABLED_NothingRegistered) {
  qputenv("QX_MACHINE_ROOT", qgetenv("QXWIN_WORKER_MACHINE"));
  EXPECT_EQ(qx::com::tryCreateObject("QXWinTest.Server"), nullptr);
}

TEST(ComServers, RegisteredClassesAreCreatedByProgIdInAnotherProcess) {
  LSTATUS st = -1;
  EXPECT_EQ(registerComServer(kServer, &st), QStringList{"QXWinTest.Server"});
  EXPECT_EQ(st, ERROR_SUCCESS);
  const QString file = QFileInfo(kServer).canonicalFilePath();
  EXPECT_EQ(registeredComServer("QXWINTEST.server"), file);
  EXPECT_EQ(runWorker("DISABLED_CreateThroughRegistry"), 0);

  EXPECT_EQ(unregisterComServer(kServer), ERROR_SUCCESS);
  EXPECT_EQ(registeredComServer("QXWinTest.Server"), QString());
  EXPECT_EQ(runWorker("DISABLED_NothingRegistered"), 0);
}

TEST(ComServers, BadNamesAndLibrariesFail) {
  LSTATUS st = 0;
  EXPECT_TRUE(registerComServer(qx::test::testRoot() + "/no-such-library.so", &st).isEmpty());
  EXPECT_EQ(st, ERROR_MOD_NOT_FOUND);
  for (const QString name : {"", "Some\\Path", "Unknown.Class", "{00000000-0000-0000-0000-000000000001}"})
    EXPECT_EQ(registeredComServer(name), QString()) << name.toStdString();
}

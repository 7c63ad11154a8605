// Activation in a real second process: this test is the client on a private session bus; the
// registry names the test server program as the local server of QXTest.App, and creating the
// class starts it with "-Embedding". Calls, errors, by-reference outputs and events cross; a
// client process that is killed gives its objects back; Visible = False ends the server.
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/com/remote/Activation.h"
#include "platform/com/remote/Marshal.h"
#include "platform/com/remote/tests/PrivateBus.h"
#include "platform/win/ComServers.h"

#include "testsupport/TestEnvironment.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include QX_BUILD_PATHS

#include <gtest/gtest.h>

#include <signal.h>

using namespace qx::com;

namespace {

QString serverLog() { return qx::test::testRoot() + "/server.log"; }

QString readLog() {
  QFile f(serverLog());
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool waitFor(const std::function<bool()>& done, int ms = 20000) {
  const QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

class Activation : public ::testing::Test {
 protected:
  void SetUp() override {
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed: no private session bus";
    // This process's session bus (made on first use) and the server's are the private one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    qputenv("QX_TEST_SERVER_LOG", serverLog().toUtf8());
    ASSERT_EQ(qx::win::registerLocalServer("QXTest.App", QString::fromUtf8(QX_REMOTE_TEST_SERVER), {}, "QXTest.Server"),
              qx::win::ERROR_SUCCESS);
  }
  void TearDown() override {
    // A server left behind by a failure ends with the test.
    if (serverPid > 0) ::kill(pid_t(serverPid), SIGKILL);
  }
  remote::test::PrivateBus bus;
  qint64 serverPid = 0;
};

TEST_F(Activation, TheRegisteredServerIsStartedAndServesItsClients) {
  Ptr<Object> app = createObject("QXTest.App");
  ASSERT_TRUE(app);
  EXPECT_EQ(className(app.get()), "TestApp");
  EXPECT_TRUE(readLog().contains("initializing 1 - this ref started the server")) << readLog().toStdString();
  serverPid = call(app, "ProcessId").toLongLong();
  EXPECT_NE(serverPid, QCoreApplication::applicationPid()) << "the object lives in the server's process";

  EXPECT_EQ(call(app, "Add", {40, 2}).toInt(), 42);
  QVariant x = 8;
  call(app, "Twice", {byRef(x)});
  EXPECT_EQ(x.toInt(), 16);
  try {
    call(app, "Fail");
    ADD_FAILURE() << "no error";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), vbObjectError + 1001);
    EXPECT_EQ(e.description(), "Bad thing");
  }

  // An event answered by reference, with a handler that calls the server back meanwhile.
  Ptr<Object> context = makePtr<Object>();
  QVariant during;
  connectEventHandler(app.get(), context.get(), [&](const QString& event, QVariantList& args) {
    if (event != "BeforeClose") return;
    during = call(app, "Add", {1, 1});
    args[0] = true;
  });
  EXPECT_EQ(call(app, "Close"), QVariant(true));
  EXPECT_EQ(during.toInt(), 2);
  context = nullptr;

  // A helper client in a process of its own, killed: its object ends in the server.
  QProcess helper;
  helper.setProcessChannelMode(QProcess::MergedChannels);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QX_TEST_REMOTE_BUS", bus.address());  // the test main gives it a bus of its own
  helper.setProcessEnvironment(env);
  helper.start(QCoreApplication::applicationFilePath(),
               {"--gtest_filter=Activation.DISABLED_HelperClientHoldsAnObject", "--gtest_also_run_disabled_tests"});
  ASSERT_TRUE(waitFor([&] { return readLog().contains("initializing 2"); })) << readLog().toStdString();
  helper.kill();
  helper.waitForFinished(10000);
  EXPECT_TRUE(waitFor([&] { return readLog().contains("terminating 2"); })) << readLog().toStdString();
  EXPECT_FALSE(readLog().contains("terminating 1"));

  // Visible = False ends the server.
  put(app, "Visible", false);
  EXPECT_TRUE(waitFor([&] { return readLog().contains("ended"); })) << readLog().toStdString();
  EXPECT_TRUE(waitFor([&] { return ::kill(pid_t(serverPid), 0) != 0; }));
  serverPid = 0;
  try {
    call(app, "Add", {1, 2});
    ADD_FAILURE() << "no error";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), remote::RPC_E_DISCONNECTED);
  }
}

TEST_F(Activation, AServerThatDoesNotComeFailsWith429) {
  ASSERT_EQ(qx::win::registerLocalServer("QXTest.Broken", "/bin/false", {}, "QXTest.Nobody"), qx::win::ERROR_SUCCESS);
  try {
    createObject("QXTest.Broken");
    FAIL() << "no error";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), CantCreateObject);
  }
}

// Run by the test above in a process of its own: creates an object and waits to be killed.
TEST_F(Activation, DISABLED_HelperClientHoldsAnObject) {
  qputenv("DBUS_SESSION_BUS_ADDRESS", qgetenv("QX_TEST_REMOTE_BUS"));
  Ptr<Object> app = createObject("QXTest.App");
  ASSERT_TRUE(app);
  waitFor([] { return false; }, 60000);
}

}  // namespace

// Export and proxies: two connections to a private bus, one serving and one calling, in this
// process (a call waits with the event loop running, so the server side answers meanwhile).
#include "platform/com/remote/Endpoint.h"
#include "platform/com/remote/tests/PrivateBus.h"

#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QThread>
#include QX_BUILD_PATHS

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace qx::com;
using namespace qx::com::remote;

namespace {

class ChildItem : public Object {
  Q_OBJECT
};

class TestApp : public Object {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE setName)
 public:
  static inline int live = 0;
  TestApp() : m_child(makePtr<ChildItem>()) { ++live; }
  ~TestApp() override { --live; }

  QString Name() const { return m_name; }
  void setName(const QString& n) { m_name = n; }
  Q_INVOKABLE int Add(int a, int b) { return a + b; }
  Q_INVOKABLE void Twice(QVariant& x) { x = x.toInt() * 2; }
  Q_INVOKABLE void Fail() { throw ComError(vbObjectError + 1001, "Bad thing", "TestApp"); }
  Q_INVOKABLE qx::com::ObjectRef Child() { return m_child; }
  Q_INVOKABLE bool IsMine(const qx::com::ObjectRef& o) { return o.get() == m_child.get(); }
  Q_INVOKABLE QVariant Close() {
    QVariant cancel = false;
    emit BeforeClose(cancel);
    return cancel;
  }
  Q_INVOKABLE void Sleep(int ms) { QThread::msleep(ms); }
  Q_INVOKABLE QVariant CallBack(const qx::com::ObjectRef& o) { return call(o, "Answer"); }

 signals:
  void BeforeClose(QVariant& Cancel);

 private:
  Ptr<Object> m_child;
  QString m_name;
};

class Answerer : public Object {
  Q_OBJECT
 public:
  Q_INVOKABLE int Answer() { return 42; }
};

class LateSink : public Object {
  Q_OBJECT
 public:
  Q_INVOKABLE void App_BeforeClose(QVariant& cancel) { cancel = "late"; }
};

bool waitFor(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(10000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ComError& e) {
    return e.number();
  }
  return 0;
}

class Remote : public ::testing::Test {
 protected:
  void SetUp() override {
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed: no private session bus";
    serverBus = bus.connect();
    clientBus = bus.connect();
    ASSERT_TRUE(serverBus.isConnected() && clientBus.isConnected());
    server = std::make_unique<Endpoint>(serverBus);
    client = std::make_unique<Endpoint>(clientBus);
    server->setFactory([this](const QString& progId) {
      if (progId.compare("Test.App", Qt::CaseInsensitive) != 0) throw ComError(CantCreateObject, {}, progId);
      const Ptr<TestApp> app = makePtr<TestApp>();
      made = app;
      return ObjectRef(app);
    });
  }
  void TearDown() override {
    setEventErrorReporter(nullptr);
    client.reset();
    server.reset();
  }
  ObjectRef newApp() { return client->createObject(server->uniqueName(), "Test.App"); }

  test::PrivateBus bus;
  QDBusConnection serverBus{QString()};
  QDBusConnection clientBus{QString()};
  std::unique_ptr<Endpoint> server;
  std::unique_ptr<Endpoint> client;
  WeakPtr<TestApp> made;  // the last object the server's factory made
};

TEST_F(Remote, CallsByNameWithResultsErrorsAndByReferenceOutputs) {
  ObjectRef app = newApp();
  ASSERT_FALSE(app.isNothing());
  EXPECT_EQ(className(app.get()), "TestApp");
  EXPECT_EQ(call(app, "Add", {2, 3}).toInt(), 5);
  put(app, "Name", "Diagram 1");
  EXPECT_EQ(get(app, "name").toString(), "Diagram 1");
  QVariant x = 21;
  call(app, "Twice", {byRef(x)});
  EXPECT_EQ(x.toInt(), 42);
  try {
    call(app, "Fail");
    FAIL() << "no error";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), vbObjectError + 1001);
    EXPECT_EQ(e.source(), "TestApp");
    EXPECT_EQ(e.description(), "Bad thing");
  }
  EXPECT_EQ(errorOf([&] { call(app, "NoSuchMember"); }), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(errorOf([&] { call(app, "Add", {"x", 1}); }), TypeMismatch);
  EXPECT_EQ(errorOf([&] { client->createObject(server->uniqueName(), "Other.Class"); }), CantCreateObject);
}

TEST_F(Remote, OneProxyPerObjectAndReferencesCountedUntilReleased) {
  ObjectRef app = newApp();
  ObjectRef c1 = toObjectRef(call(app, "Child"));
  ObjectRef c2 = toObjectRef(call(app, "Child"));
  EXPECT_EQ(c1.get(), c2.get()) << "one proxy per remote object";
  EXPECT_EQ(className(c1.get()), "ChildItem");
  EXPECT_TRUE(call(app, "IsMine", {toVariant(c1)}).toBool()) << "a proxy sent back is the server's own object";
  EXPECT_EQ(server->exportCount(), 2);
  EXPECT_EQ(TestApp::live, 1);
  c1 = nullptr;
  c2 = nullptr;
  EXPECT_TRUE(waitFor([&] { return server->exportCount() == 1; }));
  app = nullptr;
  EXPECT_TRUE(waitFor([&] { return server->exportCount() == 0 && TestApp::live == 0; }));
}

TEST_F(Remote, APeerThatLeavesTheBusLosesItsReferences) {
  ObjectRef app = newApp();
  call(app, "Child");
  EXPECT_EQ(TestApp::live, 1);
  // The client's end: its endpoint and its connection go (as when its process ends).
  client.reset();
  const QString name = clientBus.name();
  clientBus = QDBusConnection(QString());
  bus.disconnect(name);
  EXPECT_TRUE(waitFor([&] { return server->exportCount() == 0 && TestApp::live == 0; }));
  EXPECT_EQ(errorOf([&] { call(app, "Add", {1, 2}); }), RPC_E_DISCONNECTED);
}

// A peer that leaves just as it is handed its first reference (before the server watches it)
// must not keep the object alive in the server for good.
TEST_F(Remote, AReferenceHandedToAPeerAlreadyGoneIsGivenBack) {
  QDBusConnection gone = bus.connect();
  ASSERT_TRUE(gone.isConnected());
  const QString peer = gone.baseService(), name = gone.name();
  gone = QDBusConnection(QString());
  bus.disconnect(name);
  // The bus has forgotten the peer before the server hands it anything.
  ASSERT_TRUE(waitFor([&] { return !serverBus.interface()->isServiceRegistered(peer).value(); }));
  {
    const Ptr<TestApp> app = makePtr<TestApp>();
    server->exportFor(ObjectRef(app), peer);
    EXPECT_EQ(server->exportCount(), 1);
  }
  EXPECT_TRUE(waitFor([&] { return server->exportCount() == 0 && TestApp::live == 0; }));
}

TEST_F(Remote, EventsAreAnsweredByReferenceAndHandlersMayCallBack) {
  ObjectRef app = newApp();
  Ptr<Object> context = makePtr<Object>();
  QVariant during;
  connectEventHandler(app.get(), context.get(), [&](const QString& event, QVariantList& args) {
    if (event != "BeforeClose") return;
    during = call(app, "Add", {1, 2});  // back into the server while it raises the event
    args[0] = true;
  });
  EXPECT_EQ(call(app, "Close"), QVariant(true));
  EXPECT_EQ(during.toInt(), 3);

  disconnectEvents(app.get(), context.get());
  EXPECT_EQ(call(app, "Close"), QVariant(false));
  Ptr<Object> sink = makePtr<LateSink>();
  connectEvents(app.get(), sink.get(), "App_");
  EXPECT_EQ(call(app, "Close").toString(), "late");
  sink = nullptr;  // the sink's end ends its connection
  EXPECT_EQ(call(app, "Close"), QVariant(false));
  EXPECT_TRUE(waitFor([&] { return client->exportCount() == 0; })) << "the server released the sinks";
}

TEST_F(Remote, TheServerCallsObjectsTheClientPasses) {
  ObjectRef app = newApp();
  EXPECT_EQ(call(app, "CallBack", {toVariant(makePtr<Answerer>())}).toInt(), 42);
  EXPECT_TRUE(waitFor([&] { return client->exportCount() == 0; }));
}

TEST_F(Remote, APeerOfAnotherUserIsRefused) {
  QStringList asked;
  server->setUidLookup([&](const QString& sender) -> std::optional<uint> {
    asked << sender;
    return uint(::getuid()) + 1;
  });
  EXPECT_EQ(errorOf([&] { newApp(); }), E_ACCESSDENIED);
  EXPECT_EQ(errorOf([&] { newApp(); }), E_ACCESSDENIED);
  EXPECT_EQ(asked, QStringList{client->uniqueName()}) << "looked up once per sender";
  EXPECT_EQ(TestApp::live, 0);
  server->setUidLookup(nullptr);  // the bus's answer: the same user
  EXPECT_FALSE(newApp().isNothing());
}

// A client in a process of its own is killed while it handles an event the server raises: the
// event goes on without it (its error reported), its references and connections end, and the
// server runs on.
TEST_F(Remote, AClientKilledWhileItHandlesAnEventLeavesTheServerRunning) {
  QStringList reported;
  setEventErrorReporter([&](const QString& event, const ComError& e) {
    reported << event + QLatin1Char(' ') + QString::number(e.number());
  });
  QProcess dying;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
  dying.setProcessEnvironment(environment);
  dying.start(QString::fromUtf8(QX_REMOTE_TEST_CLIENT), {server->uniqueName(), "die"});
  // The server answers the client's calls while the test waits.
  ASSERT_TRUE(waitFor([&] { return dying.canReadLine() || dying.state() == QProcess::NotRunning; }));
  ASSERT_EQ(dying.readLine().trimmed(), "ready") << dying.readAllStandardError().toStdString();
  const Ptr<TestApp> app = made.lock();
  ASSERT_TRUE(app);
  EXPECT_EQ(app->Close(), QVariant(false)) << "the dead client's handler answered nothing";
  EXPECT_TRUE(dying.state() == QProcess::NotRunning || dying.waitForFinished(10000));
  EXPECT_EQ(dying.exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(reported, QStringList{"BeforeClose " + QString::number(RPC_E_DISCONNECTED)});
  EXPECT_TRUE(waitFor([&] { return server->exportCount() == 0; })) << "the client's references went with it";
  EXPECT_EQ(app->Close(), QVariant(false));
  EXPECT_EQ(reported.size(), 1) << "its event connection ended";
  EXPECT_FALSE(newApp().isNothing()) << "the server serves on";
}

// A client in a process of its own never returns from its handler: the event waits for it
// kEventCallTimeoutMs at most (the test's bound is a generous one above that), goes on without
// it (RPC_E_TIMEOUT reported), and the server serves on.
TEST_F(Remote, AClientThatNeverAnswersItsEventHoldsItABoundedTime) {
  static_assert(kEventCallTimeoutMs > 0 && kEventCallTimeoutMs <= 10000, "a short wait");
  QStringList reported;
  setEventErrorReporter([&](const QString& event, const ComError& e) {
    reported << event + QLatin1Char(' ') + QString::number(e.number());
  });
  QProcess hanging;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
  hanging.setProcessEnvironment(environment);
  hanging.start(QString::fromUtf8(QX_REMOTE_TEST_CLIENT), {server->uniqueName(), "hang"});
  const auto stop = qScopeGuard([&] {
    hanging.kill();
    hanging.waitForFinished(10000);
  });
  ASSERT_TRUE(waitFor([&] { return hanging.canReadLine() || hanging.state() == QProcess::NotRunning; }));
  ASSERT_EQ(hanging.readLine().trimmed(), "ready") << hanging.readAllStandardError().toStdString();
  const Ptr<TestApp> app = made.lock();
  ASSERT_TRUE(app);
  QElapsedTimer held;
  held.start();
  EXPECT_EQ(app->Close(), QVariant(false)) << "the hung handler answered nothing";
  EXPECT_LT(held.elapsed(), 4 * kEventCallTimeoutMs) << "the event was not held past its bound";
  EXPECT_EQ(reported, QStringList{"BeforeClose " + QString::number(RPC_E_TIMEOUT)});
  EXPECT_EQ(hanging.state(), QProcess::Running) << "the client is still in its handler";
  EXPECT_FALSE(newApp().isNothing()) << "the server serves on";
}

// Once the waits' limit has passed, a call to another process fails at once (a closing program
// does not wait on its clients); lifted, the calls go out again.
TEST_F(Remote, CallsPastTheWaitLimitFailAtOnce) {
  ObjectRef app = newApp();
  int handled = 0;
  Ptr<Object> context = makePtr<Object>();
  connectEventHandler(app.get(), context.get(), [&](const QString&, QVariantList&) { ++handled; });
  QStringList reported;
  setEventErrorReporter([&](const QString& event, const ComError& e) {
    reported << event + QLatin1Char(' ') + QString::number(e.number());
  });
  const Ptr<TestApp> served = made.lock();
  server->limitWaits(QDeadlineTimer(0));
  EXPECT_EQ(served->Close(), QVariant(false));
  EXPECT_EQ(handled, 0) << "the call did not go out";
  EXPECT_EQ(reported, QStringList{"BeforeClose " + QString::number(RPC_E_TIMEOUT)});
  server->limitWaits(QDeadlineTimer::Forever);
  served->Close();
  EXPECT_EQ(handled, 1);
}

// The service may end inside a call it serves (a client's call that closes the program): the
// endpoint goes once that call has returned, and the client gets its answer.
TEST_F(Remote, AnEndpointRetiredInsideACallGoesWhenTheCallHasReturned) {
  ObjectRef app = newApp();
  Ptr<Object> context = makePtr<Object>();
  QPointer<Endpoint> retired = server.get();
  connectEvent(made.get(), &TestApp::BeforeClose, context.get(), [&](QVariant& cancel) {
    server.release()->retire();
    EXPECT_TRUE(retired) << "not while the call is under way";
    cancel = true;
  });
  EXPECT_EQ(call(app, "Close"), QVariant(true));
  EXPECT_TRUE(retired.isNull());
  EXPECT_EQ(errorOf([&] { call(app, "Add", {1, 2}); }), RPC_E_DISCONNECTED);
}

TEST_F(Remote, ACallThatTakesTooLongRaisesInsteadOfHanging) {
  ObjectRef app = newApp();
  client->setCallTimeout(200);
  EXPECT_EQ(errorOf([&] { call(app, "Sleep", {1500}); }), RPC_E_TIMEOUT);
}

}  // namespace

#include "test_endpoint.moc"

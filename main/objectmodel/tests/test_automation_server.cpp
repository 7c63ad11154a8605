// The automation server: clients on a private bus create the program's creatable classes and
// get Application instances of their own, which end and leave the client registry when the
// client leaves the bus; a start for an automation client waits for that client's instance.
#include "main/objectmodel/AutomationServer.h"
#include "main/objectmodel/ClientRegistry.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/tests/ApplicationFixture.h"

#include "platform/com/Dispatch.h"
#include "platform/com/remote/tests/PrivateBus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace qx::main::test {
namespace {

using qx::com::ComError;
using qx::com::ObjectRef;
using qx::com::remote::Endpoint;

bool waitFor(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(10000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

class AutomationServerTest : public ApplicationTest {
 protected:
  void SetUp() override {
    ApplicationTest::SetUp();
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed: no private session bus";
    StartAutomationServer(bus.connect());
    clientBus = bus.connect();
    client = std::make_unique<Endpoint>(clientBus);
  }
  void TearDown() override {
    client.reset();
    StopAutomationServer();
    ApplicationTest::TearDown();
  }
  ObjectRef create(const QString& progId) { return client->createObject(AutomationEndpoint()->uniqueName(), progId); }

  qx::com::remote::test::PrivateBus bus;
  QDBusConnection clientBus{QString()};
  std::unique_ptr<Endpoint> client;
};

TEST_F(AutomationServerTest, ClientsGetApplicationsOfTheirOwnAndLoseThemWhenTheyLeave) {
  makeMainApplication();
  ObjectRef app = create("QXModeler.Application");
  ASSERT_FALSE(app.isNothing());
  EXPECT_EQ(qx::com::className(app.get()), "Application");
  EXPECT_EQ(ClientCount(), 1);
  EXPECT_TRUE(log().contains("Extern reference to QX initializing - another external reference - "));
  // Only the program's creatable classes: a registered class of a library is not reachable.
  for (const char* progId : {"QXDUtils.Utils", "Scripting.Dictionary", "QXModeler.Nothing"}) {
    SCOPED_TRACE(progId);
    try {
      create(progId);
      ADD_FAILURE() << "created";
    } catch (const ComError& e) {
      EXPECT_EQ(e.number(), qx::com::CantCreateObject);
    }
  }
  // The client leaves the bus (its process ends): its instance ends and leaves the registry.
  client.reset();
  const QString name = clientBus.name();
  clientBus = QDBusConnection(QString());
  bus.disconnect(name);
  EXPECT_TRUE(waitFor([] { return ClientCount() == 0; }));
  EXPECT_TRUE(log().contains("Extern reference to QX terminating - "));
}

TEST_F(AutomationServerTest, AStartForAClientWaitsForItsApplicationWhichStartedTheProgram) {
  ObjectRef app;
  QTimer::singleShot(0, [&] { app = create("QXModeler.Application"); });
  EXPECT_TRUE(WaitForStarterClient(10000));
  ASSERT_FALSE(app.isNothing());
  EXPECT_TRUE(log().contains("Extern reference to QX initializing - This ref started our application - "));
  EXPECT_EQ(ClientCount(), 1);
  EXPECT_NE(objectModelState().gInitiatorRef, 0);
}

}  // namespace
}  // namespace qx::main::test

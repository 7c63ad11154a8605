// The Application events with the real engine and a copy of the sample: the engine's
// notifications reach QXUI by name (qxmodeler.QXUI), QXUI raises them on the main Application,
// and a client instance hears them.
#include "main/objectmodel/tests/EncyclopediaFixture.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/tests/EventFixture.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Definition.h"

#include "platform/com/Events.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/services/ShellHost.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::engine::EngineState;

// The recording engine, answering the lock count from the engine itself.
class LockCountingEngine : public RecordingEngine {
 public:
  // The lock test takes its lock straight on EngineState, so a count kept apart from that state
  // would miss it.
  qint32 GetEncyLockCount() override { return EngineState::instance().encyclopediaLockCount(); }
};

class EngineEventsTest : public EncyclopediaTest {
 protected:
  // The order matters: the sample the base fixture opened is released and closed first, then the
  // recording engine and shell go in, then the Applications are made, and the host is attached
  // last, when the handler is already listening.
  void SetUp() override {
    EncyclopediaTest::SetUp();
    // The fixture opened the sample without a shell; the tests open it through the engine.
    ency->CloseEncyclopedia();
    ency.reset();
    EngineState::instance().closeEncyclopedia();
    // The engine calls in place until now are kept, so that TearDown can put them back.
    previousEngine = setEngineCalls(std::make_shared<LockCountingEngine>());
    setNotificationShell(shell);
    // The flag is up only while the main Application is built. The client is built after it is
    // lowered, which makes it a second instance beside the main one.
    objectModelState().gCreatingMainApplication = true;
    objectModelState().gApplication = qx::com::makePtr<Application>();
    objectModelState().gCreatingMainApplication = false;
    client = qx::com::makePtr<Application>();
    // An entry joins the event's name with what the client sees at that moment, as in "EncyOpen
    // set", so one comparison checks both order and state. onEvent runs after the entry is stored
    // and is skipped while empty.
    qx::com::connectEventHandler(client.get(), &sinks, [this](const QString& e, QVariantList&) {
      events << e + (client->encyclopedia().isNothing() ? " Nothing" : " set");
      if (onEvent) onEvent(e);
    });
    EngineState::instance().setHost(&qx::engine::ShellHost::instance());
  }
  // The host is detached before the objects its notifications lead to are dropped. The previous
  // engine calls return before the base TearDown, which then runs with the calls its own SetUp
  // had.
  void TearDown() override {
    EngineState::instance().setHost(nullptr);
    qx::engine::ShellHost::instance().release();
    client = nullptr;
    objectModelState().gEncyclopedia = nullptr;
    objectModelState().gApplication = nullptr;
    setNotificationShell(nullptr);
    setEngineCalls(previousEngine);
    EncyclopediaTest::TearDown();
  }

  // A failed ASSERT leaves only this helper, not the test that called it.
  void open() {
    qx::engine::Error err;
    qx::engine::OpenOptions options;
    options.auditId = QStringLiteral("SAMPLE");
    ASSERT_TRUE(EngineState::instance().openEncyclopedia(sample, options, &err)) << err.message.toStdString();
  }
  Encyclopedia* shared() const { return objectModelState().gEncyclopedia.get(); }

  std::shared_ptr<EngineCalls> previousEngine;
  std::shared_ptr<RecordingNotificationShell> shell = std::make_shared<RecordingNotificationShell>();
  QObject sinks;
  QStringList events;
  std::function<void(const QString&)> onEvent;
  qx::com::Ptr<Application> client;
};

TEST_F(EngineEventsTest, ClientsSeeTheEncyclopediaFromEncyOpenToEncyClose) {
  open();
  ASSERT_TRUE(shared());
  EngineState::instance().closeEncyclopedia();
  // The encyclopedia is already reachable when EncyOpen is raised and already gone when EncyClose
  // is raised.
  EXPECT_EQ(events, QStringList({"EncyOpen set", "WorkspaceOpen set", "EncyClose Nothing"}));
  EXPECT_FALSE(objectModelState().gEncyclopedia);
}

TEST_F(EngineEventsTest, AWorkspaceSwitchResetsTheCachesUnlessAWindowRefuses) {
  open();
  const qint32 id = idOf("Process", "Order to Cash");
  ASSERT_GT(id, 0);
  const qint32 second = EngineState::instance().encyclopedia()->createWorkspace(1, "Second", "");
  ASSERT_GT(second, 1);
  qint32 arg = id;
  // The reference is held to the end of the test, so a later miss in the cache means that the
  // cache was reset, not that the wrapper died.
  const qx::com::ObjectRef first = shared()->GetDefinitionById(arg);
  ASSERT_TRUE(shared()->FindCachedDefinition(id));

  // A child window refuses to close: the engine hears -1 and the caches stay.
  shell->closeRefused = true;
  events.clear();
  // The refusal comes after WorkspaceBeforeOpen, so that event is heard although the switch fails
  // and no WorkspaceOpen follows.
  EXPECT_FALSE(EngineState::instance().setWorkspace(second));
  EXPECT_EQ(events, QStringList({"WorkspaceBeforeOpen set"}));
  EXPECT_TRUE(shared()->FindCachedDefinition(id));

  shell->closeRefused = false;
  events.clear();
  ASSERT_TRUE(EngineState::instance().setWorkspace(second));
  EXPECT_EQ(events, QStringList({"WorkspaceBeforeOpen set", "WorkspaceOpen set"}));
  EXPECT_FALSE(shared()->FindCachedDefinition(id));
}

TEST_F(EngineEventsTest, AHandlerThatLeavesALockBehindIsReported) {
  startupSettings().gCheckEncyLocks = true;
  qx::win::MessageBoxService::reset();
  // The lock is still held when WorkspaceOpen follows EncyOpen, yet one message is expected, not
  // one per event. The unlock at the end of the test balances this lock.
  onEvent = [](const QString& e) {
    if (e == u"EncyOpen") EngineState::instance().lockEncyclopedia();
  };
  open();
  QStringList texts;
  for (const qx::win::MessageBoxRecord& r : qx::win::MessageBoxService::recorded()) texts << r.request.text;
  EXPECT_EQ(texts, QStringList({LocalString(143)}));
  EngineState::instance().unlockEncyclopedia();
}

}  // namespace
}  // namespace qx::main::test

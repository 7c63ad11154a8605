// The process's engine state: the shell protocol around encyclopedias and workspaces, handles
// and their locks, counters, re-entrant calls from the shell, the journal and injected faults.
#include "platform/engine/EngineState.h"

#include "platform/engine/tests/StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

class EngineStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.qxe", "b.qxe"}) {
      auto ency = newEncyclopedia(name);
      ASSERT_TRUE(ency);
      entity_ = define(ency->store(), kEntityDef, "Customer", {{"Description", "Someone who buys"}});
      diagram_ = [&] {
        DiagramDocument d;
        d.create(ency->store(), kProcessDiagram, "Order Handling");
        d.addSymbol(ency->store(), kTaskSymbol, "Check");
        d.save(ency->store());
        return d.ddId();
      }();
    }
    state().setHost(&host_);
    state().journal().setEnabled(true);
  }
  void TearDown() override { state().reset(); }

  static EngineState& state() { return EngineState::instance(); }
  bool open(const char* name, Error* err = nullptr) {
    OpenOptions options;
    options.auditId = "ALICE";
    return state().openEncyclopedia(pathIn(name), options, err);
  }

  RecordingEngineHost host_;
  qint32 entity_ = 0, diagram_ = 0;
};

struct Listener : EngineStateListener {
  QStringList seen;
  void encyclopediaOpened() override { seen << "opened"; }
  void encyclopediaClosed() override { seen << "closed"; }
  void workspaceChanged() override { seen << "workspace"; }
  void itemDeleted(qint32 id) override { seen << QString("deleted %1").arg(id); }
  void diagramClosed(qint32 h) override { seen << QString("diagram %1").arg(h); }
};

}  // namespace

TEST_F(EngineStateTest, OpeningAndSwitchingFollowTheShellProtocol) {
  Listener listener;
  state().addListener(&listener);
  ASSERT_TRUE(open("a.qxe"));
  EXPECT_EQ(host_.members(), (QStringList{"EncyOpen", "WorkspaceOpen"}));
  const qint32 cb = state().controlBlock();
  EXPECT_NE(cb, 0);
  EXPECT_EQ(state().encyclopediaOf(cb), state().encyclopedia());

  // The shell keeps the open encyclopedia: nothing changes.
  host_.clear();
  host_.answer("EncyAboutToChange", [](QVariantList& args) {
    args[0] = -1;
    return QVariant(0);
  });
  Error err;
  EXPECT_FALSE(open("b.qxe", &err));
  EXPECT_EQ(err.code, ErrorCode::NotPermitted);
  EXPECT_EQ(host_.members(), QStringList{"EncyAboutToChange"});
  EXPECT_EQ(state().encyclopedia()->displayName(), "a");

  // It lets go: the old one closes before the new one is announced.
  host_.clear();
  host_.answer("EncyAboutToChange", [](QVariantList&) { return QVariant(0); });
  ASSERT_TRUE(open("b.qxe", &err)) << text(err);
  EXPECT_EQ(host_.members(), (QStringList{"EncyAboutToChange", "EncyClose", "EncyOpen", "WorkspaceOpen"}));
  EXPECT_EQ(state().encyclopediaOf(cb), nullptr) << "the old control block is stale";

  // A failed open leaves the open encyclopedia alone and tells the shell nothing.
  host_.clear();
  EXPECT_FALSE(state().openEncyclopedia(pathIn("missing.qxe"), {}, &err));
  EXPECT_EQ(err.code, ErrorCode::FileMissing);
  EXPECT_TRUE(host_.members().isEmpty());

  // Workspaces: the shell may refuse; a switch drops every handle of the old workspace.
  const qint32 ws2 = state().encyclopedia()->createWorkspace(1, "Second", "");
  ASSERT_GT(ws2, 1);
  const qint32 h = state().openDefinition(entity_, true, &err);
  ASSERT_GT(h, 0) << text(err);
  host_.clear();
  host_.answer("WorkspaceBeforeOpen", [](QVariantList& args) {
    args[0] = 1;
    return QVariant(0);
  });
  EXPECT_FALSE(state().setWorkspace(ws2, &err));
  EXPECT_EQ(state().encyclopedia()->currentWorkspace(), 1);
  EXPECT_TRUE(state().definition(h));
  host_.answer("WorkspaceBeforeOpen", [](QVariantList&) { return QVariant(0); });
  ASSERT_TRUE(state().setWorkspace(ws2, &err)) << text(err);
  EXPECT_EQ(host_.members(), (QStringList{"WorkspaceBeforeOpen", "WorkspaceBeforeOpen", "WorkspaceOpen"}));
  EXPECT_EQ(state().definition(h), nullptr);
  EXPECT_EQ(state().encyclopediaLockCount(), 0);

  state().closeEncyclopedia();
  EXPECT_EQ(state().controlBlock(), 0);
  EXPECT_EQ(listener.seen, (QStringList{"opened", "closed", "opened", "workspace", "closed"}));
  state().removeListener(&listener);
}

TEST_F(EngineStateTest, LockOpenGivesANegativeHandleWhileAnotherSessionHoldsTheItem) {
  ASSERT_TRUE(open("a.qxe"));
  auto bob = openEncyclopedia("a.qxe", "BOB");
  ASSERT_TRUE(bob->store().lock(entity_));

  Error err;
  EXPECT_EQ(state().openDefinition(entity_, true, &err), -1);
  EXPECT_EQ(err.code, ErrorCode::Locked);
  EXPECT_TRUE(err.message.contains("BOB")) << text(err);
  const qint32 readOnly = state().openDefinition(entity_, false, &err);
  ASSERT_GT(readOnly, 0) << "reading needs no lock";
  EXPECT_TRUE(state().definition(readOnly)->readOnly);
  EXPECT_FALSE(state().saveDefinition(readOnly, nullptr, &err));
  EXPECT_EQ(err.code, ErrorCode::Locked);

  ASSERT_TRUE(bob->store().unlock(entity_));
  const qint32 a = state().openDefinition(entity_, true, &err);
  const qint32 b = state().openDefinition(entity_, true, &err);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(state().encyclopediaLockCount(), 2);
  EXPECT_FALSE(bob->store().lock(entity_));
  ASSERT_TRUE(state().closeDefinition(a));
  EXPECT_FALSE(bob->store().lock(entity_)) << "the other handle still holds the lock";
  ASSERT_TRUE(state().closeDefinition(b));
  EXPECT_EQ(state().encyclopediaLockCount(), 0);
  EXPECT_TRUE(bob->store().lock(entity_));
  EXPECT_EQ(state().definition(a), nullptr) << "a closed handle is unknown";
  EXPECT_FALSE(state().closeDefinition(a, &err));
}

TEST_F(EngineStateTest, CreateSaveCloseAndReopenLockedAsTheObjectModelDoes) {
  ASSERT_TRUE(open("a.qxe"));
  Listener listener;
  state().addListener(&listener);
  state().lockEncyclopedia();
  state().enterCriticalRegion(8301);
  Error err;
  const qint32 h = state().createDefinition("Supplier", kEntityDef, &err);
  ASSERT_GT(h, 0) << text(err);
  EXPECT_EQ(state().createDefinition("Customer", kEntityDef, &err), 0);
  EXPECT_EQ(err.code, ErrorCode::Duplicate);
  state().definition(h)->record.properties.set("Description", "Sells to us");
  qint32 id = 0;
  ASSERT_TRUE(state().saveDefinition(h, &id, &err)) << text(err);
  EXPECT_GT(id, 0);
  state().closeDefinition(h);
  const qint32 locked = state().openDefinition(id, true, &err);
  ASSERT_GT(locked, 0);
  state().leaveCriticalRegion(8301);
  state().unlockEncyclopedia();
  EXPECT_EQ(state().encyclopediaLockCount(), 1) << "the definition's lock";
  EXPECT_EQ(state().criticalRegionCount(8301), 0);

  // Unmatched leaves and unlocks are harmless.
  state().leaveCriticalRegion(8625);
  state().unlockEncyclopedia();
  state().enterCriticalRegion(8624);
  EXPECT_EQ(state().criticalRegionCount(8624), 1);
  EXPECT_EQ(state().encyclopediaLockCount(), 1);

  // Deep delete through the handle: refused while the definition is shown on a diagram
  // another session edits; then done, and the handle is gone.
  auto bob = openEncyclopedia("a.qxe", "BOB");
  {
    DiagramDocument d;
    ASSERT_TRUE(d.load(bob->store(), diagram_));
    d.symbol(1)->definitionId = id;
    d.markSymbolChanged(1);
    ASSERT_TRUE(d.save(bob->store(), &err)) << text(err);
  }
  ASSERT_TRUE(bob->store().lock(diagram_));
  EXPECT_FALSE(state().deleteDefinitionDeep(locked, &err));
  EXPECT_EQ(err.code, ErrorCode::DeleteRefused);
  EXPECT_TRUE(state().definition(locked));
  bob.reset();
  ASSERT_TRUE(state().deleteDefinitionDeep(locked, &err)) << text(err);
  EXPECT_EQ(state().definition(locked), nullptr);
  EXPECT_FALSE(state().encyclopedia()->store().exists(id));
  EXPECT_EQ(listener.seen, QStringList{QString("deleted %1").arg(id)});
  state().removeListener(&listener);
  EXPECT_EQ(state().encyclopediaLockCount(), 0);
}

TEST_F(EngineStateTest, DiagramsInWindowsAreKnownByTheirWindowAndReportedClosed) {
  ASSERT_TRUE(open("a.qxe"));
  Error err;
  const qint32 window = 0x00700001;
  const qint32 h = state().openDiagram(diagram_, true, window, &err);
  ASSERT_EQ(h, window) << text(err);
  OpenDiagram* d = state().diagram(window);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->document.ddId(), diagram_);
  EXPECT_EQ(state().findDiagramWindow(diagram_), window);
  EXPECT_EQ(d->document.symbols()[0].handle & 0xFFFF, 1);
  const qint32 dgx = state().openDiagram(diagram_, false, 0, &err);
  ASSERT_GT(dgx, 0);
  EXPECT_NE(dgx, window);
  state().setCurrentDiagram(window);

  // Changes go to the store on save; the shell hears of it.
  host_.clear();
  DiagramSymbol* added = d->document.addSymbol(state().encyclopedia()->store(), kEndEvent, "", &err);
  ASSERT_TRUE(added) << text(err);
  qint32 id = 0;
  ASSERT_TRUE(state().saveDiagram(window, &id, &err)) << text(err);
  EXPECT_EQ(id, diagram_);
  EXPECT_EQ(host_.members(), QStringList{"DiagramSave"});

  // Closing from inside the shell's own notification is safe: the handle is gone already.
  host_.clear();
  QList<qint32> openWhenTold;
  host_.answer("DiagramClose", [&](QVariantList& args) {
    openWhenTold = state().openDiagrams();
    EXPECT_FALSE(state().diagram(args[0].toInt()));
    EXPECT_FALSE(state().closeDiagram(args[0].toInt()));
    return QVariant(0);
  });
  ASSERT_TRUE(state().closeDiagram(window, &err));
  EXPECT_EQ(host_.members(), QStringList{"DiagramClose"});
  EXPECT_EQ(host_.calls()[0].arguments, QVariantList{window});
  EXPECT_EQ(openWhenTold.size(), 1);
  EXPECT_EQ(state().currentDiagram(), 0);
  EXPECT_EQ(state().diagram(window), nullptr);
  EXPECT_TRUE(state().diagram(dgx)) << "the windowless one is still open";

  // Closing the encyclopedia closes the windows first, then tells the shell.
  ASSERT_EQ(state().openDiagram(diagram_, true, window, &err), window);
  host_.clear();
  state().closeEncyclopedia();
  EXPECT_EQ(host_.members(), (QStringList{"DiagramClose", "EncyClose"}));
  EXPECT_TRUE(state().openDiagrams().isEmpty());
}

TEST_F(EngineStateTest, TheShellMayCallBackIntoTheEngineFromItsNotifications) {
  qint32 nested = 0;
  host_.answer("EncyOpen", [&](QVariantList&) {
    // An automation client reacting to the event opens a definition at once.
    nested = state().openDefinition(entity_, true);
    return QVariant(0);
  });
  ASSERT_TRUE(open("a.qxe"));
  ASSERT_GT(nested, 0);
  EXPECT_EQ(state().definition(nested)->record.item.name, "Customer");
  host_.answer("EncyClose", [&](QVariantList&) {
    EXPECT_EQ(state().encyclopedia(), nullptr);
    EXPECT_FALSE(state().openDefinition(entity_, false));
    return QVariant(0);
  });
  state().closeEncyclopedia();
  EXPECT_EQ(state().definition(nested), nullptr);
}

TEST_F(EngineStateTest, TheJournalRecordsCallsAndFaultsMakeANamedCallFail) {
  host_.answer("QXIsBusy", [](QVariantList&) { return QVariant(0); });
  {
    EngineCall call("QXOpenLockDefinition", {42});
    EXPECT_FALSE(call.injected());
    state().callHost("QXIsBusy", {1});
    call.done(0);
  }
  state().faults().failCall("qxopenlockdefinition", 61);
  {
    EngineCall call("QXOpenLockDefinition", {42});
    ASSERT_TRUE(call.injected());
    EXPECT_EQ(*call.injected(), 61);
    call.done(*call.injected());
  }
  {
    EngineCall call("QXOpenLockDefinition", {42});
    EXPECT_FALSE(call.injected()) << "one failure only";
  }
  const QList<JournalEntry>& j = state().journal().entries();
  EXPECT_EQ(state().journal().calls(),
            (QStringList{"QXOpenLockDefinition", "host:QXIsBusy", "QXOpenLockDefinition", "QXOpenLockDefinition"}));
  EXPECT_EQ(j[0].arguments, QVariantList{42});
  EXPECT_EQ(j[1].depth, 1) << "made from inside the engine call";
  EXPECT_EQ(j[2].result, 61);
  EXPECT_EQ(state().journal().lastResult("qxopenlockdefinition"), 0);

  // Faults inside the store: every pass after the skipped ones fails until cleared.
  ASSERT_TRUE(open("a.qxe"));
  state().faults().failCall("ModelStore.save", 65, 1, -1);
  Error err;
  const qint32 h = state().openDefinition(entity_, true, &err);
  EXPECT_TRUE(state().saveDefinition(h, nullptr, &err)) << text(err);
  EXPECT_FALSE(state().saveDefinition(h, nullptr, &err));
  EXPECT_EQ(err.imfCode, 65);
  EXPECT_FALSE(state().saveDefinition(h, nullptr, &err));
  state().faults().clear();
  EXPECT_TRUE(state().saveDefinition(h, nullptr, &err));
}

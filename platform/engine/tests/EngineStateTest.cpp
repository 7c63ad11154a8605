// The process's engine state: the shell protocol around encyclopedias and workspaces, handles
// and their locks, counters, re-entrant calls from the shell, the journal and injected faults.
#include "platform/engine/EngineState.h"

#include "platform/engine/EncyTransaction.h"
#include "platform/engine/tests/StoreTestSupport.h"
#include "testsupport/ChildCase.h"

#ifndef QX_STORE_TEST_SERVER
#include "platform/engine/sql/SqliteBackend.h"

#include <sqlite3.h>
#endif

#include <gtest/gtest.h>

#include <memory>

using namespace qx::engine;
using namespace qx::engine::test;
using qx::test::ChildCase;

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
  EXPECT_EQ(err.code, ErrorCode::ReadOnly) << "a handle opened for reading never saves";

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

// A handle opened without a lock reads only; a locked handle whose item was renamed by id
// since it was opened (through another handle of this process) cannot save over the rename.
TEST_F(EngineStateTest, ReadOnlyAndOutdatedHandlesDoNotSave) {
  ASSERT_TRUE(open("a.qxe"));
  Error err;
  const qint32 reader = state().openDefinition(entity_, false, &err);
  ASSERT_GT(reader, 0) << text(err);
  state().definition(reader)->record.properties.set("Description", "changed while reading");
  qint32 id = 0;
  EXPECT_FALSE(state().saveDefinition(reader, &id, &err));
  EXPECT_EQ(err.code, ErrorCode::ReadOnly) << text(err);
  EXPECT_EQ(state().encyclopediaLockCount(), 0) << "no lock taken for a refused save";

  const qint32 held = state().openDefinition(entity_, true, &err);
  const qint32 window = 0x00700002;
  ASSERT_EQ(state().openDiagram(diagram_, true, window, &err), window) << text(err);
  for (qint32 item : {entity_, diagram_}) {  // renamed by id, as QXRenameDefinition does
    const qint32 h = state().openDefinition(item, true, &err);
    ASSERT_GT(h, 0) << text(err);
    state().definition(h)->record.item.name += " renamed";
    ASSERT_TRUE(state().saveDefinition(h, &id, &err)) << text(err);
    state().closeDefinition(h);
  }
  state().definition(held)->record.properties.set("Description", "old handle");
  EXPECT_FALSE(state().saveDefinition(held, &id, &err));
  EXPECT_EQ(err.code, ErrorCode::Changed) << text(err);
  host_.clear();
  EXPECT_FALSE(state().saveDiagram(window, &id, &err));
  EXPECT_EQ(err.code, ErrorCode::Changed) << text(err);
  EXPECT_TRUE(host_.members().isEmpty()) << "no DiagramSave for a refused save";
  Item item;
  ASSERT_TRUE(state().encyclopedia()->store().read(entity_, &item));
  EXPECT_EQ(item.name, "Customer renamed");
  ASSERT_TRUE(state().encyclopedia()->store().read(diagram_, &item));
  EXPECT_EQ(item.name, "Order Handling renamed");
  PropertyBag bag;
  ASSERT_TRUE(state().encyclopedia()->store().readProperties(entity_, &bag));
  EXPECT_EQ(bag.value("Description"), "Someone who buys");
}

#ifndef QX_STORE_TEST_SERVER
// A handle opened with a lock holds the item as it is once the lock is taken: another
// session's save that commits while this one waits for the database (to take the lock) is in
// the handle's copy, so the lock holder's save goes through. The wait is the file database's
// busy wait, during which the other session commits.
TEST_F(EngineStateTest, ALockHolderReadsTheItemUnderItsLockAndSaves) {
  ASSERT_TRUE(open("a.qxe"));
  auto* alice = dynamic_cast<SqliteBackend*>(state().encyclopedia()->connection().backend());
  ASSERT_TRUE(alice);
  auto bob = openEncyclopedia("a.qxe", "BOB");
  ASSERT_TRUE(bob);
  struct Waiting {
    std::unique_ptr<EncyTransaction> bobsChange;
    int waits = 0;
  };
  const struct {
    const char* what;
    qint32 item;
    bool diagram;
  } cases[] = {{"definition", entity_, false}, {"diagram", diagram_, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Bob's rename is written and not committed: his session holds the database's write lock.
    Waiting waiting;
    waiting.bobsChange = std::make_unique<EncyTransaction>(bob->connection());
    ItemRecord rec;
    ASSERT_TRUE(bob->store().read(c.item, &rec));
    rec.item.name += " (Bob)";
    Error err;
    ASSERT_TRUE(bob->store().save(rec, &err)) << text(err);
    sqlite3_busy_handler(
        alice->handle(),
        [](void* p, int) {
          auto* w = static_cast<Waiting*>(p);
          if (w->bobsChange) {
            EXPECT_TRUE(w->bobsChange->commit());
            w->bobsChange.reset();
          }
          return ++w->waits < 100 ? 1 : 0;
        },
        &waiting);
    const qint32 h = c.diagram ? state().openDiagram(c.item, true, 0, &err) : state().openDefinition(c.item, true, &err);
    sqlite3_busy_timeout(alice->handle(), 5000);
    ASSERT_GT(h, 0) << text(err);
    EXPECT_GT(waiting.waits, 0) << "Bob committed while Alice waited";
    qint32 id = 0;
    EXPECT_TRUE(c.diagram ? state().saveDiagram(h, &id, &err) : state().saveDefinition(h, &id, &err)) << text(err);
    Item item;
    ASSERT_TRUE(bob->store().read(c.item, &item));
    EXPECT_TRUE(item.name.endsWith(" (Bob)")) << item.name.toStdString();
    EXPECT_EQ(item.auditId, "ALICE") << "Alice's save is the last";
    if (c.diagram) state().closeDiagram(h);
    else state().closeDefinition(h);
  }
  EXPECT_EQ(state().encyclopediaLockCount(), 0);
}
#endif

namespace {

const char* const kRaceEncyclopedia = "QX_LOCK_RACE_ENCYCLOPEDIA";
const char* const kRaceItems = "QX_LOCK_RACE_ITEMS";
constexpr int kRaceRounds = 150;

struct RaceSaves {
  int definition = 0, diagram = 0;
};

// One round: opens the definition and then the diagram with their locks, saves each and
// closes it; an item the other session holds is left for the round. Every save of a lock
// holder must go through.
RaceSaves saveUnderLocks(EngineState& s, qint32 definition, qint32 diagram) {
  RaceSaves saves;
  for (const bool isDiagram : {false, true}) {
    const qint32 id = isDiagram ? diagram : definition;
    Error err;
    const qint32 h = isDiagram ? s.openDiagram(id, true, 0, &err) : s.openDefinition(id, true, &err);
    if (h <= 0) {
      EXPECT_EQ(err.code, ErrorCode::Locked) << text(err);
      continue;
    }
    const bool saved = isDiagram ? s.saveDiagram(h, nullptr, &err) : s.saveDefinition(h, nullptr, &err);
    EXPECT_TRUE(saved) << (isDiagram ? "diagram: " : "definition: ") << text(err);
    if (saved) ++(isDiagram ? saves.diagram : saves.definition);
    if (isDiagram) s.closeDiagram(h);
    else s.closeDefinition(h);
  }
  return saves;
}

}  // namespace

// The other session of EngineStateTest.TwoSessionsSavingUnderLocksLoseNothing, run in a child
// process: a round for each line of its input, answered with the saves it made.
TEST(EngineStateLockRace, DISABLED_OtherSession) {
  const QStringList items = qEnvironmentVariable(kRaceItems).split(' ');
  ASSERT_EQ(items.size(), 2);
  EngineState& s = EngineState::instance();
  OpenOptions options;
  options.auditId = "BOB";
  Error err;
  ASSERT_TRUE(s.openEncyclopedia(qEnvironmentVariable(kRaceEncyclopedia), options, &err)) << text(err);
  QByteArray line;
  while (ChildCase::receive(&line)) {
    const RaceSaves saves = saveUnderLocks(s, items[0].toInt(), items[1].toInt());
    ChildCase::reply(QByteArray("saved ") + QByteArray::number(saves.definition) + ' ' + QByteArray::number(saves.diagram));
  }
  s.reset();
}

// Two processes open the same definition and diagram with their locks and save them, round
// after round, both starting each round together: a lock holder's save is never refused, and
// every save is in the item's version and history.
TEST_F(EngineStateTest, TwoSessionsSavingUnderLocksLoseNothing) {
  ASSERT_TRUE(open("a.qxe"));
  QProcessEnvironment env = storeChildEnvironment();
  env.insert(kRaceEncyclopedia, pathIn("a.qxe"));
  env.insert(kRaceItems, QString("%1 %2").arg(entity_).arg(diagram_));
  ChildCase child("EngineStateLockRace.DISABLED_OtherSession", env);
  ASSERT_TRUE(child.started());
  RaceSaves all;
  for (int round = 0; round < kRaceRounds; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(child.send("round"));
    const RaceSaves mine = saveUnderLocks(state(), entity_, diagram_);
    const QList<QByteArray> theirs = child.answer("saved").split(' ');
    ASSERT_EQ(theirs.size(), 3) << child.errors().toStdString();
    all.definition += mine.definition + theirs[1].toInt();
    all.diagram += mine.diagram + theirs[2].toInt();
  }
  EXPECT_EQ(child.finish(), 0) << child.errors().toStdString();

  const struct {
    qint32 id;
    int saves;
  } items[] = {{entity_, all.definition}, {diagram_, all.diagram}};
  ModelStore& store = state().encyclopedia()->store();
  for (const auto& i : items) {
    Item item;
    ASSERT_TRUE(store.read(i.id, &item));
    EXPECT_EQ(item.version, 1 + i.saves) << "item " << i.id;
    qsizetype changes = 0;
    for (const HistoryEntry& h : store.history(i.id)) changes += h.changeKind == "C";
    EXPECT_EQ(changes, i.saves) << "item " << i.id;
    EXPECT_EQ(store.lockHolder(i.id), "");
  }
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

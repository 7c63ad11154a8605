// The model store: items, properties, relations and diagrams across workspaces and reopens;
// names, locks, freeze and check-out; history; deep delete; writes that fail half-way.
#include "platform/engine/EncySchema.h"
#include "platform/engine/EncyTransaction.h"
#include "platform/engine/EngineClock.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/ImfCodes.h"
#ifndef QX_STORE_TEST_SERVER
#include "platform/engine/sql/SqliteBackend.h"
#endif

#include "platform/engine/tests/StoreTestSupport.h"

#include <QProcess>
#include <QSet>
#include <QSysInfo>

#include <csignal>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#ifndef QX_STORE_TEST_SERVER
#include <sqlite3.h>
#endif

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

// Ids of one drawn process, filled by drawProcess. When the drawing stops early the fields stay 0,
// so callers assert that diagram is not 0 before they use the others.
struct DiagramIds {
  qint32 diagram = 0, start = 0, task = 0, end = 0, flow1 = 0, flow2 = 0;
};

// A small business process: start -> task -> end, the task depicting a definition.
DiagramIds drawProcess(ModelStore& store, const QString& name, qint32 taskDefinition) {
  DiagramIds ids;
  DiagramDocument d;
  Error err;
  EXPECT_TRUE(d.create(store, kProcessDiagram, name, &err)) << text(err);
  d.record().properties.set("Author", "Alice");
  DiagramSymbol* start = d.addSymbol(store, kStartEvent, "", &err);
  DiagramSymbol* task = d.addSymbol(store, kTaskSymbol, "Check order", &err);
  DiagramSymbol* end = d.addSymbol(store, kEndEvent, "Done", &err);
  EXPECT_TRUE(start && task && end) << text(err);
  // EXPECT_TRUE reports a failure but lets the function run on, so this return is what keeps the
  // null symbol pointers from being used below. The caller then gets an all-zero DiagramIds.
  if (!start || !task || !end) return ids;
  start->data.x = 100, start->data.y = 100;
  task->data.x = 300, task->data.y = 120;
  // Tests that need no definition behind the task pass 0 here.
  task->definitionId = taskDefinition;
  task->record.properties.set("Description", "symbol text");
  end->data.x = 500, end->data.y = 100;
  // Handles are kept because more symbols are added below. From here on the three events and tasks
  // are reached by handle, so nothing depends on the earlier pointers outliving another addSymbol.
  const qint32 hs = start->handle, ht = task->handle, he = end->handle;
  DiagramSymbol* f1 = d.addSymbol(store, kSequenceFlow, "", &err);
  const qint32 h1 = f1->handle;
  // Points are set while f1 is fresh, before the second flow is added; afterwards the line is
  // known only by h1.
  f1->points = {{100, 82, 0}, {240, 80, 0}};
  DiagramSymbol* f2 = d.addSymbol(store, kSequenceFlow, "", &err);
  const qint32 h2 = f2->handle;
  // The third argument picks the end being set: true is the from end, false the to end. So h1 runs
  // from start to task, and h2 from task to end.
  EXPECT_TRUE(d.connect(store, h1, true, hs, &err)) << text(err);
  EXPECT_TRUE(d.connect(store, h1, false, ht, &err)) << text(err);
  EXPECT_TRUE(d.connect(store, h2, true, ht, &err)) << text(err);
  EXPECT_TRUE(d.connect(store, h2, false, he, &err)) << text(err);
  EXPECT_TRUE(d.save(store, &err)) << text(err);
  ids.diagram = d.ddId();
  ids.start = d.symbol(hs)->ddId();
  ids.task = d.symbol(ht)->ddId();
  ids.end = d.symbol(he)->ddId();
  ids.flow1 = d.symbol(h1)->ddId();
  ids.flow2 = d.symbol(h2)->ddId();
  return ids;
}

// Names of the given ids in the order given, read from the store's current workspace. A failed
// read is reported but does not stop the loop, so the list keeps one entry per id and later
// comparisons still line up.
QStringList names(ModelStore& store, const QList<qint32>& ids) {
  QStringList out;
  for (qint32 id : ids) {
    Item i;
    EXPECT_TRUE(store.read(id, &i));
    out << i.name;
  }
  return out;
}

// Gives "name=value" texts, not bare names, in the order the bag holds them. Comparing two results
// therefore checks spelling, values and order together.
QStringList propertyNames(ModelStore& store, qint32 id) {
  PropertyBag bag;
  EXPECT_TRUE(store.readProperties(id, &bag));
  QStringList out;
  for (const auto& e : bag.entries()) out << e.name + "=" + e.value;
  return out;
}

// Fixture for the tests below. Each test opens stores under file names of its own, so the state
// they could share is the process-wide fault injector and clock, which the fixture resets.
class ModelStoreTest : public ::testing::Test {
 protected:
  // GoogleTest calls this even when an ASSERT left the test early. Without it an unused fault or
  // the fixed clock would carry over into the next test of the process.
  void TearDown() override {
    FaultInjector::instance().clear();
    setClockForTesting({});
  }
};

}  // namespace

// The first block fills a store, keeps the expected lists in outer variables and closes the store
// at its brace. Everything after that is read through a new Encyclopedia, so it must come from
// what was stored and not from memory.
TEST_F(ModelStoreTest, EverythingMadeInTwoWorkspacesComesBackAfterReopenInTheSameOrder) {
  // A fixed clock makes the stamps exact: the items written here must read back 20240506 and
  // 070809.
  setClockForTesting([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); });
  QStringList masterDefinitions, secondDefinitions, masterProps;
  DiagramIds process, second;
  qint32 customer = 0, order = 0, review = 0, ws2 = 0;
  {
    auto ency = newEncyclopedia("model.qxe");
    ASSERT_TRUE(ency);
    ModelStore& store = ency->store();
    customer = define(store, kEntityDef, "Customer", {{"Description", "Someone who buys"}, {"Expected Rows", "5000"}});
    order = define(store, kEntityDef, "Order", {{"Description", "A purchase"}, {"Supertype", ""}});
    review = define(store, kTaskDef, "Review Order", {{"Zeta", "last set first"}, {"Alpha", "set second"}});
    ASSERT_TRUE(customer && order && review);
    // Properties the shell sends under texts the metamodel does not name are kept as sent.
    ItemRecord rec;
    ASSERT_TRUE(store.read(review, &rec));
    rec.properties.set("OpenedFromHM", "T");
    // The bag matches names ignoring case. Setting "alpha" changes the value of the existing
    // "Alpha" in its place, and adds no second entry; the list expected below shows "Alpha" still
    // third.
    rec.properties.set("alpha", "changed, first spelling kept");
    ASSERT_TRUE(store.save(rec));
    masterProps = propertyNames(store, review);
    ASSERT_TRUE(store.addRelation(190, customer, order));
    process = drawProcess(store, "Order Handling", review);
    ASSERT_TRUE(process.diagram);

    Error err;
    // The new workspace starts as a copy of workspace 1, so the definitions and the first diagram
    // exist in it under the same ids. The call returns the new id, or 0 when it fails.
    ws2 = ency->createWorkspace(1, "Second", "a copy to change", &err);
    ASSERT_GT(ws2, 1) << text(err);
    ASSERT_TRUE(ency->setCurrentWorkspace(ws2, &err)) << text(err);
    // The same store object now works on the second workspace; setCurrentWorkspace switches what
    // it reads and writes.
    const qint32 extra = define(store, kEntityDef, "Invoice", {{"Description", "only in the second workspace"}});
    ASSERT_TRUE(extra);
    second = drawProcess(store, "Billing", review);
    // Order goes from the second workspace only. The master must keep both the item and its
    // relation to Customer, which is checked after the reopen.
    ASSERT_TRUE(store.deleteDeep(order, &err)) << text(err);
    // The filter holds class, type, name pattern and diagram. A 0 type, a 0 diagram and a default
    // pattern set no limit, so this lists every definition of the workspace.
    secondDefinitions = names(store, store.find({kDefinitionClass, 0, {}, 0}));
    ASSERT_TRUE(ency->setCurrentWorkspace(1, &err));
    masterDefinitions = names(store, store.find({kDefinitionClass, 0, {}, 0}));
  }
  EXPECT_EQ(masterDefinitions, (QStringList{"Customer", "Order", "Review Order"}));
  // Order was deleted here, and Invoice was created last and so comes at the end.
  EXPECT_EQ(secondDefinitions, (QStringList{"Customer", "Review Order", "Invoice"}));
  // The test sets no Task Type; it was there before the two properties given to define, and so it
  // leads the list. OpenedFromHM, added by the later save, comes last.
  EXPECT_EQ(masterProps, (QStringList{"Task Type=None", "Zeta=last set first",
                                      "Alpha=changed, first spelling kept", "OpenedFromHM=T"}));

  auto ency = openEncyclopedia("model.qxe");
  ASSERT_TRUE(ency);
  ModelStore& store = ency->store();
  EXPECT_EQ(names(store, store.find({kDefinitionClass, 0, {}, 0})), masterDefinitions);
  EXPECT_EQ(propertyNames(store, review), masterProps);
  ItemRecord rec;
  ASSERT_TRUE(store.read(customer, &rec));
  EXPECT_EQ(rec.item.itemClass, kDefinitionClass);
  EXPECT_EQ(rec.item.type, kEntityDef);
  EXPECT_EQ(rec.item.auditId, "ALICE");
  EXPECT_EQ(rec.item.updateDate, "20240506");
  EXPECT_EQ(rec.item.updateTime, "070809");
  // Customer was written once. Taking part in a relation did not raise its version.
  EXPECT_EQ(rec.item.version, 1);
  EXPECT_TRUE(rec.item.guid.startsWith('{'));
  EXPECT_EQ(store.related(190, customer), QList<qint32>{order});
  EXPECT_EQ(store.related(191, order), QList<qint32>{customer}) << "the reverse type reads the same row";

  // The diagram: its symbols in drawing order with their data, points and connections.
  DiagramDocument d;
  Error err;
  ASSERT_TRUE(d.load(store, process.diagram, &err)) << text(err);
  EXPECT_EQ(d.record().item.name, "Order Handling");
  EXPECT_EQ(d.record().properties.value("Author"), "Alice");
  EXPECT_EQ(d.record().properties.value("Status"), "Draft") << "metamodel default";
  // Fatal on purpose, since the symbols are indexed by position below.
  ASSERT_EQ(d.symbols().size(), 5u);
  QList<qint32> ids, handles;
  for (const DiagramSymbol& s : d.symbols()) {
    ids << s.ddId();
    handles << s.handle;
  }
  EXPECT_EQ(ids, (QList<qint32>{process.start, process.task, process.end, process.flow1, process.flow2}));
  // A loaded document numbers its handles from 1 in drawing order. The fault test further down
  // relies on this when it speaks of symbols 2 and 3.
  EXPECT_EQ(handles, (QList<qint32>{1, 2, 3, 4, 5}));
  const DiagramSymbol* task = &d.symbols()[1];
  EXPECT_EQ(task->record.item.name, "Check order");
  EXPECT_EQ(task->record.item.diagramId, process.diagram);
  EXPECT_EQ(task->data.x, 300);
  EXPECT_EQ(task->data.cx, 120) << "metamodel size";
  EXPECT_TRUE(task->data.fill.enabled);
  EXPECT_EQ(task->definitionId, review);
  EXPECT_EQ(task->record.properties.value("Description"), "symbol text");
  const DiagramSymbol& flow1 = d.symbols()[3];
  EXPECT_EQ(flow1.data.natureFlags, 1);
  EXPECT_TRUE(flow1.data.toArrow);
  EXPECT_EQ(flow1.fromSymbol, process.start);
  EXPECT_EQ(flow1.toSymbol, process.task);
  EXPECT_EQ(flow1.points, (QList<LinePoint>{{100, 82, 0}, {240, 80, 0}}));
  EXPECT_EQ(store.related(kRelDefines, review), QList<qint32>{process.task}) << "only this workspace's symbol";
  // Only flow2 starts at the task. Flow1 touches it too, but with its other end, so it must not be
  // listed.
  EXPECT_EQ(store.related(kRelConnStart, process.task), QList<qint32>{process.flow2});

  // The second workspace kept its own changes, with the same ids for the copied items.
  ASSERT_TRUE(ency->setCurrentWorkspace(ws2, &err));
  EXPECT_EQ(names(store, store.find({kDefinitionClass, 0, {}, 0})), secondDefinitions);
  EXPECT_FALSE(store.exists(order));
  EXPECT_TRUE(store.exists(process.diagram));
  EXPECT_EQ(store.related(kRelDefines, review), (QList<qint32>{process.task, second.task}));
  EXPECT_EQ(ency->workspaces().size(), 2);
  EXPECT_EQ(ency->workspace(ws2)->path, "Master\\Second");

  // Find-next walks in id order; names are patterns ignoring case.
  qint32 at = 0;
  // Each call takes the last id found and returns the next higher match, with 0 ending the walk.
  // The pattern fits Customer and Invoice; Review Order contains an "o" too but is of another
  // type, and Order no longer exists in this workspace.
  QStringList walked;
  while ((at = store.findNext({kDefinitionClass, kEntityDef, "*o*", 0}, at)) != 0) walked << names(store, {at});
  EXPECT_EQ(walked, (QStringList{"Customer", "Invoice"}));
  EXPECT_EQ(store.findByName(kDefinitionClass, kEntityDef, "INVOICE"), store.find({kDefinitionClass, 0, "invoice", 0}).value(0));
  EXPECT_EQ(store.find({kSymbolClass, 0, {}, second.diagram}).size(), 5);
  EXPECT_EQ(store.find({kDefinitionClass, 0, "100%", 0}), QList<qint32>{}) << "% and _ are plain characters";
}

// A diagram opens in drawing order: by the symbols' stored ZOrder (none counting as 0), then
// by id, whatever order the rows come in; the same order the store's own SQL gives.
TEST_F(ModelStoreTest, ADiagramOpensInTheDrawingOrderOfItsStoredZOrders) {
  auto ency = newEncyclopedia("zorder.qxe");
  ASSERT_TRUE(ency);
  ModelStore& store = ency->store();
  const DiagramIds p = drawProcess(store, "Ordered", 0);
  ASSERT_TRUE(p.diagram);
  const QList<qint32> symbols{p.start, p.task, p.end, p.flow1, p.flow2};
  // One ZOrder per symbol, in the order start, task, end, flow1, flow2, whose ids rise in that
  // order. In the third case the missing value counts as 0, which gives task (-1), then start, end
  // and flow2 (all 0, by id), then flow1 (5). The last case gives task, flow2, flow1, start, end.
  const std::vector<std::vector<std::optional<qint32>>> cases = {
      {0, 1, 2, 3, 4},                                // as saved
      {4, 3, 2, 1, 0},                                // reversed
      {std::nullopt, -1, 0, 5, 0},                    // none, below zero and ties broken by id
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {7, -3, 7, std::nullopt, -3},
  };
  for (const auto& zOrders : cases) {
    Error err;
    // The column is written with SQL, past the document, because a save numbers the symbols itself
    // as in the first case. An empty optional becomes a NULL.
    for (int i = 0; i < symbols.size(); ++i)
      ASSERT_TRUE(store.connection().exec("UPDATE Entity SET ZOrder = ? WHERE ddId = ? AND WID = ?",
                                          {zOrders[size_t(i)] ? SqlValue(*zOrders[size_t(i)]) : SqlValue(), symbols[i],
                                           store.workspaceId()},
                                          &err))
          << text(err);
    QList<qint32> expected;
    // The expected order comes from the database itself, so the document's sort is held against
    // SQL's treatment of NULL, negative values and ties.
    SqlQuery q = store.connection().query(
        "SELECT ddId FROM Entity WHERE WID = ? AND DiagramId = ? AND Class = 2 ORDER BY COALESCE(ZOrder, 0), ddId",
        {store.workspaceId(), p.diagram});
    while (q.next()) expected << q.int32(0);
    // The loop above also ends when the query fails, so without this check a short expected list
    // could look like a real result.
    ASSERT_FALSE(q.failed());
    DiagramDocument d;
    ASSERT_TRUE(d.load(store, p.diagram, &err)) << text(err);
    QList<qint32> ids;
    for (const DiagramSymbol& s : d.symbols()) ids << s.ddId();
    EXPECT_EQ(ids, expected);
    // The rows that follow the symbols by id still land on their own symbols.
    ASSERT_EQ(d.symbols().size(), 5u);
    // Positions differ from case to case, so symbols are found by id. Properties, points and
    // connections must be matched to symbols by id as well; matching by position would show up as
    // soon as the order is reversed.
    for (const DiagramSymbol& s : d.symbols()) {
      if (s.ddId() == p.task) {
        EXPECT_EQ(s.record.properties.value("Description"), "symbol text");
        EXPECT_EQ(s.data.x, 300);
      }
      if (s.ddId() == p.flow1) {
        EXPECT_EQ(s.points, (QList<LinePoint>{{100, 82, 0}, {240, 80, 0}}));
        EXPECT_EQ(s.fromSymbol, p.start);
        EXPECT_EQ(s.toSymbol, p.task);
      }
    }
  }
}

TEST_F(ModelStoreTest, NamesAndTypesAreCheckedBeforeAnythingIsStored) {
  auto ency = newEncyclopedia("names.qxe");
  ModelStore& store = ency->store();
  ASSERT_TRUE(define(store, kEntityDef, "Customer"));
  // The existing Customer makes "CUSTOMER" a duplicate, since names are compared ignoring case
  // within a type. The longest name allowed is 80 characters: 81 fail here and 80 pass below. The
  // last two rows name an unknown type and an unknown class.
  const struct {
    qint32 itemClass, type;
    QString name;
    ErrorCode code;
  } cases[] = {
      {kDefinitionClass, kEntityDef, "", ErrorCode::EmptyName},
      {kDefinitionClass, kEntityDef, "   ", ErrorCode::EmptyName},
      {kDiagramClass, kProcessDiagram, "", ErrorCode::EmptyName},
      {kSymbolClass, kTaskSymbol, " ", ErrorCode::EmptyName},  // its type requires a name
      {kDefinitionClass, kEntityDef, QString(81, 'x'), ErrorCode::NameTooLong},
      {kDefinitionClass, kEntityDef, "CUSTOMER", ErrorCode::Duplicate},
      {kDefinitionClass, 3, "No such type", ErrorCode::BadType},
      {4, 1, "No such class", ErrorCode::BadType},
  };
  for (const auto& c : cases) {
    ItemRecord rec;
    Error err;
    // prepareNew only fills the record, so these refusals come before any row is written. The
    // count below confirms it: the store still holds the one Customer.
    EXPECT_FALSE(store.prepareNew(c.itemClass, c.type, c.name, &rec, &err)) << c.name.toStdString();
    EXPECT_EQ(err.code, c.code) << c.name.toStdString() << ": " << text(err);
  }
  ItemRecord ok;
  EXPECT_TRUE(store.prepareNew(kDefinitionClass, kTaskDef, "Customer", &ok)) << "another type may share the name";
  EXPECT_TRUE(store.prepareNew(kDefinitionClass, kEntityDef, QString(80, 'x'), &ok));
  EXPECT_TRUE(store.prepareNew(kSymbolClass, kStartEvent, "", &ok)) << "symbols of most types may be unnamed";
  EXPECT_EQ(count(*ency, "SELECT count(*) FROM Entity"), 1) << "prepared items are not stored";

  // A rename onto a taken name is refused at save; the record stays unsaved.
  const qint32 other = define(store, kEntityDef, "Supplier");
  ItemRecord rec;
  ASSERT_TRUE(store.read(other, &rec));
  rec.item.name = "customer";
  Error err;
  EXPECT_FALSE(store.save(rec, &err));
  EXPECT_EQ(err.code, ErrorCode::Duplicate);
  // A refused save must leave the record's version alone, otherwise a later save of the same
  // record would no longer match the stored row.
  EXPECT_EQ(rec.item.version, 1);
  EXPECT_EQ(names(store, {other}), QStringList{"Supplier"});

  // Property answers: common ones from the item, the type's unset ones empty, others absent.
  ASSERT_TRUE(store.read(other, &rec));
  QString v;
  EXPECT_TRUE(store.propertyValue(rec, "name", &v));
  EXPECT_EQ(v, "Supplier");
  EXPECT_TRUE(store.propertyValue(rec, "Frozen by", &v));
  EXPECT_EQ(v, "");
  EXPECT_TRUE(store.propertyValue(rec, "Expected Rows", &v));
  EXPECT_EQ(v, "");
  // An unknown property fails with an error. An unset one that the type does have succeeds with an
  // empty text, so callers must look at the return value and not at the text.
  EXPECT_FALSE(store.propertyValue(rec, "Colour of the sky", &v, &err));
  EXPECT_EQ(err.code, ErrorCode::NoSuchProperty);
}

TEST_F(ModelStoreTest, LocksBelongToOneSessionAndNameTheHolder) {
  auto alice = newEncyclopedia("shared.qxe", "ALICE");
  const qint32 id = define(alice->store(), kEntityDef, "Customer");
  // A second session on the same store, with a user of its own. Locks are held per session, which
  // is why the test needs two open encyclopedias.
  auto bob = openEncyclopedia("shared.qxe", "BOB");
  ASSERT_TRUE(bob);

  Error err;
  ASSERT_TRUE(alice->store().lock(id, &err)) << text(err);
  ASSERT_TRUE(alice->store().lock(id, &err)) << "taking one's own lock again is fine";
  EXPECT_FALSE(bob->store().lock(id, &err));
  EXPECT_EQ(err.code, ErrorCode::Locked);
  EXPECT_TRUE(err.message.contains("ALICE")) << text(err);
  EXPECT_EQ(bob->store().lockHolder(id), "ALICE");
  ItemRecord rec;
  // A lock does not keep others from reading; only Bob's write is refused.
  ASSERT_TRUE(bob->store().read(id, &rec));
  rec.properties.set("Description", "Bob's change");
  EXPECT_FALSE(bob->store().save(rec, &err));
  EXPECT_EQ(err.code, ErrorCode::Locked);
  // Deep delete reports a foreign lock as DeleteRefused, where lock and save report Locked. Code
  // that tells the two apart must test for both.
  EXPECT_TRUE(bob->store().deleteDeep(id, &err) == false && err.code == ErrorCode::DeleteRefused) << text(err);

  ASSERT_TRUE(alice->store().unlock(id));
  EXPECT_TRUE(bob->store().lock(id, &err)) << text(err);
  // Bob saves the record he read while Alice held the lock. That works because her lock and unlock
  // did not count as a change to the item.
  EXPECT_TRUE(bob->store().save(rec, &err)) << text(err);
  bob.reset();  // closing the session releases its locks
  EXPECT_TRUE(alice->store().lock(id, &err)) << text(err);

  // A lock left by a process that ended is taken over.
  QProcess p;
  p.start("sleep", {"30"});
  ASSERT_TRUE(p.waitForStarted());
  // The id is read while the process runs, as QProcess reports 0 once it has ended. Waiting for
  // the end after the kill matters too: until then the process still exists and its id would not
  // stand for a dead one.
  const qint64 deadPid = p.processId();
  p.kill();
  ASSERT_TRUE(p.waitForFinished());
  ASSERT_TRUE(alice->store().unlock(id));
  // The row imitates a session whose process ended without closing it: it names this machine and
  // the id of the ended process. Pointing LockedBy at it makes the lock look left behind.
  ASSERT_TRUE(alice->connection().exec(
      "INSERT INTO EngineSession (SessionId, AuditId, Host, Pid) VALUES ('{DEAD}', 'CAROL', ?, ?)",
      {QSysInfo::machineHostName(), deadPid}));
  ASSERT_TRUE(alice->connection().exec("UPDATE Entity SET LockedBy = '{DEAD}' WHERE ddId = ?", {id}));
  // The row still names the dead session, yet no holder is reported, so callers see the item as
  // free even before someone takes the lock over.
  EXPECT_EQ(alice->store().lockHolder(id), "");
  EXPECT_TRUE(alice->store().lock(id, &err)) << text(err);
}

TEST_F(ModelStoreTest, FreezeAndCheckOutBelongToTheirUser) {
  auto alice = newEncyclopedia("marks.qxe", "ALICE");
  const qint32 id = define(alice->store(), kEntityDef, "Customer");
  auto bob = openEncyclopedia("marks.qxe", "BOB");
  // The steps build on each other, so their order matters: each starts from the marks the one
  // before left and lists the marks expected after it. A repeated check-out by the same user
  // succeeds, and so does a check-in of an item nobody has checked out. Only the user who made a
  // mark can remove it, and an unknown action changes nothing.
  const struct {
    const char* who;
    qint32 action;
    ErrorCode code;
    const char* frozenBy;
    const char* checkedOutBy;
  } steps[] = {
      {"ALICE", kActionCheckOut, ErrorCode::None, "", "ALICE"},
      {"BOB", kActionCheckOut, ErrorCode::Locked, "", "ALICE"},
      {"BOB", kActionCheckIn, ErrorCode::NotPermitted, "", "ALICE"},
      {"ALICE", kActionCheckOut, ErrorCode::None, "", "ALICE"},
      {"ALICE", kActionCheckIn, ErrorCode::None, "", ""},
      {"BOB", kActionCheckIn, ErrorCode::None, "", ""},
      {"BOB", kActionFreeze, ErrorCode::None, "BOB", ""},
      {"ALICE", kActionFreeze, ErrorCode::Locked, "BOB", ""},
      {"ALICE", kActionUnfreeze, ErrorCode::NotPermitted, "BOB", ""},
      {"BOB", kActionUnfreeze, ErrorCode::None, "", ""},
      {"BOB", 9, ErrorCode::InvalidValue, "", ""},
  };
  int n = 0;
  for (const auto& s : steps) {
    Encyclopedia& e = QString(s.who) == "ALICE" ? *alice : *bob;
    Error err;
    EXPECT_EQ(e.store().freezeOrCheckOut(id, s.action, &err), s.code == ErrorCode::None) << "step " << n << ": " << text(err);
    EXPECT_EQ(err.code, s.code) << "step " << n;
    Item item;
    // Read through Alice's session whoever acted, so Bob's marks must have reached the store and
    // not just his own objects.
    ASSERT_TRUE(alice->store().read(id, &item));
    EXPECT_EQ(item.frozenBy, s.frozenBy) << "step " << n;
    EXPECT_EQ(item.checkedOutBy, s.checkedOutBy) << "step " << n;
    ++n;
  }

  // A frozen item takes no change from anyone and reads its marks as properties.
  ASSERT_TRUE(bob->store().freezeOrCheckOut(id, kActionFreeze));
  ItemRecord rec;
  ASSERT_TRUE(alice->store().read(id, &rec));
  EXPECT_EQ(ModelStore::statusMessage(rec.item), "Frozen by BOB");
  QString v;
  ASSERT_TRUE(alice->store().propertyValue(rec, "FROZEN BY", &v));
  EXPECT_EQ(v, "BOB");
  rec.properties.set("Description", "x");
  Error err;
  EXPECT_FALSE(alice->store().save(rec, &err));
  EXPECT_EQ(err.code, ErrorCode::ReadOnly);
  // Bob froze the item himself and still cannot delete it; he would have to unfreeze it first.
  EXPECT_FALSE(bob->store().deleteDeep(id, &err));
  EXPECT_EQ(err.code, ErrorCode::DeleteRefused);
  EXPECT_TRUE(err.message.contains("frozen by BOB")) << text(err);

  // Bob's lock left in his session: an unlock by Alice is refused, his own goes through.
  ASSERT_TRUE(bob->store().lock(id));
  EXPECT_FALSE(alice->store().freezeOrCheckOut(id, kActionUnlock, &err));
  EXPECT_EQ(err.code, ErrorCode::Locked);
  EXPECT_TRUE(bob->store().freezeOrCheckOut(id, kActionUnlock, &err)) << text(err);
  EXPECT_EQ(alice->store().lockHolder(id), "");
}

TEST_F(ModelStoreTest, HistoryRowsOnSaveAndDeleteWithVersionsAndProperties) {
  auto ency = newEncyclopedia("history.qxe");
  ModelStore& store = ency->store();
  // Set on the encyclopedia before the first write, so that each history row made below carries it
  // in cr1.
  ency->setChangeRequest({"CR-7", "", ""});
  const qint32 id = define(store, kEntityDef, "Customer", {{"Description", "v1"}});
  ItemRecord rec;
  ASSERT_TRUE(store.read(id, &rec));
  rec.properties.set("Description", "v2");
  ASSERT_TRUE(store.save(rec));
  // save updates the caller's record as well, so the same record can be saved again without
  // another read.
  EXPECT_EQ(rec.item.version, 2);
  Error err;
  ASSERT_TRUE(store.deleteDeep(id, &err)) << text(err);
  EXPECT_FALSE(store.exists(id));

  const QList<HistoryEntry> h = store.history(id);
  ASSERT_EQ(h.size(), 3);
  EXPECT_EQ(h[0].changeKind, "A");
  EXPECT_EQ(h[0].version, 1);
  EXPECT_EQ(h[1].changeKind, "C");
  EXPECT_EQ(h[1].version, 2);
  // Deleting writes a row of its own but does not raise the version: it repeats 2, the version
  // that was deleted. Adding, changing and deleting thus give versions 1, 2, 2.
  EXPECT_EQ(h[2].changeKind, "D");
  EXPECT_EQ(h[2].version, 2);
  for (const HistoryEntry& e : h) {
    EXPECT_EQ(e.guid, rec.item.guid);
    EXPECT_EQ(e.name, "Customer");
    EXPECT_EQ(e.auditId, "ALICE");
    EXPECT_EQ(e.cr1, "CR-7");
    EXPECT_EQ(e.itemClass, kDefinitionClass);
  }
  // The memo keeps the property texts as they stood at that row: the name in triple brackets, then
  // the value, each ended by CR LF. The first row therefore still shows v1 after the later change.
  EXPECT_TRUE(h[0].memo.contains("[[[Description]]]\r\nv1\r\n")) << h[0].memo.toStdString();
  EXPECT_TRUE(h[2].memo.contains("[[[Description]]]\r\nv2\r\n"));
}

// A save writes over the row it read and nothing newer: a change stored meanwhile by another
// session, or by another record of the same session, makes the save fail and change nothing,
// for definitions and for diagrams; history versions stay unique.
TEST_F(ModelStoreTest, ASaveNeverUndoesAChangeStoredSinceItWasRead) {
  auto alice = newEncyclopedia("stale.qxe");
  ASSERT_TRUE(alice);
  ModelStore& store = alice->store();
  const qint32 id = define(store, kEntityDef, "Customer", {{"Description", "v1"}});
  const DiagramIds dgm = drawProcess(store, "Order Handling", 0);
  auto bob = openEncyclopedia("stale.qxe", "BOB");
  ASSERT_TRUE(bob);

  // Two rounds, one renaming through Bob's session and one through the store that holds the older
  // record. The second shows that the check depends on the stored row and not on which session
  // wrote it.
  for (ModelStore* renamer : {&bob->store(), &store}) {
    SCOPED_TRACE(renamer == &store ? "same session" : "another session");
    ItemRecord held;
    // Both the record and the document are read before the renames, which makes them out of date
    // by the time they are saved.
    ASSERT_TRUE(store.read(id, &held));
    DiagramDocument open;
    ASSERT_TRUE(open.load(store, dgm.diagram));
    // Renamed by id through a record read later.
    for (qint32 item : {id, dgm.diagram}) {
      ItemRecord rename;
      ASSERT_TRUE(renamer->read(item, &rename));
      rename.item.name += " (renamed)";
      Error err;
      ASSERT_TRUE(renamer->save(rename, &err)) << text(err);
    }
    // Taken after the renames, so that the comparison below covers only the two refused saves.
    const QByteArray before = storeSnapshot("stale.qxe");
    held.properties.set("Description", "from the older record");
    Error err;
    EXPECT_FALSE(store.save(held, &err));
    EXPECT_EQ(err.code, ErrorCode::Changed) << text(err);
    EXPECT_EQ(imfResult(err), IME_CHANGEDBYANOTHERUSER);
    open.record().properties.set("Author", "Carol");
    EXPECT_FALSE(open.save(store, &err));
    EXPECT_EQ(err.code, ErrorCode::Changed) << text(err);
    EXPECT_EQ(storeSnapshot("stale.qxe"), before) << "a refused save writes nothing";
    // Read again, the change goes through.
    ASSERT_TRUE(store.read(id, &held));
    held.properties.set("Description", "v2");
    EXPECT_TRUE(store.save(held, &err)) << text(err);
  }
  EXPECT_EQ(names(store, {id, dgm.diagram}),
            (QStringList{"Customer (renamed) (renamed)", "Order Handling (renamed) (renamed)"}));
  for (qint32 item : {id, dgm.diagram}) {
    // A set drops duplicates, so equal sizes mean that no version number occurs twice. A stale
    // save that went through would have logged a number already used.
    QList<qint32> versions;
    for (const HistoryEntry& h : store.history(item)) versions << h.version;
    EXPECT_EQ(QSet<qint32>(versions.begin(), versions.end()).size(), versions.size()) << "versions " << versions.size();
  }
}

// A batch of stored items is checked as save() checks each one: another session's lock, a
// freeze, another user's check-out, a name held by another item; the names are those the
// batch's own earlier writes left. A refused batch writes nothing and leaves its records as
// they were.
TEST_F(ModelStoreTest, ABatchOfStoredItemsIsCheckedAsEachSaveIs) {
  auto alice = newEncyclopedia("batch.qxe", "ALICE");
  ASSERT_TRUE(alice);
  ModelStore& store = alice->store();
  const qint32 a = define(store, kEntityDef, "A"), b = define(store, kEntityDef, "B");
  const qint32 c = define(store, kEntityDef, "C");
  // Its id is not needed; the item only has to hold the name that one of the cases tries to take.
  define(store, kEntityDef, "Other");
  auto bob = openEncyclopedia("batch.qxe", "BOB");
  ASSERT_TRUE(bob);
  ModelStore& other = bob->store();
  // Returns a function that puts the given mark on c as Bob. The action is copied, as it would be
  // gone when the case runs; Bob's store is held by reference and outlives the table.
  const auto mark = [&](qint32 action) { return [&other, c, action] { EXPECT_TRUE(other.freezeOrCheckOut(c, action)); }; };
  struct Change {
    qint32 id;
    const char* name;  // nullptr: kept
  };
  // The cases run in order on the same three items, so names carry over. Names are checked against
  // what the batch has written so far: b cannot become "a" while a is still A, even if a is
  // renamed next. With a renamed to Y first, b may take "a" and c may take "B", leaving Y, a, B
  // for the cases after it. Those with a mark put the marked item second, so the rename of a must
  // be undone.
  const struct {
    const char* name;
    std::function<void()> before, after;
    QList<Change> changes;
    ErrorCode code;
    QStringList names;  // of a, b, c afterwards
  } cases[] = {
      {"names kept", {}, {}, {{a, nullptr}, {b, nullptr}, {c, nullptr}}, ErrorCode::None, {"A", "B", "C"}},
      {"a name another item holds", {}, {}, {{a, nullptr}, {b, "OTHER"}}, ErrorCode::Duplicate, {"A", "B", "C"}},
      {"a name taken earlier in the batch", {}, {}, {{a, "X"}, {b, "x"}}, ErrorCode::Duplicate, {"A", "B", "C"}},
      {"a name left later in the batch", {}, {}, {{b, "a"}, {a, "Y"}}, ErrorCode::Duplicate, {"A", "B", "C"}},
      {"a name left earlier in the batch", {}, {}, {{a, "Y"}, {b, "a"}, {c, "B"}}, ErrorCode::None, {"Y", "a", "B"}},
      {"locked by another session", [&] { EXPECT_TRUE(other.lock(c)); }, [&] { EXPECT_TRUE(other.unlock(c)); },
       {{a, "Z"}, {c, nullptr}}, ErrorCode::Locked, {"Y", "a", "B"}},
      {"frozen", mark(kActionFreeze), mark(kActionUnfreeze), {{a, "Z"}, {c, nullptr}}, ErrorCode::ReadOnly, {"Y", "a", "B"}},
      {"checked out by another user", mark(kActionCheckOut), mark(kActionCheckIn), {{a, "Z"}, {c, nullptr}}, ErrorCode::Locked,
       {"Y", "a", "B"}},
      {"locked by this session", [&] { EXPECT_TRUE(store.lock(c)); }, [&] { EXPECT_TRUE(store.unlock(c)); },
       {{a, "Z"}, {c, nullptr}}, ErrorCode::None, {"Z", "a", "B"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    if (k.before) k.before();
    QList<ItemRecord> batch;
    for (const Change& ch : k.changes) {
      ItemRecord r;
      ASSERT_TRUE(store.read(ch.id, &r));
      if (ch.name) r.item.name = ch.name;
      // Gives every record a change, so that records whose name is kept are dirty as well.
      r.properties.set("Description", k.name);
      batch << r;
    }
    // A copy from before the call, against which names and versions in the batch are compared
    // afterwards.
    const QList<ItemRecord> records = batch;
    // Taken after the mark is set and compared before it is taken off again, since both of those
    // write to the store themselves.
    const QByteArray snapshot = storeSnapshot("batch.qxe");
    Error err;
    EXPECT_EQ(store.saveAll(batch, &err), k.code == ErrorCode::None) << text(err);
    EXPECT_EQ(err.code, k.code) << text(err);
    if (k.code != ErrorCode::None) EXPECT_EQ(storeSnapshot("batch.qxe"), snapshot) << "a refused batch writes nothing";
    if (k.after) k.after();
    EXPECT_EQ(names(store, {a, b, c}), k.names);
    for (qsizetype n = 0; n < batch.size(); ++n) {
      const Item& i = batch[n].item;
      EXPECT_EQ(i.name, records[n].item.name);
      // Versions in the records rise by one when the batch is stored and stay put when it is
      // refused. Otherwise a corrected batch could not be saved again.
      EXPECT_EQ(i.version, records[n].item.version + (k.code == ErrorCode::None ? 1 : 0));
      EXPECT_EQ(batch[n].properties.isDirty(), k.code != ErrorCode::None);
    }
    // The rest compares the records with stored rows, which agree only when the batch went
    // through.
    if (k.code != ErrorCode::None) continue;
    for (const ItemRecord& r : batch) {
      ItemRecord now;
      ASSERT_TRUE(store.read(r.item.ddId, &now));
      EXPECT_EQ(now.item.version, r.item.version);
      EXPECT_EQ(now.item.guid, r.item.guid);
      EXPECT_EQ(now.properties.value("Description"), QString(k.name));
      // Looks the item up by its new name in lower case, so a rename must reach the lookup too and
      // not only the item row.
      EXPECT_EQ(store.findByName(kDefinitionClass, kEntityDef, r.item.name.toLower()), r.item.ddId);
      EXPECT_EQ(store.history(r.item.ddId).last().version, r.item.version);
    }
  }
  EXPECT_EQ(integrityCheck(*alice), "ok");
}

// Names a type requires and values its properties type are kept on every write, whichever
// road the change takes; a refused write stores nothing.
TEST_F(ModelStoreTest, RequiredNamesAndTypedValuesAreKeptOnEveryWrite) {
  auto ency = newEncyclopedia("values.qxe");
  ModelStore& store = ency->store();
  const qint32 id = define(store, kTaskDef, "Check order", {{"Duration", "15"}, {"Task Type", "User"}});
  ASSERT_TRUE(id);
  // All cases work on one stored item, and accepted values stay for the next ones. Empty is
  // allowed for a number, a comma passes as decimal sign in "1,5", and a text may have 4000
  // characters but not 4001.
  const struct {
    const char* property;
    QString value;
    bool ok;
  } cases[] = {
      {"Duration", "not a number", false},
      {"Duration", "12.5", true},
      {"Duration", "", true},
      {"Task Type", "Bogus", false},
      {"Task Type", "manual", true},  // the choices ignore case
      {"Description", QString(4001, 'x'), false},
      {"Description", QString(10 << 20, 'x'), false},
      {"Description", QString(4000, 'x'), true},
      {"Cost", "1,5", true},
      {"Cost", "1.5.5", false},
  };
  for (const auto& c : cases) {
    // The value is cut to 20 characters for the trace, as one of them is over ten million long.
    SCOPED_TRACE(std::string(c.property) + " = " + c.value.left(20).toStdString());
    const MetaProperty* p = store.metamodel().property(kDefinitionClass, kTaskDef, c.property);
    ASSERT_TRUE(p);
    Error err;
    EXPECT_EQ(store.checkValue(*p, c.value, &err), c.ok) << text(err);
    ItemRecord rec;
    // A fresh read for each case, so that a refused value is not carried along and blamed on the
    // next one.
    ASSERT_TRUE(store.read(id, &rec));
    rec.properties.set(c.property, c.value);
    // The check alone and the save must agree. A save that skipped the check would let values in
    // through the record that checkValue turns down.
    EXPECT_EQ(store.save(rec, &err), c.ok) << text(err);
    if (!c.ok) EXPECT_EQ(imfResult(err), IME_INVALIDVALUE);
  }
  // A Task symbol needs a name: not renamed to blanks on a diagram either.
  DiagramDocument d;
  ASSERT_TRUE(d.create(store, kProcessDiagram, "Names"));
  DiagramSymbol* task = d.addSymbol(store, kTaskSymbol, "Pack");
  ASSERT_TRUE(task);
  const qint32 th = task->handle;
  Error err;
  EXPECT_FALSE(d.addSymbol(store, kTaskSymbol, "", &err));
  EXPECT_EQ(imfResult(err), IME_CREATENULLNAME);
  ASSERT_TRUE(d.save(store, &err)) << text(err);
  // The blank name can be set in memory without complaint; the save is where it is caught, and the
  // stored symbol keeps the name Pack.
  d.edit(th)->record.item.name = " ";
  EXPECT_FALSE(d.save(store, &err));
  EXPECT_EQ(err.code, ErrorCode::EmptyName) << text(err);
  EXPECT_EQ(names(store, {d.symbol(th)->ddId()}), QStringList{"Pack"});
}

TEST_F(ModelStoreTest, DeepDeleteTakesDependentsAndIsRefusedWhileTheyAreInUse) {
  auto alice = newEncyclopedia("deep.qxe", "ALICE");
  ModelStore& store = alice->store();
  const qint32 review = define(store, kTaskDef, "Review Order");
  const DiagramIds d = drawProcess(store, "Order Handling", review);
  ASSERT_TRUE(d.diagram);

  // Bob edits the diagram: the definition shown on it cannot go.
  {
    auto bob = openEncyclopedia("deep.qxe", "BOB");
    ASSERT_TRUE(bob->store().lock(d.diagram));
    Error err;
    EXPECT_FALSE(store.deleteDeep(review, &err));
    EXPECT_EQ(err.code, ErrorCode::DeleteRefused);
    EXPECT_TRUE(err.message.contains("Order Handling") && err.message.contains("BOB")) << text(err);
    EXPECT_TRUE(store.exists(review) && store.exists(d.task));
  }
  // The definition goes with the symbol depicting it and the lines connected to that symbol.
  Error err;
  ASSERT_TRUE(store.deleteDeep(review, &err)) << text(err);
  for (qint32 gone : {review, d.task, d.flow1, d.flow2}) EXPECT_FALSE(store.exists(gone)) << gone;
  for (qint32 kept : {d.diagram, d.start, d.end}) EXPECT_TRUE(store.exists(kept)) << kept;
  // Four items went and each has a deletion row of its own: the definition, the task symbol and
  // the two flows. No relation is left, because each one had the task or a flow at one of its
  // ends.
  EXPECT_EQ(count(*alice, "SELECT count(*) FROM History WHERE ChangeKind = 'D'"), 4);
  EXPECT_EQ(count(*alice, "SELECT count(*) FROM Relationship"), 0);
  // A diagram goes with all its symbols.
  ASSERT_TRUE(store.deleteDeep(d.diagram, &err)) << text(err);
  EXPECT_EQ(count(*alice, "SELECT count(*) FROM Entity"), 0);
  EXPECT_EQ(count(*alice, "SELECT count(*) FROM SymbolData"), 0);
  // Deleting an item that is already gone is an error, not a silent success.
  EXPECT_FALSE(store.deleteDeep(d.diagram, &err));
  EXPECT_EQ(err.code, ErrorCode::NoSuchItem);
}

TEST_F(ModelStoreTest, AFailureHalfWayLeavesNothingHalfWritten) {
  auto ency = newEncyclopedia("faults.qxe");
  ModelStore& store = ency->store();
  const qint32 review = define(store, kTaskDef, "Review Order");
  const DiagramIds d = drawProcess(store, "Order Handling", review);
  // Row counts of the tables a write touches. An insert or removal that was not rolled back shows
  // up as a different number.
  auto snapshot = [&] {
    return QStringList{QString::number(count(*ency, "SELECT count(*) FROM Entity")),
                       QString::number(count(*ency, "SELECT count(*) FROM Properties")),
                       QString::number(count(*ency, "SELECT count(*) FROM Relationship")),
                       QString::number(count(*ency, "SELECT count(*) FROM SymbolData")),
                       QString::number(count(*ency, "SELECT count(*) FROM LinePoint")),
                       QString::number(count(*ency, "SELECT count(*) FROM History"))};
  };
  const QStringList before = snapshot();

  // Deep delete: the third item removal fails.
  FaultInjector::instance().failCall("ModelStore.removeItem", 192, 2);
  Error err;
  EXPECT_FALSE(store.deleteDeep(review, &err));
  EXPECT_EQ(err.code, ErrorCode::Injected);
  EXPECT_EQ(err.imfCode, 192);
  EXPECT_EQ(snapshot(), before);

  // Saving a changed diagram: the second symbol write fails; store and document unchanged.
  DiagramDocument doc;
  ASSERT_TRUE(doc.load(store, d.diagram));
  // Marking every symbol makes the save write them all, so that there is a second symbol write for
  // the fault to hit.
  for (const DiagramSymbol& s : doc.symbols()) doc.markSymbolChanged(s.handle);
  doc.symbol(2)->data.x = 999;
  ASSERT_TRUE(doc.addSymbol(store, kTaskSymbol, "New task"));
  // Five symbols plus the new task, minus the end event and flow2, leave the four expected after
  // the failed save and again after the good one.
  ASSERT_TRUE(doc.removeSymbol(3));  // the end event and the flow into it
  FaultInjector::instance().failCall("DiagramDocument.saveSymbol", 192, 1);
  EXPECT_FALSE(doc.save(store, &err));
  EXPECT_EQ(err.code, ErrorCode::Injected);
  EXPECT_EQ(snapshot(), before);
  // After the failure the document must still know what it has to write: the moved task, the new
  // symbol and the removals. The second save below works without any of it being repeated.
  EXPECT_TRUE(doc.isDirty());
  EXPECT_EQ(doc.symbol(2)->data.x, 999);
  EXPECT_EQ(doc.symbols().size(), 4u);
  // The same document saves once the fault is gone.
  ASSERT_TRUE(doc.save(store, &err)) << text(err);
  DiagramDocument again;
  ASSERT_TRUE(again.load(store, d.diagram));
  EXPECT_EQ(again.symbols().size(), 4u);
  EXPECT_FALSE(store.exists(d.end));
  EXPECT_EQ(again.symbolById(d.task)->data.x, 999);

  // A batch of items is stored whole or not at all.
  const QStringList beforeBatch = snapshot();
  QList<ItemRecord> batch;
  for (int i = 0; i < 5; ++i) {
    ItemRecord r;
    ASSERT_TRUE(store.prepareNew(kDefinitionClass, kEntityDef, QString("Batch %1").arg(i), &r));
    r.properties.set("Description", "x");
    batch << r;
  }
  // Three of the five saves pass and the fourth fails, so the rollback has to undo items already
  // written.
  FaultInjector::instance().failCall("ModelStore.save", 192, 3);
  EXPECT_FALSE(store.saveAll(batch, &err));
  EXPECT_EQ(snapshot(), beforeBatch);
  // Records written before the fault must go back to new and dirty. If they kept a stored state,
  // the repeated saveAll would treat them as items that exist.
  for (const ItemRecord& r : batch) EXPECT_TRUE(r.item.isNew() && r.properties.isDirty());
  ASSERT_TRUE(store.saveAll(batch, &err)) << text(err);
  EXPECT_EQ(store.find({kDefinitionClass, kEntityDef, "Batch*", 0}).size(), 5);
  for (const ItemRecord& r : batch) EXPECT_EQ(r.item.version, 1);

  // A new diagram whose first save fails leaves no trace.
  DiagramDocument fresh;
  ASSERT_TRUE(fresh.create(store, kProcessDiagram, "Never stored"));
  ASSERT_TRUE(fresh.addSymbol(store, kTaskSymbol, "t"));
  // Without a count the first symbol write fails, at a point where the diagram's own row may not
  // stay behind either.
  FaultInjector::instance().failCall("DiagramDocument.saveSymbol", 192);
  EXPECT_FALSE(fresh.save(store, &err));
  EXPECT_EQ(store.findByName(kDiagramClass, kProcessDiagram, "Never stored"), 0);
  EXPECT_TRUE(fresh.record().item.isNew());
  EXPECT_EQ(integrityCheck(*ency), "ok");
}

TEST_F(ModelStoreTest, DiagramsHoldOnlyTheirSymbolTypesAndConnectByTheRules) {
  auto ency = newEncyclopedia("rules.qxe");
  ModelStore& store = ency->store();
  DiagramDocument d;
  ASSERT_TRUE(d.create(store, kProcessDiagram, "Rules"));
  Error err;
  // Each diagram type has its own list of symbol types, and an entity symbol is not among those of
  // a process diagram.
  EXPECT_FALSE(d.addSymbol(store, kEntitySymbol, "Customer", &err));
  EXPECT_EQ(err.code, ErrorCode::BadType);
  const qint32 end = d.addSymbol(store, kEndEvent, "")->handle;
  const qint32 task = d.addSymbol(store, kTaskSymbol, "t")->handle;
  const qint32 flow = d.addSymbol(store, kSequenceFlow, "")->handle;
  // Each end is checked as it is set: no rule starts a Sequence Flow at an End Event, whatever
  // its other end will be.
  EXPECT_FALSE(d.connect(store, flow, true, end, &err));
  EXPECT_EQ(err.code, ErrorCode::BadType);
  EXPECT_TRUE(err.message.contains("Sequence Flow") && err.message.contains("End Event")) << text(err);
  // A 0 in fromSymbol or toSymbol means that the end is not connected.
  EXPECT_EQ(d.symbol(flow)->fromSymbol, 0) << "a refused connection changes nothing";
  const qint32 start = d.addSymbol(store, kStartEvent, "")->handle;
  EXPECT_FALSE(d.connect(store, flow, false, start, &err)) << "nor ends one at a Start Event";
  EXPECT_EQ(d.symbol(flow)->toSymbol, 0);
  ASSERT_TRUE(d.connect(store, flow, false, end, &err)) << text(err);
  ASSERT_TRUE(d.connect(store, flow, true, task, &err)) << text(err);
  // The flow already starts at the task. Being refused, the move has to leave that connection in
  // place and not clear it.
  EXPECT_FALSE(d.connect(store, flow, true, end, &err)) << "moving a set end is checked too";
  EXPECT_EQ(d.symbol(flow)->fromSymbol, d.symbol(task)->ddId());
  EXPECT_FALSE(d.connect(store, flow, false, flow, &err)) << "a line does not end at a line";
  // Symbol handles are unique in their low 16 bits; high bits are ignored on lookup.
  EXPECT_EQ(d.symbol(task | qint32(0xFFFF0000)), d.symbol(task));
}

#ifndef QX_STORE_TEST_SERVER
// A lookup by name (each new item of an import makes one) is a search of the unique name
// index, not a walk over every item of the type: the plan SQLite made for each statement the
// lookup ran, for definitions and diagrams, found and not found.
TEST_F(ModelStoreTest, ALookupByNameSearchesTheNameIndex) {
  auto ency = newEncyclopedia("lookup.qxe");
  ASSERT_TRUE(ency);
  ModelStore& store = ency->store();
  for (int i = 0; i < 20; ++i) define(store, kTaskDef, QString("Task %1").arg(i));
  DiagramDocument d;
  ASSERT_TRUE(d.create(store, kProcessDiagram, "Order to Cash"));
  ASSERT_TRUE(d.save(store));
  // The raw handle gives access to the connection's prepared statements. The cast is valid only
  // where the backend is SQLite, hence the condition around this test.
  sqlite3* db = static_cast<SqliteBackend*>(ency->connection().backend())->handle();
  // Two of the names differ in case from the stored ones, so the index has to serve lookups that
  // ignore case. A name that is not there matters as well, as a walk over the items would be
  // longest then.
  const struct {
    qint32 itemClass, type;
    const char* name;
    bool found;
  } cases[] = {
      {kDefinitionClass, kTaskDef, "TASK 7", true},
      {kDefinitionClass, kTaskDef, "Task 70", false},
      {kDiagramClass, kProcessDiagram, "order to cash", true},
      {kDiagramClass, kProcessDiagram, "Order to Pay", false},
  };
  for (const auto& c : cases) {
    // Sets the run counter of each prepared statement back to zero, so that after the lookup only
    // the statements it ran have a count. This sees just the statements the connection still keeps
    // prepared.
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
      sqlite3_stmt_status(s, SQLITE_STMTSTATUS_RUN, 1);
    EXPECT_EQ(store.findByName(c.itemClass, c.type, c.name) != 0, c.found) << c.name;
    QStringList plans;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) {
      // A count of zero means the lookup did not run this statement, so its plan is of no interest
      // here.
      if (sqlite3_stmt_status(s, SQLITE_STMTSTATUS_RUN, 0) == 0) continue;
      sqlite3_stmt* explain = nullptr;
      // sqlite3_sql gives the statement's text with its placeholders. They can stay unbound, since
      // explaining a query does not run it. Column 3 of the result holds the readable description
      // of each step.
      const QByteArray sql = QByteArray("EXPLAIN QUERY PLAN ") + sqlite3_sql(s);
      ASSERT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &explain, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
      while (sqlite3_step(explain) == SQLITE_ROW)
        plans << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(explain, 3)));
      // Finalized before the loop goes on, so the explaining statement is not among those visited
      // later.
      sqlite3_finalize(explain);
    }
    // Guards the loop below, which would pass without checking anything if no statement had been
    // seen.
    ASSERT_FALSE(plans.isEmpty()) << c.name << ": no statement ran";
    for (const QString& plan : plans) EXPECT_TRUE(plan.contains("INDEX Entity_Name")) << c.name << ": " << plan.toStdString();
  }
}
#endif

// Names and property texts come back as written, plain ASCII or not (the store reads ASCII
// texts on a shorter way than others).
TEST_F(ModelStoreTest, TextsComeBackAsWrittenWhateverTheirCharacters) {
  auto ency = newEncyclopedia("texts.qxe");
  ASSERT_TRUE(ency);
  ModelStore& store = ency->store();
  // Plain ASCII, accented Latin letters, Chinese characters, one character that takes two UTF-16
  // units, and control characters including U+007F, the last ASCII code. The mixed ones begin or
  // go on in ASCII, so the shorter way cannot be chosen by the first character alone.
  const QString texts[] = {
      QStringLiteral("Plain order"),
      QStringLiteral("\u00DCber \u00D8rder caf\u00E9"),
      QStringLiteral("\u6CE8\u6587 order"),
      QStringLiteral("Smile \U0001F600 order"),
      QStringLiteral("Tab\tand ~ control \u007F end"),
  };
  for (const QString& t : texts) {
    // The suffix makes the description differ from the name, so a mix-up of the two would be
    // noticed.
    const qint32 id = define(store, kTaskDef, t, {{"Description", t + QStringLiteral(" (described)")}});
    ASSERT_TRUE(id) << t.toStdString();
    ItemRecord rec;
    ASSERT_TRUE(store.read(id, &rec));
    EXPECT_EQ(rec.item.name, t);
    EXPECT_EQ(rec.properties.value("Description"), t + QStringLiteral(" (described)"));
    EXPECT_EQ(store.findByName(kDefinitionClass, kTaskDef, t), id) << t.toStdString();
  }
}

TEST_F(ModelStoreTest, ReadOnlyOpensNeverWrite) {
  {
    auto ency = newEncyclopedia("ro.qxe");
    define(ency->store(), kEntityDef, "Customer", {{"Description", "x"}});
  }
  // The writing session was closed at the end of the block above, so its closing is already part
  // of this snapshot.
  const QByteArray before = storeSnapshot("ro.qxe");
  auto ency = openEncyclopedia("ro.qxe", "BOB", true);
  ASSERT_TRUE(ency);
  EXPECT_TRUE(ency->isReadOnly());
  // A session would need a row in the store, which a read-only open may not write. An empty id
  // shows that none was made.
  EXPECT_TRUE(ency->sessionId().isEmpty());
  ModelStore& store = ency->store();
  const qint32 id = store.findByName(kDefinitionClass, kEntityDef, "Customer");
  ASSERT_TRUE(id);
  ItemRecord rec;
  ASSERT_TRUE(store.read(id, &rec));
  rec.properties.set("Description", "changed");
  Error err;
  // One entry for each kind of write, covering items, locks and marks, relations, files,
  // properties and workspaces. All must give the same error code. They share rec and err by
  // reference, so the entries run one after the other.
  const struct {
    const char* what;
    std::function<bool()> write;
  } writes[] = {
      {"save", [&] { return store.save(rec, &err); }},
      {"prepareNew", [&] { return store.prepareNew(kDefinitionClass, kEntityDef, "New", &rec, &err); }},
      {"delete", [&] { return store.deleteDeep(id, &err); }},
      {"lock", [&] { return store.lock(id, &err); }},
      {"freeze", [&] { return store.freezeOrCheckOut(id, kActionFreeze, &err); }},
      {"relation", [&] { return store.addRelation(190, id, id, &err); }},
      {"file", [&] { return ency->files().write("a.txt", "x", &err); }},
      {"property", [&] { return ency->setProperty("X", "1", &err); }},
      {"workspace", [&] { return ency->createWorkspace(1, "W", "", &err) != 0; }},
  };
  for (const auto& w : writes) {
    // Cleared before each write, so that a ReadOnly left by the previous one cannot pass for this
    // one's answer.
    err = {};
    EXPECT_FALSE(w.write()) << w.what;
    EXPECT_EQ(err.code, ErrorCode::ReadOnly) << w.what << ": " << text(err);
  }
  // Closed before the comparison, so that opening, the refused writes and closing are all shown to
  // leave the store as it was.
  ency.reset();
  EXPECT_EQ(storeSnapshot("ro.qxe"), before);
}

TEST_F(ModelStoreTest, IdsAreNeverHandedOutTwice) {
  auto a = newEncyclopedia("ids.qxe", "A");
  auto b = openEncyclopedia("ids.qxe", "B");
  QSet<qint32> seen;
  for (int i = 0; i < 200; ++i) {
    // Every third id comes from b and the others from a, which makes both sessions draw on the
    // store's one counter in turn.
    Encyclopedia& e = i % 3 ? *a : *b;
    const qint32 id = e.store().newId();
    ASSERT_GT(id, 0);
    EXPECT_FALSE(seen.contains(id)) << id;
    seen.insert(id);
  }
  // Ids reserved inside a bracket that is rolled back go back to the counter: the other
  // session may reserve them again, so this session must not hand them out any more.
  auto c = newEncyclopedia("ids2.qxe", "C");
  auto d = openEncyclopedia("ids2.qxe", "D");
  // D takes an id first, so that both sessions have used the counter before the rollback.
  d->store().newId();
  {
    // The bracket is not committed, so leaving the block rolls it back along with whatever C
    // reserved inside it.
    EncyTransaction tx(c->connection());
    ASSERT_TRUE(c->store().newId());
  }
  QSet<qint32> ofD;
  // D draws enough ids to come across those given back to the counter. C must then offer none of
  // them, which it would if it still held on to its reservation from the bracket.
  for (int i = 0; i < 130; ++i) ofD.insert(d->store().newId());
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(ofD.contains(c->store().newId()));
}

TEST_F(ModelStoreTest, WorkspacesCopyTheirParentAndBaselinesTakeNoChanges) {
  auto ency = newEncyclopedia("ws.qxe");
  ModelStore& store = ency->store();
  const qint32 id = define(store, kEntityDef, "Customer", {{"Description", "in the master"}});
  ASSERT_TRUE(ency->files().write("notes.txt", "master notes"));
  Error err;
  const qint32 child = ency->createWorkspace(1, "Child", "", &err);
  // Made from the child and not from the master, so the item and the file checked below have been
  // copied twice.
  const qint32 grandchild = ency->createWorkspace(child, "Grandchild", "", &err);
  ASSERT_GT(grandchild, child) << text(err);
  EXPECT_EQ(ency->workspace(grandchild)->path, "Master\\Child\\Grandchild");
  EXPECT_EQ(ency->workspace(grandchild)->parentId, child);
  // A failed creation returns 0, which is no workspace id; the reason is in err.
  EXPECT_EQ(ency->createWorkspace(1, " ", "", &err), 0);
  EXPECT_EQ(err.code, ErrorCode::EmptyName);
  EXPECT_EQ(ency->createWorkspace(999, "Orphan", "", &err), 0);
  EXPECT_EQ(err.code, ErrorCode::NoSuchWorkspace);

  ASSERT_TRUE(ency->setCurrentWorkspace(grandchild));
  ItemRecord rec;
  ASSERT_TRUE(store.read(id, &rec));
  EXPECT_EQ(rec.properties.value("Description"), "in the master");
  // File names are found ignoring case, and the files were copied along with the items.
  EXPECT_TRUE(ency->files().exists("NOTES.TXT"));
  rec.properties.set("Description", "in the grandchild");
  ASSERT_TRUE(store.save(rec));

  // A baseline (or a read-only workspace) takes no changes.
  ASSERT_TRUE(ency->setWorkspaceBaseline(grandchild, 3, &err)) << text(err);
  EXPECT_FALSE(ency->isWorkspaceWritable());
  rec.properties.set("Description", "after the baseline");
  EXPECT_FALSE(store.save(rec, &err));
  EXPECT_EQ(err.code, ErrorCode::ReadOnly);
  ASSERT_TRUE(ency->setWorkspaceBaseline(grandchild, 0));
  // The record refused as a baseline change still holds its new text, and saves once the baseline
  // is lifted without being read again.
  EXPECT_TRUE(store.save(rec, &err)) << text(err);
  ASSERT_TRUE(ency->setWorkspaceReadOnly(grandchild, true));
  EXPECT_FALSE(ency->files().write("x.txt", "x", &err) && store.save(rec, &err));

  // Deleting: never the top or the current one, nor one with workspaces below it.
  ASSERT_TRUE(ency->setCurrentWorkspace(1));
  EXPECT_FALSE(ency->deleteWorkspace(1, &err));
  EXPECT_FALSE(ency->deleteWorkspace(child, &err));
  EXPECT_EQ(err.code, ErrorCode::NotPermitted);
  // From the bottom up: the child was refused while the grandchild existed and can go once that is
  // gone.
  ASSERT_TRUE(ency->deleteWorkspace(grandchild, &err)) << text(err);
  ASSERT_TRUE(ency->deleteWorkspace(child, &err)) << text(err);
  EXPECT_EQ(ency->workspaces().size(), 1);
  // The grandchild's changes were its own, so the master still shows the text from before the
  // copies.
  ASSERT_TRUE(store.read(id, &rec));
  EXPECT_EQ(rec.properties.value("Description"), "in the master");
  // Deleting a workspace must also take its copied items and files, so no row may be left under
  // another workspace id.
  EXPECT_EQ(count(*ency, "SELECT count(*) FROM Entity WHERE WID <> 1"), 0);
  EXPECT_EQ(count(*ency, "SELECT count(*) FROM Files WHERE WID <> 1"), 0);
}

TEST_F(ModelStoreTest, StoreErrorsMapOntoTheEngineResultCodes) {
  const struct {
    ErrorCode code;
    qint32 rc;
  } cases[] = {
      {ErrorCode::None, IME_OK},           {ErrorCode::EmptyName, IME_CREATENULLNAME},
      {ErrorCode::NameTooLong, IME_NAMETOOLONG}, {ErrorCode::Duplicate, IME_DEFDUP},
      {ErrorCode::Locked, IME_DEFOPENFAILED},  {ErrorCode::NoSuchProperty, IME_DEFNOSUCHATTR},
      {ErrorCode::DeleteRefused, IME_DEFDELFAILED}, {ErrorCode::NoSuchItem, IME_DIAGFINDFAILED},
      {ErrorCode::Database, IME_DIAGSAVEFAILED},
  };
  // The two codes passed along are the caller's own answers for a missing item and for a database
  // error; the last two rows of the table get them. The other codes map to fixed results.
  for (const auto& c : cases) EXPECT_EQ(imfResult(Error{c.code, {}, 0}, IME_DIAGFINDFAILED, IME_DIAGSAVEFAILED), c.rc);
  // An injected error brings its result code with it, and that goes out unchanged.
  EXPECT_EQ(imfResult(Error{ErrorCode::Injected, {}, 171}), 171);
}

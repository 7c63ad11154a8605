// A deleted definition put back from the history store through the engine library: under its
// old id and GUID, at the version asked for, with the properties of an old version and a history
// row "A"; every refusal leaves the store as it was. Runs on a file and on a server database.
#include "platform/engine/EngineState.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/libs/qxdesign.h"
#include "platform/engine/tests/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

// Checks that a deleted definition can be put back from nothing but its history memo. SetUp saves
// an item, changes it once and deletes it, keeping its id, GUID and first memo; the tests then
// hand these to restore(), which wraps the exported iDBRestoreObject. What arrives is read through
// the store, and refusals are judged by comparing everything() before and after. The encyclopedia
// sits in the process-wide EngineState, so each test adopts its own and TearDown resets it.
class StoreRestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = QString("restore-%1.qxe").arg(::testing::UnitTest::GetInstance()->current_test_info()->name());
    auto e = newEncyclopedia(name_);
    ASSERT_TRUE(e);
    ASSERT_TRUE(state().adoptEncyclopedia(std::move(e)));
    id_ = define(store(), kEntityDef, "Customer", {{"Description", "Buys things"}});
    ASSERT_NE(id_, 0);
    ItemRecord rec;
    Error err;
    ASSERT_TRUE(store().read(id_, &rec, &err)) << text(err);
    guid_ = rec.item.guid;
    // The second save gives the item two different descriptions. A put-back that took the newest
    // properties instead of those in the memo would come out as "Buys and pays" and fail.
    rec.properties.set("Description", "Buys and pays");
    ASSERT_TRUE(store().save(rec, &err)) << text(err);
    // The memo of version 1, as the version reader hands it over.
    memo_ = store().history(id_).first().memo;
    ASSERT_TRUE(memo_.contains("[[[Description]]]\r\nBuys things\r\n")) << memo_.toStdString();
    ASSERT_TRUE(store().deleteDeep(id_, &err)) << text(err);
  }
  void TearDown() override {
    // The injector is one instance for the whole process, so a fault still armed here would strike
    // in a later test.
    FaultInjector::instance().clear();
    state().reset();
  }

  static EngineState& state() { return EngineState::instance(); }
  static Encyclopedia& ency() { return *state().encyclopedia(); }
  static ModelStore& store() { return ency().store(); }

  static int16_t restore(qint32 ddId, qint32 type, const QString& name, const QString& memo, qint32 version) {
    // The library call takes plain char pointers. These two arrays own the bytes and have to live
    // until it returns.
    QByteArray n = name.toUtf8(), d = memo.toUtf8();
    return iDBRestoreObject(0, ddId, kDefinitionClass, type, n.data(), d.data(), 0, version);
  }

  // The items and history rows of the encyclopedia, to compare before and after.
  static QString everything() {
    QString out;
    // The left join keeps items without properties in the text, and the full ordering makes two
    // readings of the same rows give the same string. An item with two properties gives two lines.
    SqlQuery q = ency().connection().query(
        "SELECT e.ddId, e.WID, e.Name, e.GUID, e.Version, COALESCE(p.Name, ''), COALESCE(p.Value, '') FROM Entity e "
        "LEFT JOIN Properties p ON p.ddId = e.ddId AND p.WID = e.WID ORDER BY e.ddId, e.WID, p.Name");
    while (q.next())
      out += QString("%1 %2 %3 %4 %5 %6=%7\n")
                 .arg(q.integer(0))
                 .arg(q.integer(1))
                 .arg(q.text(2), q.text(3))
                 .arg(q.integer(4))
                 .arg(q.text(5), q.text(6));
    // History rows are counted and not compared, which is enough to notice a row added or removed
    // by a refused call.
    return out + QString("history %1").arg(count(ency(), "SELECT count(*) FROM History"));
  }

  QString name_, guid_, memo_;
  qint32 id_ = 0;
};

TEST_F(StoreRestoreTest, PutsADeletedDefinitionBackUnderItsOldIdentity) {
  // The version is the caller's choice: the 4 passed here must show up both in the item and in its
  // new history row.
  ASSERT_EQ(restore(id_, kEntityDef, "Customer", memo_, 4), IME_OK);

  // Durable: read back from a fresh open of the encyclopedia.
  state().reset();
  auto reopened = openEncyclopedia(name_);
  ASSERT_TRUE(reopened);
  ASSERT_TRUE(state().adoptEncyclopedia(std::move(reopened)));
  ItemRecord rec;
  Error err;
  ASSERT_TRUE(store().read(id_, &rec, &err)) << text(err);
  EXPECT_EQ(rec.item.name, "Customer");
  EXPECT_EQ(rec.item.guid, guid_);
  EXPECT_EQ(rec.item.version, 4);
  EXPECT_EQ(rec.properties.value("Description"), "Buys things");
  EXPECT_EQ(store().findByName(kDefinitionClass, kEntityDef, "Customer"), id_);

  const QList<HistoryEntry> rows = store().history(id_);
  ASSERT_EQ(rows.size(), 4);  // A, C, D, and the put-back
  EXPECT_EQ(rows.last().changeKind, "A");
  EXPECT_EQ(rows.last().version, 4);
  EXPECT_EQ(rows.last().guid, guid_);
  EXPECT_TRUE(rows.last().memo.contains("[[[Description]]]\r\nBuys things\r\n"));
  EXPECT_EQ(integrityCheck(ency()), "ok");
}

TEST_F(StoreRestoreTest, TheMemoGivesThePropertiesAndNotTheItemsOwnColumns) {
  struct Case {
    const char* what;
    const char* memo;
    QList<QPair<QString, QString>> properties;
  };
  // In "value over lines" the text a, break, b, break gives "a\r\nb": breaks inside a value stay,
  // and the last one before the next heading or the end is dropped. A heading followed directly by
  // another gives an empty value, not a missing property.
  const Case cases[] = {
      {"empty", "", {}},
      {"one, last without line break", "[[[Description]]]\r\nx", {{"Description", "x"}}},
      {"empty value between two", "[[[Description]]]\r\n[[[Notes]]]\r\nn\r\n", {{"Description", ""}, {"Notes", "n"}}},
      {"value over lines", "[[[Description]]]\r\na\r\nb\r\n", {{"Description", "a\r\nb"}}},
      {"name and dates left out", "[[[Name]]]\r\nOther\r\n[[[Update Date]]]\r\n20260101\r\n[[[Notes]]]\r\nn\r\n",
       {{"Notes", "n"}}},
      {"empty name skipped", "[[[]]]\r\nv\r\n[[[Notes]]]\r\nn", {{"Notes", "n"}}},
  };
  for (const Case& c : cases) {
    const PropertyBag bag = ModelStore::propertiesOfMemo(QString::fromUtf8(c.memo));
    // Lists of pairs are compared, so the order and number of the properties count as well as
    // their values.
    QList<QPair<QString, QString>> got;
    for (const PropertyBag::Entry& e : bag.entries()) got << qMakePair(e.name, e.value);
    EXPECT_EQ(got, c.properties) << c.what;
  }
}

TEST_F(StoreRestoreTest, EachRefusalLeavesTheStoreAsItWas) {
  // Supplier serves two of the cases: its id is in use for the first, its name is taken for the
  // second.
  const qint32 other = define(store(), kEntityDef, "Supplier");
  ASSERT_NE(other, 0);
  struct Case {
    const char* what;
    qint32 ddId, type;
    QString name;
    std::function<void()> before;
  };
  // The order matters. The baseline made by the last case is not undone, so a case placed after it
  // would be refused for that reason and not for its own.
  const Case cases[] = {
      {"the id is in the workspace", other, kEntityDef, "Supplier 2", {}},
      {"the name is taken", id_, kEntityDef, "Supplier", {}},
      {"unknown type", id_, 9999, "Customer", {}},
      {"the id has no history", 987654, kEntityDef, "Customer", {}},
      {"a name too long", id_, kEntityDef, QString(kMaxItemNameLength + 1, 'C'), {}},
      {"injected failure", id_, kEntityDef, "Customer",
       [] { FaultInjector::instance().failCall(QStringLiteral("ModelStore.restore"), IME_DEFADDFAILED); }},
      {"the workspace takes no changes", id_, kEntityDef, "Customer",
       [] { ASSERT_EQ(BaselineWorkspace(ency().currentWorkspace(), -1, "ALICE"), 0); }},
  };
  for (const Case& c : cases) {
    // The preparation runs before the snapshot, so whatever it writes to these tables is not
    // blamed on the refused call.
    if (c.before) c.before();
    const QString was = everything();
    EXPECT_NE(restore(c.ddId, c.type, c.name, memo_, 3), IME_OK) << c.what;
    EXPECT_EQ(everything(), was) << c.what;
    // Disarms the injected failure, which would otherwise be able to refuse the next case in place
    // of its own reason.
    FaultInjector::instance().clear();
  }
  // With no encyclopedia adopted, everything() has nothing to read from, so this case stands
  // outside the loop and checks the exact return code.
  state().reset();
  EXPECT_EQ(restore(id_, kEntityDef, "Customer", memo_, 3), IME_ENCYOPENFAILED) << "no encyclopedia";
}

}  // namespace

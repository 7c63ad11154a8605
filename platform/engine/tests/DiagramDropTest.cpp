// Objects dropped on an open diagram: the drop list read strictly (outside text), the symbols a
// drop makes and ties to their definitions, and the engine library's drop member, which
// changes nothing for a list that is not one.
#include "platform/engine/diagram/DiagramDrop.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/libs/qxdesign.h"

#include "platform/engine/tests/StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

TEST(DropList, ReadsOnlyWellFormedLists) {
  // A list is a count of at least three digits, a ";" or ",", then that many triples padded to at
  // least 10, 2 and 4 digits. So "0001;" passes and "01;" does not, and "002" followed by one
  // triple is refused. 9999999999 has the right width but exceeds 2147483647, the largest value
  // taken.
  const struct {
    const char* text;
    QList<DropEntry> entries;  // empty: refused
  } cases[] = {
      {"001;0000004711,03,0012", {{4711, 3, 12}}},
      {"002,0000004711,03,0012,0000004712,03,0012", {{4711, 3, 12}, {4712, 3, 12}}},
      {"001,0000004711,03,0012", {{4711, 3, 12}}},
      {"001;0000000000,01,0004", {{0, 1, 4}}},
      {"001,2147483647,123,12345", {{2147483647, 123, 12345}}},
      {"0001;0000004711,03,0012", {{4711, 3, 12}}},
      // Refused: count and entries disagree, fields too short or not numbers, no header.
      {"002,0000004711,03,0012", {}},
      {"001,0000004711,03,0012,0000004712,03,0012", {}},
      {"002;0000004711,03,0012,0000004712,03,0012", {}},
      {"000,", {}},
      {"01;0000004711,03,0012", {}},
      {"001;4711,03,0012", {}},
      {"001;0000004711,3,0012", {}},
      {"001;0000004711,03,12", {}},
      {"001;00000047x1,03,0012", {}},
      {"001;-000004711,03,0012", {}},
      {"001;9999999999,03,0012", {}},
      {"001;0000004711,03,0012,", {}},
      {"001;0000004711,03", {}},
      {"001 0000004711,03,0012", {}},
      {"", {}},
      {";", {}},
      {"999,", {}},
  };
  for (const auto& c : cases) {
    // The list starts with a stale entry, so the comparison below also proves that a refusal
    // empties it and a success replaces its content instead of appending.
    QList<DropEntry> entries{{1, 1, 1}};
    QString why;
    const bool ok = parseDropList(QByteArray(c.text), &entries, &why);
    EXPECT_EQ(ok, !c.entries.isEmpty()) << c.text << ": " << why.toStdString();
    EXPECT_EQ(entries, c.entries) << c.text;
    if (!ok) EXPECT_FALSE(why.isEmpty()) << c.text;
  }
}

class DiagramDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto ency = newEncyclopedia(QString("%1.qxe").arg(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ASSERT_TRUE(ency);
    state().setHost(&host_);
    ASSERT_TRUE(state().adoptEncyclopedia(std::move(ency)));
    Error err;
    dgm_ = state().createDiagram("Orders", kProcessDiagram, 0, &err);
    ASSERT_TRUE(dgm_) << text(err);
    task_ = definition(kTaskDef, "Check order");
    event_ = definition(kEventDef, "Order received");
  }
  // EngineState is a single instance shared by all tests, so each test must leave it reset.
  // TearDown runs before the fixture's members are destroyed, while host_ still exists.
  void TearDown() override { state().reset(); }

  static EngineState& state() { return EngineState::instance(); }
  DiagramDocument& doc() { return state().diagram(dgm_)->document; }
  ModelStore& store() { return state().encyclopedia()->store(); }
  // Stores a new definition and returns its ddId. save runs only if prepareNew succeeded; a
  // failure is reported but does not stop the test.
  qint32 definition(qint32 type, const QString& name) {
    ItemRecord rec;
    Error err;
    EXPECT_TRUE(store().prepareNew(kDefinitionClass, type, name, &rec, &err) && store().save(rec, &err)) << text(err);
    return rec.item.ddId;
  }
  // What the diagram holds: type, name and definition of each symbol, in order.
  QStringList symbols() {
    QStringList out;
    for (const DiagramSymbol& s : doc().symbols())
      out << QString("%1 %2 %3").arg(s.type()).arg(s.record.item.name).arg(s.definitionId);
    return out;
  }

  RecordingEngineHost host_;
  qint32 dgm_ = 0;
  qint32 task_ = 0, event_ = 0;
};

TEST_F(DiagramDropTest, DefinitionsBecomeNodesTiedToThem) {
  QList<qint32> made;
  Error err;
  // The last entry has 1, not 3, as its second number. It is skipped without failing the drop, so
  // three entries make two symbols.
  const QList<DropEntry> entries{{task_, 3, kTaskDef}, {event_, 3, kEventDef}, {4711, 1, 1}};
  ASSERT_TRUE(dropOnDiagram(dgm_, entries, QPoint(100, 200), &made, &err)) << text(err);
  EXPECT_EQ(symbols(), (QStringList{QString("%1 Check order %2").arg(kTaskSymbol).arg(task_),
                                    QString("%1 Order received %2").arg(kStartEvent).arg(event_)}));
  ASSERT_EQ(made.size(), 2) << "a diagram is not placed";
  EXPECT_EQ(symbolRect(doc().symbol(made[0])->data).topLeft(), QPoint(100, 200));
  // Each further symbol of a drop is shifted by 24 both ways, so that they do not cover each
  // other: 100 + 24 = 124 and 200 + 24 = 224.
  EXPECT_EQ(symbolRect(doc().symbol(made[1])->data).topLeft(), QPoint(124, 224));

  // A new object of a type: a node of the symbol type that depicts it, not tied yet.
  ASSERT_TRUE(dropOnDiagram(dgm_, {{0, 3, kTaskDef}}, kNoDropPoint, &made, &err)) << text(err);
  // made still held two handles from the first drop; a size of 1 shows that each drop starts the
  // list anew.
  ASSERT_EQ(made.size(), 1);
  EXPECT_EQ(doc().symbol(made[0])->type(), kTaskSymbol);
  EXPECT_EQ(doc().symbol(made[0])->definitionId, 0);

  // Saved, the store holds them.
  ASSERT_TRUE(state().saveDiagram(dgm_, nullptr, &err)) << text(err);
  // Two symbols from the first drop and one from the second; saving neither adds nor removes any.
  EXPECT_EQ(doc().symbols().size(), 3u);
}

TEST_F(DiagramDropTest, LibraryDropRefusesWhatIsNotAList) {
  const int32_t point[2] = {-1, -1};
  // Pads the id to 10 digits and the type to 4, as the parser demands: an id of 12 becomes
  // 0000000012.
  const QByteArray good = QString("001;%1,03,%2").arg(task_, 10, 10, QChar('0')).arg(kTaskDef, 4, 10, QChar('0')).toLatin1();
  // In order: a count of two with one entry, letters in the id, no text, a header without entries,
  // and fields that are too short.
  const char* bad[] = {"002,0000000001,03,0011", "001;zzzzzzzzzz,03,0011", "", "001;", "1;1,1,1"};
  for (const char* list : bad) {
    EXPECT_NE(QXS_DgmDrop(dgm_, list, point), 0) << list;
    EXPECT_TRUE(doc().symbols().empty()) << list;
  }
  EXPECT_NE(QXS_DgmDrop(dgm_, nullptr, point), 0);
  // The list is the well-formed one, so only the unknown diagram handle can cause this refusal.
  EXPECT_NE(QXS_DgmDrop(dgm_ + 1000, good.constData(), point), 0) << "no such diagram";
  EXPECT_TRUE(doc().symbols().empty());
  // The point may be null, unlike the list: the drop returns 0 for success and places its one
  // symbol.
  EXPECT_EQ(QXS_DgmDrop(dgm_, good.constData(), nullptr), 0);
  EXPECT_EQ(doc().symbols().size(), 1u);
}

}  // namespace

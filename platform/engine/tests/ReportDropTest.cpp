// The apply run's switches of the services engine and the report drop of the engine library:
// the edit override lets the symbol calls change a diagram open read-only for exactly as long
// as it is on; a report dropped while the drop mode is on selects the symbols of what its
// query answers, and anything else selects nothing.
#include "platform/engine/diagram/DiagramDrop.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/engine/libs/qxdesign.h"

#include "platform/engine/tests/StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

// These numbers must match the type field of the drop strings; 697 also appears there as the
// literal 0697.
constexpr qint32 kObjectReport = 697, kRelationshipReport = 696, kComplexReport = 1323;

// The fixture builds one diagram with two task symbols and one event symbol, so a query by type
// and a query by name select different sets. The host is a member and therefore outlives the reset
// in TearDown.
class ReportDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Naming the file after the running test gives each test its own encyclopedia.
    auto ency = newEncyclopedia(QString("%1.qxe").arg(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ASSERT_TRUE(ency);
    state().setHost(&host_);
    ASSERT_TRUE(state().adoptEncyclopedia(std::move(ency)));
    Error err;
    dgm_ = state().createDiagram("Orders", kProcessDiagram, 0, &err);
    ASSERT_TRUE(dgm_) << text(err);
    const qint32 check = definition(kTaskDef, "Check order", {});
    const qint32 ship = definition(kTaskDef, "Ship order", {});
    const qint32 received = definition(kEventDef, "Order received", {});
    QList<qint32> made;
    // The new symbol ids come back in the order of the dropped entries, which the indexes below
    // rely on. They are ids of symbols, not of the definitions dropped.
    ASSERT_TRUE(dropOnDiagram(dgm_, {{check, 3, kTaskDef}, {received, 3, kEventDef}, {ship, 3, kTaskDef}}, kNoDropPoint,
                              &made, &err))
        << text(err);
    ASSERT_EQ(made.size(), 3);
    checkSymbol_ = made[0];
    eventSymbol_ = made[1];
    shipSymbol_ = made[2];
    ASSERT_TRUE(state().saveDiagram(dgm_, nullptr, &err)) << text(err);
    // The drop call takes no diagram handle; it works on the current diagram, so one has to be
    // set.
    state().setCurrentDiagram(dgm_);
    // Switched on last, so the journal covers the calls a test makes. TearDown turns it off and
    // empties it because it belongs to the shared engine state.
    state().journal().setEnabled(true);
  }
  void TearDown() override {
    state().journal().setEnabled(false);
    state().journal().clear();
    state().reset();
  }

  static EngineState& state() { return EngineState::instance(); }
  ModelStore& store() { return state().encyclopedia()->store(); }
  // Saves a new definition and returns its id. The checks are EXPECT because the ASSERT macros
  // return without a value and cannot be used in a function that returns one.
  qint32 definition(qint32 type, const QString& name, const QList<QPair<QString, QString>>& properties) {
    ItemRecord rec;
    Error err;
    EXPECT_TRUE(store().prepareNew(kDefinitionClass, type, name, &rec, &err)) << text(err);
    for (const auto& [property, value] : properties) rec.properties.set(property, value);
    EXPECT_TRUE(store().save(rec, &err)) << text(err);
    return rec.item.ddId;
  }
  // Builds a drop of one entry: a count, then the id padded to ten digits, the class 03 and the
  // type padded to four. Id 42 with type 697 gives 001;0000000042,03,0697. The prefix is four
  // characters long, which is what mid(4) removes in the cases below.
  static QByteArray dropString(qint32 id, qint32 type) {
    return QString("001;%1,03,%2").arg(id, 10, 10, QChar('0')).arg(type, 4, 10, QChar('0')).toLatin1();
  }
  // Returns a copy, so a caller can sort it without changing the diagram.
  QList<qint32> selection() { return state().diagram(dgm_)->selection; }

  RecordingEngineHost host_;
  ServicesEngine services_;
  qint32 dgm_ = 0, checkSymbol_ = 0, eventSymbol_ = 0, shipSymbol_ = 0;
};

TEST_F(ReportDropTest, EditOverrideOpensAReadOnlyDiagramForExactlyItsDuration) {
  // Set directly on the open diagram, so the same document is tried before, during and after the
  // override.
  state().diagram(dgm_)->viewOnly = true;
  auto rename = [&](const QString& name) {
    Error err;
    // The inner function assigns the name and returns true through the comma operator. A false
    // result therefore comes from change() refusing the edit, not from the edit itself.
    return DiagramOps::change(dgm_, checkSymbol_, [&](DiagramSymbol& s, Error*) { return s.record.item.name = name, true; },
                              &err);
  };
  EXPECT_FALSE(rename("Before")) << "read-only without the override";
  qint32 h = dgm_;
  EXPECT_EQ(services_.SetDiagramEditOverride(h, 1), IME_OK);
  EXPECT_TRUE(rename("During"));
  EXPECT_EQ(services_.SetDiagramEditOverride(h, 0), IME_OK);
  EXPECT_FALSE(rename("After"));
  // The refused third rename must leave the name from the second one in place.
  EXPECT_EQ(state().diagram(dgm_)->document.symbol(checkSymbol_)->record.item.name, "During");

  // An unknown handle is refused and changes nothing; the calls are journaled with their flag.
  qint32 bad = dgm_ + 1000;
  EXPECT_EQ(services_.SetDiagramEditOverride(bad, 1), IME_DIAGBADHANDLE);
  EXPECT_EQ(services_.SetDiagramDropMode(bad, 1), IME_DIAGBADHANDLE);
  QStringList journal;
  // Each entry is reduced to call, flag and result; argument 0 is the handle and argument 1 the
  // flag. A successful switch-on thus reads SetDiagramEditOverride 1 0. Filtering by prefix keeps
  // other journaled calls out of the comparison.
  for (const JournalEntry& e : state().journal().entries())
    if (e.call.startsWith("SetDiagram")) journal << QString("%1 %2 %3").arg(e.call).arg(e.arguments.value(1).toInt()).arg(e.result);
  // Refused calls are journaled too, with their error as the result.
  EXPECT_EQ(journal, (QStringList{"SetDiagramEditOverride 1 0", "SetDiagramEditOverride 0 0",
                                  QString("SetDiagramEditOverride 1 %1").arg(IME_DIAGBADHANDLE),
                                  QString("SetDiagramDropMode 1 %1").arg(IME_DIAGBADHANDLE)}));
}

TEST_F(ReportDropTest, AReportDroppedInDropModeSelectsTheSymbolsOfWhatItAnswers) {
  // Matches both tasks by type number, so the object report should select the check and ship
  // symbols but not the event.
  const QString tasks = QString("TABULAR 1 { SELECT \"Name\" WHERE \"Type Number\" = %1 }").arg(kTaskDef);
  const qint32 objectReport = definition(kObjectReport, "Tasks", {{"Query", tasks}});
  // A complex report keeps its query inside an XML element, so the query has to be taken out of
  // the definition before it can run.
  const qint32 complexReport = definition(
      kComplexReport, "Check only",
      {{"Query", "<QXReportDefinition><Query>TABULAR 1 { SELECT \"Name\" WHERE \"Name\" = \"Check order\" }</Query>"
                 "</QXReportDefinition>"}});
  const qint32 relReport = definition(kRelationshipReport, "Events", {{"Query", QString("TABULAR 1 { SELECT \"Name\" "
                                                                                        "WHERE \"Type Number\" = %1 }")
                                                                                    .arg(kEventDef)}});
  // This and the next two definitions cannot yield a usable query: one does not parse, one has no
  // query property and one names an unknown class.
  const qint32 broken = definition(kObjectReport, "Broken", {{"Query", "SELECT everything please"}});
  const qint32 empty = definition(kObjectReport, "Empty", {});
  const qint32 unknownClass = definition(kObjectReport, "Unknown", {{"Query", "TABULAR 1 { SELECT \"Name\" WHERE CLASS = Gadget }"}});
  // A valid query without matches. Unlike the refused ones it counts as a successful drop, so it
  // clears the selection.
  const qint32 nothing = definition(kObjectReport, "Nothing", {{"Query", "TABULAR 1 { SELECT \"Name\" WHERE \"Name\" = \"none\" }"}});

  const struct {
    const char* what;
    QByteArray drop;
    bool dropMode;
    // An expected list of just the ship symbol means that the drop was refused.
    QList<qint32> selected;  // what the drop leaves selected (the selection starts as the ship task)
  } cases[] = {
      {"object report", dropString(objectReport, kObjectReport), true, {checkSymbol_, shipSymbol_}},
      {"complex report definition", dropString(complexReport, kComplexReport), true, {checkSymbol_}},
      {"relationship report", dropString(relReport, kRelationshipReport), true, {eventSymbol_}},
      {"report that answers nothing", dropString(nothing, kObjectReport), true, {}},
      {"drop mode off", dropString(complexReport, kComplexReport), false, {shipSymbol_}},
      {"query outside the subset", dropString(broken, kObjectReport), true, {shipSymbol_}},
      {"report without a query", dropString(empty, kObjectReport), true, {shipSymbol_}},
      {"class the subset does not know", dropString(unknownClass, kObjectReport), true, {shipSymbol_}},
      {"type that is not the report's", dropString(objectReport, kComplexReport), true, {shipSymbol_}},
      {"not a report type", dropString(objectReport, kTaskDef), true, {shipSymbol_}},
      {"no such report", dropString(objectReport + 5000, kObjectReport), true, {shipSymbol_}},
      {"id 0", dropString(0, kObjectReport), true, {shipSymbol_}},
      {"two entries", "002," + dropString(objectReport, kObjectReport).mid(4) + "," +
                          dropString(objectReport, kObjectReport).mid(4), true, {shipSymbol_}},
      {"class 1", QString("001;%1,01,0697").arg(objectReport, 10, 10, QChar('0')).toLatin1(), true, {shipSymbol_}},
      {"short id", "001;4711,03,0697", true, {shipSymbol_}},
      {"trailing text", dropString(objectReport, kObjectReport) + ";x", true, {shipSymbol_}},
      {"empty", "", true, {shipSymbol_}},
  };
  for (const auto& c : cases) {
    // Every case starts from the same selection, so a leftover from the previous case cannot pass
    // for a result.
    DiagramOps::setSelection(dgm_, {shipSymbol_});
    qint32 h = dgm_;
    ASSERT_EQ(services_.SetDiagramDropMode(h, c.dropMode ? 1 : 0), IME_OK);
    const qint32 rc = DropFromBroswer508(c.drop.constData());
    services_.SetDiagramDropMode(h, 0);
    QList<qint32> got = selection(), want = c.selected;
    // Both lists are sorted because the order of the selected symbols does not matter here.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    // No successful case selects exactly the ship symbol. That lets the check below tell from the
    // selection alone whether the return code must be IME_OK or an error.
    EXPECT_EQ(got, want) << c.what;
    // A drop that selects answers 0; one that is refused leaves the selection as it was.
    if (got != QList<qint32>{shipSymbol_}) EXPECT_EQ(rc, IME_OK) << c.what;
    else EXPECT_NE(rc, IME_OK) << c.what;
  }
  EXPECT_NE(DropFromBroswer508(nullptr), IME_OK);

  // Without a current diagram nothing is selected.
  state().setCurrentDiagram(0);
  qint32 h = dgm_;
  // Drop mode is set by handle and so is on even without a current diagram. The refusal below is
  // therefore due to the missing current diagram.
  services_.SetDiagramDropMode(h, 1);
  DiagramOps::setSelection(dgm_, {shipSymbol_});
  // This is the drop of the first case, which selected two symbols while the diagram was current.
  EXPECT_NE(DropFromBroswer508(dropString(objectReport, kObjectReport).constData()), IME_OK);
  EXPECT_EQ(selection(), QList<qint32>{shipSymbol_});
}

}  // namespace

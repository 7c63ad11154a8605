// The modes diagrams are drawn in, the default style of a symbol type, and Verify and Assert
// relations on selected items, through the services engine and qxdesign over a copy of the
// sample, with a recording shell.
#include "platform/engine/imf/tests/ImfFixture.h"

#include "platform/engine/diagram/DiagramModes.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/imf/ModelChecks.h"
#include "platform/engine/params/ParamText.h"
#include "platform/win/Library.h"

using namespace qx::engine;
using namespace qx::engine::test;
using qx::com::byRef;

namespace {

// Drives diagram modes, symbol type styles, model checks and relation writing through two doors: a
// services object whose members are called by name, and exports of qxdesign.dll. The two report
// differently: the services members give 0 for success and an error number otherwise, while the
// exports give -1 for success and 0 otherwise. The tests change items of the sample, make the
// call, then compare the code with what the open documents, the store and the recorded output
// windows hold. The host's record has to be cleared before a call whose output is counted.
const char* const kServicesClass = "{B33C0B4F-DDB9-11D1-B9BA-006008183E0D}";
constexpr qint32 kPhysicalDataModel = 71;
// In a physical data model the first is drawn in Logical mode and the second in Physical mode, so
// the pair shows which mode is in force.
constexpr qint32 kEntitySymbol = 40, kTableSymbol = 45;

// The cast to F is unchecked, so the type written at each call must match the export's real
// signature.
template <class F>
F proc(const char* name) {
  auto p = reinterpret_cast<F>(qx::win::GetProcAddress(qx::win::LoadLibrary(QStringLiteral("qxdesign.dll")), name));
  EXPECT_NE(p, nullptr) << name;
  return p;
}

class ModesAndChecksTest : public EngineTest {
 protected:
  // The base set-up comes first because the services object works on the engine state it prepares.
  // A fatal failure here makes the test framework skip the test body.
  void SetUp() override {
    EngineTest::SetUp();
    services = qx::com::createObject(QLatin1String(kServicesClass));
    ASSERT_TRUE(services);
  }
  // Reverse order of the set-up: the services object is released before the engine state under it
  // is torn down.
  void TearDown() override {
    services.reset();
    EngineTest::TearDown();
  }

  qint32 servicesCall(const char* member, QVariantList args) { return qx::com::call(services, member, args).toInt(); }

  // The texts the engine showed in output windows since the last clear.
  QStringList outputs() const {
    QStringList texts;
    // The text is the second argument of the call; value(1) yields an empty text rather than
    // failing if there is none.
    for (const auto& c : host.calls())
      if (c.member == QLatin1String("ShowOutputWindow")) texts << c.arguments.value(1).toString();
    return texts;
  }

  // Reads the whole record and saves it back with one property changed, so the others keep their
  // values. An empty value is how the tests blank a property.
  void setProperty(qint32 id, const QString& name, const QString& value) {
    ItemRecord rec;
    ASSERT_TRUE(store().read(id, &rec));
    rec.properties.set(name, value);
    Error err;
    ASSERT_TRUE(store().save(rec, &err)) << err.message.toStdString();
  }
  // Reads the record from the store anew on each call, so it sees what an engine call has just
  // written.
  QString property(qint32 id, const QString& name) {
    ItemRecord rec;
    store().read(id, &rec);
    QString value;
    store().propertyValue(rec, name, &value);
    return value;
  }

  qx::com::Ptr<qx::com::Object> services;
};

TEST_F(ModesAndChecksTest, TheChosenModeChangesWhatIsDrawnAndIsKeptWithTheDiagram) {
  EngineState& st = EngineState::instance();
  const Metamodel& mm = st.encyclopedia()->metamodel();
  // List equality also fixes the order in which the modes are offered.
  EXPECT_EQ(DiagramModes::modes(mm, kPhysicalDataModel), QStringList({"Logical", "Physical"}));
  EXPECT_TRUE(DiagramModes::modes(mm, 70).isEmpty());

  Error err;
  const qint32 h = st.createDiagram(QStringLiteral("Warehouse"), kPhysicalDataModel, 0, &err);
  ASSERT_NE(h, 0) << err.message.toStdString();
  // A new diagram is in its type's default mode: tables are drawn, entities are not.
  EXPECT_EQ(DiagramModes::modeOf(mm, st.diagram(h)->document), "Physical");
  // Choosing a draw tool serves as the probe for what the mode allows: it succeeds only for a
  // symbol type that the current mode draws.
  EXPECT_TRUE(DiagramOps::setDrawTool(h, kTableSymbol, &err));
  EXPECT_FALSE(DiagramOps::setDrawTool(h, kEntitySymbol, &err));
  EXPECT_NE(DiagramOps::createSymbol(h, kTableSymbol, QStringLiteral("T_STOCK"), QRect(), &err), 0);

  // The shell's choice reaches the diagram; a choice the type does not have, or a type that is
  // not the diagram's, changes nothing.
  QString chosen;
  // Captures the variable by reference, so each round of the loop changes the shell's answer
  // without registering it again.
  host.answer(QStringLiteral("GetSelectedModeText"), [&](QVariantList&) { return QVariant(chosen); });
  const struct {
    const char* mode;
    // The diagram type passed with the call, which must be the diagram's own: 70 is refused even
    // with a mode name that would otherwise do.
    qint32 type, rc;
    const char* modeAfter;
  } cases[] = {{"Conceptual", kPhysicalDataModel, 191, "Physical"},
               {"Logical", 70, 191, "Physical"},
               {"logical", kPhysicalDataModel, 0, "Logical"},
               {"Logical", kPhysicalDataModel, 0, "Logical"}};
  // The refusals run first, while the mode is still Physical, so a change made by mistake would
  // show. "logical" is then accepted whatever its case and kept in the metamodel's spelling, and
  // choosing the current mode again still succeeds.
  for (const auto& c : cases) {
    chosen = QLatin1String(c.mode);
    EXPECT_EQ(servicesCall("DiagramModeChanged", {h, c.type}), c.rc) << c.mode;
    EXPECT_EQ(DiagramModes::modeOf(mm, st.diagram(h)->document), QLatin1String(c.modeAfter)) << c.mode;
  }
  // A handle that names no open diagram has a code of its own, apart from the 191 for a bad
  // choice.
  EXPECT_EQ(servicesCall("DiagramModeChanged", {987654, kPhysicalDataModel}), 27);
  EXPECT_TRUE(DiagramOps::setDrawTool(h, kEntitySymbol, &err));
  EXPECT_FALSE(DiagramOps::setDrawTool(h, kTableSymbol, &err));
  EXPECT_TRUE(st.diagram(h)->document.isDirty());

  // Saved, closed and opened again: still in the mode chosen.
  qint32 id = 0;
  // The save hands back the item id, which is needed because the handle ends with the close and
  // reopening goes by id.
  ASSERT_TRUE(st.saveDiagram(h, &id, &err)) << err.message.toStdString();
  ASSERT_TRUE(st.closeDiagram(h, &err));
  const qint32 again = st.openDiagram(id, false, 0, &err);
  ASSERT_NE(again, 0);
  EXPECT_EQ(DiagramModes::modeOf(mm, st.diagram(again)->document), "Logical");
  // The mode survives as a property of the diagram's record, not as state of the open window.
  EXPECT_EQ(st.diagram(again)->document.record().properties.value(QStringLiteral("Model Mode")), "Logical");
}

TEST_F(ModesAndChecksTest, ATypeStyleIsTakenByTheSymbolsMadeAfterIt) {
  EngineState& st = EngineState::instance();
  Error err;
  const qint32 h = st.createDiagram(QStringLiteral("Styled"), kPhysicalDataModel, 0, &err);
  ASSERT_NE(h, 0);
  // Drawn before the style is set, to show later that existing symbols are not restyled.
  const qint32 before = DiagramOps::createSymbol(h, kTableSymbol, QStringLiteral("T_BEFORE"), QRect(), &err);
  QString style;
  ParamText::set(QStringLiteral("FontName"), QStringLiteral("Courier"), &style);
  ParamText::set(QStringLiteral("FontHeight"), QStringLiteral("14"), &style);
  ParamText::set(QStringLiteral("FontBold"), QStringLiteral("TRUE"), &style);
  ParamText::set(QStringLiteral("TextStyle"), QStringLiteral("Left"), &style);
  QString badHeight;
  ParamText::set(QStringLiteral("FontName"), QStringLiteral("Courier"), &badHeight);
  // The font name is good, so the zero height alone is the cause of the refusal.
  ParamText::set(QStringLiteral("FontHeight"), QStringLiteral("0"), &badHeight);

  // A value no case expects, so the code must really be written to the by-reference argument as
  // well as returned.
  QVariant rc = -5;
  const struct {
    qint32 type;
    QString text;
    qint32 rc;
  } cases[] = {{9999, style, 191}, {kTableSymbol, badHeight, 191}, {kTableSymbol, style, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(qx::com::call(services, "SetSymbolTypeStyle", {c.type, c.text, byRef(rc)}).toInt(), c.rc) << c.type;
    EXPECT_EQ(rc.toInt(), c.rc) << c.type;
  }
  const qint32 after = DiagramOps::createSymbol(h, kTableSymbol, QStringLiteral("T_AFTER"), QRect(), &err);
  const qint32 other = DiagramOps::createSymbol(h, 11, QString(), QRect(), &err);
  const DiagramDocument& doc = st.diagram(h)->document;
  EXPECT_EQ(doc.symbol(after)->data.allFont.face, "Courier");
  // The font height is stored at ten times the value given: 14 becomes 140.
  EXPECT_EQ(doc.symbol(after)->data.allFont.height, 140);
  // This flag bit comes from FontBold being TRUE.
  EXPECT_TRUE(doc.symbol(after)->data.allFont.flags & 2);
  // The mask keeps the low three bits, where Left gives 1, so other bits of the style do not
  // disturb the comparison.
  EXPECT_EQ(doc.symbol(after)->data.textStyle & 7, 1);
  // Symbols drawn before, and symbols of other types, keep their look.
  EXPECT_NE(doc.symbol(before)->data.allFont.face, "Courier");
  EXPECT_NE(doc.symbol(other)->data.allFont.face, "Courier");
  // Kept in the encyclopedia: another diagram opened later draws its tables so too.
  const qint32 second = st.createDiagram(QStringLiteral("Styled Too"), kPhysicalDataModel, 0, &err);
  const qint32 table = DiagramOps::createSymbol(second, kTableSymbol, QStringLiteral("T_NEXT"), QRect(), &err);
  EXPECT_EQ(st.diagram(second)->document.symbol(table)->data.allFont.face, "Courier");
}

TEST_F(ModesAndChecksTest, VerifyListsWhatAnItemLacks) {
  // The id list carries no count: a 0 ends it, so every list passed must have one. {shop,
  // customer, model, 0} counts as three items.
  auto verify = proc<int16_t (*)(int16_t, const int32_t*)>("VerifyEncySelectedItems");
  const qint32 erp = idOf(kDefinitionClass, QStringLiteral("ERP"));
  const qint32 shop = idOf(kDefinitionClass, QStringLiteral("Web Shop"));
  const qint32 customer = idOf(kDefinitionClass, QStringLiteral("Customer"));
  const qint32 model = idOf(kDiagramClass, QStringLiteral("Sales Data Model"));
  ASSERT_TRUE(erp && shop && customer && model);
  // Owner is a required property, so it has to be filled before the run that expects nothing to
  // report.
  setProperty(shop, QStringLiteral("Owner"), QStringLiteral("Sales"));
  setProperty(erp, QStringLiteral("Owner"), QStringLiteral("Finance"));

  // Items that hold what they must: success, and the window says so.
  std::vector<int32_t> ids{shop, customer, model, 0};
  host.clear();
  EXPECT_EQ(verify(1, ids.data()), -1) << outputs().join("\n").toStdString();
  ASSERT_EQ(outputs().size(), 1);
  EXPECT_TRUE(outputs()[0].contains("3 item(s) checked, nothing to report")) << outputs()[0].toStdString();

  // A required property left empty, a reference to nothing, a symbol without its definition
  // and an id that names no item: each listed.
  setProperty(erp, QStringLiteral("Owner"), QString());
  // One name that exists and one that does not, to show that each name in the list is checked on
  // its own.
  setProperty(erp, QStringLiteral("Hosted On"), QStringLiteral("Application Server, Nowhere Server"));
  // value(0) gives 0 when the definition has no symbol, which the next check catches before a
  // relation is deleted with it.
  const qint32 customerSymbol = store().related(kRelDefines, customer).value(0);
  ASSERT_NE(customerSymbol, 0);
  // The same link is found from the definition's side with kRelDefines and removed from the
  // symbol's side with kRelDefinedBy.
  ASSERT_TRUE(store().deleteRelation(kRelDefinedBy, customerSymbol, customer));
  ids = {erp, model, 99999999, 0};
  host.clear();
  EXPECT_EQ(verify(0, ids.data()), 0);
  ASSERT_EQ(outputs().size(), 1);
  const QString text = outputs()[0];
  // The four problems are two on ERP (its owner and its host), one on the diagram's symbol and one
  // for the unknown id. That id still counts among the three items checked.
  for (const char* expected : {"3 item(s) checked, 4 problem(s) found", "\"ERP\"", "the required property \"Owner\" is empty",
                               "\"Hosted On\" names \"Nowhere Server\", which is no Server",
                               "has no Entity behind it", "Item 99999999 does not exist"})
    EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
  // The comma matters: it would appear only if the whole property text were quoted instead of the
  // one name that is missing.
  EXPECT_FALSE(text.contains("Application Server,")) << text.toStdString();
}

// The whole encyclopedia's check (read in bulk) finds what the check of the items finds; its
// repairs mend what they can and are taken back one by one.
TEST_F(ModesAndChecksTest, TheEncyclopediasCheckFindsWhatVerifyFindsAndItsRepairsAreTakenBack) {
  Encyclopedia& e = *EngineState::instance().encyclopedia();
  const qint32 erp = idOf(kDefinitionClass, QStringLiteral("ERP"));
  const qint32 customer = idOf(kDefinitionClass, QStringLiteral("Customer"));
  const qint32 model = idOf(kDiagramClass, QStringLiteral("Sales Data Model"));
  ASSERT_TRUE(erp && customer && model);
  setProperty(erp, QStringLiteral("Owner"), QString());
  setProperty(erp, QStringLiteral("Hosted On"), QStringLiteral("Application Server, Nowhere Server"));
  const qint32 customerSymbol = store().related(kRelDefines, customer).value(0);
  ASSERT_NE(customerSymbol, 0);
  ASSERT_TRUE(store().deleteRelation(kRelDefinedBy, customerSymbol, customer));

  const auto texts = [](const QList<ModelFinding>& found) {
    QStringList out;
    for (const ModelFinding& f : found) out << f.text;
    return out;
  };
  // Three findings: the empty owner and the unknown host on ERP, and the symbol without its
  // definition on the diagram.
  const QStringList items = texts(checkItems(e, {erp, model}));
  ASSERT_EQ(items.size(), 3) << items.join('\n').toStdString();
  QList<ModelFinding> all;
  Error err;
  ASSERT_TRUE(checkEncyclopedia(e, &all, &err)) << err.message.toStdString();
  // Only containment is required, since the check of everything may also report on items this test
  // never touched.
  for (const QString& t : items) EXPECT_TRUE(texts(all).contains(t)) << t.toStdString() << "\n" << texts(all).join('\n').toStdString();

  QList<ModelRepair> repairs;
  // Findings on other items are left out, so nothing else in the sample is altered. as_const keeps
  // the loop from detaching the Qt list.
  for (const ModelFinding& f : std::as_const(all))
    if ((f.itemId == erp || f.itemId == model) && !f.repair.isEmpty()) repairs << ModelRepair{f};
  // Of the three findings, the empty required property offers no repair, as no value can be
  // derived for it.
  ASSERT_EQ(repairs.size(), 2) << "the reference to nothing and the symbol without its definition";
  // Iterates by reference because the same repair objects are handed to undoRepair below; copies
  // would lose whatever applying records in them.
  for (ModelRepair& r : repairs) ASSERT_TRUE(applyRepair(e, &r, &err)) << err.message.toStdString();
  // The repair drops only the name that leads nowhere and keeps the valid one.
  EXPECT_EQ(property(erp, QStringLiteral("Hosted On")), QStringLiteral("Application Server"));
  EXPECT_EQ(store().related(kRelDefinedBy, customerSymbol), QList<qint32>{customer});
  EXPECT_EQ(checkItems(e, {erp, model}).size(), 1) << "only the empty required property is left";

  for (ModelRepair& r : repairs) ASSERT_TRUE(undoRepair(e, &r, &err)) << err.message.toStdString();
  // Equality of the full lists shows that undoing brings back the same findings in the same order.
  EXPECT_EQ(texts(checkItems(e, {erp, model})), items);
}

TEST_F(ModesAndChecksTest, AssertRelationsWritesWhatTheLinesImply) {
  auto assertRelations = proc<int16_t (*)(const int32_t*)>("AssertRelsForSelectedItems");
  const qint32 erp = idOf(kDefinitionClass, QStringLiteral("ERP"));
  const qint32 flow = idOf(kDefinitionClass, QStringLiteral("Web Shop to ERP"));
  const qint32 platform = idOf(kDiagramClass, QStringLiteral("Order Platform"));
  ASSERT_TRUE(erp && flow && platform);
  // The ERP's host and the flow's target are drawn on the diagram but not written down.
  setProperty(erp, QStringLiteral("Hosted On"), QString());
  setProperty(flow, QStringLiteral("Target"), QString());

  // Only the diagram's id is passed, yet the properties written belong to definitions drawn on it.
  std::vector<int32_t> ids{platform, 0};
  host.clear();
  EXPECT_EQ(assertRelations(ids.data()), -1);
  ASSERT_EQ(outputs().size(), 1);
  // One relation for the ERP's host and one for the flow's target.
  EXPECT_TRUE(outputs()[0].contains("2 relation(s) written")) << outputs()[0].toStdString();
  EXPECT_EQ(property(erp, QStringLiteral("Hosted On")), "Application Server");
  EXPECT_EQ(property(flow, QStringLiteral("Target")), "ERP");

  // Asserted again: nothing more to write, nothing written twice.
  host.clear();
  // Having nothing left to write still counts as success.
  EXPECT_EQ(assertRelations(ids.data()), -1);
  ASSERT_EQ(outputs().size(), 1);
  EXPECT_TRUE(outputs()[0].contains("0 relation(s) written")) << outputs()[0].toStdString();
  // A repeated write would show here as the server's name listed twice.
  EXPECT_EQ(property(erp, QStringLiteral("Hosted On")), "Application Server");

  ids = {88888888, 0};
  // An id that names no item makes the call answer 0.
  EXPECT_EQ(assertRelations(ids.data()), 0);
}

}  // namespace

// MetaRepresents and the relation, depiction and restriction members of MetaItem against a
// scripted qxdesign binding, which also answers the items' IQXImf objects.
#include "main/metamodel/tests/MetamodelFixture.h"

#include "main/metamodel/ConnectionRules.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaProperty.h"
#include "main/metamodel/MetaRepresents.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXCollection.h"
#include "main/objectmodel/tests/StandInDiagramWrappers.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

#include <cstring>

namespace qx::main::test {
namespace {

using qx::com::Ptr;

// Representation walks, line flags and restrictions per symbol type; every call recorded.
class RuleDesign : public ScriptedQxdesign {
 public:
  // A symbol type with no entry reads as 0 or as an empty list, so unless a test scripts it, it is
  // non-representational, no line, and represents nothing.
  QMap<qint32, qint32> kind;                         // symbol type -> representational type
  QMap<qint32, QList<qint32>> definitions;           // symbol type -> represented definition types
  QMap<qint32, QList<QPair<qint32, qint32>>> implicit;  // symbol type -> (definition type, index)
  QMap<qint32, qint16> lines;
  qint32 sizeRc = 0;
  qint16 resizeAllowed = 0;
  QByteArray hostRef;  // copied as it stands (no NUL added)
  QMap<qint32, QList<QPair<qint32, qint32>>> tuples;  // symbol type -> (from, to)
  // Negative keys hold definition types: -3 is definition type 3, so both detail calls share this
  // map. A row needs all five strings, the first being the definition type written as text.
  QMap<qint32, QList<QStringList>> details;            // type -> [definition type, 4 names]

  qint32 FirstSymbolRepresentsExplicitRelationConnTuple(qint32 s, qint32* it, qint32* from, qint32* to) override {
    calls << QStringLiteral("FirstTuple %1").arg(s);
    return tupleAt(s, 0, it, from, to);
  }
  // Not recorded, so counting "FirstTuple" entries counts the walks begun. The iterator is the
  // zero-based place of the tuple just read.
  qint32 NextSymbolRepresentsExplicitRelationConnTuple(qint32 s, qint32 it, qint32* next, qint32* from,
                                                       qint32* to) override {
    return tupleAt(s, it + 1, next, from, to);
  }
  // The return of 1 past the last row ends the caller's walk, and that refused call is recorded
  // too: two rows leave three entries.
  qint32 GetMetaDataSymbolRepresentsExplicitDetail(qint32 s, qint32 index, qint16* d, char* a, char* b, char* c,
                                                   char* e) override {
    calls << QStringLiteral("SymDetail %1 %2").arg(s).arg(index);
    if (index >= details.value(s).size()) return 1;
    *d = static_cast<qint16>(details.value(s)[index][0].toInt());
    return fill(details.value(s)[index], a, b, c, e);
  }
  qint32 GetMetaDataDefinitionRepresentsExplicitDetail(qint32 t, qint32 index, char* a, char* b, char* c,
                                                       char* e) override {
    calls << QStringLiteral("DefDetail %1 %2").arg(t).arg(index);
    if (index >= details.value(-t).size()) return 1;
    return fill(details.value(-t)[index], a, b, c, e);
  }
  qint16 DefinitionExplicitRelationHasConnects(qint32 t) override { return t == 3 ? 1 : 0; }

  qint32 SymbolRepresentsRepConType(qint32 s) override {
    calls << QStringLiteral("RepCon %1").arg(s);
    return kind.value(s);
  }
  qint32 FirstSymbolRepresentsDefinition(qint32 s) override {
    calls << QStringLiteral("FirstDef %1").arg(s);
    return definitions.value(s).value(0, -1);
  }
  // The place is found by value, so the types of a list must be distinct: with {1, 1} the walk
  // would not end. In {1, 4, 2}, 4 gives 2 and 2 gives -1.
  qint32 NextSymbolRepresentsDefinition(qint32 s, qint32 previous) override {
    const QList<qint32> list = definitions.value(s);
    const qsizetype at = list.indexOf(previous);
    return at < 0 ? -1 : list.value(at + 1, -1);
  }
  qint32 FirstSymbolRepresentsImplicitRelation(qint32 s, qint32* d, qint32* i) override {
    return implicitAt(s, 0, d, i);
  }
  // Goes on one place after the previous pair, found by value. An unknown pair gives -1 + 1 = 0
  // and starts again at the first; a repeated pair would keep the walk from ending.
  qint32 NextSymbolRepresentsImplicitRelation(qint32 s, qint32 pd, qint32 pi, qint32* d, qint32* i) override {
    return implicitAt(s, implicit.value(s).indexOf(qMakePair(pd, pi)) + 1, d, i);
  }
  qint16 bEntTypeIsLine(qint32 s) override {
    calls << QStringLiteral("IsLine %1").arg(s);
    return lines.value(s);
  }
  qint32 GetMetaDataSizeRestrictResizeAllowed(qint32, qint16* allowed) override {
    *allowed = resizeAllowed;
    return sizeRc;
  }
  // The rest of the caller's buffer is left untouched, so what stood there before shows through
  // when hostRef is short and has no NUL.
  void GetMetaDataPortHostRefProp(qint32, char* buffer, qint32 size) override {
    std::memcpy(buffer, hostRef.constData(), std::min<qsizetype>(size, hostRef.size()));
  }

 private:
  // The iterator tells the end: past the list it is -1 and both types are 0, while the return code
  // stays 0. With two tuples, place 2 is the first to give -1.
  qint32 tupleAt(qint32 s, qint32 at, qint32* it, qint32* from, qint32* to) {
    const auto list = tuples.value(s);
    *it = at < list.size() ? at : -1;
    *from = list.value(at).first;
    *to = list.value(at).second;
    return 0;
  }
  // Writes the four names without a closing NUL, and an empty name copies no bytes, so the caller
  // must have prepared its buffers. No size is passed; they have to be long enough.
  static qint32 fill(const QStringList& r, char* a, char* b, char* c, char* e) {
    char* buffers[] = {a, b, c, e};
    for (int i = 0; i < 4; ++i) std::memcpy(buffers[i], r[i + 1].toLatin1().constData(), r[i + 1].size());
    return 0;
  }
  qint32 implicitAt(qint32 s, qsizetype at, qint32* d, qint32* i) {
    const auto pair = implicit.value(s).value(at, qMakePair(-1, -1));
    *d = pair.first;
    *i = pair.second;
    return 0;
  }
};

// Tests may change rules after SetUp, since the scripted engine calls use this same object. In
// item(), class 1 holds diagram types, 2 symbol types and 3 definition types. Items keep some
// answers, so a later change can need another type number or a new model to show.
class MetaRepresentsTest : public MetamodelTest {
 protected:
  void SetUp() override {
    MetamodelTest::SetUp();
    rules = std::make_shared<RuleDesign>();
    setQxdesignCalls(rules);
    // Gives definition type 1 the properties Name, index 0, and Owner, index 1. The script is
    // edited before scriptEngines() and the model is made last; later edits of the script repeat
    // this order.
    script.properties[QStringLiteral("3:1")] = {{QStringLiteral("Name")}, {QStringLiteral("Owner")}};
    scriptEngines();
    model = newModel();
  }
  Ptr<MetaItem> item(qint32 c, qint32 t) { return model->metaClass(c)->metaItem(t); }
  Ptr<MetaItem> def(qint32 t) { return item(3, t); }

  std::shared_ptr<RuleDesign> rules;
  Ptr<MetaModel> model;
};

QList<QObject*> objectsOf(const Ptr<QXCollection>& collection) {
  QList<QObject*> list;
  for (qint32 i = 1; i <= collection->Count(); ++i) list << qx::com::toObjectRef(collection->Item(i)).get();
  return list;
}

// Property numbers in expected count from 1 while the index in implicit counts from 0: the
// implicit pair (1, 1) is expected as (1, 2).
struct KindCase {
  const char* name;
  qint32 kind;
  QList<qint32> definitions;
  QList<QPair<qint32, qint32>> implicit;
  qint32 symbolDefinitionType;  // the IMF's answer for a non-representational type
  QList<QPair<qint32, qint32>> expected;  // (definition type, property number or 0 for the type)
};

TEST_F(MetaRepresentsTest, MetaObjectsForEachRepresentationalKind) {
  const KindCase cases[] = {
      {"node", 1, {1, 4, 2}, {}, 0, {{1, 0}, {4, 0}, {2, 0}}},
      {"explicit", 2, {3}, {}, 0, {{3, 0}}},
      {"implicit", 3, {}, {{1, 1}, {1, 0}}, 0, {{1, 2}, {1, 1}}},
      {"non-representational", 0, {}, {}, 4, {{4, 0}}},
      {"non-representational of no type", 0, {}, {}, 0, {}},
      {"definition type 0 gives no object", 1, {0, 2}, {}, 0, {{2, 0}}},
      {"unknown kind", 7, {1}, {}, 0, {}},
  };
  qint32 symbol = 0;
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    ++symbol;
    // An item keeps its MetaRepresents, so a symbol type serves one case per model. The sixth case
    // starts again at type 1 with a new model; the comma puts both assignments under the if.
    if (symbol > 5) symbol = 1, model = newModel();
    rules->kind[symbol] = c.kind;
    rules->definitions[symbol] = c.definitions;
    rules->implicit[symbol] = c.implicit;
    // The answer stays installed after this pass, but c refers to an element of cases, which lasts
    // as long as the test.
    imf->answer("QXGetMetaDataSymbolDefinitionType", [&c](QVariantList& a) { a[1] = c.symbolDefinitionType; return 0; });
    Ptr<MetaRepresents> represents = item(2, symbol)->Represents();
    ASSERT_TRUE(represents);
    EXPECT_EQ(represents.get(), item(2, symbol)->Represents().get()) << "kept by the item";
    EXPECT_EQ(represents->RepresentationalType(), c.kind);
    QList<QObject*> expected;
    for (const auto& [d, p] : c.expected)
      expected << (p == 0 ? static_cast<QObject*>(def(d).get())
                          : qx::com::toObjectRef(def(d)->MetaProperties()->Item(p)).get());
    const Ptr<QXCollection> first = represents->MetaObjects();
    const Ptr<QXCollection> second = represents->MetaObjects();
    EXPECT_NE(first.get(), second.get()) << "a fresh collection on every read";
    EXPECT_EQ(objectsOf(first), expected);
    EXPECT_EQ(objectsOf(second), expected);
  }
  EXPECT_FALSE(def(1)->Represents()) << "only symbol types represent";
  EXPECT_FALSE(item(1, 1)->Represents());
}

TEST_F(MetaRepresentsTest, AnErrorIsSwallowedOnTheFirstReadAndRaisedLater) {
  rules->kind[1] = 1;
  rules->definitions[1] = {2, 99, 1};  // 99 is no definition type
  Ptr<MetaRepresents> represents = item(2, 1)->Represents();
  // The types come in the order 2, 99, 1. The first read hides the failure on 99 and gives what
  // came before it, so type 1 is absent; the second read raises without beginning a new walk.
  EXPECT_EQ(objectsOf(represents->MetaObjects()), QList<QObject*>{def(2).get()});
  EXPECT_THROW(represents->MetaObjects(), qx::com::ComError);
  EXPECT_EQ(rules->calls.count(QStringLiteral("FirstDef 1")), 1) << "the list is not filled again";
}

TEST_F(MetaRepresentsTest, RepresentsXml) {
  rules->kind[1] = 1;
  rules->definitions[1] = {1};
  EXPECT_EQ(item(2, 1)->Represents()->GetRepresentsXML(),
            QStringLiteral("<Represents RepresentationalType=\"1\" RepresentationalName=\"Node\">\r\n<MetaItems>\r\n"
                           "<MetaItem TypeName=\"Entity\" TypeNumber=\"1\" />\r\n\r\n</MetaItems>\r\n</Represents>\r\n"));
  rules->kind[2] = 3;
  // The index is zero-based, so 1 names Owner. A type listed for one of its properties is written
  // with a start and an end tag, a type listed for itself as an empty element.
  rules->implicit[2] = {{1, 1}};
  EXPECT_EQ(item(2, 2)->Represents()->GetRepresentsXML(),
            QStringLiteral("<Represents RepresentationalType=\"3\" RepresentationalName=\"Implicit Relationship\">\r\n"
                           "<MetaItems>\r\n<MetaItem  TypeName=\"Entity\" TypeNumber=\"1\" >\r\n<MetaProperties>\r\n"
                           "<MetaProperty Name=\"Owner\" >\r\n</MetaProperty>\r\n</MetaProperties>\r\n</MetaItem>\r\n"
                           "\r\n</MetaItems>\r\n</Represents>\r\n"));
  rules->kind[3] = 1;
  EXPECT_EQ(item(2, 3)->Represents()->GetRepresentsXML(), QString()) << "empty MetaObjects";
}

TEST_F(MetaRepresentsTest, LineFlagIsAskedOnceAndOnlyOfSymbolTypes) {
  rules->lines[2] = 1;
  EXPECT_TRUE(item(2, 2)->IsLineSym());
  EXPECT_TRUE(item(2, 2)->IsLineSym());
  EXPECT_FALSE(item(2, 1)->IsLineSym());
  EXPECT_FALSE(def(1)->IsLineSym());
  EXPECT_FALSE(def(1)->DepictsLikeType(2));
  EXPECT_EQ(def(1)->DepictLikeTypeNumber(), 0);
  EXPECT_EQ(rules->calls.filter(QStringLiteral("IsLine")), (QStringList{"IsLine 2", "IsLine 1"}));
  EXPECT_TRUE(rules->itemInformationCalls.isEmpty());
}

TEST_F(MetaRepresentsTest, DepictLikeTypeIsCachedAfterSuccessOnly) {
  // The key is the information number; the entry holds a return code and a text. Code 5 makes the
  // first read raise.
  rules->itemInformation[2] = {5, QStringLiteral("")};
  rules->itemInformation[14] = {0, QStringLiteral(" 7.5x")};
  Ptr<MetaItem> symbol = item(2, 3);
  EXPECT_THROW(symbol->DepictLikeTypeNumber(), qx::com::ComError);
  rules->itemInformation[2] = {0, QStringLiteral("12")};
  EXPECT_EQ(symbol->DepictLikeTypeNumber(), 12);
  EXPECT_EQ(symbol->DepictLikeTypeNumber(false), 12);
  // True reads information 14 and keeps it apart from the value for false. The leading number of "
  // 7.5x" is 7.5, which becomes 8; the trailing x is ignored.
  EXPECT_EQ(symbol->DepictLikeTypeNumber(true), 8) << "attribute 14, rounded half to even";
  EXPECT_EQ(symbol->DepictLikeTypeNumber(true), 8);
  // An entry begins with class and type, and its fourth number is the information asked for.
  // Number 2 appears twice, for the failed read and the retry, and 14 once.
  EXPECT_EQ(rules->itemInformationCalls, (QStringList{"2 3 0 2 12", "2 3 0 2 12", "2 3 0 14 12"}));

  rules->itemInformation[2] = {0, QStringLiteral("40000")};
  try {
    // 40000 is above 32767, the top of a 16-bit integer. Type 4 is used because type 3 already
    // keeps an answer and would not ask again.
    item(2, 4)->DepictLikeTypeNumber();
    ADD_FAILURE() << "no overflow";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), 6);
  }
}

TEST_F(MetaRepresentsTest, EdgesAnswerCapitalTOnly) {
  const struct {
    qint32 rc;
    const char* text;
    bool expected;
  } cases[] = {{0, "T", true}, {0, "t", false}, {0, "TRUE", false}, {1, "T", false}, {0, "", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The same items are asked in each pass while the answer changes, so the edge members must not
    // keep their result. A failing code gives false even with "T" and raises nothing.
    rules->itemInformation[9] = {c.rc, QString::fromLatin1(c.text)};
    rules->itemInformation[10] = {c.rc, QString::fromLatin1(c.text)};
    EXPECT_EQ(def(2)->PosRestrictInsideEdge(), c.expected);
    EXPECT_EQ(item(2, 1)->PosRestrictOutsideEdge(), c.expected);
  }
  EXPECT_TRUE(rules->itemInformationCalls.contains(QStringLiteral("3 2 0 9 2")));
  EXPECT_TRUE(rules->itemInformationCalls.contains(QStringLiteral("2 1 0 10 2")));
}

TEST_F(MetaRepresentsTest, SizeRestrictionPairAndHostReference) {
  const struct {
    qint32 rc;
    qint16 allowed;
    // The first result follows the return code alone and the second the flag alone: code 3 with
    // flag -1 is unspecified, yet resizing is allowed.
    bool specified, resize;
  } cases[] = {{0, 1, true, true}, {0, 0, true, false}, {3, -1, false, true}, {3, 0, false, false}};
  for (const auto& c : cases) {
    rules->sizeRc = c.rc;
    rules->resizeAllowed = c.allowed;
    EXPECT_EQ(item(2, 1)->SizeRestrictSpecified(), c.specified) << c.rc << " " << c.allowed;
    EXPECT_EQ(item(2, 1)->SizeRestrictResizeAllowed(), c.resize) << c.rc << " " << c.allowed;
  }
  // The length is given because the text has a NUL inside; without it the array would stop after
  // Owner and the cut would go untested.
  rules->hostRef = QByteArray("Owner\0junk", 10);
  EXPECT_EQ(item(2, 1)->HostRefProp(), QStringLiteral("Owner"));
  // Nothing is copied now, so the result is the buffer as the caller prepared it, 255 spaces,
  // untrimmed.
  rules->hostRef.clear();
  EXPECT_EQ(item(2, 1)->HostRefProp(), QString(255, QLatin1Char(' '))) << "no NUL: the whole buffer";
}

TEST_F(MetaRepresentsTest, ValidConnectionsHandsBackWhatTheEngineWrote) {
  // Arguments 0 and 1 are the symbol type and the rule index; 2 to 5 are handed back. Type 3 with
  // index 2 gives 302, and adding 1 to the incoming 41 shows that this argument also travels in.
  services->answer("ValidConnections", [](QVariantList& a) {
    a[2] = a[0].toInt() * 100 + a[1].toInt();
    a[3] = 7;
    a[4] = a[4].toInt() + 1;
    a[5] = 24;
    return 0;
  });
  qint32 t1 = 0, t2 = 0, t3 = 41, when = 1;
  EXPECT_EQ(item(2, 3)->ValidConnections(2, t1, t2, t3, when), 0);
  EXPECT_EQ((QList<qint32>{t1, t2, t3, when}), (QList<qint32>{302, 7, 42, 24}));
  services->answer("ValidConnections", 1);
  EXPECT_EQ(item(2, 3)->ValidConnections(3, t1, t2, t3, when), 1);
}

TEST_F(MetaRepresentsTest, XmlAttributeTexts) {
  // The list counts from 0, so entry 3 renames definition type 4, and the ampersand tests the
  // escaping. The fixture's model was made with the old name, hence the new one below.
  script.types[3][3] = QStringLiteral("R&D");
  script.supported[3][0] = QStringLiteral("R&D");
  scriptEngines();
  rules->subTypes[QStringLiteral("3:2")] = {1, 4};
  rules->parents[2] = {4, 1};
  model = newModel();
  EXPECT_EQ(def(1)->GetInstantiableXMLAttr(), QStringLiteral(" Instantiable=\"TRUE\" "));
  EXPECT_EQ(def(2)->GetAddressableXMLAttr(), QStringLiteral(" Addressable=\"FALSE\" "));
  EXPECT_EQ(item(2, 1)->GetInstantiableXMLAttr(), QString());
  EXPECT_EQ(def(2)->GetSuperTypeOfXMLAttrs(),
            QStringLiteral("SuperTypeOfNames=\"Entity,R&amp;D\" SuperTypeOfTypes=\"1,4\" "));
  EXPECT_EQ(def(3)->GetSubTypeOfXMLAttrs(), QStringLiteral("SubTypeOfNames=\"\" SubTypeOfTypes=\"\" "));
  // With parents {4, 1} the text starts with singular attributes for the first parent, 4; without
  // parents only the empty plural ones are written.
  EXPECT_TRUE(def(2)->GetSubTypeOfXMLAttrs().startsWith(QStringLiteral("SubTypeOfName=\"R&amp;D\" SubTypeOfType=\"4\" ")));
}

TEST_F(MetaRepresentsTest, ConnectionTuplesAreBuiltOnceAndHandedOutByReference) {
  rules->tuples[2] = {{1, 2}, {1, 5}};
  const QVariant tuples = qx::com::toVariant(item(2, 2)->explicitRelConnectionTuples());
  ASSERT_EQ(qx::com::get(tuples, "Count").toInt(), 2);
  const QVariant second = qx::com::call(tuples, "Item", {2});
  EXPECT_EQ(qx::com::get(second, "FromType").toInt(), 1);
  EXPECT_EQ(qx::com::get(second, "ToType").toInt(), 5);
  qx::com::call(tuples, "Remove", {1});
  const QVariant again = qx::com::toVariant(item(2, 2)->explicitRelConnectionTuples());
  EXPECT_EQ(qx::com::get(again, "Count").toInt(), 1) << "the client's removal stays";
  EXPECT_EQ(rules->calls.count(QStringLiteral("FirstTuple 2")), 1);
  // A symbol type without tuples still gives an object, with Count 0, whereas definition and
  // diagram types answer Nothing.
  EXPECT_EQ(qx::com::get(qx::com::toVariant(item(2, 1)->explicitRelConnectionTuples()), "Count").toInt(), 0)
      << "none: an empty collection";
  EXPECT_TRUE(def(1)->explicitRelConnectionTuples().isNothing());
  EXPECT_TRUE(item(1, 1)->explicitRelConnectionTuples().isNothing());
}

TEST_F(MetaRepresentsTest, ExplicitDetailsOfSymbolAndDefinitionTypes) {
  rules->details[2] = {{"3", "From", "To", "", "ToTag"}, {"4", "A", "B", "C", "D"}};
  // The "0" in this row is not handed to the caller, because the call for definitions has no
  // output for it. The expected iDefType of 3 has to come from the item.
  rules->details[-3] = {{"0", "Src", "Dst", "SrcTag", "DstTag"}};
  const QVariant symbol = qx::com::toVariant(item(2, 2)->explicitRelGetDetails());
  ASSERT_EQ(qx::com::get(symbol, "Count").toInt(), 2);
  const QVariant first = qx::com::call(symbol, "Item", {1});
  EXPECT_EQ(qx::com::get(first, "iDefType").toInt(), 3);
  EXPECT_EQ(qx::com::get(first, "strFromDefProp").toString(), QStringLiteral("From"));
  EXPECT_EQ(qx::com::get(first, "strFromTagProp").toString(), QString()) << "an empty name";
  EXPECT_EQ(qx::com::get(first, "strToTagProp").toString(), QStringLiteral("ToTag"));
  qx::com::call(symbol, "Remove", {2});
  EXPECT_EQ(qx::com::get(qx::com::toVariant(item(2, 2)->explicitRelGetDetails()), "Count").toInt(), 1);
  EXPECT_EQ(rules->calls.filter(QStringLiteral("SymDetail 2")).size(), 3) << "asked once, up to the first refusal";

  const QVariant definition = qx::com::toVariant(def(3)->explicitRelGetDetails());
  ASSERT_EQ(qx::com::get(definition, "Count").toInt(), 1);
  EXPECT_EQ(qx::com::get(qx::com::call(definition, "Item", {1}), "iDefType").toInt(), 3) << "its own type number";
  EXPECT_EQ(qx::com::get(qx::com::call(definition, "Item", {1}), "strToTagProp").toString(), QStringLiteral("DstTag"));
  EXPECT_EQ(qx::com::get(qx::com::toVariant(item(2, 1)->explicitRelGetDetails()), "Count").toInt(), 0);
  EXPECT_TRUE(item(1, 1)->explicitRelGetDetails().isNothing());
  EXPECT_TRUE(def(3)->ExplicitRelDef_HasConnects());
  EXPECT_FALSE(def(2)->ExplicitRelDef_HasConnects());
  EXPECT_FALSE(item(2, 3)->ExplicitRelDef_HasConnects());
}

// A diagram as the object model's diagram-wrapper seam reads it: its type and field 42.
class RulesDiagram : public WrapperStandIn {
  Q_OBJECT
 public:
  qx::com::Ptr<qx::com::Object> type;
  QString field42;
  qx::com::ObjectRef MetaItem() override { return qx::com::ObjectRef(type); }
  QString GetField(qint32 id) override { return id == 42 ? field42 : QString(); }
};

// Its current diagram is Nothing, so the diagram a test passes is the only one the rules can use.
class RulesEncyclopedia : public MetaEncyclopedia {
  Q_OBJECT
 public:
  Q_INVOKABLE qx::com::ObjectRef GetCurrentDiagram() override { return {}; }
};

// Diagram type 1 shows Process (1, defined by definition type Process, 4), Store (2, a node
// drawing Entity, 1) and the line Flow (3, the explicit relations Attribute and Flows Into).
// Flow's rules: a symbol pair, an explicit relation, an implicit one (property 1 of Process
// refers to Entity), then the end.
class ConnectionRulesTest : public MetaRepresentsTest {
 protected:
  void SetUp() override {
    MetaRepresentsTest::SetUp();
    auto ency = qx::com::makePtr<RulesEncyclopedia>();
    app->ency = ency;
    objectModelState().gEncyclopedia = ency;
    script.properties[QStringLiteral("3:4")] = {{QStringLiteral("Stores"), 1, QString(), 3, 1}};
    scriptEngines();
    imf->answer("QXGetMetaDataSymbolDefinitionType", [](QVariantList& a) { a[1] = a[0].toInt() == 1 ? 4 : 0; return 0; });
    rules->kind = {{1, 0}, {2, 1}, {3, 2}};
    rules->definitions[2] = {1};
    rules->definitions[3] = {2, 3};
    rules->lines[3] = 1;
    services->answer("ValidConnections", [](QVariantList& a) {
      // Row 0 names symbol types 1 and 2, row 1 definition types 4 and 1 with relation 3, row 2
      // definition type 4 with its zero-based property 0. The last value tells the kinds of rule
      // apart.
      static const qint32 table[][4] = {{1, 2, 0, 1}, {4, 1, 3, 8 | 16}, {4, 0, 0, 8 | 32}};
      const qint32 i = a[1].toInt();
      // A return of 1 ends the reading of rules: from index 3 on, and at once for a symbol type
      // other than 3.
      if (a[0].toInt() != 3 || i > 2) return 1;
      for (int k = 0; k < 4; ++k) a[2 + k] = table[i][k];
      return 0;
    });
    model = newModel();
    diagram = qx::com::makePtr<RulesDiagram>();
    diagram->type = item(1, 1);
  }
  DiagramWrappersForTest wrappers;
  qx::com::Ptr<RulesDiagram> diagram;
};

const QString kSymbolPair = QStringLiteral(
    "<Connection fromSymTypeNum=\"1\" fromSymTypeName=\"Process\" toSymTypeNum=\"2\" toSymTypeName=\"Store\" "
    "fromDefTypeNum=\"4\" fromDefTypeName=\"Process\" toDefTypeNum=\"1\" toDefTypeName=\"Entity\"/>");
// The rule names definition types 4 and 1; the connection also carries symbol types 1 and 2, which
// show them on this diagram.
const QString kExplicit = QStringLiteral(
    "<Connection fromSymTypeNum=\"1\" fromSymTypeName=\"Process\" toSymTypeNum=\"2\" toSymTypeName=\"Store\" "
    "fromDefTypeNum=\"4\" fromDefTypeName=\"Process\" toDefTypeNum=\"1\" toDefTypeName=\"Entity\" "
    "explicitDefTypeNum=\"3\" explicitDefTypeName=\"Flows Into\" explicitSubTypeIndex=\"1\"/>");

TEST_F(ConnectionRulesTest, RulesOfALineOnADiagram) {
  const QVariant dgm = qx::com::toVariant(diagram);
  diagram->field42 = QStringLiteral("1");
  EXPECT_EQ(GetConnectionTuplesXML(3, dgm).documentElement().xml(),
            QStringLiteral("<Connections symTypeNum=\"3\">") + kSymbolPair + kExplicit + QStringLiteral("</Connections>"));
  // The implicit rule goes from Process, type 4, through its property to Entity, type 1. Symbol
  // types 1 and 2 show these, so the third connection equals the first.
  diagram->field42 = QStringLiteral("0");
  EXPECT_EQ(GetConnectionTuplesXML(3, dgm).documentElement().xml(),
            QStringLiteral("<Connections symTypeNum=\"3\">") + kSymbolPair + kExplicit + kSymbolPair +
                QStringLiteral("</Connections>"))
      << "the implicit rule counts where field 42 is \"0\"; duplicates stay";
  EXPECT_EQ(GetConnectionTuplesXML(3, QVariant()).documentElement().xml(),
            QStringLiteral("<Connections symTypeNum=\"3\">") + kSymbolPair + QStringLiteral("</Connections>"))
      << "without a diagram only symbol rules count";
  EXPECT_EQ(GetConnectionTuplesXML(2, dgm).documentElement().xml(), QStringLiteral("<Connections symTypeNum=\"2\"/>"))
      << "not a line";
  EXPECT_EQ(GetConnectionTuplesXML(3819, dgm).documentElement().xml(),
            QStringLiteral("<Connections symTypeNum=\"3819\"/>"));
}

TEST_F(ConnectionRulesTest, ADiagramThatIsNoDiagramRaises) {
  diagram->field42 = QStringLiteral("0");
  const struct {
    QVariant diagram;
    int error;
  } cases[] = {
      {QVariant(QStringLiteral("Main")), qx::com::ObjectRequired},
      {qx::com::toVariant(item(2, 1)), qx::com::ObjectDoesntSupport},
  };
  for (const auto& c : cases) {
    try {
      GetConnectionTuplesXML(3, c.diagram);
      ADD_FAILURE() << "no error for " << c.error;
    } catch (const qx::com::ComError& e) {
      EXPECT_EQ(e.number(), c.error);
    }
  }
}

TEST_F(ConnectionRulesTest, RepresentedByComparesObjects) {
  const Ptr<QXCollection> entity = qx::com::toPtr<QXCollection>(qx::com::toVariant(def(1)->RepresentedBy(1)));
  ASSERT_TRUE(entity);
  ASSERT_EQ(entity->Count(), 1);
  // The key is the type number followed by a dollar sign; Store, type 2, is the symbol that draws
  // Entity.
  EXPECT_EQ(qx::com::get(entity->Item(QStringLiteral("2$")), "TypeNumber").toInt(), 2);
  EXPECT_EQ(CollectRepresentedBy(1, def(3).get())->Count(), 1) << "the line that represents Flows Into";
  EXPECT_EQ(qx::com::get(CollectRepresentedBy(1, def(4).get())->Item(QStringLiteral("1$")), "TypeNumber").toInt(), 1)
      << "a non-representational symbol lists the type it is defined by";
  EXPECT_EQ(CollectRepresentedBy(1, item(2, 2).get())->Count(), 0) << "a symbol type";
  EXPECT_EQ(CollectRepresentedBy(1, diagram.get())->Count(), 0) << "neither a type nor a property";
  // Store now stands for property index 0 of Process. The old items keep what they represented, so
  // a new model is made, and the property must come from that model because objects are compared
  // by identity.
  rules->kind[2] = 3;
  rules->implicit[2] = {{4, 0}};
  model = newModel();
  const Ptr<MetaProperty> stores =
      qx::com::toPtr<MetaProperty>(def(4)->MetaProperties()->Item(1));
  EXPECT_EQ(CollectRepresentedBy(1, stores.get())->Count(), 1);
}

TEST_F(ConnectionRulesTest, ConnTuplesWithoutADatabaseAreBuiltAndNoErrorLeaves) {
  // The argument works both ways: its incoming value is kept as the global prefix, then it is
  // replaced, here by an empty text along with the result false.
  QString text = QStringLiteral("Working ");
  EXPECT_FALSE(def(1)->GetXmlOfConnTuples(text));
  EXPECT_EQ(text, QString());
  EXPECT_EQ(objectModelState().gConnTuplesPrefix, QStringLiteral("Working ")) << "the prefix is kept";
  diagram->field42 = QStringLiteral("1");
  EXPECT_TRUE(item(2, 3)->GetXmlOfConnTuples(text, qx::com::toVariant(diagram)));
  // The root element has symTypeName here, which the result of GetConnectionTuplesXML does not
  // carry.
  EXPECT_EQ(text, QStringLiteral("<Connections symTypeNum=\"3\" symTypeName=\"Flow\">") + kSymbolPair + kExplicit +
                      QStringLiteral("</Connections>"));
}

}  // namespace
}  // namespace qx::main::test

#include "test_metarepresents.moc"

// MetaProperty: the record read once, edit classes and types, referenced type names, flags and
// the relation ends handed to the owning type.
#include "main/metamodel/tests/MetamodelFixture.h"

#include "main/infrastructure/MainStrings.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaProperty.h"
#include "main/objectmodel/QXCollection.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

namespace qx::main::test {
namespace {

using qx::com::Ptr;

// Tests what a MetaProperty reports from its scripted record, and what its owning type derives
// from all of its properties. Most tests describe the properties as ScriptProperty records and
// pass them to properties(), which stores them under class 3, item 1, builds a new model and
// returns the collection loaded by the MetaItem. The model and item stay in fields, so a test can
// compare identities or reach neighbouring types. Tests that count calls clear the log after
// loading, so that only the calls under test remain.
class MetaPropertyTest : public MetamodelTest {
 protected:
  // The properties of definition type 1, as its MetaItem reads them.
  Ptr<QXCollection> properties(const QList<ScriptProperty>& list) {
    script.properties[QStringLiteral("3:1")] = list;
    model = newModel();
    item = model->metaClass(3)->metaItem(1);
    return item->MetaProperties();
  }
  static Ptr<MetaProperty> at(const Ptr<QXCollection>& c, qint32 n) { return qx::com::toPtr<MetaProperty>(c->Item(n)); }

  Ptr<MetaModel> model;
  Ptr<MetaItem> item;
};

TEST_F(MetaPropertyTest, EditClassTable) {
  // The name must match exactly: other letter case, trailing blanks and unknown names all give 0.
  const struct {
    const char* name;
    qint32 editClass;
  } cases[] = {
      {"QXCPropertyOneOfBase", 1},      {"QXCPropertyOneOfReadOnlyBase", 2}, {"QXCPropertyAttributeGrid", 3},
      {"QXCForeignKeyGrid", 4},         {"QXCPropertyColumnGrid", 5},        {"QXCPKorIndexAttrsProperty", 6},
      {"QXCPKAndIndexListProperty", 7}, {"QXCPropertyDSExp", 8},             {"QXCPropertyTextAsCode", 9},
      {"", 0},                          {"qxcpropertyoneofbase", 0},         {"QXCForeignKeyGrid ", 0},
      {"QXCPropertyTextAsCode  ", 0},   {"Other", 0},
  };
  QList<ScriptProperty> list;
  // The name takes the list size before the append, so the properties are P0, P1 and so on in
  // table order, and case i is found at position i + 1.
  for (const auto& c : cases) list << ScriptProperty{QStringLiteral("P%1").arg(list.size()), 1, QString::fromLatin1(c.name)};
  Ptr<QXCollection> props = properties(list);
  for (int i = 0; i < int(std::size(cases)); ++i) EXPECT_EQ(at(props, i + 1)->EditClass(), cases[i].editClass) << cases[i].name;
  EXPECT_EQ(EditClassOfName(QStringLiteral("QXCPropertyDSExp")), EDITCLASS_QXCPropertyDSExp);
}

TEST_F(MetaPropertyTest, EditTypeNames) {
  const char* names[] = {"Text",       "Date",       "Numeric",   "Boolean",      "Expression",  "Minispec", "Time",
                         "ListOf",     "ExpressionOf", "OneOf",   "TemplateOf",   "ParmListOf",  "ParmOneOf",
                         "HeteroListOf", "HeteroOneOf", "Button", "Color",        "URLs",        "Float"};
  // Edit types count from 1 and the array from 0, so type 10 is names[9], "OneOf".
  for (qint32 n = 1; n <= 19; ++n) EXPECT_EQ(EditTypeName(n), QString::fromLatin1(names[n - 1])) << n;
  // Numbers outside 1 to 19 have no name and come back as decimal text, negative ones included.
  EXPECT_EQ(EditTypeName(0), QStringLiteral("0"));
  EXPECT_EQ(EditTypeName(20), QStringLiteral("20"));
  EXPECT_EQ(EditTypeName(-1), QStringLiteral("-1"));
  Ptr<QXCollection> props = properties({{QStringLiteral("A"), 10}});
  EXPECT_EQ(at(props, 1)->EditType(), QStringLiteral("OneOf"));
}

TEST_F(MetaPropertyTest, OfMinorTypeName) {
  // The last two values are the major and minor type. Minor type -1 stands for any type and gets a
  // localized text, while 0 and -2 are shown as plain numbers.
  Ptr<QXCollection> props = properties({{QStringLiteral("Any"), 10, {}, 3, -1},
                                        {QStringLiteral("Zero"), 10, {}, 3, 0},
                                        {QStringLiteral("Minus"), 10, {}, 3, -2},
                                        {QStringLiteral("Five"), 10, {}, 2, 5},
                                        {QStringLiteral("Four"), 10, {}, 4, 1}});
  // Loading the properties has filled the log. Clearing it lets the check below prove that the
  // first three names need no call.
  imf->clear();
  EXPECT_EQ(at(props, 1)->OfMinorTypeName(), LocalString(44255));
  EXPECT_EQ(at(props, 2)->OfMinorTypeName(), QStringLiteral("0"));
  EXPECT_EQ(at(props, 3)->OfMinorTypeName(), QStringLiteral("-2"));
  EXPECT_TRUE(imf->calls().isEmpty());
  EXPECT_EQ(at(props, 4)->OfMinorTypeName(), QStringLiteral("Actor"));
  EXPECT_EQ(at(props, 4)->OfMinorTypeName(), QStringLiteral("Actor"));
  EXPECT_EQ(imfCount("QXGetMinorTypeName2"), 2) << "asked on every call";
  EXPECT_EQ(at(props, 4)->OfMajorTypeName(), QStringLiteral("Symbol"));
  // Major type 4 has no name here, which gives an empty string and no error.
  EXPECT_EQ(at(props, 5)->OfMajorTypeName(), QString());
  // The name was already delivered twice, but since it is asked for each time, a later failure
  // still reaches the caller.
  script.failTypeName = QStringLiteral("2:5");
  EXPECT_THROW(at(props, 4)->OfMinorTypeName(), qx::com::ComError);
}

TEST_F(MetaPropertyTest, MetaFlagsRequiredAndMode) {
  ScriptProperty p{QStringLiteral("Flags")};
  // The two properties share out the low eight bits, 213 here and 42 below, with none in common.
  // Each of the six flags is therefore true for exactly one of them, and a flag that tests the
  // wrong property's bit shows up.
  p.metaFlags = 1 | 4 | 16 | 64 | 128;
  p.required = 1;
  p.mode = QStringLiteral("  the mode ");
  ScriptProperty q{QStringLiteral("Other")};
  q.metaFlags = 2 | 8 | 32;
  // Required is passed on as a number and not reduced to true or false, so 7 stays 7.
  q.required = 7;
  // Mode is trimmed at both ends, so blanks alone become an empty string; the blank inside "the
  // mode" stays.
  q.mode = QStringLiteral("   ");
  Ptr<QXCollection> props = properties({p, q});
  Ptr<MetaProperty> a = at(props, 1), b = at(props, 2);
  EXPECT_EQ((QList<bool>{a->ChoicesOnly(), a->ReadOnlyObject(), a->PromptIfNew(), a->PromptIfCopy(), a->ForceReadOnly(),
                         a->CausesApply()}),
            (QList<bool>{true, false, true, false, false, true}));
  EXPECT_EQ((QList<bool>{b->ChoicesOnly(), b->ReadOnlyObject(), b->PromptIfNew(), b->PromptIfCopy(), b->ForceReadOnly(),
                         b->CausesApply()}),
            (QList<bool>{false, true, false, true, true, false}));
  EXPECT_EQ(qx::com::get(a.get(), "Required"), QVariant(qint32(1)));
  EXPECT_EQ(b->Required(), 7);
  EXPECT_EQ(a->Mode(), QStringLiteral("the mode"));
  EXPECT_EQ(a->ModePorperty(), 41);
  EXPECT_EQ(b->Mode(), QString());
  EXPECT_EQ(a->Label(), QStringLiteral("Flags label"));
  EXPECT_EQ(qx::com::toPtr<MetaProperty>(props->Item(QStringLiteral("Other"))), b);
  EXPECT_EQ(a->metaItem().object(), item.get());
}

// The type keeps one property per relation end. First and Second both claim the from end of the
// definition, and the one loaded later replaces the earlier.
TEST_F(MetaPropertyTest, RelationEndsALaterFlaggedPropertyWins) {
  ScriptProperty first{QStringLiteral("First")};
  first.fromDef = 1;
  first.toTag = 1;
  ScriptProperty second{QStringLiteral("Second")};
  second.fromDef = 1;
  second.toDef = 1;
  ScriptProperty plain{QStringLiteral("Plain")};
  Ptr<QXCollection> props = properties({first, second, plain});
  EXPECT_EQ(item->fromDefProperty().object(), at(props, 2).get());
  EXPECT_EQ(item->toDefProperty().object(), at(props, 2).get());
  EXPECT_EQ(item->toTagProperty().object(), at(props, 1).get());
  EXPECT_TRUE(item->fromTagProperty().isNothing());
  // The attribute text comes from the property's own flags, so First still reports FromDef as TRUE
  // although the type now names Second for that end.
  EXPECT_EQ(at(props, 1)->GetDefPropertyAttributes(), QStringLiteral(" FromDef=\"TRUE\" ToDef=\"FALSE\""));
  EXPECT_EQ(at(props, 1)->GetTagPropertyAttributes(), QStringLiteral(" FromTag=\"FALSE\" ToTag=\"TRUE\""));
  // Asking the item itself for a relation end loads its properties once.
  Ptr<MetaItem> other = model->metaClass(3)->metaItem(2);
  // This type's properties have not been asked for yet, so the first relation end triggers the
  // load. The single count below shows that the second one reuses it.
  imf->clear();
  other->fromDefProperty();
  other->toDefProperty();
  EXPECT_EQ(imfCount("QXGetMetaDataMaxPropertyCnt"), 1);
}

TEST_F(MetaPropertyTest, InheritedFromOnlyForDefinitionTypes) {
  ScriptProperty p{QStringLiteral("Inherited")};
  // This is a type number within class 3: 2 leads to metaItem(2), named "Attribute". The default 0
  // means the property is not inherited.
  p.inheritedFrom = 2;
  ScriptProperty q{QStringLiteral("Own")};
  Ptr<QXCollection> props = properties({p, q});
  EXPECT_EQ(at(props, 1)->inheritedPropertyFrom().object(), model->metaClass(3)->metaItem(2).get());
  EXPECT_EQ(at(props, 1)->GetInheritedFromAttributes(),
            QStringLiteral(" InheritedFromName=\"Attribute\" InheritedFromType=\"2\""));
  EXPECT_TRUE(at(props, 2)->inheritedPropertyFrom().isNothing()) << "type number 0";
  EXPECT_EQ(at(props, 2)->GetInheritedFromAttributes(), QString());
  // The same record under class 2 must give no source type, since the number is only followed for
  // definition types. The definition attributes are empty there too.
  script.properties[QStringLiteral("2:1")] = {p};
  Ptr<MetaProperty> symbolProperty = at(model->metaClass(2)->metaItem(1)->MetaProperties(), 1);
  EXPECT_TRUE(symbolProperty->inheritedPropertyFrom().isNothing());
  EXPECT_EQ(symbolProperty->GetDefPropertyAttributes(), QString());
}

TEST_F(MetaPropertyTest, AFailedLoadStartsAgainFromEmpty) {
  Ptr<MetaModel> m = newModel();
  // Set after the model is built, which works because the properties are read only when
  // MetaProperties() asks for them.
  script.properties[QStringLiteral("3:1")] = {{QStringLiteral("A")}, {QStringLiteral("B")}, {QStringLiteral("C")}};
  Ptr<MetaItem> entity = m->metaClass(3)->metaItem(1);
  int calls = 0;
  ScriptMetamodel* s = &script;
  imf->answer("QXGetMetaDataProperty2", [&calls, s](QVariantList& a) {
    // The counter moves only when property 3 is requested, so A and B load, C fails the first time
    // with a nonzero result, and the second attempt succeeds.
    if (a[2].toInt() == 3 && ++calls == 1) return 9;
    a[7] = s->properties.value(QStringLiteral("3:1")).value(a[2].toInt() - 1).name;
    return 0;
  });
  EXPECT_THROW(entity->MetaProperties(), qx::com::ComError);
  Ptr<QXCollection> props = entity->MetaProperties();
  // Keeping A and B from the failed load would give five entries here instead of three.
  ASSERT_EQ(props->Count(), 3);
  EXPECT_EQ(at(props, 3)->name(), QStringLiteral("C"));
  EXPECT_EQ(at(props, 1)->name(), QStringLiteral("A"));
}

}  // namespace
}  // namespace qx::main::test

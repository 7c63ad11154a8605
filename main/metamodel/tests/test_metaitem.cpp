// MetaItem: values asked on every call, the chapter order, the type hierarchy, assigned and
// supported symbol types.
#include "main/metamodel/tests/MetamodelFixture.h"

#include "main/infrastructure/TextHelpers.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/objectmodel/QXCollection.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

#include "platform/com/Dispatch.h"

namespace qx::main::test {
namespace {

using qx::com::Ptr;

using MetaItemTest = MetamodelTest;

// Looks up a MetaItem by class and type number and checks its answers against an engine scripted
// by the fixture. Most tests set answers in script, design or imf, build a model, and then read
// the item. Call records are cleared after the model is built, so the counts cover only the reads
// under test and show which values are asked again and which are kept. The chapter order test
// needs no model, since it calls two free functions on plain lists of names.
Ptr<MetaItem> itemOf(const Ptr<MetaModel>& model, qint32 c, qint32 t) { return model->metaClass(c)->metaItem(t); }

TEST_F(MetaItemTest, TypeNameReadOnlyAndVisibleAreAskedOnEveryCall) {
  Ptr<MetaItem> item = itemOf(newModel(), 3, 2);
  // Drops the calls made while the model was built, so the counts of 2 below come from the loop
  // alone.
  imf->clear();
  // The engine answers through its arguments: the 1 written to a[2] becomes a true IsReadOnly,
  // while the returned 0 reports success.
  imf->answer("QXIsClassTypeReadOnly", [](QVariantList& a) { a[2] = 1; return 0; });
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(item->TypeName(), QStringLiteral("Attribute"));
    EXPECT_TRUE(item->IsReadOnly());
    EXPECT_FALSE(item->IsVisible());
  }
  EXPECT_EQ(imfCount("QXGetMinorTypeName2"), 2);
  EXPECT_EQ(imfCount("QXIsClassTypeReadOnly"), 2);
  EXPECT_EQ(imfCount("QXIsClassTypeVisible"), 2);
  // A number in place of a function is the result code itself. A non-zero code must surface as an
  // error and not read as "not visible".
  imf->answer("QXIsClassTypeVisible", 5);
  EXPECT_THROW(item->IsVisible(), qx::com::ComError);
}

TEST_F(MetaItemTest, InitialisationReadsModeFlagsAndImageFiles) {
  Ptr<MetaModel> model = newModel();
  Ptr<MetaItem> def = itemOf(model, 3, 1);
  EXPECT_EQ(def->sMode(), QStringLiteral("mode 3 1"));
  EXPECT_TRUE(def->Instantiable());
  EXPECT_TRUE(def->Addressable());
  EXPECT_EQ(def->DepictionDiagramFileName(), QStringLiteral("d3_1.png"));
  EXPECT_EQ(def->DepictionMenuFileName(), QStringLiteral("m3_1.png"));
  // Same class, other type: the flag belongs to the single type, not to its class.
  EXPECT_FALSE(itemOf(model, 3, 2)->Instantiable());
  Ptr<MetaItem> dgm = itemOf(model, 1, 1);
  EXPECT_FALSE(dgm->Instantiable());
  EXPECT_EQ(dgm->DepictionDiagramFileName(), QString()) << "diagram types ask for no images";
  // Shows that image calls are recorded at all; with an empty record the loop below would pass
  // without checking anything.
  EXPECT_TRUE(imageFileCalls().contains(QStringLiteral("QXGetImageFileNames 3 2 500 500")));
  // The space after the 1 limits the match to class 1; without it a class number such as 10 would
  // match too.
  for (const QString& call : imageFileCalls()) EXPECT_FALSE(call.startsWith(QStringLiteral("QXGetImageFileNames 1 ")));
}

// One reordering: pages in engine order, the wanted names as one text, and the expected result as
// zero-based indexes into pages, listed by new position.
struct ChapterCase {
  const char* name;
  QStringList pages;
  QString list;
  QList<qint32> order;
};

TEST_F(MetaItemTest, ChapterReorder) {
  QStringList many;
  QString manyList;
  QList<qint32> manyOrder;
  // Gives 30 distinct two-character names, "0a" to "9a", then "0b" to "9b" and "0c" to "9c". They
  // are listed in reverse below, so the expected order runs from 29 down to 0.
  for (int i = 0; i < 30; ++i) many << QString::number(i % 10) + QChar(u'a' + i / 10);
  for (int i = 29; i >= 0; --i) {
    manyList += (manyList.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1Char('"') + many[i] + QLatin1Char('"');
    manyOrder << i;
  }
  const QStringList pages = {QStringLiteral("General"), QStringLiteral("Notes"), QStringLiteral("Key Data"),
                             QStringLiteral("Notes")};
  // Pages that no name claims come first in engine order, then the named ones in list order. For
  // "Notes, General" the unclaimed pages are Key Data (2) and the second Notes (3), followed by
  // Notes (1) and General (0). With "Notes" given three times, the first takes page 1, the second
  // page 3, and the third finds none left, which gives 0, 2, 1, 3.
  const ChapterCase cases[] = {
      {"empty list keeps the engine order", pages, QString(), {0, 1, 2, 3}},
      {"a partial list puts the unnamed pages first", pages, QStringLiteral("Notes, General"), {2, 3, 1, 0}},
      {"quoted names match unquoted pages", pages, QStringLiteral("\"Key Data\", \"Notes\""), {0, 3, 2, 1}},
      {"unknown and differently cased names are skipped", pages, QStringLiteral("general, Nowhere, Notes"), {0, 2, 3, 1}},
      {"each name takes one page", pages, QStringLiteral("Notes, Notes, Notes"), {0, 2, 1, 3}},
      {"many short names", many, manyList, manyOrder},
  };
  for (const ChapterCase& c : cases) {
    EXPECT_EQ(ChapterOrder(c.pages, c.list), c.order) << c.name;
    // The engine writes every name quoted with ", " between them: the text must fit.
    QString full;
    for (const QString& p : c.pages) full += (full.isEmpty() ? QString() : QStringLiteral(", ")) + '"' + p + '"';
    EXPECT_GE(ChapterOrderMaxLength(c.pages), full.size()) << c.name;
  }
  EXPECT_EQ(ChapterOrderMaxLength({}), 0);
  // Twice the three characters plus 4 for each of the two pages makes 14, while the quoted text
  // "ab", "c" needs only 9. The result is an upper bound, not the exact length.
  EXPECT_EQ(ChapterOrderMaxLength({QStringLiteral("ab"), QStringLiteral("c")}), 2 * 3 + 4 * 2);
}

TEST_F(MetaItemTest, SubTypeOfAsksOnceAndSubTypesAreCachedForBothForms) {
  design->parents[3] = {1, 2};
  design->subTypes[QStringLiteral("3:1")] = {3, 4};
  design->allSubTypes[QStringLiteral("3:1")] = {3, 4, 2};
  Ptr<MetaModel> model = newModel();
  Ptr<MetaItem> flows = itemOf(model, 3, 3);
  design->calls.clear();
  // Type 3 has the parents 1 and 2; subTypeOf answers the first one, as the very object the model
  // holds. SubTypeOf2, read further down, lists both.
  EXPECT_EQ(flows->subTypeOf().object(), itemOf(model, 3, 1).get());
  EXPECT_EQ(flows->subTypeOf().object(), itemOf(model, 3, 1).get());
  EXPECT_EQ(design->calls, QStringList({QStringLiteral("DefSubTypeOf 3 0")}));
  // Without a parent: Nothing, asked once too.
  Ptr<MetaItem> entity = itemOf(model, 3, 1);
  design->calls.clear();
  EXPECT_TRUE(entity->subTypeOf().isNothing());
  EXPECT_TRUE(entity->subTypeOf().isNothing());
  EXPECT_EQ(design->calls.size(), 1);
  EXPECT_EQ(qx::com::toPtr<QXCollection>(qx::com::get(flows.get(), "SubTypeOf2"))->Count(), 2);

  design->calls.clear();
  const qx::com::ObjectRef direct = entity->SubTypes();
  // Leaving the argument out means false, and both spellings share one kept collection, hence the
  // single engine call counted below.
  EXPECT_EQ(entity->SubTypes(false), direct);
  EXPECT_EQ(direct.ptr<QXCollection>()->Count(), 2);
  EXPECT_EQ(qx::com::toPtr<MetaItem>(direct.ptr<QXCollection>()->Item(QStringLiteral("Process")))->TypeNumber(), 4);
  EXPECT_EQ(design->calls.count(QStringLiteral("GetDictSubType 3 1 0")), 1);
  const qx::com::ObjectRef all = entity->SubTypes(true);
  EXPECT_EQ(entity->SubTypes(true), all);
  EXPECT_EQ(all.ptr<QXCollection>()->Count(), 3);
  EXPECT_EQ(design->calls.count(QStringLiteral("InitGetDictAllSubTypes 3 1")), 1);
  // The walk over all subtypes is opened and closed explicitly, so each Init needs its Dispose.
  EXPECT_EQ(design->calls.count(QStringLiteral("DisposeGetDictAllSubTypes")), 1);
  // Still 1: the full list is a collection of its own and is not put together from the direct
  // subtypes.
  EXPECT_EQ(design->calls.count(QStringLiteral("GetDictSubType 3 1 0")), 1);
}

// Type 2 exists but 99 does not. The valid entry read before it is dropped as well, so the caller
// gets Nothing and not a partial list, and the engine's walk is still closed.
TEST_F(MetaItemTest, SubTypesOutOfRangeAnswerNothingAndEndTheWalk) {
  design->allSubTypes[QStringLiteral("3:1")] = {2, 99};
  Ptr<MetaItem> entity = itemOf(newModel(), 3, 1);
  design->calls.clear();
  EXPECT_TRUE(entity->SubTypes(true).isNothing());
  EXPECT_EQ(design->calls.count(QStringLiteral("DisposeGetDictAllSubTypes")), 1);
}

// The list under index 1 comes first, then the one under index 0, joined without merging: {2, 3}
// and {3, 5} give 2, 3, 3, 5.
TEST_F(MetaItemTest, AssignedSymbolTypesMakeTwoPassesAndKeepDuplicates) {
  design->assigned[1][1] = {2, 3};
  design->assigned[0][1] = {3, 5};
  Ptr<MetaModel> model = newModel();
  const qx::com::ObjectRef list = itemOf(model, 1, 1)->assignedSymbolTypes();
  QList<qint32> got;
  for (const QVariant& v : qx::com::enumerate(qx::com::toVariant(list))) got << v.toInt();
  EXPECT_EQ(got, (QList<qint32>{2, 3, 3, 5}));
  EXPECT_NE(itemOf(model, 1, 1)->assignedSymbolTypes(), list) << "a new collection every call";
  EXPECT_TRUE(qx::com::enumerate(qx::com::toVariant(itemOf(model, 3, 1)->assignedSymbolTypes())).isEmpty());
}

TEST_F(MetaItemTest, DefinedByMetaItemIsTheDefinitionTypeOfTheApplicationsMetaModel) {
  Ptr<MetaModel> model = newModel();
  imf->answer("QXGetMetaDataSymbolDefinitionType", [](QVariantList& a) {
    // Symbol type 1 is defined by definition type 2; the 0 given for other types means there is
    // none and reads as Nothing.
    a[1] = a[0].toInt() == 1 ? 2 : 0;
    return 0;
  });
  EXPECT_EQ(itemOf(model, 2, 1)->definedByMetaItem().object(), itemOf(model, 3, 2).get());
  EXPECT_TRUE(itemOf(model, 2, 2)->definedByMetaItem().isNothing()) << "no definition type";
  // Clears the calls made for the symbol types above, so the count of 0 speaks for the diagram
  // type alone.
  imf->clear();
  EXPECT_TRUE(itemOf(model, 1, 1)->definedByMetaItem().isNothing());
  EXPECT_EQ(imfCount("QXGetMetaDataSymbolDefinitionType"), 0) << "only symbol types ask";
}

TEST_F(MetaItemTest, SupportedAndEmbeddedItemsHaveNoClassButKeepTheirClassName) {
  script.embedded[1] = {5, 4};
  Ptr<MetaModel> model = newModel();
  Ptr<MetaItem> dgm = itemOf(model, 1, 1);
  Ptr<QXCollection> supported = dgm->SupportedMetaItems();
  Ptr<QXCollection> embedded = dgm->SupportedEmbeddedMetaItems();
  ASSERT_EQ(supported->Count(), 3);
  ASSERT_EQ(embedded->Count(), 2);
  // Three calls for two embedded types, one more than the collection receives.
  EXPECT_EQ(servicesCount(QStringLiteral("GetEmbeddedSymbolType")), 3);
  for (const Ptr<QXCollection>& c : {supported, embedded})
    for (const QVariant& v : c->NewEnum()) {
      Ptr<MetaItem> item = qx::com::toPtr<MetaItem>(v);
      // These items carry the class number 2 themselves, so Class and ClassName must work without
      // a class object to ask.
      EXPECT_TRUE(item->metaClass().isNothing());
      EXPECT_EQ(item->Class(), 2);
      EXPECT_EQ(item->ClassName(), MajorTypeName(2));
    }
  EXPECT_EQ(qx::com::toPtr<MetaItem>(embedded->Item(QStringLiteral("Actor")))->TypeNumber(), 5);
  EXPECT_EQ(dgm->SupportedMetaItems(), supported);
  // One engine call for two reads: the collection is built once and kept by its item.
  EXPECT_EQ(imfCount("QXGetMetaDataSymbolsList"), 1);
  // Other classes: empty, and a failing list leaves the collection empty without an error.
  EXPECT_EQ(itemOf(model, 3, 1)->SupportedMetaItems()->Count(), 0);
  // Type 2 is read next because type 1 already holds its collection and would never reach the
  // failing call.
  imf->answer("QXGetMetaDataSymbolsList", 4);
  EXPECT_EQ(itemOf(model, 1, 2)->SupportedMetaItems()->Count(), 0);
}

}  // namespace
}  // namespace qx::main::test

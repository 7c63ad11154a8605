// Filling MetaModel.MetaClasses and a MetaClass's collections from the recording IMF engine.
#include "main/metamodel/tests/MetamodelFixture.h"

#include "main/infrastructure/MainStrings.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/objectmodel/QXCollection.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

namespace qx::main::test {
namespace {

using qx::com::Ptr;

// Drives a MetaModel from scripted engine answers and checks when its collections are filled, in
// what order, and whether the same objects come back. Tests adjust the fixture's script and
// design, create a model, read its collections and then compare type numbers, object identity or
// the recorded engine calls. Filling happens on reading, so a script change made after newModel()
// still takes effect if it comes before the first read. The two helpers unwrap collection entries
// into MetaItems.
Ptr<MetaItem> itemAt(const Ptr<QXCollection>& c, const QVariant& index) { return qx::com::toPtr<MetaItem>(c->Item(index)); }

// Keeps the order of enumeration, so comparing the result with a list checks order and duplicates
// as well as membership.
QList<qint32> typeNumbers(const Ptr<QXCollection>& c) {
  QList<qint32> out;
  for (const QVariant& v : c->NewEnum()) out << qx::com::toPtr<MetaItem>(v)->TypeNumber();
  return out;
}

using MetaFill = MetamodelTest;

TEST_F(MetaFill, AsksTheEngineOncePerClassAndTypeAndNeverAgain) {
  Ptr<MetaModel> model = newModel();
  Ptr<QXCollection> classes = model->MetaClasses();
  ASSERT_EQ(classes->Count(), 3);
  for (qint32 c = 1; c <= 3; ++c) {
    Ptr<MetaClass> cls = qx::com::toPtr<MetaClass>(classes->Item(c));
    EXPECT_EQ(cls->Class(), c);
    // Class names are consecutive strings: class 1 gives 438 and class 3 gives 440, the one used
    // for the lookup by name below.
    EXPECT_EQ(cls->ClassName(), LocalString(437 + c));
    EXPECT_FALSE(cls->ClassName().isEmpty());
    Ptr<QXCollection> items = cls->MetaItems();
    EXPECT_EQ(items->Count(), script.types[c].size());
    for (qint32 t = 1; t <= items->Count(); ++t) EXPECT_EQ(itemAt(items, t)->TypeNumber(), t);
  }
  EXPECT_EQ(qx::com::toPtr<MetaClass>(classes->Item(LocalString(440)))->Class(), 3) << "classes by name";
  EXPECT_EQ(imfCount("QXGetMetaDataMaxClass"), 1);
  EXPECT_EQ(imfCount("QXGetMetaDataMaxType"), 3);
  // One status call for each type: three diagram, five symbol and four definition types, 12 in
  // all.
  EXPECT_EQ(imfCount("QXGetMetaDataUpdateStatus"), 3 + 5 + 4);

  // Emptying the records makes every later call stand out as a repeat. The supported items are
  // read for the first time after this point, so their engine data must already have come with the
  // fill.
  imf->clear();
  services->clear();
  itemImf->clear();
  EXPECT_EQ(model->MetaClasses(), classes);
  for (qint32 c = 1; c <= 3; ++c) {
    Ptr<MetaClass> cls = model->metaClass(c);
    cls->MetaItems();
    cls->GetSupportedMetaItems();
  }
  EXPECT_TRUE(imf->calls().isEmpty()) << imf->members().join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(services->calls().isEmpty());
  EXPECT_TRUE(itemImf->calls().isEmpty());
}

TEST_F(MetaFill, DefinitionAndDiagramTypesByNameAndSupportedInEngineOrder) {
  Ptr<MetaModel> model = newModel();
  Ptr<MetaClass> defs = model->metaClass(3);
  EXPECT_EQ(itemAt(defs->MetaItems(), QStringLiteral("Flows Into"))->TypeNumber(), 3);
  // The empty supported name is skipped; the entries are the class's own items.
  Ptr<QXCollection> supported = defs->GetSupportedMetaItems();
  EXPECT_EQ(typeNumbers(supported), (QList<qint32>{4, 1}));
  // Compares objects, not numbers: a supported entry of this class must be the same item the class
  // lists, or flags could differ between the two.
  EXPECT_EQ(itemAt(supported, 1), itemAt(defs->MetaItems(), 4));
  EXPECT_TRUE(itemAt(supported, 1)->bCanBeEdited());
}

TEST_F(MetaFill, SymbolClassIsTheUnionOfTheSupportedDiagramTypesSymbols) {
  Ptr<MetaModel> model = newModel();
  Ptr<MetaClass> symbols = model->metaClass(2);
  // Reading SupportedMetaItems first fills the class (and the diagram class) too.
  Ptr<QXCollection> supported = symbols->GetSupportedMetaItems();
  EXPECT_EQ(symbols->MetaItems()->Count(), 5);
  EXPECT_THROW(symbols->MetaItems()->Item(QStringLiteral("Process")), qx::com::ComError) << "class 2 has no keys";
  // Supported diagram types Class (3: symbols 4, 2) then Process (1: symbols 1, 2, 3).
  EXPECT_EQ(typeNumbers(supported), (QList<qint32>{4, 2, 1, 3}));
  // Keys are built from class and type number, so "$2_4" is symbol type 4. These entries are
  // separate objects from the class's own items: they have no class, and their new, edit and
  // delete flags stay false.
  for (const char* key : {"$2_4", "$2_2", "$2_1", "$2_3"}) {
    Ptr<MetaItem> item = itemAt(supported, QString::fromLatin1(key));
    ASSERT_TRUE(item) << key;
    EXPECT_TRUE(item->metaClass().isNothing()) << key;
    EXPECT_FALSE(item->bCanBeNewed() || item->bCanBeEdited() || item->bCanBeDeleted()) << key;
    EXPECT_NE(item, itemAt(symbols->MetaItems(), item->TypeNumber())) << key;
  }
  EXPECT_TRUE(itemAt(symbols->MetaItems(), 1)->bCanBeNewed());
}

TEST_F(MetaFill, AFillThatFailsHalfwayReadsBackCorrectlyOnRetry) {
  Ptr<MetaModel> model = newModel();
  Ptr<MetaClass> defs = model->metaClass(3);
  // The failing type is given as class:type, here definition type 3, so types 1 and 2 have been
  // asked for before the error.
  script.failTypeName = QStringLiteral("3:3");
  EXPECT_THROW(defs->MetaItems(), qx::com::ComError);
  // The second attempt has to fail too: a broken fill must not be taken for a finished one.
  EXPECT_THROW(defs->GetSupportedMetaItems(), qx::com::ComError);
  script.failTypeName.clear();
  Ptr<QXCollection> items = defs->MetaItems();
  // Types reached before the failure must not be listed again by the retry, which would give 1, 2,
  // 1, 2, 3, 4.
  EXPECT_EQ(typeNumbers(items), (QList<qint32>{1, 2, 3, 4}));
  EXPECT_EQ(itemAt(items, QStringLiteral("Entity"))->TypeNumber(), 1);
  EXPECT_EQ(typeNumbers(defs->GetSupportedMetaItems()), (QList<qint32>{4, 1}));
}

TEST_F(MetaFill, RefreshTouchesFilledClassesOnly) {
  Ptr<MetaModel> model = newModel();
  model->RefreshUpdateStatus();
  EXPECT_TRUE(imf->calls().isEmpty()) << "nothing filled, nothing asked";
  model->metaClass(1)->MetaItems();
  imf->clear();
  // Argument 1 is the type number, and arguments 2, 3 and 4 take the new, edit and delete flags.
  // These answers allow deleting only.
  imf->answer("QXGetMetaDataUpdateStatus", [](QVariantList& a) {
    a[2] = 0;
    a[3] = 0;
    a[4] = 1;
    return 0;
  });
  model->RefreshUpdateStatus();
  // Class 1 has three types, so exactly three calls are expected: classes 2 and 3 were never
  // filled and must not be asked.
  EXPECT_EQ(imf->members(), QStringList(3, QStringLiteral("QXGetMetaDataUpdateStatus")));
  for (const QVariant& v : model->metaClass(1)->MetaItems()->NewEnum()) {
    Ptr<MetaItem> item = qx::com::toPtr<MetaItem>(v);
    EXPECT_FALSE(item->bCanBeNewed());
    EXPECT_TRUE(item->bCanBeDeleted());
  }
}

TEST_F(MetaFill, ExplicitRelationsListTheExplicitRelationTypes) {
  design->explicitRelations = {3, 4};
  Ptr<MetaModel> model = newModel();
  Ptr<QXCollection> rels = model->explicitRelations().ptr<QXCollection>();
  ASSERT_TRUE(rels);
  EXPECT_EQ(typeNumbers(rels), (QList<qint32>{3, 4}));
  EXPECT_EQ(itemAt(rels, QStringLiteral("Process"))->TypeNumber(), 4);
  EXPECT_TRUE(itemAt(model->metaClass(3)->MetaItems(), 3)->IsExplicitRelation());
}

TEST_F(MetaFill, ARetriedDefinitionFillListsEachExplicitRelationOnce) {
  design->explicitRelations = {3};
  Ptr<MetaModel> model = newModel();
  // The failure comes at type 4, after explicit relation type 3 was reached, so a retry that
  // simply added it again would list it twice.
  script.failTypeName = QStringLiteral("3:4");
  EXPECT_THROW(model->metaClass(3)->MetaItems(), qx::com::ComError);
  script.failTypeName.clear();
  Ptr<QXCollection> rels = model->explicitRelations().ptr<QXCollection>();
  ASSERT_TRUE(rels);
  EXPECT_EQ(typeNumbers(rels), (QList<qint32>{3}));
  EXPECT_EQ(itemAt(rels, 1), itemAt(model->metaClass(3)->MetaItems(), 3));
}

TEST_F(MetaFill, SortedSupportedTypesAndAClassWithoutAny) {
  script.maxClass = 4;
  script.types[4] = {QStringLiteral("Loose")};
  Ptr<MetaModel> model = newModel();
  Ptr<QXCollection> sorted = model->metaClass(3)->BuildSortedMetaItems();
  // The engine order is 4, 1; sorting by name puts Entity (1) before Process (4).
  EXPECT_EQ(typeNumbers(sorted), (QList<qint32>{1, 4}));  // Entity, Process
  EXPECT_EQ(model->metaClass(3)->BuildSortedMetaItems(), sorted);
  Ptr<MetaClass> loose = model->metaClass(4);
  // A fourth class has no name of its own, yet it is counted and filled like the others.
  EXPECT_EQ(loose->ClassName(), QString());
  EXPECT_EQ(model->MetaClasses()->Count(), 4);
  Ptr<QXCollection> empty = loose->BuildSortedMetaItems();
  // A class without supported types gives an empty collection, not a null one, so callers can
  // enumerate it without a check.
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->Count(), 0);
}

// The types a caller reaches before the collection is read (by number, supported, explicit
// relations) are the very items the collection then lists, with the flags of the fill or of a
// refresh made meanwhile; a client reading the collection by name sees every type in order.
TEST_F(MetaFill, ItemsReachedBeforeTheCollectionAreItsOwnEntries) {
  design->explicitRelations = {3};
  Ptr<MetaModel> model = newModel();
  Ptr<MetaClass> defs = model->metaClass(3);
  Ptr<QXCollection> supported = defs->GetSupportedMetaItems();
  Ptr<MetaItem> second = defs->metaItem(2);
  Ptr<MetaItem> third = Ptr<MetaItem>(&defs->itemByKey(3));
  // With four types, 5 is just past the end. metaItem answers null for a missing number while
  // itemAt and itemByKey throw, so callers must choose by how they handle a miss.
  EXPECT_FALSE(defs->metaItem(5));
  EXPECT_THROW(defs->itemAt(5), qx::com::ComError);
  EXPECT_THROW(defs->itemByKey(0), qx::com::ComError);
  Ptr<QXCollection> rels = model->explicitRelations().ptr<QXCollection>();
  ASSERT_TRUE(rels);

  // New is allowed for every type, edit for none, delete for type 1 only. The mix differs from the
  // filled flags, so an item the refresh missed would show up in the loop at the end.
  imf->answer("QXGetMetaDataUpdateStatus", [](QVariantList& a) {
    a[2] = 1;
    a[3] = 0;
    a[4] = a[1].toInt() == 1;
    return 0;
  });
  // The refresh comes before the collection is first read, so it must reach items handed out
  // singly as well.
  model->RefreshUpdateStatus();
  EXPECT_EQ(imfCount("QXGetMetaDataUpdateStatus"), 4 + 4) << "the fill, then the refresh, of the four types";

  // Reads the property by name through late binding, which must give the same collection as the
  // direct call below.
  Ptr<QXCollection> items = qx::com::toPtr<QXCollection>(qx::com::get(defs, "MetaItems"));
  ASSERT_TRUE(items);
  EXPECT_EQ(items, defs->MetaItems());
  EXPECT_EQ(typeNumbers(items), (QList<qint32>{1, 2, 3, 4}));
  EXPECT_EQ(itemAt(items, 2), second);
  // The lower-case key finds "Flows Into": lookup by name ignores case.
  EXPECT_EQ(itemAt(items, QStringLiteral("flows into")), third);
  EXPECT_EQ(itemAt(items, 3), itemAt(rels, 1));
  EXPECT_TRUE(third->IsExplicitRelation());
  // Supported entries are in engine order 4, 1, so position 1 matches type 4 and position 2
  // matches type 1.
  EXPECT_EQ(itemAt(items, 4), itemAt(supported, 1));
  EXPECT_EQ(itemAt(items, 1), itemAt(supported, 2));
  for (const QVariant& v : items->NewEnum()) {
    Ptr<MetaItem> item = qx::com::toPtr<MetaItem>(v);
    EXPECT_TRUE(item->bCanBeNewed()) << item->TypeNumber();
    EXPECT_FALSE(item->bCanBeEdited()) << item->TypeNumber();
    EXPECT_EQ(item->bCanBeDeleted(), item->TypeNumber() == 1) << item->TypeNumber();
    EXPECT_EQ(item->metaClass().object(), defs.get());
    EXPECT_EQ(item->IsExplicitRelation(), item->TypeNumber() == 3);
  }
}

TEST_F(MetaFill, ParentsThatHaveGoneReadAsNothing) {
  Ptr<MetaModel> model = newModel();
  Ptr<MetaClass> cls = model->metaClass(1);
  Ptr<MetaItem> item = itemAt(cls->MetaItems(), 1);
  EXPECT_EQ(cls->metaModel().object(), model.get());
  EXPECT_EQ(model->encyclopedia().object(), app->ency.get());
  // Both the encyclopedia's link and the local pointer must go before the model is destroyed. The
  // class outlives it and then answers nothing, so holding a class does not keep its model alive.
  app->ency->SetMetaModel(nullptr);
  model.reset();
  EXPECT_TRUE(cls->metaModel().isNothing());
  // With the model gone this is the last hold on the class; the item survives and reports no class
  // instead of a dangling one.
  cls.reset();
  EXPECT_TRUE(item->metaClass().isNothing());
}

}  // namespace
}  // namespace qx::main::test

// MetaModel over the engine's own IMF and services engine objects, the engine library and a
// copy of the sample encyclopedia: the whole default metamodel is reachable and answers as
// the metamodel document holds it.
#include "main/metamodel/tests/MetamodelFixture.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/ProgramState.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaList.h"
#include "main/metamodel/MetaPage.h"
#include "main/metamodel/MetaProperty.h"

#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/MetamodelLoader.h"
#include "platform/engine/services/EngineObjects.h"

#include "testsupport/TestEnvironment.h"

#include <QFile>
#include <QSet>

namespace qx::main::test {
namespace {

using qx::com::Ptr;
using qx::engine::EngineState;

// Checks a MetaModel built over the real engine objects against the metamodel document the loader
// supplies. SetUp opens a writable copy of the sample encyclopedia, links application,
// encyclopedia and model, and loads the document as the expected side; TearDown undoes these links
// before closing the encyclopedia. The tests walk the document class by class and look up the
// matching item, property, page or value list in the model. Collections count from 1 and the
// document's lists from 0, so entry n is compared with index n - 1.
class MetamodelEngineTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    qx::engine::resetEngineObjects();
    const QString sample = qx::test::testRoot() + QStringLiteral("/Sample.qxe");
    // QFile::copy does not overwrite, so a file left by an earlier run would make the copy below
    // fail.
    QFile::remove(sample);
    ASSERT_TRUE(QFile::copy(qx::engine::sampleEncyclopediaPath(), sample));
    // The copy takes over the permissions of its source; a read-only sample would otherwise give a
    // read-only encyclopedia.
    QFile(sample).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    state().gImfEngine = NewImfEngine();
    state().gServicesEngine = NewServicesEngine();
    state().gAppRunning = true;  // the items' IQXImf objects check it
    qx::engine::Error err;
    qx::engine::OpenOptions options;
    options.auditId = QStringLiteral("SAMPLE");
    ASSERT_TRUE(EngineState::instance().openEncyclopedia(sample, options, &err)) << err.message.toStdString();
    app = qx::com::makePtr<MetaApplication>();
    app->ency = qx::com::makePtr<MetaEncyclopedia>();
    objectModelState().gApplication = app;
    objectModelState().gEncyclopedia = app->ency;
    model = qx::com::makePtr<MetaModel>();
    model->SetParentEncyclopedia(qx::com::ObjectRef(app->ency));
    model->InitMetaModel();
    app->ency->SetMetaModel(model);
    // The expected side comes from the loader and not from the opened file, so these tests hold
    // only while the sample uses the default metamodel.
    document = qx::engine::MetamodelLoader::defaultMetamodel();
    ASSERT_TRUE(document);
  }

  void TearDown() override {
    // A fatal assertion in SetUp skips the test body but not TearDown, so app may still be null
    // here. The encyclopedia's link to the model goes before the fixture's own pointer.
    if (app) app->ency->SetMetaModel(nullptr);
    model.reset();
    objectModelState().gEncyclopedia.reset();
    objectModelState().gApplication.reset();
    EngineState::instance().closeEncyclopedia();
    state().gImfEngine.reset();
    state().gServicesEngine.reset();
    qx::engine::resetEngineObjects();
    MainTest::TearDown();
  }

  Ptr<MetaApplication> app;
  Ptr<MetaModel> model;
  std::shared_ptr<const qx::engine::Metamodel> document;
};

TEST_F(MetamodelEngineTest, EveryClassTypeAndPropertyOfTheDefaultMetamodelIsReachable) {
  ASSERT_EQ(model->MetaClasses()->Count(), document->maxClass());
  qint32 types = 0, properties = 0;
  for (qint32 c = 1; c <= document->maxClass(); ++c) {
    Ptr<MetaClass> cls = model->metaClass(c);
    ASSERT_TRUE(cls) << c;
    // The item count is the highest type number, not the number of types: with types 1, 2 and 5 it
    // would be 5. The loop below therefore walks the document's types and looks each up by number.
    ASSERT_EQ(cls->MetaItems()->Count(), document->maxType(c)) << "class " << c;
    for (const qx::engine::MetaType* t : document->types(c)) {
      SCOPED_TRACE(t->name.toStdString());
      Ptr<MetaItem> item = cls->metaItem(t->number);
      ASSERT_TRUE(item);
      EXPECT_EQ(item->TypeName(), t->name);
      // Items of class 2 have no name keys in the collection, so a lookup by name would throw.
      if (c != 2) {
        EXPECT_EQ(qx::com::toPtr<MetaItem>(cls->MetaItems()->Item(t->name)), item);
      }
      Ptr<QXCollection> props = item->MetaProperties();
      // Fatal on purpose: the loop indexes the document's properties by the model's count and
      // would run past their end if the two differed.
      ASSERT_EQ(props->Count(), t->properties.size());
      for (qint32 n = 1; n <= props->Count(); ++n) {
        const qx::engine::MetaProperty& p = t->properties[n - 1];
        Ptr<MetaProperty> mp = qx::com::toPtr<MetaProperty>(props->Item(n));
        EXPECT_EQ(mp->name(), p.name);
        EXPECT_EQ(mp->EditTypeNum(), p.editType) << p.name.toStdString();
        EXPECT_EQ(mp->AsGUID(), p.asGuid) << p.name.toStdString();
        // The model answers modes without surrounding blanks, while the document may keep them, so
        // the expected text is trimmed.
        EXPECT_EQ(mp->Mode(), p.mode.trimmed()) << p.name.toStdString();
        // Only the name is compared, ignoring case, not the object: the lookup may find another
        // property of the same name and still pass.
        EXPECT_EQ(qx::com::toPtr<MetaProperty>(props->Item(p.name))->name().compare(p.name, Qt::CaseInsensitive), 0);
      }
      ++types;
      properties += props->Count();
    }
  }
  // Counted afresh from the document, so a type or property left out by the loop above shows up as
  // a difference in the totals.
  qint32 documentTypes = 0, documentProperties = 0;
  for (qint32 c = 1; c <= document->maxClass(); ++c)
    for (const qx::engine::MetaType* t : document->types(c)) {
      ++documentTypes;
      documentProperties += qint32(t->properties.size());
    }
  EXPECT_EQ(types, documentTypes);
  EXPECT_EQ(properties, documentProperties);
  EXPECT_GT(properties, 0);
}

TEST_F(MetamodelEngineTest, DefinitionTypesAnswerTheirFlagsAndMode) {
  Ptr<MetaClass> defs = model->metaClass(3);
  qint32 explicitCount = 0;
  for (const qx::engine::MetaType* t : document->types(3)) {
    SCOPED_TRACE(t->name.toStdString());
    Ptr<MetaItem> item = defs->metaItem(t->number);
    EXPECT_EQ(item->Instantiable(), t->instantiable);
    EXPECT_EQ(item->Addressable(), t->addressable);
    EXPECT_EQ(item->sMode(), t->mode.trimmed());
    // An explicit relation: some symbol type stands for this definition type as one.
    bool drawnAsExplicit = false;
    // Both conditions must hold for the same symbol: one that is defined by this type but
    // represents something else does not make it an explicit relation.
    for (const qx::engine::MetaType* s : document->types(2))
      drawnAsExplicit |= s->represents == qx::engine::kRepresentsExplicit && s->definedByType == t->number;
    EXPECT_EQ(item->IsExplicitRelation(), drawnAsExplicit);
    // Counts definition types, not symbols: two symbols drawing the same relation type add 1, so
    // the model's list must hold that type once.
    explicitCount += item->IsExplicitRelation() ? 1 : 0;
  }
  EXPECT_GT(explicitCount, 0);
  Ptr<QXCollection> rels = model->explicitRelations().ptr<QXCollection>();
  ASSERT_TRUE(rels);
  EXPECT_EQ(rels->Count(), explicitCount);
  // The symbol class: the union of the supported diagram types' symbols, each once.
  Ptr<QXCollection> supported = model->metaClass(2)->GetSupportedMetaItems();
  EXPECT_GT(supported->Count(), 0);
  // Only uniqueness is checked here, not which symbol types belong to the union.
  QSet<qint32> seen;
  for (const QVariant& v : supported->NewEnum()) {
    const qint32 type = qx::com::toPtr<MetaItem>(v)->TypeNumber();
    EXPECT_FALSE(seen.contains(type)) << type;
    seen.insert(type);
  }
}

TEST_F(MetamodelEngineTest, PagesCoverEveryPropertyPlacedOnTheDialog) {
  qint32 typesWithPages = 0, placedProperties = 0;
  for (qint32 c = 1; c <= document->maxClass(); ++c)
    for (const qx::engine::MetaType* t : document->types(c)) {
      if (t->pages.isEmpty()) continue;
      SCOPED_TRACE(t->name.toStdString());
      ++typesWithPages;
      Ptr<MetaItem> item = model->metaClass(c)->metaItem(t->number);
      Ptr<QXCollection> pages = item->MetaPages();
      ASSERT_EQ(pages->Count(), t->pages.size());
      // Names are gathered over all pages of the type, so the test proves that a property is
      // shown, not on which page.
      QSet<QString> shown;
      for (const QVariant& v : pages->NewEnum()) {
        Ptr<QXCollection> props = qx::com::toPtr<MetaPage>(v)->MetaProperties();
        for (const QVariant& p : props->NewEnum()) shown.insert(qx::com::toPtr<MetaProperty>(p)->name());
      }
      for (const qx::engine::MetaProperty& p : t->properties) {
        bool placed = false;
        // Both ends of a page's range count: a page from 3 to 7 places controls 3 and 7 but not 8.
        for (const qx::engine::MetaPage& page : t->pages)
          placed = placed || (p.controlIndex >= page.startIndex && p.controlIndex <= page.endIndex);
        // The check runs one way: a property outside every range may still appear on a page
        // without failing the test.
        if (!placed) continue;
        ++placedProperties;
        EXPECT_TRUE(shown.contains(p.name)) << p.name.toStdString();
      }
    }
  // Without these two, a document with no pages would pass without a single comparison.
  EXPECT_GT(typesWithPages, 0);
  EXPECT_GT(placedProperties, 0);
}

TEST_F(MetamodelEngineTest, EveryValueListReadsBack) {
  QSet<QString> lists;
  for (qint32 c = 1; c <= document->maxClass(); ++c)
    for (const qx::engine::MetaType* t : document->types(c)) {
      Ptr<QXCollection> props = model->metaClass(c)->metaItem(t->number)->MetaProperties();
      for (qint32 n = 1; n <= props->Count(); ++n) {
        const qx::engine::MetaProperty& p = t->properties[n - 1];
        const qx::engine::MetaValueList* expected = p.valueList.isEmpty() ? nullptr : document->valueList(p.valueList);
        // Skips properties that name no list as well as those whose name the document cannot
        // resolve.
        if (!expected) continue;
        SCOPED_TRACE((t->name + QLatin1Char('.') + p.name).toStdString());
        Ptr<MetaProperty> mp = qx::com::toPtr<MetaProperty>(props->Item(n));
        Ptr<MetaList> list = mp->List().ptr<MetaList>();
        if (!list) {  // edit flags without a list: read it as the property would
          list = qx::com::makePtr<MetaList>();
          list->InitMetaList(mp->valueListHandle());
        }
        EXPECT_EQ(list->ListName(), expected->name);
        ASSERT_EQ(list->ListCount(), expected->items.size());
        for (qint32 i = 1; i <= list->ListCount(); ++i) {
          const qx::engine::MetaValueItem& item = expected->items[i - 1];
          EXPECT_EQ(list->ListItemValue(i), item.text);
          // A fill colour of -1 in the document reads back as 0; other values come back unchanged,
          // so 255 stays 255.
          EXPECT_EQ(list->ListItemValueFillColor(i), item.fillColor == -1 ? 0 : item.fillColor);
          EXPECT_EQ(list->ListItemValueDiagramImage(i), item.diagramImage.trimmed());
          EXPECT_EQ(list->ListItemValueMenuImage(i), item.menuImage.trimmed());
          EXPECT_EQ(list->ListItemValueMode(i), item.mode.trimmed());
        }
        lists.insert(expected->name);
      }
    }
  EXPECT_FALSE(lists.isEmpty());
  // The reverse direction: a list in the document that no property reaches was never compared
  // above, so it counts as a failure.
  for (const qx::engine::MetaValueList& l : document->valueLists())
    EXPECT_TRUE(lists.contains(l.name)) << "no property uses " << l.name.toStdString();
}

}  // namespace
}  // namespace qx::main::test

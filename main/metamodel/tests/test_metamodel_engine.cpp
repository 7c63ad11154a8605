// MetaModel over the engine's own IMF and services engine objects, the engine library and a
// copy of the sample encyclopedia: the whole default metamodel is reachable and answers as
// the metamodel document holds it.
#include "main/metamodel/tests/MetamodelFixture.h"

#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/ProgramState.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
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

class MetamodelEngineTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    qx::engine::resetEngineObjects();
    const QString sample = qx::test::testRoot() + QStringLiteral("/Sample.qxe");
    QFile::remove(sample);
    ASSERT_TRUE(QFile::copy(qx::engine::sampleEncyclopediaPath(), sample));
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
    state().gApplication = app;
    model = qx::com::makePtr<MetaModel>();
    model->SetParentEncyclopedia(qx::com::ObjectRef(app->ency));
    model->InitMetaModel();
    app->ency->model = model;
    document = qx::engine::MetamodelLoader::defaultMetamodel();
    ASSERT_TRUE(document);
  }

  void TearDown() override {
    if (app) app->ency->model.reset();
    model.reset();
    state().gApplication.reset();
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
    ASSERT_EQ(cls->MetaItems()->Count(), document->maxType(c)) << "class " << c;
    for (const qx::engine::MetaType* t : document->types(c)) {
      SCOPED_TRACE(t->name.toStdString());
      Ptr<MetaItem> item = cls->metaItem(t->number);
      ASSERT_TRUE(item);
      EXPECT_EQ(item->TypeName(), t->name);
      if (c != 2) {
        EXPECT_EQ(qx::com::toPtr<MetaItem>(cls->MetaItems()->Item(t->name)), item);
      }
      Ptr<QXCollection> props = item->MetaProperties();
      ASSERT_EQ(props->Count(), t->properties.size());
      for (qint32 n = 1; n <= props->Count(); ++n) {
        const qx::engine::MetaProperty& p = t->properties[n - 1];
        Ptr<MetaProperty> mp = qx::com::toPtr<MetaProperty>(props->Item(n));
        EXPECT_EQ(mp->name(), p.name);
        EXPECT_EQ(mp->EditTypeNum(), p.editType) << p.name.toStdString();
        EXPECT_EQ(mp->AsGUID(), p.asGuid) << p.name.toStdString();
        EXPECT_EQ(mp->Mode(), p.mode.trimmed()) << p.name.toStdString();
        EXPECT_EQ(qx::com::toPtr<MetaProperty>(props->Item(p.name))->name().compare(p.name, Qt::CaseInsensitive), 0);
      }
      ++types;
      properties += props->Count();
    }
  }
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
    explicitCount += item->IsExplicitRelation() ? 1 : 0;
  }
  Ptr<QXCollection> rels = model->explicitRelations().ptr<QXCollection>();
  ASSERT_TRUE(rels);
  EXPECT_EQ(rels->Count(), explicitCount);
  // The symbol class: the union of the supported diagram types' symbols, each once.
  Ptr<QXCollection> supported = model->metaClass(2)->GetSupportedMetaItems();
  EXPECT_GT(supported->Count(), 0);
  QSet<qint32> seen;
  for (const QVariant& v : supported->NewEnum()) {
    const qint32 type = qx::com::toPtr<MetaItem>(v)->TypeNumber();
    EXPECT_FALSE(seen.contains(type)) << type;
    seen.insert(type);
  }
}

}  // namespace
}  // namespace qx::main::test

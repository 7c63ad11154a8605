// The metamodel XML over the engine's own IMF and services engines and the engine library: the
// one-type documents of a small metamodel against golden files (byte for byte, CR LF), the
// Boolean encodings, and the metamodel cache file of the default metamodel.
#include "main/metamodel/tests/MetamodelFixture.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineHost.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/MetamodelLoader.h"
#include "platform/engine/services/EngineObjects.h"
#include "platform/win/MessageBox.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

namespace qx::main::test {
namespace {

using qx::com::Ptr;
using qx::engine::EngineState;

const QString kCrLf = QStringLiteral("\r\n");

// The encyclopedia and application the metamodel reaches: the temporary-files object, the
// MetaModel, and a status line that records what it is shown.
class XmlEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  Ptr<qx::com::Object> files;
  qx::com::ObjectRef tempFilesObj() const override { return qx::com::ObjectRef(files); }
};

class XmlApplication : public qx::main::Application {
  Q_OBJECT
 public:
  XmlApplication() : qx::main::Application(nullptr) {}

  Ptr<XmlEncyclopedia> ency;
  qx::com::ObjectRef encyclopedia() override { return qx::com::ObjectRef(ency); }
};

class MetamodelXmlTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    setStatusBar(&status);
    qx::engine::resetEngineObjects();
    state().gImfEngine = NewImfEngine();
    state().gServicesEngine = NewServicesEngine();
    state().gAppRunning = true;
    // The engine library reports the standard field types to the shell, which hands them on.
    host.answer(QStringLiteral("CallbackBuildStdTypes"), [this](QVariantList& args) {
      QString name = args[1].toString();
      qint32 length = args[5].toInt();
      if (model) model->AppendStdTypeXML(name, args[4], length);
      return QVariant(0);
    });
    EngineState::instance().setHost(&host);
  }

  void TearDown() override {
    if (app) app->ency->SetMetaModel(nullptr);
    model.reset();
    objectModelState().gEncyclopedia.reset();
    objectModelState().gApplication.reset();
    EngineState::instance().closeEncyclopedia();
    EngineState::instance().setHost(nullptr);
    state().gImfEngine.reset();
    state().gServicesEngine.reset();
    qx::engine::resetEngineObjects();
    MainTest::TearDown();
  }

  // A new encyclopedia over that metamodel (null: the default one), open, with its MetaModel.
  void open(std::shared_ptr<const qx::engine::Metamodel> metamodel) {
    const QString path = qx::test::testRoot() + QStringLiteral("/Xml.qxe");
    QFile::remove(path);
    qx::engine::Error err;
    qx::engine::CreateOptions create;
    create.auditId = QStringLiteral("TEST");
    create.metamodel = std::move(metamodel);
    ASSERT_TRUE(qx::engine::Encyclopedia::create(path, create, &err)) << err.message.toStdString();
    qx::engine::OpenOptions options;
    options.auditId = QStringLiteral("TEST");
    ASSERT_TRUE(EngineState::instance().openEncyclopedia(path, options, &err)) << err.message.toStdString();
    app = qx::com::makePtr<XmlApplication>();
    app->ency = qx::com::makePtr<XmlEncyclopedia>();
    app->ency->files = qx::com::createObject(QStringLiteral("QXUtils.QX_File_Utils"));
    objectModelState().gApplication = app;
    objectModelState().gEncyclopedia = app->ency;
    model = qx::com::makePtr<MetaModel>();
    model->SetParentEncyclopedia(qx::com::ObjectRef(app->ency));
    model->InitMetaModel();
    app->ency->SetMetaModel(model);
  }

  void openTestMetamodel() {
    qx::engine::Error err;
    auto metamodel = qx::engine::MetamodelLoader::loadFile(
        QString::fromUtf8(QX_METAMODEL_TEST_DATA) + QStringLiteral("/xml_metamodel.xml"), &err);
    ASSERT_TRUE(metamodel) << err.message.toStdString();
    open(metamodel);
  }

  Ptr<MetaItem> item(qint32 c, qint32 t) { return model->metaClass(c)->metaItem(t); }

  qx::engine::RecordingEngineHost host;
  Ptr<XmlApplication> app;
  StatusLineHistory status;
  Ptr<MetaModel> model;
};

// Compares a text with its golden file; QX_UPDATE_GOLDEN=1 writes the file instead.
void expectGolden(const QString& name, const QString& text) {
  const QString path = QString::fromUtf8(QX_METAMODEL_TEST_DATA) + QStringLiteral("/golden/") + name;
  if (qEnvironmentVariableIntValue("QX_UPDATE_GOLDEN") == 1) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    return;
  }
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing golden file " << name.toStdString();
  EXPECT_EQ(text.toUtf8(), f.readAll()) << name.toStdString();
}

void expectWellFormed(const QString& name, const QString& text) {
  qx::xml::Document doc = qx::xml::Document::create();
  EXPECT_TRUE(doc.loadXML(text)) << name.toStdString() << ": " << doc.parseError().reason.toStdString();
}

TEST_F(MetamodelXmlTest, EveryDocumentOfEveryTypeMatchesItsGoldenFileAndParses) {
  ASSERT_NO_FATAL_FAILURE(openTestMetamodel());
  for (qint32 c = 1; c <= 3; ++c) {
    const Ptr<QXCollection> items = model->metaClass(c)->MetaItems();
    for (qint32 t = 1; t <= items->Count(); ++t) {
      const Ptr<MetaItem> type = item(c, t);
      const QString stem = QStringLiteral("c%1t%2.").arg(c).arg(t);
      const QList<std::pair<QString, QString>> documents{
          {QStringLiteral("GetMetaDataXML"), type->GetMetaDataXML()},
          {QStringLiteral("GetMetaDataXMLWithInvisible"), type->GetMetaDataXMLWithInvisible()},
          {QStringLiteral("GetMetaDataXML2"), type->GetMetaDataXML2().toString()},
          {QStringLiteral("GetMetaDataXMLForLibNet"), type->GetMetaDataXMLForLibNet().toString()},
          {QStringLiteral("EditFlagsMetaPages"), QStringLiteral("<MetaPages") +
                                                     type->GetMetaDataXMLCore(false, false, false, true) + kCrLf +
                                                     QStringLiteral("</MetaPages>")},
      };
      for (const auto& [form, text] : documents) {
        expectGolden(stem + form + QStringLiteral(".xml"), text);
        expectWellFormed(stem + form, text);
        // No bare line feed: every line break is CR LF.
        EXPECT_EQ(text.count(QLatin1Char('\n')), text.count(kCrLf)) << (stem + form).toStdString();
      }
    }
  }
}

TEST_F(MetamodelXmlTest, InvisiblePropertiesOnlyWithInvisibleAndInTheLibNetForm) {
  ASSERT_NO_FATAL_FAILURE(openTestMetamodel());
  const Ptr<MetaItem> thing = item(3, 1);
  const QString hidden = QStringLiteral("Name=\"Hidden Note\"");
  EXPECT_FALSE(thing->GetMetaDataXML().contains(hidden));
  EXPECT_TRUE(thing->GetMetaDataXMLWithInvisible().contains(hidden));
  EXPECT_TRUE(thing->GetMetaDataXMLForLibNet().toString().contains(hidden));
  EXPECT_FALSE(thing->GetMetaDataXML2().toString().contains(hidden));
}

TEST_F(MetamodelXmlTest, BooleansUseTheEncodingOfTheirAttribute) {
  ASSERT_NO_FATAL_FAILURE(openTestMetamodel());
  qx::xml::Document doc = qx::xml::Document::create();
  ASSERT_TRUE(doc.loadXML(item(3, 1)->GetMetaDataXMLWithInvisible()));
  struct Case {
    const char* xpath;
    const char* attribute;
    const char* expected;
  };
  const Case cases[] = {
      // "TRUE" / "FALSE"
      {"//MetaProperty[@Name='Owner']", "Key", "TRUE"},
      {"//MetaProperty[@Name='Kind']", "Key", "FALSE"},
      {"//MetaProperty[@Name='Kind']", "AsGUID", "FALSE"},
      {"//MetaPage[@Name='General']", "StartsChapter", "TRUE"},
      {"//MetaPage[@Name='More']", "StartsChapter", "FALSE"},
      {"/MetaPages", "Instantiable", "TRUE"},
      {"/MetaPages", "Addressable", "TRUE"},
      {"//MetaProperty[@Name='Kind']", "FromDef", "FALSE"},
      {"//MetaProperty[@Name='Kind']", "ToTag", "FALSE"},
      // "T" / "F"
      {"//MetaProperty[@Name='Start']", "HasGroup", "T"},
      {"//MetaProperty[@Name='Kind']", "HasGroup", "F"},
      // the platform's Boolean text
      {"//MetaProperty[@Name='Kind']", "ChoicesOnly", "True"},
      {"//MetaProperty[@Name='Owner']", "ChoicesOnly", "False"},
      {"//MetaProperty[@Name='Kind']", "CausesApply", "False"},
      {"//MetaProperty[@Name='Kind']", "ReadOnlyObject", "False"},
      {"//MetaProperty[@Name='Kind']", "ForceReadOnly", "False"},
      {"//MetaProperty[@Name='Kind']", "PromptIfNew", "False"},
      {"//MetaProperty[@Name='Kind']", "PromptIfCopy", "False"},
      {"//KeyedBy", "Qualifiable", "True"},
  };
  for (const Case& c : cases) {
    const qx::xml::Node node = doc.selectSingleNode(QString::fromLatin1(c.xpath));
    ASSERT_FALSE(node.isNull()) << c.xpath;
    EXPECT_EQ(node.getAttribute(QString::fromLatin1(c.attribute)), QString::fromLatin1(c.expected))
        << c.xpath << " @" << c.attribute;
  }
  // The relation ends of a property are written for definition types only.
  EXPECT_FALSE(item(1, 1)->GetMetaDataXML2().toString().contains(QStringLiteral("FromTag")));
}

TEST_F(MetamodelXmlTest, ModeTextsAreEscapedAndOtherClassesHaveNoDrawMenu) {
  ASSERT_NO_FATAL_FAILURE(openTestMetamodel());
  const QString plan = item(1, 1)->GetMetaDataXML();
  EXPECT_TRUE(plan.contains(QStringLiteral(" Mode=\"plan &amp; &lt;draft&gt; &quot;one&quot;\"")));
  EXPECT_TRUE(plan.contains(QStringLiteral(" Mode = \"a&lt;b\"")));
  EXPECT_TRUE(item(2, 1)->GetDrawMenuXML().isEmpty());
  EXPECT_TRUE(item(3, 1)->GetDrawMenuXML().isEmpty());
}

TEST_F(MetamodelXmlTest, AnItemWithoutItsClassHasNoDocument) {
  ASSERT_NO_FATAL_FAILURE(openTestMetamodel());
  // A supported symbol type of a diagram type has no MetaClass.
  const Ptr<MetaItem> supported = qx::com::toPtr<MetaItem>(item(1, 1)->SupportedMetaItems()->Item(1));
  ASSERT_TRUE(supported);
  try {
    supported->GetMetaDataXML();
    FAIL() << "no error";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), qx::com::ObjectVariableNotSet);
  }
  // The element forms need no class.
  EXPECT_TRUE(supported->GetMetaDataXML2().toString().startsWith(QStringLiteral("<MetaItem  TypeName=\"Note\"")));
}

TEST_F(MetamodelXmlTest, WholeMetamodelTextListsEveryClassAndReturnsTheNewTextEachTime) {
  ASSERT_NO_FATAL_FAILURE(openTestMetamodel());
  const QString first = model->GetMetaDataXML();
  ASSERT_TRUE(first.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n<MetaModel>")));
  expectWellFormed(QStringLiteral("GetMetaDataXML"), first);
  qx::xml::Document doc = qx::xml::Document::create();
  ASSERT_TRUE(doc.loadXML(first));
  EXPECT_EQ(doc.selectNodes(QStringLiteral("/MetaModel/MetaClass")).length(), 3);
  EXPECT_EQ(doc.selectNodes(QStringLiteral("/MetaModel/MetaClass[@ClassNumber='3']/MetaItems/MetaItem")).length(), 3);
  EXPECT_EQ(doc.selectNodes(QStringLiteral("/MetaModel/MetaClass/MetaItems/MetaPages")).length(), 8);
  EXPECT_EQ(model->GetMetaDataXML(true), first);  // every type of this metamodel is supported
}

// Every type, supported or not: each class lists every type number from 1 to its highest in
// order, a number the metamodel leaves unused as a type with an empty name; the supported text
// lists only the types the metamodel has.
TEST_F(MetamodelXmlTest, WholeMetamodelTextOfEveryTypeListsEveryTypeNumberOfTheDefaultMetamodel) {
  ASSERT_NO_FATAL_FAILURE(open(nullptr));
  const QString all = model->GetMetaDataXML(false);
  qx::xml::Document doc = qx::xml::Document::create();
  ASSERT_TRUE(doc.loadXML(all)) << doc.parseError().reason.toStdString();
  const qx::engine::Metamodel& mm = EngineState::instance().encyclopedia()->metamodel();
  for (qint32 c = 1; c <= 3; ++c) {
    SCOPED_TRACE(c);
    const qx::xml::NodeList items =
        doc.selectNodes(QStringLiteral("/MetaModel/MetaClass[@ClassNumber='%1']/MetaItems/MetaItem").arg(c));
    ASSERT_GT(qsizetype(mm.types(c).size()), 0);
    ASSERT_LT(qsizetype(mm.types(c).size()), mm.maxType(c)) << "the default metamodel leaves numbers unused";
    ASSERT_EQ(items.length(), mm.maxType(c));
    for (qint32 t = 1; t <= mm.maxType(c); ++t) {
      const qx::xml::Node item = items.item(t - 1);
      EXPECT_EQ(item.getAttribute(QStringLiteral("TypeNumber")), QString::number(t));
      const qx::engine::MetaType* type = mm.type(c, t);
      ASSERT_EQ(item.getAttribute(QStringLiteral("TypeName")), type ? type->name : QString()) << t;
    }
  }
  qx::xml::Document supported = qx::xml::Document::create();
  ASSERT_TRUE(supported.loadXML(model->GetMetaDataXML(true)));
  EXPECT_EQ(supported.selectNodes(QStringLiteral("/MetaModel/MetaClass[@ClassNumber='3']/MetaItems/MetaItem")).length(),
            mm.types(3).size());
}

// ---- the cache file ----------------------------------------------------------------------

TEST_F(MetamodelXmlTest, CacheFileOfTheDefaultMetamodelParsesAndHoldsRelationsAndStandardTypes) {
  ASSERT_NO_FATAL_FAILURE(open(nullptr));
  const QString path = model->WriteMetaModelCacheFile(true);
  ASSERT_FALSE(path.isEmpty());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<MetaModel>"));
  qx::xml::Document doc = qx::xml::Document::create();
  ASSERT_TRUE(doc.load(path)) << doc.parseError().reason.toStdString();

  const std::shared_ptr<const qx::engine::Metamodel> mm = qx::engine::MetamodelLoader::defaultMetamodel();
  // Relation types from 0 up to the first number the engine has no answer for.
  const qx::xml::NodeList relations =
      doc.selectNodes(QStringLiteral("/MetaModel/MetaClass[@ClassNumber='4'][@ClassName='Relations']/MetaItems/MetaItem"));
  ASSERT_EQ(relations.length(), mm->maxRelationType() + 1);
  for (qint32 r = 0; r < relations.length(); ++r) {
    EXPECT_EQ(relations.item(r).getAttribute(QStringLiteral("TypeNumber")), QString::number(r));
    const qx::engine::MetaRelationType* type = mm->relationType(r);
    EXPECT_EQ(relations.item(r).getAttribute(QStringLiteral("TypeName")), type ? type->name : QString()) << r;
  }
  struct Std {
    const char* name;
    const char* dataType;
    const char* maxLength;
  };
  const Std standard[] = {
      {"description", "string", "65531"}, {"name", "char", "80"},         {"class", "number", "2"},
      {"update date", "date", "8"},       {"update time", "time", "6"},
  };
  for (const Std& s : standard) {
    const qx::xml::Node node = doc.selectSingleNode(
        QStringLiteral("/MetaModel/MetaClass[@ClassNumber='5'][@ClassName='Internal']/MetaItems/MetaItem[@TypeName='%1']")
            .arg(QLatin1String(s.name)));
    ASSERT_FALSE(node.isNull()) << s.name;
    EXPECT_EQ(node.getAttribute(QStringLiteral("DataType")), QLatin1String(s.dataType)) << s.name;
    EXPECT_EQ(node.getAttribute(QStringLiteral("MaxLength")), QLatin1String(s.maxLength)) << s.name;
  }
  const qx::xml::NodeList std = doc.selectNodes(QStringLiteral("/MetaModel/MetaClass[@ClassNumber='5']/MetaItems/MetaItem"));
  for (qint32 i = 0; i < std.length(); ++i)
    EXPECT_EQ(std.item(i).getAttribute(QStringLiteral("TypeNumber")), QString::number(i + 1));
  // The types of the classes are written in the LibNet form, each with its MetaPages.
  EXPECT_EQ(doc.selectNodes(QStringLiteral("/MetaModel/MetaClass[@ClassNumber='3']/MetaItems/MetaItem")).length(),
            mm->types(3).size());
  EXPECT_FALSE(doc.selectSingleNode(QStringLiteral("//MetaItem/MetaProperties/MetaProperty")).isNull());

  // The engine takes the file.
  QVariant status = 5;
  qx::com::call(state().gServicesEngine, "SetMetaModelCacheFile", {path, qx::com::byRef(status)});
  EXPECT_EQ(status.toInt(), 0);
}

// The whole cache file of the default metamodel's supported types, byte for byte, written twice
// by one MetaModel (the second run finds every object made).
TEST_F(MetamodelXmlTest, CacheFileOfTheDefaultMetamodelMatchesItsGoldenFile) {
  ASSERT_NO_FATAL_FAILURE(open(nullptr));
  {
    const QString name = QStringLiteral("cache.supported.xml");
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      const QString path = model->WriteMetaModelCacheFile(true);
      ASSERT_FALSE(path.isEmpty());
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      // Read as UTF-8 (the golden helper writes the text back as UTF-8, byte-order mark and all).
      expectGolden(name, QString::fromUtf8(file.readAll()));
    }
  }
}

TEST_F(MetamodelXmlTest, TheFilesLieInAPrivateFolderAndOnlyTheCacheFileStays) {
  ASSERT_NO_FATAL_FAILURE(open(nullptr));
  const QString shared = QDir(qx::com::call(app->ency->files, "QX_File_GetFolderLocation", {0, 259}).toString())
                             .canonicalPath();
  const auto runFiles = [&] {
    QStringList found;
    QDirIterator it(shared, {QStringLiteral("gmd*.tmp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    return found;
  };
  // The text is the answer: no file stays.
  ASSERT_FALSE(model->GetMetaDataXML(true).isEmpty());
  EXPECT_EQ(runFiles(), QStringList());

  const QString path = model->WriteMetaModelCacheFile(true);
  ASSERT_FALSE(path.isEmpty());
  const QString folder = QFileInfo(path).absolutePath();
  EXPECT_NE(QDir(folder).canonicalPath(), shared);
  EXPECT_TRUE(QDir(folder).canonicalPath().startsWith(shared + u'/')) << folder.toStdString();
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(runFiles(), QStringList({QFileInfo(path).canonicalFilePath()}));

  // The folder goes with the metamodel.
  app->ency->SetMetaModel(nullptr);
  model.reset();
  EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(MetamodelXmlTest, ProgressTextsOnlyOutsideTheQuietMode) {
  ASSERT_NO_FATAL_FAILURE(open(nullptr));
  const QString prefix = LocalString(451) + QLatin1Char(' ');
  for (const bool quiet : {false, true}) {
    state().gQuietMode = quiet;
    status.texts.clear();
    ASSERT_FALSE(model->WriteMetaModelCacheFile(true).isEmpty()) << quiet;
    if (quiet) {
      EXPECT_TRUE(status.texts.isEmpty());
      continue;
    }
    ASSERT_GE(status.texts.size(), 4);
    EXPECT_EQ(status.texts.first(), prefix + QStringLiteral("0%"));
    // The status line is cleared once the file is written.
    EXPECT_EQ(status.texts.takeLast(), QString());
    EXPECT_EQ(status.texts.last(), prefix + QStringLiteral("49%"));
    for (const QString& text : status.texts) {
      ASSERT_TRUE(text.startsWith(prefix) && text.endsWith(QLatin1Char('%'))) << text.toStdString();
      const qint32 percent = text.mid(prefix.size()).chopped(1).toInt();
      EXPECT_GE(percent, 0);
      EXPECT_LE(percent, 49);
    }
  }
  state().gQuietMode = false;
}

TEST_F(MetamodelXmlTest, AMetamodelWithoutTheFixedTypesGivesNoCacheFile) {
  ASSERT_NO_FATAL_FAILURE(openTestMetamodel());
  qx::win::MessageBoxService::reset();
  // The test metamodel has no symbol type 11 and no definition types 802 and 803: their
  // placeholders cannot be named, so the run fails as a whole and says so once.
  EXPECT_TRUE(model->WriteMetaModelCacheFile(true).isEmpty());
  EXPECT_EQ(qx::win::MessageBoxService::recorded().size(), 1);
}

TEST_F(MetamodelXmlTest, ACacheFileThatCannotBeSavedGivesOneMessageAndNoPath) {
  ASSERT_NO_FATAL_FAILURE(open(nullptr));
  // A folder stands where the cache file goes: everything is built, the save fails.
  const QString path = model->metaTempFile(1);
  ASSERT_TRUE(QDir().mkpath(path));
  qx::win::MessageBoxService::reset();
  EXPECT_EQ(model->WriteMetaModelCacheFile(true), QString());
  const QList<qx::win::MessageBoxRecord> boxes = qx::win::MessageBoxService::recorded();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes.first().request.text.contains(QStringLiteral("3004"))) << boxes.first().request.text.toStdString();
  EXPECT_TRUE(QFileInfo(path).isDir());
  // Once the way is clear the next run writes the file.
  ASSERT_TRUE(QDir(path).removeRecursively());
  EXPECT_EQ(model->WriteMetaModelCacheFile(true), path);
  EXPECT_TRUE(QFileInfo(path).isFile());
}

TEST_F(MetamodelXmlTest, AFailingClassGivesOneMessageAndNoFileEvenWhenAnEarlierRunLeftOne) {
  ASSERT_NO_FATAL_FAILURE(open(nullptr));
  const QString earlier = model->WriteMetaModelCacheFile(true);
  ASSERT_FALSE(earlier.isEmpty());
  ASSERT_TRUE(QFile::exists(earlier));
  qx::win::MessageBoxService::reset();
  // The engine goes away under the writer: the first class cannot be filled.
  const Ptr<MetaModel> fresh = qx::com::makePtr<MetaModel>();
  fresh->SetParentEncyclopedia(qx::com::ObjectRef(app->ency));
  fresh->InitMetaModel();
  EngineState::instance().closeEncyclopedia();
  EXPECT_EQ(fresh->WriteMetaModelCacheFile(true), QString());
  const QList<qx::win::MessageBoxRecord> boxes = qx::win::MessageBoxService::recorded();
  EXPECT_EQ(boxes.size(), 1);
  if (!boxes.isEmpty()) {
    const QString text = boxes.first().request.text;
    EXPECT_TRUE(text.startsWith(FormatLocalString(LocalString(845), {LocalString(55022)}) + kCrLf)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(", Src="))) << text.toStdString();
  }
  // Each metamodel writes in a folder of its own: the failed run left no file where its cache
  // file would have been, and the earlier run's file is the earlier metamodel's.
  EXPECT_FALSE(QFile::exists(fresh->metaTempFile(1)));
  EXPECT_NE(QFileInfo(fresh->metaTempFile(1)).absolutePath(), QFileInfo(earlier).absolutePath());
}

// ---- the placeholder types, over scripted engines -------------------------------------------

class MetamodelPlaceholderTest : public MetamodelTest {
 protected:
  void SetUp() override {
    MetamodelTest::SetUp();
    design->itemInformation[13] = {0, QStringLiteral("T")};  // every type requires a name
    app->ency->files = qx::com::createObject(QStringLiteral("QXUtils.QX_File_Utils"));
    // Symbol type 11 and definition types 802 and 803 exist, but no supported type lists them.
    script.types[1] = {QStringLiteral("Plan")};
    script.types[2].clear();
    for (qint32 t = 1; t <= 11; ++t) script.types[2] << QStringLiteral("Symbol %1").arg(t);
    script.types[3].clear();
    for (qint32 t = 1; t <= 803; ++t) script.types[3] << QStringLiteral("Definition %1").arg(t);
    script.types[3][801] = QStringLiteral("Transfer & Unit");
    script.supported = {{1, {QStringLiteral("Plan")}}, {3, {QStringLiteral("Definition 1")}}};
    script.symbols = {{1, {1}}};
    scriptEngines();
    imf->answer("QXGetRelationTypeName2", [](QVariantList& a) {
      if (a[0].toInt() > 1) return 1;
      a[1] = a[0].toInt() == 0 ? QStringLiteral("Null") : QStringLiteral("Uses \"this\"");
      return 0;
    });
  }
};

TEST_F(MetamodelPlaceholderTest, TheSettingDecidesOnTheDefinitionPlaceholders) {
  struct Case {
    const char* setting;
    bool definitions;
  };
  for (const Case c : {Case{"N", true}, Case{"n", true}, Case{"Y", false}}) {
    WriteIni(MainSection(), QStringLiteral("OverrideQUILLMetaModel"), QString::fromLatin1(c.setting));
    const Ptr<MetaModel> model = newModel();
    const QString path = model->WriteMetaModelCacheFile(true);
    ASSERT_FALSE(path.isEmpty()) << c.setting;
    qx::xml::Document doc = qx::xml::Document::create();
    ASSERT_TRUE(doc.load(path)) << c.setting;
    // Symbol type 11 always, named as the metamodel names it.
    const qx::xml::Node symbol = doc.selectSingleNode(
        QStringLiteral("/MetaModel/MetaClass[@ClassName='Symbols'][@ClassNumber='2']/MetaItems/MetaItem[@TypeNumber='11']"));
    ASSERT_FALSE(symbol.isNull()) << c.setting;
    EXPECT_EQ(symbol.getAttribute(QStringLiteral("TypeName")), QStringLiteral("Symbol 11"));
    const qx::xml::Node transfer = doc.selectSingleNode(
        QStringLiteral("/MetaModel/MetaClass[@ClassName='Definitions']/MetaItems/MetaItem[@TypeNumber='802']"));
    const qx::xml::Node object = doc.selectSingleNode(
        QStringLiteral("/MetaModel/MetaClass[@ClassName='Definitions']/MetaItems/MetaItem[@TypeNumber='803']"));
    EXPECT_EQ(!transfer.isNull(), c.definitions) << c.setting;
    EXPECT_EQ(!object.isNull(), c.definitions) << c.setting;
    if (!transfer.isNull()) EXPECT_EQ(transfer.getAttribute(QStringLiteral("TypeName")), QStringLiteral("Transfer & Unit"));
    // The relation types, escaped, each closed directly after its last value.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("<MetaClass ClassName=\"Relations\" ClassNumber=\"4\">\r\n<MetaItems>\r\n"
                               "<MetaItem TypeName=\"Null\" TypeNumber=\"0\"/>\r\n"
                               "<MetaItem TypeName=\"Uses &quot;this&quot;\" TypeNumber=\"1\"/>\r\n"
                               "</MetaItems>\r\n</MetaClass>\r\n<MetaClass ClassName=\"Internal\" ClassNumber=\"5\">"));
  }
}

}  // namespace
}  // namespace qx::main::test

#include "test_metamodel_xml.moc"

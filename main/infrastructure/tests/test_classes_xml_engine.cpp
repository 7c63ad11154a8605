// The classes XML round trip on the engine's own objects: every definition and diagram of a copy
// of the sample encyclopedia exported through the real parameter bag, in both encodings, and
// imported into a fresh encyclopedia, by the Encyclopedia's SetXMLEx and by a drop of the file
// on the real main window. The main Application is a small stand-in that hands out the object
// model's Encyclopedia, writes the status line and counts the browser refreshes.
#include "main/infrastructure/ClassesXml.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/commands/CommandHandlers.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/Statline.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/shell/tests/MainWindowFixture.h"
#include "main/startup/ProgramCommandHandlers.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/components/BrowserSelection.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/params/ParamBag.h"
#include "platform/win/DataObject.h"
#include "platform/win/MessageBox.h"

#include "testsupport/SampleEncyclopedia.h"
#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QMimeData>

namespace qx::main::test {
namespace {

// Q_OBJECT in a .cpp file is why this file ends by including its own .moc: without that include
// the meta-object of the class would have no definition. The counter and the encyclopedia object
// belong to the instance, and each test's fixture makes a new one.
class EngineApplication : public qx::main::Application {
  Q_OBJECT
 public:
  EngineApplication() : qx::main::Application(nullptr) {}

  // The object stays the same while a test swaps the engine's encyclopedia, and the import through
  // it is expected to land in whichever one is open at that moment.
  qx::com::Ptr<qx::main::Encyclopedia> ency = qx::com::makePtr<qx::main::Encyclopedia>();
  int refreshes = 0;
  qx::com::ObjectRef encyclopedia() override { return qx::com::ObjectRef(ency); }
  void WriteStatusLineEx(qint32 panel, QString& text, qint32 back, qint32 fore) override {
    SetStatusPanelTextEx(panel, text, back, fore);
  }
  void BrowserRefresh() override { ++refreshes; }
};

// Dereferences the engine's current encyclopedia without a check, so one must be open. Ask again
// after openNewEncyclopedia instead of keeping the reference, because another object is the
// current one then.
qx::engine::Encyclopedia& engineEncy() { return *qx::engine::EngineState::instance().encyclopedia(); }

// "class:type:name" of every definition and diagram, sorted.
QStringList itemNames() {
  QList<qx::engine::ItemRecord> records;
  // The empty filter reads items of other classes too, and the loop below drops them. The check is
  // an EXPECT because an ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(engineEncy().store().readAll(qx::engine::ItemFilter{}, &records));
  QStringList names;
  // Class 1 is a diagram and class 3 a definition, so a definition of type 30 named "Far" gives
  // "3:30:Far". The ids are left out, so the comparison does not depend on the ids an import
  // gives. Equal names stay in the list as often as they occur, so a lost duplicate shows up too.
  for (const qx::engine::ItemRecord& r : records)
    if (r.item.itemClass == 1 || r.item.itemClass == 3)
      names << QStringLiteral("%1:%2:%3").arg(r.item.itemClass).arg(r.item.type).arg(r.item.name);
  names.sort();
  return names;
}

// The fixture fills process-wide state: the open encyclopedia, two global object references and,
// in some tests, the command handlers and the parameter bag's threshold. Whatever a test sets
// there has to be undone in TearDown, or it reaches the next test.
class ClassesXmlEngineTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // A failed ASSERT here ends SetUp and the test body is skipped, but TearDown still runs, so
    // TearDown has to cope with a half-finished setup.
    ASSERT_TRUE(qx::test::openSampleCopy(QStringLiteral("Sample.qxe")));
    state().gImfEngine = qx::com::makePtr<qx::engine::ImfEngine>();
    objectModelState().gApplication = app;
    // The folder ends with a slash because the tests append file names to it directly.
    folder = qx::test::testRoot() + QStringLiteral("/export/");
    QDir().mkpath(folder);
  }
  void TearDown() override {
    // The threshold is static and the round trip test changes it, so it goes back first. The
    // global references are dropped before the encyclopedia is closed, and the base class takes
    // down its own part last.
    qx::engine::ParamBag::setTemporaryFileThreshold(threshold);
    setCommandHandlers(nullptr);
    objectModelState().gApplication.reset();
    state().gImfEngine.reset();
    qx::engine::EngineState::instance().closeEncyclopedia();
    MainWindowTest::TearDown();
  }

  // A definition whose name needs more than ASCII, then every definition and diagram selected.
  qx::com::ObjectRef selectEverything() {
    QList<qx::engine::ItemRecord> records;
    EXPECT_TRUE(engineEncy().store().readAll(qx::engine::ItemFilter{}, &records));
    qint32 definitionType = 0;
    // The new definition borrows the type of the first definition found, so it has a type the
    // sample really uses. The type stays 0 if there is no definition.
    for (const qx::engine::ItemRecord& r : records)
      if (r.item.itemClass == 3 && definitionType == 0) definitionType = r.item.type;
    qx::engine::ItemRecord extra;
    // The three characters reach ever further: the first is in Latin-1, the euro sign is in the
    // Western Windows code page but not in Latin-1, and the Korean syllable is in neither. The
    // ANSI export must bring back all of them.
    EXPECT_TRUE(engineEncy().store().prepareNew(3, definitionType, QStringLiteral("Caf\u00e9 \u20ac \ud55c"), &extra));
    EXPECT_TRUE(engineEncy().store().save(extra));
    // The list was read before the new definition was saved, so it has to be added by hand to
    // become part of the selection.
    records.append(extra);
    auto sel = qx::com::makePtr<qx::engine::BrowserSelection>();
    for (const qx::engine::ItemRecord& r : records)
      if (r.item.itemClass == 1 || r.item.itemClass == 3)
        sel->Add(r.item.name, r.item.ddId, r.item.itemClass, r.item.type, QStringLiteral("k%1").arg(r.item.ddId));
    return qx::com::ObjectRef(sel);
  }

  // Replaces the open encyclopedia by a new empty one.
  void openNewEncyclopedia(const QString& fileName) {
    qx::engine::Error err;
    qx::engine::CreateOptions options;
    options.auditId = QStringLiteral("SAMPLE");
    // A failed ASSERT in this helper ends the helper but not the test that called it. The round
    // trip test therefore checks for itself that the open encyclopedia is empty before it imports.
    auto fresh = qx::engine::Encyclopedia::create(folder + fileName, options, &err);
    ASSERT_TRUE(fresh) << err.message.toStdString();
    ASSERT_TRUE(qx::engine::EngineState::instance().adoptEncyclopedia(std::move(fresh), &err));
  }

  qx::com::Ptr<EngineApplication> app = qx::com::makePtr<EngineApplication>();
  QString folder;
  // Read when the fixture is constructed, before a test body can change it, so TearDown restores
  // the value that was there before.
  const qsizetype threshold = qx::engine::ParamBag::temporaryFileThreshold();
};

TEST_F(ClassesXmlEngineTest, EveryItemOfTheSampleComesBackInAFreshEncyclopediaInBothEncodings) {
  struct Case {
    const char* setting;
    // The first limit is 1048576, which leaves texts up to that length in memory. The second is
    // 400, so that longer texts take the way through files.
    qsizetype threshold;  // texts above it go through temporary files
  } cases[] = {{"Unicode", 1 << 20}, {"ANSI", 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    // SetUp has opened the sample already, but the second pass needs it again because the first
    // one ends with the imported encyclopedia open.
    ASSERT_TRUE(qx::test::openSampleCopy(QStringLiteral("Sample.qxe")));
    const qx::com::ObjectRef selection = selectEverything();
    // Taken after selectEverything, so the list includes the definition added there.
    const QStringList before = itemNames();
    ASSERT_GT(before.size(), 5);
    WriteIni(MainSection(), QStringLiteral("XML_Encoding"), QString::fromLatin1(c.setting));
    qx::engine::ParamBag::setTemporaryFileThreshold(c.threshold);
    // The path has no extension here. The export adds ".xml" and writes the full name back into
    // the variable, and the import below reads from that name.
    QString path = folder + QString::fromLatin1(c.setting);
    bool single = true, option = false;
    ASSERT_TRUE(ExportClassesXml(selection, path, single, option));
    EXPECT_EQ(path, folder + QString::fromLatin1(c.setting) + ".xml");
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({"qxxmlx-*"}), QStringList()) << "temporary files deleted";

    openNewEncyclopedia(QString::fromLatin1(c.setting) + ".qxe");
    // Proves that the names found after the import can only come from the file.
    ASSERT_EQ(itemNames(), QStringList());
    qint32 collision = 1;
    bool fromFile = true, validate = true;
    ASSERT_TRUE(app->ency->SetXMLEx(path, collision, fromFile, validate));
    EXPECT_EQ(itemNames(), before);
  }
}

TEST_F(ClassesXmlEngineTest, AnExportedFileDroppedOnTheMainWindowIsImportedAndTheBrowsersRefreshedOnce) {
  QString path = folder + "dropped.xml";
  bool single = true, option = false;
  ASSERT_TRUE(ExportClassesXml(selectEverything(), path, single, option));
  // The names must be read before the new encyclopedia replaces the one they come from.
  const QStringList exported = itemNames();

  loadWindow();
  setCommandHandlers(std::make_shared<ProgramCommandHandlers>());
  openNewEncyclopedia("Fresh.qxe");
  QMimeData mime;
  qx::win::setDataObjectData(mime, qx::win::vbCFFiles, QStringList{path});
  qint32 effect = 1;
  // The handler is called directly, without a real drag. As in a VB OLEDragDrop event, the
  // arguments after the data are the effect (1 is copy), the button, the shift state and the
  // position.
  form->MDIForm_OLEDragDrop(qx::win::DataObject(&mime), effect, 1, 0, 0, 0);

  EXPECT_EQ(itemNames(), exported);
  EXPECT_EQ(app->refreshes, 1);
  EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// Files dropped on the main window that the import refuses: the box names the file and says
// why, nothing is imported and the browsers are not refreshed.
TEST_F(ClassesXmlEngineTest, ARefusedDroppedFileIsNamedWithTheReasonInTheBox) {
  loadWindow();
  setCommandHandlers(std::make_shared<ProgramCommandHandlers>());
  openNewEncyclopedia("Fresh.qxe");
  // The file has to exist with known content, so that the refusal cannot come from a missing file
  // and leaked content could be recognised in the box.
  const QString secret = folder + "secret.txt";
  QFile s(secret);
  ASSERT_TRUE(s.open(QIODevice::WriteOnly) && s.write("secret") == 6);
  s.close();
  struct Case {
    const char* what;
    QByteArray text;
    const char* says;
  } cases[] = {
      {"an external entity",
       "<?xml version='1.0'?><!DOCTYPE QXRepository [<!ENTITY x SYSTEM 'file://" + secret.toUtf8() +
           "'>]><QXRepository><QXItem DDID='1' Class='3' Type='30' Name='&x;'/></QXRepository>",
       "the XML cannot be read"},
      {"a symbol out of range",
       "<QXRepository><QXItem DDID='1' Class='1' Type='1' Name='Far'>"
       "<QXSymbol DDID='2' Type='23' Name='Faraway' Definition='0' X='0' Y='0' Width='100' Height='-2147483648'/>"
       "</QXItem></QXRepository>",
       "outside the diagram's coordinate range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = folder + "hostile.xml";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(c.text) == c.text.size());
    f.close();
    // Clears the boxes of the previous case, so the count of one below is for this drop alone.
    qx::win::MessageBoxService::reset();
    QMimeData mime;
    qx::win::setDataObjectData(mime, qx::win::vbCFFiles, QStringList{path});
    qint32 effect = 1;
    form->MDIForm_OLEDragDrop(qx::win::DataObject(&mime), effect, 1, 0, 0, 0);
    const auto boxes = qx::win::MessageBoxService::recorded();
    ASSERT_EQ(boxes.size(), 1);
    const QString said = boxes[0].request.text;
    EXPECT_TRUE(said.startsWith(FormatLocalString(LocalString(146), {path}) + "\r\n")) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
    // The closing quote matters: it finds the file's content shown as a quoted value, while the
    // file name does not match because "secret" is followed by a dot there.
    EXPECT_FALSE(said.contains("secret\"")) << said.toStdString();
    EXPECT_EQ(itemNames(), QStringList());
    // The counter is not reset between the cases, so 0 here covers the drops before this one as
    // well.
    EXPECT_EQ(app->refreshes, 0);
  }
}

}  // namespace
}  // namespace qx::main::test

#include "test_classes_xml_engine.moc"

// The BPMN export and import operations over stand-in interchange and zip components that
// record what they are asked and answer as each case scripts.
#include "main/infrastructure/BpmnConversion.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/Statline.h"
#include "main/tests/MainTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/Pointer.h"
#include "platform/win/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

// What the stand-ins were asked, and how they answer.
struct Script {
  bool exportResult = true;
  bool importResult = true;
  // Empty means the zip call worked: the export case expects True exactly when this text is empty,
  // and a text such as "disk full" ends up in the message box.
  QString zipError;
  QStringList calls;
  int zipObjects = 0;
  // Panel 1 and the pointer while the interchange works.
  QString panelDuringCall;
  qint16 pointerDuringCall = 0;
  // noteProgress dereferences this without a check, so it must be set before an operation reaches
  // the interchange.
  RecordingStatusBar* statusBar = nullptr;
};
// The class registry creates the fakes without arguments, so they reach the running fixture's
// script through this pointer. It is valid between SetUp and TearDown.
Script* script = nullptr;

// Samples the panel and pointer from inside the interchange call, because TearDown expects both to
// be reset once the operation has returned and a later look would miss them.
void noteProgress() {
  script->panelDuringCall = script->statusBar->panels.value(1).text;
  script->pointerDuringCall = qx::ui::screenMousePointer();
}

class FakeInterchange : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE bool ExportToBPMN(const QString& xmlFile, const QString& targetFolder) {
    script->calls << QStringLiteral("ExportToBPMN %1 %2").arg(xmlFile, targetFolder);
    noteProgress();
    // Writes the file whatever exportResult says, so a failed export also leaves a non-empty
    // temporary folder that has to be removed.
    QFile out(QDir(targetFolder).filePath(QStringLiteral("Flow.bpmn")));
    if (out.open(QIODevice::WriteOnly)) out.write("<definitions/>");
    return script->exportResult;
  }
  Q_INVOKABLE bool ImportFromBPMN(const QString& sourceFolder, QString& xmlFile) {
    script->calls << QStringLiteral("ImportFromBPMN %1 %2").arg(sourceFolder, xmlFile);
    noteProgress();
    // xmlFile goes both ways: it arrives as the caller's folder, which the journal line above has
    // already recorded, and leaves as the produced path. sourceFolder must end in a slash, as the
    // two parts are simply joined.
    xmlFile = sourceFolder + QStringLiteral("produced.xml");
    return script->importResult;
  }
};

class FakeZip : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString errorMessage READ errorMessage)
 public:
  FakeZip() { ++script->zipObjects; }
  Q_INVOKABLE void CreateZipFile(const QString& folder, const QString& archive) {
    script->calls << QStringLiteral("CreateZipFile %1 %2").arg(folder, archive);
    // Lists the folder during the call, since the export deletes it before returning. One exported
    // file gives "files Flow.bpmn".
    script->calls << QStringLiteral("files %1").arg(QDir(folder).entryList(QDir::Files).join(u','));
  }
  Q_INVOKABLE void ExtractZipFile(const QString& archive, const QString& folder) {
    script->calls << QStringLiteral("ExtractZipFile %1 %2").arg(archive, folder);
  }
  QString errorMessage() const { return script->zipError; }
};

const QString kInterchange = QStringLiteral("QXBPMNXMLInterchange.QXBPMNXMLInterchange");
const QString kZip = QStringLiteral("QX.NET.Utils.ZipUtils");

class BpmnConversionTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    // The utilities library registers its own zip class when it loads: load it first.
    qx::com::createObject(QStringLiteral("QXUtils.QX_File_Utils"));
    script_.statusBar = &statusBar;
    // Must precede any creation of FakeZip, whose constructor writes through this pointer.
    script = &script_;
    qx::com::registerClass<FakeInterchange>(kInterchange);
    qx::com::registerClass<FakeZip>(kZip);
    root = qx::test::testRoot() + QStringLiteral("/bpmnconv/");
    // The tests share this path, so files of an earlier one are cleared first; otherwise a
    // leftover Flow.bpmn could satisfy or break a later check.
    QDir(root).removeRecursively();
    QDir().mkpath(root + QStringLiteral("out"));
  }
  void TearDown() override {
    // Panel 1 and the pointer are back after every operation.
    EXPECT_EQ(statusBar.panels.value(1).text, QString());
    EXPECT_EQ(statusBar.panels.value(1).backColour, kStatusBackColour);
    EXPECT_EQ(statusBar.panels.value(1).textColour, kStatusBackColour);
    EXPECT_EQ(qx::ui::screenMousePointer(), qx::ui::vbDefault);
    qx::com::unregisterClass(kInterchange);
    qx::com::unregisterClass(kZip);
    // Cleared after the classes are unregistered, so that the registry no longer offers a fake
    // that would follow a null pointer.
    script = nullptr;
    MainTest::TearDown();
  }

  QStringList leftovers() const {
    return QDir(root + QStringLiteral("out")).entryList({QStringLiteral("~tmpBPMN*")}, QDir::AllEntries | QDir::Hidden);
  }
  QList<qx::win::MessageBoxRecord> boxes() const { return qx::win::MessageBoxService::recorded(); }

  Script script_;
  QString root;
};

TEST_F(BpmnConversionTest, ExportWithoutArchiveWritesIntoTheOutputFolder) {
  const QString out = root + QStringLiteral("out");
  EXPECT_TRUE(ConvertXmlToBPMN(root + QStringLiteral("model.xml"), root + QStringLiteral("x.zip"), out, false));
  EXPECT_EQ(script_.calls, QStringList{QStringLiteral("ExportToBPMN %1model.xml %2").arg(root, out)});
  EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/Flow.bpmn")));
  EXPECT_EQ(script_.zipObjects, 0);
  EXPECT_TRUE(leftovers().isEmpty());
  EXPECT_EQ(script_.panelDuringCall, LocalString(747));
  EXPECT_EQ(script_.pointerDuringCall, qx::ui::vbHourglass);
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(BpmnConversionTest, ExportWithArchivePacksTheTemporaryFolderAndRemovesIt) {
  const QString out = root + QStringLiteral("out");
  const QString archive = root + QStringLiteral("x.zip");
  // The same export runs twice: with no zip error it returns True, with "disk full" it returns
  // False and shows one box. The temporary folder has to go in both passes.
  for (const QString& zipError : {QString(), QStringLiteral("disk full")}) {
    SCOPED_TRACE(zipError.toStdString());
    script_.calls.clear();
    script_.zipError = zipError;
    qx::win::MessageBoxService::reset();
    EXPECT_EQ(ConvertXmlToBPMN(root + QStringLiteral("model.xml"), archive, out, true), zipError.isEmpty());
    ASSERT_EQ(script_.calls.size(), 3);
    // The files went into a temporary folder inside the output folder, which was packed.
    const QString target = script_.calls[0].section(u' ', 2);
    EXPECT_TRUE(target.startsWith(out + QStringLiteral("/~tmpBPMN"))) << target.toStdString();
    EXPECT_EQ(script_.calls[1], QStringLiteral("CreateZipFile %1 %2").arg(target, archive));
    EXPECT_EQ(script_.calls[2], QStringLiteral("files Flow.bpmn"));
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/Flow.bpmn")));
    if (zipError.isEmpty()) {
      EXPECT_TRUE(boxes().isEmpty());
      continue;
    }
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].request.text, FormatLocalString(LocalString(8214), {archive, zipError}));
    EXPECT_EQ(boxes()[0].request.style, qx::win::vbExclamation);
    EXPECT_TRUE(boxes()[0].request.title.contains(LocalString(55481)));
  }
}

TEST_F(BpmnConversionTest, AFailedExportPacksNothingAndSaysNothing) {
  script_.exportResult = false;
  EXPECT_FALSE(ConvertXmlToBPMN(root + QStringLiteral("model.xml"), root + QStringLiteral("x.zip"),
                                root + QStringLiteral("out"), true));
  // Zero means the zip component is not even created until the interchange has succeeded.
  EXPECT_EQ(script_.zipObjects, 0);
  EXPECT_TRUE(leftovers().isEmpty());
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(BpmnConversionTest, ImportExtractsThenConverts) {
  // The trailing slash is needed: FakeInterchange appends "produced.xml" directly, giving
  // "work/produced.xml".
  const QString work = root + QStringLiteral("work/");
  struct Case {
    const char* name;
    bool skip;
    QString zipError;
    bool expected;
    QStringList calls;
  };
  const Case cases[] = {
      {"skip extraction", true, {}, true, {QStringLiteral("ImportFromBPMN %1 %2").arg(work, root)}},
      {"extracted", false, {}, true,
       {QStringLiteral("ExtractZipFile %1a.zip %2").arg(root, work), QStringLiteral("ImportFromBPMN %1 %2").arg(work, root)}},
      {"extraction fails", false, QStringLiteral("not an archive"), false,
       {QStringLiteral("ExtractZipFile %1a.zip %2").arg(root, work)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning over script_ keeps the global pointer valid but wipes the status bar, which is why
    // the next line sets it again.
    script_ = Script{};
    script_.statusBar = &statusBar;
    script_.zipError = c.zipError;
    qx::win::MessageBoxService::reset();
    QString xmlFile = root;  // the caller's working folder
    EXPECT_EQ(ConvertBPMNToXml(work, root + QStringLiteral("a.zip"), xmlFile, c.skip), c.expected);
    EXPECT_EQ(script_.calls, c.calls);
    EXPECT_EQ(script_.zipObjects, c.skip ? 0 : 1);
    if (c.expected) {
      EXPECT_EQ(xmlFile, work + QStringLiteral("produced.xml"));
      EXPECT_EQ(script_.panelDuringCall, LocalString(749));
      EXPECT_EQ(script_.pointerDuringCall, qx::ui::vbHourglass);
      EXPECT_TRUE(boxes().isEmpty());
    } else {
      // Extraction failed before the interchange was called, so the in-out argument still holds
      // the caller's folder.
      EXPECT_EQ(xmlFile, root);
      ASSERT_EQ(boxes().size(), 1);
      EXPECT_EQ(boxes()[0].request.text, FormatLocalString(LocalString(8214), {root + QStringLiteral("a.zip"), c.zipError}))
          << "the message names the archive, not the work folder";
      EXPECT_EQ(boxes()[0].request.style, qx::win::vbExclamation);
    }
  }
}

TEST_F(BpmnConversionTest, AMissingComponentIsReportedWithItsDescription) {
  // Each pass makes one component uncreatable while the other keeps working. With the zip class
  // missing, the export fails only at packing, after Flow.bpmn was written, so the leftovers check
  // also covers clean-up after a raised error.
  for (const QString& missing : {kInterchange, kZip}) {
    SCOPED_TRACE(missing.toStdString());
    qx::com::unregisterClass(missing);
    qx::com::registerClass(missing, []() -> qx::com::Ptr<qx::com::Object> {
      throw qx::com::ComError(429, QStringLiteral("cannot create the component"), QStringLiteral("test"));
    });
    qx::win::MessageBoxService::reset();
    QString xmlFile = root;
    EXPECT_FALSE(ConvertBPMNToXml(root + QStringLiteral("work/"), root + QStringLiteral("a.zip"), xmlFile, false));
    EXPECT_FALSE(ConvertXmlToBPMN(root + QStringLiteral("model.xml"), root + QStringLiteral("x.zip"),
                                  root + QStringLiteral("out"), true));
    ASSERT_EQ(boxes().size(), 2);
    for (const qx::win::MessageBoxRecord& box : boxes()) {
      EXPECT_EQ(box.request.text, QStringLiteral("cannot create the component"));
      // Masks off the button and other bits to compare the icon alone. A raised error is shown as
      // information, whereas an error reported by the zip component is shown as an exclamation.
      EXPECT_EQ(box.request.style & qx::win::MB_ICONMASK, qx::win::vbInformation);
    }
    EXPECT_TRUE(leftovers().isEmpty());
    // Put back so that the next pass misses one component, not two.
    qx::com::registerClass<FakeInterchange>(kInterchange);
    qx::com::registerClass<FakeZip>(kZip);
  }
}

}  // namespace
}  // namespace qx::main::test

#include "test_bpmn_conversion.moc"

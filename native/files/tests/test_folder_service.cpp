// The folder service: its answers come from QX_File_Utils of the utilities library (which
// calls back into this library for the switches and the per-run folder), nothing when that
// class cannot be created, an error of it shown unless quiet, temporary folders that stay until
// unload, and the install folder from the registration.
#include "native/files/EncyFiles.h"
#include "native/files/LibraryAccess.h"
#include "native/settings/LibrarySettings.h"
#include "native/testsupport/NativeTestSupport.h"
#include "native/settings/SettingsStore.h"
#include "native/files/TempData.h"
#include "native/testsupport/UtilitiesFakes.h"

#include "platform/com/ClassRegistry.h"
#include "platform/win/ComServers.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"

#include <QCoreApplication>

using namespace qx::native;
using namespace qx::native::test;

namespace {

QString dataHome() { return qEnvironmentVariable("XDG_DATA_HOME"); }
QString configHome() { return qEnvironmentVariable("XDG_CONFIG_HOME"); }

QStringList registeredFolders() {
  QStringList folders;
  const auto& list = fileState().tempData.folders;
  for (qsizetype i = 0; i < list.Count(); ++i) folders << *list.ValueAt(i);
  return folders;
}

using FolderServiceTest = NativeTest;

TEST_F(FolderServiceTest, AnswersComeFromTheFileUtilities) {
  const auto fileUtils = qx::com::createObject(QStringLiteral("QXUtils.QX_File_Utils"));
  for (const int number : {5, 26, 28, 35, 36, 257, 259, 260, 261, 264, 267, 268, 269}) {
    SCOPED_TRACE(number);
    const QString theirs = qx::com::call(fileUtils, "QX_File_GetFolderLocation", {0, number, false}).toString();
    EXPECT_EQ(GetSpecialFolderPath(number), withTrailingSeparator(theirs));
    EXPECT_TRUE(GetSpecialFolderPath(number).endsWith(u'/'));
  }
  EXPECT_EQ(GetSpecialFolderPath(QXSF_QXLocalAppData), dataHome() + "/Vantorin/Modelhall/");
  EXPECT_EQ(GetSpecialFolderPath(QXSF_TemporaryFolder), dataHome() + "/Vantorin/Modelhall/Temp/");
  EXPECT_EQ(GetSpecialFolderPath(QXSF_QXModelerInstallPath), installFolder());
  EXPECT_TRUE(QDir(dataHome() + "/Vantorin/Modelhall/Temp").exists());
  EXPECT_TRUE(shownMessages().isEmpty());
}

TEST_F(FolderServiceTest, TheLibrarySwitchesReachTheFileUtilities) {
  SetUtilsSetting("UseRoamingProfile", "TRUE");
  EXPECT_EQ(GetSpecialFolderPath(QXSF_QXLocalAppData), configHome() + "/Vantorin/Modelhall/");
  SetUtilsSetting("UseRoamingProfile", "FALSE");

  // The per-run folder is handed over on every request that builds on it; it is registered
  // once and deleted, whole, at unload.
  const QString profile = qx::test::testRoot() + "/profiles/";
  const QString guid = "{5F1C2B3A-0D4E-4F6A-9B8C-7D6E5F4A3B2C}";
  SetUtilsSetting("FolderGUID", guid);
  SetUtilsSetting("ProfilePath", profile);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(GetSpecialFolderPath(QXSF_QXLocalAppData), profile + guid + "/Local Settings/Application Data/");
    EXPECT_EQ(GetSpecialFolderPath(QXSF_QXAppData), profile + guid + "/Application Data/");
    EXPECT_EQ(GetSpecialFolderPath(QXSF_QXLocalAppDataTemp), profile + guid + "/Local Settings/Application Data/Temp/");
  }
  EXPECT_EQ(registeredFolders(), QStringList{profile + guid + "/"});
  unloadLibraryState();
  EXPECT_FALSE(QDir(profile + guid).exists());
  EXPECT_TRUE(QDir(profile).exists());
}

// A run folder that exists before the run (a folder the value happens to name, or another
// run's) keeps its content when the library unloads.
TEST_F(FolderServiceTest, FoldersThatExistedBeforeTheRunSurviveTheUnload) {
  const QString profile = qx::test::testRoot() + "/profiles/";
  for (const char* name : {"Docs", "{5F1C2B3A-0D4E-4F6A-9B8C-7D6E5F4A3B2C}"}) {
    SCOPED_TRACE(name);
    writeFile(profile + name + "/keep.txt", "mine");
    SetUtilsSetting("ProfilePath", profile);  // the settings go with each unload
    SetUtilsSetting("FolderGUID", name);
    EXPECT_FALSE(GetSpecialFolderPath(QXSF_QXLocalAppData).isEmpty());
    EXPECT_TRUE(registeredFolders().isEmpty());
    unloadLibraryState();
    EXPECT_EQ(readFile(profile + name + "/keep.txt"), "mine");
  }
}

TEST_F(FolderServiceTest, TemporaryItemsThroughTheFileUtilities) {
  const QString temp = GetSpecialFolderPath(QXSF_TemporaryFolder);
  const QString file = TemporaryFileName("", "qxt", false);
  EXPECT_TRUE(file.startsWith(temp)) << file.toStdString();
  EXPECT_TRUE(QFileInfo(file).isFile());

  // Deleted automatically without the delay: still there until this library unloads.
  const QString parent = qx::test::testRoot() + "/parent";
  const QString folder = CreateTempFolderEx("work", parent, false, true, false);
  EXPECT_EQ(folder, parent + "/work/");
  EXPECT_TRUE(QDir(folder).exists());
  const QString unique = CreateTempFolderEx("work", parent, true, false, false);
  EXPECT_NE(unique, folder);
  EXPECT_TRUE(unique.startsWith(parent + "/work_")) << unique.toStdString();
  unloadLibraryState();
  EXPECT_FALSE(QDir(folder).exists());
  EXPECT_TRUE(QDir(unique).exists());
}

TEST_F(FolderServiceTest, ARepositoryCopyAskedForAgainWhileItsFolderIsWorkedOutIsMadeOnce) {
  // The first temporary folder of the process starts the resource library, which reads its
  // locale through the settings, whose master file is stored in the repository: the copy of
  // that file is asked for again while the copies folder is being worked out.
  const QString model = qx::test::testRoot() + "/model.qxe";
  auto ency = qx::engine::Encyclopedia::create(model);
  ASSERT_TRUE(ency && ency->files().write("qxmodeler.mst", "[Modelhall]\nLocale=409\n[S]\nA=repository\n"));
  ency.reset();
  ASSERT_TRUE(qx::engine::EngineState::instance().openEncyclopedia(model));
  SetEncyOpenStatus(true);

  char value[64] = {};
  ReadSettingValue("qxmodeler.ini", "S", "A", "", value, sizeof value, nullptr);
  EXPECT_STREQ(value, "repository");
  const EncyFileCopies& records = fileState().encyFileCopies;
  int mst = 0;
  for (qsizetype i = 0; i < records.Count(); ++i) mst += records.KeyAt(i) == "qxmodeler.mst";
  EXPECT_EQ(mst, 1);
  const QString copies = GetSpecialFolderPath(QXSF_QXLocalAppDataTemp, false);
  EXPECT_EQ(GetEncyFileCopy("qxmodeler.mst", false, false), copies + "qxmodeler.mst");
  EXPECT_EQ(QDir(copies).entryList(QDir::Files), QStringList{"qxmodeler.mst"});  // no stray copy
  SetEncyOpenStatus(false);
  qx::engine::EngineState::instance().closeEncyclopedia();
}

// No utilities library registered at all.
class WithoutFileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unloadLibraryState();
    qx::win::MessageBoxService::reset();
  }
  void TearDown() override { unloadLibraryState(); }
};

TEST_F(WithoutFileUtilsTest, EverythingIsEmptyAndSilent) {
  const QString existing = qx::test::testRoot() + "/there";
  QDir().mkpath(existing);
  EXPECT_EQ(GetSpecialFolderPath(QXSF_QXLocalAppData), "");
  EXPECT_EQ(GetSpecialFolderPath(QXSF_QXModelerInstallPath), "");
  EXPECT_FALSE(CheckFolderExists(existing, false));
  EXPECT_FALSE(CheckFolderExists(existing + "/new", true));
  EXPECT_FALSE(QDir(existing + "/new").exists());
  EXPECT_FALSE(CopyFolder(existing, existing + "2", true));
  EXPECT_FALSE(DeleteFolder(existing, true));
  EXPECT_TRUE(QDir(existing).exists());
  EXPECT_EQ(TemporaryFileName("", "qxt", false), "");
  EXPECT_EQ(CreateTempFolderEx("w", existing, false, false, false), "");
  EXPECT_TRUE(shownMessages().isEmpty());

  // The registered items are still deleted at unload: that is the library's own work.
  TempDataFolderToDelete(existing);
  unloadLibraryState();
  EXPECT_FALSE(QDir(existing).exists());
}

// A file utilities class whose folder lookup raises.
class FailingFileUtils : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString QX_File_GetFolderLocation(qint32, qint32, bool) {
    throw qx::com::ComError(76, QStringLiteral("Path not found"), QStringLiteral("QXUtils.QX_File_Utils"));
  }
};

TEST_F(WithoutFileUtilsTest, AnErrorOfTheFileUtilitiesIsShownUnlessQuiet) {
  qx::com::registerClass<FailingFileUtils>(QStringLiteral("QXUtils.QX_File_Utils"));
  EXPECT_EQ(GetSpecialFolderPath(QXSF_QXLocalAppData), "");
  EXPECT_EQ(shownMessages(), QStringList{"Path not found"});
  SetUtilsSetting("bQuiet", "true");
  EXPECT_EQ(GetSpecialFolderPath(QXSF_QXLocalAppData), "");
  EXPECT_EQ(shownMessages().size(), 1);
}

}  // namespace

#include "test_folder_service.moc"

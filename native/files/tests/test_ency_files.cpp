// Files stored in an encyclopedia (made by the test) and the temporary copies behind the
// "///Encyclopedia" locations: settings read through a stored master file, writes into a copy
// written back on update and on repository close and found again after reopening, a copy that
// cannot be renewed, the results without a repository, and copy names that stay in the copies
// folder whatever the stored name.
#include "native/files/EncyFiles.h"
#include "native/settings/FileLocationList.h"
#include "native/settings/LibrarySettings.h"
#include "native/testsupport/NativeTestSupport.h"
#include "native/settings/SettingsStore.h"

#include "platform/engine/Encyclopedia.h"
#include "platform/win/EventLog.h"
#include "platform/engine/EngineState.h"

#include <QFileInfo>

#include <cstring>
#include <string>

using namespace qx::native;
using namespace qx::native::test;
using qx::engine::EngineState;

namespace {

std::string read(const char* file, const char* section, const char* key, std::int32_t* writeable = nullptr) {
  char buffer[128] = {};
  ReadSettingValue(file, section, key, "", buffer, sizeof buffer, writeable);
  return buffer;
}

QByteArray stored(const QString& name) {
  QByteArray data;
  EngineState::instance().encyclopedia()->files().read(name, &data);
  return data;
}

class EncyFilesTest : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    path = qx::test::testRoot() + "/model.qxe";
    {
      auto ency = qx::engine::Encyclopedia::create(path);
      ASSERT_TRUE(ency);
      ASSERT_TRUE(ency->files().write("qxmodeler.mst", "[S]\nA=repository\n"));
      ASSERT_TRUE(ency->files().write("BrowserTabsDefault.xml", "[T]\nK=stored\n"));
    }
    open();
  }
  void TearDown() override {
    NativeTest::TearDown();
    EngineState::instance().closeEncyclopedia();
  }
  void open() {
    ASSERT_TRUE(EngineState::instance().openEncyclopedia(path));
    SetEncyOpenStatus(true);
  }
  void close() {
    SetEncyOpenStatus(false);
    EngineState::instance().closeEncyclopedia();
  }
  static QString copies() { return GetSpecialFolderPath(QXSF_QXLocalAppDataTemp, false); }

  QString path;
};

}  // namespace

TEST_F(EncyFilesTest, StoredMasterFileWinsAndIsCopiedOnce) {
  writeFile(localProduct() + "qxmodeler.ini", "[S]\nA=user\nB=user\n");
  std::int32_t writeable = 0;
  EXPECT_EQ(read("qxmodeler.ini", "S", "A", &writeable), "repository");
  EXPECT_EQ(writeable, 0);
  EXPECT_EQ(read("qxmodeler.ini", "S", "B"), "user");
  const QString copy = GetEncyFileCopy("qxmodeler.mst", false, false);
  EXPECT_EQ(QFileInfo(copy).absolutePath() + "/", copies());
  // Later reads use the copy, not the repository.
  ASSERT_TRUE(EngineState::instance().encyclopedia()->files().write("qxmodeler.mst", "[S]\nA=changed\n"));
  EXPECT_EQ(read("qxmodeler.ini", "S", "A"), "repository");
  // Closed repository: the copies go, and the location is passed over.
  SetEncyOpenStatus(false);
  EXPECT_FALSE(QFile::exists(copy));
  EXPECT_EQ(read("qxmodeler.ini", "S", "A"), "user");
}

TEST_F(EncyFilesTest, WritesGoToTheCopyAndAreStoredOnUpdateAndClose) {
  EXPECT_EQ(WriteSettingValue("BrowserTabsDefault.xml", "T", "K", "mine"), 1);
  EXPECT_EQ(read("BrowserTabsDefault.xml", "T", "K"), "mine");
  EXPECT_EQ(stored("BrowserTabsDefault.xml"), "[T]\nK=stored\n");
  EXPECT_EQ(UpdateEncyFile("browsertabsdefault.xml"), 0);
  EXPECT_TRUE(stored("BrowserTabsDefault.xml").contains("K=mine"));

  // Several writes before the next write-back all survive.
  EXPECT_EQ(WriteSettingValue("BrowserTabsDefault.xml", "T", "K2", "two"), 1);
  EXPECT_EQ(WriteSettingValue("BrowserTabsDefault.xml", "T", "K3", "three"), 1);
  const QString copy = GetEncyFileCopy("BrowserTabsDefault.xml", false, false);
  close();
  EXPECT_FALSE(QFile::exists(copy));
  open();
  const QByteArray now = stored("BrowserTabsDefault.xml");
  EXPECT_TRUE(now.contains("K=mine"));
  EXPECT_TRUE(now.contains("K2=two"));
  EXPECT_TRUE(now.contains("K3=three"));
  EXPECT_EQ(read("BrowserTabsDefault.xml", "T", "K3"), "three");

  // An unchanged copy is not stored again; names without a copy.
  EXPECT_EQ(UpdateEncyFiles(), 0);
  EXPECT_EQ(UpdateEncyFile("nothing.ini"), kEncyNoCopy);
  EXPECT_EQ(CloseEncyFile("nothing.ini"), 0);
}

// Another client stores the file while this copy holds unsaved changes: its store is kept, the
// changes are saved beside the copy under a conflict name, and both names are logged.
TEST_F(EncyFilesTest, StoreChangedByAnotherClientIsNotOverwritten) {
  EXPECT_EQ(WriteSettingValue("BrowserTabsDefault.xml", "T", "K", "mine"), 1);
  const QString copy = GetEncyFileCopy("BrowserTabsDefault.xml", false, false);
  {
    auto other = qx::engine::Encyclopedia::open(path);
    ASSERT_TRUE(other && other->files().write("BrowserTabsDefault.xml", "[T]\nK=theirs\n"));
  }
  qx::win::RecordingEventLog log;
  EXPECT_EQ(UpdateEncyFile("BrowserTabsDefault.xml"), kEncyFailed);
  EXPECT_EQ(stored("BrowserTabsDefault.xml"), "[T]\nK=theirs\n");
  QString conflict = copy;
  conflict.replace(".xml", "~conflict.xml");
  EXPECT_TRUE(readFile(conflict).contains("K=mine"));
  ASSERT_EQ(log.entries().size(), 1);
  EXPECT_TRUE(log.entries().first().message.contains("browsertabsdefault.xml"));
  EXPECT_TRUE(log.entries().first().message.contains(conflict));
  // The copy now holds the stored file; a later write goes on from there.
  EXPECT_EQ(read("BrowserTabsDefault.xml", "T", "K"), "theirs");
  EXPECT_EQ(readFile(copy), "[T]\nK=theirs\n");
  EXPECT_EQ(WriteSettingValue("BrowserTabsDefault.xml", "T", "K2", "next"), 1);
  EXPECT_EQ(UpdateEncyFile("BrowserTabsDefault.xml"), 0);
  EXPECT_EQ(stored("BrowserTabsDefault.xml"), "[T]\nK=theirs\nK2=next\n");

  // A second conflict does not overwrite the first one's saved changes; closing keeps theirs.
  EXPECT_EQ(WriteSettingValue("BrowserTabsDefault.xml", "T", "K", "again"), 1);
  {
    auto other = qx::engine::Encyclopedia::open(path);
    ASSERT_TRUE(other && other->files().write("BrowserTabsDefault.xml", "[T]\nK=newest\n"));
  }
  EXPECT_EQ(CloseEncyFile("BrowserTabsDefault.xml"), 0);
  EXPECT_EQ(stored("BrowserTabsDefault.xml"), "[T]\nK=newest\n");
  EXPECT_TRUE(readFile(conflict).contains("K=mine"));
  EXPECT_TRUE(readFile(QString(copy).replace(".xml", "~conflict2.xml")).contains("K=again"));
  EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(EncyFilesTest, CopyThatCannotBeRenewedTakesNoWrite) {
  EXPECT_EQ(read("BrowserTabsDefault.xml", "T", "K"), "stored");
  // The copies folder disappears: the copy can be neither found nor made again there.
  const QString folder = copies();
  ASSERT_TRUE(QDir(folder).removeRecursively());
  QFile inTheWay(folder.chopped(1));  // a file in its place
  ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
  inTheWay.close();
  EXPECT_EQ(WriteSettingValue("BrowserTabsDefault.xml", "T", "Lost", "1"), 0);
  EXPECT_EQ(UpdateEncyFile("BrowserTabsDefault.xml"), kEncyNoCopy);
  close();
  open();
  EXPECT_EQ(stored("BrowserTabsDefault.xml"), "[T]\nK=stored\n");
}

TEST_F(EncyFilesTest, FileNotInTheRepositoryStartsFresh) {
  // A file that only the repository may hold: read first (no copy), then written.
  EXPECT_EQ(read("UsrMatrx.xml", "M", "K"), "");
  EXPECT_EQ(WriteSettingValue("UsrMatrx.xml", "M", "K", "v"), 1);
  EXPECT_EQ(read("UsrMatrx.xml", "M", "K"), "v");
  EXPECT_EQ(UpdateEncyFile("UsrMatrx.xml"), 0);
  EXPECT_TRUE(stored("UsrMatrx.xml").contains("K=v"));
}

TEST_F(EncyFilesTest, RepositoryFileOperations) {
  const QString disk = qx::test::testRoot() + "/out/";
  QDir().mkpath(disk);
  EXPECT_EQ(EncyFileExists("QXMODELER.MST"), 1);
  EXPECT_EQ(EncyFileExists("absent.ini"), 0);
  EXPECT_EQ(ExportEncyFile("qxmodeler.mst", disk + "exported.ini"), kEncyOk);
  EXPECT_EQ(readFile(disk + "exported.ini"), "[S]\nA=repository\n");
  EXPECT_EQ(ExportEncyFile("absent.ini", disk + "x.ini"), kEncyNotStored);

  writeFile(disk + "new.ini", "[N]\nK=1\n");
  EXPECT_EQ(ImportEncyFile(disk + "new.ini", "sub\\new.ini", false), kEncyOk);
  EXPECT_EQ(ImportEncyFile(disk + "new.ini", "sub\\new.ini", false), kEncyExists);
  EXPECT_EQ(ImportEncyFile(disk + "new.ini", "sub\\new.ini", true), kEncyOk);
  EXPECT_EQ(ImportEncyFile(disk + "missing.ini", "m.ini", true), kEncyNotStored);

  QByteArray data;
  EXPECT_EQ(ReadEncyFile("sub\\new.ini", &data), kEncyOk);
  EXPECT_EQ(data, "[N]\nK=1\n");
  EXPECT_EQ(ReadEncyFile("absent.ini", &data), kEncyFailed);
  EXPECT_EQ(WriteEncyFile("written.txt", "bytes"), 1);
  EXPECT_EQ(ReadEncyFile("written.txt", &data), kEncyOk);
  EXPECT_EQ(data, "bytes");
}

TEST_F(EncyFilesTest, WithoutARepository) {
  close();
  const QString disk = qx::test::testRoot() + "/exists.ini";
  writeFile(disk, "[S]\n");
  QByteArray data;
  EXPECT_EQ(EncyFileExists("qxmodeler.mst"), 0);
  EXPECT_EQ(ExportEncyFile("qxmodeler.mst", qx::test::testRoot() + "/x.ini"), kEncyNotStored);
  EXPECT_EQ(ImportEncyFile(qx::test::testRoot() + "/none.ini", "x.ini", true), kEncyNotStored);
  EXPECT_EQ(ImportEncyFile(disk, "x.ini", true), kEncyFailed);
  EXPECT_EQ(WriteEncyFile("x.ini", "data"), 0);
  EXPECT_EQ(ReadEncyFile("qxmodeler.mst", &data), kEncyFailed);
}

TEST_F(EncyFilesTest, CopiesStayInTheCopiesFolder) {
  ASSERT_TRUE(EngineState::instance().encyclopedia()->files().write("cfg\\deep.ini", "[D]\nK=cfg\n"));
  ASSERT_TRUE(EngineState::instance().encyclopedia()->files().write("other/deep.ini", "[D]\nK=other\n"));
  const QString first = GetEncyFileCopy("cfg\\deep.ini", false, false);
  const QString second = GetEncyFileCopy("other\\deep.ini", false, false);
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(second.isEmpty());
  EXPECT_NE(first, second);
  EXPECT_EQ(QFileInfo(first).absolutePath() + "/", copies());
  EXPECT_EQ(QFileInfo(second).absolutePath() + "/", copies());
  EXPECT_EQ(readFile(first), "[D]\nK=cfg\n");
  EXPECT_EQ(readFile(second), "[D]\nK=other\n");
  // A name that tries to leave the folder is never stored; a fresh copy stays inside.
  const QString escape = GetEncyFileCopy("..\\..\\escape.ini", true, false);
  ASSERT_FALSE(escape.isEmpty());
  EXPECT_EQ(QFileInfo(escape).absolutePath() + "/", copies());
  EXPECT_EQ(GetEncyFileCopy("/etc/absolute.ini", false, false), "");
}

TEST_F(EncyFilesTest, UnloadStoresCopiesBeforeThePerRunFoldersGo) {
  // With a folder GUID the copies live in a product folder that is deleted at unload.
  SetUtilsSetting("FolderGUID", "{2B7E1516-28AE-4D2A-ABF7-158809CF4F3C}");
  EXPECT_TRUE(copies().contains("/{2B7E1516-28AE-4D2A-ABF7-158809CF4F3C}/"));
  EXPECT_EQ(WriteSettingValue("BrowserTabsDefault.xml", "T", "AtExit", "kept"), 1);
  const QString copy = GetEncyFileCopy("BrowserTabsDefault.xml", false, false);
  EXPECT_TRUE(copy.contains("/{2B7E1516-28AE-4D2A-ABF7-158809CF4F3C}/"));
  unloadLibraryState();
  EXPECT_FALSE(QFile::exists(copy));
  EXPECT_TRUE(stored("BrowserTabsDefault.xml").contains("AtExit=kept"));
}

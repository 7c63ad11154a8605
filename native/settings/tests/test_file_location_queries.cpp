// Queries of the file-location list: user folders recorded in "File Paths" with their key
// escaping, ReadFileLocation in its three modes, a file's list of locations and the profile
// path of the web edition.
#include "native/files/EncyFiles.h"
#include "native/settings/FileLocationQueries.h"
#include "native/settings/LibrarySettings.h"
#include "native/testsupport/NativeTestSupport.h"
#include "native/settings/SettingsStore.h"

#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"

using namespace qx::native;
using namespace qx::native::test;

namespace {

using FileLocationQueryTest = NativeTest;

QString resolve(const QString& name, int mode, bool* isEncy = nullptr) {
  bool ency = true;
  const QString path = ResolveFileLocation(name, false, false, &ency, mode);
  if (isEncy) *isEncy = ency;
  return path;
}

}  // namespace

TEST_F(FileLocationQueryTest, RecordedFoldersUseEscapedKeys) {
  struct Case {
    QString name;
    QString key;
  } cases[] = {
      {"a=b.ini", "a<Equals>b.ini"},
      {"[x].ini", "<OpenSquareBrackets>x].ini"},
      {"==[", "<Equals><Equals><OpenSquareBrackets>"},
      {"plain.ini", "plain.ini"},
  };
  const QString folder = qx::test::testRoot() + "/chosen/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(StoreFileLocation(c.name, folder), 1);
    EXPECT_TRUE(readFile(localProduct() + "FileLocations.ini").contains((c.key + "=" + folder).toUtf8()));
    EXPECT_EQ(resolve(c.name, enuDL_None), folder);  // no entry: the recorded folder
    unloadLibraryState();                            // read again from the file
    EXPECT_EQ(resolve(c.name, enuDL_None), folder);
    EXPECT_EQ(GetUserIniFolder(c.name, false), folder);
  }
  // A null folder deletes the record.
  EXPECT_EQ(StoreFileLocation("plain.ini", std::nullopt), 1);
  EXPECT_EQ(resolve("plain.ini", enuDL_None), "");
  EXPECT_EQ(GetUserIniFolder("plain.ini", false), "");
}

TEST_F(FileLocationQueryTest, ReadFileLocationModes) {
  // A listed name gives its write location, migrating the file there first.
  writeFile(windowsFolder() + "qxmodeler.ini", "[S]\nOld=1\n");
  bool ency = true;
  EXPECT_EQ(resolve("qxmodeler.ini", enuDL_None, &ency), localProduct() + "qxmodeler.ini");
  EXPECT_FALSE(ency);
  EXPECT_TRUE(QFile::exists(localProduct() + "qxmodeler.ini"));
  EXPECT_EQ(resolve("", enuDL_None), localProduct() + "qxmodeler.ini");

  // Unknown names: nothing (mode 0), the local product folder (mode 1), the documents (mode 2).
  EXPECT_EQ(resolve("tool.ini", enuDL_None), "");
  EXPECT_EQ(resolve("tool.ini", enuDL_QXLocalApplicationData), localProduct() + "tool.ini");
  EXPECT_EQ(resolve("data.bin", enuDL_UserData), GetSpecialFolderPath(QXSF_MyDocuments));

  // With a folder recorded for the name, the user-defined location comes first.
  const QString own = qx::test::testRoot() + "/own";
  StoreFileLocation("other.ini", own);
  EXPECT_EQ(resolve("other.ini", enuDL_QXLocalApplicationData), own);
}

TEST_F(FileLocationQueryTest, RepositoryCopyWhileOpen) {
  const QString path = qx::test::testRoot() + "/model.qxe";
  {
    auto ency = qx::engine::Encyclopedia::create(path);
    ASSERT_TRUE(ency);
    ASSERT_TRUE(ency->files().write("UsrMatrx.xml", "<m/>"));
  }
  ASSERT_TRUE(qx::engine::EngineState::instance().openEncyclopedia(path));
  SetEncyOpenStatus(true);
  bool ency = false;
  const QString copy = resolve("UsrMatrx.xml", enuDL_None, &ency);
  EXPECT_TRUE(ency);
  EXPECT_EQ(readFile(copy), "<m/>");
  unloadLibraryState();
  qx::engine::EngineState::instance().closeEncyclopedia();
  EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(FileLocationQueryTest, LocationLists) {
  EXPECT_EQ(ReadApplicationFileLocationList("qxmodeler.ini", true),
            windowsFolder() + "qxmodeler.ini|" + installFolder() + "qxmodeler.ini");
  const QString current = ReadApplicationFileLocationList("QXMODELER.INI", false);
  EXPECT_TRUE(current.startsWith("///Encyclopedia\\qxmodeler.mst|" + commonProduct() + "qxmodeler.mst|"));
  EXPECT_TRUE(current.contains("|///UserIniFileDefined\\qxmodeler.mst|"));
  const QString own = qx::test::testRoot() + "/own/";
  StoreFileLocation("qxmodeler.ini", own);
  EXPECT_TRUE(ReadApplicationFileLocationList("qxmodeler.ini", false).endsWith("|" + own + "qxmodeler.def"));
  // No entry is made for an unknown name.
  EXPECT_EQ(ReadApplicationFileLocationList("unknown.ini", false), "");
  EXPECT_EQ(GetFileLocationEntry("unknown.ini", enuDL_None).entry, nullptr);
}

TEST_F(FileLocationQueryTest, WebEditionProfilePath) {
  EXPECT_EQ(ReadQXZWProfilePath(), "");
  struct Case {
    const char* roaming;
    const char* expected;
  } cases[] = {{"FALSE", "/srv/profiles"}, {"TRUE", ""}, {"true", ""}, {"Yes", "/srv/profiles"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roaming);
    writeFile(installFolder() + "FilePaths.xml",
              QByteArray("<FileLocations><ProfilePath Location=\"/srv/profiles\" UseRoamingProfile=\"") +
                  c.roaming + "\"/></FileLocations>");
    EXPECT_EQ(ReadQXZWProfilePath(), c.expected);
  }
}

// QX_File_Utils folders: the product folder table with and without the roaming profile, the
// folder GUID and the per-run profile path; shell folders; folder creation level by level;
// the registered folder of a COM server.
#include "utils/files/tests/FileUtilsTestSupport.h"
#include "utils/general/QXEnums.h"
#include "utils/files/QX_File_Utils.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/win/Registry.h"

#include <QDir>
#include <QFileInfo>

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::Ptr;

namespace {

using FoldersTest = FileUtilsTest;

// The values cover both accepted spellings, with two braces and with none. The spelling matters:
// the tests expect a run folder to carry the GUID exactly as the setting writes it.
const QString kGuid1 = QStringLiteral("{0E3C9A51-7D2B-4F60-9B1E-2C4A8D6F1A01}");
const QString kGuid2 = QStringLiteral("7d1f2e3a-4b5c-4d6e-8f90-a1b2c3d4e5f6");
const QString kGuid3 = QStringLiteral("{9A8B7C6D-5E4F-4A3B-8C2D-1E0F9A8B7C6D}");

// Makes a new object for each lookup, so nothing an object may hold from an earlier call can hide
// a setting that a test has changed in between.
QString location(qint32 number) { return qx::com::makePtr<QX_File_Utils>()->QX_File_GetFolderLocation(0, number); }

struct FolderCase {
  qint32 number;
  QString expected;
};

// Looks each number up once, then checks the text and the disk. The folder test comes after the
// lookup, so it also covers folders that the lookup had to create.
void expectFolders(const QList<FolderCase>& cases) {
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.number);
    const QString path = location(c.number);
    EXPECT_EQ(path, c.expected);
    EXPECT_TRUE(QFileInfo(path).isDir());
  }
}

// Writes the default value of a key under the machine root, creating the key when needed.
// ASSERT_EQ leaves only this helper, so after a failure the test is marked failed but its caller
// goes on.
void writeMachineDefault(const QString& key, const QString& value) {
  qx::win::HKEY h = 0;
  ASSERT_EQ(qx::win::RegCreateKey(qx::win::HKEY_LOCAL_MACHINE, key, &h), qx::win::ERROR_SUCCESS);
  // The empty value name means the key's default value, which is where COM registration keeps
  // class ids and server command lines.
  ASSERT_EQ(qx::win::RegSetValueEx(h, QString(), qx::win::REG_SZ, qx::win::regStringData(value)),
            qx::win::ERROR_SUCCESS);
  qx::win::RegCloseKey(h);
}

// With no settings made, 261 to 263 lie under the configuration home, 264 to 266 under the machine
// root and 267 to 269 under the data home. 259 and 268 share one folder. For the number with high
// bits, 28 + 32768 is 32796, and 32796 & 511 is 28 again.
TEST_F(FoldersTest, ProductFoldersWithoutRoamingGuidOrProfile) {
  const QString local = dataHome() + QStringLiteral("/Vantorin/Modelhall/");
  const QString roaming = configHome() + QStringLiteral("/Vantorin/Modelhall/");
  const QString common = machineRootFolder() + QStringLiteral("/ProgramData/Vantorin/Modelhall/");
  expectFolders({
      {257, machineRootFolder() + QStringLiteral("/Windows/")},
      {258, machineRootFolder() + QStringLiteral("/Windows/System32/")},
      {259, local + QStringLiteral("Temp/")},
      {261, roaming},
      {262, roaming + QStringLiteral("Temp/")},
      {263, roaming + QStringLiteral("Connections/")},
      {264, common},
      {265, common + QStringLiteral("Temp/")},
      {266, common + QStringLiteral("Connections/")},
      {267, local},
      {268, local + QStringLiteral("Temp/")},
      {269, local + QStringLiteral("Connections/")},
      // Shell folders, and a number with high bits set taken by its low nine bits.
      {26, configHome() + u'/'},
      {28, dataHome() + u'/'},
      {28 + 32768, dataHome() + u'/'},
      {35, machineRootFolder() + QStringLiteral("/ProgramData/")},
  });
  // No FolderGUID is set, so there is no run folder, and the permanent product folders must not be
  // scheduled for deletion.
  EXPECT_TRUE(FakeFileNative::foldersToDelete.isEmpty());
  // Not a folder number: no folder, nothing created.
  EXPECT_EQ(location(100), QString());
}

// The setting sends the local numbers to the roaming folders: 28, 259 and 267 to 269 move to the
// configuration home, while the common folder 264 stays. 32796 is not equal to 28 when the
// substitution is decided, and is cut down to 28 only afterwards, so it still gives the data home.
TEST_F(FoldersTest, RoamingProfileMovesTheLocalFoldersOnlyForTrue) {
  const QString roaming = configHome() + QStringLiteral("/Vantorin/Modelhall/");
  FakeFileNative::set(QStringLiteral("UseRoamingProfile"), QStringLiteral("true"));
  expectFolders({
      {28, configHome() + u'/'},
      {267, roaming},
      {268, roaming + QStringLiteral("Temp/")},
      {269, roaming + QStringLiteral("Connections/")},
      {259, roaming + QStringLiteral("Temp/")},
      {264, machineRootFolder() + QStringLiteral("/ProgramData/Vantorin/Modelhall/")},
      // The substitution looks at the number as given: high bits keep it out.
      {28 + 32768, dataHome() + u'/'},
  });
  // "Yes" does not count as true, so 268 is back under the data home.
  FakeFileNative::set(QStringLiteral("UseRoamingProfile"), QStringLiteral("Yes"));
  expectFolders({{268, dataHome() + QStringLiteral("/Vantorin/Modelhall/Temp/")}});
}

// The GUID becomes one more level below the product folder, and subfolders hang under it: 268
// gives the product folder, then the GUID, then Temp.
TEST_F(FoldersTest, FolderGuidMakesARunFolderThatTheNativeLibraryDeletes) {
  FakeFileNative::set(QStringLiteral("FolderGUID"), kGuid1);
  const QString roamingRun = configHome() + QStringLiteral("/Vantorin/Modelhall/") + kGuid1 + u'/';
  const QString localRun = dataHome() + QStringLiteral("/Vantorin/Modelhall/") + kGuid1 + u'/';
  expectFolders({{261, roamingRun}, {268, localRun + QStringLiteral("Temp/")}});
  // The path expected here is the run folder itself with its trailing slash, although the second
  // lookup asked for Temp below it. Deleting the run folder takes its subfolders along.
  EXPECT_TRUE(FakeFileNative::foldersToDelete.contains(roamingRun));
  EXPECT_TRUE(FakeFileNative::foldersToDelete.contains(localRun));
  // The common folders have no run folder.
  FakeFileNative::foldersToDelete.clear();
  // The record was emptied just before, so the check below sees this lookup alone.
  expectFolders({{264, machineRootFolder() + QStringLiteral("/ProgramData/Vantorin/Modelhall/")}});
  EXPECT_TRUE(FakeFileNative::foldersToDelete.isEmpty());
}

// With both settings present the run folder moves to the profile path, and the company and product
// levels drop out: 261 is Application Data directly below the GUID, 267 is Local
// Settings/Application Data.
TEST_F(FoldersTest, ProfilePathAndGuidGiveThePerRunProfile) {
  FakeFileNative::set(QStringLiteral("FolderGUID"), kGuid2);
  // Levels of the profile path that are missing are made as needed.
  FakeFileNative::set(QStringLiteral("ProfilePath"), backslashed(under(QStringLiteral("profiles/user"))));
  const QString run = under(QStringLiteral("profiles/user/") + kGuid2 + u'/');
  expectFolders({
      {261, run + QStringLiteral("Application Data/")},
      {263, run + QStringLiteral("Application Data/Connections/")},
      {267, run + QStringLiteral("Local Settings/Application Data/")},
      {259, run + QStringLiteral("Local Settings/Application Data/Temp/")},
  });
  // Without this check the loop below would pass on an empty list. The loop does not fix how often
  // the run folder is recorded, only that no other folder is.
  ASSERT_FALSE(FakeFileNative::foldersToDelete.isEmpty());
  for (const QString& f : FakeFileNative::foldersToDelete) EXPECT_EQ(f, run);
}

// The two settings fail differently. A profile that cannot be made leaves the GUID in force, so a
// run folder appears under the usual product folder; a profile path without a GUID has no effect
// at all.
TEST_F(FoldersTest, ProfileThatCannotBeMadeOrNoGuidGivesTheUsualFolders) {
  const QString roaming = configHome() + QStringLiteral("/Vantorin/Modelhall/");
  // A network share is never reachable here.
  FakeFileNative::set(QStringLiteral("FolderGUID"), kGuid3);
  FakeFileNative::set(QStringLiteral("ProfilePath"), QStringLiteral("\\\\server\\share\\profiles"));
  expectFolders({{261, roaming + kGuid3 + u'/'}});
  // Comparing the whole list shows that the unreachable profile folder was not scheduled as well.
  EXPECT_EQ(FakeFileNative::foldersToDelete, QStringList{roaming + kGuid3 + u'/'});

  // Clears FolderGUID along with the records, so the second half runs with the profile path alone.
  FakeFileNative::reset();
  FakeFileNative::set(QStringLiteral("ProfilePath"), under(QStringLiteral("profiles")));
  expectFolders({{261, roaming}});
  EXPECT_TRUE(FakeFileNative::foldersToDelete.isEmpty());
  // A profile path that is not used must not be created on the way either.
  EXPECT_FALSE(QFileInfo::exists(under(QStringLiteral("profiles"))));
}

TEST_F(FoldersTest, FolderGuidThatIsNoGuidIsPassedOver) {
  // Such a value could name a folder that exists for other reasons, or send the run folder,
  // deleted at unload, somewhere else.
  const QString roaming = configHome() + QStringLiteral("/Vantorin/Modelhall/");
  FakeFileNative::set(QStringLiteral("ProfilePath"), under(QStringLiteral("profiles")));
  // Makes the value "Docs" below name a folder that really exists under the profile path, so its
  // mere existence must not make it acceptable.
  QDir().mkpath(under(QStringLiteral("profiles/Docs")));
  // The values cover parent steps, a separator inside, plain names, a brace missing at either end,
  // a last group of 11 digits instead of 12, the letter G, which is no hex digit, and a valid GUID
  // with more path behind it.
  for (const char* guid : {"..", "..\\..", "a/b", ".", "Docs", "G1", "{0E3C9A51-7D2B-4F60-9B1E-2C4A8D6F1A01",
                           "0E3C9A51-7D2B-4F60-9B1E-2C4A8D6F1A01}", "{0E3C9A51-7D2B-4F60-9B1E-2C4A8D6F1A0}",
                           "{0E3C9A51-7D2B-4F60-9B1E-2C4A8D6F1A0G}", "{0E3C9A51-7D2B-4F60-9B1E-2C4A8D6F1A01}/.."}) {
    SCOPED_TRACE(guid);
    FakeFileNative::set(QStringLiteral("FolderGUID"), QString::fromLatin1(guid));
    // The expected path has neither a GUID level nor the profile path: a rejected GUID counts as
    // none, and the profile needs one.
    expectFolders({{261, roaming}});
    EXPECT_TRUE(FakeFileNative::foldersToDelete.isEmpty());
  }
}

// Only a run folder this run makes is deleted at unload: one that exists already, in any letter
// case, is used but left alone.
TEST_F(FoldersTest, ExistingRunFolderIsUsedButNotScheduledForDeletion) {
  FakeFileNative::set(QStringLiteral("ProfilePath"), under(QStringLiteral("profiles")));
  FakeFileNative::set(QStringLiteral("FolderGUID"), kGuid1);
  // The setting holds the GUID in capitals and the folder on disk has small letters, so the two
  // match only when letter case is ignored.
  const QString theirs = under(QStringLiteral("profiles/") + kGuid1.toLower());
  QDir().mkpath(theirs);
  // Checks the ending only, so the spelling of the GUID level in the returned path is left open.
  EXPECT_TRUE(location(261).endsWith(QStringLiteral("/Application Data/")));
  EXPECT_TRUE(FakeFileNative::foldersToDelete.isEmpty());
  // A single entry in small letters shows that no second folder differing only in case was made
  // beside it.
  EXPECT_EQ(QDir(under(QStringLiteral("profiles"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList{kGuid1.toLower()});

  // Repeats the case without a profile path, where the run folder lies under the data home.
  FakeFileNative::reset();
  FakeFileNative::set(QStringLiteral("FolderGUID"), kGuid2);
  const QString run = dataHome() + QStringLiteral("/Vantorin/Modelhall/") + kGuid2 + u'/';
  // Must come before the lookup: being there already is what keeps the folder off the deletion
  // list.
  QDir().mkpath(run);
  expectFolders({{267, run}});
  EXPECT_TRUE(FakeFileNative::foldersToDelete.isEmpty());
}

TEST_F(FoldersTest, NativeSettingsMissingReachTheCaller) {
  // Set-up registered the fake, so it has to be taken away again for its creation to fail.
  qx::com::unregisterClass(QStringLiteral("QXDUtils.Utils"));
  // The error goes through to the caller; the lookup does not fall back to the folders used
  // without settings.
  EXPECT_EQ(errorOf([] { location(267); }), qx::com::CantCreateObject);
}

TEST_F(FoldersTest, ConstructFolderPathCreatesEveryMissingLevel) {
  // One level exists beforehand, so the first call has to pass over A and then create B and C.
  QDir().mkpath(under(QStringLiteral("A")));
  const Ptr<QX_File_Utils> files = qx::com::makePtr<QX_File_Utils>();
  EXPECT_TRUE(files->QX_File_ConstructFolderPath(under(QStringLiteral("A/B/C"))));
  EXPECT_TRUE(QFileInfo(under(QStringLiteral("A/B/C"))).isDir());
  // Windows forms: backslashes, a drive letter, a trailing separator.
  EXPECT_TRUE(files->QX_File_ConstructFolderPath(QStringLiteral("C:") + backslashed(under(QStringLiteral("A/D/E\\")))));
  // The drive letter is dropped and the separators are turned, so the folder lands in the same
  // tree.
  EXPECT_TRUE(QFileInfo(under(QStringLiteral("A/D/E"))).isDir());
  // An existing folder in another letter case is used, not doubled.
  EXPECT_TRUE(files->QX_File_ConstructFolderPath(under(QStringLiteral("a/b/F"))));
  EXPECT_TRUE(QFileInfo(under(QStringLiteral("A/B/F"))).isDir());
  // Together with the line above: the request for a/b/F went into the A/B made earlier, and no
  // small-letter twin appeared.
  EXPECT_FALSE(QFileInfo::exists(under(QStringLiteral("a"))));
  // A network share, a relative path and a path through a file cannot be made.
  EXPECT_FALSE(files->QX_File_ConstructFolderPath(QStringLiteral("\\\\server\\share\\dir")));
  EXPECT_FALSE(files->QX_File_ConstructFolderPath(QStringLiteral("rel/x")));
  // The test's tree is the current folder, so a relative path wrongly taken from there would show
  // up here.
  EXPECT_FALSE(QFileInfo::exists(under(QStringLiteral("rel"))));
  makeFile(under(QStringLiteral("file")));
  EXPECT_FALSE(files->QX_File_ConstructFolderPath(under(QStringLiteral("file/x"))));
  EXPECT_FALSE(files->QX_File_ConstructFolderPath(QString()));
}

// The lookup goes from the program id to its class id, from there to the server's command line,
// and then cuts that down to the program's folder with a trailing slash.
TEST_F(FoldersTest, RegisteredServerFolder) {
  const QString server = under(QStringLiteral("bin/qxmodeler"));
  makeFile(server);
  writeMachineDefault(QStringLiteral("SOFTWARE\\Classes\\QXModeler.Application\\CLSID"), QStringLiteral("{A1}"));
  writeMachineDefault(QStringLiteral("SOFTWARE\\Classes\\CLSID\\{A1}\\LocalServer32"), server + QStringLiteral(" -automation"));
  writeMachineDefault(QStringLiteral("SOFTWARE\\Classes\\Win.Server\\CLSID"), QStringLiteral("{B2}"));
  writeMachineDefault(QStringLiteral("SOFTWARE\\Classes\\CLSID\\{B2}\\LocalServer32"),
                      QStringLiteral("C:\\Program Files\\X\\server.exe /automation"));
  // Switches after the program, with and without quotes, on a program that does not exist here.
  const struct {
    const char* progId;
    QString commandLine;
    QString folder;
  } switches[] = {
      {"Opt.Server", QStringLiteral("/opt/x/bin/server /automation"), QStringLiteral("/opt/x/bin/")},
      {"Dash.Server", QStringLiteral("/opt/x/bin/server -automation -embedding"), QStringLiteral("/opt/x/bin/")},
      {"Quoted.Server", QStringLiteral("\"/opt/my app/bin/server\" /automation"), QStringLiteral("/opt/my app/bin/")},
      {"Plain.Server", QStringLiteral("/opt/x/bin/server"), QStringLiteral("/opt/x/bin/")},
  };
  for (const auto& s : switches) {
    const QString id = QString::fromLatin1(s.progId);
    // The class id is the program id in braces, such as {Opt.Server}, which keeps the rows' keys
    // apart.
    writeMachineDefault(QStringLiteral("SOFTWARE\\Classes\\") + id + QStringLiteral("\\CLSID"), u'{' + id + u'}');
    writeMachineDefault(QStringLiteral("SOFTWARE\\Classes\\CLSID\\{") + id + QStringLiteral("}\\LocalServer32"),
                        s.commandLine);
  }
  // This class has no LocalServer32 key, so its folder can only come from InprocServer32.
  writeMachineDefault(QStringLiteral("SOFTWARE\\Classes\\In.Proc\\CLSID"), QStringLiteral("{C3}"));
  writeMachineDefault(QStringLiteral("SOFTWARE\\Classes\\CLSID\\{C3}\\InprocServer32"), under(QStringLiteral("lib/libx.so")));

  const Ptr<QX_File_Utils> files = qx::com::makePtr<QX_File_Utils>();
  // Called without a program id, the method answers for QXModeler.Application.
  EXPECT_EQ(files->QX_File_ActiveX_RegisteredPath(), under(QStringLiteral("bin/")));
  // The blank in "Program Files" must not end the program's path, but the one before the switch
  // must. The drive letter goes and backslashes become slashes.
  EXPECT_EQ(files->QX_File_ActiveX_RegisteredPath(QStringLiteral("Win.Server")), QStringLiteral("/Program Files/X/"));
  EXPECT_EQ(files->QX_File_ActiveX_RegisteredPath(QStringLiteral("In.Proc")), under(QStringLiteral("lib/")));
  // An unknown program id gives an empty string, not an error.
  EXPECT_EQ(files->QX_File_ActiveX_RegisteredPath(QStringLiteral("Not.Registered")), QString());
  for (const auto& s : switches)
    EXPECT_EQ(files->QX_File_ActiveX_RegisteredPath(QString::fromLatin1(s.progId)), s.folder) << s.progId;
  // Folder 260 is the main program's.
  EXPECT_EQ(location(260), under(QStringLiteral("bin/")));
}

// Holds only while QXModeler.Application has no registry entry, so the keys written by the test
// above must not carry over into this one.
TEST_F(FoldersTest, InstallFolderIsEmptyWhenTheProgramIsNotRegistered) {
  EXPECT_EQ(location(260), QString());
}

// Calls by name with arguments by position, as script callers do. The optional third argument is
// left out once and given as true once; for 264 the path is the same as without it.
TEST_F(FoldersTest, LateBoundThroughTheClassRegistry) {
  const Ptr<qx::com::Object> files = qx::com::createObject(QStringLiteral("QXUtils.QX_File_Utils"));
  EXPECT_EQ(qx::com::call(files, "QX_File_GetFolderLocation", {0, 268}).toString(),
            dataHome() + QStringLiteral("/Vantorin/Modelhall/Temp/"));
  EXPECT_EQ(qx::com::call(files, "QX_File_GetFolderLocation", {0, 264, true}).toString(),
            machineRootFolder() + QStringLiteral("/ProgramData/Vantorin/Modelhall/"));
}

}  // namespace

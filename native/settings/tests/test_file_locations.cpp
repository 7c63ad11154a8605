// The file-location list: the built-in entries, token expansion, lookups of unknown names in
// the three modes, the install folder's "FilePaths.xml" override (also a malformed one),
// migration from Previous locations, and the default document written by
// "-outputfilelocationfile".
#include "native/settings/FileLocationList.h"
#include "native/settings/LibrarySettings.h"
#include "native/testsupport/NativeTestSupport.h"
#include "native/settings/SettingsStore.h"

#include "platform/win/EventLog.h"

#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

using namespace qx::native;
using namespace qx::native::test;

namespace {

// Checks the file-location list from both sides: what a looked-up entry contains, and which files
// a lookup, read or write then touches on disk. Entries come from the built-in list or from an
// override in the install folder. Looking one up can also copy or move a file from its Previous
// locations and picks the location that takes writes. Tests that need the list rebuilt within one
// process unload the library state first. This helper turns a location list into text in list
// order, so comparing it checks the search order as well as the contents.
QStringList describe(const std::vector<std::unique_ptr<LocationRecord>>& locations) {
  QStringList out;
  for (const auto& l : locations)
    out.append(l->Path + u'|' + l->FileName + (l->Writeable ? "|W" : "") +
               (l->DeletePreviousIfFound ? "|D" : ""));
  return out;
}

using FileLocationTest = NativeTest;

}  // namespace

// Pins the built-in order of the main settings file and the folder entries beside it. Names are
// found in any letter case, while the entry keeps its own spelling.
TEST_F(FileLocationTest, BuiltInSettingsFileEntry) {
  const EntryLookup lookup = GetFileLocationEntry("QXMODELER.INI", enuDL_None);
  ASSERT_NE(lookup.entry, nullptr);
  EXPECT_EQ(lookup.entry->Name, "qxmodeler.ini");
  const QString local = localProduct();
  const QString common = commonProduct();
  EXPECT_EQ(describe(lookup.entry->Previous),
            QStringList({windowsFolder() + "|qxmodeler.ini", installFolder() + "|qxmodeler.ini"}));
  // The order is the read order: four places for the .mst file, then the user's .ini, then four
  // places for the .def file. Only the .ini is marked writeable, so it has to be the write
  // location checked below.
  EXPECT_EQ(describe(lookup.entry->Current),
            QStringList({"///Encyclopedia|qxmodeler.mst", common + "|qxmodeler.mst",
                         local + "|qxmodeler.mst", "///UserIniFileDefined|qxmodeler.mst",
                         local + "|qxmodeler.ini|W", "///Encyclopedia|qxmodeler.def",
                         common + "|qxmodeler.def", local + "|qxmodeler.def",
                         "///UserIniFileDefined|qxmodeler.def"}));
  ASSERT_NE(lookup.writeLocation, nullptr);
  EXPECT_EQ(lookup.writeLocation->fullPath, local + "qxmodeler.ini");

  // The trailing backslash belongs to the name of a folder entry. Of its two previous places only
  // the roaming one carries the delete mark; the copy in the install folder stays.
  const EntryLookup framework = GetFileLocationEntry("framework\\", enuDL_None);
  ASSERT_NE(framework.entry, nullptr);
  EXPECT_EQ(describe(framework.entry->Previous),
            QStringList({GetSpecialFolderPath(QXSF_AppData) + "|Vantorin\\Framework\\|D",
                         installFolder() + "|Framework\\"}));
  const FileEntry* tabs = FindFileLocationEntry("browsertabsdefault.xml");
  ASSERT_NE(tabs, nullptr);
  EXPECT_TRUE(tabs->IgnoreEncyWriteableIfNotFound);
  const FileEntry* qxf = FindFileLocationEntry("Qxframework.xml");
  ASSERT_NE(qxf, nullptr);
  // Path is compared in expanded form, with forward slashes and a closing slash, unlike FileName
  // above, which keeps its backslashes.
  EXPECT_EQ(qxf->Current.back()->Path, local + "Framework/");
}

TEST_F(FileLocationTest, TokenExpansion) {
  // A known token is matched in any case, and the rest of the path gets forward slashes and a
  // closing one: "///QXCommonAppData/Sub\Deeper" ends in "Sub/Deeper/". A plain folder comes back
  // unchanged and counts as known. An unknown token comes back alone, so "///Nonsense\below" loses
  // "below". The repository and user-defined tokens also count as unknown here and stay as
  // written.
  struct Case {
    QString location;
    QString expected;
    bool known;
  } cases[] = {
      {"///QXLocalAppData", localProduct(), true},
      {"///qxlocalappdata\\Framework", localProduct() + "Framework/", true},
      {"///QXCommonAppData/Sub\\Deeper", commonProduct() + "Sub/Deeper/", true},
      {"///Windows", windowsFolder(), true},
      {"///PersonalData", GetSpecialFolderPath(QXSF_MyDocuments), true},
      {"///QXInstall", installFolder(), true},
      {"/plain/folder", "/plain/folder", true},
      {"///Encyclopedia", "///Encyclopedia", false},
      {"///UserIniFileDefined", "///UserIniFileDefined", false},
      {"///Nonsense\\below", "///Nonsense", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location.toStdString());
    // Starts as the opposite of the expected answer, so a call that never sets the flag fails the
    // check.
    bool known = !c.known;
    EXPECT_EQ(ExpandLocationToken(c.location, &known), c.expected);
    EXPECT_EQ(known, c.known);
  }
}

// The order of the three lookups matters: the last mode adds an entry that mode 0 finds from then
// on, so the check that mode 0 finds nothing has to come first.
TEST_F(FileLocationTest, UnknownNamesByMode) {
  EXPECT_EQ(GetFileLocationEntry("tool.ini", enuDL_None).entry, nullptr);

  // This mode answers with the general user data entry and adds none for the name itself;
  // otherwise the next lookup would not get an entry spelled "Tool.ini".
  const EntryLookup userData = GetFileLocationEntry("tool.ini", enuDL_UserData);
  ASSERT_NE(userData.entry, nullptr);
  EXPECT_EQ(userData.entry->Name, "UserData\\");

  const EntryLookup made = GetFileLocationEntry("Tool.ini", enuDL_QXLocalApplicationData);
  ASSERT_NE(made.entry, nullptr);
  EXPECT_EQ(made.entry->Name, "Tool.ini");
  EXPECT_EQ(describe(made.entry->Current),
            QStringList({"///UserIniFileDefined|Tool.ini|W", localProduct() + "|Tool.ini|W"}));
  EXPECT_EQ(describe(made.entry->Previous),
            QStringList({windowsFolder() + "|Tool.ini", installFolder() + "|Tool.ini"}));
  // Found again, under any case, also in mode 0.
  EXPECT_EQ(GetFileLocationEntry("TOOL.INI", enuDL_None).entry, made.entry);
}

TEST_F(FileLocationTest, OverrideReplacesAndAddsEntries) {
  // Written before the first lookup, so that the list is built with the override present.
  writeFile(installFolder() + "FilePaths.xml", R"(<?xml version="1.0"?>
<FileLocations>
  <ProfilePath Location="" UseRoamingProfile="FALSE"/>
  <File Name="QXModeler.ini">
    <Current Location="///QXCommonAppData" FileName="shared.ini" Writeable="true"/>
  </File>
  <File Name="///Default"><Current Location="///Windows" FileName="" Writeable="TRUE"/></File>
  <File Name="FileLocations.ini"><Current Location="///Windows" FileName="x.ini" Writeable="TRUE"/></File>
  <File Name="Extra.cfg">
    <Previous Location="///Bogus" FileName="Extra.cfg" Writeable="TRUE" DeletePreviousIfFound="true"/>
    <Current Location="///QXLocalAppData\Extra" FileName="Extra.cfg" Writeable="TRUE" DeletePreviousIfFound="TRUE"/>
  </File>
  <File><Current Location="///Windows" FileName="nameless.ini" Writeable="TRUE"/></File>
</FileLocations>
)");
  const FileEntry* settings = FindFileLocationEntry("qxmodeler.ini");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->Name, "QXModeler.ini");
  // An overriding entry replaces the built-in one as a whole: both previous places are gone and
  // nine current ones shrink to the single one given. Nothing is merged.
  EXPECT_TRUE(settings->Previous.empty());
  EXPECT_EQ(describe(settings->Current), QStringList({commonProduct() + "|shared.ini|W"}));

  // "///Default" and "FileLocations.ini" cannot be changed.
  EXPECT_EQ(describe(FindFileLocationEntry("///default")->Current),
            QStringList({"///UserIniFileDefined||W", localProduct() + "||W"}));
  // Two locations remain; had the override been accepted there would be one.
  EXPECT_EQ(FindFileLocationEntry("filelocations.ini")->Current.size(), 2u);

  // A new entry; Writeable counts only for Current, DeletePreviousIfFound only for Previous;
  // an unknown token stays as written and no file is found there.
  const FileEntry* extra = FindFileLocationEntry("extra.cfg");
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(describe(extra->Previous), QStringList({"///Bogus|Extra.cfg|D"}));
  EXPECT_EQ(describe(extra->Current), QStringList({localProduct() + "Extra/|Extra.cfg|W"}));
  EXPECT_FALSE(FileExistsAt("///Bogus", "Extra.cfg"));

  // The store follows the override too: a write to "qxmodeler.ini" lands in "shared.ini" in the
  // all-users folder, because the entry maps the requested name to another file name.
  EXPECT_EQ(WriteSettingValue("qxmodeler.ini", "S", "K", "v"), 1);
  EXPECT_TRUE(readFile(commonProduct() + "shared.ini").contains("K=v"));
}

TEST_F(FileLocationTest, MalformedOverrideKeepsBuiltInListAndIsLogged) {
  // The recorder has to exist before the first lookup, since that lookup loads the list and raises
  // the warning.
  qx::win::RecordingEventLog log;
  writeFile(installFolder() + "FilePaths.xml",
            "<FileLocations><File Name=\"qxmodeler.ini\"><Current Location=</File>");
  const FileEntry* settings = FindFileLocationEntry("qxmodeler.ini");
  ASSERT_NE(settings, nullptr);
  // Nine is the full built-in count (4 .mst, 1 .ini, 4 .def). A partly applied override would have
  // changed it.
  EXPECT_EQ(settings->Current.size(), 9u);
  ASSERT_FALSE(log.entries().isEmpty());
  EXPECT_TRUE(log.entries().first().message.contains("FilePaths.xml"));
  EXPECT_EQ(log.entries().first().type, qx::win::EventType::Warning);
  // The roaming switch read from the same file gives false.
  EXPECT_EQ(GetUtilsSetting("UseRoamingProfile"), "FALSE");
}

// A plain read is enough to trigger the migration, because reading looks up the entry first. Both
// previous places hold a file here, and the Windows folder wins as the first in the Previous list.
TEST_F(FileLocationTest, SettingsFileMigratesFromThePreviousLocations) {
  writeFile(windowsFolder() + "qxmodeler.ini", "[S]\nOld=windows\n");
  writeFile(installFolder() + "qxmodeler.ini", "[S]\nOld=install\n");
  char buffer[64] = {};
  ReadSettingValue("qxmodeler.ini", "S", "Old", "", buffer, sizeof buffer, nullptr);
  EXPECT_STREQ(buffer, "windows");
  // The file arrives byte for byte, and the source stays because this entry has no delete mark.
  EXPECT_EQ(readFile(localProduct() + "qxmodeler.ini"), "[S]\nOld=windows\n");
  EXPECT_TRUE(QFile::exists(windowsFolder() + "qxmodeler.ini"));  // not deleted

  // An existing file is not replaced by a later lookup.
  writeFile(windowsFolder() + "qxmodeler.ini", "[S]\nOld=changed\n");
  // The user's file exists by now, so the changed source is ignored. Copying again would overwrite
  // the user's own settings with old ones.
  ReadSettingValue("qxmodeler.ini", "S", "Old", "", buffer, sizeof buffer, nullptr);
  EXPECT_STREQ(buffer, "windows");
}

// For a folder entry the lookup itself moves the whole tree: "sub/part.xml" under the roaming
// folder turns up as "Framework/sub/part.xml" under the local product folder.
TEST_F(FileLocationTest, FrameworkFolderMovesFromRoamingData) {
  const QString old = GetSpecialFolderPath(QXSF_AppData) + "Vantorin/Framework/";
  writeFile(old + "model.xml", "<m/>");
  writeFile(old + "sub/part.xml", "<p/>");
  const EntryLookup lookup = GetFileLocationEntry("Framework\\", enuDL_None);
  ASSERT_NE(lookup.writeLocation, nullptr);
  EXPECT_EQ(readFile(localProduct() + "Framework/model.xml"), "<m/>");
  EXPECT_EQ(readFile(localProduct() + "Framework/sub/part.xml"), "<p/>");
  EXPECT_FALSE(QDir(old).exists());  // DeletePreviousIfFound
}

TEST_F(FileLocationTest, RepositoryLocationsWhileNoRepositoryIsOpen) {
  // Skipped for writing: the local product folder takes the file.
  const EntryLookup tabs = GetFileLocationEntry("BrowserTabsDefault.xml", enuDL_None);
  ASSERT_NE(tabs.writeLocation, nullptr);
  EXPECT_EQ(tabs.writeLocation->fullPath, localProduct() + "BrowserTabsDefault.xml");
  // Open, but the file is not stored and the entry ignores the repository then.
  SetEncyOpenStatus(true);
  EXPECT_EQ(GetFileLocationEntry("BrowserTabsDefault.xml", enuDL_None).writeLocation->fullPath,
            localProduct() + "BrowserTabsDefault.xml");
  // The checks below depend on the closed state, so the flag has to be reset first.
  SetEncyOpenStatus(false);
  // A file that lives only in the repository has no write location while none is open.
  EXPECT_EQ(GetFileLocationEntry("UsrMatrx.xml", enuDL_None).writeLocation, nullptr);
  // With no write location the write reports 0, where a successful one reports 1.
  EXPECT_EQ(WriteSettingValue("UsrMatrx.xml", "S", "K", "v"), 0);
}

TEST_F(FileLocationTest, OutputFileLocationFileWritesTheDefaultDocument) {
  // The document is written while the command line is parsed, into the personal documents folder.
  // The option is recognised in any letter case.
  EXPECT_EQ(ParseUtilsCommandLine("qxmodeler -nomsg -OutputFileLocationFile"), 1);
  const QString written = GetSpecialFolderPath(QXSF_MyDocuments) + "FilePaths.xml";
  qx::xml::Document document = qx::xml::Document::create();
  ASSERT_TRUE(document.load(written));
  const qx::xml::Node root = document.documentElement();
  EXPECT_EQ(root.nodeName(), "FileLocations");
  const qx::xml::Node profile = root.selectSingleNode("ProfilePath");
  EXPECT_EQ(profile.getAttribute("Location"), "");
  EXPECT_EQ(profile.getAttribute("UseRoamingProfile"), "FALSE");
  EXPECT_EQ(root.selectNodes("File").length(), 13);
  // Eleven children are the two Previous and nine Current locations of the built-in entry, so a
  // change to that entry changes this number too.
  EXPECT_EQ(root.selectNodes("File[@Name='qxmodeler.ini']/*").length(), 11);
  EXPECT_EQ(root.selectSingleNode("File[@Name='Qxframework.xml']").getAttribute(
                "IgnoreEncyWritealbeIfNotFound"),
            "TRUE");
  EXPECT_TRUE(root.selectSingleNode("comment()[contains(., 'Special Folder locations :- "
                                    "///QXInstall, ///AppDataPath')]")
                  .nodeType() == qx::xml::NodeType::Comment);

  // Used as the override, the written document gives the same list.
  QFile::copy(written, installFolder() + "FilePaths.xml");
  // Drops the list already held by this process, so that the next lookup builds it from the copied
  // document.
  unloadLibraryState();
  const FileEntry* settings = FindFileLocationEntry("qxmodeler.ini");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->Current.size(), 9u);
  EXPECT_EQ(settings->Previous.size(), 2u);
}

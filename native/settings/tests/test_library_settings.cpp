// The library's switches by name and from the command line, the roaming switch read from the
// install folder's "FilePaths.xml", the install folder, the repository status, and the teardown
// at unload.
#include "native/settings/FileLocationQueries.h"
#include "native/settings/LibrarySettings.h"
#include "native/testsupport/NativeTestSupport.h"
#include "native/settings/SettingsStore.h"
#include "native/files/TempData.h"

#include "platform/win/ComServers.h"
#include "platform/win/Folders.h"
#include "platform/win/Registry.h"

#include <QCoreApplication>

using namespace qx::native;
using namespace qx::native::test;

namespace {

using LibrarySettingsTest = NativeTest;

// Writes a minimal override holding only the profile element. The arguments go into the XML
// unescaped, so they must not contain quotes, ampersands or angle brackets. A process that has
// already read the roaming switch does not notice the new file until its state is unloaded.
void writeProfilePath(const QString& location, const QString& roaming) {
  writeFile(installFolder() + "FilePaths.xml",
            ("<FileLocations><ProfilePath Location=\"" + location + "\" UseRoamingProfile=\"" +
             roaming + "\"/></FileLocations>")
                .toUtf8());
}

}  // namespace

TEST_F(LibrarySettingsTest, SwitchesByName) {
  // The return value tells whether the name is known, not whether the value made sense. A flag
  // becomes true only for "true" in any letter case: setting bQuiet to "1" returns 1 but reads
  // back FALSE. Text settings are kept as given. The rows share one state, so the "1" row also
  // shows a flag being switched off again.
  struct Case {
    const char* name;
    const char* value;
    std::int32_t known;
    const char* readBack;
  } cases[] = {
      {"bquiet", "TRUE", 1, "TRUE"},         {"BQUIET", "tRuE", 1, "TRUE"},
      {"bQuiet", "1", 1, "FALSE"},           {"QAMessageBox", "yes", 1, "FALSE"},
      {"qamessagebox", "True", 1, "TRUE"},   {"SettingsLog", "true", 1, "TRUE"},
      {"FolderGUID", "{A-B}", 1, "{A-B}"},   {"profilepath", "/p/Profiles", 1, "/p/Profiles"},
      {"UseRoamingProfile", "TRUE", 1, "TRUE"}, {"NoSuchSetting", "TRUE", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SetUtilsSetting(c.name, c.value), c.known);
    EXPECT_EQ(GetUtilsSetting(c.name), c.readBack);
  }
  // Still true from the last row that set this flag, and readable under a spelling not used
  // before.
  EXPECT_EQ(GetUtilsSetting("QAMESSAGEBOX"), "TRUE");
}

TEST_F(LibrarySettingsTest, CommandLineSwitchesOnly) {
  struct Case {
    const char* commandLine;
    const char* quiet;
    const char* qa;
    const char* log;
  } cases[] = {
      {"qxmodeler -BQuiet", "TRUE", "FALSE", "FALSE"},
      {"qxmodeler x-bquietly", "TRUE", "FALSE", "FALSE"},  // inside a longer word
      {"-qareporting -SETTINGSLOG", "FALSE", "TRUE", "TRUE"},
      {"qxmodeler -nomsg", "FALSE", "FALSE", "FALSE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    // Needed because parsing only switches flags on. Without the reset, bQuiet from the first two
    // rows would still be TRUE in the third, which expects FALSE.
    unloadLibraryState();
    EXPECT_EQ(ParseUtilsCommandLine(c.commandLine), 1);
    EXPECT_EQ(GetUtilsSetting("bQuiet"), c.quiet);
    EXPECT_EQ(GetUtilsSetting("QAMessageBox"), c.qa);
    EXPECT_EQ(GetUtilsSetting("SettingsLog"), c.log);
  }
  // An absent option leaves a flag as it was.
  SetUtilsSetting("bQuiet", "true");
  ParseUtilsCommandLine("-qareporting");
  EXPECT_EQ(GetUtilsSetting("bQuiet"), "TRUE");
}

TEST_F(LibrarySettingsTest, RoamingSwitchFromTheInstallFolder) {
  // No "FilePaths.xml": false, kept, and a later setting overrides it.
  EXPECT_EQ(GetUtilsSetting("UseRoamingProfile"), "FALSE");
  writeProfilePath("", "TRUE");
  // The first read settled the value for this process, so the file written since has no effect.
  EXPECT_EQ(GetUtilsSetting("UseRoamingProfile"), "FALSE");
  SetUtilsSetting("UseRoamingProfile", "true");
  EXPECT_EQ(GetUtilsSetting("UseRoamingProfile"), "TRUE");

  // Read from the file in the next process.
  unloadLibraryState();
  EXPECT_EQ(GetUtilsSetting("UseRoamingProfile"), "TRUE");
  // With roaming on, the local product folder and its Temp folder both move below the roaming
  // application data.
  const QString roaming = GetSpecialFolderPath(QXSF_AppData) + "Vantorin/Modelhall/";
  EXPECT_EQ(GetSpecialFolderPath(QXSF_QXLocalAppDataTemp), roaming + "Temp/");
  EXPECT_EQ(GetSpecialFolderPath(QXSF_QXLocalAppData), roaming);
  // High bits set: the low nine bits count, without the roaming substitution.
  EXPECT_EQ(GetSpecialFolderPath(QXSF_LOCAL_APPDATA + 32768),
            qx::win::specialFolderPath(QXSF_LOCAL_APPDATA) + "/");
  // Anything but "true" means off, and the folder follows at once without an unload.
  SetUtilsSetting("UseRoamingProfile", "Yes");
  EXPECT_NE(GetSpecialFolderPath(QXSF_QXLocalAppData), roaming);
}

TEST_F(LibrarySettingsTest, InstallFolderFromRegistration) {
  // An empty override removes the one set by the fixture, so the folder is taken from the
  // registration from here on.
  setInstallFolderOverride(QString());
  EXPECT_EQ(InstallFolder(), installFolder());  // registered by the fixture
  // The registration holds the program's path alone, which may contain spaces and dashes.
  ASSERT_EQ(qx::win::registerLocalServer("QXModeler.Application", "/opt/qx modeler -beta/bin/qxmodeler"),
            qx::win::ERROR_SUCCESS);
  // The path is cut after its last slash. Treating " -beta" as the start of arguments would give a
  // wrong folder. The new registration counts at once, so the earlier answer was not kept.
  EXPECT_EQ(InstallFolder(), "/opt/qx modeler -beta/bin/");
  EXPECT_EQ(ActiveXRegisteredPath("qxmodeler.application"), "/opt/qx modeler -beta/bin/");
  EXPECT_EQ(ActiveXRegisteredPath("Nothing.Registered"), "");
  // Not registered: the folder of the running program.
  ASSERT_EQ(qx::win::RegDeleteTree(qx::win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\QXModeler.Application"),
            qx::win::ERROR_SUCCESS);
  EXPECT_EQ(InstallFolder(), QCoreApplication::applicationDirPath() + "/");
}

TEST_F(LibrarySettingsTest, UnloadDeletesRegisteredTemporaryDataAndResetsSettings) {
  const QString file = qx::test::testRoot() + "/t/one.tmp";
  const QString folder = qx::test::testRoot() + "/t/folder";
  const QString gone = qx::test::testRoot() + "/t/gone";
  writeFile(file, "x");
  writeFile(folder + "/inner/two.tmp", "y");
  // These calls only register paths; nothing is deleted before the unload.
  TempDataFileToDelete(file);
  TempDataFileToDelete(file);  // once is enough
  TempDataFolderToDelete(gone);  // already missing: the others are still deleted
  TempDataFolderToDelete(folder);
  SetUtilsSetting("bQuiet", "true");
  unloadLibraryState();
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_FALSE(QDir(folder).exists());
  EXPECT_EQ(GetUtilsSetting("bQuiet"), "FALSE");
}

TEST_F(LibrarySettingsTest, ClosingTheRepositoryEmptiesTheUserFolderCache) {
  const QString first = qx::test::testRoot() + "/first/";
  const QString second = qx::test::testRoot() + "/second/";
  writeFile(localProduct() + "FileLocations.ini", ("[File Paths]\nqxmodeler.ini=" + first + "\n").toUtf8());
  EXPECT_EQ(GetUserIniFolder("qxmodeler.ini", false), first);
  writeFile(localProduct() + "FileLocations.ini", ("[File Paths]\nqxmodeler.ini=" + second + "\n").toUtf8());
  // The cache is keyed without regard to letter case, so this spelling finds the folder stored for
  // the first one although the file now names another.
  EXPECT_EQ(GetUserIniFolder("QXModeler.ini", false), first);  // cached
  SetEncyOpenStatus(true);
  EXPECT_TRUE(EncyIsOpen());
  // Going from open to closed drops the cached folders, so the next request reads the file again.
  SetEncyOpenStatus(false);
  EXPECT_FALSE(EncyIsOpen());
  EXPECT_EQ(GetUserIniFolder("qxmodeler.ini", false), second);
  // An opening bracket could make the line look like a section header, and an equals sign would
  // end the key early, so both are replaced. The closing bracket stays.
  EXPECT_EQ(EscapeIniKey("[a=b]=c"), "<OpenSquareBrackets>a<Equals>b]<Equals>c");
  // Escaping twice changes nothing more, because the replacement texts contain neither character.
  EXPECT_EQ(EscapeIniKey(EscapeIniKey("[a=b]")), EscapeIniKey("[a=b]"));
}

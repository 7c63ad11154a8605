// Settings access over the real settings store, the start-up settings, and the registered
// program folder.
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/macros/MacroState.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/MainStrings.h"
#include "main/tests/MainTestSupport.h"
#include "main/infrastructure/ProgramState.h"
#include "main/Registration.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/StartupSettings.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/win/Registry.h"

using namespace qx::main;
using namespace qx::main::test;

namespace {

using MainSettingsTest = MainTest;

// Gives the tests a plain pointer to the container that holds the auto-macro switches. Ownership
// stays behind the call to EnsureHostContainer, so callers only read or set its fields and must
// not delete it.
macros::HostContainer* hostContainer() { return EnsureHostContainer().get(); }

}  // namespace

// Missing and empty values are expected to give the same result, the caller's default, so a stored
// blank cannot be told from an absent key. Long values are cut: the 300 characters written here
// come back as 254.
TEST_F(MainSettingsTest, ReadsFallBackAndFlagsFollowTheFirstLetter) {
  const QString section = QStringLiteral("Wizard");
  WriteIni(section, "Empty", "");
  WriteIni(section, "Long", QString(300, u'x'));
  EXPECT_EQ(GetIni(section, "Missing", "BLU"), "BLU");
  EXPECT_EQ(GetIni(section, "Empty", "BLU"), "BLU");
  EXPECT_EQ(GetIni(section, "Missing"), "");
  EXPECT_EQ(GetIni(section, "Long"), QString(254, u'x'));

  // The default is judged by the same rule as stored text: a first letter T or Y, in either case,
  // means true. So "yes" and "t" are true, while "1" is false even though its default is "T". The
  // last row stores nothing useful and falls back to "Y", which gives true.
  const struct {
    const char* stored;  // nullptr: missing
    const char* defaultValue;
    bool expected;
  } flags[] = {
      {nullptr, "T", true}, {nullptr, "N", false}, {nullptr, "", false}, {"yes", "", true},  {"t", "", true},
      {"True", "F", true},  {"1", "T", false},     {"N", "Y", false},   {"", "Y", true},
  };
  int n = 0;
  for (const auto& f : flags) {
    // Each row gets its own key, Flag1 to Flag9, so a row without a stored value cannot pick up
    // what another row wrote.
    const QString key = QStringLiteral("Flag%1").arg(++n);
    if (f.stored) WriteIni(section, key, f.stored);
    EXPECT_EQ(GetIniBool(section, key, f.defaultValue), f.expected) << (f.stored ? f.stored : "(missing)");
  }
  WriteIniBool(section, "On", true);
  WriteIniBool(section, "Off", false);
  EXPECT_EQ(GetIni(section, "On"), "T");
  EXPECT_EQ(GetIni(section, "Off"), "F");
  EXPECT_TRUE(GetIniBool(section, "On"));
}

TEST_F(MainSettingsTest, LoadingAnEmptyFileGivesTheDefaults) {
  QList<qint32> tipCheckBox;
  // The load hands the tip setting to a callback instead of a state field. The lambda holds a
  // reference to a local list, so it is taken out again right after the load, before the list goes
  // out of scope.
  setTipCheckBoxSetter([&](qint32 value) { tipCheckBox << value; });
  LoadSettings();
  setTipCheckBoxSetter({});
  const StartupSettingsState& s = startupSettings();
  EXPECT_EQ(s.gIconBase, "BLU");
  EXPECT_FALSE(s.gBrowserUserFilters);
  EXPECT_TRUE(s.gEnableClassicExplorer);
  EXPECT_TRUE(s.gShowPicturesInOpenDialog);
  EXPECT_FALSE(s.gCheckEncyLocks);
  EXPECT_EQ(s.gSystemResourcesExit, 1);
  EXPECT_EQ(s.gSystemResourcesCritical, 5);
  EXPECT_EQ(s.gSystemResourcesLow, 10);
  EXPECT_EQ(s.gInitialWindowPos.left, 0);
  EXPECT_EQ(s.gInitialWindowPos.width, 0);
  EXPECT_EQ(s.gInitialWindowPos.windowState, 2);
  EXPECT_EQ(s.gLastMacroPath, "");
  EXPECT_TRUE(s.gOpenMacrosReadOnly);
  EXPECT_TRUE(hostContainer()->bRunTemporaryAutoMacros);
  EXPECT_TRUE(hostContainer()->bRunPermanentAutoMacros);
  EXPECT_FALSE(hostContainer()->bBlockAutoMacros);
  EXPECT_EQ(s.gMaxSymbolSelectStyle, 50);
  EXPECT_TRUE(s.gQTEnabled);
  // Comparing the whole list checks the value and also that the setter was called exactly once.
  EXPECT_EQ(tipCheckBox, QList<qint32>{1});
  EXPECT_EQ(s.gQTNextLine, 1);
  EXPECT_TRUE(s.gIncludeJPEGinKestor);
  const QString temporary =
      qx::vb::CStr(qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, 259, false}));
  // Guards the next comparison, which would also hold if both paths were empty.
  EXPECT_FALSE(temporary.isEmpty());
  EXPECT_EQ(s.gBPMNTempFolder, temporary);
  EXPECT_TRUE(s.gOSLCHoverEnabled);
}

// The stored texts are picked to show the conversion rules. Halves go to the even neighbour, so
// 800.5 becomes 800 and 801.5 becomes 802. Leading blanks and trailing text are dropped, so "  -12
// px" becomes -12. Text without a number becomes 0.
TEST_F(MainSettingsTest, StoredValuesAreConvertedAndHandedOn) {
  const QString main = MainSection();
  WriteIni("Initial", "Width", "800.5");
  WriteIni("Initial", "Height", "801.5");
  WriteIni("Initial", "Left", "  -12 px");
  WriteIni("Initial", "WindowState", "0");
  WriteIni("Toolbox", "MaxSymbolSelectStyle", "7");
  WriteIni("QX BPMN", "BPMNTempFolder", "");  // present but empty: the temporary folder
  WriteIni("Macros", "BlockAutoMacros", "T");
  WriteIni("Macros", "LastMacroPath", "/home/u/macros");
  WriteIni(main, "QTEnabled", "F");
  WriteIni(main, "QTNextLine", "12");
  WriteIni(main, "IconBase", "ORG");
  // Present but not numeric: the result is 0, not the default of 10 that an absent key gives.
  WriteIni(main, "SystemResourcesLow", "abc");
  WriteIni(main, LocalString(56480), "N");
  QList<qint32> tipCheckBox;
  setTipCheckBoxSetter([&](qint32 value) { tipCheckBox << value; });
  LoadSettings();
  setTipCheckBoxSetter({});
  const StartupSettingsState& s = startupSettings();
  EXPECT_EQ(s.gInitialWindowPos.width, 800);
  EXPECT_EQ(s.gInitialWindowPos.height, 802);
  EXPECT_EQ(s.gInitialWindowPos.left, -12);
  EXPECT_EQ(s.gInitialWindowPos.windowState, 0);
  EXPECT_EQ(s.gMaxSymbolSelectStyle, 7);
  EXPECT_FALSE(s.gBPMNTempFolder.isEmpty());
  EXPECT_TRUE(hostContainer()->bBlockAutoMacros);
  EXPECT_EQ(s.gLastMacroPath, "/home/u/macros");
  EXPECT_FALSE(s.gQTEnabled);
  EXPECT_EQ(tipCheckBox, QList<qint32>{0});  // clear before the dialog is ever shown
  EXPECT_EQ(s.gQTNextLine, 12);
  EXPECT_EQ(s.gIconBase, "ORG");
  EXPECT_EQ(s.gSystemResourcesLow, 0);
  EXPECT_FALSE(s.gOSLCHoverEnabled);
}

TEST_F(MainSettingsTest, SavingWritesTheRunsSettings) {
  const QString main = MainSection();
  // An encoding already in the file is expected to be replaced, since the table below wants
  // "Unicode" after the save.
  WriteIni(main, "XML_Encoding", "UTF-8");
  ProgramState& s = state();
  s.gVersionText = VersionText();
  // The order is left, top, width, height and window state, as the expected rows below show.
  startupSettings().gInitialWindowPos = {10, 20, 640, 480, 1};
  startupSettings().gOpenMacrosReadOnly = false;
  startupSettings().gLastMacroPath = "/m";
  startupSettings().gQTEnabled = false;
  startupSettings().gQTNextLine = 9;
  hostContainer()->bRunTemporaryAutoMacros = true;
  SaveSettings();
  const struct {
    const char* section;
    QString key;
    const char* value;
  } expected[] = {
      {"Modelhall", "Modelhall version", "1.0"},
      {"Initial", "Left", "10"},
      {"Initial", "Top", "20"},
      {"Initial", "Width", "640"},
      {"Initial", "Height", "480"},
      {"Initial", "WindowState", "1"},
      {"Macros", "RunTemporaryAutoMacros", "T"},
      {"Macros", "OpenReadOnly", "F"},
      {"Macros", "LastMacroPath", "/m"},
      {"Modelhall", "XML_Encoding", "Unicode"},
      {"Modelhall", "QTEnabled", "F"},
      {"Modelhall", "QTNextLine", "9"},
  };
  // The key is added to the message because a failed comparison inside the loop would not tell
  // which row it came from.
  for (const auto& e : expected) EXPECT_EQ(GetIni(e.section, e.key), e.value) << e.key.toStdString();
  // Read-only settings are not written.
  EXPECT_EQ(GetIni("Macros", "BlockAutoMacros", "(none)"), "(none)");
}

TEST_F(MainSettingsTest, WithoutAHostContainerTheSettingsFailAfterTheEarlierOnes) {
  setAutoMacroSwitches(nullptr);
  WriteIni(MainSection(), "IconBase", "GRN");
  // A try block is used rather than EXPECT_THROW so that the error number can be checked as well.
  try {
    LoadSettings();
    FAIL() << "no error";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), qx::com::CantCreateObject);
  }
  EXPECT_EQ(startupSettings().gIconBase, "GRN");  // read before the failure
  // An empty file gives true for this flag, so false shows that the load stopped before setting
  // it.
  EXPECT_FALSE(startupSettings().gQTEnabled);     // not reached
}

TEST_F(MainSettingsTest, TheProgramFolderIsReadOnceAndThenCached) {
  EXPECT_EQ(GetAppPath(), installFolder());
  // Registers another folder while the first is cached. The next read must still give the old one.
  ASSERT_TRUE(registerProgram("/elsewhere/qxmodeler").isEmpty());
  EXPECT_EQ(GetAppPath(), installFolder());  // cached

  using namespace qx::win;
  ASSERT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\qxmodeler.exe"),
            ERROR_SUCCESS);
  // Drops the cached folder, so the next read has to go back to the registry, where the key is now
  // gone.
  resetProgramState();
  EXPECT_EQ(GetAppPath(), "");  // no value: not cached, read again next time
  ASSERT_TRUE(registerProgram("/elsewhere/qxmodeler").isEmpty());
  // The registered path was "/elsewhere/qxmodeler", so the file name is cut off and the folder
  // remains.
  EXPECT_EQ(GetAppPath(), "/elsewhere");
}

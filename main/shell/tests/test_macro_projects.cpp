// The macro projects of the main window: the auto-load entries and how each opens, starting the
// macro host with its security level, the outside projects, the macro tools, and the list of
// projects written back at exit.
#include "main/shell/tests/MainWindowFixture.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/shell/AutoLoadEntry.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"

#include "platform/win/MessageBox.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>

using namespace qx::main;
using namespace qx::main::test;

// Checks how the lines of the Macros settings turn into opened projects, and back again at exit.
// This first test covers the plain functions that parse an entry, choose its opening flags and
// write it out. The later ones write numbered entries to the settings, let the main window load
// them, and compare the calls recorded by a fake macro host, text and order included. Since the
// calls accumulate in one list, a test that loads more than once has to clear what it wants to
// count afresh.
TEST(AutoLoadEntries, EntriesAndHowTheyOpen) {
  const struct {
    const char* value;
    // A permanent entry with a bare file name is taken from the program folder, so "std.qxm"
    // becomes "/prog/std.qxm". As soon as the entry contains a separator of either kind, as in
    // "sub\\std.qxm", it stays as written.
    bool permanent;
    // These matter for permanent entries. The hidden pass opens with project flags 8 and the
    // ordinary one with 9; readWrite gives storage 136 and project flags 8 whichever pass it is.
    bool hiddenPass, readWrite;
    // expected
    const char* file;
    // The storage value is a sum of bits: vxTransacted 1, vxRead 2, vxReadWrite 8, vxShared 16,
    // vxExclusive 128. "vxRead|vxShared" gives 2 + 16 = 18 and "vxReadWrite|vxExclusive" gives 8 +
    // 128 = 136. An entry without any of these words gets 19, which is 1 + 2 + 16.
    qint16 storage, project;
    // An entry without storage words opens active. Once it has one, it is active only if
    // bProjectActive is there too. The words are case-sensitive: "vxread" is not recognised, so
    // that entry keeps the defaults.
    bool active, com;
    // The library is the word right after COM and the class is the last word of the entry.
    // "junk|COM|Alpha|Beta|Gamma" thus gives Alpha and Gamma, while "COM|Alpha" leaves the class
    // empty.
    const char* library;
    const char* className;
  } cases[] = {
      {"/m/a.qxm", false, false, false, "/m/a.qxm", 19, 8, true, false, "", ""},
      {"/m/a.qxm|vxRead|vxShared", false, false, false, "/m/a.qxm", 18, 8, false, false, "", ""},
      {"/m/a.qxm|vxReadWrite|vxExclusive|bProjectActive", false, false, false, "/m/a.qxm", 136, 8, true, false, "",
       ""},
      {"/m/a.qxm|vxTransacted", false, false, false, "/m/a.qxm", 1, 8, false, false, "", ""},
      {"/m/a.qxm|bProjectActive", false, false, false, "/m/a.qxm", 19, 8, true, false, "", ""},
      {"/m/x.dll|COM|Alpha|Beta", false, false, false, "/m/x.dll", 19, 8, true, true, "Alpha", "Beta"},
      {"/m/x.dll|junk|COM|Alpha|Beta|Gamma", false, false, false, "/m/x.dll", 19, 8, true, true, "Alpha", "Gamma"},
      {"/m/x.dll|COM|Alpha", false, false, false, "/m/x.dll", 19, 8, true, true, "Alpha", ""},
      {"/m/x.dll|vxread", false, false, false, "/m/x.dll", 19, 8, true, false, "", ""},
      {"std.qxm", true, true, false, "/prog/std.qxm", 19, 8, true, false, "", ""},
      {"std.qxm", true, false, false, "/prog/std.qxm", 19, 9, true, false, "", ""},
      {"/lib/std.qxm", true, false, true, "/lib/std.qxm", 136, 8, true, false, "", ""},
      {"sub\\std.qxm", true, true, true, "sub\\std.qxm", 136, 8, true, false, "", ""},
  };
  for (const auto& c : cases) {
    const AutoLoadEntry e = ParseAutoLoadEntry(c.value, c.permanent, "/prog");
    // Parsing happens once; the pass and the write mode come in only here, so one parsed entry can
    // serve several openings.
    const AutoLoadEntry::Opening o = e.opening(c.hiddenPass, c.readWrite);
    EXPECT_EQ(e.file, c.file) << c.value;
    EXPECT_EQ(o.storageFlags, c.storage) << c.value;
    EXPECT_EQ(o.projectFlags, c.project) << c.value;
    EXPECT_EQ(o.active, c.active) << c.value;
    EXPECT_EQ(e.isCom, c.com) << c.value;
    EXPECT_EQ(e.library, c.library) << c.value;
    EXPECT_EQ(e.className, c.className) << c.value;
  }
  // The name runs from the last separator, slash or backslash, to the first dot after it, so
  // "Tools.v2.qxm" yields "Tools" and not "Tools.v2".
  EXPECT_EQ(AutoLoadProjectName("/m/Tools.v2.qxm"), "Tools");
  EXPECT_EQ(AutoLoadProjectName("C:\\m\\Alpha.dll"), "Alpha");
  // The value 2 has neither the shared nor the exclusive bit, and vxTransacted is written although
  // bit 1 is not set. With 8 + 16 + 128 = 152 both sharing words are written and vxTransacted is
  // left out.
  EXPECT_EQ(TemporaryEntryFor("/m/a.qxm", 2, false), "/m/a.qxm|vxRead|vxTransacted");
  EXPECT_EQ(TemporaryEntryFor("/m/a.qxm", 8 | 16 | 128, true), "/m/a.qxm|vxReadWrite|vxShared|vxExclusive|bProjectActive");
  const QStringList permanent = {"std.qxm", "/lib/other.qxm", "C:\\win\\w.qxm"};
  // Paths are compared without regard to case, after a bare entry has been placed in the program
  // folder. The file name alone is not enough: "/lib/std.qxm" below does not match the entry
  // "std.qxm", which stands for "/prog/std.qxm".
  EXPECT_TRUE(IsPermanentProjectFile("/PROG/STD.qxm", permanent, "/prog"));
  EXPECT_TRUE(IsPermanentProjectFile("/lib/other.qxm", permanent, "/prog"));
  EXPECT_TRUE(IsPermanentProjectFile("C:\\win\\w.qxm", permanent, "/prog"));
  EXPECT_FALSE(IsPermanentProjectFile("/lib/std.qxm", permanent, "/prog"));
}

namespace {

class MacroProjectsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    loadWindow();
    // Cleared after the window has loaded, so that the lists compared in the tests start with the
    // test's own calls.
    macros->calls.clear();
    macros->securityLevel = 0;
    programFolder = installFolder();
  }
  // Numbers the settings from 1: the first value goes to prefix1. A shorter second list would not
  // remove the higher entries of a longer first one.
  void entries(const char* prefix, const QStringList& values) {
    for (int i = 0; i < values.size(); ++i) WriteIni("Macros", prefix + QString::number(i + 1), values.at(i));
  }
  // A project file of the program folder (permanent projects must exist).
  QString programFile(const QString& name) {
    // Creates an empty file, which is enough, because the fake host only records the path. The
    // file is closed when f goes out of scope.
    const QString path = programFolder + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return path;
  }
  // Each line reads: file, storage flags, project flags, and 1 or 0 for active.
  QStringList opened() const { return macros->calls.filter("OpenMacroProject"); }
  QString programFolder;
};

}  // namespace

TEST_F(MacroProjectsTest, ListsAreReadUpToTheFirstEmptyEntry) {
  const QString std1 = programFile("std1.qxm");
  WriteIni("Macros", "PermanentAutoLoad2", std1);  // entry 1 is empty: nothing is read
  // "/u/A.QXM" repeats the first entry in different case and must not be opened again.
  // "/u/alpha.dll" is another file but names the library Alpha, which "/u/x.dll" has already
  // brought in.
  entries("TemporaryAutoLoad", {"/u/a.qxm", "/u/A.QXM", "/u/b.qxm|vxRead|vxShared", "/u/x.dll|COM|Alpha|Beta",
                                "/u/alpha.dll|COM|Alpha|Other", "/u/missing.qxm"});
  macros->failOpen << "/u/missing.qxm";
  form->LoadVBA();
  EXPECT_TRUE(form->bVBAPresent());
  EXPECT_EQ(opened(), QStringList({"OpenMacroProject /u/a.qxm 19 8 1", "OpenMacroProject /u/b.qxm 18 8 0",
                                   "OpenMacroProject /u/missing.qxm 19 8 1"}));
  EXPECT_EQ(macros->calls.filter("LoadExternalProject"),
            QStringList({"LoadExternalProject x Alpha Beta /u/x.dll TemporaryAutoLoad"}))
      << "the second COM entry of the same library is skipped";
  // The missing file was tried, as the list above shows, but a project is added only after it has
  // opened. The failure does not stop the loading either.
  EXPECT_EQ(macros->calls.filter("AddMacroProject"),
            QStringList({"AddMacroProject /u/a.qxm", "AddMacroProject /u/b.qxm"}));
  EXPECT_TRUE(log().contains("VBA - Failed to load project"));
  EXPECT_TRUE(log().contains("VBA - Open Project (Default Settings): /u/a.qxm"));
  EXPECT_TRUE(log().contains("VBA - Open Project (Ini Settings): /u/b.qxm"));
}

TEST_F(MacroProjectsTest, StartingTheHostOpensPermanentProjectsTwiceAndSetsTheTools) {
  const QString std1 = programFile("std1.qxm");
  entries("PermanentAutoLoad", {"std1.qxm", "/nowhere/gone.qxm"});
  entries("TemporaryAutoLoad", {"/u/a.qxm"});
  WriteIni("Macros", "SecurityLevel", "3");
  form->LoadVBA();
  // A permanent project is opened first with project flags 8 and then with 9, a temporary one only
  // once. The entry whose file does not exist never reaches the host.
  EXPECT_EQ(opened(), QStringList({"OpenMacroProject " + std1 + " 19 8 1", "OpenMacroProject " + std1 + " 19 9 1",
                                   "OpenMacroProject /u/a.qxm 19 8 1"}));
  // The hidden-procedures pass lets its project go, keeping only its tools.
  EXPECT_EQ(macros->calls.filter("AddMacroProject"),
            QStringList({"AddMacroProject " + std1, "AddMacroProject /u/a.qxm"}));
  // The host must be started before any project can be opened, so this has to be the very first
  // call.
  EXPECT_EQ(macros->calls.first(), "StartHost " + ProductName());
  EXPECT_TRUE(macros->calls.contains("RunProjectsStartupMacro"));
  // A standard extension that is not installed is no fault: only the installation check hears of it.
  EXPECT_FALSE(log().contains("gone.qxm - Not Found!"));
  EXPECT_EQ(shell->toolRequests, QStringList({"Enable QXIDM_10000 1", "Enable QXIDM_10001 1", "Enable QXIDM_10002 1",
                                              "Enable QXIDM_10003 1"}));
  EXPECT_TRUE(commandBarsState().gMenusDirty);
  EXPECT_TRUE(log().contains("VBA Project loaded"));
}

TEST_F(MacroProjectsTest, SecurityIsLoweredOnlyForThePermanentProjectsOfTheProgramFolder) {
  const QString std1 = programFile("std1.qxm");
  QDir().mkpath(installFolder() + "/../elsewhere");
  // cleanPath resolves the "..", so the text of the path no longer begins with the program folder.
  // A mere comparison of prefixes cannot mistake it for a file inside.
  const QString outside = QDir::cleanPath(installFolder() + "/../elsewhere/other.qxm");
  QFile f(outside);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  entries("PermanentAutoLoad", {std1, outside});
  entries("TemporaryAutoLoad", {"/u/a.qxm"});
  WriteIni("Macros", "SecurityLevel", "3");
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "full");
    state().gQuietMode = quiet;
    // Both records are emptied so that the second round starts like the first and is judged by its
    // own openings alone.
    macros->openedAtLevel.clear();
    macros->projects.clear();
    form->LoadVBA();
    // Level 1 applies to the program folder's project in both passes. The other permanent project
    // opens at the configured level 3 although it is in the same list, and so does the temporary
    // one. The level has to be switched for each project, and it must be back at 3 after the load.
    EXPECT_EQ(macros->openedAtLevel, QStringList({std1 + " 1", outside + " 3", std1 + " 1", outside + " 3",
                                                  "/u/a.qxm 3"}));
    EXPECT_EQ(macros->securityLevel, 3);
  }
}

TEST_F(MacroProjectsTest, FailuresOfTheHostTheStartupMacrosAndTheTools) {
  // No host: not present, the macro tools for a run without it.
  macros->failStart = true;
  form->LoadVBA();
  EXPECT_FALSE(form->bVBAPresent());
  EXPECT_EQ(shell->toolRequests, QStringList({"Enable QXIDM_10000 0", "Enable QXIDM_10001 1", "Enable QXIDM_10002 0",
                                              "Enable QXIDM_10003 0"}));
  EXPECT_TRUE(opened().isEmpty());

  // Start-up macros fail: the tools stay as they were.
  macros->failStart = false;
  macros->failStartupMacros = true;
  shell->toolRequests.clear();
  // Reset so that the check below proves this load sets it, even though the start-up macros fail.
  commandBarsState().gMenusDirty = false;
  form->LoadVBA();
  EXPECT_TRUE(shell->toolRequests.isEmpty());
  EXPECT_TRUE(commandBarsState().gMenusDirty);

  // The tools cannot be set: message 428 with the macro host's name, and no host.
  macros->failStartupMacros = false;
  shell->failToolRequest = true;
  form->LoadVBA();
  EXPECT_FALSE(form->bVBAPresent());
  EXPECT_EQ(messages(), QStringList({FormatLocalString(LocalString(428), {LocalString(55031)})}));
  // Guards the comparison above: if the text had no placeholder, it would match even with the name
  // of the macro host dropped.
  EXPECT_NE(LocalString(428).indexOf("{0}"), -1);

  // -macrogen fails: message 137 titled "-macrogen".
  qx::win::MessageBoxService::reset();
  shell->failToolRequest = false;
  commandLineOptions().gMacroGen = true;
  macros->failMacrogen = true;
  form->LoadVBA();
  // The recorder was reset for this step, so message 428 from the step before does not count.
  // ASSERT is used because first() needs a non-empty list.
  ASSERT_EQ(qx::win::MessageBoxService::recorded().size(), 1);
  EXPECT_EQ(qx::win::MessageBoxService::recorded().first().request.text, LocalString(137));
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().first().request.title.endsWith("-macrogen"));
}

TEST_F(MacroProjectsTest, WithoutTheHostOnlyOutsideProjectsOpen) {
  const QString std1 = programFile("std1.qxm");
  entries("PermanentAutoLoad", {std1});
  entries("TemporaryAutoLoad", {"/u/a.qxm", "/u/x.dll|COM|Alpha|Beta", "/u/Report.dll"});
  // The entry "/u/Report.dll" has no COM words. It counts as an outside project because its name
  // is among the standard add-ins, compared without regard to case. In the recorded call its
  // library and class are empty, which leaves three spaces in a row.
  macros->standardAddIns << "report";
  form->LoadExternalProjects();
  EXPECT_FALSE(form->bVBAPresent());
  EXPECT_TRUE(opened().isEmpty());
  EXPECT_EQ(macros->calls.filter("LoadExternalProject"),
            QStringList({"LoadExternalProject x Alpha Beta /u/x.dll TemporaryAutoLoad",
                         "LoadExternalProject report   /u/Report.dll TemporaryAutoLoad"}));
  EXPECT_TRUE(log().contains("Projects loaded"));

  // An outside project that cannot be made: message 136 with the error, the next entry read.
  macros->calls.clear();
  // The external projects of the first load are forgotten, so that both entries are tried again
  // and not skipped as already present.
  macros->temporaryExternal.clear();
  macros->failLoad << "x";
  form->LoadExternalProjects();
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages().first().startsWith(LocalString(136) + "\r\n/u/x.dll\r\nNumber: 429\r\nDescription: "));
  EXPECT_TRUE(messages().first().endsWith("\r\nSource: x"));
  EXPECT_EQ(qx::win::MessageBoxService::recorded().first().request.title, ProductTitle() + " - VBA");
  // Both entries were attempted, so the message about the first did not end the loop.
  EXPECT_EQ(macros->calls.filter("LoadExternalProject").size(), 2);

  shell->toolRequests.clear();
  form->DisableVBAMenuOptions();
  EXPECT_EQ(shell->toolRequests, QStringList({"Enable QXIDM_10000 0", "Enable QXIDM_10002 0", "Enable QXIDM_10003 0",
                                              "Enable QXIDM_10001 1"}));
}

TEST_F(MacroProjectsTest, TheListIsWrittenBackWithoutThePermanentProjects) {
  entries("PermanentAutoLoad", {"std1.qxm", "/lib/std2.qxm"});
  entries("TemporaryAutoLoad", {"/old/1.qxm", "/old/2.qxm", "/old/3.qxm"});
  form->setbVBAPresent(true);
  macros->hostRunning = true;
  // The path differs from the entry "std1.qxm" in case and in being absolute, and must still be
  // recognised as permanent and left out of the temporary list.
  macros->addProject(installFolder() + "/STD1.qxm", 19, true);
  macros->addProject("/lib/std2.qxm", 19, true);
  // Flags 8 and 2 carry no sharing bit, so both are written back with vxTransacted; only the
  // active project gets bProjectActive.
  macros->addProject("/u/a.qxm", 8, true);
  macros->addProject("/u/b.qxm", 2, false);
  startedWithEncyclopedia();
  ASSERT_TRUE(closeWindow());
  EXPECT_EQ(GetIni("Macros", "TemporaryAutoLoad1"), "/u/a.qxm|vxReadWrite|vxTransacted|bProjectActive");
  EXPECT_EQ(GetIni("Macros", "TemporaryAutoLoad2"), "/u/b.qxm|vxRead|vxTransacted");
  // The new list has two entries and the old one had three. The third must be emptied, since
  // reading goes on up to the first empty entry and would otherwise bring an old project back.
  EXPECT_EQ(GetIni("Macros", "TemporaryAutoLoad3"), "");
  EXPECT_EQ(GetIni("Macros", "PermanentAutoLoad1"), "std1.qxm");
}

TEST_F(MacroProjectsTest, ProjectsAreAskedFromTheLastAndTheFirstRefusalStopsTheClose) {
  startedWithEncyclopedia();
  macros->addProject("/u/first.qxm", 8, true);
  macros->addProject("/u/middle.qxm", 8, true)->refuseTerminate = true;
  macros->addProject("/u/last.qxm", 8, true);
  EXPECT_FALSE(closeWindow());
  // The question starts with the project added last and ends at the first refusal, so first.qxm is
  // never asked.
  EXPECT_EQ(macros->calls.filter("QueryTerminate"),
            QStringList({"QueryTerminate /u/last.qxm", "QueryTerminate /u/middle.qxm"}));
  EXPECT_EQ(macros->projects.size(), 3) << "the close query removes none";
}

TEST_F(MacroProjectsTest, TheLogSaysWhetherTheHostStarted) {
  const QString folder = qx::test::testRoot() + "/vba-log";
  QDir().mkpath(folder);
  WriteIni(MainSection(), "Log", "Y," + folder);
  const struct {
    const char* name;
    bool failStart;
    QStringList present, absent;
  } cases[] = {
      {"the host starts", false, {"VBA Host started", "VBA Project loaded"}, {"VBA Host failed"}},
      {"the host fails", true, {"VBA Host failed to start, starting it: ", "No VBA project loaded"},
       {"VBA Host started", "VBA Project loaded"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case begins with a fresh log; otherwise lines of the successful start would still be
    // there when the failed one is checked for their absence.
    QFile::remove(logFileIn(folder));
    macros->failStart = c.failStart;
    form->LoadVBA();
    const QString log = readFile(logFileIn(folder));
    for (const QString& line : c.present) EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.toStdString();
    for (const QString& line : c.absent) EXPECT_FALSE(log.contains(line)) << line.toStdString() << "\n" << log.toStdString();
  }
}

// The last two start-up phases against recording services: the wizard offer, the macro host
// and outside projects, the generation runs, the login and the encyclopedia open, the
// completion sequence and the automated runs of the command line.
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/tests/MainTestSupport.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/startup/EndMain.h"
#include "main/startup/StartupPhases.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"

#include <QDir>
#include <QFileInfo>

using namespace qx::main;
using namespace qx::main::test;

namespace {

// The cast is needed because the value does not fit a positive int; it wraps to -2147221503. Tests
// raise it from a step and then expect the start to count as closing.
constexpr int kCloseError = int(0x80040001);

// Every call in order, with the answers and failures the test scripts.
class RecordingPhaseServices : public StartupPhaseServices {
 public:
  QStringList calls;
  bool wizardWanted = false;
  // Follows the ShellExecute convention, where results up to 32 are errors. 33 is therefore the
  // smallest value that counts as launched.
  qint32 launchCode = 33;
  bool hostPresent = false;
  // 0 is an accepted login; the tests use -1 for a refused or cancelled one.
  qint32 loginCode = 0;
  bool reopens = false;
  bool encyclopediaOpen = false;
  QString lodestarFailure;  // what the planning-tool component's run answers
  bool closeDuringLogin = false;  // a close is asked for while the login dialog is up
  bool activeFormIsNoDiagram = false;
  // Member name -> error number it raises.
  QMap<QString, int> failures;

  // The call is noted before the error is raised, so a failing step still shows up in the journal.
  // Failures are looked up by the first word: "LaunchWizard runas QXWizard.exe" is found under
  // "LaunchWizard". A new entry must therefore start with the member name followed by a blank.
  void record(const QString& call) {
    calls << call;
    const QString member = call.section(u' ', 0, 0);
    if (failures.contains(member)) qx::com::raiseError(failures.value(member));
  }

  bool OfferWizard() override { record("OfferWizard"); return wizardWanted; }
  qint32 LaunchWizard(const QString& verb, const QString& file) override {
    // Only the file name is noted, so expectations do not depend on the install folder.
    record("LaunchWizard " + verb + " " + QFileInfo(file).fileName());
    return launchCode;
  }
  void WarmUpXmlCommandDialog() override { record("WarmUpXmlCommandDialog"); }
  void LoadVBA() override { record("LoadVBA"); }
  void LoadExternalProjects() override { record("LoadExternalProjects"); }
  void DisableVBAMenuOptions() override { record("DisableVBAMenuOptions"); }
  // This query, like ActiveFormIsNoDiagram and HasEncyclopedia, leaves no trace in the journal.
  // Tests that compare the complete call list would otherwise depend on how often the phases ask.
  bool MacroHostPresent() override { return hostPresent; }
  void DoneLoading() override { record("DoneLoading"); }
  bool ActiveFormIsNoDiagram() override { return activeFormIsNoDiagram; }
  void LocaliseToolbar() override { record("LocaliseToolbar"); }
  void InitSymbolStyleBand() override { record("InitSymbolStyleBand"); }
  void UnloadMainForm() override { record("UnloadMainForm"); }
  void GenerateDDL(const QString&) override { record("GenerateDDL"); }
  void AttemptRecovery() override { record("AttemptRecovery"); }
  void ExecuteBatchFile(QString& path) override { record("ExecuteBatchFile " + path); }
  void NotifyStartupComplete() override { record("NotifyStartupComplete"); }
  qint32 ShowLoginDialog() override {
    record("ShowLoginDialog");
    // The flag is set while the call is still running and the login code is returned as usual, so
    // a close can be combined with either an accepted or a refused login.
    if (closeDuringLogin) state().gShutdownDuringStartup = true;
    return loginCode;
  }
  bool ReopenLastEncyclopedia(const QString&) override {
    record("ReopenLastEncyclopedia");
    // A successful reopening also changes what HasEncyclopedia answers afterwards, so later steps
    // see an open encyclopedia.
    if (reopens) encyclopediaOpen = true;
    return reopens;
  }
  // Leaves encyclopediaOpen as it is, so to the phases this behaves like an open dialog that the
  // user cancelled.
  void BrowseOpenEncyclopedia(const QString&) override { record("BrowseOpenEncyclopedia"); }
  void RunPermMapGen() override { record("RunPermMapGen"); }
  bool HasEncyclopedia() override { return encyclopediaOpen; }
  void SetInitialToolStates(bool diagramActive) override {
    record(QString("SetInitialToolStates %1").arg(diagramActive ? 1 : 0));
  }
  // The completion steps record whether start-up counts as done when they run.
  void UpdateReadOnlyToolStates() override { record(QString("UpdateReadOnlyToolStates done=%1").arg(state().gStartupDone)); }
  void RaiseStartup() override { record(QString("RaiseStartup done=%1").arg(state().gStartupDone)); }
  void ShowTipsAtStartup() override { record("ShowTipsAtStartup"); }
  void ExecuteMenuCommand(qint32 command) override { record(QString("ExecuteMenuCommand %1").arg(command)); }
  // The flag in the entry shows whether the call came before or after the program counted as fully
  // started. Tests use "fully=0" and "fully=1" to tell the two apart.
  void DoEvents() override { record(QString("DoEvents fully=%1").arg(state().gFullyStarted)); }
  QString RunLodestarAutomation(const QString& target, bool import, const QString& loginId,
                                const QString& password) override {
    // The password is only checked for being handed over, never written into the journal.
    record(QString("RunLodestarAutomation '%1' %2 %3 %4")
               .arg(target)
               .arg(import ? "import" : "export")
               .arg(loginId)
               .arg(password == u"s3cret" ? "password" : "other"));
    // A text returned here turns up as the reason in the failure line of the log.
    return lodestarFailure;
  }
};

// Fixture for both phases. It installs the recorder as the program's services and keeps the run
// record and the H1 flag that the phases work on. A test sets program state and the recorder's
// answers, calls phase3 or phase4, and then checks the journal, the program state, the log and the
// message boxes.
class StartPhasesTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    setStartupPhaseServices(services);
    // Many tests check the log file, so logging is switched on for all of them.
    WriteIni(MainSection(), "Log", "Y");
    state().gVersionText = VersionText();
    // The wizard has been offered already unless a test says otherwise.
    WriteIni("Wizard", "QXWizardInvoked", "Y");
  }
  void TearDown() override {
    // Takes the recorder out before the base class cleans up, so that later tests do not reach
    // this one's services.
    setStartupPhaseServices(nullptr);
    MainTest::TearDown();
  }
  // Reads the whole file on every call. Tests that loop over cases delete the file first, or they
  // would find lines from an earlier case.
  QString log() const { return readFile(logFileIn(installFolder())); }
  // Lists the texts of the recorded message boxes in the order in which they were recorded, which
  // lets a test compare the complete list.
  QStringList messages() const {
    QStringList texts;
    for (const auto& r : qx::win::MessageBoxService::recorded()) texts << r.request.text;
    return texts;
  }
  // No value means that the run goes on to the completion phase; a value is the result with which
  // the start ends. The phase also sets underH1 once its errors are to be handled by H1.
  std::optional<qint32> phase3() { return RunSetupAndEncyclopediaPhase(run, underH1); }
  // With h1 true an error in a completion step is dealt with inside the phase; with false it
  // leaves the phase as an exception.
  qint32 phase4(bool h1 = true) { return RunCompletionPhase(run, h1); }

  // Shared with the program's services, so a test can still change answers after the recorder has
  // been installed.
  std::shared_ptr<RecordingPhaseServices> services = std::make_shared<RecordingPhaseServices>();
  StartupRun run;
  bool underH1 = false;
};

// ---- set-up wizard

TEST_F(StartPhasesTest, WizardIsOfferedOncePerUserAndALaunchedWizardEndsTheRun) {
  struct Case {
    const char* name;
    const char* invoked;  // "" = never written
    bool quiet;
    const char* startupMacro;
    bool wanted;
    qint32 launchCode;
    bool offered;
    bool ends;
    bool message337;
  };
  // The offer is due for an unset value, "n" or "N", and it is held back by quiet mode or a
  // start-up macro. Launch code 42 ends the run. Code 2 is a failure: message 337 appears and the
  // start goes on.
  const Case cases[] = {
      {"first run, declined", "", false, "", false, 33, true, false, false},
      {"lower-case n, launched", "n", false, "", true, 42, true, true, false},
      {"launch fails", "N", false, "", true, 2, true, false, true},
      {"already offered", "Y", false, "", true, 42, false, false, false},
      {"any other value", "x", false, "", true, 42, false, false, false},
      {"quiet run", "N", true, "", true, 42, false, false, false},
      {"start-up macro", "N", false, "Mod.Main", true, 42, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before the flags are set below, because it puts the program state back to its
    // starting values.
    resetProgramState();
    qx::win::MessageBoxService::reset();
    services->calls.clear();
    WriteIni("Wizard", "QXWizardInvoked", c.invoked);
    state().gQuietMode = c.quiet;
    state().gStartupMacro = c.startupMacro;
    // With both options set, neither the macro host nor outside projects are loaded, which keeps
    // the case to the wizard and the login.
    state().gNoVBA = true;
    state().gNoExtProjects = true;
    services->wizardWanted = c.wanted;
    services->launchCode = c.launchCode;

    const std::optional<qint32> ended = phase3();

    EXPECT_EQ(state().gShellVerb, "runas");
    EXPECT_EQ(services->calls.contains("OfferWizard"), c.offered);
    // The mark is written however the offer turns out, so a user who declines, or whose launch
    // fails, is not asked again.
    if (c.offered) EXPECT_EQ(GetIni("Wizard", "QXWizardInvoked", ""), "Y");
    EXPECT_EQ(services->calls.contains("LaunchWizard runas QXWizard.exe"), c.offered && c.wanted);
    EXPECT_EQ(ended.has_value(), c.ends);
    EXPECT_EQ(state().gStartupAborted, c.ends);
    if (c.ends) {
      EXPECT_EQ(*ended, kStartupFailed);
      // The main form has to go last. After a launched wizard no further start-up step may follow.
      EXPECT_EQ(services->calls.last(), "UnloadMainForm");
      EXPECT_FALSE(services->calls.contains("ShowLoginDialog"));
    }
    EXPECT_EQ(messages().contains(LocalString(337)), c.message337);
  }
}

TEST_F(StartPhasesTest, WizardLaunchThatRaisesCountsAsFailed) {
  WriteIni("Wizard", "QXWizardInvoked", "N");
  services->wizardWanted = true;
  // An exception from the launch is treated like a code of 32 or less: one message, and the start
  // goes on.
  services->failures["LaunchWizard"] = qx::com::E_FAIL;
  EXPECT_FALSE(phase3().has_value());
  EXPECT_EQ(messages(), QStringList{LocalString(337)});
}

// ---- macro host and outside projects

TEST_F(StartPhasesTest, MacroHostOrOutsideProjectsByTheOptions) {
  const QString suppressed = "Load of external projects suppressed";
  struct Case {
    const char* name;
    bool noVBA, noExt, hostStarts;
    QStringList calls;
    bool logsSuppressed;
  };
  // Outside projects are the substitute for a macro host. They load when the host is switched off
  // or does not come up, unless the option suppresses them, and then the log says so. Switching
  // the host off also disables its menu options; a host that merely failed leaves them alone.
  const Case cases[] = {
      {"host starts: no outside projects, whatever -noextprjs", false, false, true,
       {"WarmUpXmlCommandDialog", "LoadVBA"}, false},
      {"host fails: outside projects", false, false, false,
       {"WarmUpXmlCommandDialog", "LoadVBA", "LoadExternalProjects"}, false},
      {"host fails, -noextprjs", false, true, false, {"WarmUpXmlCommandDialog", "LoadVBA"}, true},
      {"-novba", true, false, false, {"WarmUpXmlCommandDialog", "LoadExternalProjects", "DisableVBAMenuOptions"}, false},
      {"-novba -noextprjs", true, true, false, {"WarmUpXmlCommandDialog", "DisableVBAMenuOptions"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services->calls.clear();
    // The suppression line is counted over the whole file, so lines left by an earlier case would
    // spoil the count.
    QFile::remove(logFileIn(installFolder()));
    state().gNoVBA = c.noVBA;
    state().gNoExtProjects = c.noExt;
    state().gMacroGen = true;  // no login: only the macro steps run
    // LoadVBA in the recorder does not change this answer. It is set beforehand and stands for
    // whether the host is there once LoadVBA has run.
    services->hostPresent = c.hostStarts;
    EXPECT_FALSE(phase3().has_value());
    EXPECT_EQ(services->calls, c.calls);
    EXPECT_EQ(log().count(suppressed), c.logsSuppressed ? 1 : 0);
  }
}

TEST_F(StartPhasesTest, GenerationAndQuietRunsStartNoMacroProjects) {
  // Pointers to members let one loop try the four flags one at a time. The reset at the top of the
  // loop clears the flag of the previous round, so each is shown to be enough by itself.
  bool ProgramState::*const flags[] = {&ProgramState::gDDLGen, &ProgramState::gPermMapGen, &ProgramState::gQuietMode,
                                       &ProgramState::gMinimalStart};
  for (bool ProgramState::*flag : flags) {
    resetProgramState();
    services->calls.clear();
    state().*flag = true;
    phase3();
    EXPECT_FALSE(services->calls.contains("WarmUpXmlCommandDialog")) << services->calls.join(", ").toStdString();
    EXPECT_FALSE(services->calls.contains("LoadVBA"));
    EXPECT_FALSE(services->calls.contains("LoadExternalProjects"));
  }
}

// The macro steps come before H1 takes over. An error there leaves the phase as an exception,
// unlike errors of the login steps, which are noted in the run.
TEST_F(StartPhasesTest, MacroHostErrorsReachTheProcessEntry) {
  services->failures["LoadVBA"] = qx::com::E_FAIL;
  EXPECT_THROW(phase3(), qx::com::ComError);
}

// ---- generation runs

TEST_F(StartPhasesTest, DdlRunGeneratesAndAsksToClose) {
  state().gDDLGen = true;
  EXPECT_FALSE(phase3().has_value());
  EXPECT_EQ(services->calls, QStringList{"GenerateDDL"});
  EXPECT_TRUE(state().gShutdownRequested);
  EXPECT_FALSE(underH1);
}

TEST_F(StartPhasesTest, PermissionMapRun) {
  struct Case {
    const char* name;
    qint32 loginCode;
    bool generationFails;
    QStringList calls;
    bool shutdownRequested;
    bool shutdownDuringStartup;
  };
  // A refused login skips the generation and asks for no close. A failed generation still asks for
  // one, and it also marks the close as one during start-up.
  const Case cases[] = {
      {"logged in", 0, false, {"ShowLoginDialog", "RunPermMapGen"}, true, false},
      {"login refused: generation skipped, run goes on", -1, false, {"ShowLoginDialog"}, false, false},
      {"generation fails", 0, true, {"ShowLoginDialog", "RunPermMapGen"}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetProgramState();
    qx::win::MessageBoxService::reset();
    services->calls.clear();
    // The third row adds a failure. Clearing the map for each row keeps the rows independent of
    // their order.
    services->failures.clear();
    state().gPermMapGen = true;
    services->loginCode = c.loginCode;
    if (c.generationFails) services->failures["RunPermMapGen"] = qx::com::E_FAIL;
    // The run record is not part of the program state, so it needs its own reset.
    run = StartupRun{};
    EXPECT_FALSE(phase3().has_value());
    EXPECT_EQ(services->calls, c.calls);
    EXPECT_EQ(state().gShutdownRequested, c.shutdownRequested);
    EXPECT_EQ(state().gShutdownDuringStartup, c.shutdownDuringStartup);
    // Has to be an ASSERT: the checks below take the first message, which is not allowed on an
    // empty list.
    ASSERT_EQ(messages().size(), c.generationFails ? 1 : 0);
    if (c.generationFails) {
      EXPECT_EQ(messages().first(), LocalString(339));
      EXPECT_TRUE(qx::win::MessageBoxService::recorded().first().request.title.endsWith("-permmapgen"));
    }
    EXPECT_FALSE(underH1);
  }
}

// ---- login and encyclopedia

TEST_F(StartPhasesTest, LoginAndEncyclopediaOpen) {
  struct Case {
    const char* name;
    qint64 initiator;
    bool quiet;
    const char* startupMacro;
    qint32 loginCode;
    bool reopens;
    QStringList calls;
    bool pending;
    bool ends;
  };
  // A nonzero initiator or quiet mode stops after the login and only notes that an open is
  // pending, even though reopening would succeed here. Otherwise the last encyclopedia is tried
  // first, and the open dialog follows when that fails and no start-up macro is set.
  const Case cases[] = {
      {"reopens the last one", 0, false, "", 0, true, {"ShowLoginDialog", "ReopenLastEncyclopedia"}, false, false},
      {"nothing to reopen: the open dialog", 0, false, "", 0, false,
       {"ShowLoginDialog", "ReopenLastEncyclopedia", "BrowseOpenEncyclopedia"}, false, false},
      {"start-up macro: never the open dialog", 0, false, "M", 0, false,
       {"ShowLoginDialog", "ReopenLastEncyclopedia"}, false, false},
      {"started by a client: open deferred", 77, false, "", 0, true, {"ShowLoginDialog"}, true, false},
      {"quiet: open deferred", 0, true, "", 0, true, {"ShowLoginDialog"}, true, false},
      {"login refused", 0, false, "", -1, true, {"ShowLoginDialog", "UnloadMainForm"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetProgramState();
    services->calls.clear();
    QFile::remove(logFileIn(installFolder()));
    state().gInitiatorRef = c.initiator;
    state().gQuietMode = c.quiet;
    state().gStartupMacro = c.startupMacro;
    state().gNoVBA = true;
    state().gNoExtProjects = true;
    services->loginCode = c.loginCode;
    services->reopens = c.reopens;

    const std::optional<qint32> ended = phase3();

    QStringList calls = services->calls;
    // These two macro steps run in some of the cases and are tested elsewhere. Removing them
    // leaves the login steps to compare.
    calls.removeAll("WarmUpXmlCommandDialog");
    calls.removeAll("DisableVBAMenuOptions");
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(state().gPendingEncyclopediaOpen, c.pending);
    EXPECT_EQ(ended.has_value(), c.ends);
    EXPECT_EQ(state().gStartupAborted, c.ends);
    EXPECT_TRUE(underH1);
    if (!c.quiet) {  // the quiet mode logs to the event log
      EXPECT_EQ(log().contains("Pending autoload of ency"), c.pending);
      // The audit line stands for a login phase that got through, so it is missing when the login
      // is refused.
      EXPECT_EQ(log().contains("Audit Run finished"), !c.ends);
    }
  }
}

// A close asked for while the program starts (a signal, the window's close) ends the start
// before a window asks the user anything more, with the exit code of a closed start.
TEST_F(StartPhasesTest, ACloseAskedForWhileStartingEndsTheStartBeforeTheUserIsAsked) {
  struct Case {
    const char* name;
    bool wizardDue;
    bool closeBefore, closeDuringLogin;
    qint32 loginCode;
    QStringList calls;
    int exitCode;
  };
  // The first row makes the wizard due as well, so a missing OfferWizard shows that the close is
  // looked at before the offer. A login code of -1 can mean two things: together with a close it
  // counts as closed during start-up, without one as refused.
  const Case cases[] = {
      {"before the wizard's offer", true, true, false, 0, {"UnloadMainForm"}, kExitClosedDuringStartup},
      {"before the login", false, true, false, 0, {"UnloadMainForm"}, kExitClosedDuringStartup},
      {"during the login, which it cancelled", false, false, true, -1, {"ShowLoginDialog", "UnloadMainForm"},
       kExitClosedDuringStartup},
      {"during the login: no open follows", false, false, true, 0, {"ShowLoginDialog", "UnloadMainForm"},
       kExitClosedDuringStartup},
      {"no close: a refused login", false, false, false, -1, {"ShowLoginDialog", "UnloadMainForm"}, kExitLoginRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetProgramState();
    services->calls.clear();
    QFile::remove(logFileIn(installFolder()));
    WriteIni("Wizard", "QXWizardInvoked", c.wizardDue ? "N" : "Y");
    state().gNoVBA = true;
    state().gNoExtProjects = true;
    state().gShutdownDuringStartup = c.closeBefore;
    services->closeDuringLogin = c.closeDuringLogin;
    services->loginCode = c.loginCode;

    // The phase returns the same result for both reasons; only the exit code noted in the program
    // state tells them apart.
    EXPECT_EQ(phase3(), std::optional<qint32>(kStartupFailed));
    QStringList calls = services->calls;
    calls.removeAll("WarmUpXmlCommandDialog");
    calls.removeAll("DisableVBAMenuOptions");
    EXPECT_EQ(calls, c.calls);
    EXPECT_TRUE(state().gStartupAborted);
    EXPECT_EQ(state().endExitCode, c.exitCode);
    EXPECT_EQ(log().contains("Shutdown requested during startup."), c.exitCode == kExitClosedDuringStartup);
    // A close the user asked for, like a refused login, must not end in a message box that waits
    // for an answer.
    EXPECT_TRUE(messages().isEmpty());
  }
  services->closeDuringLogin = false;
}

// Both the login and the reopening raise errors, yet the open dialog is still reached. A failing
// step is noted in the run and the next one follows. The raised close error shows up as the
// start-up shutdown flag.
TEST_F(StartPhasesTest, ErrorsOfTheLoginStepsGoToH1AndTheRunGoesOn) {
  state().gNoVBA = true;
  services->failures["ShowLoginDialog"] = qx::com::E_FAIL;
  services->failures["ReopenLastEncyclopedia"] = kCloseError;
  EXPECT_FALSE(phase3().has_value());
  EXPECT_TRUE(run.failed);
  EXPECT_TRUE(state().gShutdownDuringStartup);
  EXPECT_TRUE(services->calls.contains("BrowseOpenEncyclopedia"));
}

// ---- completion

TEST_F(StartPhasesTest, CompletionStepsRunInOrder) {
  // Makes the phase reset the tools with 0. With an active diagram that entry would be absent.
  services->activeFormIsNoDiagram = true;
  state().gHoldBackUI = true;
  EXPECT_EQ(phase4(), kStartupStarted);
  // The order and the flags in the entries are both part of the check. Start-up counts as done
  // before the read-only tools are updated, but as fully started only after the DoEvents call,
  // which still shows 0.
  const QStringList expected{"DoneLoading",
                             "AttemptRecovery",
                             "SetInitialToolStates 0",
                             "UpdateReadOnlyToolStates done=1",
                             "RaiseStartup done=1",
                             "ShowTipsAtStartup",
                             "LocaliseToolbar",
                             "InitSymbolStyleBand",
                             "DoEvents fully=0",
                             "NotifyStartupComplete"};
  EXPECT_EQ(services->calls, expected);
  EXPECT_TRUE(state().gStartupDone);
  EXPECT_TRUE(state().gFullyStarted);
  EXPECT_FALSE(state().gHoldBackUI);
  EXPECT_FALSE(state().gShutdownRequested);
  // The name is appended without a separator, so the folder returned must already end in one for
  // the path to lie inside it.
  const QString udl =
      qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, 267, false}).toString() + "Temp UDL Files";
  EXPECT_TRUE(QFileInfo(udl).isDir()) << udl.toStdString();
  const QString text = log();
  EXPECT_TRUE(text.contains("Startup Complete "));
  // Compares positions in the file. The check before it is needed because a missing first text
  // would give -1 and pass here.
  EXPECT_LT(text.indexOf("Startup Complete "), text.indexOf("QX Fully started"));
}

TEST_F(StartPhasesTest, CompletionSkipsWhatTheRunDoesNotNeed) {
  // A start-up macro: no recovery, no tips; the window's active form a diagram: no tool reset.
  state().gStartupMacro = "Mod.Main";
  // Switches the macro host off as well. The macro's name alone is enough to skip the recovery and
  // the tips.
  state().gNoVBA = true;
  phase4();
  EXPECT_FALSE(services->calls.contains("AttemptRecovery"));
  EXPECT_FALSE(services->calls.contains("ShowTipsAtStartup"));
  EXPECT_FALSE(services->calls.contains("SetInitialToolStates 0"));
}

// The two rounds differ only in whether an encyclopedia is open. The journal is cleared in between
// so that the second round is judged on its own calls.
TEST_F(StartPhasesTest, AutoLoadCommandRunsOnlyWithAnEncyclopedia) {
  for (bool open : {false, true}) {
    services->calls.clear();
    state().gAutoLoadGen = true;
    services->encyclopediaOpen = open;
    phase4();
    EXPECT_EQ(services->calls.contains("ExecuteMenuCommand 1"), open);
  }
}

TEST_F(StartPhasesTest, BatchFileRunsAndClosesBeforeTheLaterSteps) {
  struct Case {
    const char* batchFile;
    bool runIt;
    bool closes;
  };
  // A batch run needs both a file name and the run flag. With one of them missing, the start goes
  // on as normal.
  const Case cases[] = {{"/data/night.qxb", true, true}, {"", true, false}, {"/data/night.qxb", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.batchFile);
    resetProgramState();
    services->calls.clear();
    macros->calls.clear();
    QFile::remove(logFileIn(installFolder()));
    state().gBatchFile = c.batchFile;
    state().gRunBatchFile = c.runIt;
    state().gStartupMacro = "Mod.Main";  // would run last in a normal start
    // Lets the start-up macro run if the phase gets that far. Its absence after a batch file then
    // shows that the phase ended early, not that the macro was unable to run.
    services->hostPresent = true;
    EXPECT_EQ(phase4(), c.closes ? kStartupFailed : kStartupStarted);
    EXPECT_EQ(services->calls.contains(QString("ExecuteBatchFile ") + c.batchFile), c.closes);
    EXPECT_EQ(services->calls.contains("UnloadMainForm"), c.closes);
    EXPECT_EQ(services->calls.contains("LocaliseToolbar"), !c.closes);
    EXPECT_EQ(log().contains("Shutdown requested during startup."), c.closes);
    // The macro recorder is separate from the services, so its journal is checked on its own: no
    // macro call after a batch run, one in a normal start.
    EXPECT_EQ(macros->calls.filter("ExecuteVBAMacroCommand2").size(), c.closes ? 0 : 1);
  }
}

// DoneLoading is the first completion step. Its error is shown once and noted in the run, and the
// later end check finds the close and unloads the main form as the last call.
TEST_F(StartPhasesTest, CloseErrorBeforeTheEndCheckClosesTheProgram) {
  services->failures["DoneLoading"] = kCloseError;
  EXPECT_EQ(phase4(), kStartupFailed);
  EXPECT_TRUE(run.failed);
  EXPECT_EQ(services->calls.last(), "UnloadMainForm");
  EXPECT_EQ(messages().size(), 1);
}

// The counterpart with H1 off: the error is not turned into a result but leaves the phase.
TEST_F(StartPhasesTest, WithoutH1CompletionErrorsReachTheProcessEntry) {
  services->failures["DoneLoading"] = qx::com::E_FAIL;
  EXPECT_THROW(phase4(false), qx::com::ComError);
}

TEST_F(StartPhasesTest, PlanningToolRun) {
  struct Case {
    const char* name;
    bool quiet;
    const char* encyclopedia;
    bool exportIt, importIt;
    const char* user;
    const char* password;
    bool hasEncyclopedia, reopens;
    const char* componentFailure;
    QStringList calls;    // besides DoEvents and the completion steps
    const char* logLine;  // in the log file
    int exitCode;         // noted for the end of the run
    bool closes;
  };
  const char* kProfile = "Weekly";
  const char* kMissing =
      "The planning-tool component QXLS.QX_Lodestar cannot be created: ActiveX component can't create object";
  // Without an encyclopedia name the tool gets an empty target and export, which stores the
  // credentials only. An open that fails does not stop the tool: it still runs for 'Weekly', and
  // the log then gives the reason. In these rows a close follows quiet mode alone, and a failure
  // changes the exit code only in a quiet run.
  const Case cases[] = {
      {"export wins over import", false, "Sample", true, true, "ann", "s3cret", true, false, "",
       {"RunLodestarAutomation 'Weekly' export ann password"}, "Starting automated Export for Profile Weekly", kExitDone, false},
      {"import", false, "Sample", false, true, "ann", "s3cret", true, false, "",
       {"RunLodestarAutomation 'Weekly' import ann password"}, "Starting automated Import for Profile Weekly", kExitDone, false},
      {"no encyclopedia option: credentials only, the export failed", false, "", true, false, "ann", "s3cret", false, false, "",
       {"RunLodestarAutomation '' export ann password"},
       "The automated Export for Profile Weekly failed: no encyclopedia was named (-Encyclopedia).", kExitDone, false},
      {"no encyclopedia option, quiet: credentials only, closes failed", true, "", true, false, "ann", "s3cret", false, false,
       "", {"RunLodestarAutomation '' export ann password"},
       "The automated Export for Profile Weekly failed: no encyclopedia was named (-Encyclopedia).",
       kExitPlanningToolFailed, true},
      {"no password: nothing runs, quiet run still closes, failed", true, "Sample", true, false, "ann", "", true, false, "", {},
       "The automated Export for Profile Weekly failed: no planning-tool user and password were given (-lsuser, "
       "-lspassword).",
       kExitPlanningToolFailed, true},
      {"encyclopedia reopened first", true, "Sample", true, false, "ann", "s3cret", false, true, "",
       {"ReopenLastEncyclopedia", "RunLodestarAutomation 'Weekly' export ann password"},
       "Executed automated Lodestar Export/Import", kExitDone, true},
      {"nothing to reopen: the open dialog, cancelled", true, "Sample", true, false, "ann", "s3cret", false, false, "",
       {"ReopenLastEncyclopedia", "BrowseOpenEncyclopedia", "RunLodestarAutomation 'Weekly' export ann password"},
       "The automated Export for Profile Weekly failed: the encyclopedia Sample did not open.", kExitPlanningToolFailed, true},
      {"full mode stays open", false, "Sample", true, false, "ann", "s3cret", true, false, "",
       {"RunLodestarAutomation 'Weekly' export ann password"}, "Completed automated", kExitDone, false},
      {"the component is missing", true, "Sample", true, false, "ann", "s3cret", true, false, kMissing,
       {"RunLodestarAutomation 'Weekly' export ann password"},
       "The automated Export for Profile Weekly failed: the planning-tool component QXLS.QX_Lodestar cannot be created: "
       "ActiveX component can't create object.",
       kExitPlanningToolFailed, true},
      {"credentials only, the component is missing", true, "Sample", false, false, "ann", "s3cret", true, false,
       kMissing, {"RunLodestarAutomation '' export ann password"},
       "The automated storing of the planning-tool credentials failed: the planning-tool component QXLS.QX_Lodestar cannot "
       "be created: ActiveX component can't create object.",
       kExitPlanningToolFailed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetProgramState();
    services->calls.clear();
    QFile::remove(logFileIn(installFolder()));
    ProgramState& s = state();
    s.gLSAutomation = true;
    s.gQuietMode = c.quiet;
    s.gMinimalStart = true;  // no tips
    s.gEncyclopediaOption = c.encyclopedia;
    s.gLSExport = c.exportIt;
    s.gLSImport = c.importIt;
    // The profile is set only for an export or import. The last row has neither, so it tests
    // storing credentials without one.
    s.gLSProfile = c.exportIt || c.importIt ? kProfile : "";
    s.gLSUser = c.user;
    s.gLSPassword = c.password;
    // Decides whether the phase has to open an encyclopedia first. The recorder may have switched
    // it on in an earlier row, so it is set afresh each time.
    services->encyclopediaOpen = c.hasEncyclopedia;
    services->reopens = c.reopens;
    services->lodestarFailure = QString::fromUtf8(c.componentFailure);

    // Even a failed planning-tool run counts as a start that succeeded. The failure is reported
    // through the exit code checked below.
    EXPECT_EQ(phase4(), kStartupStarted);
    // Cuts off the completion steps, which end with this notification, so the rows need to list
    // only what the automated run adds.
    const qsizetype start = services->calls.indexOf("NotifyStartupComplete") + 1;
    QStringList automated = services->calls.mid(start);
    automated.removeAll("DoEvents fully=1");
    EXPECT_EQ(automated, c.calls);
    EXPECT_EQ(s.gShutdownRequested, c.closes);
    EXPECT_EQ(s.gQuietMode, c.quiet);
    EXPECT_EQ(s.endExitCode, c.exitCode);
    // A quiet run logs to the event log, all but its closing line.
    const QString text = log();
    EXPECT_TRUE(text.contains(c.logLine)) << text.toStdString();
    // Checks both directions: a row that expects no failure must not find one anywhere in the log.
    EXPECT_EQ(text.contains("failed:"), QString(c.logLine).contains("failed:")) << text.toStdString();
    // The user's password must not reach the log, whatever the outcome of the run.
    EXPECT_FALSE(text.contains("s3cret"));
  }
}

TEST_F(StartPhasesTest, QuietPlanningToolRunClosesEvenWhenTheOpenFails) {
  ProgramState& s = state();
  s.gLSAutomation = s.gLSExport = s.gQuietMode = true;
  s.gEncyclopediaOption = "Sample";
  s.gLSProfile = "Weekly";
  s.gLSUser = "ann";
  s.gLSPassword = "s3cret";
  // No encyclopedia is open, so the reopening is tried and raises. The tool must still run and the
  // close must still be requested, or an unattended run would stay open.
  services->failures["ReopenLastEncyclopedia"] = qx::com::E_FAIL;
  phase4();
  EXPECT_TRUE(run.failed);
  EXPECT_TRUE(services->calls.contains("RunLodestarAutomation 'Weekly' export ann password"));
  EXPECT_TRUE(s.gShutdownRequested);
}

// The option is given without a planning-tool run. Quiet mode is switched off, message 843 is
// shown and a close is requested.
TEST_F(StartPhasesTest, RunWithoutUserInterfaceIsRefusedUnlessForThePlanningTool) {
  state().gCommandLine = "qxmodeler -disableui";
  state().gQuietMode = true;
  phase4();
  EXPECT_FALSE(state().gQuietMode);
  EXPECT_EQ(messages(), QStringList{LocalString(843)});
  EXPECT_TRUE(state().gShutdownRequested);
  EXPECT_TRUE(state().gCommandLine.contains("-disableui"));  // the option stays
}

TEST_F(StartPhasesTest, StartupMacroRunsThenTheProgramCloses) {
  struct Case {
    const char* name;
    bool hostPresent;
    const char* argument;
    bool fails;
    const char* call;  // "" = the macro does not run
    bool closes;
  };
  // The recorded call is the macro, its argument and a final 0, separated by blanks. Without an
  // argument two blanks stand next to each other, as in "Mod.Main  0". A macro that fails still
  // closes the program, but one that could not run because there is no host leaves it open.
  const Case cases[] = {
      {"with argument", true, "x.qxe", false, "ExecuteVBAMacroCommand2 Mod.Main x.qxe 0", true},
      {"without argument", true, "", false, "ExecuteVBAMacroCommand2 Mod.Main  0", true},
      {"macro fails: closes all the same", true, "", true, "ExecuteVBAMacroCommand2 Mod.Main  0", true},
      {"host failed to start: stays open", false, "", false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetProgramState();
    macros->calls.clear();
    state().gStartupMacro = "Mod.Main";
    state().gStartupMacroArg = c.argument;
    services->hostPresent = c.hostPresent;
    // Set for every row, as the macro recorder keeps its answers between rounds.
    macros->failMacroCommand = c.fails;
    phase4();
    EXPECT_EQ(macros->calls.filter("ExecuteVBAMacroCommand2"), QString(c.call).isEmpty() ? QStringList{} : QStringList{c.call});
    EXPECT_EQ(state().gShutdownRequested, c.closes);
  }
}

// Runs both phases through their common entry, first to a full start and then with a refused
// login, where the completion phase must not be reached.
TEST_F(StartPhasesTest, BothPhasesInTurn) {
  state().gNoVBA = true;
  state().gNoExtProjects = true;
  services->reopens = true;
  EXPECT_EQ(ContinueStartupAfterMainWindow(run), kStartupStarted);
  EXPECT_TRUE(state().gFullyStarted);
  services->loginCode = -1;
  // Needed for the last check: the first start has already set gStartupDone, and only a fresh
  // state can show that the second did not.
  resetProgramState();
  EXPECT_EQ(ContinueStartupAfterMainWindow(run), kStartupFailed);
  EXPECT_FALSE(state().gStartupDone);
}

}  // namespace

namespace {

// The program's own services where they need no main window: the dialog component answers
// the warm-up, and a wizard that is not installed is a failed launch.
TEST_F(MainTest, ProgramServicesWarmUpTheDialogComponentAndMissNoWizard) {
  StartupPhaseServices own;
  EXPECT_NO_THROW(own.WarmUpXmlCommandDialog());
  // The result must lie in the range that counts as a failed launch, 32 or less. The wizard phase
  // relies on this to show its message and go on.
  EXPECT_LE(own.LaunchWizard("runas", installFolder() + "/QXWizard.exe"), 32);
  EXPECT_THROW(own.LoadVBA(), qx::com::ComError);  // no main window
}

}  // namespace

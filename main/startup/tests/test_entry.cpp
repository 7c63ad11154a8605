// The process entry and the first start-up phase against recording engine objects and a
// recording main window: the user-interface mode, the calls of each start in their order, the
// message of each failure road, the entry's last-resort handling, the end routine and the
// query-unload decision.
#include "main/startup/tests/EntryTestSupport.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/CommandLine.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/startup/ProcessEntry.h"
#include "main/infrastructure/ProgramState.h"
#include "main/Registration.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/startup/EndMain.h"
#include "main/startup/StartApplication.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"

#include "testsupport/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QUuid>

using namespace qx::main;
using namespace qx::main::test;

namespace {

QStringList linesContaining(const QString& text, const QStringList& wanted) {
  QStringList found;
  for (const QString& w : wanted)
    if (text.contains(w)) found << w;
  return found;
}

// Positions of the texts in the text, -1 for one that is missing.
QList<qsizetype> positions(const QString& text, const QStringList& wanted) {
  // The result has one entry per wanted text, in the order given, and each entry is the first
  // occurrence in the text.
  QList<qsizetype> p;
  for (const QString& w : wanted) p << text.indexOf(w);
  return p;
}

// A missing text (-1) fails wherever it stands, while equal positions pass. {0, 57, 90} is in
// order; {0, 90, 57} and {0, -1, 90} are not. An empty list counts as ordered.
bool inOrder(const QList<qsizetype>& p) {
  for (qsizetype i = 0; i < p.size(); ++i)
    if (p[i] < 0 || (i > 0 && p[i] < p[i - 1])) return false;
  return true;
}

}  // namespace

// ---- user-interface mode -----------------------------------------------------------------

TEST_F(EntryTest, ModeFromMarkersAndOptions) {
  struct Case {
    Markers markers;
    QString commandLine;
    qint32 mode;
  };
  // Without markers no option can switch the interface on. With a marker, -disableui turns full
  // into quiet and -enableui turns quiet into full; when both markers are present quiet wins
  // unless -enableui is given. The option text must end where it matches, so "-disableuix" is no
  // match although "x-disableui" is.
  const Case cases[] = {
      {Markers::None, "", kModeNone},
      {Markers::None, "-enableui", kModeNone},
      {Markers::None, "-disableui", kModeNone},
      {Markers::Full, "", kModeFull},
      {Markers::Full, "-enableui", kModeFull},
      {Markers::Full, "-disableui", kModeQuiet},
      {Markers::Full, "-DisableUI -log", kModeQuiet},  // any case, anywhere
      {Markers::Full, "x-disableui", kModeQuiet},      // also the tail of a longer word
      {Markers::Full, "-disableuix", kModeFull},
      {Markers::Quiet, "", kModeQuiet},
      {Markers::Quiet, "-disableui", kModeQuiet},
      {Markers::Quiet, "-enableui", kModeFull},
      {Markers::Both, "", kModeQuiet},
      {Markers::Both, "-enableui", kModeFull},
  };
  for (const Case& c : cases) {
    installMarkers(c.markers);
    state().gCommandLine = c.commandLine + u' ';
    EXPECT_EQ(GetInstallMode(), c.mode) << int(c.markers) << " " << c.commandLine.toStdString();
    // The mode is only read from the command line; the text must still be complete for whatever
    // handles the options later.
    EXPECT_EQ(state().gCommandLine, c.commandLine + u' ') << "no option is removed";
  }
}

TEST_F(EntryTest, OptionsFromTheSettingsValueChooseTheModeToo) {
  installMarkers(Markers::Full);
  WriteIni(MainSection(), LocalString(56317), QStringLiteral("-disableui"));
  // No arguments are passed, so the option can only come from the settings value. It is joined
  // with a leading blank and has no blank after it, and it still counts at the very end of the
  // line.
  BuildWorkingCommandLine({});
  EXPECT_EQ(state().gCommandLine, QStringLiteral(" -disableui"));
  EXPECT_EQ(GetInstallMode(), kModeQuiet);
}

TEST_F(EntryTest, WithoutMarkersOneLogLineAndTheRunEnds) {
  logToFolder();
  installMarkers(Markers::None);
  // (without the repair and the second attempt, which the program's own tests cover)
  EntryOptions options;
  options.repairAndRetry = false;
  // -enableui is passed on purpose: it must not replace a missing marker.
  const EntryOutcome outcome = Main({QStringLiteral("-enableui")}, options);
  EXPECT_TRUE(outcome.endNow);
  EXPECT_EQ(outcome.exitCode, 1);
  const QString log = logText();
  // A count of exactly one also catches a message that is logged twice.
  EXPECT_EQ(log.count(LocalString(334) + QStringLiteral("0.")), 1) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("Startup")));
  // The run has to end before the engine is told a mode and before any object, splash or message
  // box appears.
  EXPECT_TRUE(engine->calls.isEmpty());
  EXPECT_TRUE(journal.isEmpty());
  EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(EntryTest, QuietModeTellsTheSettingsStoreAndTheEngine) {
  installMarkers(Markers::Quiet);
  // The profile path comes from the installation's file-location document.
  const QString profile = qx::test::testRoot() + QStringLiteral("/profiles");
  struct Case {
    bool withProfile;
    QString appLogging;
  };
  // Two rounds with both inputs changed together: no profile path with logging on, then a profile
  // path with logging off. State, journal and calls are cleared between them.
  for (const Case c : {Case{false, "T"}, Case{true, "F"}}) {
    resetProgramState();
    journal.clear();
    engine->calls.clear();
    const QString document = installFolder() + QStringLiteral("/FilePaths.xml");
    // Removed in each round, so the round without a profile finds no document left by an earlier
    // one.
    QFile::remove(document);
    if (c.withProfile)
      qx::test::writeTextFile(document, "<FileLocations><ProfilePath Location=\"" + profile.toUtf8() +
                                            "\" UseRoamingProfile=\"false\"/></FileLocations>");
    WriteIni(LocalString(55911), QStringLiteral("AppLogging"), c.appLogging);
    // The settings store is read before the run because it may already hold a path. Without a
    // document the run must leave that value alone, not blank it, although gQXZWProfilePath itself
    // is empty.
    const QString profileBefore =
        qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_GetUtilSetting", {QStringLiteral("ProfilePath")}).toString();

    Main({});

    const ProgramState& s = state();
    EXPECT_TRUE(s.gQuietMode);
    // The mode has to be the first thing the engine hears. value(0) yields an empty text when
    // nothing was called, so the check fails instead of reading past the list.
    EXPECT_EQ(engine->calls.value(0), QStringLiteral("QXSetIsQuietMode"));
    EXPECT_FALSE(engine->calls.contains(QStringLiteral("QXSetIsNoisyMode")));
    auto setting = [](const char* name) {
      return qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_GetUtilSetting", {QString::fromLatin1(name)}).toString();
    };
    // The store keeps its switches in its own spelling.
    EXPECT_EQ(setting("bQuiet").toLower(), QStringLiteral("true"));
    // A text that is not a GUID parses to a null QUuid, so this one check rejects both an empty
    // and a malformed value.
    EXPECT_FALSE(QUuid::fromString(s.gFolderGUID).isNull()) << s.gFolderGUID.toStdString();
    EXPECT_EQ(setting("FolderGUID"), s.gFolderGUID);
    EXPECT_EQ(s.gQXZWProfilePath, c.withProfile ? profile : QString());
    EXPECT_EQ(setting("ProfilePath"), c.withProfile ? profile : profileBefore);
    EXPECT_EQ(s.gAppLogging, c.appLogging == u"T");
    // No splash, no instance check in the quiet mode.
    EXPECT_FALSE(journal.contains(QStringLiteral("ShowSplash")));
  }
}

TEST_F(EntryTest, FullModeTellsTheEngineItIsNoisy) {
  installMarkers(Markers::Full);
  Main({});
  // The counterpart of the quiet case: a full start sends the noisy call first and leaves
  // gQuietMode false.
  EXPECT_EQ(engine->calls.value(0), QStringLiteral("QXSetIsNoisyMode"));
  EXPECT_FALSE(state().gQuietMode);
}

// ---- the first start-up phase ------------------------------------------------------------

TEST_F(EntryTest, AFullStartCreatesTheObjectsInOrderAndEndsCleanlyWithoutAMainWindow) {
  // Logging is switched on before Main, because the expected lines begin with the very first one
  // of the run.
  logToFolder();
  installMarkers(Markers::Full);
  const EntryOutcome outcome = Main({QStringLiteral("-fulldetails")});

  // No later phases are installed here, so the run stops after the main form, takes the splash
  // down and goes through EndMain. That is a regular end, hence exit code 0 below.
  EXPECT_EQ(journal, QStringList({"ImfEngine", "ShowSplash", "Application", "ServicesEngine", "CreateMainForm",
                                  "UnloadSplash"}));
  const QString log = logText();
  const QStringList lines = {QString(56, u'*'),
                             "Modelhall Startup",
                             "the check for a running instance is skipped",
                             "Processing the command line options",
                             "Setting main application object",
                             "Creating QXOBJX",
                             "Loading main form",
                             "start-up ends here",
                             "Entering EndMain",
                             "Closedown complete"};
  EXPECT_TRUE(inOrder(positions(log, lines))) << log.toStdString();
  EXPECT_TRUE(outcome.endNow);
  EXPECT_EQ(outcome.exitCode, 0);
  const ProgramState& s = state();
  // Start values and options are in place; the end routine released the objects.
  EXPECT_EQ(s.gNextMacroToolId, 31000);
  EXPECT_TRUE(s.gShowExplorer && s.gShowExplorerSetting && s.gShowDrawToolbox && !s.gDrawBandsCreated);
  EXPECT_EQ(s.gDrawToolbarBand, QStringLiteral("Draw"));
  EXPECT_EQ(s.gDrawMenuBand, QStringLiteral("id_Draw"));
  EXPECT_EQ(s.gMainMenuBandName, LocalString(55910));
  EXPECT_FALSE(s.gDetailKnownOnly || s.gDetailFormatted) << "-fulldetails clears both start values";
  // The start also writes two default macro entries to the settings, where they outlast the run.
  EXPECT_EQ(GetIni("Macros", "PermanentAutoLoad1"), LocalString(55907));
  EXPECT_EQ(GetIni("Macros", "PermanentAutoLoad2"), QStringLiteral("QXSimulator.mac"));
  // The run marks itself as aborted before it ends. QueryUnloadDecision answers Unload in that
  // state, where it would otherwise cancel during start-up.
  EXPECT_TRUE(s.gStartupAborted);
  EXPECT_FALSE(objectModelState().gApplication || s.gImfEngine || s.gServicesEngine);
  EXPECT_TRUE(s.processEnding);
  // The engine was neither started nor stopped.
  EXPECT_TRUE(services->calls().isEmpty());
  EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(EntryTest, TheLaterPhasesContinueWithTheObjectsInPlace) {
  installMarkers(Markers::Full);
  bool called = false;
  // The callback takes the place of the remaining start-up and runs inside Main, so it may refer
  // to the local variable. It sees the state at the hand-over: objects created, interface still
  // held back, creation flag already cleared.
  setLaterStartupPhases([&](StartupRun& run) {
    called = true;
    const ProgramState& s = state();
    EXPECT_FALSE(run.failed);
    EXPECT_TRUE(s.gHoldBackUI);
    EXPECT_TRUE(objectModelState().gApplication && s.gImfEngine && s.gServicesEngine);
    EXPECT_FALSE(s.gCreatingMainApplication);
    return kStartupStarted;
  });
  const EntryOutcome outcome = Main({});
  // Without this check the expectations inside the callback could be skipped unnoticed.
  EXPECT_TRUE(called);
  // UnloadSplash is missing on purpose: when the later phases report a started program, this phase
  // does not take the splash down.
  EXPECT_EQ(journal, QStringList({"ImfEngine", "ShowSplash", "Application", "ServicesEngine", "CreateMainForm"}));
  // No main window was made by the fake: nothing keeps the process.
  EXPECT_TRUE(outcome.endNow);
  EXPECT_EQ(outcome.exitCode, 0);
}

TEST_F(EntryTest, FailureRoadsOfTheFirstPhase) {
  const QString closeText = LocalString(55022) + LocalString(338) + QStringLiteral("\r\n") + LocalString(22);
  // The three fail numbers are the errors raised when that object is created, with 0 for none. The
  // held flags tell which objects are still in place after Main has returned.
  struct Case {
    const char* name;
    int failApplication, failServices, failMainForm;
    QStringList arguments;
    QStringList journal;
    QStringList boxes;
    bool imfHeld, applicationHeld, servicesHeld, shutdownDuringStartup;
  };
  // A failing Application leaves the IMF engine in place, whereas a failing services engine or
  // main window releases all three objects. The error 0x80040001 adds the close message before
  // message 17 and records a shutdown during start-up. In quiet mode the same failure shows
  // neither splash nor box.
  const Case cases[] = {
      {"Application", 5, 0, 0, {}, {"ImfEngine", "ShowSplash", "Application", "UnloadSplash"}, {LocalString(17)},
       true, false, false, false},
      {"Application, engine asks to close", int(0x80040001), 0, 0, {},
       {"ImfEngine", "ShowSplash", "Application", "UnloadSplash"}, {closeText, LocalString(17)}, true, false, false,
       true},
      // A services engine that cannot be created is handled by start-up, not by the entry.
      {"services engine", 0, 429, 0, {},
       {"ImfEngine", "ShowSplash", "Application", "ServicesEngine", "UnloadSplash"}, {LocalString(19)}, false, false,
       false, false},
      {"main window", 0, 0, 7, {},
       {"ImfEngine", "ShowSplash", "Application", "ServicesEngine", "CreateMainForm", "UnloadSplash"},
       {LocalString(20)}, false, false, false, false},
      {"quiet: nothing shown", 5, 0, 0, {"-disableui"}, {"ImfEngine", "Application"}, {}, true, false, false, false},
  };
  installMarkers(Markers::Full);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetProgramState();
    journal.clear();
    // Boxes are recorded across calls, so they are dropped here; otherwise a row would also see
    // those of the rows before it.
    qx::win::MessageBoxService::reset();
    // All three switches are set in each row, including to 0, which turns off the failure of the
    // row before.
    failApplication = c.failApplication;
    failServices = c.failServices;
    host->failCreate = c.failMainForm;

    const EntryOutcome outcome = Main(c.arguments);

    EXPECT_EQ(journal, c.journal);
    EXPECT_EQ(boxTexts(), c.boxes);
    const ProgramState& s = state();
    EXPECT_EQ(bool(s.gImfEngine), c.imfHeld);
    EXPECT_EQ(bool(objectModelState().gApplication), c.applicationHeld);
    EXPECT_EQ(bool(s.gServicesEngine), c.servicesHeld);
    EXPECT_EQ(s.gShutdownDuringStartup, c.shutdownDuringStartup);
    // The flag must be cleared on the failure roads too, not only after a successful creation.
    EXPECT_FALSE(s.gCreatingMainApplication);
    // A failure road returns 1: nothing is loaded, so the process ends; the end routine does
    // not run.
    EXPECT_TRUE(outcome.endNow);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_FALSE(s.processEnding);
  }
}

TEST_F(EntryTest, DdlTogetherWithMacroGenerationKeepsOnlyTheMacroGeneration) {
  installMarkers(Markers::Full);
  setLaterStartupPhases([](StartupRun& run) { return run.failed ? kStartupFailed : kStartupStarted; });
  const EntryOutcome outcome = Main({QStringLiteral("-ddlgen"), QStringLiteral("-macrogen")});
  EXPECT_EQ(boxTexts(), QStringList{LocalString(336)});
  EXPECT_FALSE(state().gDDLGen);
  EXPECT_TRUE(state().gMacroGen);
  EXPECT_EQ(outcome.exitCode, 0);
}

// An error that H1 catches before the Application object is made still fails the check after
// it, although the object was made: the object stays, the splash goes.
TEST_F(EntryTest, AnEarlierErrorUnderH1FailsTheApplicationCheck) {
  installMarkers(Markers::Full);
  int shown = 0;
  // The presenter raises an error instead of showing the box. The two conflicting options bring up
  // message 336, and its failure is the earlier error that the Application check then finds.
  qx::win::MessageBoxService::setPresenter([&](const qx::win::MessageBoxRequest&) -> int {
    ++shown;
    qx::com::raiseError(qx::com::E_FAIL, QStringLiteral("no display"));
  });
  const EntryOutcome outcome = Main({QStringLiteral("-ddlgen"), QStringLiteral("-macrogen")});
  // The presenter refers to the local counter, so it has to be removed before the test returns.
  qx::win::MessageBoxService::setPresenter({});
  EXPECT_EQ(shown, 2) << "message 336, then message 17";
  EXPECT_EQ(journal, QStringList({"ImfEngine", "ShowSplash", "Application", "UnloadSplash"}));
  // Shows that the object itself was created: message 17 comes from the remembered error, not from
  // a failed creation.
  EXPECT_TRUE(objectModelState().gApplication);
  EXPECT_FALSE(state().gDDLGen) << "the statement after the failed one ran";
  EXPECT_EQ(outcome.exitCode, 1);
}

// ---- the entry's last-resort handling ----------------------------------------------------

TEST_F(EntryTest, ErrorsStartUpDoesNotHandleEndTheProcess) {
  // A repair tool that leaves a trace when it runs.
  const QString tool = installFolder() + QStringLiteral("/Support/QXReg");
  // The trace is a file because the tool runs as a process of its own and leaves nothing in the
  // test's memory.
  const QString ran = qx::test::testRoot() + QStringLiteral("/repair-ran");
  qx::test::writeTextFile(tool, "#!/bin/sh\ntouch '" + ran.toUtf8() + "'\n");
  // A newly written text file is not executable, and without this permission the script could not
  // be started as a program.
  QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // After the repair and a second attempt that failed too: how to register by hand.
  const QString configuration = QStringLiteral("(how to register)");
  // failImf is the error raised when the IMF engine is created, 0 for none; failMode lets the
  // engine fail while that object is available. repair tells whether the tool must have run.
  struct Case {
    const char* name;
    Markers markers;
    int failImf;
    bool failMode;
    QStringList boxes;
    bool repair;
  };
  // Only error 429 leads to the repair, in quiet mode as well, where just the message is left out.
  // Other errors show their description and code in full mode, as in "Code: 70", and end the run
  // without a repair.
  const Case cases[] = {
      {"429, full", Markers::Full, 429, false, {configuration}, true},
      {"429, quiet", Markers::Quiet, 429, false, {}, true},
      {"other, full", Markers::Full, 0, true, {"File not found: qxdesign\r\n\r\nCode: 53"}, false},
      {"other, quiet", Markers::Quiet, 0, true, {}, false},
      {"other raised by the IMF engine, full", Markers::Full, 70, false,
       {qx::com::ComError(70).description() + "\r\n\r\nCode: 70"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetProgramState();
    journal.clear();
    qx::win::MessageBoxService::reset();
    // A trace from an earlier row would make a row without repair look as if the tool had run.
    QFile::remove(ran);
    installMarkers(c.markers);
    failImf = c.failImf;
    engine->failMode = c.failMode;

    const EntryOutcome outcome = Main({});

    EXPECT_TRUE(outcome.endNow);
    EXPECT_EQ(outcome.exitCode, 1);
    // The placeholder selects a looser comparison: this message is checked only by its beginning
    // and by the registration option in it. The size is asserted first because the next lines read
    // element 0.
    if (c.boxes == QStringList{configuration}) {
      ASSERT_EQ(boxTexts().size(), 1);
      EXPECT_TRUE(boxTexts()[0].startsWith("Modelhall could not be started")) << boxTexts()[0].toStdString();
      EXPECT_TRUE(boxTexts()[0].contains("\" -regserver")) << boxTexts()[0].toStdString();
    } else {
      EXPECT_EQ(boxTexts(), c.boxes);
    }
    for (const qx::win::MessageBoxRecord& r : qx::win::MessageBoxService::recorded()) {
      EXPECT_EQ(r.request.title, QStringLiteral("Modelhall"));
      EXPECT_EQ(r.request.style, qx::win::vbCritical);
    }
    // The entry waits for the tool before its second attempt.
    const QDeadlineTimer deadline(c.repair ? 30000 : 500);
    while (!QFile::exists(ran) && !deadline.hasExpired()) QThread::msleep(20);
    // The loop above leaves as soon as the trace exists. In rows without repair it waits the full
    // 500 ms, so a tool started by mistake has time to show itself.
    EXPECT_EQ(QFile::exists(ran), c.repair);
    EXPECT_FALSE(state().processEnding) << "the end routine does not run";
    EXPECT_FALSE(journal.contains(QStringLiteral("Application")));
  }
}

// ---- the end routine ---------------------------------------------------------------------

TEST_F(EntryTest, EndMainStepsFollowTheStartUpState) {
  // startupDone decides about the engine calls and the saving of settings, hooksInstalled only
  // about the hooks. The four rows combine both, which shows that neither depends on the other.
  struct Case {
    bool startupDone;
    bool hooksInstalled;
    QStringList servicesCalls;
    QStringList hooksRemoved;
    bool settingsSaved;
  };
  // Hooks are removed in a fixed order that is not slot order: slots 0, 2, 1, 4, 5 give 11, 33,
  // 22, 44, 66. Slot 3 holds 0 and is passed over.
  const Case cases[] = {
      {false, false, {}, {}, false},
      {false, true, {}, {"11", "33", "22", "44", "66"}, false},
      {true, true, {"SetOpenDiagramWindowCallback", "QXObjEnd"}, {"11", "33", "22", "44", "66"}, true},
      {true, false, {"SetOpenDiagramWindowCallback", "QXObjEnd"}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("done %1 hooks %2").arg(c.startupDone).arg(c.hooksInstalled).toStdString());
    resetProgramState();
    logToFolder();
    // The log is checked for order and for absent lines, so each row needs a file of its own.
    QFile::remove(logFileIn(logFolder));
    engine->calls.clear();
    QStringList removed;
    // The remover refers to this round's list. It is replaced in the next round and cleared after
    // the loop, before it could be called with a list that is gone.
    setThreadHookRemover([&](qint32 handle) { removed << QString::number(handle); });
    ProgramState& s = state();
    objectModelState().gApplication = qx::com::makePtr<Application>(nullptr);
    s.gImfEngine = NewImfEngine();
    s.gServicesEngine = NewServicesEngine();
    // EndMain releases the services engine held in the program state. This second reference keeps
    // the object alive, so that its recorded calls can be read afterwards.
    const qx::com::Ptr<qx::engine::RecordingServicesEngine> servicesSeen = services;
    s.gStartupDone = c.startupDone;
    s.gHooksInstalled = c.hooksInstalled;
    // Slots in the table's numbering; slot 3 holds no hook.
    s.gHookHandles = {11, 22, 33, 0, 44, 66};
    // The third number is the width, which is looked up in the settings below as a sign that they
    // were saved.
    s.gInitialWindowPos = {1, 2, 3, 4, 0};

    EndMain();

    EXPECT_EQ(servicesSeen->members(), c.servicesCalls);
    // The callback is taken back by setting it to 0, and this comes before QXObjEnd so that the
    // engine has no callback left when it ends.
    if (c.startupDone) EXPECT_EQ(servicesSeen->calls().value(0).arguments, QVariantList{qint64(0)});
    EXPECT_EQ(engine->calls, c.startupDone ? QStringList({"SetStatusTextCallback", "SetStatusPanelCallback"})
                                           : QStringList());
    EXPECT_EQ(removed, c.hooksRemoved);
    // The flag alone tells that the hooks are gone. The handles remain in their slots, so a
    // nonzero slot is no proof of an installed hook.
    EXPECT_FALSE(s.gHooksInstalled);
    EXPECT_EQ(s.gHookHandles[0], 11) << "the slots keep their values";
    // The rows that save nothing come first, so the width they must not find cannot have been
    // written by an earlier row.
    EXPECT_EQ(GetIni("Initial", "Width") == u"3", c.settingsSaved);
    EXPECT_FALSE(objectModelState().gApplication || s.gImfEngine || s.gServicesEngine);
    EXPECT_TRUE(s.processEnding);
    EXPECT_EQ(s.processExitCode, 0);
    const QString log = logText();
    QStringList lines = {"Entering EndMain"};
    if (c.startupDone) lines << "Calling QXDesign.QXObjEnd" << "Called QXDesign.QXObjEnd";
    lines << "Closedown complete";
    EXPECT_TRUE(inOrder(positions(log, lines))) << log.toStdString();
    EXPECT_EQ(log.contains("QXObjEnd"), c.startupDone);
  }
  setThreadHookRemover({});
}

// Each step of the end routine is guarded: whatever fails, the objects are released, the rest
// runs and the process ends; the failures are logged.
TEST_F(EntryTest, EndMainGoesOnPastFailingSteps) {
  logToFolder();
  ProgramState& s = state();
  objectModelState().gApplication = qx::com::makePtr<Application>(nullptr);
  s.gImfEngine = NewImfEngine();
  s.gServicesEngine = NewServicesEngine();
  services->answer("QXObjEnd", [](QVariantList&) -> qint32 { qx::com::raiseError(qx::com::E_FAIL, "engine gone"); });
  // Only the second hook fails; the first is removed normally, and hook 66 stands for those that
  // may still follow.
  setThreadHookRemover([](qint32 handle) {
    if (handle == 22) qx::com::raiseError(5, "hook gone");
  });
  s.gStartupDone = true;
  s.gHooksInstalled = true;
  // Handle 22 sits in slot 1. The log names the slot, counted from 0, and not the handle, hence
  // "removing hook 1" below.
  s.gHookHandles = {11, 22, 0, 0, 0, 66};
  s.gInitialWindowPos = {1, 2, 3, 4, 0};
  engine->failToolRequest = true;
  // The status callbacks cannot be removed either: no services engine answers them.
  setEngineCalls(nullptr);

  EndMain();

  const QString log = logText();
  // Error 91 is what a call through a missing object gives. It is logged with the name of the
  // step, and the end routine goes on.
  EXPECT_TRUE(log.contains("EndMain: UnregisterStatusCallback failed: 91")) << log.toStdString();
  EXPECT_TRUE(log.contains("EndMain: QXObjEnd failed: " + QString::number(qx::com::E_FAIL) + " - engine gone"));
  EXPECT_TRUE(log.contains("EndMain: removing hook 1 failed: 5 - hook gone"));
  // This line is written even though the call failed, so in a log it means that the step is over,
  // not that it succeeded.
  EXPECT_TRUE(log.contains("Called QXDesign.QXObjEnd"));
  EXPECT_EQ(GetIni("Initial", "Width"), QStringLiteral("3")) << "the settings were saved after the failures";
  EXPECT_FALSE(objectModelState().gApplication || s.gImfEngine || s.gServicesEngine);
  EXPECT_FALSE(s.gHooksInstalled);
  EXPECT_TRUE(log.contains("Closedown complete"));
  EXPECT_TRUE(s.processEnding);
  setThreadHookRemover({});
}

TEST_F(EntryTest, QueryUnloadDecisionTable) {
  struct Case {
    bool startupDone, aborted, holdBack;
    UnloadDecision decision;
    bool duringStartup, requested;
  };
  // A finished start is looked at first: while the interface is held back the request is cancelled
  // and remembered in gShutdownRequested, even if the aborted flag is set. Before that point the
  // request is cancelled and recorded as a shutdown during start-up, unless the start was aborted,
  // when the window may unload.
  const Case cases[] = {
      {false, false, false, UnloadDecision::Cancel, true, false},
      {false, false, true, UnloadDecision::Cancel, true, false},
      {false, true, true, UnloadDecision::Unload, false, false},
      {true, false, true, UnloadDecision::Cancel, false, true},
      {true, true, true, UnloadDecision::Cancel, false, true},
      {true, false, false, UnloadDecision::NormalClose, false, false},
  };
  logToFolder();
  for (const Case& c : cases) {
    // The decision writes its flags into the program state, so a row without a reset could pass on
    // the flags of the one before.
    resetProgramState();
    QFile::remove(logFileIn(logFolder));
    ProgramState& s = state();
    s.gStartupDone = c.startupDone;
    s.gStartupAborted = c.aborted;
    s.gHoldBackUI = c.holdBack;
    EXPECT_EQ(QueryUnloadDecision(), c.decision);
    EXPECT_EQ(s.gShutdownDuringStartup, c.duringStartup);
    EXPECT_EQ(s.gShutdownRequested, c.requested);
    EXPECT_EQ(logText().contains("QueryUnload - shutdown request during startup"), c.duringStartup);
  }
}

TEST_F(EntryTest, UnloadingWithoutAMainWindowTakesTheSameDecision) {
  // With no host there is no window to ask, so UnloadMainForm has to act on the decision itself.
  setMainWindowHost(nullptr);
  UnloadMainForm();  // during start-up: only recorded
  EXPECT_TRUE(state().gShutdownDuringStartup);
  EXPECT_FALSE(state().processEnding);
  // The aborted flag turns the same call from a cancelled request into an unload, and with no
  // window left the process starts to end.
  state().gStartupAborted = true;
  UnloadMainForm();
  EXPECT_TRUE(state().processEnding);
}

// ---- string tables and markers -----------------------------------------------------------

TEST_F(EntryTest, StringTableFolder) {
  // A development tree: the tables sit in win32/bin beside the qxmodeler folder.
  const QString root = qx::test::testRoot();
  // Only this table file is created. The program folders in the cases are just paths and need not
  // exist.
  qx::test::writeTextFile(root + "/dev/win32/bin/data/strings/409.txt", "1\tx\n");
  struct Case {
    QString programFolder;
    QString expected;
  };
  // For dev/QXModeler/build/bin the search goes up to the QXModeler folder and looks beside it,
  // finds the tables in dev/win32/bin and returns that folder. Under src there is nothing beside
  // it, so the program folder itself comes back, as it does for a path without such a folder.
  const Case cases[] = {
      {"/opt/modelhall/bin", "/opt/modelhall/bin"},
      {root + "/dev/QXModeler/build/bin", root + "/dev/win32/bin"},
      {root + "/dev/qxmodeler/build/bin", root + "/dev/win32/bin"},  // any case
      // A folder of that name without the tables beside it: a checkout, not a development tree.
      {root + "/src/qxmodeler/build/bin", root + "/src/qxmodeler/build/bin"},
  };
  for (const Case& c : cases) EXPECT_EQ(StringTableFolder(c.programFolder), c.expected) << c.programFolder.toStdString();
}

TEST_F(EntryTest, RegistrationInstallsTheMarkersOfTheInstallationKind) {
  const QString folder = qx::test::testRoot() + "/program";
  QDir().mkpath(folder);
  const QString built = binFolder() + "/markers";
  struct Case {
    Markers before;
    UiMarkers kind;
    bool full, quiet;
  };
  // Full and Quiet leave exactly one marker and remove the other. AsInstalled keeps whichever
  // markers are there, even both, and falls back to the full one when there is none.
  const Case cases[] = {
      {Markers::None, UiMarkers::Full, true, false},     {Markers::Quiet, UiMarkers::Full, true, false},
      {Markers::Full, UiMarkers::Quiet, false, true},    {Markers::None, UiMarkers::AsInstalled, true, false},
      {Markers::Quiet, UiMarkers::AsInstalled, false, true}, {Markers::Both, UiMarkers::AsInstalled, true, true},
  };
  for (const Case& c : cases) {
    // Both markers are removed first because the row before has installed its own, and "before"
    // must describe the folder completely.
    QFile::remove(fullMarkerFile(folder));
    QFile::remove(quietMarkerFile(folder));
    // The old marker gets a short text as content. The size comparison below then shows that an
    // existing file was replaced and not just left in place.
    if (c.before == Markers::Full || c.before == Markers::Both) qx::test::writeTextFile(fullMarkerFile(folder), "damaged");
    if (c.before == Markers::Quiet || c.before == Markers::Both)
      qx::test::writeTextFile(quietMarkerFile(folder), "damaged");
    // An empty result means success; otherwise the text tells of the failure.
    EXPECT_TRUE(installUiMarkers(folder, c.kind, built).isEmpty());
    EXPECT_EQ(QFile::exists(fullMarkerFile(folder)), c.full);
    EXPECT_EQ(QFile::exists(quietMarkerFile(folder)), c.quiet);
    // What is installed is the built library, which loads.
    for (const QString& f : {fullMarkerFile(folder), quietMarkerFile(folder)})
      if (QFile::exists(f)) EXPECT_EQ(QFileInfo(f).size(), QFileInfo(built + "/" + QFileInfo(f).fileName()).size());
  }
  // A source folder that does not exist must be reported and not pass as an installation with
  // nothing to do.
  EXPECT_FALSE(installUiMarkers(folder, UiMarkers::Full, qx::test::testRoot() + "/nowhere").isEmpty());
}

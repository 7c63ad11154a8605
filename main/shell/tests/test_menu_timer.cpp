// The main window's periodic tick: the order of its steps and their conditions, driven tick by
// tick with the recording neighbours and a recording services engine.
#include "main/shell/tests/MainWindowFixture.h"

#include "main/browser/BrowserState.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/menus/MenusState.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/FQXMain.h"
#include "main/infrastructure/MacroHostCalls.h"
#include "main/shell/ShellState.h"
#include "main/startup/MainWindowHost.h"
#include "main/infrastructure/MainStrings.h"
#include "main/startup/MainWindowPhase.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/ToolStates.h"

#include "platform/com/Events.h"
#include "platform/win/MessageBox.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/ui/Timer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

namespace qx::main::test {
namespace {

using qx::engine::RecordingServicesEngine;

// The macro host as far as the macro-editor step asks it.
class EditorHost : public RecordingMacroHost {
 public:
  // One host serves all cases of the macro-editor test, so each case has to set this answer and
  // zero both counters before its tick.
  bool visibleProject = true;
  int editorShown = 0;
  int managerShown = 0;
  bool AnyVisibleMacroProject() override { return visibleProject; }
  void ShowMacroEditor() override { ++editorShown; }
  void ShowProjectManager() override { ++managerShown; }
};

// Tests advance the window either through the manual clock, which fires the window's own timer, or
// through tick(), which calls the timer's handler directly and leaves the clock where it is.
class TickTest : public MainWindowTest {
 protected:
  // The clock, the engine and both hosts are put in place before loadWindow, so the window is
  // built against them. The tool and the Click connection need the loaded form and therefore come
  // after it.
  void SetUp() override {
    MainWindowTest::SetUp();
    clock = std::make_unique<qx::ui::ManualClock>();
    services = qx::com::makePtr<RecordingServicesEngine>();
    state().gServicesEngine = services;
    setMainWindowHost(std::make_shared<ProgramMainWindowHost>());
    setMacroHost(host);
    loadWindow();
    tool = form->ATB()->Tools()->add(4501, QStringLiteral("QXIDM_4501"));
    // Clicks are recorded by tool name; a Click whose argument is not a toolbar tool is recorded
    // as "nothing" instead of being dereferenced.
    qx::com::connectEvent(form->ATB(), &QXToolbar::Click, form.data(), [this](qx::com::ObjectRef t) {
      auto* clickedTool = t.as<QXToolbarTool>();
      clicked << (clickedTool ? clickedTool->name() : QStringLiteral("nothing"));
    });
    // Whatever loading the window wrote to the journal is dropped, so a test sees only the entries
    // of its own ticks.
    neighbours->tickJournal.clear();
  }
  void TearDown() override {
    // The hosts are withdrawn while the fixture is still complete, and the clock is released last,
    // after the base class has finished with the window.
    setMacroHost(nullptr);
    setMainWindowHost(nullptr);
    MainWindowTest::TearDown();
    clock.reset();
  }

  void tick() {
    // A tick can close the window and leave form null, so a further tick in the same test does
    // nothing.
    if (form) form->MenuTimer_Timer();
  }
  // The tick journal without the steps that run on every tick.
  QStringList requests() const {
    // Works on a copy, so the full journal stays available for tests that compare the complete
    // order.
    QStringList r = neighbours->tickJournal;
    r.removeAll("ProcessPendingSelection");
    r.removeAll("ProcessPendingRefBy");
    r.removeAll("ProcessPendingDrop");
    return r;
  }

  std::unique_ptr<qx::ui::ManualClock> clock;
  qx::com::Ptr<RecordingServicesEngine> services;
  std::shared_ptr<EditorHost> host = std::make_shared<EditorHost>();
  qx::com::Ptr<QXToolbarTool> tool;
  QStringList clicked;
};

TEST_F(TickTest, TheTimerRunsTheTickEveryFiftyMilliseconds) {
  // The request serves as a probe: a tick takes it, so finding it set after 49 ms and cleared
  // after 50 ms pins the interval.
  shellState().gShowPropertiesRequest = true;
  clock->advance(49);
  EXPECT_TRUE(shellState().gShowPropertiesRequest);
  clock->advance(1);
  EXPECT_FALSE(shellState().gShowPropertiesRequest);
  EXPECT_EQ(neighbours->tickJournal,
            QStringList({"ProcessPendingSelection", "ProcessPendingRefBy", "OpenPropertiesPane", "SelectPropertiesPane",
                         "ProcessPendingDrop"}));
}

// After the user's key or click, the marks it left are applied on the next turn of the event
// loop, once it has nothing more to do, not two ticks (up to 100 ms) later; marks without the
// user's input, and marks that an engine busy notification holds, keep the tick's pace.
TEST_F(TickTest, MarksLeftByTheUsersInputAreAppliedWhenTheLoopIsIdle) {
  const auto press = [this] {
    // sendEvent delivers the key at once, so the form has handled it before the event loop below
    // starts.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(form.data(), &down);
  };
  // In the table, held is the value given to gMenusDelayed, and applied says whether the tool is
  // expected to be disabled after one idle loop.
  const struct {
    const char* name;
    bool input, held;
    bool applied;
  } cases[] = {
      {"a key", true, false, true},
      {"no input", false, false, false},
      {"a key, the marks held by a busy notification", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case begins with an enabled tool and no marks, as a case that applies nothing leaves
    // its mark behind for the next one.
    tool->setEnabled(true);
    commandBarsState().gMenusDirty = menusState().gMenusDue = menusState().gMenusDelayed = false;
    // EnableTool only marks the change here; the tool itself stays enabled until a pass applies
    // the mark, which is what the check at the end looks for.
    EnableTool(tool.get(), false);
    menusState().gMenusDelayed = c.held;
    if (c.input) press();
    // The loop runs until it has nothing more to do and waits.
    QEventLoop loop;
    // This is a real Qt timer, so the loop goes idle for a few milliseconds and then ends, while
    // the manual clock stands still.
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
    // The three cases move the manual clock by 3 ms in all, far below the 50 ms period, so a
    // disabled tool cannot be the work of the regular tick.
    clock->advance(1);
    EXPECT_EQ(!tool->Enabled(), c.applied);
  }
  commandBarsState().gMenusDirty = menusState().gMenusDue = menusState().gMenusDelayed = false;
}

TEST_F(TickTest, ACloseDuringACommandIsRetriedUntilTheCommandEnds) {
  ProgramState& s = state();
  s.gStartupDone = true;
  // This flag represents the running command; while it is set, closing is refused and only
  // recorded as a request.
  s.gHoldBackUI = true;
  ASSERT_FALSE(closeWindow()) << "deferred while the command runs";
  EXPECT_TRUE(s.gShutdownRequested);
  tick();
  EXPECT_TRUE(form);
  EXPECT_TRUE(s.gShutdownRequested) << "the refused close recorded the request again";
  EXPECT_TRUE(log().contains("Shutdown requested."));
  // A hosted window being made does not hold the close back.
  objectModelState().gCreatingHostedWindow = true;
  s.gHoldBackUI = false;
  // The creation flag stops the other steps of the tick, as NothingRunsWhileAHostedWindowIsMade
  // shows, so the shutdown request has to be handled ahead of that check.
  tick();
  EXPECT_FALSE(s.gShutdownRequested) << "taken by the tick";
  EXPECT_TRUE(neighbours->journal.contains("EndMain"));
}

TEST_F(TickTest, ARequestRefusedOtherwiseIsNotRetried) {
  ProgramState& s = state();
  s.gStartupDone = true;
  neighbours->refuseClose = true;  // a child window refuses
  // The request is set directly, as if an earlier close had been deferred. The refusal now comes
  // from a child window and not from a running command, so the tick clears the request and nothing
  // records it again.
  s.gShutdownRequested = true;
  tick();
  EXPECT_FALSE(s.gShutdownRequested);
  // Emptied between the ticks, so that the check below speaks for the second tick alone.
  neighbours->journal.clear();
  tick();
  EXPECT_FALSE(neighbours->journal.contains(QStringLiteral("CloseAllWindows 1 1"))) << "asked once only";
}

TEST_F(TickTest, APendingToolTakesTheWholeTick) {
  ShellState& s = shellState();
  // Three things wait at once. The first tick clicks the tool and returns before everything else,
  // even the steps that otherwise run on every tick; the second finds no tool (0) and handles the
  // rest, taking the countdown from 1 to 0.
  s.gPendingToolId = 4501;
  s.gShowPropertiesRequest = true;
  s.gHelpCountdown = 1;
  tick();
  EXPECT_EQ(clicked, QStringList{"QXIDM_4501"});
  EXPECT_EQ(s.gPendingToolId, 0);
  EXPECT_TRUE(neighbours->tickJournal.isEmpty());
  EXPECT_TRUE(s.gShowPropertiesRequest);
  EXPECT_EQ(s.gHelpCountdown, 1);
  tick();
  EXPECT_EQ(clicked.size(), 1);
  EXPECT_FALSE(s.gShowPropertiesRequest);
  EXPECT_EQ(s.gHelpCountdown, 0);
}

TEST_F(TickTest, NothingRunsWhileAHostedWindowIsMade) {
  objectModelState().gCreatingHostedWindow = true;
  shellState().gPendingToolId = 4501;
  browserState().gCloseExplorersRequest = true;
  tick();
  EXPECT_TRUE(clicked.isEmpty());
  EXPECT_TRUE(neighbours->tickJournal.isEmpty());
  objectModelState().gCreatingHostedWindow = false;
  // Two ticks are needed: the first is used up by the tool that was kept pending, and the second
  // reaches the request to close the explorers.
  tick();
  tick();
  EXPECT_EQ(requests(), QStringList{"CloseExplorers"});
}

TEST_F(TickTest, DeferredExplorersOpenOnceTheirConditionClears) {
  ProgramState& s = state();
  ShellState& shell = shellState();
  form->show();
  form->showMinimized();
  // The change of window state has to be delivered before the tick asks whether the window is
  // minimised.
  QApplication::processEvents();
  // The two pairs of flags wait for different things: the pending opens for a window that is not
  // minimised, the retries for the end of the running command. Restoring the window therefore
  // releases only the first pair, although the command still runs.
  shell.gClassicExplorerOpenPending = true;
  shell.gViewsExplorerOpenPending = true;
  s.gHoldBackUI = true;
  shell.gClassicExplorerRetry = true;
  shell.gViewsExplorerRetry = true;
  tick();
  EXPECT_TRUE(requests().isEmpty()) << "minimised and busy";
  form->showNormal();
  QApplication::processEvents();
  tick();
  EXPECT_EQ(requests(), QStringList({"OpenClassicExplorer 0", "OpenViewsExplorer 0"}));
  s.gHoldBackUI = false;
  tick();
  // The extra tick shows that the flags were used up: the journal stays at four entries, two per
  // pair.
  tick();
  EXPECT_EQ(requests(), QStringList({"OpenClassicExplorer 0", "OpenViewsExplorer 0", "OpenClassicExplorer 0",
                                     "OpenViewsExplorer 0"}));
  EXPECT_FALSE(shell.gClassicExplorerOpenPending || shell.gViewsExplorerOpenPending ||
               shell.gClassicExplorerRetry || shell.gViewsExplorerRetry);
}

TEST_F(TickTest, ShowRequestsMarkTheExplorerAndAreTakenEvenByANestedTick) {
  // The classic explorer's opener lets pending messages run: a nested tick finds a new request
  // while the outer tick is still opening.
  struct Nesting : RecordingNeighbours {
    std::function<void()> inOpen;
    void OpenClassicExplorer(qint32 hwnd) override {
      RecordingNeighbours::OpenClassicExplorer(hwnd);
      // The hook is emptied before it is called, so an open made by the nested tick cannot start
      // another nested tick.
      if (auto f = std::exchange(inOpen, nullptr)) f();
    }
  };
  auto nesting = std::make_shared<Nesting>();
  setMainWindowServices(nesting);
  nesting->inOpen = [&] {
    objectModelState().gShowClassicExplorerRequest = true;
    tick();
    EXPECT_FALSE(objectModelState().gShowClassicExplorerRequest) << "consumed by the nested tick";
  };
  objectModelState().gShowClassicExplorerRequest = true;
  objectModelState().gShowViewsExplorerRequest = true;
  tick();
  EXPECT_TRUE(commandBarsState().gShowClassicExplorer);
  EXPECT_TRUE(commandBarsState().gShowExplorer);
  // Two ticks ran and the classic request was raised twice, yet the filtered journal holds one
  // open of each explorer, because a request is cleared by whichever tick meets it first.
  EXPECT_EQ(nesting->tickOnly({"Open"}), QStringList({"OpenClassicExplorer 0", "OpenViewsExplorer 0"}));
  EXPECT_FALSE(objectModelState().gShowClassicExplorerRequest || objectModelState().gShowViewsExplorerRequest);
  // The fixture's own recorder is put back, so nothing after this test writes to the local one.
  setMainWindowServices(neighbours);
}

TEST_F(TickTest, ThePropertiesPaneIsOpenedOnlyWhenHidden) {
  ShellState& s = shellState();
  s.gShowPropertiesRequest = true;
  tick();
  EXPECT_EQ(requests(), QStringList({"OpenPropertiesPane", "SelectPropertiesPane"}));
}

TEST_F(TickTest, HelpRunsOnceOnTheTickAfterTheKey) {
  ProgramState& s = state();
  s.gStartupDone = true;
  objectModelState().gHelpContext = 880;
  // A countdown of 1 reaches 0 on the first tick and runs the help; 0 means nothing is waiting, so
  // the second tick adds no call. Starting from 3, one tick only counts down to 2.
  shellState().gHelpCountdown = 1;
  tick();
  tick();
  EXPECT_EQ(shell->helpCalls.size(), 1);
  shellState().gHelpCountdown = 3;
  tick();
  EXPECT_EQ(shellState().gHelpCountdown, 2);
  EXPECT_EQ(shell->helpCalls.size(), 1);
}

TEST_F(TickTest, TheMacroEditorStep) {
  ProgramState& s = state();
  const auto editorTool = form->ATB()->Tools()->add(10003, QStringLiteral("QXIDM_10003"));
  // A running command is the one condition that keeps the request pending. With the tool disabled,
  // no audit id or no macro host it is dropped silently, and only a missing visible project brings
  // up the message.
  struct Case {
    const char* name;
    bool busy, enabled, audit, vba, visibleProject;
    int shown;
    bool message, stillPending;
    int answer = 0;   // to the offer of the project manager (0: none asked)
    int manager = 0;  // times the project manager was shown
  };
  const Case cases[] = {
      {"all conditions", false, true, true, true, true, 1, false, false},
      {"no visible project, the offer declined", false, true, true, true, false, 0, true, false, qx::win::vbNo, 0},
      {"no visible project, the offer taken", false, true, true, true, false, 0, true, false, qx::win::vbYes, 1},
      {"tool disabled", false, false, true, true, true, 0, false, false},
      {"no audit id", false, true, false, true, true, 0, false, false},
      {"macro host not started", false, true, true, false, true, 0, false, false},
      {"a command runs", true, true, true, true, true, 0, false, true},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the first recorded box further down belongs to this case.
    qx::win::MessageBoxService::reset();
    if (c.answer) qx::win::MessageBoxService::queueAnswer(c.answer);
    host->editorShown = 0;
    host->managerShown = 0;
    host->visibleProject = c.visibleProject;
    editorTool->setEnabled(c.enabled);
    menusState().gAuditIDSeen = c.audit;
    s.gHoldBackUI = c.busy;
    form->setbVBAPresent(c.vba);
    // Raised again for each case, because the tick takes the request unless a command is running.
    form->setbShowMacroEditorPending(true);
    tick();
    EXPECT_EQ(host->editorShown, c.shown) << c.name;
    // The message says there is none and offers the project manager, where projects are made.
    EXPECT_EQ(messages().contains(LocalString(323) + "\r\n" + LocalString(432)), c.message) << c.name;
    EXPECT_EQ(host->managerShown, c.manager) << c.name;
    if (c.message) EXPECT_EQ(qx::win::MessageBoxService::recorded().at(0).request.style, 36) << c.name;
    EXPECT_EQ(form->bShowMacroEditorPending(), c.stillPending) << c.name;
  }
}

TEST_F(TickTest, TheStepsRunInTheirOrder) {
  shellState().gDetailFromActivation = true;
  // The two explorers are opened through different flags, a retry and a show request, yet keep
  // their fixed places. Closing comes after opening, so explorers requested and closed in the same
  // tick are opened first.
  shellState().gClassicExplorerRetry = true;
  objectModelState().gShowViewsExplorerRequest = true;
  shellState().gShowPropertiesRequest = true;
  browserState().gCloseExplorersRequest = true;
  tick();
  EXPECT_FALSE(shellState().gDetailFromActivation);
  EXPECT_EQ(neighbours->tickJournal,
            QStringList({"ProcessPendingSelection", "ProcessPendingRefBy", "OpenClassicExplorer 0", "OpenViewsExplorer 0",
                         "OpenPropertiesPane", "SelectPropertiesPane", "CloseExplorers", "ProcessPendingDrop"}));
}

TEST_F(TickTest, TheToolUpdatesAreAppliedByTheTick) {
  services->answer("QueryCommandState", [](QVariantList& a) {
    // The handler gets the argument list by reference: the state goes back through the third
    // argument, while the returned 0 is the result of the call itself.
    a[2] = 0x60;
    return 0;
  });
  tool->setEnabled(true);
  tool->setUpdateFlags(0);
  commandBarsState().gMenusDirty = false;
  menusState().gMenusDue = false;
  EnableTool(tool.get(), false);
  // A mark needs two ticks: after the first the tool is still enabled, after the second it is
  // disabled. At 50 ms a tick, that is the delay of up to 100 ms which user input avoids.
  tick();
  EXPECT_TRUE(tool->Enabled());
  tick();
  EXPECT_FALSE(tool->Enabled());
  // With nothing marked since, the ticks after the pass leave no pass due, ask the engine
  // nothing and change no tool.
  services->clear();
  // Set directly and not through EnableTool, so no mark is made. A pass that ran again on the old
  // mark would disable the tool and fail the check after the loop.
  tool->setEnabled(true);
  for (int i = 0; i < 3; ++i) {
    tick();
    EXPECT_FALSE(commandBarsState().gMenusDirty || menusState().gMenusDue) << i;
  }
  EXPECT_TRUE(tool->Enabled());
  EXPECT_FALSE(services->members().contains("QueryCommandState"));
  EXPECT_FALSE(services->members().contains("QueryCommandStates"));
}

}  // namespace
}  // namespace qx::main::test

// Tool states marked on the tools and applied by the pending-update pass, against the main
// window's loaded command bars and a recording services engine.
#include "main/shell/tests/MainWindowFixture.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commands/CommandHandlers.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/menus/MenusState.h"
#include "main/menus/PendingToolUpdates.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/ToolStates.h"

#include "platform/com/ComError.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::engine::RecordingServicesEngine;

// Also the reply the fixture's engine gives for a command key that has no entry in answers, so a
// test that sets nothing gets every wish granted by the engine.
constexpr qint32 kShownEnabled = kCommandStateShown | kCommandStateEnabled;

// The open encyclopedia as far as the read-only rules ask it.
class WorkspaceEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  // Cleared halfway through the read-only test to show that the tool's rule stops applying as soon
  // as the encyclopedia no longer reports read-only.
  bool readOnly = true;
  bool IsWorkspaceReadOnly() override { return readOnly; }
};

// Reports workspaces as enabled, one of the conditions under which a tool's ROState changes the
// engine's answer. The test installs it with setCommandHandlers and TearDown takes it out again.
class WorkspaceHandlers : public CommandHandlers {
 public:
  bool IsWorkspaceEnabled() override { return true; }
};

// Tool 4501 exists twice, in the main collection (tool) and on TestBand (bandCopy). Tests mark the
// main one and look at the copy where an effect on the bands matters.
class ToolStateTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    services = qx::com::makePtr<RecordingServicesEngine>();
    state().gServicesEngine = services;
    // In the argument list a[0] is the kind of question, a[1] the command key and a[2] receives
    // the state. Each question is logged first, so asking about 4501 with kind 0 leaves "0:4501"
    // in asked, and a test can prove that a question was not put at all.
    services->answer("QueryCommandState", [this](QVariantList& a) {
      asked << QStringLiteral("%1:%2").arg(a[0].toInt()).arg(a[1].toString());
      a[2] = answers.value(a[1].toString(), kShownEnabled);
      return 0;
    });
    // The engine has to be in place before the window loads, so that questions asked during the
    // load already reach the recorder. They are dropped again by asked.clear() below.
    loadWindow();
    atb = form->ATB();
    tool = atb->Tools()->add(4501, QStringLiteral("QXIDM_4501"));
    band = atb->Bands()->Add(QStringLiteral("TestBand"), 0);
    band->Tools()->add(4501, QStringLiteral("QXIDM_4501"));
    // Loading and adding tools may have marked the menus dirty. Without this reset a test could
    // not tell its own marks from those of the setup.
    commandBarsState().gMenusDirty = false;
    asked.clear();
  }
  void TearDown() override {
    setCommandHandlers(nullptr);
    MainWindowTest::TearDown();
  }

  // Masks the other bits of UpdateFlags, so expectations compare the pending marks alone.
  qint32 flags() const { return tool->UpdateFlags() & kToolPendingBits; }
  qx::com::Ptr<QXToolbarTool> bandCopy() const { return band->Tools()->item(QStringLiteral("QXIDM_4501")); }
  // Replaces the pending marks and keeps the remaining bits. It does not touch gMenusDirty, so
  // tests that go on to ApplyPendingToolUpdates set that themselves.
  void markOnly(qint32 bits) { tool->setUpdateFlags((tool->UpdateFlags() & ~kToolPendingBits) | bits); }

  qx::com::Ptr<RecordingServicesEngine> services;
  QMap<QString, qint32> answers;  // command key -> state answer (default: shown and enabled)
  QStringList asked;              // "kind:key"
  QXToolbar* atb = nullptr;
  qx::com::Ptr<QXToolbarTool> tool;
  QXToolbarBand* band = nullptr;
};

// The result says whether the wish was accepted and the command is shown, not whether the tool
// ends up enabled: "shown, not enabled" returns True and still marks a disable. The last row keeps
// kToolShowPending, because a False wish touches the enable/disable pair alone.
TEST_F(ToolStateTest, EnableToolMarksThePairFromTheEngineAnswer) {
  struct Case {
    const char* name;
    qint32 before, answer;
    bool wish, result;
    qint32 after;
  };
  const Case cases[] = {
      {"shown and enabled", kToolDisablePending, kShownEnabled, true, true, kToolEnablePending},
      {"shown, not enabled", 0, kCommandStateShown, true, true, kToolDisablePending},
      {"not shown", kToolEnablePending, kCommandStateEnabled, true, false, kToolDisablePending | kToolHidePending},
      {"disable", kToolEnablePending | kToolShowPending, kShownEnabled, false, false, kToolDisablePending | kToolShowPending},
  };
  for (const Case& c : cases) {
    // Several rows start with the opposite mark set, to show that the new mark replaces it. Row
    // one goes from disable pending to enable pending, not to both.
    markOnly(c.before);
    commandBarsState().gMenusDirty = false;
    answers["4501"] = c.answer;
    EXPECT_EQ(EnableTool(tool.get(), c.wish), c.result) << c.name;
    EXPECT_EQ(flags(), c.after) << c.name;
    EXPECT_TRUE(commandBarsState().gMenusDirty) << c.name;
  }
  // No tool: False and nothing marked.
  commandBarsState().gMenusDirty = false;
  EXPECT_FALSE(EnableTool(nullptr, true));
  EXPECT_FALSE(commandBarsState().gMenusDirty);
}

TEST_F(ToolStateTest, TheMacroHostsCommandsAreNotAskedWhileTheHostIsDown) {
  const auto vba = atb->Tools()->add(10002, QStringLiteral("QXIDM_10002"));
  // Starts from no marks, so those compared below come from EnableTool.
  vba->setUpdateFlags(vba->UpdateFlags() & ~kToolPendingBits);
  // With the macro host absent the answer is fixed without the engine: False, with disable and
  // hide pending. The empty log proves that no question went out, even though the engine would
  // have answered shown and enabled.
  EXPECT_FALSE(EnableTool(vba.get(), true));
  EXPECT_EQ(vba->UpdateFlags() & kToolPendingBits, kToolDisablePending | kToolHidePending);
  EXPECT_TRUE(asked.isEmpty());
  form->setbVBAPresent(true);
  EXPECT_TRUE(EnableTool(vba.get(), true));
  EXPECT_EQ(asked, QStringList{"0:10002"});
  // The host is still present here, so the option alone is enough to stop the question.
  commandLineOptions().gNoVBA = true;  // -novba: never asked
  asked.clear();
  EXPECT_FALSE(EnableTool(vba.get(), true));
  EXPECT_TRUE(asked.isEmpty());
  // Showing makes no such exception.
  ShowTool(atb, vba.get(), true);
  // ShowTool reaches the engine although gNoVBA is still set. A shared early exit for both
  // functions would break this.
  EXPECT_EQ(asked, QStringList{"0:10002"});
}

TEST_F(ToolStateTest, ShowAndCheckKeepTheirPairs) {
  // Starting from a pending hide shows that a refused show is not a plain no-op: the hide mark is
  // withdrawn and no show mark takes its place, which leaves 0.
  markOnly(kToolHidePending);
  answers["4501"] = 0;
  // The tool can be given by name in a QVariant, as here, or as the tool itself, as further down.
  ShowTool(atb, QVariant(QStringLiteral("QXIDM_4501")), true);
  EXPECT_EQ(flags(), 0) << "a command not shown keeps the tool as it is";
  answers["4501"] = kCommandStateShown;
  ShowTool(atb, QVariant(QStringLiteral("QXIDM_4501")), true);
  EXPECT_EQ(flags(), kToolShowPending);
  ShowTool(atb, tool.get(), false);
  EXPECT_EQ(flags(), kToolHidePending);
  commandBarsState().gMenusDirty = false;
  ShowTool(atb, QVariant(QStringLiteral("QXIDM_NOSUCH")), true);
  EXPECT_FALSE(commandBarsState().gMenusDirty) << "a name not found changes nothing";

  markOnly(kToolUncheckPending);
  // Checking needs the command enabled as well as shown. When refused, the old uncheck mark is
  // still cleared and no check mark is set, hence 0 on the next line.
  EXPECT_FALSE(CheckTool(tool.get(), true)) << "shown but disabled";
  EXPECT_EQ(flags(), 0);
  answers["4501"] = kShownEnabled;
  EXPECT_TRUE(CheckTool(tool.get(), true));
  EXPECT_EQ(flags(), kToolCheckPending);
  // Unchecking returns True here, unlike EnableTool, which returns False for a False wish.
  EXPECT_TRUE(CheckTool(tool.get(), false));
  EXPECT_EQ(flags(), kToolUncheckPending);
}

// "MAC_REPORTS.RUN" is asked as "REPORTS.RUN" and "MAC_POPUP_Reports" as "Reports". The longer
// popup prefix must go as a whole, otherwise the engine would be asked about "POPUP_Reports".
TEST_F(ToolStateTest, MacroToolsAreAskedByTheirNamesWithoutThePrefix) {
  const auto macro = atb->Tools()->add(31005, QStringLiteral("MAC_REPORTS.RUN"));
  const auto popup = atb->Tools()->add(31006, QStringLiteral("MAC_POPUP_Reports"), true);
  EnableTool(macro.get(), true);
  EnableTool(popup.get(), true);
  EXPECT_EQ(asked, QStringList({"0:REPORTS.RUN", "0:Reports"}));
}

TEST_F(ToolStateTest, AReadOnlyWorkspaceAppliesTheToolsRules) {
  // The rules need all of this together: handlers that report workspaces enabled, gWorkspacesOn,
  // and an encyclopedia that is read-only. The end of the test takes away the last two in turn.
  setCommandHandlers(std::make_shared<WorkspaceHandlers>());
  commandLineOptions().gWorkspacesOn = true;
  auto ency = qx::com::makePtr<WorkspaceEncyclopedia>();
  objectModelState().gEncyclopedia = ency;
  tool->setROState(1);
  markOnly(0);
  // No answer is set for 4501, so the engine says shown and enabled and the disable mark can come
  // from ROState 1 alone. The command still counts as shown, so the result is True.
  EXPECT_TRUE(EnableTool(tool.get(), true));
  EXPECT_EQ(flags(), kToolDisablePending);
  tool->setROState(2);
  // ROState 2 takes away the shown bit, so EnableTool treats the command as not shown: False, with
  // disable and hide pending.
  EXPECT_FALSE(EnableTool(tool.get(), true));
  EXPECT_EQ(flags(), kToolDisablePending | kToolHidePending);
  // The rule is found by name for a query without a tool.
  qint32 answer = 0;
  // The tool argument is null, so the key "4501" has to lead to the tool and its ROState 2. The
  // answer loses the shown bit and keeps the enabled one.
  GetCommandState(kQueryCommand, QStringLiteral("4501"), answer, nullptr);
  EXPECT_EQ(answer, kCommandStateEnabled);
  ency->readOnly = false;
  GetCommandState(kQueryCommand, QStringLiteral("4501"), answer, nullptr);
  EXPECT_EQ(answer, kShownEnabled);
  commandLineOptions().gWorkspacesOn = false;  // -WSOff
  ency->readOnly = true;
  GetCommandState(kQueryCommand, QStringLiteral("4501"), answer, nullptr);
  EXPECT_EQ(answer, kShownEnabled);
}

TEST_F(ToolStateTest, TheEngineCallsMarkTheMainWindowsToolByName) {
  markOnly(0);
  answers["4501"] = kShownEnabled;
  // Marks of different pairs add up: enable and check first, then a hide beside them without
  // clearing either.
  shell->EngineCalls::EnableTool(QStringLiteral("QXIDM_4501"), true);
  shell->EngineCalls::CheckTool(QStringLiteral("QXIDM_4501"), true);
  EXPECT_EQ(flags(), kToolEnablePending | kToolCheckPending);
  shell->EngineCalls::ShowTool(QStringLiteral("QXIDM_4501"), false);
  EXPECT_EQ(flags(), kToolEnablePending | kToolCheckPending | kToolHidePending);
  shell->EngineCalls::EnableTool(QStringLiteral("QXIDM_NOSUCH"), true);  // nothing to mark
  // With the window gone the same call has to raise an error, whereas an unknown tool name, just
  // above, is ignored.
  delete form.data();
  try {
    shell->EngineCalls::EnableTool(QStringLiteral("QXIDM_4501"), true);
    ADD_FAILURE() << "no main window";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), qx::com::ObjectVariableNotSet);
  }
}

TEST_F(ToolStateTest, TheTimerStepAppliesMarksOnceTheyHaveSettled) {
  // Returns the number of the tick on which the disable reached the tool, or 0 if that did not
  // happen within maxTicks. The between callback runs after tick i has been checked, so what it
  // sets is first seen by tick i + 1.
  auto tickUntilApplied = [&](int maxTicks, const std::function<void(int)>& between) {
    for (int i = 1; i <= maxTicks; ++i) {
      ProcessMenuTimer();
      if (!tool->Enabled()) return i;
      if (between) between(i);
    }
    return 0;
  };
  struct Case {
    const char* name;
    std::function<void(int)> between;
    int appliedOnTick;  // 0: never within ten ticks
  };
  // A mark needs a quiet tick before it is applied, so the quiet row applies on tick 2. A
  // notification after tick 1 costs one more tick, giving 3, while one that arrives with the mark
  // is absorbed by tick 1 and still gives 2. New marks on every tick, or a running rebuild, hold
  // the update off for all ten.
  const Case cases[] = {
      {"quiet", nullptr, 2},
      {"busy notification after the first tick", [&](int i) { if (i == 1) menusState().gMenusDelayed = true; }, 3},
      {"busy notification together with the mark", [&](int) {}, 2},
      {"marks on every tick", [&](int) { EnableTool(tool.get(), false); }, 0},
      {"rebuild running", [&](int) { commandBarsState().gMenuUpdateBusy = true; }, 0},
  };
  for (const Case& c : cases) {
    // The tool must start enabled, since its turning disabled is how tickUntilApplied notices the
    // update.
    tool->setEnabled(true);
    markOnly(0);
    // Rows that end without an update leave flags set, which would shift the tick count of the
    // next row.
    commandBarsState().gMenusDirty = menusState().gMenusDue = menusState().gMenusDelayed =
        commandBarsState().gMenuUpdateBusy = false;
    EnableTool(tool.get(), false);
    // Selected by the word "together" in the row's name, so renaming that row changes what it
    // tests. The flag is set after EnableTool and before the first tick.
    if (QString::fromLatin1(c.name).contains(u"together")) menusState().gMenusDelayed = true;
    EXPECT_EQ(tickUntilApplied(10, c.between), c.appliedOnTick) << c.name;
  }
  // The last row leaves the flag set, and under it no tick applied anything.
  commandBarsState().gMenuUpdateBusy = false;
  // A direct call applies at once.
  EnableTool(tool.get(), false);
  // The tool is still enabled from the last row, so the check below shows that this one call
  // applied the mark without any ticks.
  ApplyPendingToolUpdates();
  EXPECT_FALSE(tool->Enabled());
}

TEST_F(ToolStateTest, ThePassAppliesThePairsAndAsksTheEngineAgain) {
  struct Case {
    const char* name;
    qint32 marks;
    qint32 answer;  // at the verification
    bool enabled, visible, checked;
  };
  // Enable and check marks are verified with the engine afterwards, and its answer wins: in row
  // two the enable is undone because the command is only shown. Rows three and five answer 0,
  // which would hide the tool if it were asked about, so their staying visible proves that no
  // verification took place.
  const Case cases[] = {
      {"enable, engine agrees", kToolEnablePending, kShownEnabled, true, true, false},
      {"enable, engine disabled meanwhile", kToolEnablePending, kCommandStateShown, false, true, false},
      {"both bits of a pair: no change", kToolEnablePending | kToolDisablePending, 0, false, true, false},
      {"check, engine hides", kToolCheckPending, kCommandStateEnabled, false, false, true},
      {"disable and uncheck: no verification", kToolDisablePending | kToolUncheckPending, 0, false, true, false},
  };
  for (const Case& c : cases) {
    tool->setEnabled(false);
    tool->setVisible(true);
    tool->setChecked(false);
    markOnly(c.marks);
    answers["4501"] = c.answer;
    // markOnly bypasses the functions that set the dirty flag, so it is set by hand.
    commandBarsState().gMenusDirty = true;
    ApplyPendingToolUpdates();
    EXPECT_EQ(tool->Enabled(), c.enabled) << c.name;
    EXPECT_EQ(tool->Visible(), c.visible) << c.name;
    EXPECT_EQ(tool->Checked(), c.checked) << c.name;
    EXPECT_EQ(flags(), 0) << c.name;
    EXPECT_FALSE(commandBarsState().gMenusDirty || menusState().gMenusDue || menusState().gMenusDelayed ||
                 commandBarsState().gMenuUpdateBusy)
        << c.name;
  }
}

// The pass asks about all its pending tools at once and gives each tool its own command's
// answer, also after a hide took a tool out of the collection and the tools before it are read
// by position again.
TEST_F(ToolStateTest, EachToolGetsItsOwnAnswerFromTheOneQuestion) {
  // The answer lists must run parallel to the command list: state i belongs to command i. This
  // handler does not write to asked, so that log stays empty as long as no tool is asked about
  // singly.
  services->answer("QueryCommandStates", [this](QVariantList& a) {
    const QList<qint32> commands = a[0].value<QList<qint32>>();
    QList<qint32> states;
    for (const qint32 command : commands) states << answers.value(QString::number(command), kShownEnabled);
    a[1] = QVariant::fromValue(states);
    a[2] = QVariant::fromValue(QList<qint32>(commands.size(), 0));
    a[3] = QStringList(commands.size(), QString());
    return 0;
  });
  const auto second = atb->Tools()->add(4502, QStringLiteral("QXIDM_4502"));
  const auto third = atb->Tools()->add(4503, QStringLiteral("QXIDM_4503"));
  // An internal tool (the last in the collection, met first) is taken out by its hide.
  const auto internal = atb->Tools()->add(11500, QStringLiteral("QXIDM_11500"));
  // The three tools get three different answers: 4501 shown only, 4502 shown and enabled by
  // default, 4503 neither. An answer given to the neighbouring tool would therefore show up in the
  // checks.
  answers["4501"] = kCommandStateShown;
  answers["4503"] = 0;
  // The run without the hide comes first because the second run removes the internal tool for
  // good.
  for (const bool withHide : {false, true}) {
    for (const auto& t : {tool, second, third}) {
      t->setEnabled(false);
      t->setVisible(true);
      t->setUpdateFlags((t->UpdateFlags() & ~kToolPendingBits) | kToolEnablePending | kToolShowPending);
    }
    if (withHide) internal->setUpdateFlags(internal->UpdateFlags() | kToolHidePending);
    commandBarsState().gMenusDirty = true;
    asked.clear();
    ApplyPendingToolUpdates();
    EXPECT_FALSE(tool->Enabled()) << withHide;
    EXPECT_TRUE(tool->Visible()) << withHide;
    EXPECT_TRUE(second->Enabled() && second->Visible()) << withHide;
    EXPECT_FALSE(third->Enabled() || third->Visible()) << withHide;
    EXPECT_EQ(asked, QStringList()) << withHide << ": asked one at a time";
  }
  EXPECT_FALSE(atb->Tools()->item(QStringLiteral("QXIDM_11500")));
}

TEST_F(ToolStateTest, AHideTakesTheToolOutOfEveryBand) {
  tool->setVisible(true);
  ASSERT_TRUE(bandCopy());
  // Both entries start visible, so the copy's change can only come from the hide marked on the
  // main tool.
  bandCopy()->setVisible(true);
  markOnly(kToolHidePending);
  commandBarsState().gMenusDirty = true;
  ApplyPendingToolUpdates();
  EXPECT_FALSE(tool->Visible());
  ASSERT_TRUE(bandCopy()) << "hidden, not removed";
  EXPECT_FALSE(bandCopy()->Visible());
  EXPECT_EQ(flags(), 0);
  // With the remove flag the band loses it; the main collection only hides it.
  RemoveToolFromBands(atb, QStringLiteral("QXIDM_4501"), true, false);
  // The third argument is the remove flag. The band's entry is gone while the main collection
  // still finds the tool by name.
  EXPECT_FALSE(bandCopy());
  EXPECT_TRUE(atb->Tools()->item(QStringLiteral("QXIDM_4501")));
  // The removal leaves the dirty flag set for a later pass, but must not leave the busy flag
  // behind.
  EXPECT_TRUE(commandBarsState().gMenusDirty);
  EXPECT_FALSE(commandBarsState().gMenuUpdateBusy);
}

TEST_F(ToolStateTest, MacroToolsVerifiedBeforeTheAuditIdEndDisabled) {
  const auto macro = atb->Tools()->add(31005, QStringLiteral("MAC_REPORTS.RUN"));
  // Replaces the fixture's handler. The engine allows the macro in both rounds, so the difference
  // between them comes from gAuditIDSeen alone.
  services->answer("QueryCommandState", [](QVariantList& a) {
    a[2] = kShownEnabled | kCommandStateMacroEnabled;
    return 0;
  });
  for (bool auditSeen : {false, true}) {
    menusState().gAuditIDSeen = auditSeen;
    macro->setUpdateFlags(kToolEnablePending);
    commandBarsState().gMenusDirty = true;
    ApplyPendingToolUpdates();
    EXPECT_EQ(macro->Enabled(), auditSeen);
  }
}

TEST_F(ToolStateTest, TheFlagsAreClearedWhenAVerificationFails) {
  markOnly(kToolEnablePending);
  // The return type is spelled out because the body only raises; without it the lambda would be
  // deduced as returning void.
  services->answer("QueryCommandState", [](QVariantList&) -> qint32 {
    qx::com::raiseError(qx::com::E_FAIL, QStringLiteral("engine down"));
  });
  commandBarsState().gMenusDirty = true;
  EXPECT_THROW(ApplyPendingToolUpdates(), qx::com::ComError);
  // The error passes through to the caller, yet all four flags must be down. A busy flag left
  // standing would keep the timer from applying any later marks.
  EXPECT_FALSE(commandBarsState().gMenusDirty || menusState().gMenusDue || menusState().gMenusDelayed ||
               commandBarsState().gMenuUpdateBusy);
}

TEST_F(ToolStateTest, ReadOnlyToolStatesMarkEveryToolForVerification) {
  // Answers 0 for command 4501 and -1 for any other, so 4502 gets -1.
  services->answer("GetEngineMenuState", [](QVariantList& a) { return a[1].toInt() == 4501 ? 0 : -1; });
  const auto grayed = atb->Tools()->add(4502, QStringLiteral("QXIDM_4502"));
  tool->setROState(1);
  grayed->setROState(2);
  markOnly(0);
  grayed->setUpdateFlags(0);
  UpdateReadOnlyToolStates();
  // Both tools get the verify mark. The one answered 0 is also marked to be enabled and shown, the
  // one answered -1 is not.
  EXPECT_EQ(flags(), kToolEnablePending | kToolShowPending | kToolVerifyPending);
  EXPECT_EQ(grayed->UpdateFlags() & kToolPendingBits, kToolVerifyPending);
  EXPECT_TRUE(commandBarsState().gMenusDirty);
}

}  // namespace
}  // namespace qx::main::test

#include "test_tool_states.moc"

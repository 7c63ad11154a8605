// The panes that follow the selection: one refresh per tick for the latest selection, the
// one-second repeat rule for re-entries, the properties pane's editable flag, the blanking of a
// multi-symbol selection, and the notice operations.
#include "main/startup/tests/PaneTestFixture.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/browser/BrowserState.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/shell/FQXMain.h"
#include "main/infrastructure/MainStrings.h"
#include "main/shell/PendingSelection.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/shell/ShellState.h"
#include "main/shell/ExplorerPanes.h"

#include "platform/ui/docking/DockingPane.h"
#include "platform/ui/Timer.h"

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

// Checks how a stored selection reaches the panes. A case stores a request with
// SetPendingSelection or SetPendingRefBy, then calls ProcessPendingSelection or
// ProcessPendingRefBy itself in place of a timer tick. The test forms write what is asked of them
// to a shared journal, and the cases compare its entries, mostly as exact lists, so a surplus
// refresh fails as surely as a missing one. Because the journal is shared, it has to be cleared
// after any set-up that writes to it. The onChange hook of a form lets a case send a new request
// while a refresh is still running.
class PendingSelectionTest : public PaneTest {
 protected:
  // The pane is opened first because the FDetail form is looked up among the loaded forms.
  // Clearing the journal last keeps the entries made by opening out of the expectations. If the
  // form is not found, the fatal assertion stops the case before its body runs.
  void SetUp() override {
    PaneTest::SetUp();
    OpenPropertiesPane();
    detail = qobject_cast<TestForm*>(LoadedDefaultForm(QStringLiteral("FDetail")));
    ASSERT_NE(detail, nullptr);
    formJournal().clear();
  }
  // The main form lets go of the diagram window before it is deleted, and the base class takes its
  // own things down last. Cases without a diagram window delete a null pointer, which does
  // nothing.
  void TearDown() override {
    form->setActiveDiagramForm(nullptr);
    delete diagramWindow;
    PaneTest::TearDown();
  }
  static QStringList changes() { return journal(QStringLiteral("FDetail ChangeDetail")); }

  TestForm* detail = nullptr;
  // Owned by the fixture: a case may replace it, and TearDown deletes the last one.
  TestDiagramForm* diagramWindow = nullptr;
};

// Three requests before the first tick leave one entry, for 4 13 102; 100 and 101 never reach the
// pane or the history. The second call must add nothing, which the one-element lists prove.
TEST_F(PendingSelectionTest, SelectionsBetweenTicksCostOneRefreshForTheLast) {
  SetPendingSelection(4, 12, 100);
  SetPendingSelection(4, 12, 101);
  SetPendingSelection(4, 13, 102);
  ProcessPendingSelection();
  ProcessPendingSelection();  // the next tick: nothing pending
  EXPECT_EQ(changes(), QStringList({"FDetail ChangeDetail 4 13 102 editable 1"}));
  EXPECT_EQ(journal(QStringLiteral("History")), QStringList({"History 102"}));
  EXPECT_FALSE(state().gPendingSelection.SelectionPending);
}

// With gUniformSelection off the request is used up without any pane being touched. The flag must
// still go down, or the request would stay pending.
TEST_F(PendingSelectionTest, WithoutUniformSelectionThePendingFlagIsDropped) {
  commandLineOptions().gUniformSelection = false;
  SetPendingSelection(4, 12, 100);
  ProcessPendingSelection();
  EXPECT_TRUE(journal().isEmpty());
  EXPECT_FALSE(state().gPendingSelection.SelectionPending);
}

// The current diagram is 7/500. A request for 7/400 is therefore shown read-only and one for 7/500
// editable. With gDetailFromActivation set, the requested 3/400 is replaced by the current
// diagram's own 7/500, which is why that case also ends as editable.
TEST_F(PendingSelectionTest, DiagramSelectionsAreEditableOnlyForTheOpenDiagram) {
  auto ency = qx::com::makePtr<TestEncyclopedia>();
  ency->current = qx::com::makePtr<TestDiagram>(7, 500);
  objectModelState().gEncyclopedia = ency;
  struct Case {
    const char* name;
    qint32 minor, id;
    bool fromActivation;
    const char* change;
  };
  const Case cases[] = {
      {"another diagram", 7, 400, false, "FDetail ChangeDetail 1 7 400 editable 0"},
      {"the open diagram", 7, 500, false, "FDetail ChangeDetail 1 7 500 editable 1"},
      {"after activation: the open diagram's own", 3, 400, true, "FDetail ChangeDetail 1 7 500 editable 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    formJournal().clear();
    shellState().gDetailFromActivation = c.fromActivation;
    SetPendingSelection(1, c.minor, c.id);
    ProcessPendingSelection();
    EXPECT_EQ(changes(), QStringList({QLatin1String(c.change)}));
  }
}

// With three symbols selected the grid and image are emptied and the controls hidden, with no
// ChangeDetail at all. With one symbol the normal refresh for 2 5 300 runs, which also shows that
// the blanking does not stick.
TEST_F(PendingSelectionTest, SeveralSelectedSymbolsBlankTheProperties) {
  for (int selected : {3, 1}) {
    SCOPED_TRACE(selected);
    formJournal().clear();
    delete diagramWindow;
    diagramWindow = new TestDiagramForm(selected);
    form->setActiveDiagramForm(diagramWindow);
    // Shown beforehand, so that finding them hidden afterwards is the work of the pass and not a
    // leftover.
    detail->grid->show();
    detail->rtf->show();
    SetPendingSelection(2, 5, 300);
    ProcessPendingSelection();
    if (selected > 1) {
      EXPECT_TRUE(changes().isEmpty());
      EXPECT_EQ(journal(QStringLiteral("FDetail")),
                QStringList({"FDetail PropertyGrid1 Clear", "FDetail ctlImage Picture Nothing"}));
      EXPECT_TRUE(detail->grid->isHidden());
      EXPECT_TRUE(detail->rtf->isHidden());
      EXPECT_TRUE(detail->frame->isHidden());
    } else {
      EXPECT_EQ(changes(), QStringList({"FDetail ChangeDetail 2 5 300 editable 1"}));
    }
  }
}

// The closed properties pane must not hold up the others: the exact list shows the preview entry,
// then the history entry, and nothing from FDetail.
TEST_F(PendingSelectionTest, ClosedPropertiesPaneStillUpdatesPreviewAndHistory) {
  OpenPreviewPane();
  ClosePropertiesPane();
  ASSERT_FALSE(commandBarsState().gPropertiesPaneOpen);
  formJournal().clear();
  SetPendingSelection(1, 7, 400);
  ProcessPendingSelection();
  EXPECT_EQ(journal(), QStringList({"frmDgmPreview ShowPreview 1 7 400", "History 400"}));
  EXPECT_FALSE(state().gPendingSelection.SelectionPending);

  // Kind 3 puts message 585 into the preview.
  formJournal().clear();
  SetPendingSelection(3, 1, 10);
  ProcessPendingSelection();
  auto* preview = qobject_cast<TestForm*>(LoadedDefaultForm(QStringLiteral("frmDgmPreview")));
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(journal(QStringLiteral("frmDgmPreview")), QStringList({"frmDgmPreview ClearPane"}));
  EXPECT_EQ(preview->rtf->text(), LocalString(585));
  // The text box is hidden exactly when the message text is empty, so the check holds whether or
  // not the string table supplies a text.
  EXPECT_EQ(preview->rtf->isHidden(), LocalString(585).isEmpty());
}

TEST_F(PendingSelectionTest, ReentriesRepeatWithinTheFirstSecondOrForAnotherSelection) {
  // Time is moved by hand, so 1500 ms pass without waiting and the one-second limit is hit from a
  // known side.
  qx::ui::ManualClock clock;
  // Each change re-enters as the message processing of a pass would; the script says what
  // happens before each re-entry.
  struct Case {
    const char* name;
    qint32 advance;  // ms before the re-entry of the first pass
    qint32 reenteredId;
    int passes;
  };
  // Traced in order: 300 re-entered after 500 ms repeats because the first second is not over, and
  // is remembered. After 1500 ms the same 300 gives no second pass. 301 after 1500 ms differs from
  // the remembered 300 and repeats. The second case relies on the first, so the order of the rows
  // matters.
  const Case cases[] = {
      {"same selection within the first second", 500, 300, 2},
      // The run state is kept between runs: 300 is the selection that asked for the last repeat.
      {"same selection later", 1500, 300, 1},
      {"another selection later", 1500, 301, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    formJournal().clear();
    int calls = 0;
    detail->onChange = [&] {
      // Only the first pass re-enters; the second one just counts, so the number of changes is the
      // number of passes the single re-entry caused.
      if (++calls > 1) return;
      clock.advance(c.advance);
      SetPendingSelection(4, 5, c.reenteredId);
      ProcessPendingSelection();
    };
    SetPendingSelection(4, 5, 300);
    ProcessPendingSelection();
    EXPECT_EQ(changes().size(), c.passes);
    // Also holds for the case with one pass, as its re-entered id is the 300 already shown.
    EXPECT_EQ(changes().last(), QStringLiteral("FDetail ChangeDetail 4 5 %1 editable 1").arg(c.reenteredId));
  }

  // After the first second an unchanged selection that already asked for a repeat asks no more.
  formJournal().clear();
  int calls = 0;
  // Unlike the handler above, this one re-enters on every call, so only the repeat rule can end
  // the run. At 1500 ms 900 is new and earns a second pass; at 3000 ms it is the one that already
  // asked, and calls stays at 2.
  detail->onChange = [&] {
    ++calls;
    clock.advance(1500);
    SetPendingSelection(4, 5, 900);
    ProcessPendingSelection();  // the first asks for a repeat (new selection), the second does not
  };
  SetPendingSelection(4, 5, 300);
  ProcessPendingSelection();
  EXPECT_EQ(calls, 2);
  // The handler refers to local variables of this test, so it must be gone before they are and
  // before TearDown works on the form.
  detail->onChange = nullptr;
}

// For kind 1 a request made during the refresh gets no second pass, even though it arrives at once
// and with another id. The handler would re-enter on each pass, so any repeat would show up as a
// further entry for 401.
TEST_F(PendingSelectionTest, ADiagramPassDropsRequestsThatArrivedMeanwhile) {
  detail->onChange = [] {
    SetPendingSelection(1, 7, 401);
    ProcessPendingSelection();
  };
  SetPendingSelection(1, 7, 400);
  ProcessPendingSelection();
  EXPECT_EQ(changes(), QStringList({"FDetail ChangeDetail 1 7 400 editable 0"}));
  detail->onChange = nullptr;
}

// The failure set by failChange must not escape ProcessPendingSelection, and must leave neither
// the busy mark nor the pending flag behind. The request for 301 then proves that a new run can
// start.
TEST_F(PendingSelectionTest, AFailingRefreshEndsTheRunAndTheNextSelectionIsShown) {
  detail->failChange = 5;
  SetPendingSelection(4, 5, 300);
  ProcessPendingSelection();
  EXPECT_FALSE(browserState().selectionRefresh.busy);
  EXPECT_FALSE(state().gPendingSelection.SelectionPending);
  detail->failChange = 0;
  formJournal().clear();
  SetPendingSelection(4, 5, 301);
  ProcessPendingSelection();
  EXPECT_EQ(changes(), QStringList({"FDetail ChangeDetail 4 5 301 editable 1"}));
}

// A closed pane uses up the request for 5 without an entry. Once open, 6 is overwritten by 8
// before the tick, and 9, arriving during the refresh of 8, gets its own pass: two entries, 8 then
// 9.
TEST_F(PendingSelectionTest, ReferencedByFollowsTheLatestIdOncePerTick) {
  SetPendingRefBy(5);
  ProcessPendingRefBy();
  EXPECT_TRUE(journal().isEmpty()) << "the pane is closed";
  EXPECT_FALSE(state().gPendingSelection.RefByPending);

  OpenReferencedByPane();
  auto* refBy = qobject_cast<TestForm*>(LoadedDefaultForm(QStringLiteral("FIsReferencedBy")));
  ASSERT_NE(refBy, nullptr);
  formJournal().clear();
  int calls = 0;
  refBy->onChange = [&] {
    // Without this stop each pass would ask for another one.
    if (++calls > 1) return;
    SetPendingRefBy(9);  // arrives while the pane refreshes: one more pass with the new id
    ProcessPendingRefBy();
  };
  SetPendingRefBy(6);
  SetPendingRefBy(8);
  ProcessPendingRefBy();
  EXPECT_EQ(journal(), QStringList({"FIsReferencedBy ChangeReferencedBy 8", "FIsReferencedBy ChangeReferencedBy 9"}));
  refBy->onChange = nullptr;
}

TEST_F(PendingSelectionTest, NoticesFillTheThreePanes) {
  OpenPreviewPane();
  OpenReferencedByPane();
  struct Case {
    const char* name;
    void (*run)();
    qint32 detailText, refByText;
  };
  const Case cases[] = {
      {"nothing to show", ClearPanesNotice1, 593, 588},
      {"notice 2", ClearPanesNotice2, 592, 589},
      {"deleted object", ClearPanesForDeletedObject, 591, 590},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A foreign title is set first, so that finding text 281 later shows that the notice itself
    // put the title back.
    paneOfType(PaneTypeReferencedBy)->setTitle(QStringLiteral("changed"));
    formJournal().clear();
    c.run();
    const QStringList j = journal();
    EXPECT_TRUE(j.contains(QStringLiteral("FDetail ClearDetail ") + LocalString(c.detailText)));
    EXPECT_TRUE(j.contains(QStringLiteral("FIsReferencedBy ClearRefBy ") + LocalString(c.refByText)));
    EXPECT_TRUE(j.contains(QStringLiteral("frmDgmPreview ClearPane")));
    EXPECT_TRUE(j.contains(QStringLiteral("FDetail PropertyGrid1 Clear")));
    // The order among the panes is left open, but the history entry with -1 has to come last.
    EXPECT_EQ(j.last(), QStringLiteral("History -1"));
    EXPECT_EQ(paneOfType(PaneTypeReferencedBy)->Title(), LocalString(281));
    EXPECT_EQ(paneOfType(PaneTypePreview)->Title(), LocalString(533));
  }

  // An empty notice clears the preview and leaves its text box hidden.
  auto* preview = qobject_cast<TestForm*>(LoadedDefaultForm(QStringLiteral("frmDgmPreview")));
  preview->rtf->hide();
  ShowPreviewMessage(QString());
  EXPECT_TRUE(preview->rtf->isHidden());
}

}  // namespace
}  // namespace qx::main::test

// The history module's seams in the program: the real main window, the program's pane
// neighbours and display calls as the program installs them. The selection refresh and the
// clearing routines reach a history pane docked in the main window; a grouping grid hosted in a
// generic window, grouped by its image columns, shows the captions in its header rows.
#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/display/vsfGroup.h"
#include "main/history/HistoryPaneCalls.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/PaneNeighbours.h"
#include "main/shell/PendingSelection.h"
#include "main/startup/ProgramDisplayCalls.h"
#include "main/startup/ProgramPaneNeighbours.h"
#include "main/startup/ProgramQXUIServiceCalls.h"
#include "main/tests/RealMainWindowFixture.h"

#include "platform/ui/grid/Grid.h"

#include <QPointer>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

class HistoryForm : public QWidget, public HistorySelectionPane {
  Q_OBJECT
 public:
  QStringList told;
  void SelectedItemChanged(qint32 id) override { told << QString::number(id); }
};

class HistoryPaneRoadTest : public RealMainWindowTest {
 protected:
  void SetUp() override {
    RealMainWindowTest::SetUp();
    previousNeighbours = setPaneNeighbours(std::make_shared<ProgramPaneNeighbours>());
    previousCalls = setDisplayCalls(std::make_shared<ProgramDisplayCalls>());
    previousServices = setQXUIServiceCalls(std::make_shared<ProgramQXUIServiceCalls>());
  }
  void releaseNeighbours() override {
    commandBarsState().gObjectHistoryPaneOpen = false;
    setPaneNeighbours(previousNeighbours);
    setDisplayCalls(previousCalls);
    setQXUIServiceCalls(previousServices);
  }

  void TearDown() override {
    RealMainWindowTest::TearDown();
    delete docked.data();  // the docking system leaves a docked form to its owner
  }

  std::shared_ptr<PaneNeighbours> previousNeighbours;
  std::shared_ptr<DisplayCalls> previousCalls;
  std::shared_ptr<QXUIServiceCalls> previousServices;
  QPointer<QWidget> docked;
};

TEST_F(HistoryPaneRoadTest, TheSelectionRefreshAndTheClearingRoutinesTellTheDockedHistoryPane) {
  auto* pane = new HistoryForm;
  docked = pane;
  ASSERT_GT(form->Dock()->Dock(pane, QXDOCKState_Right, 11, QStringLiteral("History"), nullptr, true, false, 0), 0);
  commandBarsState().gObjectHistoryPaneOpen = true;
  commandLineOptions().gUniformSelection = true;
  commandBarsState().gPropertiesPaneOpen = false;
  objectModelState().gPreviewPaneOpen = false;

  SetPendingSelection(2, 5, 4711);
  ProcessPendingSelection();
  EXPECT_EQ(pane->told, QStringList({"4711"}));
  ClearPanesNotice1();
  ClearPanesNotice2();
  ClearPanesForDeletedObject();
  EXPECT_EQ(pane->told, QStringList({"4711", "-1", "-1", "-1"}));

  // Closed: nothing is told.
  commandBarsState().gObjectHistoryPaneOpen = false;
  SetPendingSelection(2, 5, 12);
  ProcessPendingSelection();
  EXPECT_EQ(pane->told.size(), 4);
}

TEST_F(HistoryPaneRoadTest, AGroupingGridGroupedByImageColumnsShowsTheirCaptions) {
  QWidget* control = paneNeighbours().ShowGeneric(QStringLiteral("Merge results"), QStringLiteral("QXModeler.vsfGroup"));
  auto* grid = qobject_cast<vsfGroup*>(control);
  ASSERT_NE(grid, nullptr);
  grid->setCols(3);
  grid->setrows(5);
  const char* rows[][3] = {{"Name", "Option", "Change"}, {"a", "1", "2"}, {"b", "3", "2"}, {"c", "0", "1"}, {"d", "1", "7"}};
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 3; ++c) grid->put_TextMatrix(r, c, QString::fromUtf8(rows[r][c]));
  grid->put_ColImageList_OptionButtons(1, true);
  grid->put_ColImageList_MergeChanges(2, true);

  // The user drags the column headers into the group band, one after the other.
  auto group = [&](int col, double left) {
    grid->grid()->setMouseCell(0, col);
    bool cancel = false;
    const float grabX = 50, grabY = 10;
    grid->fgBeforeMouseDown(1, 0, float(grid->grid()->ColPos(col)) + grabX, grabY, cancel);
    vsfGroupBox* box = grid->groupBox(grid->GroupCount() - 1);
    grid->boxMouseMove(box->index(), 1, 0, float(grabX + left - box->left), float(grabY + 100 - box->top));
    grid->boxMouseUp(box->index(), 1, 0, grabX, 0);
  };
  auto headers = [&] {
    QStringList out;
    for (int r = 1; r < grid->grid()->Rows(); ++r)
      if (grid->grid()->IsSubTotal(r)) {
        // What the user sees: the grouped columns themselves are hidden.
        for (int c = 0; c < grid->grid()->Cols(); ++c)
          if (!grid->grid()->ColHidden(c) && !grid->grid()->TextMatrix(r, c).isEmpty())
            out << grid->grid()->TextMatrix(r, c);
      }
    return out;
  };
  group(1, 2000);
  EXPECT_EQ(headers(), QStringList({LocalString(762), LocalString(763), LocalString(765)}))
      << headers().join(u'|').toStdString();
  group(2, 4000);
  const QStringList both = headers();
  EXPECT_TRUE(both.contains(LocalString(759))) << both.join(u'|').toStdString();
  EXPECT_TRUE(both.contains(LocalString(758)));
  EXPECT_TRUE(both.contains(LocalString(761))) << "7 is no mark of its own";
  EXPECT_FALSE(both.contains(QStringLiteral("2")));
}

}  // namespace
}  // namespace qx::main::test

#include "test_history_pane_road.moc"

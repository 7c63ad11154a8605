// The referenced-by pane and the new-item dialog driven as a user on the real main window
// (offscreen), with the engine's own objects and the real menu control over a fresh copy of the
// sample encyclopedia.
#include "main/browser/FIsReferencedBy.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/browser/FNewRequested.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/shell/FQXMain.h"
#include "main/shell/PaneNeighbours.h"
#include "main/shell/ExplorerPanes.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"
#include "main/startup/ProgramBrowserCalls.h"
#include "main/startup/ProgramPaneNeighbours.h"
#include "main/tests/RealMainWindowFixture.h"
#include "main/startup/StartApplication.h"

#include "platform/ui/ModalDialogs.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/controls/QXMenuCtrl.h"
#include "platform/engine/diagram/DiagramWindows.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/ui/docking/DockingPane.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::engine::EngineState;

// The engine's name prompt for a new diagram, answered as a user who types a name.
class NamingDialogs : public qx::engine::EngineDialogs {
 public:
  Answer editDefinition(qint32, bool, qint32) override { return Answer::Cancel; }
  Answer newItemName(qint32, qint32, QString* name) override {
    *name = QStringLiteral("New from the dialog");
    return Answer::Ok;
  }
  Answer browseEncyclopedia(QString*) override { return Answer::Cancel; }
};

class RefByRoadTest : public RealMainWindowTest {
 protected:
  void SetUp() override {
    RealMainWindowTest::SetUp();
    ASSERT_TRUE(qx::test::openSampleCopy("SampleRefBy.qxe"));
    auto ency = qx::com::makePtr<Encyclopedia>();
    ency->InitEncyclopedia();
    objectModelState().gEncyclopedia = ency;
    setBrowserCalls(std::make_shared<ProgramBrowserCalls>());
    setPaneNeighbours(std::make_shared<ProgramPaneNeighbours>());
  }
  void releaseNeighbours() override {
    setPaneNeighbours(nullptr);
    setBrowserCalls(nullptr);
  }
  static qx::engine::ModelStore& store() { return EngineState::instance().encyclopedia()->store(); }
};

TEST_F(RefByRoadTest, ReferencedByPaneListsOpensAndTheNewItemDialogCreates) {
  // A definition that two diagrams refer to.
  const QList<qint32> defs = store().find(qx::engine::ItemFilter{qx::engine::kDefinitionClass, 0, {}, 0});
  const QList<qint32> diagrams = store().find(qx::engine::ItemFilter{qx::engine::kDiagramClass, 0, {}, 0});
  ASSERT_FALSE(defs.isEmpty());
  ASSERT_GE(diagrams.size(), 2);
  const qint32 target = defs.first();
  ASSERT_TRUE(store().addRelation(qx::engine::kRelDefinedBy, diagrams[0], target));
  ASSERT_TRUE(store().addRelation(qx::engine::kRelDefinedBy, diagrams[1], target));

  // Open the pane; the selection of the definition reaches it through the refresh.
  OpenReferencedByPane();
  QApplication::processEvents();
  auto* pane = qobject_cast<FIsReferencedBy*>(LoadedDefaultForm(QStringLiteral("FIsReferencedBy")));
  ASSERT_TRUE(pane);
  EXPECT_TRUE(commandBarsState().gReferencedByPaneOpen);
  QXDockSystem& dock = *form->Dock();
  ASSERT_NE(dock.FindLastPaneByType(PaneTypeReferencedBy), 0);
  pane->ChangeReferencedBy(target);
  QApplication::processEvents();
  auto* ctl = dynamic_cast<qx::engine::QXMenuCtrl*>(pane->control());
  ASSERT_TRUE(ctl);
  ASSERT_EQ(ctl->tree()->topLevelItemCount(), 2);
  QStringList names;
  for (int i = 0; i < 2; ++i) names << ctl->tree()->topLevelItem(i)->text(0);
  qx::engine::Item d0, d1;
  store().read(diagrams[0], &d0);
  store().read(diagrams[1], &d1);
  EXPECT_EQ(names, (QStringList{d0.name, d1.name}));
  EXPECT_TRUE(dock.GetPaneByID(dock.FindLastPaneByType(PaneTypeReferencedBy))->Title().contains(pane->itemName()));
  form->resize(1000, 700);
  QApplication::processEvents();
  saveShot(form, "referenced-by-tree.png");

  // Switch to the grid with the toolbar, double-click the first row: the diagram opens.
  pane->toolbarAction(FIsReferencedBy::CmdGridBuild)->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(pane->gridView());
  QTableWidget* grid = ctl->grid();
  ASSERT_EQ(grid->rowCount(), 2);
  saveShot(form, "referenced-by-grid.png");
  const QRect cell = grid->visualItemRect(grid->item(0, 0));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  QApplication::processEvents();
  EXPECT_NE(EngineState::instance().findDiagramWindow(diagrams[0]), 0);
  const int windowsBefore = form->mdiArea()->subWindowList().size();
  EXPECT_GE(windowsBefore, 1);

  // The new-object command: pick a diagram type, OK: a new diagram window opens.
  QString picked;
  // The dialog is shown through the program's modal-dialog road, which hands it to the test.
  qx::ui::onNextModalDialog([&](QDialog* shown) {
    auto* dialog = qobject_cast<FNewRequested*>(shown);
    if (!dialog) return;
    auto* list = dialog->menuWidget()->findChild<QListWidget*>();
    if (!list || list->count() == 0) {
      dialog->CancelButton_Click();
      return;
    }
    list->setCurrentRow(0);
    picked = list->item(0)->text();
    saveShot(dialog, "new-item-dialog.png");
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
  });
  // The program's own services: its dialog and its timed open.
  const auto recording = setMainWindowServices(std::make_shared<ProgramMainWindowServices>());
  const auto quiet = qx::engine::setEngineDialogs(std::make_shared<NamingDialogs>());
  form->NewFormRequested(1);
  qx::engine::setEngineDialogs(quiet);
  setMainWindowServices(recording);
  QApplication::processEvents();
  EXPECT_FALSE(picked.isEmpty());
  EXPECT_EQ(form->mdiArea()->subWindowList().size(), windowsBefore + 1);
  saveShot(form, "new-diagram.png");
}

}  // namespace
}  // namespace qx::main::test

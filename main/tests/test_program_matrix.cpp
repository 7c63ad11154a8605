// A matrix of the sample encyclopedia as a user meets it in the real program (offscreen): the
// real main window, the views explorer with its real control, the program's browser calls, QXUI
// and the program's own matrix grid over the engine. The matrix opens from the explorer's pop-up,
// shows the sample's relations, brings the Matrix menu, takes a mark that is stored as a relation
// in the encyclopedia's file and shows it again when the matrix is opened anew from the pop-up.
#include "main/browser/FViewBrowser.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/CommandsState.h"
#include "main/infrastructure/ClassesXml.h"
#include "main/infrastructure/MainStrings.h"
#include "main/menus/PendingToolUpdates.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUI.h"
#include "main/shell/FGenericMDI.h"
#include "main/shell/ExplorerPanes.h"
#include "main/commands/CommandHandlers.h"
#include "main/objectmodel/QXUIServiceCalls.h"
#include "main/startup/ProgramBrowserCalls.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/startup/ProgramPaneNeighbours.h"
#include "main/startup/ProgramQXUIServiceCalls.h"
#include "main/startup/ProgramViewsExplorerCalls.h"
#include "main/tests/RealMainWindowFixture.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/controls/QXViewBrowser.h"
#include "platform/ui/MatrixGrid.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/WindowHandles.h"
#include "platform/win/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace qx::main::test {
namespace {

using qx::engine::EngineState;

constexpr qint32 kMatrixType = 350;
constexpr qint32 kLinkedTo = 52;

// The number of relations of the type from one item to another in the encyclopedia's file, read
// through a connection of its own.
int storedRelations(const QString& file, qint32 type, qint32 from, qint32 to) {
  sqlite3* db = nullptr;
  int count = -1;
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM Relationship WHERE RelType = ? AND Id1 = ? AND Id2 = ?", -1, &st,
                           nullptr) == SQLITE_OK) {
      sqlite3_bind_int(st, 1, type);
      sqlite3_bind_int(st, 2, from);
      sqlite3_bind_int(st, 3, to);
      if (sqlite3_step(st) == SQLITE_ROW) count = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return count;
}

class ProgramMatrixTest : public RealMainWindowTest {
 protected:
  void SetUp() override {
    RealMainWindowTest::SetUp();
    ASSERT_TRUE(qx::test::openSampleCopy("SampleMatrix.qxe", &file));
    auto ency = qx::com::makePtr<Encyclopedia>();
    ency->InitEncyclopedia();
    objectModelState().gEncyclopedia = ency;
    // The main Application object, which start-up makes after the main window.
    objectModelState().gCreatingMainApplication = true;
    objectModelState().gApplication = qx::com::makePtr<Application>();
    objectModelState().gCreatingMainApplication = false;
    setBrowserCalls(std::make_shared<ProgramBrowserCalls>());
    setViewsExplorerCalls(std::make_shared<ProgramViewsExplorerCalls>());
    setPaneNeighbours(std::make_shared<ProgramPaneNeighbours>());
    // QXUI's windows and the Matrix tools' commands, as the process entry installs them.
    setQXUIServiceCalls(std::make_shared<ProgramQXUIServiceCalls>());
    setCommandHandlers(std::make_shared<ProgramCommandHandlers>());
    qx::win::MessageBoxService::reset();
  }
  void releaseNeighbours() override {
    objectModelState().gApplication = nullptr;
    objectModelState().gEncyclopedia = nullptr;
    setCommandHandlers(nullptr);
    setQXUIServiceCalls(nullptr);
    setPaneNeighbours(nullptr);
    setViewsExplorerCalls(nullptr);
    setBrowserCalls(nullptr);
    form.clear();  // kept as the program's main form, as the views explorer's road test does
  }
  static qint32 idOf(qint32 type, const char* name) {
    return EngineState::instance().encyclopedia()->store().findByName(qx::engine::kDefinitionClass, type,
                                                                      QLatin1String(name));
  }
  // The matrix windows open now.
  QList<FGenericMDI*> matrixWindows() const {
    QList<FGenericMDI*> found;
    for (QMdiSubWindow* sub : form->mdiArea()->subWindowList())
      if (auto* w = qobject_cast<FGenericMDI*>(sub->widget()); w && w->Tag().startsWith(LocalString(55908)))
        found << w;
    return found;
  }
  static qx::ui::MatrixGrid* gridOf(FGenericMDI* window) {
    return window ? qobject_cast<qx::ui::MatrixGrid*>(FGenericMDI::hostedObject(window->ctlUserWithEvents())) : nullptr;
  }
  // The grid's cell of a row and a column by their titles (an invalid index when either is not
  // shown).
  static QModelIndex cellOf(qx::ui::MatrixGrid* grid, const QString& row, const QString& column) {
    int r = -1, c = -1;
    for (int i = 0; i < grid->model()->rowCount(); ++i)
      if (grid->model()->rowItem(i).name == row) r = i;
    for (int i = 0; i < grid->model()->columnCount(); ++i)
      if (grid->model()->columnItem(i).name == column) c = i;
    return grid->model()->index(r, c);
  }
  // A click on the row, a right click, and the enabled pop-up entry with that text.
  static void chooseEntry(QTreeView* view, const QModelIndex& row, const QString& entry) {
    ASSERT_TRUE(row.isValid());
    view->scrollTo(row);
    const QPoint at = view->visualRect(row).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    bool chosen = false;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      user.stop();
      for (QAction* a : menu->actions())
        if (!chosen && a->text() == entry && a->isEnabled()) {
          chosen = true;
          menu->setActiveAction(a);
          QTest::keyClick(menu, Qt::Key_Return);
        }
      if (!chosen) menu->close();
    });
    user.start();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &menuEvent);
    QApplication::processEvents();
    EXPECT_TRUE(chosen) << entry.toStdString() << " is offered";
  }
  // One pass of the pending tool updates, as the menu timer runs it.
  void toolPass() {
    commandBarsState().gMenusDirty = true;
    ApplyPendingToolUpdates();
    for (int i = 0; i < 2; ++i) form->ctlCommandBar()->runUpdatePass();
    QApplication::processEvents();
  }

  QString file;
};

TEST_F(ProgramMatrixTest, AMatrixOpensFromTheExplorerTakesAMarkAndShowsItWhenOpenedAgain) {
  const qint32 matrix = idOf(kMatrixType, "Systems and Tasks");
  const qint32 crm = idOf(40, "CRM");
  const qint32 receiveOrder = idOf(11, "Receive Order");
  ASSERT_TRUE(matrix && crm && receiveOrder);
  ASSERT_EQ(storedRelations(file, kLinkedTo, crm, receiveOrder), 0);
  form->resize(1200, 800);
  form->show();

  // The user finds the matrix in the views explorer's "All Items" collection and selects it.
  OpenViewsExplorer(0);
  QApplication::processEvents();
  ASSERT_EQ(commandBarsState().gViewsExplorers->Count(), 1);
  auto* explorer = qobject_cast<FViewBrowser*>(qx::ui::widgetFromVariant(commandBarsState().gViewsExplorers->Item(1)));
  ASSERT_TRUE(explorer);
  auto* control = dynamic_cast<qx::engine::QXViewBrowser*>(explorer->control());
  ASSERT_TRUE(control);
  const auto expand = [&](const QModelIndex& at) {
    control->view()->expand(at);
    QApplication::processEvents();
    while (control->model()->canFetchMore(at)) control->model()->fetchMore(at);
  };
  const QModelIndex matrices = control->model()->typeIndex(qx::engine::kDefinitionClass, kMatrixType);
  ASSERT_TRUE(matrices.isValid()) << "the matrix type is in a collection of the explorer";
  expand(control->model()->parent(matrices));
  expand(matrices);
  const QModelIndex row = control->model()->itemIndex(matrix);
  ASSERT_TRUE(row.isValid());
  control->view()->scrollTo(row);
  QTest::mouseClick(control->view()->viewport(), Qt::LeftButton, {}, control->view()->visualRect(row).center());
  QApplication::processEvents();

  // The user chooses Matrix Viewer in the explorer's pop-up: the program opens the matrix window.
  chooseEntry(control->view(), row, QStringLiteral("Matrix Viewer"));
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return matrixWindows().size() == 1; }, 20000)) << "the matrix window opens";
  FGenericMDI* window = matrixWindows().first();
  EXPECT_EQ(window->Tag(), LocalString(55908) + QString::number(matrix));
  qx::ui::MatrixGrid* grid = gridOf(window);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->matrixTitle(), "Systems and Tasks");
  EXPECT_TRUE(window->windowTitle().contains("Systems and Tasks"));
  EXPECT_GE(grid->model()->rowCount(), 4);     // the sample's application systems
  EXPECT_GE(grid->model()->columnCount(), 6);  // and the tasks of its process
  EXPECT_TRUE(grid->model()->isMarked(cellOf(grid, "ERP", "Send Invoice").row(),
                                      cellOf(grid, "ERP", "Send Invoice").column()));
  const QModelIndex cell = cellOf(grid, "CRM", "Receive Order");
  ASSERT_TRUE(cell.isValid());
  EXPECT_FALSE(grid->model()->isMarked(cell.row(), cell.column()));

  // The window is the active child: the Matrix menu shows, with the matrix's title.
  form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
  QApplication::processEvents();
  form->MDIChild_ActivateDeactivateTests();
  EXPECT_EQ(commandsState().gActiveMatrixForm.data(), grid);
  toolPass();
  QXToolbarTool* matrixMenu = form->ATB()->Tools()->item(QStringLiteral("id_Matrix")).get();
  ASSERT_TRUE(matrixMenu);
  EXPECT_TRUE(matrixMenu->Visible());
  saveShot(form.data(), "matrix-window.png");

  // A double click on the cell marks it: the relation is in the file at once, and the grid's
  // event asks for the Matrix tools again.
  grid->view()->scrollTo(cell);
  commandsState().gActivatedChildKind = 0;
  QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->view()->visualRect(cell).center());
  QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->view()->visualRect(cell).center());
  QApplication::processEvents();
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
  EXPECT_TRUE(grid->model()->isMarked(cell.row(), cell.column()));
  EXPECT_EQ(storedRelations(file, kLinkedTo, crm, receiveOrder), 1);
  EXPECT_EQ(commandsState().gActivatedChildKind, 2);

  // The window closes; the matrix opens again from the selection: the mark is there.
  qobject_cast<QMdiSubWindow*>(window->parentWidget())->close();
  QApplication::processEvents();
  ASSERT_TRUE(matrixWindows().isEmpty());
  form->MDIChild_ActivateDeactivateTests();
  toolPass();
  EXPECT_FALSE(matrixMenu->Visible());
  chooseEntry(control->view(), control->model()->itemIndex(matrix), QStringLiteral("Matrix Viewer"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return matrixWindows().size() == 1; }, 20000)) << "the matrix window opens again";
  grid = gridOf(matrixWindows().first());
  ASSERT_TRUE(grid);
  const QModelIndex again = cellOf(grid, "CRM", "Receive Order");
  EXPECT_TRUE(grid->model()->isMarked(again.row(), again.column()));

  // Unmarked with Space: the relation goes.
  grid->view()->setCurrentIndex(again);
  QTest::keyClick(grid->view(), Qt::Key_Space);
  EXPECT_FALSE(grid->model()->isMarked(again.row(), again.column()));
  EXPECT_EQ(storedRelations(file, kLinkedTo, crm, receiveOrder), 0);
}

TEST_F(ProgramMatrixTest, AnItemThatIsNoUsableMatrixOpensNoWindowAndSaysWhy) {
  // A matrix whose relation names no relation type of the metamodel.
  qx::engine::ModelStore& store = EngineState::instance().encyclopedia()->store();
  qx::engine::ItemRecord broken;
  ASSERT_TRUE(store.prepareNew(qx::engine::kDefinitionClass, kMatrixType, QStringLiteral("Broken"), &broken));
  broken.properties.set(QStringLiteral("Row Type"), QStringLiteral("40"));
  broken.properties.set(QStringLiteral("Column Type"), QStringLiteral("11"));
  broken.properties.set(QStringLiteral("Relation"), QStringLiteral("Knows"));
  ASSERT_TRUE(store.save(broken));
  struct Case {
    qint32 id;
    QString why;
  };
  const Case cases[] = {{idOf(40, "CRM"), QStringLiteral("\"CRM\" is no matrix.")},
                        {broken.item.ddId, QStringLiteral("The matrix \"Broken\" names no relation type.")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why.toStdString());
    qx::win::MessageBoxService::reset();
    newQXUI()->ShowMatrix(QStringLiteral("<QXFile QXMatrixDDID='%1' />").arg(c.id));
    QApplication::processEvents();
    EXPECT_TRUE(matrixWindows().isEmpty());
    const auto boxes = qx::win::MessageBoxService::recorded();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].request.text.endsWith(QStringLiteral("\r\n") + c.why)) << boxes[0].request.text.toStdString();
  }
}

}  // namespace
}  // namespace qx::main::test

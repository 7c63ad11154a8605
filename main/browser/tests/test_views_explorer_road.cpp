// The views explorer driven as a user on the real main window (offscreen), with the engine's own
// objects and the real view-browser control over a fresh copy of the sample encyclopedia.
#include "main/browser/FDetail.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/browser/FIsReferencedBy.h"
#include "main/browser/FViewBrowser.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/shell/FQXMain.h"
#include "main/shell/PaneNeighbours.h"
#include "main/shell/PendingSelection.h"
#include "main/shell/ExplorerPanes.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"
#include "main/startup/ProgramBrowserCalls.h"
#include "main/startup/ProgramPaneNeighbours.h"
#include "main/startup/ProgramViewsExplorerCalls.h"
#include "main/startup/StartApplication.h"
#include "main/tests/RealMainWindowFixture.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/controls/QXViewBrowser.h"
#include "platform/engine/diagram/DiagramWindows.h"
#include "platform/ui/WindowHandles.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::engine::EngineState;
using qx::engine::TreeBrowserModel;

class ViewsRoadTest : public RealMainWindowTest {
 protected:
  void SetUp() override {
    RealMainWindowTest::SetUp();
    ASSERT_TRUE(qx::test::openSampleCopy("SampleViewsRoad.qxe"));
    auto ency = qx::com::makePtr<Encyclopedia>();
    ency->InitEncyclopedia();
    objectModelState().gEncyclopedia = ency;
    setBrowserCalls(std::make_shared<ProgramBrowserCalls>());
    setViewsExplorerCalls(std::make_shared<ProgramViewsExplorerCalls>());
    setPaneNeighbours(std::make_shared<ProgramPaneNeighbours>());
  }
  void releaseNeighbours() override {
    setPaneNeighbours(nullptr);
    setViewsExplorerCalls(nullptr);
    setBrowserCalls(nullptr);
    // The window stays as the program's main form, as this test always left it: deleting it
    // with two views explorers docked leaves parts of them unreleased (to be looked at).
    form.clear();
  }
  static qx::engine::ModelStore& store() { return EngineState::instance().encyclopedia()->store(); }
  static qint32 newDefinition(qint32 type, const QString& name, const QString& views = {}) {
    qx::engine::ItemRecord rec;
    qx::engine::Error err;
    EXPECT_TRUE(store().prepareNew(qx::engine::kDefinitionClass, type, name, &rec, &err));
    if (!views.isEmpty()) rec.properties.set(QStringLiteral("Views"), views);
    EXPECT_TRUE(store().save(rec, &err));
    return rec.item.ddId;
  }
  static qx::engine::QXViewBrowser* controlOf(QWidget* explorer) {
    auto* f = qobject_cast<FViewBrowser*>(explorer);
    return f ? dynamic_cast<qx::engine::QXViewBrowser*>(f->control()) : nullptr;
  }
  // Expands a row as a click on its arrow does, and waits for its rows.
  static void expand(qx::engine::QXViewBrowser* ctl, const QModelIndex& at) {
    ctl->view()->expand(at);
    QApplication::processEvents();
    while (ctl->model()->canFetchMore(at)) ctl->model()->fetchMore(at);
  }
  static QModelIndex clickRow(qx::engine::QXViewBrowser* ctl, const QModelIndex& at) {
    ctl->view()->scrollTo(at);
    const QRect r = ctl->view()->visualRect(at);
    QTest::mouseClick(ctl->view()->viewport(), Qt::LeftButton, {}, r.center());
    QApplication::processEvents();
    return at;
  }
};

TEST_F(ViewsRoadTest, TwoExplorersBrowseSelectOpenAndFollowNewDefinitions) {
  const qint32 view = newDefinition(1047, QStringLiteral("Open Orders"));
  const qint32 folder = newDefinition(1048, QStringLiteral("Sales Views"), QStringLiteral("Open Orders"));
  form->resize(1200, 800);
  form->show();

  // Two views explorers open, each with its own tree, and no message.
  OpenViewsExplorer(0);
  OpenViewsExplorer(0);
  QApplication::processEvents();
  ASSERT_EQ(commandBarsState().gViewsExplorers->Count(), 2);
  QWidget* first = qx::ui::widgetFromVariant(commandBarsState().gViewsExplorers->Item(1));
  QWidget* second = qx::ui::widgetFromVariant(commandBarsState().gViewsExplorers->Item(2));
  auto* a = controlOf(first);
  auto* b = controlOf(second);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->isInitialised() && b->isInitialised());
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());

  // Expand the view folders and the folder: its view is listed.
  expand(a, a->model()->index(0, 0));
  const QModelIndex folderRow = a->model()->itemIndex(folder);
  ASSERT_TRUE(folderRow.isValid());
  expand(a, folderRow);
  ASSERT_EQ(a->model()->rowCount(folderRow), 1);
  EXPECT_EQ(a->model()->node(a->model()->index(0, 0, folderRow))->ddId, view);

  // Select a definition: after the tick the properties and referenced-by panes show it.
  commandLineOptions().gUniformSelection = true;
  OpenPropertiesPane();
  OpenReferencedByPane();
  QApplication::processEvents();
  clickRow(a, a->model()->index(0, 0, folderRow));
  EXPECT_EQ(state().gPendingSelection.Id, view);
  ProcessPendingSelection();  // the tick
  ProcessPendingRefBy();
  QApplication::processEvents();
  auto* detail = qobject_cast<FDetail*>(LoadedDefaultForm(QStringLiteral("FDetail")));
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->itemId(), view);
  auto* refBy = qobject_cast<FIsReferencedBy*>(LoadedDefaultForm(QStringLiteral("FIsReferencedBy")));
  ASSERT_TRUE(refBy);
  EXPECT_EQ(refBy->ddId(), view);
  saveShot(form, "views-explorer-selection.png");

  // Double-click a diagram of a collection: it opens in a diagram window.
  const QList<qint32> diagrams = store().find(qx::engine::ItemFilter{qx::engine::kDiagramClass, 0, {}, 0});
  ASSERT_FALSE(diagrams.isEmpty());
  qx::engine::Item d;
  ASSERT_TRUE(store().read(diagrams.first(), &d));
  const QModelIndex diagramType = a->model()->typeIndex(qx::engine::kDiagramClass, d.type);
  ASSERT_TRUE(diagramType.isValid());
  expand(a, a->model()->parent(diagramType));
  expand(a, diagramType);
  const QModelIndex diagramRow = a->model()->itemIndex(diagrams.first());
  ASSERT_TRUE(diagramRow.isValid());
  clickRow(a, diagramRow);
  QTest::mouseDClick(a->view()->viewport(), Qt::LeftButton, {}, a->view()->visualRect(diagramRow).center());
  QApplication::processEvents();
  EXPECT_NE(EngineState::instance().findDiagramWindow(diagrams.first()), 0);
  saveShot(form, "views-explorer-diagram.png");

  // A definition created through the engine shows in both explorers after its callback.
  expand(b, b->model()->index(0, 0));
  QVariant handle = 0, archive = 0;
  ASSERT_EQ(qx::com::call(state().gImfEngine, "QXCreateDefinition",
                          {QStringLiteral("Archive Views"), 1048, qx::com::byRef(handle)}).toInt(), 0);
  for (auto* ctl : {a, b}) EXPECT_FALSE(ctl->model()->itemIndex(archive.toInt()).isValid());
  ASSERT_EQ(qx::com::call(state().gImfEngine, "QXSaveDefinition", {qx::com::byRef(handle), qx::com::byRef(archive)}).toInt(), 0);
  QApplication::processEvents();
  for (auto* ctl : {a, b}) {
    expand(ctl, ctl->model()->index(0, 0));
    EXPECT_TRUE(ctl->model()->itemIndex(archive.toInt()).isValid());
  }
  saveShot(form, "views-explorer-new-definition.png");
}

}  // namespace
}  // namespace qx::main::test

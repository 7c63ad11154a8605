// The classic explorer and the views explorer of the real main window (offscreen), with the
// program's own panes, controls and engine over a fresh copy of the sample encyclopedia, worked
// as a user works them: a type of thousands of items scrolled to its end, several items
// selected with Ctrl and a command of the context menu run on all of them.
#include "main/browser/BrowserPopupMenu.h"
#include "main/browser/FBrowse.h"
#include "main/browser/FViewBrowser.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/ExplorerPanes.h"
#include "main/startup/ProgramBrowserCalls.h"
#include "main/startup/ProgramPaneNeighbours.h"
#include "main/startup/ProgramViewsExplorerCalls.h"
#include "main/tests/RealMainWindowFixture.h"

#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/controls/QXTreeBrowser.h"
#include "platform/engine/controls/QXViewBrowser.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/ui/WindowHandles.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace qx::main::test {
namespace {

using qx::engine::EngineState;
using qx::engine::TreeBrowserModel;

// More items than the explorers once showed of a type (1,024).
constexpr int kBulkItems = 3000;

// The engine's file dialog answered with a chosen file.
class ChosenFile : public qx::engine::EngineDialogs {
 public:
  explicit ChosenFile(QString path) : path_(std::move(path)) {}
  Answer editDefinition(qint32, bool, qint32) override { return Answer::Cancel; }
  Answer newItemName(qint32, qint32, QString*) override { return Answer::Cancel; }
  Answer browseEncyclopedia(QString*) override { return Answer::Cancel; }
  Answer saveFile(const QString&, const QString&, const QString&, QString* path) override {
    *path = path_;
    return Answer::Ok;
  }

 private:
  QString path_;
};

class ProgramExplorersTest : public RealMainWindowTest {
 protected:
  void SetUp() override {
    RealMainWindowTest::SetUp();
    ASSERT_TRUE(qx::test::openSampleCopy("SampleExplorers.qxe"));
    auto ency = qx::com::makePtr<Encyclopedia>();
    ency->InitEncyclopedia();
    objectModelState().gEncyclopedia = ency;
    setBrowserCalls(std::make_shared<ProgramBrowserCalls>());
    setViewsExplorerCalls(std::make_shared<ProgramViewsExplorerCalls>());
    setPaneNeighbours(std::make_shared<ProgramPaneNeighbours>());
    startupSettings().gEnableClassicExplorer = true;
    commandLineOptions().gUniformSelection = true;
    form->resize(1100, 750);
    form->show();
  }
  void TearDown() override {
    qx::engine::setEngineDialogs(nullptr);
    BrowserPopupMenu::setPopupHandler(nullptr);
    RealMainWindowTest::TearDown();
  }
  void releaseNeighbours() override {
    setPaneNeighbours(nullptr);
    setViewsExplorerCalls(nullptr);
    setBrowserCalls(nullptr);
    // As the views explorer's road leaves it: the window stays the program's main form.
    form.clear();
  }
  static qx::engine::ModelStore& store() { return EngineState::instance().encyclopedia()->store(); }

  // The classic explorer's tree of its first tab, loaded.
  qx::engine::QXTreeBrowser* classicTree() {
    OpenClassicExplorer(true);
    QApplication::processEvents();
    for (auto* t : form->findChildren<qx::engine::QXTreeBrowser*>())
      if (t->isVisible() && t->isLoaded()) return t;
    return nullptr;
  }
  // The control of a views explorer opened now.
  qx::engine::QXViewBrowser* viewsControl() {
    OpenViewsExplorer(0);
    QApplication::processEvents();
    auto* f = qobject_cast<FViewBrowser*>(qx::ui::widgetFromVariant(commandBarsState().gViewsExplorers->Item(1)));
    return f ? dynamic_cast<qx::engine::QXViewBrowser*>(f->control()) : nullptr;
  }

  // A definition type of the tree's collection with other types below it (the row is not the
  // last of the tree), or an invalid index.
  static QModelIndex definitionTypeWithRowsBelow(TreeBrowserModel* model, const QModelIndex& collection) {
    for (int r = 0; r + 1 < model->rowCount(collection); ++r) {
      const QModelIndex at = model->index(r, 0, collection);
      if (model->node(at)->itemClass == qx::engine::kDefinitionClass) return at;
    }
    return {};
  }

  // Adds the bulk items to a definition type; answers the type's items in the explorers' order.
  static QStringList addBulkItems(qint32 type) {
    QList<qx::engine::ItemRecord> records;
    qx::engine::Error err;
    for (int i = 1; i <= kBulkItems; ++i) {
      qx::engine::ItemRecord rec;
      EXPECT_TRUE(store().prepareNew(qx::engine::kDefinitionClass, type, QStringLiteral("Bulk Item %1").arg(i, 6, 10, QLatin1Char('0')),
                                     &rec, &err));
      records << rec;
    }
    EXPECT_TRUE(store().saveAll(records, &err)) << err.message.toStdString();
    QList<qx::engine::ItemRecord> all;
    store().readAll(qx::engine::ItemFilter{qx::engine::kDefinitionClass, type, {}, 0}, &all);
    QStringList names;
    for (const auto& r : all) names << r.item.name;
    names.sort(Qt::CaseInsensitive);
    return names;
  }

  // The user scrolls the type's rows to their end, as far as the view lets them go (a bounded
  // number of times); answers the rows of the type then shown.
  static int scrollToTheEnd(QTreeView* view, TreeBrowserModel* model, const QModelIndex& type) {
    view->expand(type);
    QApplication::processEvents();
    for (int tries = 0, rows = -1; tries < 200 && model->rowCount(type) != rows; ++tries) {
      rows = model->rowCount(type);
      view->scrollTo(model->index(rows - 1, 0, type), QAbstractItemView::PositionAtBottom);
      QApplication::processEvents();
      QApplication::processEvents();
    }
    return model->rowCount(type);
  }
};

TEST_F(ProgramExplorersTest, BothExplorersShowEveryItemOfALargeTypeAsItIsScrolled) {
  qx::engine::QXTreeBrowser* tree = classicTree();
  ASSERT_TRUE(tree) << "the classic explorer shows no tree";
  TreeBrowserModel* classic = tree->model();
  const QModelIndex type = definitionTypeWithRowsBelow(classic, classic->rootIndex());
  ASSERT_TRUE(type.isValid()) << "no definition type with other types below it";
  const qint32 typeNumber = classic->node(type)->type;
  const QStringList names = addBulkItems(typeNumber);
  ASSERT_GT(names.size(), kBulkItems);

  EXPECT_EQ(scrollToTheEnd(tree->view(), classic, type), names.size());
  EXPECT_EQ(classic->node(classic->index(classic->rowCount(type) - 1, 0, type))->name, names.last());

  qx::engine::QXViewBrowser* views = viewsControl();
  ASSERT_TRUE(views);
  TreeBrowserModel* model = views->model();
  const QModelIndex viewsType = model->typeIndex(qx::engine::kDefinitionClass, typeNumber);
  ASSERT_TRUE(viewsType.isValid());
  views->view()->expand(model->parent(viewsType));
  EXPECT_EQ(scrollToTheEnd(views->view(), model, viewsType), names.size());
  EXPECT_EQ(model->node(model->index(model->rowCount(viewsType) - 1, 0, viewsType))->name, names.last());
}

// Ctrl+clicks on the rows, then a right click on the last one and a command of the menu it
// brings up (none: the menu is closed).
void selectAndRun(QTreeView* view, const QList<QModelIndex>& rows, const QString& command) {
  for (const QModelIndex& r : rows) {
    view->scrollTo(r);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, r == rows.first() ? Qt::NoModifier : Qt::ControlModifier,
                      view->visualRect(r).center());
  }
  QApplication::processEvents();
  QTimer user;
  user.setInterval(10);
  QStringList offered;
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    user.stop();
    QAction* chosen = nullptr;
    for (QAction* a : menu->actions()) {
      offered << a->text();
      if (a->text() == command) chosen = a;
    }
    if (!chosen) {
      menu->close();
      return;
    }
    menu->setActiveAction(chosen);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  user.start();
  const QPoint at = view->visualRect(rows.last()).center();
  QTest::mousePress(view->viewport(), Qt::RightButton, {}, at);
  QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, at);
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
  QApplication::sendEvent(view->viewport(), &menuEvent);
  QApplication::processEvents();
  if (!command.isEmpty()) EXPECT_TRUE(offered.contains(command)) << offered.join(", ").toStdString();
}

TEST_F(ProgramExplorersTest, TheViewsExplorerExportsSeveralSelectedItemsToCsv) {
  qx::engine::QXViewBrowser* views = viewsControl();
  ASSERT_TRUE(views);
  TreeBrowserModel* model = views->model();
  // The first collection's first type with three items or more.
  QModelIndex type;
  for (int c = 1; c < model->rowCount() && !type.isValid(); ++c) {
    const QModelIndex collection = model->index(c, 0);
    views->view()->expand(collection);
    for (int t = 0; t < model->rowCount(collection) && !type.isValid(); ++t) {
      const QModelIndex at = model->index(t, 0, collection);
      views->view()->expand(at);
      QApplication::processEvents();
      if (model->node(at)->itemClass == qx::engine::kDefinitionClass && model->rowCount(at) >= 3) type = at;
    }
  }
  ASSERT_TRUE(type.isValid()) << "no definition type with three items";
  const QList<QModelIndex> rows = {model->index(0, 0, type), model->index(2, 0, type)};
  const QString csv = qx::test::testRoot() + QStringLiteral("/selected.csv");
  qx::engine::setEngineDialogs(std::make_shared<ChosenFile>(csv));

  selectAndRun(views->view(), rows, QStringLiteral("Export CSV"));

  EXPECT_EQ(views->view()->selectionModel()->selectedRows().size(), 2) << "the right click kept the selection";
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no CSV file was written";
  const QString text = QString::fromUtf8(file.readAll());
  const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3) << "a header and the two items selected: " << text.toStdString();
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(lines[i + 1].contains(model->node(rows[i])->name)) << lines[i + 1].toStdString();
}

TEST_F(ProgramExplorersTest, TheClassicExplorerSelectsSeveralItemsWithCtrl) {
  qx::engine::QXTreeBrowser* tree = classicTree();
  ASSERT_TRUE(tree);
  TreeBrowserModel* model = tree->model();
  QModelIndex type;
  for (int t = 0; t < model->rowCount(model->rootIndex()) && !type.isValid(); ++t) {
    const QModelIndex at = model->index(t, 0, model->rootIndex());
    tree->view()->expand(at);
    QApplication::processEvents();
    if (model->rowCount(at) >= 3) type = at;
  }
  ASSERT_TRUE(type.isValid());
  const QList<QModelIndex> rows = {model->index(0, 0, type), model->index(2, 0, type)};
  // The explorer's popup comes up once the right click's messages have run: the user closes it.
  int popups = 0;
  BrowserPopupMenu::setPopupHandler([&popups](BrowserPopupMenu&) { return ++popups, -1; });
  selectAndRun(tree->view(), rows, {});
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(tree->view()->selectionModel()->selectedRows().size(), 2);
}

}  // namespace
}  // namespace qx::main::test

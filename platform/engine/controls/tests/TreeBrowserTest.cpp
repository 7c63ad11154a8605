// The tree-browser control over a fresh copy of the sample encyclopedia: a collection's types
// and their items read a page at a time, the notifications a user's actions raise, the drag
// payload, and a definition dragged onto an open diagram.
#include "platform/com/Dispatch.h"
#include "platform/engine/components/BrowserSelection.h"
#include "platform/engine/controls/QXTreeBrowser.h"
#include "platform/com/ComError.h"
#include "platform/engine/diagram/DiagramWindows.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineHost.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/gfx/ShownText.h"
#include "platform/ui/WindowHandles.h"
#include "platform/win/DataObject.h"

#include "testsupport/SampleEncyclopedia.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qx::engine;

namespace {

constexpr qint32 kTaskDefinition = 11, kTaskSymbol = 23, kProcessDiagram = 1;

class TreeBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineState::instance().setHost(&host_);
    ASSERT_TRUE(qx::test::openSampleCopy("Sample.qxe"));
  }
  void TearDown() override {
    tree.reset();
    EngineState::instance().reset();
  }
  ModelStore& store() { return EngineState::instance().encyclopedia()->store(); }
  // The collection (by index) that lists a type of a class.
  qint16 collectionWith(qint32 itemClass, qint32 type) {
    const auto all = EngineState::instance().encyclopedia()->collections();
    for (qint16 i = 0; i < all.size(); ++i)
      for (const auto& m : all[i].members)
        if (m.itemClass == itemClass && m.type == type) return i;
    return -1;
  }
  QModelIndex expandType(qint32 itemClass, qint32 type) {
    const QModelIndex t = tree->model()->typeIndex(itemClass, type);
    tree->view()->expand(t);
    // A hidden view reads no rows: read them as a shown one would.
    while (tree->model()->canFetchMore(t)) tree->model()->fetchMore(t);
    QApplication::processEvents();
    return t;
  }

  RecordingEngineHost host_;
  std::unique_ptr<QXTreeBrowser> tree = std::make_unique<QXTreeBrowser>();
};

}  // namespace

TEST_F(TreeBrowserTest, LoadShowsTheTypesAndReadsItemsOnlyWhenATypeOpens) {
  const qint64 before = TreeBrowserModel::itemRowsRead();
  qint16 coll = collectionWith(3, kTaskDefinition);
  ASSERT_GE(coll, 0);
  tree->resize(300, 400);
  tree->show();
  tree->LoadTree(coll);
  EXPECT_TRUE(tree->isLoaded());
  EXPECT_EQ(TreeBrowserModel::itemRowsRead(), before);
  const QModelIndex tasks = expandType(3, kTaskDefinition);
  ASSERT_TRUE(tasks.isValid());
  const int shown = tree->model()->rowCount(tasks);
  EXPECT_EQ(shown, store().find(ItemFilter{3, kTaskDefinition, {}, 0}).size());
  EXPECT_EQ(TreeBrowserModel::itemRowsRead(), before + shown);
  // Items come in name order, ignoring case.
  for (int i = 1; i < shown; ++i)
    EXPECT_LE(tasks.model()->index(i - 1, 0, tasks).data().toString().compare(
                  tasks.model()->index(i, 0, tasks).data().toString(), Qt::CaseInsensitive),
              0);
  tree->ReleaseTree();
  EXPECT_FALSE(tree->isLoaded());
  qint16 missing = 99;
  EXPECT_THROW(tree->LoadTree(missing), qx::com::ComError);
}

// A definition whose name is megabytes long (the store makes none, but an encyclopedia from
// another program may hold one) is shown in the tree cut to what can be seen, its tool tip
// as the text it is; the store keeps the name byte for byte.
TEST_F(TreeBrowserTest, AHugeNameIsShownCutAndKeptWhole) {
  const qint32 id = store().find(ItemFilter{3, kTaskDefinition, {}, 0}).value(0);
  ASSERT_TRUE(id);
  const QString huge = QStringLiteral("<img src='probe.png'> Check order ").repeated(300000);
  ASSERT_TRUE(EngineState::instance().encyclopedia()->connection().exec("UPDATE Entity SET Name = ?, NameKey = ? WHERE ddId = ?",
                                                                        {huge, foldName(huge), id}));
  tree->resize(300, 400);
  tree->show();
  qint16 coll = collectionWith(3, kTaskDefinition);
  tree->LoadTree(coll);
  const QModelIndex tasks = expandType(3, kTaskDefinition);
  QModelIndex row;
  for (int i = 0; i < tree->model()->rowCount(tasks) && !row.isValid(); ++i)
    if (tasks.model()->index(i, 0, tasks).data().toString().startsWith(QStringLiteral("<img"))) row = tasks.model()->index(i, 0, tasks);
  ASSERT_TRUE(row.isValid());
  tree->view()->setCurrentIndex(row);
  QApplication::processEvents();
  const QString shown = row.data().toString();
  EXPECT_LE(shown.size(), qx::gfx::kShownTextLength);
  EXPECT_TRUE(huge.startsWith(shown.chopped(1)));
  const QString tip = row.data(Qt::ToolTipRole).toString();
  EXPECT_LE(tip.size(), 2 * qx::gfx::kShownTextLength);
  EXPECT_TRUE(tip.contains(QStringLiteral("&lt;img src=")) && !tip.contains(QStringLiteral("<img"))) << "shown as typed";
  Item item;
  ASSERT_TRUE(store().read(id, &item));
  EXPECT_EQ(item.name, huge);
}

// The pop-up's export hands the selected items over as a browser selection; its import needs
// no item. Without a selected item the export is offered but not enabled.
TEST_F(TreeBrowserTest, ThePopupsExportAndImportRaiseTheirEvents) {
  qint16 coll = collectionWith(3, kTaskDefinition);
  tree->LoadTree(coll);
  // The selection class lives in the engine's components (loaded with them, as in the program).
  ASSERT_TRUE(qx::com::makePtr<BrowserSelection>());
  qint16 exportCode = 35, importCode = 38;
  EXPECT_EQ(tree->GetMenuText(exportCode), QStringLiteral("Export or Publish..."));
  EXPECT_EQ(tree->GetMenuText(importCode), QStringLiteral("Import..."));
  EXPECT_FALSE(tree->IsMenuEnabled(exportCode));
  EXPECT_TRUE(tree->IsMenuEnabled(importCode));
  QStringList published;
  int imports = 0;
  QObject::connect(tree.get(), &QXTreeBrowser::PublishAssets, [&](QObject* items, bool&) {
    for (const QVariant& item : qx::com::enumerate(qx::com::toVariant(qx::com::ObjectRef(items))))
      published << qx::com::get(item, "Name").toString() + u'/' + qx::com::get(item, "Class").toString();
  });
  QObject::connect(tree.get(), &QXTreeBrowser::ImportAssets, [&] { ++imports; });
  const QModelIndex tasks = expandType(3, kTaskDefinition);
  const QModelIndex first = tree->model()->index(0, 0, tasks);
  tree->selectIndex(first);
  EXPECT_TRUE(tree->IsMenuEnabled(exportCode));
  tree->RunCommand(exportCode);
  tree->RunCommand(importCode);
  EXPECT_EQ(published, QStringList{tree->model()->node(first)->name + QStringLiteral("/3")});
  EXPECT_EQ(imports, 1);
}

TEST_F(TreeBrowserTest, SelectingAnItemRaisesFocusChangeWithItsClassTypeAndId) {
  qint16 coll = collectionWith(3, kTaskDefinition);
  tree->LoadTree(coll);
  QSignalSpy focus(tree.get(), &QXTreeBrowser::NodeFocusChange);
  const QModelIndex tasks = expandType(3, kTaskDefinition);
  const QModelIndex first = tree->model()->index(0, 0, tasks);
  tree->selectIndex(first);
  ASSERT_FALSE(focus.isEmpty());
  const TreeBrowserModel::Node* n = tree->model()->node(first);
  EXPECT_EQ(focus.last()[0].toInt(), 3);
  EXPECT_EQ(focus.last()[1].toInt(), kTaskDefinition);
  EXPECT_EQ(focus.last()[2].toInt(), n->ddId);
  // Deleting the item from outside drops it from the tree.
  qint32 key = n->ddId;
  tree->ObjectDeleted(key);
  EXPECT_FALSE(tree->model()->itemIndex(key).isValid());
}

TEST_F(TreeBrowserTest, ManyItemsArriveAPageAtATime) {
  Error err;
  QList<ItemRecord> records;
  for (int i = 0; i < TreeBrowserModel::kPageSize + 40; ++i) {
    ItemRecord rec;
    ASSERT_TRUE(store().prepareNew(3, kTaskDefinition, QStringLiteral("Bulk %1").arg(i, 4, 10, QLatin1Char('0')), &rec, &err));
    records << rec;
  }
  ASSERT_TRUE(store().saveAll(records, &err)) << err.message.toStdString();
  const int total = store().find(ItemFilter{3, kTaskDefinition, {}, 0}).size();
  qint16 coll = collectionWith(3, kTaskDefinition);
  tree->LoadTree(coll);
  const QModelIndex tasks = tree->model()->typeIndex(3, kTaskDefinition);
  EXPECT_TRUE(tree->model()->canFetchMore(tasks));
  tree->model()->fetchMore(tasks);
  EXPECT_EQ(tree->model()->rowCount(tasks), TreeBrowserModel::kPageSize);
  while (tree->model()->canFetchMore(tasks)) tree->model()->fetchMore(tasks);
  EXPECT_EQ(tree->model()->rowCount(tasks), total);
  QSet<qint32> ids;
  for (int i = 0; i < total; ++i) ids << tree->model()->node(tree->model()->index(i, 0, tasks))->ddId;
  EXPECT_EQ(ids.size(), total);  // no item twice across the pages
}

TEST_F(TreeBrowserTest, NotificationsOfKeysOpenDeleteAndShowNode) {
  qint16 coll = collectionWith(3, kTaskDefinition);
  // A node the host refuses through the show-node notification stays out of the tree.
  QString hidden;
  QObject::connect(tree.get(), &QXTreeBrowser::NodeShowing,
                   [&](qint32, qint32, qint32, const QString& name, const QString&, qint32, qint32& ret) {
                     if (hidden.isEmpty()) {
                       hidden = name;
                       ret = 1;
                     }
                   });
  tree->resize(300, 400);
  tree->show();
  tree->LoadTree(coll);
  const QModelIndex tasks = expandType(3, kTaskDefinition);
  ASSERT_FALSE(hidden.isEmpty());
  for (int i = 0; i < tree->model()->rowCount(tasks); ++i)
    EXPECT_NE(tree->model()->index(i, 0, tasks).data().toString(), hidden);

  // Notifications with arguments by reference are counted by a direct handler.
  int open = 0, del = 0, keys = 0;
  QObject::connect(tree.get(), &QXTreeBrowser::OpenObject, [&](qint32, qint32, qint32, bool&, bool) { ++open; });
  QObject::connect(tree.get(), &QXTreeBrowser::DeleteObject,
                   [&](qint32, qint32, qint32, const QString&, bool& cancel) {
                     ++del;
                     cancel = true;
                   });
  QObject::connect(tree.get(), &QXTreeBrowser::TreeKeyUp, [&](qint16&, qint16&) { ++keys; });
  tree->selectIndex(tree->model()->index(0, 0, tasks));
  tree->view()->setFocus();
  QTest::keyClick(tree->view(), Qt::Key_Return);
  QTest::keyClick(tree->view(), Qt::Key_Delete);
  EXPECT_EQ(open, 1);
  EXPECT_EQ(del, 1);
  EXPECT_GE(keys, 2);

  // Switches keep their check marks; refresh reads the tree again.
  qint16 readOnly = 7;
  bool on = true;
  tree->CheckMenu(readOnly, on);
  EXPECT_TRUE(tree->IsMenuChecked(readOnly));
  qint16 refresh = 11;
  EXPECT_TRUE(tree->IsMenuEnabled(refresh));
  tree->RunCommand(refresh);
  EXPECT_TRUE(tree->isLoaded());
}

TEST_F(TreeBrowserTest, ItemsDragOutInTheItemsFormat) {
  qint16 coll = collectionWith(3, kTaskDefinition);
  tree->LoadTree(coll);
  const QModelIndex tasks = expandType(3, kTaskDefinition);
  const QModelIndex a = tree->model()->index(0, 0, tasks), b = tree->model()->index(1, 0, tasks);
  std::unique_ptr<QMimeData> mime(tree->model()->mimeData({a, b, tasks}));
  ASSERT_TRUE(mime);
  const qint32 format = qx::win::RegisterClipboardFormat("QXCFObjects");
  const QByteArray bytes = qx::win::DataObject(mime.get()).GetData(format).toByteArray();
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
  const QString expected = QStringLiteral("002;%1,03,0011;%2,03,0011")
                               .arg(tree->model()->node(a)->ddId, 10, 10, QLatin1Char('0'))
                               .arg(tree->model()->node(b)->ddId, 10, 10, QLatin1Char('0'));
  EXPECT_EQ(text, expected + QChar(0));
  EXPECT_EQ(tree->model()->mimeData({tasks}), nullptr);  // a type node is not dragged
}

TEST(DiagramDropList, ItemsTextBecomesTheEngineDropList) {
  struct Case {
    const char* items;
    const char* list;
  } cases[] = {
      {"001;0000004711,03,0012", "001;0000004711,03,0012"},
      {"002;0000004711,03,0012;0000004712,03,0012", "002,0000004711,03,0012,0000004712,03,0012"},
      {"003;0000004711,03,0012", "001;0000004711,03,0012"},  // fewer entries than counted
      {"000", ""},
      {"xyz;0000004711,03,0012", ""},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DiagramView::dropListFromItems(QString::fromLatin1(c.items)), QByteArray(c.list)) << c.items;
}

TEST_F(TreeBrowserTest, ADefinitionDraggedOntoAnOpenDiagramIsDepictedThere) {
  DiagramView* view = nullptr;
  QWidget window;
  host_.answer("OpenDiagramWindowCallback", [&](QVariantList& args) {
    auto* layout = new QVBoxLayout(&window);
    view = new DiagramView(&window);
    layout->addWidget(view);
    window.resize(700, 500);
    window.show();
    args[0] = qint32(qx::ui::handleOf(view));
    return QVariant(0);
  });
  Error err;
  ASSERT_TRUE(DiagramWindows::create("Dropped", kProcessDiagram, 0, &err)) << err.message.toStdString();
  ASSERT_TRUE(view);
  qint16 coll = collectionWith(3, kTaskDefinition);
  tree->LoadTree(coll);
  const QModelIndex tasks = expandType(3, kTaskDefinition);
  const TreeBrowserModel::Node* task = tree->model()->node(tree->model()->index(0, 0, tasks));
  std::unique_ptr<QMimeData> mime(tree->model()->mimeData({tree->model()->index(0, 0, tasks)}));
  ASSERT_TRUE(mime);

  const QPoint at = view->viewport()->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &drop);
  ASSERT_NE(view->statusMessage(), "The items could not be dropped.");
  const auto depicting = store().related(kRelDefines, task->ddId);
  bool onDiagram = false;
  for (qint32 symbol : depicting) {
    Item item;
    ASSERT_TRUE(store().read(symbol, &item));
    onDiagram |= item.type == kTaskSymbol;
  }
  EXPECT_TRUE(onDiagram);
}

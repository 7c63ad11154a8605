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
#include "platform/ui/PromptDialogs.h"
#include "platform/ui/WindowHandles.h"
#include "platform/win/MessageBox.h"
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

// The control is built as a member, before SetUp opens the encyclopedia, and TearDown destroys it
// before the engine state is reset. The tests load the tree themselves, so they can connect
// handlers or add items first.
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
    // Returns the position LoadTree expects, that of the first collection with a matching member,
    // or -1 when there is none.
    const auto all = EngineState::instance().encyclopedia()->collections();
    for (qint16 i = 0; i < all.size(); ++i)
      for (const auto& m : all[i].members)
        if (m.itemClass == itemClass && m.type == type) return i;
    return -1;
  }
  // Leaves the type with all its items read, so tests can address rows by number straight away.
  // The returned index is a plain QModelIndex, which Qt does not keep up to date when the model
  // changes, so it has to be asked for again after the tree is loaded anew.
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
  // The counter covers every model in the process, earlier tests included, so only its growth from
  // here means anything.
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
  // The counter grew by exactly the rows now shown, so nothing was read twice and no other type
  // was read.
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
  // With no task definition in the sample, value(0) gives 0 and the next line stops the test.
  const qint32 id = store().find(ItemFilter{3, kTaskDefinition, {}, 0}).value(0);
  ASSERT_TRUE(id);
  // The piece has 34 characters, so the name has 10,200,000. It looks like markup on purpose: a
  // tool tip that took it as rich text would try to show an image.
  const QString huge = QStringLiteral("<img src='probe.png'> Check order ").repeated(300000);
  // Written by SQL, since the store itself makes no such name. The folded key is set in the same
  // statement so that it agrees with the name.
  ASSERT_TRUE(EngineState::instance().encyclopedia()->connection().exec("UPDATE Entity SET Name = ?, NameKey = ? WHERE ddId = ?",
                                                                        {huge, foldName(huge), id}));
  tree->resize(300, 400);
  tree->show();
  qint16 coll = collectionWith(3, kTaskDefinition);
  tree->LoadTree(coll);
  const QModelIndex tasks = expandType(3, kTaskDefinition);
  QModelIndex row;
  // Searches by the start of the name because the row shows only a cut text, and stops at the
  // first match.
  for (int i = 0; i < tree->model()->rowCount(tasks) && !row.isValid(); ++i)
    if (tasks.model()->index(i, 0, tasks).data().toString().startsWith(QStringLiteral("<img"))) row = tasks.model()->index(i, 0, tasks);
  ASSERT_TRUE(row.isValid());
  tree->view()->setCurrentIndex(row);
  QApplication::processEvents();
  const QString shown = row.data().toString();
  EXPECT_LE(shown.size(), qx::gfx::kShownTextLength);
  // The last character is left out of the comparison, as it may be a mark that shows the cut and
  // not part of the name.
  EXPECT_TRUE(huge.startsWith(shown.chopped(1)));
  const QString tip = row.data(Qt::ToolTipRole).toString();
  // The tip may be longer than the row's text because escaping lengthens it: one "<" becomes the
  // four characters of "&lt;".
  EXPECT_LE(tip.size(), 2 * qx::gfx::kShownTextLength);
  EXPECT_TRUE(tip.contains(QStringLiteral("&lt;img src=")) && !tip.contains(QStringLiteral("<img"))) << "shown as typed";
  Item item;
  ASSERT_TRUE(store().read(id, &item));
  EXPECT_EQ(item.name, huge);
}

// Each item command of the pop-up: its text, enabled on an item but not on the collection
// node, and the notification it raises for the selected item (the selection commands hand the
// items over as a browser selection). Import and New need no item.
TEST_F(TreeBrowserTest, ThePopupsItemCommandsRaiseTheirNotifications) {
  qint16 coll = collectionWith(3, kTaskDefinition);
  tree->LoadTree(coll);
  // The selection class lives in the engine's components (loaded with them, as in the program).
  ASSERT_TRUE(qx::com::makePtr<BrowserSelection>());
  QStringList raised;
  // Reads the items late-bound, through enumeration and property names, as a host would. One item
  // Check of class 3 gives "Check/3", and several are joined by commas.
  auto names = [](QObject* items) {
    QStringList out;
    for (const QVariant& item : qx::com::enumerate(qx::com::toVariant(qx::com::ObjectRef(items))))
      out << qx::com::get(item, "Name").toString() + u'/' + qx::com::get(item, "Class").toString();
    return out.join(u',');
  };
  // The handlers all write to the one list, so a command that raised a second of these
  // notifications, or the wrong one, would show up in the comparison below.
  QObject::connect(tree.get(), &QXTreeBrowser::PublishAssets, [&](QObject* items, bool&) { raised << "publish " + names(items); });
  QObject::connect(tree.get(), &QXTreeBrowser::Exportxml,
                   [&](QObject* items, bool&, bool option) { raised << "xml " + names(items) + (option ? " on" : " off"); });
  QObject::connect(tree.get(), &QXTreeBrowser::MatrixViewer, [&](QObject* items, bool&) { raised << "matrix " + names(items); });
  QObject::connect(tree.get(), &QXTreeBrowser::GenerateUserProp, [&](QObject* items, bool&) { raised << "props " + names(items); });
  QObject::connect(tree.get(), &QXTreeBrowser::ImportAssets, [&] { raised << QStringLiteral("import"); });
  QObject::connect(tree.get(), &QXTreeBrowser::CopyObject,
                   [&](qint32 c, qint32 t, qint32 id, bool&) { raised << QStringLiteral("copy %1 %2 %3").arg(c).arg(t).arg(id); });
  QObject::connect(tree.get(), &QXTreeBrowser::DeleteObject, [&](qint32 c, qint32 t, qint32 id, const QString& name, bool&) {
    raised << QStringLiteral("delete %1 %2 %3 %4").arg(c).arg(t).arg(id).arg(name);
  });
  QObject::connect(tree.get(), &QXTreeBrowser::NewObject,
                   [&](qint32 c, qint32 t, const QString&) { raised << QStringLiteral("new %1 %2").arg(c).arg(t); });

  // Nothing but the collection node is current yet.
  tree->selectIndex(tree->model()->rootIndex());
  const QModelIndex tasks = expandType(3, kTaskDefinition);
  const QModelIndex first = tree->model()->index(0, 0, tasks);
  const TreeBrowserModel::Node* n = tree->model()->node(first);
  // The expected texts are copied out of the node before any command runs, so they do not depend
  // on the node afterwards.
  const QString item = n->name + QStringLiteral("/3");
  const QString values = QStringLiteral("3 %1 %2").arg(kTaskDefinition).arg(n->ddId);
  struct Case {
    // withoutItem is also the enabled state expected on the collection node. Only Import has it
    // set: New is off there, and gets its type from the selected item or, as checked at the end,
    // from a type node.
    qint16 code;
    const char* text;
    bool withoutItem;
    QString expected;
  } cases[] = {
      {4, "New...", false, QStringLiteral("new 3 %1").arg(kTaskDefinition)},
      {6, "Delete", false, QStringLiteral("delete ") + values + u' ' + n->name},
      {13, "Copy", false, QStringLiteral("copy ") + values},
      {27, "Export XML...", false, QStringLiteral("xml ") + item + QStringLiteral(" off")},
      {33, "Matrix Viewer", false, QStringLiteral("matrix ") + item},
      {35, "Export or Publish...", false, QStringLiteral("publish ") + item},
      {38, "Import...", true, QStringLiteral("import")},
      {40, "Generate Property Set...", false, QStringLiteral("props ") + item},
  };
  for (const Case& c : cases) {
    qint16 code = c.code;
    EXPECT_TRUE(tree->IsMenuVisible(code)) << c.text;
    EXPECT_EQ(tree->GetMenuText(code), QString::fromLatin1(c.text));
    // The collection node is selected first and the item second, so the item is the current one
    // when the command runs.
    tree->selectIndex(tree->model()->rootIndex());
    EXPECT_EQ(tree->IsMenuEnabled(code), c.withoutItem) << c.text << " on the collection node";
    tree->selectIndex(first);
    EXPECT_TRUE(tree->IsMenuEnabled(code)) << c.text;
    // Cleared right before the command, so the list holds only what the command raises and not the
    // notifications of earlier cases.
    raised.clear();
    tree->RunCommand(code);
    EXPECT_EQ(raised, QStringList{c.expected}) << c.text;
  }
  // New on a type node makes an item of that type.
  tree->selectIndex(tasks);
  // An item is not needed for New: a type node is enough, and the notification carries the same
  // class and type as it does for an item of that type.
  qint16 newCode = 4;
  EXPECT_TRUE(tree->IsMenuEnabled(newCode));
  raised.clear();
  tree->RunCommand(newCode);
  EXPECT_EQ(raised, QStringList{QStringLiteral("new 3 %1").arg(kTaskDefinition)});
}

// Rename asks the new name and stores it; a name in use is refused in the store's words and
// the item keeps its name; a cancelled or unchanged name stores nothing.
TEST_F(TreeBrowserTest, RenameStoresTheNewNameOrTellsWhyNot) {
  qint16 coll = collectionWith(3, kTaskDefinition);
  tree->LoadTree(coll);
  const QModelIndex tasks = expandType(3, kTaskDefinition);
  ASSERT_GE(tree->model()->rowCount(tasks), 2);
  const TreeBrowserModel::Node* n = tree->model()->node(tree->model()->index(0, 0, tasks));
  const qint32 id = n->ddId;
  // Both names are copied here because a rename may change the node that n points to.
  const QString before = n->name;
  const QString other = tree->model()->node(tree->model()->index(1, 0, tasks))->name;
  qint16 rename = 21;
  EXPECT_EQ(tree->GetMenuText(rename), QStringLiteral("Rename..."));
  tree->selectIndex(tasks);
  EXPECT_FALSE(tree->IsMenuEnabled(rename)) << "a type node has no name of its own";

  struct Case {
    const char* what;
    bool confirm;
    QString typed;
    QString stored;  // the name afterwards
    bool refused;    // the user is told why
  } cases[] = {
      {"cancelled", false, QStringLiteral("Whatever"), before, false},
      {"blank", true, QStringLiteral("   "), before, false},
      {"a name in use", true, other, before, true},
      {"a new name", true, QStringLiteral("Renamed Task"), QStringLiteral("Renamed Task"), false},
  };
  // The cases work on one item in turn, and each finds the name the one before left. The one that
  // succeeds comes last because the others expect the first name to be still there.
  for (const Case& c : cases) {
    // Both services record over the whole process. Without the resets the counts below would
    // include the prompts and messages of earlier cases.
    qx::ui::PromptService::reset();
    qx::win::MessageBoxService::reset();
    // The row is looked up by id each time, since a rename can move the item in the name order.
    // itemIndex finds only items already read, which expandType has seen to.
    const QModelIndex row = tree->model()->itemIndex(id);
    ASSERT_TRUE(row.isValid()) << c.what;
    tree->selectIndex(row);
    ASSERT_TRUE(tree->IsMenuEnabled(rename)) << c.what;
    // The answer is queued before the command runs, because the prompt takes it while RunCommand
    // is still at work.
    if (c.confirm) qx::ui::PromptService::queueTyped(c.typed);
    else qx::ui::PromptService::queueCancel();
    tree->RunCommand(rename);
    // One prompt in every case: a blank or refused name does not make the command ask again.
    EXPECT_EQ(qx::ui::PromptService::recorded().size(), 1) << c.what;
    Item item;
    ASSERT_TRUE(store().read(id, &item));
    EXPECT_EQ(item.name, c.stored) << c.what;
    // Only the name in use brings a message. Cancelling and a blank name end quietly.
    EXPECT_EQ(qx::win::MessageBoxService::recorded().size(), c.refused ? 1 : 0) << c.what;
  }
  // The program heard of the renamed item as of a re-keyed one.
  EXPECT_TRUE(host_.members().contains(QStringLiteral("AdjustForRekeyedObject"))) << host_.members().join(u'|').toStdString();
}

TEST_F(TreeBrowserTest, SelectingAnItemRaisesFocusChangeWithItsClassTypeAndId) {
  qint16 coll = collectionWith(3, kTaskDefinition);
  tree->LoadTree(coll);
  QSignalSpy focus(tree.get(), &QXTreeBrowser::NodeFocusChange);
  const QModelIndex tasks = expandType(3, kTaskDefinition);
  const QModelIndex first = tree->model()->index(0, 0, tasks);
  tree->selectIndex(first);
  // Other selection changes may have raised the signal before, so the test looks at the last one
  // and not at the number of them.
  ASSERT_FALSE(focus.isEmpty());
  const TreeBrowserModel::Node* n = tree->model()->node(first);
  EXPECT_EQ(focus.last()[0].toInt(), 3);
  EXPECT_EQ(focus.last()[1].toInt(), kTaskDefinition);
  EXPECT_EQ(focus.last()[2].toInt(), n->ddId);
  // Deleting the item from outside drops it from the tree.
  qint32 key = n->ddId;
  // The id is copied first because ObjectDeleted drops the node, and n must not be used after
  // that.
  tree->ObjectDeleted(key);
  EXPECT_FALSE(tree->model()->itemIndex(key).isValid());
}

TEST_F(TreeBrowserTest, ManyItemsArriveAPageAtATime) {
  Error err;
  QList<ItemRecord> records;
  // That is 296 new items, besides those the sample has. The first page holds 256, so at least one
  // more has to be read.
  for (int i = 0; i < TreeBrowserModel::kPageSize + 40; ++i) {
    ItemRecord rec;
    // Padding to four digits, as in "Bulk 0007", makes the name order the same as the order of
    // creation.
    ASSERT_TRUE(store().prepareNew(3, kTaskDefinition, QStringLiteral("Bulk %1").arg(i, 4, 10, QLatin1Char('0')), &rec, &err));
    records << rec;
  }
  ASSERT_TRUE(store().saveAll(records, &err)) << err.message.toStdString();
  const int total = store().find(ItemFilter{3, kTaskDefinition, {}, 0}).size();
  qint16 coll = collectionWith(3, kTaskDefinition);
  tree->LoadTree(coll);
  const QModelIndex tasks = tree->model()->typeIndex(3, kTaskDefinition);
  EXPECT_TRUE(tree->model()->canFetchMore(tasks));
  // The model is asked directly, with no view to ask for more rows, so exactly one page is read
  // before the count is checked.
  tree->model()->fetchMore(tasks);
  EXPECT_EQ(tree->model()->rowCount(tasks), TreeBrowserModel::kPageSize);
  while (tree->model()->canFetchMore(tasks)) tree->model()->fetchMore(tasks);
  EXPECT_EQ(tree->model()->rowCount(tasks), total);
  // The right number of rows alone would not show an item read twice in place of another, so the
  // ids are counted as a set too.
  QSet<qint32> ids;
  for (int i = 0; i < total; ++i) ids << tree->model()->node(tree->model()->index(i, 0, tasks))->ddId;
  EXPECT_EQ(ids.size(), total);  // no item twice across the pages
}

// Thousands of items under the tree's last type: End reaches the last of them, and Page Down
// goes on a page at a time through rows not read yet, as the wheel does.
TEST_F(TreeBrowserTest, EndAndPageDownReachRowsNotReadYet) {
  const auto all = EngineState::instance().encyclopedia()->collections();
  qint16 coll = collectionWith(3, kTaskDefinition);
  ASSERT_GE(coll, 0);
  // The last member is taken so that no other type's rows lie below these items, and the last item
  // is the last row of the whole tree.
  const qint32 itemClass = all[coll].members.last().itemClass, type = all[coll].members.last().type;
  Error err;
  QList<ItemRecord> records;
  // Enough for several pages: the first reads 256, the next 768 for 1024 in all, the next 3072 for
  // 4096, and the rest comes with a fourth.
  for (int i = 0; i < 5000; ++i) {
    ItemRecord rec;
    ASSERT_TRUE(store().prepareNew(itemClass, type, QStringLiteral("Bulk %1").arg(i, 4, 10, QLatin1Char('0')), &rec, &err));
    records << rec;
  }
  ASSERT_TRUE(store().saveAll(records, &err)) << err.message.toStdString();
  const int total = int(store().find(ItemFilter{itemClass, type, {}, 0}).size());
  ASSERT_GE(total, 5000);

  tree->resize(300, 400);
  tree->show();
  // Row heights and the visible area decide what is read and how far a key moves, so the window
  // has to be on screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
  tree->LoadTree(coll);
  QTreeView* view = tree->view();
  TreeBrowserModel* model = tree->model();
  const QModelIndex bulk = model->typeIndex(itemClass, type);
  ASSERT_TRUE(bulk.isValid());
  view->expand(bulk);
  QApplication::processEvents();
  // If everything were read already, the keys below would cross no border and the test would prove
  // nothing.
  ASSERT_LT(model->rowCount(bulk), total) << "the first pages hold every row already";
  // Puts the current row on the first item and gives the view the focus, so a key press starts
  // from a known place.
  const auto start = [&] {
    view->setCurrentIndex(model->index(0, 0, bulk));
    view->setFocus();
    QApplication::processEvents();
  };

  start();
  QTest::keyClick(view, Qt::Key_End);
  QApplication::processEvents();
  // End has to read all remaining pages before it moves. Otherwise it would stop at the last row
  // read so far.
  EXPECT_EQ(model->rowCount(bulk), total);
  EXPECT_EQ(view->currentIndex(), model->index(total - 1, 0, bulk)) << "End stopped at row " << view->currentIndex().row();

  tree->LoadTree(coll);  // read afresh: only the first pages again
  // The index from the first load is not used again: loading rebuilds the tree, so the type is
  // looked up anew.
  const QModelIndex again = model->typeIndex(itemClass, type);
  view->expand(again);
  QApplication::processEvents();
  view->setCurrentIndex(model->index(0, 0, again));
  view->setFocus();
  // The number of whole rows that fit in the view. A page of more than two rows keeps the distance
  // checked below, a page less one row, a real move.
  const int page = view->viewport()->height() / view->visualRect(view->currentIndex()).height();
  ASSERT_GT(page, 2);
  int presses = 0, previous = -1;
  // Ends when a press no longer moves the current row. The limit stops a run that creeps along:
  // with 5000 rows and 20 to a page about 250 presses are needed, and 510 are allowed.
  while (view->currentIndex().row() != previous && presses < 2 * total / page + 10) {
    previous = view->currentIndex().row();
    // Taken before the press, which may read more rows. With 256 rows read, a page of 20 and the
    // current row at 240, the target 260 lies past row 255, so the press must reach at least row
    // 259. Presses that stay among the rows read, or would run to the end of the list, are not
    // checked.
    const int loaded = model->rowCount(again);
    QTest::keyClick(view, Qt::Key_PageDown);
    ++presses;
    // Each press moves a whole page, also across the border of the rows read so far.
    if (previous + page < total - 1 && previous + page >= loaded - 1)
      EXPECT_GE(view->currentIndex().row(), previous + page - 1) << "Page Down stopped at the rows read so far";
  }
  EXPECT_EQ(view->currentIndex(), model->index(total - 1, 0, again)) << "Page Down stopped at row " << view->currentIndex().row();
}

TEST_F(TreeBrowserTest, NotificationsOfKeysOpenDeleteAndShowNode) {
  qint16 coll = collectionWith(3, kTaskDefinition);
  // A node the host refuses through the show-node notification stays out of the tree.
  QString hidden;
  QObject::connect(tree.get(), &QXTreeBrowser::NodeShowing,
                   [&](qint32, qint32, qint32, const QString& name, const QString&, qint32, qint32& ret) {
                     // Refuses only the first item offered, by setting ret to 1, and remembers its
                     // name. For later items ret stays as it came, so they are shown. The handler
                     // is connected before LoadTree because items are asked about as they are
                     // read.
                     if (hidden.isEmpty()) {
                       hidden = name;
                       ret = 1;
                     }
                   });
  tree->resize(300, 400);
  tree->show();
  tree->LoadTree(coll);
  const QModelIndex tasks = expandType(3, kTaskDefinition);
  // An empty name would mean the notification never came, and the loop below would then pass
  // without testing anything.
  ASSERT_FALSE(hidden.isEmpty());
  for (int i = 0; i < tree->model()->rowCount(tasks); ++i)
    EXPECT_NE(tree->model()->index(i, 0, tasks).data().toString(), hidden);

  // Notifications with arguments by reference are counted by a direct handler.
  int open = 0, del = 0, keys = 0;
  QObject::connect(tree.get(), &QXTreeBrowser::OpenObject, [&](qint32, qint32, qint32, bool&, bool) { ++open; });
  QObject::connect(tree.get(), &QXTreeBrowser::DeleteObject,
                   [&](qint32, qint32, qint32, const QString&, bool& cancel) {
                     ++del;
                     // Cancelling keeps the item in place, as this test only counts the request.
                     cancel = true;
                   });
  QObject::connect(tree.get(), &QXTreeBrowser::TreeKeyUp, [&](qint16&, qint16&) { ++keys; });
  tree->selectIndex(tree->model()->index(0, 0, tasks));
  tree->view()->setFocus();
  // A key click is a press and a release. The two clicks therefore give at least two key-up
  // notifications, one open and one delete.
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
  // The type node is passed along on purpose: it is left out of the text, and the count stays 002.
  // The caller owns the returned data, hence the unique_ptr.
  std::unique_ptr<QMimeData> mime(tree->model()->mimeData({a, b, tasks}));
  ASSERT_TRUE(mime);
  const qint32 format = qx::win::RegisterClipboardFormat("QXCFObjects");
  const QByteArray bytes = qx::win::DataObject(mime.get()).GetData(format).toByteArray();
  // The clipboard bytes are UTF-16, two to a character, so the length is halved.
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
  // Per item the id is padded to ten digits, the class to two and the type to four, so id 4711 of
  // class 3 and type 11 reads ";0000004711,03,0011".
  const QString expected = QStringLiteral("002;%1,03,0011;%2,03,0011")
                               .arg(tree->model()->node(a)->ddId, 10, 10, QLatin1Char('0'))
                               .arg(tree->model()->node(b)->ddId, 10, 10, QLatin1Char('0'));
  // The data ends with a null character, which is part of its length and so of the comparison.
  EXPECT_EQ(text, expected + QChar(0));
  EXPECT_EQ(tree->model()->mimeData({tasks}), nullptr);  // a type node is not dragged
}

// A single item keeps the semicolon after the count, while two or more are joined by commas
// throughout. The count is made from the entries found, so "003" with one entry becomes "001". A
// count of zero or one that is no number gives an empty list.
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
  // Creating a diagram asks the host for a window. The answer builds the view inside the test's
  // own window, hands its handle back through the first argument and returns 0.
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
  // Set only inside the host's answer, so a null here means that no window was asked for.
  ASSERT_TRUE(view);
  qint16 coll = collectionWith(3, kTaskDefinition);
  tree->LoadTree(coll);
  const QModelIndex tasks = expandType(3, kTaskDefinition);
  const TreeBrowserModel::Node* task = tree->model()->node(tree->model()->index(0, 0, tasks));
  std::unique_ptr<QMimeData> mime(tree->model()->mimeData({tree->model()->index(0, 0, tasks)}));
  ASSERT_TRUE(mime);

  const QPoint at = view->viewport()->rect().center();
  // The events go to the viewport, since a scroll area gets its drag events there. They are sent
  // by hand, the enter before the drop as in a real drag, and the mime data stays with the test.
  QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &drop);
  ASSERT_NE(view->statusMessage(), "The items could not be dropped.");
  // Asks the store and not the view, so the symbol has to exist as a stored item related to the
  // definition.
  const auto depicting = store().related(kRelDefines, task->ddId);
  bool onDiagram = false;
  for (qint32 symbol : depicting) {
    Item item;
    ASSERT_TRUE(store().read(symbol, &item));
    // The definition may be related to items of other types as well, so one task symbol among them
    // is enough.
    onDiagram |= item.type == kTaskSymbol;
  }
  EXPECT_TRUE(onDiagram);
}

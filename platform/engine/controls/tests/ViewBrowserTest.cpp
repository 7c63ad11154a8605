// The view-browser tree control over a fresh copy of the sample encyclopedia: the view folders
// with the views they name and the browser collections, a definition expanding to the items its
// relational properties name, and the events a user's actions raise, with the context menu made
// from the host's answers.
#include "platform/engine/controls/QXViewBrowser.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineHost.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "testsupport/SampleEncyclopedia.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QMenu>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace qx::engine;

namespace {

// The event tests write 1047 out as digits in the texts they expect, so a change to kViewType has
// to be made there too.
constexpr qint32 kViewType = 1047, kViewFolderType = 1048;

// Stands in for the host on both sides of the event interface. Events that report something append
// one line, the event's name and then its arguments, so a test can compare the order and content
// of what was raised. Events that ask something answer through their reference parameters from the
// fields a test has set, and log nothing.
struct Events : ViewBrowserEvents {
  QStringList log;
  QSet<qint16> hidden, disabled;
  qint32 hideNode = 0;
  void FocusChange(qint32 c, qint32 t, qint32 id) override {
    log << QStringLiteral("FocusChange %1 %2 %3").arg(c).arg(t).arg(id);
  }
  void ClearNotice1() override { log << QStringLiteral("ClearNotice1"); }
  void ClearNotice2() override { log << QStringLiteral("ClearNotice2"); }
  void ObjectDeleted() override { log << QStringLiteral("ObjectDeleted"); }
  void OpenObject(qint32 c, qint32 t, qint32 id, bool&, qint32) override {
    log << QStringLiteral("OpenObject %1 %2 %3").arg(c).arg(t).arg(id);
  }
  // Only the number of items handed over is logged, so "Exportxml 1" shows that one selected item
  // reached the host but not which one. The other events that take a list of items do the same.
  void Exportxml(const Items& items, bool&, qint32) override {
    log << QStringLiteral("Exportxml %1").arg(qx::com::get(items, "Count").toInt());
  }
  void ExportCSV(const Items& items, bool&) override {
    log << QStringLiteral("ExportCSV %1").arg(qx::com::get(items, "Count").toInt());
  }
  void PublishAssets(const Items& items, bool&) override {
    log << QStringLiteral("PublishAssets %1").arg(qx::com::get(items, "Count").toInt());
  }
  void PublishAssets2(const Items& items, bool&) override {
    log << QStringLiteral("PublishAssets2 %1").arg(qx::com::get(items, "Count").toInt());
  }
  void ImportAssets() override { log << QStringLiteral("ImportAssets"); }
  void ImportAssets2() override { log << QStringLiteral("ImportAssets2"); }
  void RunMacro(const Items& items, bool&) override {
    log << QStringLiteral("RunMacro %1").arg(qx::com::get(items, "Count").toInt());
  }
  void CreateDefinition1047(qint32 parent) override { log << QStringLiteral("CreateDefinition1047 %1").arg(parent); }
  // The answer is written only for the matching id; for any other item ret keeps the value the
  // caller put in it.
  void ShowNode(qint32 id, qint32, qint32, const QString&, const QString&, qint32, qint32& ret) override {
    if (id == hideNode) ret = 1;
  }
  QStringList recent;      // the recent links the host lists
  QString addInEntry;      // the name an add-in gives its entry
  // Each text becomes one Add call on the list object the control passes in. With recent empty the
  // list is left as it came, which is the case where the menu has no submenu.
  void GetRecentLinks(qx::com::ObjectRef& list) override {
    for (const QString& t : recent) qx::com::call(list, "Add", {t, QStringLiteral("AM"), QString()});
  }
  void LinkFromRecent(const qx::com::ObjectRef& items, qint32 index) override {
    log << QStringLiteral("LinkFromRecent %1 %2").arg(qx::com::get(items, "Count").toInt()).arg(index);
  }
  // Returning early leaves the id and the name as the caller set them, so no entry is named.
  // Otherwise 77 is the id that must come back through UserMenuItem when the entry is triggered.
  void InsertMenuItem(const Items&, qint32& menuId, QString& name, qint32&) override {
    if (addInEntry.isEmpty()) return;
    menuId = 77;
    name = addInEntry;
  }
  void UserMenuItem(const Items& items, qint32 menuId) override {
    log << QStringLiteral("UserMenuItem %1 %2").arg(qx::com::get(items, "Count").toInt()).arg(menuId);
  }
  void LinkHoverForItem(qint32 id, qint32, qint32) override { log << QStringLiteral("LinkHoverForItem %1").arg(id); }
  // Both answers are written on every call, so the value passed in does not matter. With the two
  // sets empty every command is visible and enabled.
  void MenuVisible(qint16 c, bool& v) override { v = !hidden.contains(c); }
  void MenuEnabled(qint16 c, bool& e) override { e = !disabled.contains(c); }
};

// Gives each test its own sample copy holding two views and one folder that names them, with the
// control already initialised. Tests can therefore delete and add definitions without affecting
// one another.
class ViewBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineState::instance().setHost(&host_);
    // A fatal failure here ends SetUp and Google Test skips the test body, but TearDown still
    // runs.
    ASSERT_TRUE(qx::test::openSampleCopy("SampleViews.qxe"));
    view1 = newDefinition(kViewType, "Orders View", {});
    view2 = newDefinition(kViewType, "Stock View", {});
    // The unknown name stands between the two real ones, so skipping it must also close the gap:
    // Stock View is expected at row 1, not row 2.
    folder = newDefinition(kViewFolderType, "Sales Views", {{"Views", "Orders View, No Such View, Stock View"}});
    ctl = qx::com::createObject<QXViewBrowser>(QStringLiteral("QXViewBrowser.uctViewBrowser"));
    // The listener is connected before InitBrowser, so anything raised while the tree is first
    // built would be in the log too.
    ctl->setEvents(&events);
    ctl->controlWidget()->resize(300, 400);
    ctl->InitBrowser();
  }
  void TearDown() override {
    // The control is released first, while the encyclopedia it shows is still open; only then is
    // the engine reset.
    ctl.reset();
    EngineState::instance().reset();
  }
  // Saves a definition straight to the store, without telling the control, and returns its id. The
  // checks are EXPECT because the ASSERT macros need a function returning void, so after a failure
  // the caller still gets an id and carries on.
  qint32 newDefinition(qint32 type, const char* name, const QList<std::pair<const char*, const char*>>& props) {
    ModelStore& store = EngineState::instance().encyclopedia()->store();
    ItemRecord rec;
    Error err;
    EXPECT_TRUE(store.prepareNew(3, type, QString::fromLatin1(name), &rec, &err)) << err.message.toStdString();
    for (const auto& [k, v] : props) rec.properties.set(QString::fromLatin1(k), QString::fromLatin1(v));
    EXPECT_TRUE(store.save(rec, &err)) << err.message.toStdString();
    return rec.item.ddId;
  }
  // The children of a row after the view asked for them, as "name" texts.
  QStringList childNames(const QModelIndex& at) {
    // Fetching repeats until the model has no more to give, so the names are complete and in row
    // order. The rows stay loaded afterwards, and several tests call this for that effect alone
    // and drop the result.
    TreeBrowserModel* m = ctl->model();
    while (m->canFetchMore(at)) m->fetchMore(at);
    QStringList out;
    for (int r = 0; r < m->rowCount(at); ++r) out << m->node(m->index(r, 0, at))->name;
    return out;
  }
  // The folders' row is read first so that the folder is in the model when itemIndex looks it up.
  // Call this again after a refresh rather than keeping the index, since a QModelIndex is not
  // meant to outlive changes to its model.
  QModelIndex folderRow() {
    TreeBrowserModel* m = ctl->model();
    const QModelIndex folders = m->index(0, 0);
    childNames(folders);
    return m->itemIndex(folder);
  }

  RecordingEngineHost host_;
  // Declared before ctl and therefore destroyed after it, so the control does not outlive its
  // listener.
  Events events;
  qx::com::Ptr<QXViewBrowser> ctl;
  qint32 view1 = 0, view2 = 0, folder = 0;
};

TEST_F(ViewBrowserTest, TopRowsAreTheViewFoldersThenEveryCollection) {
  TreeBrowserModel* m = ctl->model();
  const auto collections = EngineState::instance().encyclopedia()->collections();
  ASSERT_EQ(m->rowCount(), 1 + collections.size());
  const auto* first = m->node(m->index(0, 0));
  EXPECT_EQ(first->kind, TreeBrowserModel::Type);
  EXPECT_EQ(first->type, kViewFolderType);
  EXPECT_FALSE(m->parent(m->index(0, 0)).isValid());
  // The folders' row takes row 0, so collection i is expected at row i + 1.
  for (int i = 0; i < collections.size(); ++i)
    EXPECT_EQ(m->node(m->index(i + 1, 0))->name, collections[i].longName);
  EXPECT_EQ(childNames(m->index(0, 0)), QStringList{QStringLiteral("Sales Views")});
}

TEST_F(ViewBrowserTest, AFolderExpandsToTheViewsItNamesAndSkipsUnknownNames) {
  const QModelIndex at = folderRow();
  ASSERT_TRUE(at.isValid());
  EXPECT_TRUE(ctl->model()->hasChildren(at));  // before anything is read
  EXPECT_EQ(childNames(at), (QStringList{QStringLiteral("Orders View"), QStringLiteral("Stock View")}));
  const auto* v = ctl->model()->node(ctl->model()->index(1, 0, at));
  EXPECT_EQ(v->ddId, view2);
  EXPECT_EQ(v->type, kViewType);
  // A view names nothing: it has no rows once read.
  const QModelIndex viewRow = ctl->model()->index(0, 0, at);
  EXPECT_TRUE(childNames(viewRow).isEmpty());
  EXPECT_FALSE(ctl->model()->hasChildren(viewRow));
}

TEST_F(ViewBrowserTest, SelectingAndOpeningRaiseTheirEvents) {
  const QModelIndex at = folderRow();
  childNames(at);
  ctl->select(ctl->model()->index(0, 0, at));
  ctl->openSelected();
  ctl->select(ctl->model()->index(0, 0));  // the folders' type row: no item
  // The log is compared whole and was never cleared, so this also shows that building the tree and
  // reading the folder's rows raise no logged event.
  EXPECT_EQ(events.log, (QStringList{QStringLiteral("FocusChange 3 1047 %1").arg(view1),
                                     QStringLiteral("OpenObject 3 1047 %1").arg(view1),
                                     QStringLiteral("ClearNotice1")}));
}

// The panes hear what the tree shows: one item, several selected items (Ctrl+click), or the
// selected item deleted since (found on the refresh that follows a deletion); a refresh that
// finds the item still there raises no deletion.
TEST_F(ViewBrowserTest, SeveralSelectedItemsAndADeletedItemRaiseTheirNotices) {
  const QModelIndex at = folderRow();
  ctl->view()->expand(ctl->model()->index(0, 0));
  ctl->view()->expand(at);
  childNames(at);
  ctl->controlWidget()->show();
  QApplication::processEvents();
  QTreeView* view = ctl->view();
  const QModelIndex first = ctl->model()->index(0, 0, at), second = ctl->model()->index(1, 0, at);
  view->setCurrentIndex(first);
  events.log.clear();
  // Select without a clearing flag adds the second row to the selection and makes it current, as
  // Ctrl+click does; setCurrentIndex on the view would have replaced the first row.
  view->selectionModel()->setCurrentIndex(second, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ASSERT_EQ(view->selectionModel()->selectedRows().size(), 2);
  // Stops the test before last() is called on an empty list, which Qt does not allow.
  ASSERT_FALSE(events.log.isEmpty());
  EXPECT_EQ(events.log.last(), QStringLiteral("ClearNotice2"));

  // The cases share one encyclopedia and run in order, so the deletion has to come last: the first
  // case needs view2 to exist.
  struct Case {
    const char* what;
    bool deleteIt;
    QString last;  // the last event of the refresh
  } cases[] = {
      {"still there", false, QStringLiteral("FocusChange 3 1047 %1").arg(view2)},
      {"deleted", true, QStringLiteral("ObjectDeleted")},
  };
  for (const Case& c : cases) {
    // Brings the selection back to a single item, and looks the row up by id because the refresh
    // of the previous case may have changed the indexes.
    view->setCurrentIndex(ctl->model()->itemIndex(view2));
    if (c.deleteIt) {
      Error err;
      EngineState& engine = EngineState::instance();
      // Deletion works on the handle of an opened definition, not on its id, and a handle must be
      // above 0 to be usable.
      const qint32 h = engine.openDefinition(view2, true, &err);
      ASSERT_GT(h, 0) << err.message.toStdString();
      ASSERT_TRUE(engine.deleteDefinitionDeep(h, &err)) << err.message.toStdString();
    }
    // Cleared after the selection and the deletion, so what follows comes from the refresh alone.
    events.log.clear();
    ctl->RefreshBrowser();
    EXPECT_EQ(events.log.count(QStringLiteral("ObjectDeleted")), c.deleteIt ? 1 : 0) << c.what;
    ASSERT_FALSE(events.log.isEmpty()) << c.what;
    EXPECT_EQ(events.log.last(), c.last) << c.what << ": " << events.log.join(u',').toStdString();
  }
}

TEST_F(ViewBrowserTest, TheContextMenuFollowsTheHostsAnswers) {
  ctl->select(folderRow());
  events.hidden = {28};
  events.disabled = {36};
  std::unique_ptr<QMenu> menu(ctl->buildContextMenu());
  ASSERT_TRUE(menu);
  // Actions are keyed by the command number they carry in data(). A hidden command is missing from
  // the map, while a disabled one is present with the value false, which is why 36 is checked for
  // presence first.
  QMap<qint32, bool> shown;
  for (QAction* a : menu->actions()) shown.insert(a->data().toInt(), a->isEnabled());
  EXPECT_FALSE(shown.contains(28));
  ASSERT_TRUE(shown.contains(36));
  EXPECT_FALSE(shown.value(36));
  EXPECT_TRUE(shown.value(0));
  // New view under the selected folder; export hands the selected items over.
  events.log.clear();
  ctl->runCommand(14);
  // Command 28 is still hidden here and yet raises its event: the host's answer shapes the menu,
  // not what runCommand accepts.
  ctl->runCommand(28);
  EXPECT_EQ(events.log, (QStringList{QStringLiteral("CreateDefinition1047 %1").arg(folder),
                                     QStringLiteral("Exportxml 1")}));
}

TEST_F(ViewBrowserTest, SelectionCommandsTakeEveryItemSelectedAndARefreshKeepsThem) {
  const QModelIndex at = folderRow();
  ctl->view()->expand(ctl->model()->index(0, 0));
  ctl->view()->expand(at);
  childNames(at);
  QItemSelectionModel* selection = ctl->view()->selectionModel();
  ctl->select(ctl->model()->index(0, 0, at));
  selection->select(ctl->model()->index(1, 0, at), QItemSelectionModel::Select);
  std::unique_ptr<QMenu> menu(ctl->buildContextMenu());
  ASSERT_TRUE(menu);
  QStringList captions;
  for (QAction* a : menu->actions()) captions << a->text();
  EXPECT_TRUE(captions.contains("Export CSV")) << captions.join(", ").toStdString();
  EXPECT_TRUE(captions.contains("Run Macro")) << captions.join(", ").toStdString();
  events.log.clear();
  // Actions are triggered in menu order, so the expected log also fixes Run Macro above Export
  // CSV. The 2 in each line is the number of selected items.
  for (QAction* a : menu->actions())
    if (a->text() == u"Export CSV" || a->text() == u"Run Macro") a->trigger();
  EXPECT_EQ(events.log, (QStringList{"RunMacro 2", "ExportCSV 2"}));
  ctl->RefreshBrowser();
  // The selection model was fetched before the refresh, so this relies on the view keeping the
  // same one as well as on both rows being selected again.
  EXPECT_EQ(selection->selectedRows().size(), 2);
}

// The export and import entries of the pop-up: the exports on the selected items (offered on an
// item only), the imports anywhere.
TEST_F(ViewBrowserTest, ExportAndImportEntriesRaiseTheirEvents) {
  struct Case {
    const char* caption;
    const char* event;
    bool onItemOnly;
  };
  const Case cases[] = {
      {"Export or Publish...", "PublishAssets 1", true},
      {"Export BPMN...", "PublishAssets2 1", true},
      {"Import...", "ImportAssets", false},
      {"Import BPMN...", "ImportAssets2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    // Every entry is tried on the folder and on the folders' type row, which holds no item. An
    // item-only entry must be absent on the latter; the imports must be there and work in both
    // places.
    for (bool onItem : {true, false}) {
      ctl->select(onItem ? folderRow() : ctl->model()->index(0, 0));
      std::unique_ptr<QMenu> menu(ctl->buildContextMenu());
      ASSERT_TRUE(menu);
      QAction* entry = nullptr;
      for (QAction* a : menu->actions())
        if (a->text() == QLatin1String(c.caption)) entry = a;
      if (!onItem && c.onItemOnly) {
        EXPECT_EQ(entry, nullptr);
        continue;
      }
      ASSERT_NE(entry, nullptr);
      // The selection made above raises events of its own, which must not count as the entry's.
      events.log.clear();
      entry->trigger();
      EXPECT_EQ(events.log, QStringList{QLatin1String(c.event)});
    }
  }
}

// The recent-links submenu lists what the host lists (and is absent with nothing to list); an add-in's
// entry is there only when the add-in names one; a hover over an item asks for its links.
TEST_F(ViewBrowserTest, RecentLinksAddInEntriesAndHoversRaiseTheirEvents) {
  // Looks only at the direct actions of the given menu, so an entry of a submenu is found by
  // passing that submenu.
  auto entry = [](QMenu* menu, const QString& text) -> QAction* {
    for (QAction* a : menu->actions())
      if (a->text() == text) return a;
    return nullptr;
  };
  ctl->select(folderRow());
  std::unique_ptr<QMenu> plain(ctl->buildContextMenu());
  ASSERT_TRUE(plain);
  EXPECT_EQ(entry(plain.get(), QStringLiteral("Link to Recent")), nullptr);
  EXPECT_EQ(entry(plain.get(), QStringLiteral("Sign Off")), nullptr);

  events.recent = {QStringLiteral("First link"), QStringLiteral("Second link")};
  events.addInEntry = QStringLiteral("Sign Off");
  // The host is asked while a menu is being built, so the new answers need a second menu; the
  // first one keeps what it was built with.
  std::unique_ptr<QMenu> menu(ctl->buildContextMenu());
  QAction* recent = entry(menu.get(), QStringLiteral("Link to Recent"));
  ASSERT_TRUE(recent && recent->menu());
  QAction* second = entry(recent->menu(), QStringLiteral("Second link"));
  ASSERT_TRUE(second);
  events.log.clear();
  second->trigger();
  // The first 1 counts the selected items, the second is the link's position counted from zero:
  // "Second link" has index 1.
  EXPECT_EQ(events.log, QStringList{QStringLiteral("LinkFromRecent 1 1")});

  QAction* addIn = entry(menu.get(), QStringLiteral("Sign Off"));
  ASSERT_TRUE(addIn);
  events.log.clear();
  addIn->trigger();
  EXPECT_EQ(events.log, QStringList{QStringLiteral("UserMenuItem 1 77")});

  events.log.clear();
  // The parent must be open and the widget laid out before visualRect can give a usable rectangle
  // for the folder's row.
  ctl->view()->expand(ctl->model()->parent(folderRow()));
  ctl->controlWidget()->show();
  QApplication::processEvents();
  const QRect at = ctl->view()->visualRect(folderRow());
  ASSERT_TRUE(at.isValid());
  // The tooltip event goes to the viewport because visualRect is in viewport coordinates; the
  // global position is derived from the same point.
  QHelpEvent hover(QEvent::ToolTip, at.center(), ctl->view()->viewport()->mapToGlobal(at.center()));
  QApplication::sendEvent(ctl->view()->viewport(), &hover);
  EXPECT_EQ(events.log, QStringList{QStringLiteral("LinkHoverForItem %1").arg(folder)});
}

TEST_F(ViewBrowserTest, NodeEventsMayKeepAnItemOut) {
  events.hideNode = view1;
  // Switched on before the folder's rows are first read, since that reading is when the host can
  // keep a node out.
  ctl->setShowNodeEvents(true);
  EXPECT_EQ(childNames(folderRow()), QStringList{QStringLiteral("Stock View")});
}

TEST_F(ViewBrowserTest, ARefreshShowsNewDefinitionsAndKeepsOpenRowsOpen) {
  const QModelIndex folders = ctl->model()->index(0, 0);
  ctl->view()->expand(folders);
  childNames(folders);
  const QModelIndex at = ctl->model()->itemIndex(folder);
  ctl->view()->expand(at);
  childNames(at);
  ctl->select(ctl->model()->index(1, 0, at));
  newDefinition(kViewFolderType, "Archive Views", {});
  ctl->RefreshBrowser();
  const QModelIndex again = ctl->model()->index(0, 0);
  EXPECT_TRUE(ctl->view()->isExpanded(again));
  // Archive Views was created last but is listed first, so Sales Views moves from row 0 to row 1.
  // The checks below therefore show that the open state and the current item follow the
  // definition, not the row number.
  EXPECT_EQ(childNames(again), (QStringList{QStringLiteral("Archive Views"), QStringLiteral("Sales Views")}));
  const QModelIndex folderAgain = ctl->model()->itemIndex(folder);
  EXPECT_TRUE(ctl->view()->isExpanded(folderAgain));
  EXPECT_EQ(ctl->model()->node(ctl->view()->currentIndex())->ddId, view2);
}

}  // namespace

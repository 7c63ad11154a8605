// The view-browser menu control over a fresh copy of the sample encyclopedia: the reverse
// references of a definition as a tree (levels read on expansion) and as a grid, its commands
// and events, and the list of creatable types in menu mode.
#include "platform/engine/controls/QXMenuCtrl.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineHost.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "testsupport/SampleEncyclopedia.h"
#include "testsupport/TestEnvironment.h"

#include <QFile>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace qx::engine;

namespace {

constexpr qint32 kTaskDefinition = 11;

// Keeps the events as lines of text in the order they arrive, so a test can compare order and
// arguments together. The events not overridden here leave no trace in the log.
struct Events : MenuCtrlEvents {
  QStringList log;
  void OpenObject(qint32 c, qint32 t, qint32 id, bool&, qint32) override {
    log << QStringLiteral("OpenObject %1 %2 %3").arg(c).arg(t).arg(id);
  }
  void SelectionChange(qint32 c, qint32 t, qint32 id) override {
    log << QStringLiteral("SelectionChange %1 %2 %3").arg(c).arg(t).arg(id);
  }
  void NewPaneRequest(qint32, qint32, qint32 id, const QString& caption, qint32, qint32) override {
    log << QStringLiteral("NewPaneRequest %1 %2").arg(id).arg(caption);
  }
  void EnableOK(bool enable) override { log << QStringLiteral("EnableOK %1").arg(enable); }
  void CloseContainer(bool accept) override { log << QStringLiteral("CloseContainer %1").arg(accept); }
};

class MenuCtrlTest : public ::testing::Test {
 protected:
  // The host is set before the encyclopedia opens, so host_ is in place for calls made while
  // opening.
  void SetUp() override {
    EngineState::instance().setHost(&host_);
    ASSERT_TRUE(qx::test::openSampleCopy("SampleMenuCtrl.qxe"));
    Error err;
    ctl = qx::com::createObject<QXMenuCtrl>(QStringLiteral("QXViewBrowser.uctMenuCtrl"));
    ctl->setEvents(&events);
    // Three new definitions: two of them refer to the first.
    QList<ItemRecord> records;
    for (const char* name : {"Target", "First", "Second"}) {
      ItemRecord rec;
      ASSERT_TRUE(store().prepareNew(3, kTaskDefinition, QString::fromLatin1(name), &rec, &err));
      records << rec;
    }
    // The list keeps the order of the names, so positions 0, 1 and 2 are target, first and second.
    ASSERT_TRUE(store().saveAll(records, &err));
    target = records[0].item.ddId;
    first = records[1].item.ddId;
    second = records[2].item.ddId;
    // The item named first in addRelation refers to the one named last. Target thus has two
    // referrers and first has none. The third relation closes a loop, target to second and back,
    // which a tree could follow without end if it read its levels ahead.
    ASSERT_TRUE(store().addRelation(kRelDefinedBy, first, target));
    ASSERT_TRUE(store().addRelation(kRelDefinedBy, second, target));
    ASSERT_TRUE(store().addRelation(kRelDefinedBy, target, second));  // target refers to second
  }
  void TearDown() override {
    // The control goes while the encyclopedia and the events object it was given still exist.
    ctl.reset();
    EngineState::instance().reset();
  }
  ModelStore& store() { return EngineState::instance().encyclopedia()->store(); }

  RecordingEngineHost host_;
  Events events;
  qx::com::Ptr<QXMenuCtrl> ctl;
  qint32 target = 0, first = 0, second = 0;
};

TEST_F(MenuCtrlTest, TreeListsTheReferringItemsAndReadsLevelsOnExpansion) {
  qint32 id = target;
  ASSERT_EQ(ctl->BuildReverseTree(id), 2);
  QTreeWidget* tree = ctl->tree();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QList<qint32> ids;
  for (int i = 0; i < 2; ++i) ids << tree->topLevelItem(i)->data(0, Qt::UserRole + 1).toInt();
  EXPECT_EQ(ids, (QList<qint32>{first, second}));
  // second is referred to by target: its level appears when it is expanded.
  QTreeWidgetItem* secondItem = tree->topLevelItem(1);
  EXPECT_EQ(secondItem->childCount(), 0);
  // No events are processed before the next check, so the level has to be read during the
  // expansion itself.
  secondItem->setExpanded(true);
  ASSERT_EQ(secondItem->childCount(), 1);
  EXPECT_EQ(secondItem->child(0)->data(0, Qt::UserRole + 1).toInt(), target);
}

TEST_F(MenuCtrlTest, CountsAndStatuses) {
  // An item nobody refers to gives 0, while an id with no item behind it gives a negative result,
  // so callers can tell the two apart.
  qint32 nobody = first;
  EXPECT_EQ(ctl->BuildReverseTree(nobody), 0);
  qint32 missing = 999999;
  EXPECT_LT(ctl->BuildReverseGrid(missing), 0);
  // No count can be -7, so reading 2 afterwards shows that the call wrote it. The return value is
  // a status here, with 0 for success, not the number of referrers.
  qint32 id = target, count = -7;
  bool tree = false;
  EXPECT_EQ(ctl->InitializeReverseTree(id, count, tree), 0);
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(ctl->treeShown());
  qint32 none = 0;
  EXPECT_NE(ctl->InitializeReverseTree(none, count, tree), 0);
}

TEST_F(MenuCtrlTest, GridRowsSortAndOpen) {
  qint32 id = target;
  ASSERT_EQ(ctl->BuildReverseGrid(id), 2);
  QTableWidget* grid = ctl->grid();
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(grid->columnCount(), 3);
  EXPECT_FALSE(grid->item(0, 1)->text().isEmpty()) << "the type column names the type";
  EXPECT_EQ(ctl->command53Available(), 0);
  ctl->ExecuteCommand(52);
  EXPECT_NE(ctl->command53Available(), 0);
  ctl->ExecuteCommand(53);
  EXPECT_EQ(ctl->command53Available(), 0);

  ASSERT_TRUE(ctl->selectRow(0));
  EXPECT_TRUE(ctl->IsCommandEnabled(0));
  // Selecting the row may log a SelectionChange. Clearing the log here leaves just the two lines
  // of the commands below.
  events.log.clear();
  ctl->openSelected();
  ctl->ExecuteCommand(1);
  ASSERT_EQ(events.log.size(), 2);
  EXPECT_TRUE(events.log[0].startsWith(QStringLiteral("OpenObject 3 ")));
  EXPECT_TRUE(events.log[0].endsWith(QString::number(first)));
  EXPECT_TRUE(events.log[1].startsWith(QStringLiteral("NewPaneRequest %1").arg(first)));
}

TEST_F(MenuCtrlTest, MenuModeListsNewableDiagramTypes) {
  ctl->setMenuMode(1);
  QString text;
  qint32 request = 1, second_ = 0, third = 0;
  ASSERT_TRUE(ctl->SetMenuData(text, request, second_, third));
  QListWidget* list = ctl->menuList();
  const Metamodel& mm = EngineState::instance().encyclopedia()->metamodel();
  int newable = 0;
  // Each flag pair adds 1 or 0, which counts the types of class 1 that are both newable and
  // visible.
  for (const MetaType* t : mm.types(1)) newable += t->newable && t->visible;
  EXPECT_EQ(list->count(), newable);
  events.log.clear();
  list->setCurrentRow(0);
  EXPECT_EQ(events.log, QStringList{"EnableOK 1"});
  bool accepted = false;
  qint32 cls = 0, type = 0, extra = -1;
  ctl->GetSelection(accepted, cls, type, extra);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(cls, 1);
  // The row shows just a name, so the expected number is found by looking that name up among the
  // types of class 1.
  EXPECT_EQ(type, mm.typeByName(1, list->item(0)->text())->number);
}

}  // namespace

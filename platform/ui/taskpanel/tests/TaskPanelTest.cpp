// The task panel's model (groups by id, their states, the layout it makes without a view) and
// its view (captions that expand and collapse, hosted controls placed where the model says).
#include "platform/ui/taskpanel/TaskPanel.h"

#include "platform/ui/commandbars/ImageManager.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// Checks a panel's groups, items and layout arithmetic by comparing them with worked positions,
// then drives a shown view with mouse and keys and compares the two. Model tests read rectangles
// straight from the panel, with no window; the fixed sizes returned here make their expected
// numbers computable by hand. View tests attach a view to the panel and a form, place the panel,
// show the form and wait for exposure before clicking. Signals of the panel are spied on or
// collected in a list, so both their number and their order count.
TaskPanelMetrics metrics() {
  TaskPanelMetrics m;
  m.margin = 10;
  m.captionHeight = 20;
  m.bodyPadding = 5;
  m.itemSpacing = 2;
  m.textItemHeight = 15;
  return m;
}

TEST(TaskPanelModel, GroupsAreFoundByTheirIdTheFirstOfTwoAndItemsByPositionOrId) {
  TaskPanel panel;
  panel.addGroup(3, QStringLiteral("Three"));
  // This reference is used after a further addGroup, so groups must keep their address while
  // others are added.
  TaskPanelGroup& first7 = panel.addGroup(7, QStringLiteral("Seven"));
  panel.addGroup(7, QStringLiteral("Seven again"));
  EXPECT_EQ(panel.groupCount(), 3);
  // Two groups carry id 7; the search stops at the one added first.
  EXPECT_EQ(panel.findGroup(7), &first7);
  EXPECT_EQ(panel.findGroup(3)->caption(), QStringLiteral("Three"));
  EXPECT_EQ(panel.findGroup(9), nullptr);
  // group() takes a position, findGroup() an id. Three groups hold positions 0 to 2, so 3 is out
  // of range although a group with id 3 exists.
  EXPECT_EQ(panel.group(3), nullptr);
  EXPECT_EQ(panel.group(-1), nullptr);

  TaskPanelItem& text = first7.addItem(4, QStringLiteral("Label"), TaskPanelItemType::Text);
  // The edit lives on the stack and the test keeps owning it; the panel only refers to it and must
  // not delete it.
  QLineEdit edit;
  TaskPanelItem& hosted = first7.addControlItem(5, &edit);
  EXPECT_EQ(first7.item(0), &text);
  // Id 5 sits at position 1, so a lookup that mixed up id and position would fail here.
  EXPECT_EQ(first7.findItem(5), &hosted);
  EXPECT_EQ(hosted.type(), TaskPanelItemType::Control);
  EXPECT_EQ(hosted.control(), &edit);
  EXPECT_EQ(first7.item(2), nullptr);
  hosted.setBackColor(QColor(1, 2, 3));
  EXPECT_EQ(hosted.backColor(), QColor(1, 2, 3));
  panel.clear();
  EXPECT_EQ(panel.groupCount(), 0);
}

TEST(TaskPanelModel, AGroupThatCannotCollapseReadsExpanded) {
  TaskPanel panel;
  TaskPanelGroup& g = panel.addGroup(0, QStringLiteral("G"));
  EXPECT_TRUE(g.expanded() && g.enabled() && g.visible() && g.canCollapse());
  // The collapsed state is stored apart from the permission to collapse. Withdrawing the
  // permission only hides the stored false behind true, so it shows again as soon as the
  // permission returns.
  g.setExpanded(false);
  EXPECT_FALSE(g.expanded());
  g.setCanCollapse(false);
  EXPECT_TRUE(g.expanded());
  g.setCanCollapse(true);
  EXPECT_FALSE(g.expanded());
}

// Three groups of one text item and one control 30 high, at content width 200: what each
// state leaves of each group.
TEST(TaskPanelModel, TheLayoutStacksVisibleGroupsAndOpensOnlyExpandedOnes) {
  struct Case {
    const char* name;
    bool visible[3];
    bool expanded[3];
    int tops[3];  // -1: hidden
    // Bottom of the last visible group plus one margin: all open gives 184 + 77 + 10 = 271, all
    // closed 70 + 20 + 10 = 100.
    int contentHeight;
  };
  // An open group: caption 20 + body 5 + 15 + 2 + 30 + 5 = 77; a closed one 20; margins 10.
  const Case cases[] = {
      {"all open", {true, true, true}, {true, true, true}, {10, 97, 184}, 271},
      {"middle closed", {true, true, true}, {true, false, true}, {10, 97, 127}, 214},
      {"first hidden", {false, true, true}, {true, true, true}, {-1, 10, 97}, 184},
      {"all closed", {true, true, true}, {false, false, false}, {10, 40, 70}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskPanel panel;
    panel.setMetrics(metrics());
    // Width 200 less two margins of 10 makes a group 180 wide; less two paddings of 5 leaves 170
    // for an item.
    panel.move(0, 0, 200, 400);
    QWidget controls[3];
    for (int i = 0; i < 3; ++i) {
      // The height 30 enters the layout sum; the width 50 is there to be overwritten.
      controls[i].resize(50, 30);
      TaskPanelGroup& g = panel.addGroup(i, QString::number(i));
      g.addItem(0, QStringLiteral("text"), TaskPanelItemType::Text);
      g.addControlItem(0, &controls[i]);
      g.setVisible(c.visible[i]);
      g.setExpanded(c.expanded[i]);
    }
    // Connected after the setup, so layouts made while the groups were being filled are not
    // counted and reposition() must account for exactly one.
    QSignalSpy laidOut(&panel, &TaskPanel::layoutChanged);
    panel.reposition();
    EXPECT_EQ(laidOut.count(), 1);
    for (int i = 0; i < 3; ++i) {
      const TaskPanelGroup* g = panel.group(i);
      // A hidden group has an empty rectangle, which stands as -1 in the table. It leaves no gap
      // either: with the first hidden, the second moves up to 10.
      EXPECT_EQ(g->rect().isEmpty() ? -1 : g->rect().top(), c.tops[i]) << i;
      // A closed group keeps its caption rectangle but has an empty body, just like a hidden one.
      EXPECT_EQ(g->bodyRect().isEmpty(), !(c.visible[i] && c.expanded[i])) << i;
      if (!g->bodyRect().isEmpty()) {
        // The control fills the body's width inside the padding and keeps its height.
        EXPECT_EQ(g->item(1)->rect(), QRect(5, 22, 170, 30)) << i;
        // The model resizes the hosted widget itself, from 50 to 170 wide, though no view exists
        // here.
        EXPECT_EQ(controls[i].size(), QSize(170, 30)) << i;
      }
    }
    EXPECT_EQ(panel.contentHeight(), c.contentHeight);
  }
}

TEST(TaskPanelModel, AHiddenItemTakesNoRoom) {
  TaskPanel panel;
  panel.setMetrics(metrics());
  TaskPanelGroup& g = panel.addGroup(0, QStringLiteral("G"));
  TaskPanelItem& a = g.addItem(0, QStringLiteral("a"), TaskPanelItemType::Text);
  TaskPanelItem& b = g.addItem(0, QStringLiteral("b"), TaskPanelItemType::Text);
  // The hidden item gives up its height and its spacing: b starts at the padding, 5, instead of 5
  // + 15 + 2 = 22, and the body is 5 + 15 + 5 = 25 high. No reposition() is called, so the
  // rectangles must be up to date right after the change.
  a.setVisible(false);
  EXPECT_TRUE(a.rect().isEmpty());
  EXPECT_EQ(b.rect().top(), 5);
  EXPECT_EQ(g.bodyRect().height(), 25);
}

TEST(TaskPanelView, ACaptionClickCollapsesAndTheHostedControlFollowsTheModel) {
  QWidget form;
  form.resize(300, 400);
  TaskPanel panel;
  auto* edit = new QLineEdit(&form);
  // The height 24 is the one the control must still have after being collapsed and reopened below.
  edit->resize(80, 24);
  TaskPanelGroup& open = panel.addGroup(0, QStringLiteral("Open"));
  open.addItem(0, QStringLiteral("Name:"), TaskPanelItemType::Text);
  open.addControlItem(0, edit);
  TaskPanelGroup& fixed = panel.addGroup(1, QStringLiteral("Fixed"));
  fixed.addItem(0, QStringLiteral("stays"), TaskPanelItemType::Text);
  fixed.setCanCollapse(false);
  auto* view = new TaskPanelView(&panel, &form);
  // Moving the panel is what gives the view its geometry; the test never sets it on the view
  // directly.
  panel.move(0, 0, 300, 400);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(view->geometry(), QRect(0, 0, 300, 400));
  EXPECT_TRUE(edit->isVisible());
  // An item's rectangle is relative to its group's body, and the body's to the view's content
  // widget, so the two corners add up to the control's place there.
  EXPECT_EQ(edit->mapTo(view->widget(), QPoint(0, 0)), open.bodyRect().topLeft() + open.item(1)->rect().topLeft());
  EXPECT_EQ(edit->width(), open.item(1)->rect().width());

  QSignalSpy toggled(&panel, &TaskPanel::groupExpandedChanged);
  QTest::mouseClick(view->captionWidget(0), Qt::LeftButton);
  EXPECT_FALSE(open.expanded());
  EXPECT_FALSE(edit->isVisible());
  EXPECT_EQ(toggled.count(), 1);
  // The group cannot collapse, so the click leaves it open and must not raise the signal, which
  // the count of 2 at the end confirms.
  QTest::mouseClick(view->captionWidget(1), Qt::LeftButton);
  EXPECT_TRUE(fixed.expanded());
  // Opened again, the control comes back at its own height.
  QTest::mouseClick(view->captionWidget(0), Qt::LeftButton);
  EXPECT_TRUE(edit->isVisible());
  EXPECT_EQ(edit->height(), 24);
  open.setExpanded(false);
  // A disabled group ignores the click; its hosted control keeps its own enabled state.
  open.setExpanded(true);
  open.setEnabled(false);
  QTest::mouseClick(view->captionWidget(0), Qt::LeftButton);
  EXPECT_TRUE(open.expanded());
  // Qt sets WA_ForceDisabled when a widget is itself disabled by setEnabled(false). Disabled but
  // without that mark means the state comes from a parent, so enabling the group brings the
  // control back without touching its own setting.
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_FALSE(edit->testAttribute(Qt::WA_ForceDisabled));
  open.setEnabled(true);
  EXPECT_TRUE(edit->isEnabled());
  // Only the two clicks on the first caption count. The setExpanded() calls from code raise no
  // signal, nor do the clicks on the fixed and the disabled group.
  EXPECT_EQ(toggled.count(), 2);
  // The view leaves the control to its owner.
  delete view;
  // Qt deletes child widgets with their parent, so the view has to detach the control before it
  // goes. Otherwise the edit would be destroyed with it and the delete below would be a second
  // one.
  EXPECT_EQ(edit->parentWidget(), nullptr);
  delete edit;
}

TEST(TaskPanelModel, TheRedrawLockHoldsTheLayoutBackUntilItIsSwitchedOff) {
  TaskPanel panel;
  panel.setMetrics(metrics());
  TaskPanelGroup& g = panel.addGroup(0, QStringLiteral("G"));
  QSignalSpy laidOut(&panel, &TaskPanel::layoutChanged);
  panel.setRedrawLocked(true);
  // The lock is a switch, not a counter: locked twice, it is released by the single call with
  // false below.
  panel.setRedrawLocked(true);
  TaskPanelItem& a = g.addItem(0, QStringLiteral("a"), TaskPanelItemType::Text);
  g.addItem(0, QStringLiteral("b"), TaskPanelItemType::Link);
  panel.addGroup(1, QStringLiteral("H"));
  EXPECT_EQ(laidOut.count(), 0);
  // Under the lock new items and groups exist in the model but have empty rectangles, so their
  // positions cannot be relied on yet.
  EXPECT_TRUE(a.rect().isEmpty());
  EXPECT_TRUE(panel.group(1)->rect().isEmpty());
  // Three additions are answered by one layout on release.
  panel.setRedrawLocked(false);
  EXPECT_EQ(laidOut.count(), 1);
  EXPECT_EQ(a.rect().top(), 5);
  // QRect::bottom() is the last row inside the rectangle, so the edge is one further, and the
  // margin of 10 follows.
  EXPECT_EQ(panel.group(1)->rect().top(), g.rect().bottom() + 1 + 10);
  // Nothing changed under the lock: nothing to lay out after it.
  panel.setRedrawLocked(true);
  panel.setRedrawLocked(false);
  EXPECT_EQ(laidOut.count(), 1);
}

TEST(TaskPanelModel, StateValueTagsMarksAndColoursAreKept) {
  TaskPanel panel;
  panel.setStateValue(42);
  TaskPanelGroup& g = panel.addGroup(1, QStringLiteral("G"));
  g.setTag(1234);
  g.setMarked(true);
  TaskPanelItem& link = g.addItem(2, QStringLiteral("Run"), TaskPanelItemType::Link);
  link.setTag(QStringLiteral("Ana"));
  link.setIconIndex(4);
  link.setTooltip(QStringLiteral("What it does"));
  EXPECT_EQ(g.tag().toInt(), 1234);
  EXPECT_TRUE(g.marked());
  EXPECT_EQ(link.iconIndex(), 4);
  EXPECT_EQ(link.tooltip(), QStringLiteral("What it does"));
  // An item without its own back colour takes the panel's group colour, now or later.
  EXPECT_EQ(link.backColor(), QColor(Qt::white));
  // The item looks the group colour up when asked instead of copying it when created, so a later
  // change reaches it until it gets a colour of its own.
  panel.setGroupBackColor(QColor(10, 20, 30));
  EXPECT_EQ(link.backColor(), QColor(10, 20, 30));
  link.setBackColor(QColor(1, 2, 3));
  EXPECT_EQ(link.backColor(), QColor(1, 2, 3));
  // An invalid colour means that no text colour has been set.
  EXPECT_FALSE(panel.itemTextColor().isValid());
  panel.setItemTextColor(Qt::darkRed);
  EXPECT_EQ(panel.itemTextColor(), QColor(Qt::darkRed));
  // Clearing removes the groups, not the panel's own settings.
  panel.clear();
  EXPECT_EQ(panel.stateValue(), 42);
  EXPECT_EQ(panel.groupBackColor(), QColor(10, 20, 30));
  panel.setStateValue(-7);
  EXPECT_EQ(panel.stateValue(), -7);
}

// Clicks and keys in the view reach the panel's events in order.
TEST(TaskPanelView, LinksGroupsAndKeysRaiseTheirEventsInOrder) {
  QWidget form;
  form.resize(300, 400);
  TaskPanel panel;
  auto images = qx::com::makePtr<ImageManager>();
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(Qt::red);
  images->Icons()->addImage(4, red);
  panel.setIcons(images->Icons());
  panel.setItemTextColor(QColor(0, 128, 0));
  TaskPanelGroup& first = panel.addGroup(1, QStringLiteral("First"));
  TaskPanelItem& run = first.addItem(2, QStringLiteral("Run it"), TaskPanelItemType::Link);
  run.setTag(QStringLiteral("Ana"));
  // The index is the key under which the red image was added above, not a position in the list.
  run.setIconIndex(4);
  run.setTooltip(QStringLiteral("Runs it"));
  TaskPanelItem& off = first.addItem(3, QStringLiteral("Off"), TaskPanelItemType::Link);
  off.setEnabled(false);
  first.addItem(4, QStringLiteral("note"), TaskPanelItemType::Text);
  TaskPanelGroup& second = panel.addGroup(2, QStringLiteral("Second"));
  auto* view = new TaskPanelView(&panel, &form);
  panel.move(0, 0, 300, 400);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  // All handlers append to this one list, so the comparison below checks the order across
  // different signals too.
  QStringList seen;
  QObject::connect(&panel, &TaskPanel::itemClicked, [&](TaskPanelItem* i) {
    seen << QStringLiteral("item %1 %2").arg(i->caption(), i->tag().toString());
  });
  QObject::connect(&panel, &TaskPanel::groupActivated,
                   [&](TaskPanelGroup* g) { seen << QStringLiteral("group %1").arg(g->id()); });
  QObject::connect(&panel, &TaskPanel::groupExpandedChanged,
                   [&](TaskPanelGroup* g) { seen << QStringLiteral("expanded %1").arg(g->id()); });
  QObject::connect(&panel, &TaskPanel::groupNotified, [&](TaskPanelGroup* g, int n, int v) {
    seen << QStringLiteral("notified %1 %2 %3").arg(g->id()).arg(n).arg(v);
  });
  QObject::connect(&panel, &TaskPanel::keyDown,
                   [&](int key, int shift) { seen << QStringLiteral("key %1 %2").arg(key).arg(shift); });

  // The object names are built from positions, group 0 and item 0, not from the ids 1 and 2.
  auto* runLink = view->findChild<QToolButton*>(QStringLiteral("TaskPanelLink0_0"));
  auto* offLink = view->findChild<QToolButton*>(QStringLiteral("TaskPanelLink0_1"));
  ASSERT_TRUE(runLink && offLink);
  EXPECT_EQ(runLink->text(), QStringLiteral("Run it"));
  EXPECT_EQ(runLink->toolTip(), QStringLiteral("Runs it"));
  EXPECT_FALSE(runLink->icon().isNull());
  EXPECT_TRUE(offLink->icon().isNull());
  EXPECT_EQ(runLink->palette().color(QPalette::ButtonText), QColor(0, 128, 0));
  EXPECT_FALSE(offLink->isEnabled());

  QTest::mouseClick(runLink, Qt::LeftButton);
  QTest::mouseClick(offLink, Qt::LeftButton);
  QTest::mouseClick(view->captionWidget(1), Qt::LeftButton);
  QWidget* firstBody = view->findChild<QWidget*>(QStringLiteral("TaskPanelBody0"));
  ASSERT_TRUE(firstBody);
  // A click on the body beside the links activates the group without raising an item or toggling
  // it.
  QTest::mouseClick(firstBody, Qt::LeftButton, {}, QPoint(firstBody->width() - 2, firstBody->height() - 2));
  QTest::keyClick(view, Qt::Key_Menu);
  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  // A link click activates the group before the item, and the disabled link adds nothing. A
  // caption click gives activation, then the new state, then the notification. Keys arrive
  // translated, not as Qt codes: the Menu key as 93, and A with Ctrl and Shift as 65 with 3.
  EXPECT_EQ(seen, (QStringList{"group 1", "item Run it Ana", "group 2", "expanded 2", "notified 2 1 0", "group 1",
                               "key 93 0", "key 65 3"}));

  // A disabled group raises nothing on its caption or its links.
  seen.clear();
  first.setEnabled(false);
  QTest::mouseClick(view->captionWidget(0), Qt::LeftButton);
  // The button was looked up before the group was disabled, so this relies on the view keeping its
  // widgets through that change.
  QTest::mouseClick(runLink, Qt::LeftButton);
  EXPECT_TRUE(seen.isEmpty()) << seen.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(first.expanded());
  (void)second;
}

TEST(TaskPanelView, TheMarkTheLockAndTheColoursReachTheView) {
  QWidget form;
  form.resize(300, 400);
  TaskPanel panel;
  TaskPanelGroup& g = panel.addGroup(1, QStringLiteral("G"));
  g.addItem(1, QStringLiteral("old"), TaskPanelItemType::Text);
  auto* view = new TaskPanelView(&panel, &form);
  panel.move(0, 0, 300, 400);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* label = view->findChild<QLabel*>();
  ASSERT_TRUE(label);
  EXPECT_FALSE(view->captionWidget(0)->font().underline());
  g.setMarked(true);
  // The mark shows as an underlined caption at once, as no lock is on.
  EXPECT_TRUE(view->captionWidget(0)->font().underline());

  // Under the lock the view keeps what it showed; switched off, it shows the changes at once.
  panel.setRedrawLocked(true);
  g.item(0)->setCaption(QStringLiteral("new"));
  panel.setGroupBackColor(QColor(200, 210, 220));
  panel.setItemTextColor(QColor(90, 0, 0));
  panel.addGroup(2, QStringLiteral("H"));
  EXPECT_EQ(label->text(), QStringLiteral("old"));
  // A group added under the lock has no caption widget yet, and the lookup answers null for it.
  EXPECT_EQ(view->captionWidget(1), nullptr);
  panel.setRedrawLocked(false);
  // Looked up again, so the test does not depend on the label outliving the update at release.
  label = view->findChild<QLabel*>();
  EXPECT_EQ(label->text(), QStringLiteral("new"));
  EXPECT_NE(view->captionWidget(1), nullptr);
  // A text item takes the panel's text colour through WindowText, whereas a link button takes it
  // through ButtonText.
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(90, 0, 0));
  EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("TaskPanelBody0"))->palette().color(QPalette::Window),
            QColor(200, 210, 220));
}

}  // namespace

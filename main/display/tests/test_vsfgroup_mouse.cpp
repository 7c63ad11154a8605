// The grouping grid under a real mouse (offscreen window, Qt's test functions): header drags
// into the band, clicks on boxes, the click/drag threshold, presses that never group, the
// limit of groups, drops on the grid, Escape, the band's edges; screenshots of the band.
#include "main/display/tests/GroupTestSupport.h"

#include "main/infrastructure/MainStrings.h"

#include "platform/ui/Twips.h"
#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace qx::main::test {
namespace {

const QStringList kRows = {"Ann|Oslo|3|x|p", "Bob|Rome|1|y|q", "Cid|Oslo|2|x|r", "Dan|Rome|3|y|s"};

class GroupMouseTest : public GroupTest {
 protected:
  void SetUp() override {
    GroupTest::SetUp();
    fill(kRows, 5);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  QWidget* headers() const { return control->fg()->part(1)->viewport(); }
  // The middle of a column's header cell, in the header viewport's coordinates.
  QPoint headerPoint(int col) const {
    return headers()->mapFrom(control->fg(), control->fg()->cellRect(0, col).center());
  }
  // A point of the control, in a box's coordinates.
  static QPoint in(const QWidget* box, const QWidget* control, QPoint p) { return box->mapFrom(control, p); }
  // The middle of a data cell, in the control's coordinates.
  QPoint cellPoint(int row, int col) const { return control->fg()->mapTo(control, control->fg()->cellRect(row, col).center()); }

  // Presses a header, drags the new box to `to` (control coordinates) and releases it there.
  void dragHeader(int col, QPoint to) {
    QTest::mousePress(headers(), Qt::LeftButton, {}, headerPoint(col));
    vsfGroupBox* box = control->groupBox(control->GroupCount() - 1);
    ASSERT_NE(box, nullptr);
    QPointer<vsfGroupBox> guard = box;
    QTest::mouseMove(box, in(box, control, to));
    ASSERT_TRUE(guard);
    QTest::mouseRelease(box, Qt::LeftButton, {}, in(box, control, to));
  }
  // Presses a box in its middle, drags it to `to` (control coordinates) and releases it there.
  void dragBox(vsfGroupBox* box, QPoint to) {
    QPointer<vsfGroupBox> guard = box;
    QTest::mousePress(box, Qt::LeftButton, {}, box->rect().center());
    QTest::mouseMove(box, in(box, control, to));
    if (guard) QTest::mouseRelease(box, Qt::LeftButton, {}, in(box, control, to));
  }
  QPoint band(int x) const { return QPoint(x, qx::ui::pixelsY(control->headerHeight())); }
};

TEST_F(GroupMouseTest, AHeaderDraggedIntoTheBandGroupsItsColumn) {
  dragHeader(1, band(300));
  ASSERT_EQ(control->GroupCount(), 1);
  EXPECT_EQ(control->groupKey(0), "1C");
  EXPECT_EQ(grid()->ColKey(0), "1C");
  EXPECT_TRUE(grid()->ColHidden(0));
  EXPECT_EQ(grid()->ColSort(0), 1);
  EXPECT_EQ(column(1), QStringList({"#Oslo", "Ann", "Cid", "#Rome", "Bob", "Dan"}));
  EXPECT_FALSE(control->MouseIsDown());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

  // A click on its box flips the sort.
  vsfGroupBox* box = control->groupBox(0);
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  EXPECT_EQ(grid()->ColSort(0), 2);
  EXPECT_EQ(column(1).first(), "#Rome");
}

TEST_F(GroupMouseTest, AHundredTwipsIsAClickAndOneMoreADrag) {
  dragHeader(1, band(300));
  vsfGroupBox* box = control->groupBox(0);
  const int index = box->index();
  // Exactly at the threshold, in the handlers' twips.
  control->boxMouseDown(index, 1, 0, 200, 100);
  control->boxMouseMove(index, 1, 0, 300, 200);
  EXPECT_FALSE(control->DragMoved());
  control->boxMouseMove(index, 1, 0, 301, 100);
  EXPECT_TRUE(control->DragMoved());
  control->boxMouseUp(index, 1, 0, 301, 100);

  // With the mouse: the most whole pixels within 100 twips is a click, one pixel more a drag.
  const int within = int(std::floor(100 / qx::ui::twipsPerPixelX()));
  box = control->groupBox(0);
  const QPoint c = box->rect().center();
  const double left = box->left;
  QTest::mousePress(box, Qt::LeftButton, {}, c);
  QTest::mouseMove(box, c + QPoint(within, 0));
  QTest::mouseRelease(box, Qt::LeftButton, {}, c + QPoint(within, 0));
  EXPECT_EQ(grid()->ColSort(0), 2);  // flipped
  EXPECT_DOUBLE_EQ(control->groupBox(0)->left, left);

  box = control->groupBox(0);
  QTest::mousePress(box, Qt::LeftButton, {}, c);
  QTest::mouseMove(box, c + QPoint(within + 1, 0));
  QTest::mouseRelease(box, Qt::LeftButton, {}, c + QPoint(within + 1, 0));
  EXPECT_EQ(grid()->ColSort(0), 2);  // a drag in the band keeps the direction
  EXPECT_EQ(control->GroupCount(), 1);
}

TEST_F(GroupMouseTest, OnlyAPlainLeftPressStartsAGroup) {
  struct Case {
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
  };
  for (const Case& c : {Case{Qt::RightButton, {}}, Case{Qt::LeftButton, Qt::ShiftModifier},
                        Case{Qt::LeftButton, Qt::ControlModifier}}) {
    QTest::mousePress(headers(), c.button, c.modifiers, headerPoint(2));
    EXPECT_EQ(control->GroupCount(), 0);
    EXPECT_EQ(control->BoxIndexCounter(), 0);
    QTest::mouseRelease(headers(), c.button, c.modifiers, headerPoint(2));
  }
}

TEST_F(GroupMouseTest, FiveColumnsMakeFourGroupsAndTheFifthPressGoesToTheGrid) {
  for (int i = 0; i < 4; ++i) {
    // The first shown column after the groups, dropped at the band's right end.
    dragHeader(control->GroupCount(), band(600));
    ASSERT_EQ(control->GroupCount(), i + 1);
  }
  int clicks = 0;
  QObject::connect(control, &vsfGroup::Click, control, [&] { ++clicks; });
  QTest::mousePress(headers(), Qt::LeftButton, {}, headerPoint(4));
  EXPECT_EQ(control->GroupCount(), 4);
  EXPECT_EQ(control->BoxIndexCounter(), 4);
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  QTest::mouseRelease(headers(), Qt::LeftButton, {}, headerPoint(4));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(grid()->ColKey(4), "4C");
}

TEST_F(GroupMouseTest, AHeaderBoxDroppedOnTheGridFlipsOrMovesItsColumn) {
  // Dropped back on its own column: no group, the column sorts ascending, then descending.
  for (int expected : {1, 2}) {
    dragHeader(2, cellPoint(2, 2));
    EXPECT_EQ(control->GroupCount(), 0);
    EXPECT_EQ(grid()->ColSort(2), expected);
  }
  EXPECT_EQ(column(2), QStringList({"3", "3", "2", "1"}));
  EXPECT_EQ(grid()->Rows(), kRows.size() + 1);  // no header rows

  // Dropped on another column: the column moves there.
  dragHeader(0, cellPoint(1, 3));
  EXPECT_EQ(control->GroupCount(), 0);
  EXPECT_EQ(keys(), QStringList({"1C", "2C", "3C", "0C", "4C"}));
  EXPECT_EQ(control->BoxIndexCounter(), 3);
  EXPECT_EQ(control->box(3), nullptr);  // unloaded
}

TEST_F(GroupMouseTest, AGroupBoxDroppedOnTheGridUngroups) {
  dragHeader(1, band(300));
  dragHeader(2, band(600));
  ASSERT_EQ(control->GroupCount(), 2);
  // The outer group's box dropped on the shown column at position 3.
  dragBox(control->groupBox(0), cellPoint(1, 3));
  ASSERT_EQ(control->GroupCount(), 1);
  EXPECT_EQ(control->groupKey(0), "2C");
  EXPECT_EQ(grid()->ColIndex("1C"), 3);
  EXPECT_FALSE(grid()->ColHidden(3));
  EXPECT_EQ(control->groupBox(0)->tag, "0");
  // The last group dropped anywhere on the grid: the band is empty again.
  dragBox(control->groupBox(0), cellPoint(3, 2));
  EXPECT_EQ(control->GroupCount(), 0);
  EXPECT_DOUBLE_EQ(control->bandHeight(), 2 * control->headerHeight());
  for (int c = 0; c < grid()->Cols(); ++c) EXPECT_FALSE(grid()->ColHidden(c));
  for (int r = 1; r < grid()->Rows(); ++r) EXPECT_FALSE(grid()->IsSubTotal(r));
}

TEST_F(GroupMouseTest, EscapePutsABoxBackAndDropsAHeaderBox) {
  dragHeader(1, band(300));
  vsfGroupBox* box = control->groupBox(0);
  const double left = box->left, top = box->top;
  QTest::mousePress(box, Qt::LeftButton, {}, box->rect().center());
  const QPoint overGrid = cellPoint(2, 3);
  QTest::mouseMove(box, in(box, control, overGrid));
  EXPECT_NE(box->left, left);
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_DOUBLE_EQ(box->left, left);
  EXPECT_DOUBLE_EQ(box->top, top);
  // The release over the grid drops the box where Escape put it: the group stays.
  QTest::mouseRelease(box, Qt::LeftButton, {}, in(box, control, overGrid));
  EXPECT_EQ(control->GroupCount(), 1);
  EXPECT_EQ(grid()->ColSort(0), 1);

  // A header box and Escape: no group, no box.
  QTest::mousePress(headers(), Qt::LeftButton, {}, headerPoint(2));
  ASSERT_EQ(control->GroupCount(), 2);
  QPointer<vsfGroupBox> header = control->groupBox(1);
  QTest::mouseMove(header, in(header, control, band(500)));
  QTest::keyClick(header, Qt::Key_Escape);
  EXPECT_EQ(control->GroupCount(), 1);
  EXPECT_FALSE(control->MouseIsDown());
  EXPECT_EQ(control->box(header->index()), nullptr);
  QTest::mouseRelease(control, Qt::LeftButton, {}, band(500));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(header.isNull());
  EXPECT_EQ(control->GroupCount(), 1);
}

TEST_F(GroupMouseTest, BoxesStayInsideTheControl) {
  dragHeader(1, band(300));
  vsfGroupBox* box = control->groupBox(0);
  const int index = box->index();
  // Beyond the top left, beyond the bottom right: the handler limits the box.
  control->boxMouseDown(index, 1, 0, 0, 0);
  control->boxMouseMove(index, 1, 0, -100000, -100000);
  EXPECT_DOUBLE_EQ(box->left, 0);
  EXPECT_DOUBLE_EQ(box->top, 0);
  control->boxMouseMove(index, 1, 0, 100000, 100000);
  EXPECT_DOUBLE_EQ(box->left, qx::ui::twipsX(control->width()) - box->width);
  EXPECT_DOUBLE_EQ(box->top, qx::ui::twipsY(control->fg()->y()));
  control->boxMouseUp(index, 1, 0, 0, 0);
  EXPECT_EQ(control->GroupCount(), 1);  // a box whose top is the grid's top edge is still in the band
  // Seen through the mouse too: a box dragged far up and left ends at the corner.
  box = control->groupBox(0);
  QTest::mousePress(box, Qt::LeftButton, {}, box->rect().center());
  QTest::mouseMove(box, box->rect().center() - QPoint(2000, 2000));
  EXPECT_EQ(box->pos(), QPoint(0, 0));
  QTest::mouseRelease(box, Qt::LeftButton, {}, box->rect().center());
}

TEST_F(GroupMouseTest, Screenshots) {
  control->setHelpMessage(LocalString(798));
  // The pictures go to the test's own folder, or to QX_SCREENSHOT_DIR when it is set.
  QString folder = qEnvironmentVariable("QX_SCREENSHOT_DIR");
  if (folder.isEmpty()) folder = qx::test::testRoot();
  ASSERT_TRUE(QDir().mkpath(folder));
  const auto keep = [&](const char* name) {
    EXPECT_TRUE(control->grab().save(QDir(folder).filePath(QString::fromLatin1(name)))) << name;
  };
  keep("group-band-none.png");
  dragHeader(1, band(300));
  keep("group-band-one.png");
  dragHeader(control->GroupCount(), band(600));
  dragHeader(control->GroupCount(), band(900));
  ASSERT_EQ(control->GroupCount(), 3);
  keep("group-band-three.png");
}

}  // namespace
}  // namespace qx::main::test

// The multi-row tab strip: rows from the tabs per row, clicks on any row, the Click event with
// the tab before, and the controls of hidden pages out of the tab order.
#include "platform/ui/TabStrip.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

using qx::ui::TabStrip;

namespace {

void click(QWidget* w, const QPoint& at) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

}  // namespace

TEST(TabStrip, RowsFollowTheTabsPerRow) {
  TabStrip strip;
  struct Case {
    qint32 tabs, perRow, rows;
  } cases[] = {{1, 3, 1}, {3, 3, 1}, {4, 3, 2}, {7, 2, 4}, {5, 1, 5}, {0, 4, 1}};
  for (const Case& c : cases) {
    strip.setTabs(c.tabs);
    strip.setTabsPerRow(c.perRow);
    EXPECT_EQ(strip.Rows(), c.rows) << c.tabs << " " << c.perRow;
  }
}

TEST(TabStrip, ClickOnTheSecondRowSelectsThatTab) {
  TabStrip strip;
  strip.resize(300, 200);
  strip.setTabs(5);
  strip.setTabsPerRow(3);
  for (int i = 0; i < 5; ++i) strip.put_TabCaption(i, QStringLiteral("Tab %1").arg(i));
  EXPECT_EQ(strip.TabCaption(4), "Tab 4");
  EXPECT_EQ(strip.TabCaption(9), "");
  QSignalSpy clicks(&strip, &TabStrip::Click);
  const QRect second = strip.tabRect(4);
  EXPECT_GT(second.top(), strip.tabRect(0).top());
  click(&strip, second.center());
  EXPECT_EQ(strip.Tab(), 4);
  ASSERT_EQ(clicks.size(), 1);
  EXPECT_EQ(clicks[0][0].toInt(), 0);
  // The same tab again raises nothing; out-of-range tabs are ignored.
  click(&strip, second.center());
  strip.setTab(7);
  EXPECT_EQ(clicks.size(), 1);
  EXPECT_EQ(strip.pageRect().top(), 2 * strip.tabRect(0).height());
}

TEST(TabStrip, ControlsOfHiddenPagesLeaveTheTabOrder) {
  QWidget window;
  auto* strip = new TabStrip(&window);
  strip->setTabs(2);
  window.resize(300, 200);
  strip->resize(300, 200);
  auto* first = new QLineEdit(strip->page(0));
  auto* second = new QLineEdit(strip->page(1));
  window.show();
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(second->isVisible());
  EXPECT_TRUE(first->isVisibleTo(&window));
  strip->setTab(1);
  EXPECT_FALSE(first->isVisibleTo(&window));
  EXPECT_TRUE(second->isVisibleTo(&window));
  // Focus moves only among the shown page's controls.
  second->setFocus();
  QWidget* w = second;
  for (int i = 0; i < 6; ++i) {
    w = w->nextInFocusChain();
    if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus)) {
      EXPECT_NE(w, first);
    }
  }
  // Fewer tabs drop the last pages; the current tab stays in range.
  strip->setTabs(1);
  EXPECT_EQ(strip->Tab(), 0);
  EXPECT_EQ(strip->page(1), nullptr);
}

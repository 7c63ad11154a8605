// The date-picker popup: its selection of ranges, and the modal popup answered as a user
// answers it.
#include "platform/ui/DatePicker.h"
#include "platform/ui/ModalDialogs.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// Checks how chosen days become a range, then runs the popup modally with a handler acting as the
// user. The first day chosen is the anchor; a second one either replaces it or stretches the range
// from it, up to the maximum count. For the popup, the handler is registered before
// showModalPopup(), which returns only once the dialog has been answered.
TEST(DatePicker, SelectingDaysMakesRangesWithinTheMaximum) {
  const QDate d(2024, 3, 5);
  struct Case {
    const char* name;
    // The count includes both ends: with 3, the range from the 5th towards the 15th stops at the
    // 7th. With 1 there is nothing to stretch, so the second day replaces the first.
    int max;
    QDate second;
    bool extend;
    DateRange expected;
  };
  const Case cases[] = {
      {"a click starts anew", 7, d.addDays(3), false, {d.addDays(3), d.addDays(3)}},
      {"extend forward", 7, d.addDays(3), true, {d, d.addDays(3)}},
      {"extend backward", 7, d.addDays(-2), true, {d.addDays(-2), d}},
      {"no further than the maximum", 3, d.addDays(10), true, {d, d.addDays(2)}},
      {"one day only", 1, d.addDays(3), true, {d.addDays(3), d.addDays(3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DatePicker picker;
    picker.setMaxSelectionCount(c.max);
    picker.selectDay(d);
    picker.selectDay(c.second, c.extend);
    // Stops the test on an empty selection, before first() is called on it.
    ASSERT_EQ(picker.selectionRangeCount(), 1);
    EXPECT_EQ(picker.selection().first(), c.expected);
    EXPECT_EQ(picker.rangeStart(0), c.expected.start);
  }
  DatePicker picker;
  picker.ensureVisible(QDate());  // ignored
  EXPECT_EQ(picker.selectionRangeCount(), 0);
  // With nothing selected, rangeStart() answers an invalid date.
  EXPECT_FALSE(picker.rangeStart(0).isValid());
  picker.ensureVisible(d);
  EXPECT_EQ(picker.shownDate(), d);
  EXPECT_EQ(picker.calendar()->monthShown(), 3);
}

TEST(DatePicker, ThePopupIsPlacedAtThePointAndAnswersWhetherTheUserConfirmed) {
  QWidget owner;
  owner.setGeometry(100, 100, 400, 300);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  DatePicker picker(&owner);
  picker.setMaxSelectionCount(1);
  picker.setShowTodayButton(false);
  picker.setShowNoneButton(false);
  picker.ensureVisible(QDate(2024, 3, 5));
  picker.setPopupPosition(QPoint(20, 30));
  QPoint shownAt;
  // Starts as true so that the check below fails if the handler never runs.
  bool buttonsShown = true;
  onNextModalDialog([&](QDialog* d) {
    shownAt = d->pos();
    // Read while the dialog is open, since isVisible() is false for every child of a closed one.
    buttonsShown = d->findChild<QPushButton*>(QStringLiteral("cmdToday"))->isVisible() ||
                   d->findChild<QPushButton*>(QStringLiteral("cmdNone"))->isVisible();
    // A click on the 12th confirms it.
    emit static_cast<DatePicker*>(d)->calendar()->clicked(QDate(2024, 3, 12));
  });
  EXPECT_TRUE(picker.showModalPopup());
  // The popup position is relative to the owner, not to the screen.
  EXPECT_EQ(shownAt, owner.mapToGlobal(QPoint(20, 30)));
  EXPECT_FALSE(buttonsShown);
  EXPECT_EQ(picker.rangeStart(0), QDate(2024, 3, 12));

  onNextModalDialog([](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click(); });
  // Cancelling answers false and leaves the 12th from the confirmed run selected.
  EXPECT_FALSE(picker.showModalPopup());
  EXPECT_EQ(picker.rangeStart(0), QDate(2024, 3, 12));
}

}  // namespace

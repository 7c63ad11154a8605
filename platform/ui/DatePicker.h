#pragma once
// The date-picker popup: a calendar that shows a date, is placed at a point of its owner and
// is shown modally (qx::ui::showModal, so tests answer it as a user would). The user confirms
// a date by clicking or pressing Enter on it, or with OK; Escape or Cancel end it unconfirmed.
// The selection is kept as ranges of days, each with its start and end; a click starts a new
// selection of one day, and while more than one day may be selected, a click with Shift
// extends the last range.
#include <QDate>
#include <QDialog>
#include <QList>
#include <QPoint>
#include <QPointer>

class QCalendarWidget;
class QPushButton;

namespace qx::ui {

struct DateRange {
  QDate start;
  QDate end;
  bool operator==(const DateRange&) const = default;
};

class DatePicker : public QDialog {
  Q_OBJECT

 public:
  explicit DatePicker(QWidget* owner = nullptr);
  ~DatePicker() override;

  // Shows that month with the day selected (a selection of one day); an invalid date is
  // ignored.
  void ensureVisible(QDate date);
  QDate shownDate() const;
  // The top-left corner of the popup, in the owner's coordinates (on screen without an owner).
  void setPopupPosition(QPoint point);
  QPoint popupPosition() const { return m_position; }

  // Settings before showing: how many days may be selected (at least 1), and the Today and
  // None buttons.
  void setMaxSelectionCount(int days);
  int maxSelectionCount() const { return m_maxSelection; }
  void setShowTodayButton(bool show);
  bool showTodayButton() const;
  void setShowNoneButton(bool show);
  bool showNoneButton() const;

  // Shows the popup (one month) modally; true when the user confirmed. Confirming with None
  // empties the selection.
  bool showModalPopup();

  // The selection: ranges in the order made.
  const QList<DateRange>& selection() const { return m_selection; }
  int selectionRangeCount() const { return int(m_selection.size()); }
  QDate rangeStart(int index) const;
  void clearSelection();
  // What a click on a day does: a new one-day selection, or with extend (and room for more
  // days) the last range stretched to the day, never past maxSelectionCount days.
  void selectDay(QDate day, bool extend = false);

  QCalendarWidget* calendar() const { return m_calendar; }

 private:
  QPointer<QWidget> m_owner;
  QCalendarWidget* m_calendar;
  QPushButton* m_today;
  QPushButton* m_none;
  QList<DateRange> m_selection;
  QPoint m_position;
  int m_maxSelection = 1;
};

}  // namespace qx::ui

/*
 * Builds the calendar popup and keeps the chosen days in m_selection, apart from the calendar,
 * which can mark only one day. The ways to confirm a date update that list before they accept the
 * dialog, so it is complete when showModalPopup returns.
 */
#include "platform/ui/DatePicker.h"

#include "platform/ui/ModalDialogs.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::ui {

DatePicker::DatePicker(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_owner(owner) {
  setObjectName(QStringLiteral("DatePicker"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  m_calendar = new QCalendarWidget(this);
  m_calendar->setObjectName(QStringLiteral("calendar"));
  m_calendar->setGridVisible(false);
  m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  layout->addWidget(m_calendar);
  auto* buttons = new QHBoxLayout;
  m_today = new QPushButton(QStringLiteral("Today"), this);
  m_today->setObjectName(QStringLiteral("cmdToday"));
  m_none = new QPushButton(QStringLiteral("None"), this);
  m_none->setObjectName(QStringLiteral("cmdNone"));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("cmdOK"));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  buttons->addWidget(m_today);
  buttons->addWidget(m_none);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate day) {
    // The click signal carries only the day, so Shift is read from the application at that moment.
    selectDay(day, (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0);
    accept();
  });
  connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate day) {
    selectDay(day);
    accept();
  });
  connect(m_today, &QPushButton::clicked, this, [this] {
    selectDay(QDate::currentDate());
    accept();
  });
  connect(m_none, &QPushButton::clicked, this, [this] {
    clearSelection();
    accept();
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    // A selection already made stands; OK takes the calendar's marked day only when there is none.
    if (m_selection.isEmpty()) selectDay(m_calendar->selectedDate());
    accept();
  });
  // Cancelling leaves the selection as it is, so callers must go by the result of showModalPopup.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

DatePicker::~DatePicker() = default;

void DatePicker::ensureVisible(QDate date) {
  if (!date.isValid()) return;
  m_calendar->setSelectedDate(date);
  m_calendar->setCurrentPage(date.year(), date.month());
  m_selection = {DateRange{date, date}};
}

QDate DatePicker::shownDate() const { return m_calendar->selectedDate(); }

void DatePicker::setPopupPosition(QPoint point) { m_position = point; }

void DatePicker::setMaxSelectionCount(int days) { m_maxSelection = qMax(1, days); }

void DatePicker::setShowTodayButton(bool show) { m_today->setVisible(show); }
// Asks for the button's own setting: isVisible would be false until the popup is on screen.
bool DatePicker::showTodayButton() const { return !m_today->isHidden(); }
void DatePicker::setShowNoneButton(bool show) { m_none->setVisible(show); }
bool DatePicker::showNoneButton() const { return !m_none->isHidden(); }

QDate DatePicker::rangeStart(int index) const {
  return index >= 0 && index < m_selection.size() ? m_selection[index].start : QDate();
}

void DatePicker::clearSelection() { m_selection.clear(); }

// With at most 7 days and the 10th selected, extending to the 20th ends at the 16th, since 10 + 6
// is the limit. From 10..12, extending to the 1st starts at the 6th. A day inside the range
// becomes its new end, so 10..16 extended to the 12th shrinks to 10..12.
void DatePicker::selectDay(QDate day, bool extend) {
  if (!day.isValid()) return;
  if (extend && m_maxSelection > 1 && !m_selection.isEmpty()) {
    DateRange& last = m_selection.last();
    // Stretch towards the day, keeping the range within maxSelectionCount days.
    if (day < last.start) last.start = qMax(day, last.end.addDays(-(m_maxSelection - 1)));
    else last.end = qMin(day, last.start.addDays(m_maxSelection - 1));
  } else {
    m_selection = {DateRange{day, day}};
  }
  // Marks the day asked for, even where the range stopped short of it. Setting the date in code
  // does not emit clicked, so this does not come back here.
  m_calendar->setSelectedDate(day);
}

bool DatePicker::showModalPopup() {
  // A window of its own over the owner's window, its corner at the point of the owner.
  QWidget* owner = m_owner;
  // The flags are passed along because setParent with a parent alone would clear them and embed
  // the popup in the window as a plain child.
  if (owner && parentWidget() != owner->window()) setParent(owner->window(), windowFlags());
  adjustSize();
  // If the owner has been destroyed, m_owner is null and the position counts as a point on the
  // screen.
  move(owner ? owner->mapToGlobal(m_position) : m_position);
  return showModal(this, owner) == QDialog::Accepted;
}

}  // namespace qx::ui

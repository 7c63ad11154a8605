/*
 * Runs each timer on a QTimer or, while a ManualClock lives, on a shared counter that moves only
 * in advance(). start() chooses between the two at each start, so a timer already running on Qt
 * when the clock is installed stays there until it is started again. Both ways end in fire(),
 * which emits timeout.
 */
#include "platform/ui/Timer.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace qx::ui {
namespace {

// The state shared by all timers and the clock; it holds timers weakly and owns none.
struct ManualState {
  bool installed = false;
  qint64 now = 0;
  QList<QPointer<Timer>> timers;
};

ManualState& manual() {
  static ManualState s;
  return s;
}

}  // namespace

Timer::Timer(QObject* parent) : QObject(parent) {}

Timer::~Timer() {
  manual().timers.removeIf([this](const QPointer<Timer>& t) { return t.isNull() || t.data() == this; });
}

void Timer::setInterval(int ms) {
  m_interval = std::max(ms, 0);
  if (isActive()) start();
}

void Timer::start(int ms) {
  m_interval = std::max(ms, 0);
  start();
}

void Timer::start() {
  // Leaves whichever clock the timer was running on, so that it cannot tick on both.
  stop();
  if (ManualClock::installed()) {
    m_manual = true;
    // A zero interval still waits one millisecond, so that advancing always ends.
    m_due = manual().now + std::max(m_interval, 1);
    if (!manual().timers.contains(this)) manual().timers.append(this);
    return;
  }
  if (!m_timer) {
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &Timer::fire);
  }
  m_timer->start(m_interval);
}

void Timer::stop() {
  m_manual = false;
  if (m_timer) m_timer->stop();
}

bool Timer::isActive() const { return m_manual || (m_timer && m_timer->isActive()); }

void Timer::fire() { emit timeout(); }

qint64 tickCount() {
  if (ManualClock::installed()) return manual().now;
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.elapsed();
}

ManualClock::ManualClock() {
  ManualState& s = manual();
  s.installed = true;
  s.now = 1000000;  // well away from 0, as a machine's tick count is
  s.timers.clear();
}

ManualClock::~ManualClock() {
  ManualState& s = manual();
  // Timers still waiting on the manual clock stop here; they do not go over to Qt.
  for (const QPointer<Timer>& t : s.timers)
    if (t) t->m_manual = false;
  s.timers.clear();
  s.installed = false;
}

bool ManualClock::installed() { return manual().installed; }

qint64 ManualClock::now() const { return manual().now; }

void ManualClock::advance(qint64 ms) {
  ManualState& s = manual();
  const qint64 end = s.now + std::max<qint64>(ms, 0);
  // The list is searched anew after each tick, because a handler may start, stop or delete timers.
  // A 300 ms timer advanced by 1000 fires at 300, 600 and 900.
  for (;;) {
    s.timers.removeAll(QPointer<Timer>());
    Timer* next = nullptr;
    for (const QPointer<Timer>& t : s.timers)
      if (t->m_manual && t->m_due <= end && (!next || t->m_due < next->m_due)) next = t;
    if (!next) break;
    s.now = next->m_due;
    // Set before firing, so that a handler's own start() or stop() has the last word.
    next->m_due += std::max(next->m_interval, 1);
    next->fire();
  }
  s.now = end;
}

}  // namespace qx::ui

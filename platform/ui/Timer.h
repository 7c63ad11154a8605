#pragma once
// Timers of the forms: a Qt timer, unless a test has installed the manual clock, in which
// case timers started from then on fire only when the test advances that clock. tickCount()
// is the millisecond clock that goes with them.
//
//   qx::ui::ManualClock clock;             // installed for its lifetime
//   form.show();                           // starts an 800 ms timer
//   clock.advance(799);                    // nothing yet
//   clock.advance(1);                      // the timer fires
#include <QObject>

#include <memory>

class QTimer;

namespace qx::ui {

class Timer : public QObject {
  Q_OBJECT
 public:
  explicit Timer(QObject* parent = nullptr);
  ~Timer() override;

  int interval() const { return m_interval; }
  // A running timer restarts its period with the new interval.
  void setInterval(int ms);
  void start();
  void start(int ms);
  void stop();
  bool isActive() const;

 signals:
  void timeout();

 private:
  friend class ManualClock;
  void fire();

  int m_interval = 0;
  bool m_manual = false;  // running on the manual clock
  qint64 m_due = 0;       // manual clock time of the next tick
  QTimer* m_timer = nullptr;
};

// Milliseconds since an arbitrary start: the manual clock's time while one is installed.
qint64 tickCount();

// A clock that tests advance by hand. One at a time; installed while the object lives.
class ManualClock {
 public:
  ManualClock();
  ~ManualClock();
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  static bool installed();
  qint64 now() const;
  // Moves time forward, firing every timer that falls due on the way, in order of time.
  void advance(qint64 ms);
};

}  // namespace qx::ui

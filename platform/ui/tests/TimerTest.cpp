// Timers on the manual clock fire in time order as the test advances it; without it they are
// Qt timers.
#include "platform/ui/Timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

TEST(Timer, ManualClockFiresDueTimersInOrder) {
  ManualClock clock;
  QStringList fired;
  Timer a, b;
  QObject::connect(&a, &Timer::timeout, [&] { fired << QStringLiteral("a%1").arg(tickCount() - 1000000); });
  QObject::connect(&b, &Timer::timeout, [&] {
    fired << QStringLiteral("b%1").arg(tickCount() - 1000000);
    b.stop();  // one-shot by hand
  });
  a.start(300);
  b.start(500);
  clock.advance(299);
  EXPECT_TRUE(fired.isEmpty());
  clock.advance(1000);
  EXPECT_EQ(fired, QStringList({"a300", "b500", "a600", "a900", "a1200"}));
  EXPECT_EQ(tickCount(), 1000000 + 1299);
  EXPECT_FALSE(b.isActive());
  // A new interval restarts the period.
  fired.clear();
  a.setInterval(1000);
  clock.advance(999);
  EXPECT_TRUE(fired.isEmpty());
  clock.advance(1);
  EXPECT_EQ(fired.size(), 1);
}

TEST(Timer, WithoutTheManualClockItIsAQtTimer) {
  EXPECT_FALSE(ManualClock::installed());
  Timer t;
  int ticks = 0;
  QObject::connect(&t, &Timer::timeout, [&] { ++ticks; });
  t.start(10);
  QElapsedTimer wait;
  wait.start();
  while (ticks == 0 && wait.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_GT(ticks, 0);
  t.stop();
  EXPECT_FALSE(t.isActive());
}

}  // namespace

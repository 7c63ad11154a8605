// The tooltip window on a manual clock and a test pointer: the delay, the tolerance, the
// place beside the pointer, the time shown, held buttons and the thread's last tip.
#include "utils/general/QXUtilities.h"
#include "utils/windows/QXUtilitiesUi.h"
#include "utils/testsupport/UiTestSupport.h"
#include "utils/windows/frmTooltip.h"

#include "platform/ui/Pointer.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::Ptr;
using qx::ui::pixelsX;
using qx::ui::pixelsY;

namespace {

class TooltipTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    clock = std::make_unique<qx::ui::ManualClock>();
    u = qx::com::makePtr<QXUtilities>();
  }
  void TearDown() override {
    u.reset();
    clock.reset();
    qx::ui::setTestPointer(std::nullopt);
    UiTest::TearDown();
  }
  frmTooltip* tip() { return findTip(); }
  static frmTooltip* findTip() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<frmTooltip*>(w)) return t;
    return nullptr;
  }
  bool shown() { return tip() && tip()->isVisible(); }
  void pointAt(int x, int y, bool left = false) { qx::ui::setTestPointer(QPoint(x, y), left); }

  std::unique_ptr<qx::ui::ManualClock> clock;
  Ptr<QXUtilities> u;
};

TEST_F(TooltipTest, ShownAfterItsDelayBesideThePointerForFiveSeconds) {
  pointAt(100, 80);
  u->QXShowToolTip(42, QStringLiteral("A & B"), true);
  EXPECT_EQ(tip()->m_strTipText, QStringLiteral("A && B"));
  clock->advance(799);
  EXPECT_FALSE(shown());
  clock->advance(1);
  ASSERT_TRUE(shown());
  EXPECT_EQ(tip()->lblCaption->text(), QStringLiteral("A & B"));  // the ampersand itself
  // Upper left quarter: right of and below the pointer.
  const double x = 100 * qx::ui::twipsPerPixelX(), y = 80 * qx::ui::twipsPerPixelY();
  EXPECT_EQ(tip()->pos(), QPoint(pixelsX(x + 200), pixelsY(y + 100)));
  EXPECT_EQ(tip()->width(), tip()->lblCaption->width() + pixelsX(100));
  EXPECT_EQ(tip()->height(), tip()->lblCaption->height() + pixelsY(60));
  EXPECT_EQ(tip()->lblCaption->pos(), QPoint(pixelsX(50), pixelsY(30)));
  EXPECT_EQ(qx::ui::captureWindow(), tip());
  screenshot(tip(), QStringLiteral("tooltip"));
  clock->advance(4999);
  EXPECT_TRUE(shown());
  clock->advance(1);
  EXPECT_FALSE(shown());
  EXPECT_EQ(qx::ui::captureWindow(), nullptr);
  EXPECT_FALSE(tip()->tmrTimer->isActive());
}

TEST_F(TooltipTest, ToleranceOfTenPixels) {
  const struct {
    int dx;
    bool shows;
  } cases[] = {{10, true}, {11, false}, {-10, true}, {-11, false}};
  int base = 100;
  for (const auto& c : cases) {
    base += 100;  // a new place each time, away from the last tip
    pointAt(base, base);
    u->QXShowToolTip(1, QStringLiteral("Tip"), true);
    clock->advance(400);
    pointAt(base + c.dx, base);
    clock->advance(400);
    EXPECT_EQ(shown(), c.shows) << c.dx;
    EXPECT_EQ(tip()->tmrTimer->isActive(), c.shows) << c.dx;  // moved too far: the timer stops
    u->QXShowToolTip(1, QString(), false);
  }
  // A shown tip goes when the captured pointer leaves the tolerance box.
  pointAt(300, 50);
  u->QXShowToolTip(1, QStringLiteral("Tip"), true);
  clock->advance(800);
  ASSERT_TRUE(shown());
  pointAt(320, 50);
  QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(320, 50), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(tip(), &move);
  EXPECT_FALSE(shown());
}

TEST_F(TooltipTest, NoSecondTipAtTheSameSpot) {
  pointAt(150, 150);
  u->QXShowToolTip(1, QStringLiteral("First"), true);
  clock->advance(800);
  EXPECT_TRUE(shown());
  u->QXShowToolTip(1, QStringLiteral("Second"), true);
  EXPECT_FALSE(shown());  // a new Display hides the shown tip
  clock->advance(2000);
  EXPECT_FALSE(shown());
  // Elsewhere it shows again.
  pointAt(300, 150);
  u->QXShowToolTip(1, QStringLiteral("Third"), true);
  clock->advance(800);
  EXPECT_TRUE(shown());
}

TEST_F(TooltipTest, LowerRightQuarterPlacesTheTipLeftAndAbove) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const int px = screen.width() - 50, py = screen.height() - 40;
  pointAt(px, py);
  u->QXShowToolTip(1, QStringLiteral("Lower right"), true);
  clock->advance(800);
  ASSERT_TRUE(shown());
  const double x = px * qx::ui::twipsPerPixelX(), y = py * qx::ui::twipsPerPixelY();
  EXPECT_EQ(tip()->pos(),
            QPoint(pixelsX(x - qx::ui::twipsX(tip()->width()) - 100), pixelsY(y - 200)));
}

TEST_F(TooltipTest, HeldButtonWaitsAndAPressHides) {
  pointAt(200, 200, true);
  u->QXShowToolTip(1, QStringLiteral("Held"), true);
  clock->advance(3000);
  EXPECT_FALSE(shown());
  EXPECT_TRUE(tip()->tmrTimer->isActive());  // still waiting
  pointAt(200, 200, false);
  clock->advance(800);
  ASSERT_TRUE(shown());
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(200, 200), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(tip(), &press);
  EXPECT_FALSE(shown());
  EXPECT_FALSE(tip()->tmrTimer->isActive());

  // Display(false) closes from any state.
  pointAt(400, 300);
  u->QXShowToolTip(1, QStringLiteral("x"), true);
  u->QXShowToolTip(1, QStringLiteral("x"), false);
  clock->advance(2000);
  EXPECT_FALSE(shown());
}

}  // namespace

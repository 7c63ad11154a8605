// The screen's pointer shape: one value over every window, shown as the application's override
// cursor while it is not 0 and read back as it was set.
#include "platform/ui/Pointer.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

Qt::CursorShape shown() {
  const QCursor* c = QGuiApplication::overrideCursor();
  return c ? c->shape() : Qt::BitmapCursor;  // BitmapCursor: no override
}

TEST(ScreenPointer, HourglassOverEveryWindowUntilSetBackToDefault) {
  EXPECT_EQ(screenMousePointer(), 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  setScreenMousePointer(vbHourglass);
  EXPECT_EQ(screenMousePointer(), 11);
  EXPECT_EQ(shown(), Qt::WaitCursor);
  // Changing the shape replaces the one shown; it does not stack a second one.
  setScreenMousePointer(vbIbeam);
  EXPECT_EQ(shown(), Qt::IBeamCursor);
  setScreenMousePointer(vbCustom);
  EXPECT_EQ(screenMousePointer(), 99);
  EXPECT_EQ(shown(), Qt::ArrowCursor);
  setScreenMousePointer(vbDefault);
  EXPECT_EQ(screenMousePointer(), 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // Default twice does not take away an override cursor someone else set.
  QGuiApplication::setOverrideCursor(Qt::CrossCursor);
  setScreenMousePointer(vbDefault);
  EXPECT_EQ(shown(), Qt::CrossCursor);
  QGuiApplication::restoreOverrideCursor();
}

}  // namespace

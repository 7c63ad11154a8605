// Caption buttons as style bits and the system menu's entries.
#include "platform/ui/WindowStyle.h"

#include <QDialog>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

TEST(WindowStyle, BitsFollowTheWindowFlagsAndAShownWindowStaysShown) {
  QWidget window;
  window.show();
  const HWND h = handleOf(&window);
  EXPECT_EQ(windowStyle(h) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU), WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU);
  ASSERT_TRUE(setWindowStyle(h, WS_SYSMENU));
  EXPECT_EQ(windowStyle(h), WS_SYSMENU);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(window.isVisible());
  ASSERT_TRUE(setWindowStyle(h, 0));
  EXPECT_EQ(windowStyle(h), 0u);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);

  QPushButton* control = new QPushButton(&window);
  EXPECT_FALSE(setWindowStyle(handleOf(control), WS_SYSMENU));
  EXPECT_EQ(windowStyle(handleOf(control)), 0u);
}

TEST(WindowStyle, SystemMenuEntriesAreRemovedByCommand) {
  QDialog dialog;
  const HWND h = handleOf(&dialog);
  EXPECT_EQ(systemMenu(h), QList<int>({SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE}));
  EXPECT_TRUE(removeSystemMenuEntry(h, SC_MOVE));
  EXPECT_TRUE(removeSystemMenuEntry(h, 0));
  EXPECT_FALSE(removeSystemMenuEntry(h, 0));
  EXPECT_TRUE(removeSystemMenuEntry(h, SC_CLOSE));
  EXPECT_EQ(systemMenu(h), QList<int>({SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}));
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(systemMenu(0).isEmpty());
}

}  // namespace

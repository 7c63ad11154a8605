// Caption buttons as style bits and the system menu's entries.
#include "platform/ui/WindowStyle.h"

#include <QDialog>
#include <QPushButton>
#include <QWindow>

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

// A shown window gets its new buttons in place: it is not hidden, shown again or moved (a
// window manager places a window anew each time it is shown), and asking for the buttons it
// has changes nothing.
TEST(WindowStyle, AShownWindowChangesItsButtonsInPlace) {
  struct Counter : QObject {
    int hides = 0, shows = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      hides += e->type() == QEvent::Hide;
      shows += e->type() == QEvent::Show;
      return false;
    }
  } counter;
  QWidget window;
  window.setGeometry(70, 50, 400, 300);
  window.show();
  const QRect before = window.geometry();
  window.installEventFilter(&counter);
  const HWND h = handleOf(&window);
  const quint32 all = WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(setWindowStyle(h, all & ~WS_MINIMIZEBOX));
    EXPECT_EQ(windowStyle(h), all & ~WS_MINIMIZEBOX);
    ASSERT_TRUE(window.windowHandle());
    EXPECT_FALSE(window.windowHandle()->flags() & Qt::WindowMinimizeButtonHint) << "the platform window is told";
    ASSERT_TRUE(setWindowStyle(h, all));
    EXPECT_EQ(windowStyle(h), all);
  }
  EXPECT_EQ(counter.hides, 0);
  EXPECT_EQ(counter.shows, 0);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.geometry(), before);
  const Qt::WindowFlags flags = window.windowFlags();
  ASSERT_TRUE(setWindowStyle(h, all));
  EXPECT_EQ(window.windowFlags(), flags);

  // A window not shown yet takes the flags as a widget and stays hidden.
  QWidget later;
  ASSERT_TRUE(setWindowStyle(handleOf(&later), WS_SYSMENU));
  EXPECT_EQ(windowStyle(handleOf(&later)), WS_SYSMENU);
  EXPECT_FALSE(later.isVisible());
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

// The way out of the process: no window outlives the application object.
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"
#include "main/startup/ProcessEntry.h"
#include "main/tests/MainTestSupport.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

using namespace qx::main;
using namespace qx::main::test;

using ExitWindowsTest = MainTest;

TEST_F(ExitWindowsTest, NoWindowOutlivesTheWayOut) {
  // A start that failed after the splash was shown leaves it (and maybe more) behind: every
  // window goes before the application object does.
  setMainWindowHost(std::make_shared<ProgramMainWindowHost>());
  mainWindowHost()->ShowSplash();
  QPointer<QWidget> stray = new QWidget;
  stray->show();
  QList<QPointer<QWidget>> windows;
  for (QWidget* w : QApplication::topLevelWidgets()) windows << w;
  ASSERT_GE(windows.size(), 2);
  ReleaseWindowsBeforeExit();
  for (const QPointer<QWidget>& w : windows) EXPECT_TRUE(w.isNull());
  EXPECT_TRUE(stray.isNull());
  setMainWindowHost(nullptr);
}

namespace {
// A parentless window that deletes another parentless window when it goes, as a pane that
// closes its neighbours does.
class OwningWindow : public QWidget {
 public:
  explicit OwningWindow(QWidget* owned) : owned_(owned) {}
  ~OwningWindow() override { delete owned_.data(); }

 private:
  QPointer<QWidget> owned_;
};
}  // namespace

TEST_F(ExitWindowsTest, AWindowThatDeletesAnotherOnTheWayOutIsNotDeletedTwice) {
  // A chain of windows, each deleting the next: whichever the walk meets first takes the rest
  // of the chain with it, so the walk meets windows already gone unless it holds them guarded.
  QList<QPointer<QWidget>> chain;
  QWidget* next = new QWidget;
  chain << next;
  for (int i = 0; i < 7; ++i) {
    next = new OwningWindow(next);
    chain << next;
  }
  for (const QPointer<QWidget>& w : chain) w->show();
  ReleaseWindowsBeforeExit();
  for (const QPointer<QWidget>& w : chain) EXPECT_TRUE(w.isNull());
}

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

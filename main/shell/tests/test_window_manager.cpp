// The main window under a real X server with a window manager (Xvfb and openbox): engine menu
// commands leave it where it is, mapped and shown, and an open File menu takes the arrow keys.
// The test starts the server and the window manager and runs its second half in a child
// process of this program on that display; without Xvfb or openbox it is skipped. Screenshots
// go to $QX_SCREENSHOT_DIR (default: the temporary folder).
#include "main/shell/tests/MainWindowFixture.h"

#include "main/shell/CommandRouting.h"
#include "main/infrastructure/ProgramState.h"
#include "main/shell/ShellState.h"
#include "main/shell/ThreadHooks.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"

#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/WindowStyle.h"
#include "testsupport/VirtualDisplay.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>


namespace qx::main::test {
namespace {

// Runs one program twice: a first test starts an X server and openbox, then launches this same
// executable on that display, filtered to the child fixture's tests, and judges it by its exit
// code and printed summary. The environment variable named here tells the two runs apart: with it
// set the launching test skips, without it the child's tests skip, so the launch does not repeat
// itself. In the child, a real main window with a recording engine is put through menu commands
// and key presses, and its geometry, style and menu selection are checked.
constexpr const char* kChildSwitch = "QX_WM_TEST_CHILD";

QString screenshotPath(const QString& name) {
  return QDir(qEnvironmentVariable("QX_SCREENSHOT_DIR", QDir::tempPath())).filePath(name);
}

// The whole screen, window manager's frames included.
void saveScreen(const QString& name) {
  QScreen* screen = QGuiApplication::primaryScreen();
  // A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->grabWindow(0).save(screenshotPath(name))) << screenshotPath(name).toStdString();
}

// ---- the first half: the server, the window manager and the child -------------------------

TEST(WindowManager, EngineCommandsAndMenuKeysUnderAWindowManager) {
  if (qEnvironmentVariableIsSet(kChildSwitch)) GTEST_SKIP() << "the child runs the second half";
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  const QString openbox = QStandardPaths::findExecutable("openbox");
  const QString xprop = QStandardPaths::findExecutable("xprop");
  if (xvfb.isEmpty() || openbox.isEmpty() || xprop.isEmpty())
    GTEST_SKIP() << "needs Xvfb, openbox and xprop (scripts/setup installs them)";

  // Objects go in reverse order of declaration, child, manager, server, so the display's object is
  // the last to be destroyed.
  qx::test::OutsideProgram server;
  QString why;
  QProcessEnvironment env = qx::test::startVirtualDisplay(server, xvfb, xprop, QStringLiteral("1280x900x24"), &why);
  // An empty environment means the display did not come up, which only skips the test; a window
  // manager that does not start is a failure.
  if (env.isEmpty()) GTEST_SKIP() << why.toStdString();

  qx::test::OutsideProgram manager;
  ASSERT_TRUE(qx::test::startWindowManager(manager, openbox, xprop, env, &why)) << why.toStdString();

  QProcess child;
  // An offscreen platform setting inherited from the outer run would leave the child without X
  // windows for openbox to manage.
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert(kChildSwitch, "1");
  env.insert("QX_SCREENSHOT_DIR", qEnvironmentVariable("QX_SCREENSHOT_DIR", QDir::tempPath()));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=WindowManagerChild.*"});
  ASSERT_TRUE(child.waitForStarted(5000));
  const bool ended = child.waitForFinished(180000);
  // Read before the kill, so that a child that hangs for the full three minutes still shows how
  // far it got.
  const QByteArray output = child.readAll();
  if (!ended) child.kill();
  ASSERT_TRUE(ended) << output.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  // Exit code 0 is not enough, because a run whose tests are all skipped ends with 0 too. The 2 is
  // the number of WindowManagerChild tests and has to change with them.
  EXPECT_TRUE(output.contains("[  PASSED  ] 2 tests")) << output.toStdString();
}

// ---- the second half, on the managed display ------------------------------------------------

class WindowManagerChild : public MainWindowTest {
 protected:
  void SetUp() override {
    if (!qEnvironmentVariableIsSet(kChildSwitch)) GTEST_SKIP() << "runs in the child the first half starts";
    MainWindowTest::SetUp();
    setMainWindowHost(std::make_shared<ProgramMainWindowHost>());
    services = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
    state().gServicesEngine = services;
    loadWindow();
    form->MenuTimer()->stop();
    form->setGeometry(160, 120, 900, 600);
    form->show();
    QApplication::setActiveWindow(form.data());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.data()));
    QTest::qWait(500);  // the window manager frames and places it
    // Until start-up counts as done, ExecuteMenuCommand does not pass command 40 on, and the
    // engine's answer below would never run.
    state().gStartupDone = true;
    shellState().InterceptMessages = true;
  }
  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp skipped, so the same check is needed here: outside
    // the child there is nothing to take down.
    if (!qEnvironmentVariableIsSet(kChildSwitch)) return;
    RemoveThreadHooks();
    MainWindowTest::TearDown();
    setMainWindowHost(nullptr);
  }
  qx::com::Ptr<qx::engine::RecordingServicesEngine> services;
};

TEST_F(WindowManagerChild, TwentyEngineCommandsLeaveTheWindowWhereItStarted) {
  // geometry() is the client area, frameGeometry() adds the window manager's frame; with both
  // kept, a new placement and a changed frame are both noticed.
  const QRect frameBefore = form->frameGeometry();
  const QRect before = form->geometry();
  const qx::ui::HWND h = qx::ui::handleOf(form.data());
  ASSERT_TRUE(qx::ui::windowStyle(h) & qx::ui::WS_MINIMIZEBOX);
  int withoutBox = 0;
  services->answer("ExecuteCommand", [&](QVariantList&) {
    if (!(qx::ui::windowStyle(h) & qx::ui::WS_MINIMIZEBOX)) ++withoutBox;
    return 0;
  });
  for (int i = 0; i < 20; ++i) {
    qint32 id = 40;
    ExecuteMenuCommand(id);
    // Gives the window manager time to react to one command before the next, so that a hidden
    // window shows up in the check for that command.
    QTest::qWait(60);
    ASSERT_TRUE(form->isVisible()) << "after command " << i;
  }
  QTest::qWait(500);
  EXPECT_EQ(withoutBox, 20) << "the box is away while each command runs";
  EXPECT_TRUE(qx::ui::windowStyle(h) & qx::ui::WS_MINIMIZEBOX);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->windowHandle()->isExposed()) << "the window is mapped";
  EXPECT_EQ(form->geometry(), before);
  EXPECT_EQ(form->frameGeometry(), frameBefore);
  saveScreen("main-window-after-20-engine-commands.png");
}

TEST_F(WindowManagerChild, DownTwiceInTheFileMenuSelectsTheThirdEntry) {
  InstallThreadHooks();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.data()));
  QTest::keyClick(form->windowHandle(), Qt::Key_F, Qt::AltModifier);
  QTest::qWait(300);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_TRUE(menu) << "Alt+F opens the File menu";
  QList<QAction*> entries;
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && a->isVisible() && a->isEnabled()) entries << a;
  ASSERT_GE(entries.size(), 3);
  // Opened from the keyboard, the menu selects its first entry.
  if (!menu->activeAction()) menu->setActiveAction(entries[0]);
  ASSERT_EQ(menu->activeAction(), entries[0]);
  // From entries[0], two presses must end at entries[2]; one lost key would leave entries[1], two
  // lost keys entries[0].
  QTest::keyClick(menu->windowHandle(), Qt::Key_Down);
  QTest::keyClick(menu->windowHandle(), Qt::Key_Down);
  QTest::qWait(300);
  EXPECT_EQ(menu->activeAction(), entries[2]) << "selected: " << (menu->activeAction() ? menu->activeAction()->text().toStdString() : "none");
  saveScreen("file-menu-after-down-twice.png");
  QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
  QTest::qWait(200);
  EXPECT_FALSE(menu->isVisible());
}

}  // namespace
}  // namespace qx::main::test

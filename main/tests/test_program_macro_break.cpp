// A macro in an endless loop, started from the program's macros dialog, stops when the user
// presses Ctrl+Break on the main window, and the user is told that it was stopped. The program
// runs in this test's process as its process entry starts it, under a real X server with a
// window manager (Xvfb and openbox), where the key comes as the window system gives it (the
// keysym Break). The test starts the server and the window manager and runs its second half
// in a child process of this program on that display; without Xvfb, openbox or xdotool it is
// skipped.
#include "main/infrastructure/MainStrings.h"
#include "main/menus/MenusState.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/commandbars/QXStatusBar.h"
#include "main/macros/MacroInterrupts.h"
#include "main/shell/FQXMain.h"
#include "main/tests/ProgramRunFixture.h"

#include "platform/ui/commandbars/StatusBar.h"
#include "platform/vba/ProjectFile.h"
#include "platform/win/MessageBox.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/VirtualDisplay.h"

#include QX_ROAD_TEST_PATHS

#include <QAbstractButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>


#include <iostream>

#include <optional>

namespace qx::main::test {
namespace {

constexpr const char* kChildSwitch = "QX_MACRO_BREAK_CHILD";

// ---- the first half: the server, the window manager and the child -------------------------

TEST(ProgramMacroBreak, CtrlBreakStopsAnEndlessMacroUnderARealXServer) {
  if (qEnvironmentVariableIsSet(kChildSwitch)) GTEST_SKIP() << "the child runs the second half";
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  const QString openbox = QStandardPaths::findExecutable("openbox");
  const QString xprop = QStandardPaths::findExecutable("xprop");
  const QString xdotool = QStandardPaths::findExecutable("xdotool");
  if (xvfb.isEmpty() || openbox.isEmpty() || xprop.isEmpty() || xdotool.isEmpty())
    GTEST_SKIP() << "needs Xvfb, openbox, xprop and xdotool (scripts/setup installs them)";

  qx::test::OutsideProgram server;
  QString why;
  QProcessEnvironment env = qx::test::startVirtualDisplay(server, xvfb, xprop, QStringLiteral("1400x1000x24"), &why);
  if (env.isEmpty()) GTEST_SKIP() << why.toStdString();

  qx::test::OutsideProgram manager;
  ASSERT_TRUE(qx::test::startWindowManager(manager, openbox, xprop, env, &why)) << why.toStdString();

  QProcess child;
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert(kChildSwitch, "1");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ProgramMacroBreakChild.*"});
  ASSERT_TRUE(child.waitForStarted(5000));
  const bool ended = child.waitForFinished(240000);
  const QByteArray output = child.readAll();
  if (!ended) child.kill();
  std::cerr << output.toStdString();  // the child's run, for the record
  ASSERT_TRUE(ended);
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// ---- the second half, in the program on the managed display ---------------------------------

// The action of the menu bar's menus (and their submenus) that shows that text.
QAction* findMenuAction(const QList<QAction*>& actions, const QString& text) {
  for (QAction* a : actions) {
    if (plain(a->text()) == text) return a;
    if (QMenu* menu = a->menu()) {
      emit menu->aboutToShow();  // popups are brought up to date as they open
      if (QAction* found = findMenuAction(menu->actions(), text)) return found;
    }
  }
  return nullptr;
}

class ProgramMacroBreakChild : public ProgramRunTest {
 protected:
  ProgramMacroBreakChild() : ProgramRunTest(QX_PROGRAM, QX_SAMPLE) {}

  void SetUp() override {
    if (!qEnvironmentVariableIsSet(kChildSwitch)) GTEST_SKIP() << "runs in the child the first half starts";
    ProgramRunTest::SetUp();
    // Message boxes: their texts, and when the first came.
    qx::win::MessageBoxService::setPresenter([this](const qx::win::MessageBoxRequest& r) {
      if (messages.isEmpty()) firstMessage = clock.elapsed();
      messages << r.text;
      styles << r.style;
      return qx::win::messageBoxDefaultAnswer(r.style);
    });
    // The macro project the program loads at its start: a macro that never ends by itself.
    const QString project = qx::test::testRoot() + QStringLiteral("/Breaks.mac");
    qx::vba::ProjectData data;
    data.name = QStringLiteral("Breaks");
    data.modules = {qx::vba::ModuleData{QStringLiteral("Loops"), 0,
                                        QStringLiteral("Public Sub Forever()\n  Dim i\n  Do\n    i = i + 1\n  Loop\nEnd Sub\n")}};
    qx::vba::writeFileAtomically(project, qx::vba::writeProjectDocument(data));
    WriteIni(QStringLiteral("Macros"), QStringLiteral("TemporaryAutoLoad1"),
             project + QStringLiteral("|vxReadWrite|vxExclusive|bProjectActive"));
    WriteIni(QStringLiteral("Macros"), QStringLiteral("SecurityLevel"), QStringLiteral("1"));
  }

  void armDialogs() override {
    qx::ui::onNextModalDialog([this](QDialog* d) {
      armDialogs();
      const QString name = d->objectName();
      if (name == u"frmLogin") {
        d->findChild<QLineEdit*>("auditId")->setText("SAMPLE");
        d->findChild<QLineEdit*>("password")->setText("macro-break-password");
        d->findChild<QAbstractButton*>("cmdOK")->click();
      } else if (name == u"frmOpenEncyclopedia") {
        d->findChild<QAbstractButton*>("optFile")->click();
        d->findChild<QLineEdit*>("filePath")->setText(sample);
        d->findChild<QAbstractButton*>("cmdOK")->click();
      } else if (name == u"frmChooseWorkspace") {
        d->findChild<QAbstractButton*>("cmdOK")->click();
      } else if (name == u"macrosDialog") {
        // The user picks the endless macro and runs it.
        auto* list = d->findChild<QListWidget*>("macroList");
        const QList<QListWidgetItem*> found = list->findItems("Breaks.Loops.Forever", Qt::MatchExactly);
        if (found.isEmpty()) {
          d->reject();
          return;
        }
        list->setCurrentItem(found.first());
        d->findChild<QAbstractButton*>("cmdRun")->click();
      } else {
        d->reject();
      }
    });
  }

  QElapsedTimer clock;
  std::optional<qint64> firstMessage;
  QList<int> styles;
};

TEST_F(ProgramMacroBreakChild, CtrlBreakOnTheMainWindowStopsTheMacroAndSaysSo) {
  const EntryOutcome outcome = Main({});
  ASSERT_FALSE(outcome.endNow) << "the start ended with " << outcome.exitCode;
  auto* window = qobject_cast<QMainWindow*>(state().gMainForm.data());
  ASSERT_TRUE(window);
  window->resize(1200, 850);
  window->show();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  settle(500);
  ASSERT_TRUE(menusState().gAuditIDSeen) << messages.join(" | ").toStdString();
  messages.clear();
  QAction* macros = findMenuAction(window->menuBar()->actions(), QStringLiteral("Macros..."));
  ASSERT_TRUE(macros) << "Tools > Macros...";

  // While the macro runs: the status line names it, and the user presses Ctrl+Break on the main
  // window (xdotool brings it to the front and types the key through the X server, as a keyboard).
  auto* form = qobject_cast<FQXMain*>(window);
  ASSERT_TRUE(form);
  QString statusWhileRunning;
  std::optional<qint64> keySent;
  QTimer press;
  press.setSingleShot(true);
  QObject::connect(&press, &QTimer::timeout, [&] {
    statusWhileRunning = form->Statusbar()->statusBar()->FindPane(1)->Text();
    keySent = clock.elapsed();
    QProcess::startDetached(QStringLiteral("xdotool"), {"windowactivate", "--sync", QString::number(window->winId()),
                                                        "key", "ctrl+Break"});
  });
  // Should the key not stop it, the macro is ended from outside, so that the case can end.
  QTimer rescue;
  rescue.setSingleShot(true);
  QObject::connect(&rescue, &QTimer::timeout, [] {
    ADD_FAILURE() << "the macro did not stop on Ctrl+Break";
    macros::EndRunningMacros();
  });
  clock.start();
  press.start(1500);
  rescue.start(60000);
  macros->trigger();  // returns once the macro has ended and its message was answered
  rescue.stop();

  ASSERT_TRUE(keySent) << "the key was not sent";
  EXPECT_EQ(statusWhileRunning, FormatLocalString(LocalString(424), {"Breaks.Loops.Forever"}));
  ASSERT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
  EXPECT_TRUE(messages.at(0).startsWith(LocalString(419) + "\r\n")) << messages.at(0).toStdString();
  EXPECT_TRUE(messages.at(0).contains(LocalString(423) + "Loops.Forever, line ")) << messages.at(0).toStdString();
  EXPECT_EQ(styles.at(0), qx::win::vbInformation);
  ASSERT_TRUE(firstMessage);
  const qint64 stoppedAfter = *firstMessage - *keySent;
  std::cerr << "the macro stopped " << stoppedAfter << " ms after Ctrl+Break was sent" << std::endl;
  EXPECT_LT(stoppedAfter, 10000) << "a generous bound: the stop comes at the macro's next yield";
  EXPECT_EQ(form->Statusbar()->statusBar()->FindPane(1)->Text(), LocalString(367)) << "ready again";
  if (QAction* exit = findMenuAction(window->menuBar()->actions(), QStringLiteral("Exit"))) exit->trigger();
  settle(200);
}

}  // namespace
}  // namespace qx::main::test

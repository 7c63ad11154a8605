// QXUtilities on windows, processes and help: finding windows by class and caption, their
// texts and user data, caption buttons and system menus, message boxes owned by a window,
// running a command and waiting, and starting the help with the topic as one argument.
#include "utils/general/QXUtilities.h"
#include "utils/testsupport/UiTestSupport.h"

#include "platform/win/MessageBox.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/WindowStyle.h"

#include "platform/com/Dispatch.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QThread>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::Ptr;

namespace {

using WindowsTest = UiTest;

qint32 hwnd(QWidget* w) { return qint32(qx::ui::handleOf(w)); }

QString argvOut() { return qx::test::testRoot() + QStringLiteral("/argv.bin"); }

QStringList readArgv(int waitMs = 5000) {
  QElapsedTimer wait;
  wait.start();
  while (!QFile::exists(argvOut()) && wait.elapsed() < waitMs) QThread::msleep(20);
  QThread::msleep(50);
  QFile f(argvOut());
  if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<not started>")};
  QStringList args;
  for (const QByteArray& a : f.readAll().split('\0'))
    if (!a.isEmpty()) args << QString::fromUtf8(a);
  return args;
}

QString dump() { return QStringLiteral("\"%1\"").arg(QString::fromUtf8(QX_ARGVDUMP)); }

TEST_F(WindowsTest, FindWindowByClassCaptionAndUserData) {
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  QDialog first, second, third;
  first.setWindowTitle(QStringLiteral("Modelhall - Diagram"));
  first.setProperty(qx::ui::kWindowClassProperty, QStringLiteral("QXFrameMain"));
  second.setWindowTitle(QStringLiteral("Modelhall - Browser"));
  second.setProperty(qx::ui::kWindowClassProperty, QStringLiteral("QXFrameBrowser"));
  third.setWindowTitle(QStringLiteral("Other"));
  third.setProperty(qx::ui::kWindowClassProperty, QStringLiteral("QXFrameBrowser"));
  auto* label = new QLabel(QStringLiteral("Inside"), &second);
  for (QWidget* w : {&first, &second, &third}) hwnd(w);  // in this order
  u->QX_SetWindowUserData(hwnd(&third), 99);

  const struct {
    const char* classPrefix;
    const char* classPostfix;
    const char* namePrefix;
    qint32 userData;
    QWidget* expected;
  } cases[] = {
      {"", "", "", -1, &first},  // all omitted: the first top-level window
      {"QXFrame", "Browser", "", -1, &second},
      {"", "Browser", "Other", -1, &third},
      {"", "", "", 99, &third},
      {"qxframe", "", "", -1, nullptr},  // exact comparison
      {"NoSuchClass", "", "", -1, nullptr},
      {"", "", "Modelhall - B", 99, nullptr},
  };
  for (const auto& c : cases) {
    const QVariant found = u->QX_FindWindowByPrefixPostFix(0, 0, QString::fromLatin1(c.classPrefix),
                                                           QString::fromLatin1(c.classPostfix),
                                                           QString::fromLatin1(c.namePrefix), c.userData);
    if (c.expected)
      EXPECT_EQ(found, QVariant(hwnd(c.expected))) << c.classPrefix << "|" << c.classPostfix << "|" << c.namePrefix;
    else
      EXPECT_FALSE(found.isValid()) << c.classPrefix << "|" << c.namePrefix;
  }
  EXPECT_EQ(qx::com::call(u, "QX_FindWindowByPrefixPostFix", {}), QVariant(hwnd(&first)));
  // Below a window: its controls.
  EXPECT_EQ(u->QX_FindWindowByPrefixPostFix(hwnd(&second), 0, QStringLiteral("QLab")), QVariant(hwnd(label)));
  EXPECT_FALSE(u->QX_FindWindowByPrefixPostFix(hwnd(&third), 0, QStringLiteral("QLab")).isValid());
}

TEST_F(WindowsTest, TextsAndUserDataThroughHandles) {
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  QDialog form;
  form.setWindowTitle(QStringLiteral("Before"));
  EXPECT_EQ(u->QX_ReadWindowText(hwnd(&form)), QStringLiteral("Before"));
  EXPECT_EQ(u->QX_WriteWindowText(hwnd(&form), QStringLiteral("After")), 1);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("After"));
  u->QX_SetWindowUserData(hwnd(&form), -5);
  EXPECT_EQ(u->QX_GetWindowUserData(QVariant(hwnd(&form))), -5);
  EXPECT_EQ(qx::com::call(u, "QX_GetWindowUserData", {double(hwnd(&form))}).toInt(), -5);
  // Handles that are no window of ours.
  for (qint32 bad : {0, -1, 0x7FFFFFF0}) {
    EXPECT_EQ(u->QX_ReadWindowText(bad), QString());
    EXPECT_EQ(u->QX_WriteWindowText(bad, QStringLiteral("x")), 0);
    EXPECT_EQ(u->QX_GetWindowUserData(bad), 0);
    u->QX_SetWindowUserData(bad, 1);
    u->QX_RemoveFormStyleButtons(bad, true, true, true);
  }
}

TEST_F(WindowsTest, CaptionButtonsAndSystemMenu) {
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  QDialog form;
  form.show();
  const qint32 h = hwnd(&form);
  u->QX_RemoveFormStyleButtons(h, true, true, true);
  EXPECT_EQ(qx::ui::windowStyle(h), 0u);
  u->QX_RemoveFormStyleButtons(h, false, false, false);  // all false adds all three
  EXPECT_EQ(qx::ui::windowStyle(h), qx::ui::WS_MINIMIZEBOX | qx::ui::WS_MAXIMIZEBOX | qx::ui::WS_SYSMENU);
  u->QX_RemoveFormStyleButtons(h, false, true, false);
  EXPECT_EQ(qx::ui::windowStyle(h), qx::ui::WS_MINIMIZEBOX | qx::ui::WS_SYSMENU);
  EXPECT_TRUE(form.isVisible());

  u->QX_RemoveFormSysMenus(h, true, false, true, false, true, false, true);
  EXPECT_EQ(qx::ui::systemMenu(h), QList<int>({qx::ui::SC_RESTORE, qx::ui::SC_SIZE, qx::ui::SC_MAXIMIZE}));
  EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(WindowsTest, MessageBoxOwnedByAWindowTakesItsCaption) {
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  QDialog owner, front;
  owner.setWindowTitle(QStringLiteral("Owner caption"));
  front.setWindowTitle(QStringLiteral("Front caption"));
  front.show();
  front.activateWindow();
  QElapsedTimer wait;
  wait.start();
  while (QApplication::activeWindow() != &front && wait.elapsed() < 2000) QApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), &front);

  qx::win::MessageBoxService::queueAnswers({qx::win::vbNo, qx::win::vbOK, qx::win::vbOK});
  EXPECT_EQ(u->QX_MsgBox(QStringLiteral("Save?"), qx::win::vbYesNo, qx::com::missing(), hwnd(&owner)), qx::win::vbNo);
  u->QX_MsgBox(QStringLiteral("Done"));
  u->QX_MsgBox(QStringLiteral("Titled"), 0, QStringLiteral("Mine"));
  const auto records = qx::win::MessageBoxService::recorded();
  ASSERT_EQ(records.size(), 3);
  EXPECT_EQ(records[0].request.title, QStringLiteral("Owner caption"));
  EXPECT_EQ(records[0].request.style, qx::win::vbYesNo);
  EXPECT_EQ(records[0].request.owner, qx::ui::HWND(hwnd(&owner)));
  EXPECT_EQ(records[1].request.title, QStringLiteral("Front caption"));
  EXPECT_EQ(records[1].request.owner, qx::ui::HWND(hwnd(&front)));
  EXPECT_EQ(records[2].request.title, QStringLiteral("Mine"));
}

TEST_F(WindowsTest, RunAndWaitWithTimeOut) {
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  qputenv("QXWIN_ARGV_OUT", QFile::encodeName(argvOut()));
  QVariant error = QStringLiteral("unchanged");
  EXPECT_TRUE(u->QX_ShellAndWaitForTermination(dump() + QStringLiteral(" one \"two three\""), 1, error, 10000));
  EXPECT_EQ(readArgv(0), QStringList({"one", "two three"}));
  EXPECT_EQ(error, QVariant(QStringLiteral("unchanged")));

  // A time-out: false with its text; the program is not ended.
  QFile::remove(argvOut());
  // The program sleeps far longer than the wait, so a loaded machine still tells them apart.
  qputenv("QXWIN_SLEEP_MS", "6000");
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(u->QX_ShellAndWaitForTermination(dump() + QStringLiteral(" late"), 1, error, 300));
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_EQ(error.toString(), QStringLiteral("The process did not end within the time allowed."));
  EXPECT_EQ(readArgv(15000), QStringList({"late"}));  // written after its sleep: it was not ended

  // A time-out of 0 waits however long the program runs.
  qputenv("QXWIN_SLEEP_MS", "600");
  t.restart();
  EXPECT_TRUE(u->QX_ShellAndWaitForTermination(dump(), 1, error, 0));
  EXPECT_GE(t.elapsed(), 600);
  qunsetenv("QXWIN_SLEEP_MS");

  // A program that does not exist: the platform's description.
  error = QVariant();
  EXPECT_FALSE(u->QX_ShellAndWaitForTermination(qx::test::testRoot() + QStringLiteral("/no/such/program"), 1, error));
  EXPECT_FALSE(error.toString().isEmpty());
  // Late-bound, with the error argument left out.
  EXPECT_TRUE(qx::com::call(u, "QX_ShellAndWaitForTermination", {dump(), 0, qx::com::missing(), 10000}).toBool());
}

TEST_F(WindowsTest, HelpGetsTheTopicAsOneArgument) {
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  qputenv("QXWIN_ARGV_OUT", QFile::encodeName(argvOut()));
  FakeUtils::results.insert(QStringLiteral("ReadSetting"), dump() + QStringLiteral(" --help-book \"My Help\""));

  const struct {
    qint32 mode;
    const char* topic;
    bool opened;
    QStringList args;
    const char* topicAfter;
  } cases[] = {
      {QXEnums::Help_Mode_Context, "4711", true, {"--help-book", "My Help", "4711"}, "4711"},
      // A topic with blanks, quotes and shell characters stays one argument and is never run.
      {QXEnums::Help_Mode_Topic, "a b\"c; touch pwned", true, {"--help-book", "My Help", "a b\"c; touch pwned"},
       "a b\"c; touch pwned"},
      {QXEnums::Help_Mode_Topic, "OOMethod/XSD_Overview.htm", true, {"--help-book", "My Help"}, ""},  // retired
      {QXEnums::Help_Mode_Index, "4711", true, {"--help-book", "My Help"}, "4711"},  // modes without topic
      {QXEnums::Help_Mode_Context, "--exec=rm", false, {}, "--exec=rm"},  // could pass for an option
  };
  for (const auto& c : cases) {
    QFile::remove(argvOut());
    QVariant topic = QString::fromUtf8(c.topic);
    EXPECT_EQ(qx::com::call(u, "QX_Util_Help", {c.mode, qx::com::byRef(topic), 0}).toBool(), c.opened) << c.topic;
    EXPECT_EQ(topic.toString(), QString::fromUtf8(c.topicAfter));
    if (c.opened) {
      EXPECT_EQ(readArgv(), c.args) << c.topic;
    }
  }
  QThread::msleep(100);
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
  EXPECT_FALSE(QFile::exists(argvOut()));  // the refused topic started nothing

  // The command comes from the product section's "Help"; without one there is no help.
  ASSERT_FALSE(FakeUtils::calls.isEmpty());
  EXPECT_EQ(FakeUtils::calls.last().args.mid(1, 2), QVariantList({QStringLiteral("Modelhall"), QStringLiteral("Help")}));
  FakeUtils::results.insert(QStringLiteral("ReadSetting"), QString());
  EXPECT_FALSE(u->QX_Util_Help());
  EXPECT_TRUE(u->QX_Util_CloseHelp().isNull());
}

}  // namespace

// QXUI's encyclopedia notifications on the real main window (offscreen), with the program's own
// NotificationShell: the toolbar layout saved at EncyClose, and the events reaching a client.
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUI.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/shell/FQXMain.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Events.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/win/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qx::main::test {
namespace {

using qx::com::Ptr;

// A variable that is set but empty doesn't fall back to the temporary folder: the path then lies
// in the current directory.
QString screenshotPath(const QString& name) {
  return QDir(qEnvironmentVariable("QX_SCREENSHOT_DIR", QDir::tempPath())).filePath(name);
}

class QXUIWindowTest : public MainWindowTest {
 protected:
  // The engine and the window host are in place before loadWindow, and the folder of the toolbar
  // file is made here so that a close can create the file in it.
  void SetUp() override {
    MainWindowTest::SetUp();
    state().gServicesEngine = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
    setMainWindowHost(std::make_shared<ProgramMainWindowHost>());
    loadWindow();
    // The flag is up only while gApplication is made. The client below is made with it down, as a
    // second Application beside the main one.
    objectModelState().gCreatingMainApplication = true;
    objectModelState().gApplication = qx::com::makePtr<Application>();
    objectModelState().gCreatingMainApplication = false;
    client = qx::com::makePtr<Application>();
    // The handler asks the client for its encyclopedia while the event is being delivered, so each
    // recorded line also fixes the order of the work: "EncyOpen set" means it was already there,
    // "EncyClose Nothing" that it was already gone.
    qx::com::connectEventHandler(client.get(), &sinks, [this](const QString& e, QVariantList&) {
      const bool has = !client->encyclopedia().isNothing();
      events << e + (has ? " set" : " Nothing");
    });
    ui = qx::com::createObject<QXUI>(QStringLiteral("qxmodeler.QXUI"));
    QDir().mkpath(QFileInfo(userToolbarFile()).path());
  }
  void TearDown() override {
    ui = nullptr;
    client = nullptr;
    objectModelState().gEncyclopedia = nullptr;
    objectModelState().gApplication = nullptr;
    setMainWindowHost(nullptr);
    MainWindowTest::TearDown();
  }

  QObject sinks;
  QStringList events;
  Ptr<Application> client;
  Ptr<QXUI> ui;
};

TEST_F(QXUIWindowTest, EncyCloseSavesTheToolbarLayout) {
  ui->EncyOpen();
  ASSERT_TRUE(qx::ui::saveScreenshot(form, screenshotPath("qxui-ency-open.png")));
  // Removed after the open, so a file found after the close can only have been written since then.
  QFile::remove(userToolbarFile());
  ui->EncyClose();
  ASSERT_TRUE(qx::ui::saveScreenshot(form, screenshotPath("qxui-ency-close.png")));
  ASSERT_TRUE(QFile::exists(userToolbarFile()));
  EXPECT_TRUE(readFile(userToolbarFile()).contains("DockSystemState"));
  EXPECT_FALSE(form->ATB()->GetDockState().isEmpty());
  EXPECT_EQ(events, QStringList({"EncyOpen set", "EncyClose Nothing"}));
  EXPECT_FALSE(neighbours->only({"HideBandTools 1"}).isEmpty());
}

TEST_F(QXUIWindowTest, EncyCloseLeavesTheToolbarFileAloneWhenAskedTo) {
  ui->EncyOpen();
  state().gStartupDone = true;
  state().gQuietMode = true;  // the reset question is asked in the quiet mode too
  // The answer has to be queued before ConfirmResetToolbars asks its question.
  qx::win::MessageBoxService::queueAnswer(qx::win::vbYes);
  form->ConfirmResetToolbars();
  // Without this flag the missing file below would prove nothing about EncyClose.
  ASSERT_TRUE(form->bGetDoNotSaveToolbar());
  ui->EncyClose();
  EXPECT_FALSE(QFile::exists(userToolbarFile()));
  EXPECT_EQ(events, QStringList({"EncyOpen set", "EncyClose Nothing"}));
}

TEST_F(QXUIWindowTest, AToolbarFileThatCannotBeWrittenDoesNotStopTheClose) {
  ui->EncyOpen();
  // A folder where the file should be: the save fails whoever runs the test.
  QFile::remove(userToolbarFile());
  // mkpath makes a folder under the file's own name.
  ASSERT_TRUE(QDir().mkpath(userToolbarFile()));
  ui->EncyClose();
  EXPECT_EQ(events, QStringList({"EncyOpen set", "EncyClose Nothing"}));
  // The failed save must not keep the encyclopedia alive: the event is sent and the global
  // reference is cleared all the same.
  EXPECT_FALSE(objectModelState().gEncyclopedia);
  // QFile::remove does not take away a folder, so one left here would block the toolbar file for
  // later tests.
  QDir(userToolbarFile()).removeRecursively();
}

}  // namespace
}  // namespace qx::main::test

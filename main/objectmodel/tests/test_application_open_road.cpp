// The user's road on the real main window (offscreen): File > Open Encyclopedia... shows the
// engine's open dialog, the user names a copy of the sample and logs in, and the program's
// own engine calls carry the open through the main Application's exchange with the services
// engine: the sample is open and the window's caption names it. Screenshots of the dialogs and
// the window go to the test's folder (and QX_SCREENSHOTS when set).
#include "main/objectmodel/Application.h"
#include "main/shell/EncyOpenCalls.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "main/infrastructure/EceptionHandling.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"
#include "main/startup/ProgramEngineCalls.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "main/shell/BrowserWindows.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/services/EngineObjects.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/WindowHandles.h"
#include "testsupport/TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <iostream>

namespace qx::main::test {
namespace {

void saveShot(QWidget* w, const QString& name) {
  qx::ui::saveScreenshot(w, qx::test::testRoot() + u'/' + name);
  const QByteArray folder = qgetenv("QX_SCREENSHOTS");
  if (!folder.isEmpty()) qx::ui::saveScreenshot(w, QString::fromLocal8Bit(folder) + u'/' + name);
}

// QXUI as far as this road goes, until the program has its own: the engine's report of the
// open refreshes the main window's caption, as QXUI.EncyOpen does.
class CaptionQXUI : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE void EncyOpen() { UpdateMainCaption(); }
};

// The menu bar's action of that text under the menu of that title (texts as shown, with "&").
QAction* menuAction(QMainWindow* window, const QString& menuTitle, const QString& text) {
  for (QAction* top : window->menuBar()->actions()) {
    if (top->text() != menuTitle || !top->menu()) continue;
    for (QAction* a : top->menu()->actions())
      if (a->text().section(u'\t', 0, 0) == text) return a;
  }
  return nullptr;
}

class OpenRoadTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    qx::engine::resetEngineObjects();
    sample = qx::test::testRoot() + QStringLiteral("/Sample.qxe");
    QFile::remove(sample);
    ASSERT_TRUE(QFile::copy(qx::engine::sampleEncyclopediaPath(), sample));
    QFile::setPermissions(sample, QFile::ReadOwner | QFile::WriteOwner);
    ProgramState& s = state();
    s.gServicesEngine = NewServicesEngine();
    s.gImfEngine = NewImfEngine();
    // The program's own engine calls: the open goes to the main Application.
    setEngineCalls(std::make_shared<ProgramEngineCalls>());
    setEncyOpenCalls(nullptr);  // the shell's own open calls
    setMainWindowHost(std::make_shared<ProgramMainWindowHost>());
    loadWindow();
    form->show();
    // The engine started with the main window as its frame: its dialogs are windows.
    QVariant menu = 0;
    ASSERT_EQ(qx::com::call(s.gServicesEngine, "QXObjStart",
                            {qint32(qx::ui::handleOf(form.data())), 0, QString(), qx::com::byRef(menu)})
                  .toInt(),
              0);
    s.gAppRunning = true;
    objectModelState().gCreatingMainApplication = true;
    objectModelState().gApplication = qx::com::makePtr<Application>();
    objectModelState().gCreatingMainApplication = false;
    s.gStartupDone = true;
    // This test program has no QXUI of its own: the registry names the program as the one that
    // serves it, which is not started from here.
    qx::com::registerClass<CaptionQXUI>(kQXUI);
    fakeQXUI = true;
  }
  void TearDown() override {
    qx::ui::clearModalHandlers();
    ProgramState& s = state();
    if (s.gServicesEngine) qx::com::call(s.gServicesEngine, "QXObjEnd");
    objectModelState().gApplication = nullptr;
    RemoveExceptionHandling();
    setMainWindowHost(nullptr);
    delete form.data();
    s.gServicesEngine = nullptr;
    s.gImfEngine = nullptr;
    qx::engine::resetEngineObjects();
    if (fakeQXUI) qx::com::unregisterClass(kQXUI);
    MainWindowTest::TearDown();
  }

  const QString kQXUI = QStringLiteral("qxmodeler.QXUI");
  bool fakeQXUI = false;
  QString sample;
};

TEST_F(OpenRoadTest, FileOpenOfTheSampleOpensItAndTheCaptionNamesIt) {
  QStringList dialogs;
  // The open dialog: the user picks "Encyclopedia file" and names the copy of the sample.
  qx::ui::onNextModalDialog([&](QDialog* d) {
    dialogs << d->objectName();
    d->findChild<QAbstractButton*>("optFile")->click();
    d->findChild<QLineEdit*>("filePath")->setText(sample);
    saveShot(d, "open-road-1-open-dialog.png");
    d->findChild<QAbstractButton*>("cmdOK")->click();
  });
  // The login: the sample's user, whose first login sets the password.
  qx::ui::onNextModalDialog([&](QDialog* d) {
    dialogs << d->objectName();
    d->findChild<QLineEdit*>("auditId")->setText("SAMPLE");
    d->findChild<QLineEdit*>("password")->setText("sample-password");
    saveShot(d, "open-road-2-login.png");
    d->findChild<QAbstractButton*>("cmdOK")->click();
  });

  QAction* open = menuAction(form, "&File", "&Open Encyclopedia...");
  if (!open) {
    for (QAction* top : form->menuBar()->actions()) {
      std::string line = top->text().toStdString() + ":";
      if (top->menu())
        for (QAction* a : top->menu()->actions()) line += " [" + a->text().toStdString() + "]";
      std::cerr << line << std::endl;
    }
  }
  ASSERT_TRUE(open) << "File > Open Encyclopedia...";
  open->trigger();
  QApplication::processEvents();

  EXPECT_EQ(dialogs, QStringList({"frmOpenEncyclopedia", "frmLogin"}));
  EXPECT_TRUE(messages().isEmpty()) << messages().join(" | ").toStdString();
  const qx::engine::Encyclopedia* ency = qx::engine::EngineState::instance().encyclopedia();
  ASSERT_NE(ency, nullptr) << "the sample is open";
  EXPECT_EQ(QFileInfo(ency->path()).canonicalFilePath(), QFileInfo(sample).canonicalFilePath());
  // The caption names the encyclopedia (the engine's text for it) after the product.
  QVariantList info{4, QString(), 255};
  qx::com::call(state().gServicesEngine, "GetEngineString", info);
  const QString name = info.value(1).toString().section(QChar(0), 0, 0);
  EXPECT_FALSE(name.isEmpty());
  EXPECT_TRUE(form->windowTitle().contains(name)) << form->windowTitle().toStdString();
  EXPECT_NE(form->windowTitle(), LocalString(55023));
  std::cerr << "caption: " << form->windowTitle().toStdString() << std::endl;
  EXPECT_EQ(GetIni("Wizard", "LastEncyclopedia", ""), sample);
  saveShot(form, "open-road-3-opened.png");
}

}  // namespace
}  // namespace qx::main::test

#include "test_application_open_road.moc"

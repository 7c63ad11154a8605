// The browsers following the engine, driven as a user on the real main window (offscreen) with
// the program's own classic explorer, browser pane and tree over a fresh copy of the sample
// encyclopedia: the explorer's popup shows the tree's commands with their texts, and the
// engine's first new item asks the auto-refresh question once.
#include "main/browser/FBrowse.h"
#include "main/browser/QXMainBrowse.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/shell/ExplorerPanes.h"
#include "main/tests/RealMainWindowFixture.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"
#include "main/startup/ProgramBrowserCalls.h"
#include "main/startup/ProgramPaneNeighbours.h"
#include "main/startup/StartApplication.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/ui/ModalDialogs.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::engine::EngineState;

void saveShot(QWidget* w, const QString& name) {
  const QImage shot = w->grab().toImage();
  shot.save(qx::test::testRoot() + u'/' + name);
  const QByteArray folder = qgetenv("QX_SCREENSHOTS");
  if (!folder.isEmpty()) shot.save(QString::fromLocal8Bit(folder) + u'/' + name);
}

class BrowserFollowRoadTest : public RealMainWindowTest {
 protected:
  void SetUp() override {
    RealMainWindowTest::SetUp();
    ASSERT_TRUE(qx::test::openSampleCopy("Sample.qxe"));
    setBrowserCalls(std::make_shared<ProgramBrowserCalls>());
    setPaneNeighbours(std::make_shared<ProgramPaneNeighbours>());
    startupSettings().gEnableClassicExplorer = true;
    commandLineOptions().gUniformSelection = true;
  }
  void TearDown() override {
    qx::ui::clearModalHandlers();
    RealMainWindowTest::TearDown();
  }
  void releaseNeighbours() override {
    setPaneNeighbours(nullptr);
    setBrowserCalls(nullptr);
  }
  FBrowse* openExplorer() {
    OpenClassicExplorer(true);
    QApplication::processEvents();
    form->resize(1100, 750);
    QApplication::processEvents();
    return qobject_cast<FBrowse*>(commandBarsState().gClassicExplorerForm.data());
  }
  // A new definition made and saved through the engine, as an editor or a macro does.
  static qint32 createItem(const QString& name) {
    const qx::engine::MetaType* process =
        EngineState::instance().encyclopedia()->metamodel().typeByName(qx::engine::kDefinitionClass, "Process");
    EXPECT_TRUE(process);
    if (!process) return 0;
    QVariantList create{name, process->number, 0};
    EXPECT_EQ(qx::com::call(state().gImfEngine, "QXCreateDefinition", create).toInt(), 0);
    QVariantList save{create[2], 0};
    EXPECT_EQ(qx::com::call(state().gImfEngine, "QXSaveDefinition", save).toInt(), 0);
    QVariantList close{create[2]};
    qx::com::call(state().gImfEngine, "QXCloseDefinition", close);
    return save[1].toInt();
  }
};

TEST_F(BrowserFollowRoadTest, TheExplorersPopupShowsTheTreesCommandsWithTheirTexts) {
  FBrowse* browse = openExplorer();
  ASSERT_TRUE(browse);
  ASSERT_TRUE(qobject_cast<QXMainBrowse*>(browse->ctlBrowse()));

  // The user right-clicks the tree and looks at the popup, then closes it.
  QStringList shown;
  QStringList disabled;
  QTimer user;
  user.setInterval(10);
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    user.stop();
    saveShot(menu, "explorer-popup-texts.png");
    for (QAction* a : menu->actions()) {
      if (!a->isVisible()) continue;
      shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
      if (!a->isSeparator() && !a->isEnabled()) disabled << a->text();
    }
    menu->close();
  });
  user.start();
  browse->ctlBrowse_OpenMenu();
  EXPECT_EQ(shown, QStringList({"New...", "Delete", "Open Read-Only", "Properties", "-", "Refresh", "Expand All", "Copy",
                                "Rename...", "Export XML...", "-", "Configure Tabs...", "Matrix Viewer",
                                "Export or Publish...", "Import...", "Generate Property Set..."}));
  // The item commands work on items, New on a type or an item; the tree's current node here is
  // the collection.
  EXPECT_EQ(disabled, QStringList({"New...", "Delete", "Copy", "Rename...", "Export XML...", "Matrix Viewer",
                                   "Export or Publish...", "Generate Property Set..."}));
}

TEST_F(BrowserFollowRoadTest, TheFirstNewItemAsksWhetherBrowsersRefreshThemselvesOnce) {
  qxdesign().SetAutoRefresh(0);
  ASSERT_TRUE(EngineState::instance().host()) << "the engine reaches the shell";
  // No browser open: the engine's new item asks nothing.
  int asked = 0;
  auto answerYes = [&asked](QDialog* d) {
    ++asked;
    saveShot(d, "auto-refresh-question.png");
    d->findChild<QRadioButton*>("Option_Yes")->click();
    d->findChild<QPushButton*>("OKButton")->click();
  };
  qx::ui::onNextModalDialog(answerYes);
  createItem("Before any browser");
  EXPECT_EQ(asked, 0);
  qx::ui::clearModalHandlers();

  ASSERT_TRUE(openExplorer());
  qx::ui::onNextModalDialog(answerYes);
  ASSERT_GT(createItem("Dispatch Goods"), 0);
  EXPECT_EQ(asked, 1) << "the question appears with the first new item";
  EXPECT_EQ(GetIni(MainSection(), LocalString(55164)), "Y");
  EXPECT_NE(qxdesign().GetAutoRefresh(), 0);
  form->activateWindow();
  QApplication::processEvents();
  saveShot(form.data(), "explorer-after-new-item.png");

  // Later new items ask nothing.
  qx::ui::onNextModalDialog(answerYes);
  createItem("Return Goods");
  createItem("Invoice Goods");
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace qx::main::test

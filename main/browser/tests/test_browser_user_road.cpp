// The classic explorer and a framework browser window driven as a user on the real main window
// (offscreen), with the engine's own objects over a fresh copy of the sample encyclopedia. The
// browser controls are the test's fakes, raising what the tree raises when the user works it;
// everything behind them is the program's: the special panes, the popup, the item operations,
// the diagram windows, the selection refresh and the docking system.
#include "main/browser/tests/BrowserTestSupport.h"

#include "main/browser/BrowserPopupMenu.h"
#include "main/browser/FBrowse.h"
#include "main/browser/FGeneric.h"
#include "main/browser/QXBrowser.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commands/CommandsState.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/shell/ExplorerPanes.h"
#include "main/tests/RealMainWindowFixture.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"
#include "main/startup/ProgramBrowserCalls.h"
#include "main/startup/ProgramPaneNeighbours.h"
#include "main/startup/StartApplication.h"
#include "main/startup/tests/PaneTestForms.h"

#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/diagram/DiagramWindows.h"
#include "platform/ui/docking/DockingPane.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::engine::EngineState;

// The program's pane forms, with a test form for the properties pane.
class RoadNeighbours : public ProgramPaneNeighbours {
 public:
  TestPaneNeighbours tests;
  QWidget* NewForm(const QString& formClass) override {
    if (formClass == u"FDetail") return tests.NewForm(formClass);
    return ProgramPaneNeighbours::NewForm(formClass);
  }
};

// The program's browser calls, with the collections of the sample's browser tabs.
class RoadBrowserCalls : public ProgramBrowserCalls {
 public:
  qint32 Slct5GetCollectionData(qint32 collection, QString& longName, QString& shortName) override {
    if (collection < 0 || collection > 3) return 0;
    longName = QStringLiteral("Collection %1").arg(collection);
    shortName = QStringLiteral("C%1").arg(collection);
    return 1;
  }
  qint32 Slct5CollectionHasDiagrams(qint32 collection) override { return collection == 2 ? 1 : 0; }
};

class BrowserUserRoadTest : public RealMainWindowTest {
 protected:
  void SetUp() override {
    RealMainWindowTest::SetUp();
    ASSERT_TRUE(qx::test::openSampleCopy("Sample.qxe"));
    formJournal().clear();
    browserJournal().clear();
    registerFakeBrowserControls();
    setBrowserCalls(std::make_shared<RoadBrowserCalls>());
    setPaneNeighbours(neighbours);
    startupSettings().gEnableClassicExplorer = true;
    commandLineOptions().gUniformSelection = true;
  }
  void TearDown() override {
    BrowserPopupMenu::setPopupHandler(nullptr);
    RealMainWindowTest::TearDown();
  }
  void releaseNeighbours() override {
    neighbours->tests.deleteForms();
    setPaneNeighbours(nullptr);
    setBrowserCalls(nullptr);
    unregisterFakeBrowserControls();
  }
  static qint32 idOf(qint32 itemClass, qint32 type, const char* name) {
    return EngineState::instance().encyclopedia()->store().findByName(itemClass, type, QLatin1String(name));
  }
  static qint32 typeOf(qint32 itemClass, const char* name) {
    const qx::engine::MetaType* t = EngineState::instance().encyclopedia()->metamodel().typeByName(itemClass, QLatin1String(name));
    return t ? t->number : -1;
  }

  std::shared_ptr<RoadNeighbours> neighbours = std::make_shared<RoadNeighbours>();
};

TEST_F(BrowserUserRoadTest, ClassicExplorerOpensItemsFeedsThePanesAndRunsItsPopup) {
  OpenClassicExplorer(true);
  QApplication::processEvents();
  auto* browse = qobject_cast<FBrowse*>(commandBarsState().gClassicExplorerForm.data());
  ASSERT_TRUE(browse);
  ASSERT_TRUE(commandBarsState().gClassicExplorerLoaded);
  QXDockSystem& dock = *form->Dock();
  ASSERT_NE(dock.FindLastPaneByType(PaneTypeClassicExplorer), 0);
  QPointer<FakeBrowserControl> tree = qobject_cast<FakeBrowserControl*>(browse->ctlBrowse());
  ASSERT_TRUE(tree);
  EXPECT_TRUE(browserJournal().contains("control Init NoAutoLoad=0"));

  // Right-click the tree: the popup's states come from the tree; the user chooses Refresh.
  tree->visible = {2, 11, 19, 43};
  commandsState().gShowNodeEvents = true;  // the check mark of 19 shows the switch
  QStringList shown;
  bool checked19 = false;
  // The user, once the popup is up (the handler lets pending messages run before it opens it).
  QTimer user;
  user.setInterval(10);
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    user.stop();
    saveShot(menu, "classic-explorer-popup.png");
    for (QAction* a : menu->actions()) {
      shown << a->text();
      if (a->text() == u"Item 19") checked19 = a->isChecked();
    }
    for (QAction* a : menu->actions())
      if (a->text() == u"Item 11") {
        menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
      }
  });
  user.start();
  browserJournal().clear();
  emit tree->OpenMenu();
  EXPECT_EQ(shown, QStringList({"Item 2", "Item 11", "Item 19", browse->mnuPopup().mnuQUILL().Caption}))
      << "only the items the tree shows, the QUILL items in their sub-menu";
  EXPECT_TRUE(checked19);
  EXPECT_TRUE(browserJournal().contains("control MenuActivated 11")) << browserJournal().join(", ").toStdString();

  // Double-click a diagram: it opens in a diagram window of the main window.
  const qint32 cash = idOf(qx::engine::kDiagramClass, 1, "Order to Cash");
  ASSERT_GT(cash, 0);
  bool opened = false;
  emit tree->OpenObject(1, 0, cash, opened, false);
  QApplication::processEvents();
  EXPECT_TRUE(opened);
  EXPECT_EQ(form->mdiArea()->subWindowList().size(), 1);
  EXPECT_NE(EngineState::instance().findDiagramWindow(cash), 0);

  // The Details command opens the properties pane and checks command 8 in the tree.
  browserJournal().clear();
  emit tree->Details(true, false);
  EXPECT_NE(dock.FindLastPaneByType(PaneTypeProperties), 0);
  EXPECT_TRUE(commandBarsState().gPropertiesPaneOpen);
  EXPECT_TRUE(browserJournal().contains("control CheckMenu 8 1"));

  // Select a definition: the properties pane hears it.
  const qint32 process = typeOf(qx::engine::kDefinitionClass, "Process");
  const qint32 order = idOf(qx::engine::kDefinitionClass, process, "Order to Cash");
  ASSERT_GT(order, 0);
  formJournal().clear();
  emit tree->FocusChange(3, process, order);
  QApplication::processEvents();
  EXPECT_TRUE(formJournal().join(u'|').contains(QStringLiteral("FDetail ChangeDetail 3 %1 %2").arg(process).arg(order)))
      << formJournal().join(", ").toStdString();
  EXPECT_EQ(state().gPendingSelection.RefById, order);

  // Hiding the details closes the properties pane and clears the check mark.
  browserJournal().clear();
  emit tree->Details(false, false);
  QApplication::processEvents();
  EXPECT_TRUE(browserJournal().contains("control CheckMenu 8 0"));
  form->resize(1200, 800);
  QApplication::processEvents();
  saveShot(form.data(), "classic-explorer-with-diagram.png");
}

TEST_F(BrowserUserRoadTest, CollectionShowsInADockedGenericWindow) {
  QXDockSystem& dock = *form->Dock();
  QPointer<FGeneric> window = qobject_cast<FGeneric*>(neighbours->NewForm(QStringLiteral("FGeneric")));
  ASSERT_TRUE(window);
  window->setWindowTitle(QStringLiteral("Processes"));
  window->setTitle(QStringLiteral("Processes"));
  window->resize(400, 500);
  const qint32 pane = dock.Dock(window, QXDOCKState_Right, PaneTypeFrameworkViewer, QString(), nullptr, true, true, 0);
  ASSERT_NE(pane, 0);
  QWidget* control = window->AddUserControl(QLatin1String(kQXBrowserProgId));
  window->setCtlUser(control);
  auto* browser = qobject_cast<QXBrowser*>(control);
  ASSERT_TRUE(browser);
  QPointer<FakeBrowserControl> tree = qobject_cast<FakeBrowserControl*>(browser->ctlQXTreenav());
  browserJournal().clear();
  browser->Init(2);
  QApplication::processEvents();
  EXPECT_EQ(browserJournal(), QStringList({"control LoadTree 2"}));
  EXPECT_EQ(browser->QXClass(), 2);
  EXPECT_TRUE(browser->TabHasDiagrams());
  EXPECT_EQ(dock.DockingArea(window), kDockingAreaDocked);
  EXPECT_EQ(control->geometry(), window->rect());

  // Main window minimised: the docked window keeps its layout; a floating one is laid out.
  struct MinimisedCalls : RoadBrowserCalls {
    bool MainWindowMinimised() override { return true; }
  };
  setBrowserCalls(std::make_shared<MinimisedCalls>());
  const QRect before = control->geometry();
  window->resize(window->width() + 7, window->height());
  window->Form_Resize();
  EXPECT_EQ(control->geometry(), before) << "docked, main window minimised";
  setBrowserCalls(std::make_shared<RoadBrowserCalls>());

  // Selecting an item in it feeds the selection; command 51 closes it.
  browserJournal().clear();
  BrowserPopupMenu::setPopupHandler([](BrowserPopupMenu&) { return 51; });
  tree->visible = {11, 51};
  form->resize(1200, 800);
  QApplication::processEvents();
  saveShot(form.data(), "framework-browser-window.png");
  emit tree->ContextMenuRequest();
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull()) << "command 51 closes the hosting window";
}

}  // namespace
}  // namespace qx::main::test

// The engine's menus on the real main window (offscreen), end to end: the real engine reaches
// the program's QXUI, whose menu callbacks mirror every change on the command bars. After the
// start the menu bar's popups hold the engine's items; a new (changed) process diagram enables
// Save Diagram and fills the draw toolbox with its tools and a gateway group; after an
// entity-relation diagram and back, the bands come from the shell's cache. Screenshots of both
// toolboxes go to the test's folder (and QX_SCREENSHOTS when set).
#include "main/shell/tests/MainWindowFixture.h"
#include "main/diagram/Diagram.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/menus/DrawMenuCache.h"
#include "main/commands/ToolStates.h"
#include "main/menus/DrawMenuState.h"
#include "main/menus/MenuPrc.h"
#include "main/menus/MenusState.h"
#include "main/menus/PendingToolUpdates.h"
#include "main/shell/DiagramForms.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/services/EngineObjects.h"
#include "platform/engine/services/ShellHost.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/WindowHandles.h"
#include "platform/win/Menus.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace qx::main::test {

// The active diagram as the menus read it: the type of the diagram whose window the test
// activates.
class RoadDiagram : public qx::main::Diagram {
  Q_OBJECT
 public:
  qint32 type = 0;
  qint32 QXType() override { return type; }
};

class RoadEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  qx::com::ObjectRef GetActiveDiagram() override { return diagram->type ? qx::com::ObjectRef(diagram) : qx::com::ObjectRef(); }
  qx::com::Ptr<RoadDiagram> diagram = qx::com::makePtr<RoadDiagram>();
};

namespace {

constexpr qint32 kProcess = 1, kEr = 70;

// The road from the engine to the shell, with the members it carried written down.
class JournalHost : public qx::engine::EngineHost {
 public:
  QStringList journal;
  QVariant call(const QString& member, QVariantList& args) override {
    journal << member;
    return qx::engine::ShellHost::instance().call(member, args);
  }
};

void saveShot(QWidget* w, const QString& name) {
  QApplication::processEvents();
  qx::ui::saveScreenshot(w, qx::test::testRoot() + u'/' + name);
  const QByteArray folder = qgetenv("QX_SCREENSHOTS");
  if (!folder.isEmpty()) qx::ui::saveScreenshot(w, QString::fromLocal8Bit(folder) + u'/' + name);
}

class MenuRoadTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    qx::engine::resetEngineObjects();
    sample = qx::test::testRoot() + QStringLiteral("/Sample.qxe");
    QFile::remove(sample);
    ASSERT_TRUE(QFile::copy(qx::engine::sampleEncyclopediaPath(), sample));
    QFile::setPermissions(sample, QFile::ReadOwner | QFile::WriteOwner);
    ProgramState& s = state();
    MenusState& menus = menusState();
    s.gServicesEngine = NewServicesEngine();
    s.gImfEngine = NewImfEngine();
    // As start-up sets them.
    menus.gDrawBandsCreated = false;
    menus.gDrawToolbarBand = QStringLiteral("Draw");
    menus.gDrawMenuBand = QStringLiteral("id_Draw");
    menus.gShowDrawToolbox = true;
    resetDrawMenuState();
    qx::engine::EngineState::instance().setHost(&host);
    loadWindow();
    form->show();
    objectModelState().gEncyclopedia = ency;
    menus.gEngineMainMenu = 0;
    QVariant menu = 0;
    ASSERT_EQ(qx::com::call(s.gServicesEngine, "QXObjStart",
                            {qint32(qx::ui::handleOf(form.data())), 0, QString(), qx::com::byRef(menu)})
                  .toInt(),
              0);
    mainMenu = menu.toInt();
    s.gAppRunning = true;
    s.gStartupDone = true;
    atb = form->ATB();
  }
  void TearDown() override {
    ProgramState& s = state();
    for (QWidget* w : windows) delete w;
    if (s.gServicesEngine) qx::com::call(s.gServicesEngine, "QXObjEnd");
    qx::engine::EngineState::instance().setHost(nullptr);
    ClearDrawMenuCache();
    delete form.data();
    s.gServicesEngine = nullptr;
    s.gImfEngine = nullptr;
    objectModelState().gEncyclopedia = nullptr;
    menusState().gEngineMainMenu = 0;
    resetDrawMenuState();
    qx::engine::resetEngineObjects();
    MainWindowTest::TearDown();
  }

  // The pending tool states applied, and the command bars' own refresh of their controls run,
  // as the main window's timers do.
  void applyStates() {
    ApplyPendingToolUpdates();
    for (int pass = 0; pass < 2; ++pass) form->ctlCommandBar()->runUpdatePass();
  }
  QXToolbarBand* band(const QString& name) const { return atb->Bands()->find(name); }
  qx::com::Ptr<QXToolbarTool> tool(const QString& name) const { return atb->Tools()->item(name); }
  QStringList names(const QString& bandName) const {
    QStringList list;
    QXToolbarBand* b = band(bandName);
    if (!b) return {"<no band>"};
    for (qint32 i = 0; i < b->Tools()->Count(); ++i) list << b->Tools()->itemAt(i)->name();
    return list;
  }
  // A new diagram of the type in a diagram window of its own, made the active one.
  qint32 newDiagram(const QString& name, qint32 type) {
    auto* window = new FQXDgmWnd;
    windows << window;
    form->mdiArea()->addSubWindow(window)->show();
    form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    QApplication::processEvents();
    ency->diagram->type = type;
    form->setActiveDiagramForm(window);
    qx::engine::Error err;
    const qint32 h =
        qx::engine::EngineState::instance().createDiagram(name, type, window->QXDgmCtl1()->hWnd(), &err);
    EXPECT_NE(h, 0) << err.message.toStdString();
    activate(h, type, 0);
    return h;
  }

  // The window's diagram becomes the engine's current one, as the shell reports an activation.
  void activate(qint32 window, qint32 type, qint32 previous) {
    ency->diagram->type = type;
    qx::com::call(state().gServicesEngine, "DiagramWindowSwitched", {previous, window});
  }

  qx::com::Ptr<RoadEncyclopedia> ency = qx::com::makePtr<RoadEncyclopedia>();
  JournalHost host;
  QString sample;
  qint32 mainMenu = 0;
  QXToolbar* atb = nullptr;
  QList<QWidget*> windows;
};

TEST_F(MenuRoadTest, EngineMenuChangesReachTheCommandBars) {
  MenusState& s = menusState();
  // The first insert adopted the engine's main menu; its popups are mirrored.
  EXPECT_EQ(s.gEngineMainMenu, mainMenu);
  EXPECT_TRUE(host.journal.contains("InsertMenuProc"));
  EXPECT_EQ(host.journal.filter("SynchronizeMainMenu").size(), 1);
  for (const char* name : {"QXIDM_164", "QXIDM_157", "QXIDM_155"})
    EXPECT_TRUE(names("id_File").contains(name)) << name << " in " << names("id_File").join(' ').toStdString();
  EXPECT_TRUE(names("id_View").contains("QXIDM_310"));
  applyStates();
  EXPECT_FALSE(tool("QXIDM_157")->Enabled()) << "no diagram yet";

  // The sample opens and a new process diagram (changed: never saved) becomes current.
  qx::engine::Error err;
  qx::engine::OpenOptions options;
  options.auditId = QStringLiteral("SAMPLE");
  ASSERT_TRUE(qx::engine::EngineState::instance().openEncyclopedia(sample, options, &err)) << err.message.toStdString();
  EXPECT_TRUE(s.gCacheDrawMenus) << "QXUI.EncyOpen read the default";
  host.journal.clear();
  const qint32 process = newDiagram("Road", kProcess);
  ASSERT_TRUE(qx::engine::EngineState::instance().diagram(process)->document.isDirty());
  EXPECT_TRUE(host.journal.contains("EnableMenuProc"));
  applyStates();
  EXPECT_TRUE(tool("QXIDM_157")->Enabled()) << "Save Diagram with a changed diagram open";

  // The toolbox: the select command, the process tools and the gateway group's split popup.
  const QString mode = tool("QXIDM_10051") ? tool("QXIDM_10051")->Text() : QString();
  const QStringList toolbox = names("Draw");
  EXPECT_EQ(toolbox.value(0), "QXIDM_299");
  // The four gateway types share their definition type: one group under the first of them.
  const QString gatewayGroup = "TB_1" + mode + "TB_11025";
  ASSERT_TRUE(toolbox.contains(gatewayGroup)) << toolbox.join(' ').toStdString();
  const QStringList gateways = names(gatewayGroup);
  EXPECT_EQ(gateways, QStringList({"QXIDM_11025", "QXIDM_11026", "QXIDM_11027", "QXIDM_11028"}));
  EXPECT_EQ(band("Draw")->Tools()->item(gatewayGroup)->ExecCommandID(), "11025");
  EXPECT_TRUE(toolbox.contains("id_DrawLine"));
  EXPECT_FALSE(names("id_DrawLine").isEmpty());
  const QStringList processToolbox = toolbox;
  for (const QString& n : {QString("QXIDM_299"), QString("QXIDM_11001"), gatewayGroup}) {
    EXPECT_TRUE(band("Draw")->Tools()->item(n)->Visible()) << n.toStdString();
    EXPECT_TRUE(band("Draw")->Tools()->item(n)->Enabled()) << n.toStdString();
  }
  saveShot(form, "menu-road-1-process-toolbox.png");

  // An entity-relation diagram next: its own tools.
  const qint32 er = newDiagram("Road Data", kEr);
  applyStates();
  EXPECT_NE(names("Draw"), processToolbox);
  EXPECT_TRUE(names("Draw").filter(QRegularExpression("^TB_1")).isEmpty());
  saveShot(form, "menu-road-2-er-toolbox.png");

  // Back to the process diagram: the bands come from the cache, nothing is appended.
  host.journal.clear();
  activate(process, kProcess, er);
  EXPECT_TRUE(host.journal.contains("RestoreDrawMenuForDiagram"));
  EXPECT_FALSE(host.journal.contains("AppendMenuProc")) << host.journal.join(' ').toStdString();
  EXPECT_EQ(names("Draw"), processToolbox);
  EXPECT_EQ(names(gatewayGroup), gateways);
  applyStates();
  for (const QString& n : {QString("QXIDM_11001"), gatewayGroup})
    EXPECT_TRUE(band("Draw")->Tools()->item(n)->Enabled()) << n.toStdString();
  EXPECT_FALSE(form->SQXtbUpdating());
  saveShot(form, "menu-road-3-process-again.png");
}


// With no diagram open the Draw toolbox is there but every tool of it is off, before the first
// diagram and after the last one closed; a diagram in view turns its draw tools on.
TEST_F(MenuRoadTest, TheDrawToolboxIsOffWithoutADiagram) {
  qx::engine::Error err;
  qx::engine::OpenOptions options;
  options.auditId = QStringLiteral("SAMPLE");
  ASSERT_TRUE(qx::engine::EngineState::instance().openEncyclopedia(sample, options, &err)) << err.message.toStdString();
  const auto enabledTools = [&] {
    QStringList on;
    if (QXToolbarBand* b = band(menusState().gDrawToolbarBand))
      for (qint32 i = 0; i < b->Tools()->Count(); ++i)
        if (b->Tools()->itemAt(i)->Enabled() && b->Tools()->itemAt(i)->Visible()) on << b->Tools()->itemAt(i)->name();
    return on;
  };
  // The main window's state without an active diagram window.
  SetInitialToolStates(false);
  applyStates();
  EXPECT_EQ(enabledTools(), QStringList()) << "no diagram yet";

  const qint32 process = newDiagram("Road", kProcess);
  SetInitialToolStates(true);
  applyStates();
  EXPECT_TRUE(enabledTools().contains("QXIDM_11001")) << enabledTools().join(' ').toStdString();

  ASSERT_TRUE(qx::engine::EngineState::instance().closeDiagram(process, &err)) << err.message.toStdString();
  activate(0, 0, process);
  SetInitialToolStates(false);
  applyStates();
  EXPECT_EQ(enabledTools(), QStringList()) << "the last diagram closed";
}

}  // namespace
}  // namespace qx::main::test

#include "test_menu_road.moc"

// Applying and reopening on the program's real main window over a copy of the sample: the
// manager opened by its command, floated, and command 1 run on it rebuilds it docked while the
// run goes on (the floating form is let go only after the run); command 2 brings a changed
// diagram back as it was saved.
#include "main/diagram/Diagram.h"
#include "main/diagram/Symbol.h"
#include "main/heatmaps/HeatMapManager.h"
#include "main/heatmaps/frmHMMgr.h"
#include "main/heatmaps/modHeatMap.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/macros/MacroState.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/tests/RealMainWindowFixture.h"

#include "platform/engine/CallJournal.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/ui/docking/DockingControl.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/win/MessageBox.h"
#include "testsupport/SampleEncyclopedia.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using namespace qx::main::heatmaps;
using qx::engine::EngineState;
using qx::win::MessageBoxService;

// Drives the heat-map manager form through its command handler and checks the form, its dock pane,
// the engine's document and the recorded message boxes afterwards. SetUp puts the program state,
// command handlers and object model in place; openManager clicks the toolbar tool, and showDiagram
// opens a diagram and hands its handle to the manager. openManager has to come first, because
// showDiagram fills the manager's fields just when a form exists. The form, journal, message boxes
// and object model live in global state, so releaseNeighbours takes down what SetUp and the tests
// put there.
class HeatMapApplyRoadTest : public RealMainWindowTest {
 protected:
  void SetUp() override {
    RealMainWindowTest::SetUp();
    state().gAppRunning = true;
    state().gStartupDone = true;
    setCommandHandlers(std::make_shared<ProgramCommandHandlers>());
    ASSERT_TRUE(qx::test::openSampleCopy("Sample.qxe"));
    form->resize(1200, 900);
    encyclopedia = qx::com::makePtr<Encyclopedia>();
    encyclopedia->InitEncyclopedia();
    objectModelState().gEncyclopedia = encyclopedia;
    objectModelState().gApplication = qx::com::makePtr<Application>();
    MessageBoxService::reset();
  }
  void releaseNeighbours() override {
    EngineState::instance().journal().setEnabled(false);
    EngineState::instance().journal().clear();
    CloseHeatMapManager();
    // Forms waiting for deleteLater are destroyed here, while the command handlers and the object
    // model their clean-up may use are still in place.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setCommandHandlers(nullptr);
    objectModelState().gApplication.reset();
    objectModelState().gEncyclopedia.reset();
    encyclopedia.reset();
  }
  void openManager() {
    const qx::com::Ptr<QXToolbarTool> tool = form->ATB()->Tools()->item(QStringLiteral("QXIDM_10048"));
    ASSERT_TRUE(tool);
    form->ATB_Click(tool.get());
    QApplication::processEvents();
  }
  QXDockSystem& dock() { return *form->Dock(); }
  // Looked up on each call, as in manager(), so that after a rebuild the answer is the current
  // pane and not one kept from before.
  qint32 paneId() { return dock().FindLastPaneByType(kHeatMapPaneType); }
  frmHMMgr* manager() { return heatMapManagerState().gHMManagerForm.data(); }
  Encyclopedia* ency() { return encyclopedia.get(); }
  // The sample's application diagram shown in its window; the manager is told of it as its
  // refresh would.
  qx::com::Ptr<Diagram> showDiagram() {
    qint32 id = EngineState::instance().encyclopedia()->store().findByName(qx::engine::kDiagramClass, 2,
                                                                               "Order Platform");
    auto dgm = qx::com::toPtr<Diagram>(QVariant::fromValue(ency()->GetDiagramById(id)));
    if (!dgm) return {};
    dgm->Show();
    QApplication::processEvents();
    if (frmHMMgr* m = manager()) {
      // The fields are filled before SetStateofMenuAndCommandbar, which takes no arguments and so
      // can work just from what the form already holds.
      m->m_lngDiagramId = id;
      m->m_lngDiagramHandle = dgm->Handle();
      m->bNoHeatMaps = m->bNoDiagram = false;
      m->bHasDepiction = true;
      m->SetStateofMenuAndCommandbar();
    }
    return dgm;
  }

  qx::com::Ptr<Encyclopedia> encyclopedia;
};

TEST_F(HeatMapApplyRoadTest, AFloatingManagerIsRebuiltDockedWhileTheRunGoesOn) {
  openManager();
  ASSERT_TRUE(manager());
  auto dgm = showDiagram();
  ASSERT_TRUE(dgm);
  qx::ui::DockingPane* pane = dock().GetPaneByID(paneId());
  ASSERT_TRUE(pane);
  dock().control()->FloatPane(QVariant::fromValue(qx::com::ObjectRef(pane)), 100, 100, 500, 700);
  QApplication::processEvents();
  // Without this check the later docked result would prove nothing, as the pane might never have
  // left the dock.
  ASSERT_FALSE(dock().IsPaneDocked(paneId()));

  QPointer<frmHMMgr> floating = manager();
  // Switched on after opening and floating, so that the calls counted below start with command 1.
  EngineState::instance().journal().setEnabled(true);
  floating->OnCommandExecute(frmHMMgr::CmdApply);
  // A new manager in a docked pane; the old form lives until the run's events are handled.
  ASSERT_TRUE(manager());
  EXPECT_NE(manager(), floating.data());
  EXPECT_TRUE(dock().IsPaneDocked(paneId()));
  EXPECT_TRUE(commandBarsState().bDVMOpen);
  EXPECT_TRUE(macroState().gHMManagerLoaded);
  EXPECT_FALSE(heatMapManagerState().gHMApplying);
  QPointer<frmHMMgr> rebuilt = manager();
  // The old form's destruction is the moment that could clear the shared form pointer or the
  // loaded flag, so both are checked again after it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(floating.isNull()) << "the replaced form is deleted after the run";
  EXPECT_EQ(manager(), rebuilt.data());
  EXPECT_FALSE(rebuilt.isNull());
  EXPECT_TRUE(macroState().gHMManagerLoaded) << "the replaced form leaves the manager's state alone";
  // The run's modes were set back after the rebuild.
  const QStringList calls = EngineState::instance().journal().calls();
  EXPECT_EQ(calls.count("QXSetIMFMode"), 10 + 2) << calls.join(' ').toStdString();
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
}

TEST_F(HeatMapApplyRoadTest, CommandTwoBringsTheDiagramBackAsSaved) {
  openManager();
  auto dgm = showDiagram();
  ASSERT_TRUE(dgm);
  // A symbol moved and not saved.
  qx::engine::OpenDiagram* open = EngineState::instance().diagram(dgm->Handle());
  ASSERT_TRUE(open);
  // Handle and position are copied as plain values, because the reopened diagram is read through a
  // newly fetched document.
  const qint32 symbol = open->document.symbols().front().handle;
  const qint32 x = open->document.symbols().front().data.x;
  open->document.edit(symbol)->data.x = x + 500;
  // The edit goes straight into the engine's document, past the object model, so the change mark
  // here and the edited flag below are set by hand.
  open->document.markSymbolChanged(symbol);
  ASSERT_TRUE(open->document.isDirty());
  objectModelState().g_bDiagramEdited = true;

  // Queued beforehand, since the question is asked while OnCommandExecute is still running.
  MessageBoxService::queueAnswer(qx::win::vbYes);
  manager()->OnCommandExecute(frmHMMgr::CmdReopen);
  QApplication::processEvents();
  ASSERT_EQ(MessageBoxService::recorded().size(), 1);
  EXPECT_EQ(MessageBoxService::recorded().first().request.text, LocalString(699));
  EXPECT_FALSE(objectModelState().g_bDiagramEdited);
  // Fetched again through the manager's handle, as reopening may give the diagram a different one.
  qx::engine::OpenDiagram* reopened = EngineState::instance().diagram(manager()->m_lngDiagramHandle);
  ASSERT_TRUE(reopened);
  EXPECT_FALSE(reopened->document.isDirty());
  // A symbol saved at 300 and moved to 800 has to be back at 300.
  EXPECT_EQ(reopened->document.symbols().front().data.x, x) << "as it was saved";
}

}  // namespace
}  // namespace qx::main::test

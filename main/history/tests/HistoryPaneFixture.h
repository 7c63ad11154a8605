#pragma once
// What the history-pane tests share: the real main window wired as the program wires it (its
// command handlers, pane neighbours, display and UI-service calls), a fresh copy of the sample
// open with an initialised Encyclopedia and Application, no saved column layout, and the pane
// opened by View > Item History.
#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/display/DisplayCalls.h"
#include "main/history/HistoryColumnLayout.h"
#include "main/history/frmObjectHistory.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/EngineCalls.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/FQXMain.h"
#include "main/shell/PaneNeighbours.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/startup/ProgramDisplayCalls.h"
#include "main/startup/ProgramPaneNeighbours.h"
#include "main/startup/ProgramQXUIServiceCalls.h"
#include "main/tests/RealMainWindowFixture.h"

#include "platform/engine/EngineState.h"
#include "testsupport/SampleEncyclopedia.h"

#include <QFile>

#include <memory>

namespace qx::main::test {

class HistoryPaneFixture : public RealMainWindowTest {
 protected:
  // `sampleCopy`: the file name of the test's copy of the sample.
  explicit HistoryPaneFixture(QString sampleCopy) : sampleCopy_(std::move(sampleCopy)) {}

  void SetUp() override {
    RealMainWindowTest::SetUp();
    commandLineOptions().gWorkspacesOn = true;
    state().gAppRunning = true;
    state().gStartupDone = true;
    setCommandHandlers(std::make_shared<ProgramCommandHandlers>());
    if (engineCalls) setEngineCalls(engineCalls);
    previousNeighbours = setPaneNeighbours(std::make_shared<ProgramPaneNeighbours>());
    previousCalls = setDisplayCalls(std::make_shared<ProgramDisplayCalls>());
    previousServices = setQXUIServiceCalls(uiServices);
    ASSERT_TRUE(qx::test::openSampleCopy(sampleCopy_));
    ency = qx::com::makePtr<Encyclopedia>();
    ency->InitEncyclopedia();
    objectModelState().gEncyclopedia = ency;
    objectModelState().gApplication = qx::com::makePtr<Application>(nullptr);
    QFile::remove(ObjectHistoryColumnsFile());
  }
  void releaseNeighbours() override {
    commandBarsState().gObjectHistoryPaneOpen = false;
    setPaneNeighbours(previousNeighbours);
    setDisplayCalls(previousCalls);
    setQXUIServiceCalls(previousServices);
    setCommandHandlers(nullptr);
    if (engineCalls) setEngineCalls(nullptr);
    objectModelState().gApplication.reset();
    objectModelState().gEncyclopedia.reset();
    qx::engine::EngineState::instance().reset();
  }

  // The main window's toolbar tool of a command (added to the tools when missing).
  QXToolbarTool* tool(const QString& name, qint32 id) {
    qx::com::Ptr<QXToolbarTool> t = form->ATB()->Tools()->item(name);
    if (!t) t = form->ATB()->Tools()->add(id, name);
    return t.get();
  }
  // The history pane docked in the main window, if any.
  frmObjectHistory* historyPane() {
    const qint32 paneId = form->Dock()->FindLastPaneByType(PaneTypeObjectHistory);
    if (paneId <= 0) return nullptr;
    return qobject_cast<frmObjectHistory*>(form->Dock()->GetFormByPaneId(QString::number(paneId) + QStringLiteral("ID")));
  }
  // View > Item History, as the main window's tool runs it.
  frmObjectHistory* openPane() {
    form->ATB_Click(tool(QStringLiteral("QXIDM_10043"), 10043));
    return historyPane();
  }

  // Set before SetUp: the UI-service calls the program gets, and engine calls to install (none
  // by default).
  std::shared_ptr<QXUIServiceCalls> uiServices = std::make_shared<ProgramQXUIServiceCalls>();
  std::shared_ptr<EngineCalls> engineCalls;

  std::shared_ptr<PaneNeighbours> previousNeighbours;
  std::shared_ptr<DisplayCalls> previousCalls;
  std::shared_ptr<QXUIServiceCalls> previousServices;
  qx::com::Ptr<Encyclopedia> ency;

 private:
  QString sampleCopy_;
};

}  // namespace qx::main::test

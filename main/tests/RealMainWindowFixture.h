#pragma once
// The program's real main window offscreen, made by the program's host and started as the main
// window phase starts it, with the real services and IMF engines. A test opens a fresh copy of
// the sample encyclopedia when it needs one; the dock system, the diagram windows and the
// engine's diagram windows are closed after each test.
#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/ProgramState.h"
#include "main/shell/FQXMain.h"
#include "main/shell/PaneNeighbours.h"
#include "main/shell/tests/MainWindowFixture.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"
#include "main/startup/StartApplication.h"

#include "platform/engine/EngineState.h"
#include "platform/engine/diagram/DiagramWindows.h"
#include "testsupport/SampleEncyclopedia.h"

#include <QApplication>
#include <QCoreApplication>

namespace qx::main::test {

class RealMainWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    setMainWindowHost(std::make_shared<ProgramMainWindowHost>());
    mainWindowHost()->CreateMainForm();
    form = state().gMainForm.data();
    state().gServicesEngine = NewServicesEngine();
    StartupRun run;
    ASSERT_EQ(RunMainWindowPhase(run), kStartupStarted);
    state().gImfEngine = NewImfEngine();
  }
  void TearDown() override {
    if (QXDockSystem* dock = form ? form->Dock() : nullptr) dock->CloseDockSystem();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (FormClassOf(w).startsWith(u"FQXDgmWnd")) delete w;
    if (qx::engine::EngineState::instance().encyclopedia()) qx::engine::DiagramWindows::closeAll();
    releaseNeighbours();
    MainWindowTest::TearDown();
    setMainWindowHost(nullptr);
  }
  // The test's own neighbours (browser calls, pane makers ...) are let go here, once the windows
  // that call them are closed.
  virtual void releaseNeighbours() {}
};

}  // namespace qx::main::test

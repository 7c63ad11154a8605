#pragma once
// The program's main window offscreen with the real services engine, started as the main window
// phase starts it, and an Encyclopedia object on a copy of the sample encyclopedia; diagram
// windows are closed and the engine reset after each test.
#include "main/shell/tests/MainWindowFixture.h"

#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/diagram/Diagram.h"
#include "main/shell/DiagramForms.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"
#include "main/startup/StartApplication.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/diagram/DiagramWindows.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/services/EngineObjects.h"
#include "platform/ui/WindowHandles.h"
#include "testsupport/SampleEncyclopedia.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QImage>

namespace qx::main::test {

using qx::engine::EngineState;

class DiagramEngineTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    setMainWindowHost(std::make_shared<ProgramMainWindowHost>());
    qx::engine::resetEngineObjects();
    mainWindowHost()->CreateMainForm();
    form = state().gMainForm.data();
    // The real services engine, started with the main window as its frame.
    state().gServicesEngine = NewServicesEngine();
    StartupRun run;
    ASSERT_EQ(RunMainWindowPhase(run), kStartupStarted);
    ASSERT_TRUE(qx::test::openSampleCopy("Sample.qxe"));
    state().gImfEngine = NewImfEngine();
    ency = qx::com::makePtr<Encyclopedia>();
    ency->InitEncyclopedia();
  }
  void TearDown() override {
    if (ency) ency->CloseEncyclopedia();
    ency.reset();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<FQXDgmWnd2*>(w)) delete w;
    if (EngineState::instance().encyclopedia()) qx::engine::DiagramWindows::closeAll();
    EngineState::instance().closeEncyclopedia();
    state().gImfEngine.reset();
    MainWindowTest::TearDown();
    setMainWindowHost(nullptr);
    qx::engine::resetEngineObjects();
  }

  qx::engine::ModelStore& store() { return EngineState::instance().encyclopedia()->store(); }
  qint32 itemId(qint32 itemClass, qint32 type, const char* name) { return store().findByName(itemClass, type, name); }
  qx::com::Ptr<Diagram> diagramById(qint32 id) {
    return qx::com::toPtr<Diagram>(QVariant::fromValue(ency->GetDiagramById(id)));
  }
  static FQXDgmWnd* windowOf(qint32 handle) {
    QWidget* control = qx::ui::windowFromHandle(qx::ui::HWND(handle));
    return control ? qobject_cast<FQXDgmWnd*>(control->parentWidget()) : nullptr;
  }

  qx::com::Ptr<Encyclopedia> ency;
};

}  // namespace qx::main::test

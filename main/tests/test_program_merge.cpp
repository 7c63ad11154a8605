// The main window's merge command in the program: the real main window offscreen with the
// real engines over a copy of the sample; the merge dialog (scripted) picks A, B, a name and
// clone mode, and the set-up reaches the automation layer's InitMerge with them, A current.
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUI.h"
#include "main/infrastructure/EngineRequests.h"
#include "main/infrastructure/WorkspaceXml.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/startup/ProgramEngineCalls.h"
#include "main/tests/RealMainWindowFixture.h"

#include "platform/engine/EngineState.h"
#include "platform/engine/components/ConnectionDialogs.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::engine::EngineState;

// The merge dialog as a user fills it in: A, B, a name and clone mode.
class MergeDialogScript : public qx::engine::QuietConnectionDialogs {
 public:
  qint32 a = 0, b = 0;
  int shown = 0;
  bool chooseMerge(const QList<qx::engine::Workspace>&, qx::engine::MergeDialogRequest& request) override {
    ++shown;
    request.workspaceA = a;
    request.workspaceB = b;
    request.mergeName = QStringLiteral("Spring");
    request.cloneMode = true;
    return true;
  }
};

// A QXUI that records what the command hands to InitMerge and goes no further.
class RecordingQXUI : public QXUI {
 public:
  static inline QStringList calls;
  void InitMerge(qint32 first, qint32 second, const QString& text, bool flag, qint16 number) override {
    calls << QStringLiteral("InitMerge %1 %2 %3 %4 %5").arg(first).arg(second).arg(text).arg(flag).arg(number);
  }
};

class ProgramMergeTest : public RealMainWindowTest {
 protected:
  void SetUp() override {
    RealMainWindowTest::SetUp();
    ASSERT_TRUE(qx::test::openSampleCopy("SampleMerge.qxe"));
    objectModelState().gApplication = qx::com::makePtr<Application>();
    previousHandlers = setCommandHandlers(std::make_shared<ProgramCommandHandlers>());
    state().gStartupDone = true;
    commandLineOptions().gWorkspacesOn = true;
    qx::com::makePtr<QXUI>()->EncyOpen();
    ASSERT_TRUE(objectModelState().gEncyclopedia);
    previousDialogs = qx::engine::setConnectionDialogs(dialogs);
    previousFactory = setQXUIFactory([] { return qx::com::makePtr<RecordingQXUI>(); });
    // The program's own calls of the engine libraries (the merge's preparation among them).
    previousRequests = setEngineRequests(std::make_shared<ProgramEngineCalls>());
  }
  void releaseNeighbours() override {
    setEngineRequests(previousRequests);
    setQXUIFactory(previousFactory);
    qx::engine::setConnectionDialogs(previousDialogs);
    setCommandHandlers(previousHandlers);
    objectModelState().gApplication = nullptr;
    objectModelState().gEncyclopedia = nullptr;
  }

  std::shared_ptr<CommandHandlers> previousHandlers;
  std::shared_ptr<qx::engine::ConnectionDialogs> previousDialogs;
  std::shared_ptr<MergeDialogScript> dialogs = std::make_shared<MergeDialogScript>();
  QXUIFactory previousFactory;
  std::shared_ptr<EngineRequests> previousRequests;
};

TEST_F(ProgramMergeTest, TheMergeCommandReachesTheDialogAndHandsTheChoiceToInitMerge) {
  qx::engine::Encyclopedia& ency = *EngineState::instance().encyclopedia();
  const qint32 top = ency.currentWorkspace();
  qx::engine::Error err;
  const qint32 a = ency.createWorkspace(top, QStringLiteral("Spring work"), QString(), &err);
  ASSERT_GT(a, 0) << err.message.toStdString();
  dialogs->a = a;
  dialogs->b = top;

  const qx::com::Ptr<QXToolbarTool> merge = form->ATB()->Tools()->item(QStringLiteral("QXIDM_421"));
  ASSERT_TRUE(merge);
  // Offered once the encyclopedia has two workspaces.
  UpdateWorkspaceTools();
  EXPECT_TRUE(merge->Enabled());
  EXPECT_TRUE(merge->Visible());
  const qx::com::Ptr<QXToolbarTool> band = form->ATB()->Tools()->item(QStringLiteral("QXIDM_420"));
  ASSERT_TRUE(band);
  EXPECT_TRUE(band->Enabled()) << "the Workspace Merge menu";
  form->ATB_Click(merge.get());
  QApplication::processEvents();

  EXPECT_EQ(dialogs->shown, 1);
  EXPECT_EQ(RecordingQXUI::calls, QStringList{QStringLiteral("InitMerge %1 %2 Spring 1 -1").arg(a).arg(top)});
  EXPECT_EQ(EngineState::instance().encyclopedia()->currentWorkspace(), a);
}

}  // namespace
}  // namespace qx::main::test

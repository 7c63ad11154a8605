// The program's macro host with the real macro host underneath: the main window's start opens
// the auto-load projects through it, a Sub added in the editor window gets its macro tool, and
// closing the program asks to save a changed project.
#include "main/macros/tests/MacroFakes.h"
#include "main/macros/MacroState.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/macros/MacroProject.h"
#include "main/macros/ProgramMacroHost.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "platform/vba/Host.h"
#include "platform/vba/MacroEditor.h"
#include "platform/vba/ProjectFile.h"
#include "platform/win/MessageBox.h"

#include <QFile>

using qx::main::LocalString;
using qx::main::FormatLocalString;
using qx::main::macroState;
using qx::main::state;
using qx::main::macroHost;
using qx::main::WriteIni;
using namespace qx::main::macros;
using namespace qx::main::macros::test;
using qx::win::MessageBoxService;

namespace {

class RealHostTest : public qx::main::test::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    installProgramMacroHost();
    macroState().gHostContainer = {};
    setMacroRunner(runner);
    path = qx::main::test::installFolder() + QStringLiteral("/Tools.mac");
    qx::vba::ProjectData data;
    data.name = QStringLiteral("Tools");
    data.modules << qx::vba::ModuleData{QStringLiteral("Main"), 0, QStringLiteral("Public Sub Run()\nEnd Sub\n")};
    qx::vba::writeFileAtomically(path, qx::vba::writeProjectDocument(data));
    WriteIni(QStringLiteral("Macros"), QStringLiteral("TemporaryAutoLoad1"),
             path + QStringLiteral("|vxReadWrite|vxExclusive|bProjectActive"));
    loadWindow();
  }
  void TearDown() override {
    if (form) form->close();
    setMacroRunner(nullptr);
    MainWindowTest::TearDown();
  }
  qx::vba::Host* vbaHost() const { return qobject_cast<qx::vba::Host*>(hostContainer()->Host().get()); }
  // Adds a public Sub to module Main through the editor window.
  void addSubInEditor() {
    qx::vba::MacroEditor* editor = vbaHost()->editor();
    qx::vba::VBProject* project = vbaHost()->projects()->find(QStringLiteral("Tools"));
    ASSERT_NE(project, nullptr);
    qx::vba::ProjectItem* item = project->item(QStringLiteral("Main"));
    editor->openModule(item);
    editor->codeView()->setPlainText(item->Code() + QStringLiteral("Public Sub Added()\nEnd Sub\n"));
    editor->commit();
  }

  std::shared_ptr<RecordingRunner> runner = std::make_shared<RecordingRunner>();
  QString path;
};

}  // namespace

TEST_F(RealHostTest, TheMainWindowOpensTheAutoLoadProjects) {
  form->LoadVBA();
  EXPECT_TRUE(form->bVBAPresent());
  ASSERT_NE(vbaHost(), nullptr);
  const auto projects = macroHost().MacroProjects();
  ASSERT_EQ(projects.size(), 1);
  EXPECT_EQ(projects.at(0)->StorageName(), path);
  EXPECT_TRUE(projects.at(0)->ProjectIsActive());
  EXPECT_TRUE(qobject_cast<qx::com::Collection*>(hostContainer()->MacroProjects().get())->containsKey(path.toLower()));
  // The tool of its public Sub, then the start-up macros of the open projects.
  EXPECT_EQ(runner->calls, QStringList({"Add MAC_TOOLS.MAIN.RUN", "Startup"}));
}

TEST_F(RealHostTest, APublicSubAddedInTheEditorGetsATool) {
  form->LoadVBA();
  runner->calls.clear();
  addSubInEditor();
  EXPECT_EQ(runner->calls, QStringList({"Add MAC_TOOLS.MAIN.ADDED"}));
}

TEST_F(RealHostTest, ClosingWithAChangedProjectAsksToSaveIt) {
  form->LoadVBA();
  addSubInEditor();
  startedWithEncyclopedia();
  MessageBoxService::reset();
  MessageBoxService::queueAnswer(6);
  ASSERT_TRUE(closeWindow());
  const auto records = MessageBoxService::recorded();
  ASSERT_FALSE(records.isEmpty());
  EXPECT_EQ(records.at(0).request.text, LocalString(83) + QStringLiteral("\r\n'Tools'?"));
  EXPECT_EQ(records.at(0).request.style, 51);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("Sub Added"));
}

// The answer about a project from outside the program folder holds for the next start: asked
// once, the project's macros are on at both starts.
TEST_F(RealHostTest, TheAnswerAboutAProjectFromOutsideIsAskedOnce) {
  WriteIni(QStringLiteral("Macros"), QStringLiteral("SecurityLevel"), QStringLiteral("2"));
  int questions = 0;
  MessageBoxService::setPresenter([&](const qx::win::MessageBoxRequest& r) {
    if (r.text.contains(QStringLiteral("outside the program folder"))) ++questions;
    return int(qx::win::vbYes);
  });
  for (int start = 1; start <= 2; ++start) {
    form->LoadVBA();
    ASSERT_NE(vbaHost(), nullptr);
    qx::vba::VBProject* project = vbaHost()->projects()->find(QStringLiteral("Tools"));
    ASSERT_NE(project, nullptr) << "start " << start;
    EXPECT_TRUE(project->MacrosEnabled()) << "start " << start;
    // The program's end: its projects go with the host.
    macroHost().ReleaseMacroProjects();
    macroHost().EndHost();
  }
  MessageBoxService::setPresenter({});
  EXPECT_EQ(questions, 1);
}

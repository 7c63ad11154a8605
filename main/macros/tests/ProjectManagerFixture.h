#pragma once
// The program's macro host over the real macro host, with project files in the test's tree and
// the recording macro runner: the fixture of the macro project manager and macrogen tests.
#include "main/macros/tests/MacroFakes.h"
#include "main/macros/MacroState.h"

#include "main/infrastructure/MacroHostCalls.h"
#include "main/macros/ExternalProjects.h"
#include "main/macros/MacroProject.h"
#include "main/macros/ProgramMacroHost.h"
#include "main/tests/MainTestSupport.h"

#include "platform/vb/Conversions.h"
#include "platform/vba/Host.h"
#include "platform/vba/ProjectFile.h"
#include "platform/win/MessageBox.h"

#include <QDir>

namespace qx::main::macros::test {

class RealMacroHostTest : public qx::main::test::MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    installProgramMacroHost();
    macroState().gHostContainer = {};
    setMacroRunner(runner);
    macroHost().StartHost(0, QStringLiteral("Modeler"), {});
    folder = qx::main::test::installFolder() + QStringLiteral("/projects-") + uniqueName();
    QDir().mkpath(folder);
  }
  void TearDown() override {
    macroHost().ClearExternalProjects();
    macroHost().ReleaseMacroProjects();
    macroState().gHostContainer = {};
    setMacroRunner(nullptr);
    MainTest::TearDown();
  }

 public:
  // The running test's name as a folder name (each test has folders of its own).
  static QString uniqueName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QString::fromLatin1(info->test_suite_name()).replace(u'/', u'-') + u'-' +
           QString::fromLatin1(info->name()).replace(u'/', u'-');
  }
  QString file(const QString& name) const { return folder + u'/' + name; }
  // A project file named after the project, with a module "Main" holding a public Sub "Run".
  QString writeProject(const QString& name) const {
    qx::vba::ProjectData data;
    data.name = name;
    data.modules << qx::vba::ModuleData{QStringLiteral("Main"), 0, QStringLiteral("Public Sub Run()\nEnd Sub\n")};
    const QString path = file(name + QStringLiteral(".mac"));
    qx::vba::writeFileAtomically(path, qx::vba::writeProjectDocument(data));
    return path;
  }
  // Opens the project and files it in the host's collection, as the start-up does.
  MacroProject* load(const QString& name, bool active, qint16 projectFlags = 0) {
    const std::shared_ptr<qx::main::MacroProject> project =
        macroHost().OpenMacroProject(writeProject(name), 136, projectFlags, false, active, false);
    EXPECT_TRUE(project);
    if (!project) return nullptr;
    macroHost().AddMacroProject(project);
    return static_cast<MacroProject*>(project.get());
  }
  // The project filed under the file's lower-case path; null when none is.
  MacroProject* filed(const QString& path) const {
    auto* projects = qobject_cast<qx::com::Collection*>(hostContainer()->MacroProjects().get());
    if (!projects->containsKey(path.toLower())) return nullptr;
    return qobject_cast<MacroProject*>(qx::com::toObjectRef(projects->Item(path.toLower())).get());
  }
  int filedCount() const { return qx::vb::CLng(qx::com::get(hostContainer()->MacroProjects(), "Count")); }
  // The host project of a name.
  qx::vba::VBProject* hostProject(const QString& name) const {
    return qobject_cast<qx::vba::Host*>(hostContainer()->Host().get())->projects()->find(name);
  }
  static QStringList messageTexts() {
    QStringList texts;
    for (const auto& r : qx::win::MessageBoxService::recorded()) texts << r.request.text;
    return texts;
  }

  std::shared_ptr<RecordingRunner> runner = std::make_shared<RecordingRunner>();
  QString folder;
};

}  // namespace qx::main::macros::test

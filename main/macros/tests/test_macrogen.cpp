// The -macrogen run over a real folder tree beside a temporary program folder and the real
// macro host: project files written from module sources, a stale file replaced, the add-in
// folder skipped, a compile failure reported, and the run stopped by any other error.
#include "main/macros/tests/ProjectManagerFixture.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/macros/Macrogen.h"

#include "testsupport/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>

using qx::main::LocalString;

namespace qx::main::macros::test {
namespace {

using qx::win::MessageBoxService;

class MacrogenTest : public RealMacroHostTest {
 protected:
  void SetUp() override {
    RealMacroHostTest::SetUp();
    // The program folder two levels below the root, so that the sources lie in the test's tree.
    const QString root = qx::test::testRoot() + QStringLiteral("/gen-") + uniqueName();
    program = root + QStringLiteral("/opt/bin/");
    sources = root + QStringLiteral("/Macrogen/");
    QDir().mkpath(program);
    QDir().mkpath(sources);
    state().appPathCache = program.chopped(1);
  }
  void source(const QString& path, const QByteArray& text) const {
    const QString full = sources + path;
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  static QString caption(const QString& title) { return LocalString(55023) + QStringLiteral(" - ") + title; }
  static QStringList modulesOf(const qx::vba::ProjectData& data) {
    QStringList names;
    for (const qx::vba::ModuleData& m : data.modules) names << QStringLiteral("%1:%2").arg(m.name).arg(m.kind);
    return names;
  }

  QString program;
  QString sources;
};

TEST_F(MacrogenTest, BuildsAProjectFilePerSourceFolder) {
  source(QStringLiteral("Alpha/Main.bas"), "Attribute VB_Name = \"Main\"\r\nPublic Sub Hello()\r\nEnd Sub\r\n");
  source(QStringLiteral("Alpha/Thing.cls"),
         "VERSION 1.0 CLASS\r\nBEGIN\r\nEND\r\nAttribute VB_Name = \"Thing\"\r\nPublic Value As Long\r\n");
  source(QStringLiteral("Alpha/Dialog.frm"), "VERSION 5.00\r\nBegin VB.Form Dialog\r\nEnd\r\nPrivate Sub Form_Load()\r\nEnd Sub\r\n");
  source(QStringLiteral("Alpha/Grid.ocx"), QByteArray("MZ\x90\x00", 4));
  source(QStringLiteral("Alpha/Helper.dll"), QByteArray("MZ\x90\x00", 4));
  source(QStringLiteral("Beta/Util.bas"), "Public Function Twice(x)\r\n  Twice = x *\r\nEnd Function\r\n");
  source(QStringLiteral("Beta/Item.cls"), "VERSION 1.0 CLASS\r\nBEGIN\r\nEND\r\nPublic Name As String\r\n");
  QDir().mkpath(sources + QStringLiteral("Empty"));
  source(QStringLiteral("DocPublisher/Publish.bas"), "Public Sub Publish()\r\nEnd Sub\r\n");
  // A stale project file of Alpha and the add-in's own project file.
  qx::test::writeTextFile(program + QStringLiteral("Alpha.mac"), "stale");
  qx::test::writeTextFile(program + QStringLiteral("DocPublisher.mac"), "add-in");

  EXPECT_TRUE(RunMacrogen());
  EXPECT_TRUE(state().gShutdownRequested);

  const qx::vba::ProjectData alpha = qx::vba::readProjectFile(program + QStringLiteral("Alpha.mac"));
  EXPECT_EQ(alpha.name, QStringLiteral("Alpha"));
  // Classes, then standard modules, then forms (kept as code), under their upper-case names;
  // the binaries only recorded as references.
  EXPECT_EQ(modulesOf(alpha), QStringList({"THING:1", "MAIN:0", "DIALOG:2"}));
  EXPECT_EQ(alpha.references, QStringList({sources + QStringLiteral("Alpha/Grid.ocx"), sources + QStringLiteral("Alpha/Helper.dll")}));
  EXPECT_EQ(modulesOf(qx::vba::readProjectFile(program + QStringLiteral("Beta.mac"))), QStringList({"ITEM:1", "UTIL:0"}));
  EXPECT_TRUE(qx::vba::readProjectFile(program + QStringLiteral("Empty.mac")).modules.isEmpty());

  // The add-in folder is not built; its project file stays a temporary entry.
  EXPECT_EQ(qx::main::test::readFile(program + QStringLiteral("DocPublisher.mac")), QStringLiteral("add-in"));
  EXPECT_TRUE(TemporaryExternalProjects().Exists(QStringLiteral("docpublisher.mac")));
  EXPECT_EQ(TemporaryExternalProjectFiles().value(QStringLiteral("docpublisher.mac")).toString(),
            program + QStringLiteral("DocPublisher.mac"));

  // Only Beta fails to compile.
  const auto records = MessageBoxService::recorded();
  ASSERT_EQ(records.size(), 1);
  EXPECT_EQ(records.at(0).request.text, QStringLiteral("Unable to create macro project - Beta.mac\r\nCompilation failed.\r\n"
                                                       "Compile manually in VBA to determine cause."));
  EXPECT_EQ(records.at(0).request.style, 16);
  EXPECT_EQ(records.at(0).request.title, caption(QStringLiteral("VBA")));

  // The projects stay open, filed under the lower-case paths of their files.
  EXPECT_EQ(filedCount(), 3);
  for (const char* name : {"Alpha.mac", "Beta.mac", "Empty.mac"}) {
    const MacroProject* project = filed(program + QString::fromLatin1(name));
    ASSERT_TRUE(project) << name;
    EXPECT_TRUE(project->ProjectIsActive());
  }
  EXPECT_TRUE(runner->calls.contains(QStringLiteral("Add MAC_ALPHA.MAIN.HELLO")));
}

TEST_F(MacrogenTest, AnAddInNamedInThePermanentListIsNotKept) {
  qx::test::writeTextFile(program + QStringLiteral("DocPublisher.mac"), "add-in");
  QDir().mkpath(sources + QStringLiteral("DocPublisher"));
  WriteIni(QStringLiteral("Macros"), QStringLiteral("PermanentAutoLoad1"), QStringLiteral("qxauto.mac"));
  WriteIni(QStringLiteral("Macros"), QStringLiteral("PermanentAutoLoad2"), QStringLiteral("docpublisher.MAC"));
  EXPECT_TRUE(RunMacrogen());
  EXPECT_TRUE(TemporaryExternalProjects().keys().isEmpty());
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
}

TEST_F(MacrogenTest, AnyOtherErrorEndsTheRunWithoutTheShutdown) {
  source(QStringLiteral("Bad/Good.bas"), "Public Sub A()\r\nEnd Sub\r\n");
  source(QStringLiteral("Bad/my-module.bas"), "Public Sub B()\r\nEnd Sub\r\n");
  source(QStringLiteral("Zeta/Z.bas"), "Public Sub Z()\r\nEnd Sub\r\n");
  EXPECT_FALSE(RunMacrogen());
  EXPECT_FALSE(state().gShutdownRequested);
  const auto records = MessageBoxService::recorded();
  ASSERT_EQ(records.size(), 1);
  const QString text = records.at(0).request.text;
  EXPECT_TRUE(text.startsWith(QStringLiteral("ERROR in Macrogen: Err = 5 "))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nUnable to create macro project - Bad\r\nModule - my-module.bas")))
      << text.toStdString();
  EXPECT_EQ(records.at(0).request.style, 16);
  EXPECT_FALSE(QFile::exists(program + QStringLiteral("Zeta.mac")));
}

}  // namespace
}  // namespace qx::main::macros::test

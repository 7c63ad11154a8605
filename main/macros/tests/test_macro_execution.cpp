// Running macros in a project of the real macro host, opened by the main window's start: the
// argument shapes (missing, scalar, arrays with their lower bounds and result slot, 20 and 21
// arguments), the log lines, and the failures (no permission, no such project, module or
// procedure, a raising procedure, the start-up guard, heat-map runs).
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/ToolStates.h"
#include "main/macros/MacroExecution.h"
#include "main/macros/tests/MacroFakes.h"
#include "main/macros/MacroProject.h"
#include "main/macros/MacroRunner.h"
#include "main/macros/ProgramMacroHost.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/vba/ProjectFile.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <optional>

namespace qx::main::test {
namespace {

using namespace qx::main::macros;
using qx::com::makePtr;
using qx::com::Ptr;
using qx::com::SafeArray;
using qx::engine::RecordingServicesEngine;
using qx::win::MessageBoxService;

const QString kCode = QStringLiteral(
    "Public Function Change(a, b)\n  a = a * 2\n  b = b & \"!\"\n  Change = \"done\"\nEnd Function\n"
    "Public Sub Bump(x)\n  x = x + 1\nEnd Sub\n"
    "Public Function Answer()\n  Answer = 42\nEnd Function\n"
    "Public Function Sum20(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, "
    "a20)\n  Sum20 = a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10 + a11 + a12 + a13 + a14 + a15 + a16 + a17 + "
    "a18 + a19 + a20\n  a20 = 0\nEnd Function\n"
    "Public Sub Boom()\n  Err.Raise 5\nEnd Sub\n");

class MacroExecutionTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    services = makePtr<RecordingServicesEngine>();
    state().gServicesEngine = services;
    macros::test::answerCommandStates(*services, &refused);
    installProgramMacroHost();  // with the program's runner: the procedures get their tools
    state().gHostContainer = {};
    path = installFolder() + QStringLiteral("/Tools.mac");
    qx::vba::ProjectData data;
    data.name = QStringLiteral("Tools");
    data.modules << qx::vba::ModuleData{QStringLiteral("Main"), 0, kCode};
    data.modules << qx::vba::ModuleData{LocalString(55952), 0,
                                        QStringLiteral("Public Sub ") + LocalString(55953) + QStringLiteral("()\nEnd Sub\n")};
    qx::vba::writeFileAtomically(path, qx::vba::writeProjectDocument(data));
    WriteIni(QStringLiteral("Macros"), QStringLiteral("TemporaryAutoLoad1"),
             path + QStringLiteral("|vxReadWrite|vxExclusive|bProjectActive"));
    WriteIni(QStringLiteral("Macros"), QStringLiteral("SecurityLevel"), QStringLiteral("1"));  // macros enabled
    loadWindow();
    form->LoadVBA();
    ASSERT_EQ(macroHost().MacroProjects().size(), 1) << messages().join("|").toStdString() << log().toStdString();
    MessageBoxService::reset();
  }
  void TearDown() override {
    if (form) form->close();
    state().g_bRunningAnalytic = false;
    setMacroRunner(nullptr);
    MainWindowTest::TearDown();
  }
  qx::com::ObjectRef project() const {
    return qx::com::toObjectRef(qx::com::call(qx::com::get(containerHost(), "VBProjects"), "Item", {"Tools"}));
  }
  // The log lines of macro runs written since the test began: the project's own name, then
  // module and procedure as the tool name gives them.
  static QStringList runLines() {
    QStringList lines;
    for (const QString& line : log().split(u'\n'))
      if (line.contains("VBA - Executed : "))
        lines << line.mid(line.indexOf("VBA - Executed : ")).remove(u'\r');
    return lines;
  }
  static QVariant array(const QVariantList& values, int lower) { return QVariant::fromValue(SafeArray(values, lower)); }
  static QVariantList values(const QVariant& v) { return v.value<SafeArray>().values; }

  Ptr<RecordingServicesEngine> services;
  QStringList refused;
  QString path;
};

QString failureMessage(const QString& project, const QString& module, const QString& procedure) {
  return LocalString(39) + "\r\n" + LocalString(40) + project + "\r\n" + LocalString(41) + module + "\r\n" +
         LocalString(42) + procedure + "\r\n" + LocalString(43);
}

TEST_F(MacroExecutionTest, ArgumentShapes) {
  QVariantList twenty;
  twenty << QVariant();
  for (int i = 1; i <= 20; ++i) twenty << i;
  QVariantList twentyBack = twenty;
  twentyBack[0] = 210;
  twentyBack[20] = 0;
  struct Case {
    const char* what;
    QString tool;
    std::optional<QVariant> argument;  // none: no argument
    QVariant after;                    // the caller's argument afterwards
    QString logLine;
  };
  const Case cases[] = {
      {"missing", "MAC_TOOLS.MAIN.ANSWER", std::nullopt, {}, "VBA - Executed : Tools,MAIN,ANSWER, No Argument"},
      {"scalar, by reference", "MAC_TOOLS.MAIN.BUMP", QVariant(5), QVariant(6), "VBA - Executed : Tools,MAIN,BUMP"},
      {"lower bound 0", "MAC_TOOLS.MAIN.CHANGE", array({QVariant(), 5, "x"}, 0), array({"done", 10, "x!"}, 0),
       "VBA - Executed : Tools,MAIN,CHANGE, , 5, x"},
      {"lower bound 1", "MAC_TOOLS.MAIN.CHANGE", array({"in", 2, "y"}, 1), array({"done", 4, "y!"}, 1),
       "VBA - Executed : Tools,MAIN,CHANGE, in, 2, y"},
      {"lower bound 5", "MAC_TOOLS.MAIN.CHANGE", array({QVariant(), 7, ""}, 5), array({"done", 14, "!"}, 5),
       "VBA - Executed : Tools,MAIN,CHANGE, , 7, "},
      {"one element: no arguments, the result lands in it", "MAC_TOOLS.MAIN.ANSWER", array({"old"}, 0),
       array({42}, 0), "VBA - Executed : Tools,MAIN,ANSWER, old"},
      {"20 arguments", "MAC_TOOLS.MAIN.SUM20", array(twenty, 0), array(twentyBack, 0),
       "VBA - Executed : Tools,MAIN,SUM20, , 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20"},
  };
  QStringList expectedLines;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVariant argument = c.argument.value_or(QVariant());
    EXPECT_TRUE(ExecuteMacro(c.tool, c.argument ? &argument : nullptr));
    if (qx::com::isArray(c.after)) {
      EXPECT_EQ(values(argument), values(c.after));
      EXPECT_EQ(argument.value<SafeArray>().lbound(), c.after.value<SafeArray>().lbound());
    } else if (c.argument) {
      EXPECT_EQ(argument, c.after);
    }
    expectedLines << c.logLine;
    EXPECT_EQ(runLines(), expectedLines);
  }
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
}

TEST_F(MacroExecutionTest, AClickOnAMacroToolRunsItsProcedureWithTheItemsText) {
  const Ptr<QXToolbarTool> bump = form->ATB()->Tools()->lookup(QVariant("MAC_TOOLS.MAIN.BUMP"));
  ASSERT_TRUE(bump);
  startedWithEncyclopedia();
  // Without a text the procedure lacks its parameter: the run fails and says so.
  form->ATB_Click(bump.get());
  ASSERT_EQ(MessageBoxService::recorded().size(), 1);
  EXPECT_EQ(MessageBoxService::recorded().at(0).request.text, failureMessage("TOOLS", "MAIN", "BUMP"));
  EXPECT_TRUE(runLines().isEmpty());
  bump->setMacroArgument("41");
  form->ATB_Click(bump.get());
  EXPECT_EQ(runLines(), QStringList({"VBA - Executed : Tools,MAIN,BUMP"}));
  EXPECT_EQ(MessageBoxService::recorded().size(), 1);
}

TEST_F(MacroExecutionTest, AWrongArgumentCountRaises8209AndRunsNothing) {
  QVariantList many;
  for (int i = 0; i <= 21; ++i) many << i;
  SafeArray empty;
  empty.bounds = {{3, 0}};
  for (const QVariant& a : {array(many, 0), QVariant::fromValue(empty)}) {
    QVariant argument = a;
    try {
      ExecuteMacro("MAC_TOOLS.MAIN.SUM20", &argument);
      ADD_FAILURE() << "no error";
    } catch (const qx::com::ComError& e) {
      EXPECT_EQ(e.number(), MemberErrorNumber(QXERR_TOOMANYARGUMENTS));
      EXPECT_EQ(e.description(), LocalString(413) + "\r\n" + LocalString(414));
      EXPECT_TRUE(e.source().endsWith("QXUI.ExecuteMacroEx")) << e.source().toStdString();
    }
    EXPECT_EQ(values(argument), values(a));
  }
  EXPECT_TRUE(runLines().isEmpty());
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
}

TEST_F(MacroExecutionTest, Failures) {
  auto nested = array({QVariant(), array({1}, 0)}, 0);
  struct Case {
    const char* what;
    QString tool;
    std::optional<QVariant> argument;
    bool analytic;
    QString message;  // empty: no message box
    QString runText;  // the heat-map run text afterwards
  };
  const QString boom = failureMessage("TOOLS", "MAIN", "BOOM");
  const Case cases[] = {
      {"no permission", "MAC_TOOLS.MAIN.DENIED", std::nullopt, false, "", ""},
      {"no such project", "MAC_NOPE.MAIN.ANSWER", std::nullopt, false, "", ""},
      {"no such module", "MAC_TOOLS.NOPE.ANSWER", std::nullopt, false, failureMessage("TOOLS", "NOPE", "ANSWER"), ""},
      {"no such procedure", "MAC_TOOLS.MAIN.NOPE", std::nullopt, false, failureMessage("TOOLS", "MAIN", "NOPE"), ""},
      {"a raising procedure", "MAC_TOOLS.MAIN.BOOM", std::nullopt, false, boom, ""},
      {"a raising procedure with a text", "MAC_TOOLS.MAIN.BOOM", QVariant("hello"), false,
       boom + "\r\n" + LocalString(411) + "hello", ""},
      {"an element that is no text", "MAC_TOOLS.MAIN.CHANGE", nested, false,
       failureMessage("TOOLS", "MAIN", "CHANGE") + "\r\n" + LocalString(412), ""},
      {"a heat-map run without argument", "MAC_TOOLS.MAIN.BOOM", std::nullopt, true, "", LocalString(814)},
      {"a heat-map run with an array", "MAC_TOOLS.MAIN.BOOM", array({QVariant()}, 0), true,
       LocalString(552) + "\r\nTOOLS.MAIN.BOOM\r\n" + LocalString(813), LocalString(814)},
  };
  refused << "TOOLS.MAIN.DENIED";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBoxService::reset();
    state().g_bRunningAnalytic = c.analytic;
    state().g_sHMErrText.clear();
    QVariant argument = c.argument.value_or(QVariant());
    EXPECT_FALSE(ExecuteMacro(c.tool, c.argument ? &argument : nullptr));
    const auto records = MessageBoxService::recorded();
    if (c.message.isEmpty()) {
      EXPECT_TRUE(records.isEmpty());
    } else {
      ASSERT_EQ(records.size(), 1);
      EXPECT_EQ(records.at(0).request.text, c.message);
      EXPECT_EQ(records.at(0).request.style, 16);
      EXPECT_TRUE(records.at(0).request.title.endsWith("VBA"));
    }
    EXPECT_EQ(state().g_sHMErrText, c.runText);
  }
  EXPECT_TRUE(runLines().isEmpty());
}

TEST_F(MacroExecutionTest, TheStartUpGuard) {
  const QString module = LocalString(55952), procedure = LocalString(55953);
  HostContainer* c = hostContainer();
  ASSERT_TRUE(c);
  struct Case {
    const char* what;
    bool block, temporary;
    std::optional<int> answer;  // the question asked, answered so
    bool runs;
  };
  const Case cases[] = {
      {"blocked", true, true, std::nullopt, false},
      {"temporary auto macros allowed", false, true, std::nullopt, true},
      {"asked, Yes", false, false, 6, true},
      {"asked, No", false, false, 7, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MessageBoxService::reset();
    if (k.answer) MessageBoxService::queueAnswer(*k.answer);
    c->bBlockAutoMacros = k.block;
    c->bRunTemporaryAutoMacros = k.temporary;
    c->bRunPermanentAutoMacros = !k.temporary;  // read for hidden projects only
    const qsizetype before = runLines().size();
    EXPECT_TRUE(bRunMacroProc(project(), module, procedure, true, nullptr));
    EXPECT_EQ(runLines().size() - before, k.runs ? 1 : 0);
    const auto records = MessageBoxService::recorded();
    ASSERT_EQ(records.size(), k.answer ? 1 : 0);
    if (k.answer) {
      EXPECT_EQ(records.at(0).request.text, LocalString(44) + "\r\nTools");
      EXPECT_EQ(records.at(0).request.style, 52);
    }
  }
  // Not the start-up flag: no guard.
  c->bBlockAutoMacros = true;
  EXPECT_TRUE(bRunMacroProc(project(), module, procedure, false, nullptr));
}

}  // namespace
}  // namespace qx::main::test

// Running macros in a project of the real macro host, opened by the main window's start: the
// argument shapes (missing, scalar, arrays with their lower bounds and result slot, 20 and 21
// arguments), the log lines, and the failures (no permission, no such project, module or
// procedure, a raising procedure, the start-up guard, heat-map runs); validation, the run of a
// macro named on the command line, the start-up macros, the macros dialog, a macro that runs
// another, and outside (COM) projects over a test class.
#include "main/infrastructure/MainStrings.h"
#include "main/macros/MacroState.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/ToolStates.h"
#include "main/macros/ExternalProjects.h"
#include "main/macros/MacroExecution.h"
#include "main/macros/MacroInterrupts.h"
#include "main/macros/tests/MacroFakes.h"
#include "main/objectmodel/QXUI.h"
#include "main/macros/MacroProject.h"
#include "main/macros/MacroRunner.h"
#include "main/macros/MacroTools.h"
#include "main/macros/ProgramMacroHost.h"
#include "main/commandbars/QXStatusBar.h"
#include "main/shell/CommandRouting.h"
#include "main/shell/FQXMain.h"
#include "main/shell/tests/MainWindowFixture.h"
#include "main/startup/CloseSignals.h"
#include "main/objectmodel/AutomationServer.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/vb/Conversions.h"
#include "platform/vba/Host.h"
#include "platform/vba/MacroEditor.h"
#include "platform/vba/MacrosDialog.h"
#include "platform/vba/ProjectFile.h"
#include "platform/com/remote/tests/PrivateBus.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/commandbars/StatusBar.h"
#include "platform/win/MessageBox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QAbstractButton>
#include <QListWidget>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>

#include QX_MACRO_EXECUTION_PATHS

namespace qx::main::test {
namespace {

using namespace qx::main::macros;
using qx::com::makePtr;
using qx::com::Ptr;
using qx::com::SafeArray;
using qx::engine::RecordingServicesEngine;
using qx::win::MessageBoxService;

// Runs macros through the host that a main window opens and judges a run by what it leaves behind:
// the caller's argument, the recorded message boxes and the lines added to the log. The fixture
// writes the source below into a project file before the window loads, so the host reads it as the
// project Tools. Outside projects go through the same ExecuteMacro call, with a registered COM
// class in place of interpreted source. The box recorder is shared, so a test with several cases
// resets it per case and queues an answer before the call that asks. Expected errors quote line
// numbers of this source.
const QString kCode = QStringLiteral(
    "Public Function Change(a, b)\n  a = a * 2\n  b = b & \"!\"\n  Change = \"done\"\nEnd Function\n"
    "Public Sub Bump(x)\n  x = x + 1\nEnd Sub\n"
    "Public Function Answer()\n  Answer = 42\nEnd Function\n"
    "Public Function Sum20(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, "
    "a20)\n  Sum20 = a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10 + a11 + a12 + a13 + a14 + a15 + a16 + a17 + "
    "a18 + a19 + a20\n  a20 = 0\nEnd Function\n"
    "Public Sub Boom()\n  Err.Raise 5\nEnd Sub\n"
    // A macro that runs another through QXUI, handing its argument on by reference.
    "Public Function Outer(x)\n  Dim a\n  a = Array(Empty, x)\n"
    "  Outer = CreateObject(\"QXModeler.QXUI\").ExecuteMacroEx(\"Tools.Main.Bump\", a)\n  x = a(1)\nEnd Function\n");

class MacroExecutionTest : public MainWindowTest {
 protected:
  // The order matters: the services engine and the project file have to exist before the window
  // loads and LoadVBA opens the projects. The address of refused is handed over, not its contents,
  // so a name that a test appends later still takes effect.
  void SetUp() override {
    MainWindowTest::SetUp();
    services = makePtr<RecordingServicesEngine>();
    state().gServicesEngine = services;
    path = installFolder() + QStringLiteral("/Tools.mac");
    // The second module carries the start-up module and procedure names from the string table
    // (55952 and 55953). The start-up tests look up the same two strings, so the names have to be
    // built from the same ids here.
    macros::test::prepareMacroProject(
        *services, &refused, path, QStringLiteral("Tools"),
        {qx::vba::ModuleData{QStringLiteral("Main"), 0, kCode},
         qx::vba::ModuleData{LocalString(55952), 0,
                             QStringLiteral("Public Sub ") + LocalString(55953) + QStringLiteral("()\nEnd Sub\n")}});
    loadWindow();
    form->LoadVBA();
    // Without exactly one opened project the tests that follow would fail in confusing ways, so
    // the set-up stops here and prints the recorded messages and the log.
    ASSERT_EQ(macroHost().MacroProjects().size(), 1) << messages().join("|").toStdString() << log().toStdString();
    // Drops whatever boxes the start of the window recorded, so that a test counts only its own.
    MessageBoxService::reset();
  }
  // GoogleTest calls this even when SetUp stopped early, hence the check of form. The window is
  // closed first, while the runner and the QXUI class are still in place, and the base fixture is
  // taken down last.
  void TearDown() override {
    if (form) form->close();
    state().g_bRunningAnalytic = false;
    setMacroRunner(nullptr);
    qx::com::unregisterClass(QStringLiteral("qxmodeler.QXUI"));
    MainWindowTest::TearDown();
  }
  // Looks the project up by name through the host's COM members each time instead of keeping a
  // pointer, so a test that closes the project leaves no stale reference in the fixture.
  qx::com::ObjectRef project() const {
    return qx::com::toObjectRef(qx::com::call(qx::com::get(containerHost(), "VBProjects"), "Item", {"Tools"}));
  }
  // The log lines of macro runs written since the test began: the project's own name, then
  // module and procedure as the tool name gives them.
  static QStringList runLines(const QString& mark = QStringLiteral("VBA - Executed : ")) {
    QStringList lines;
    // What stands before the mark on a line is cut off, and so is the carriage return of a CRLF
    // line end, so the result can be compared with whole expected lines.
    for (const QString& line : log().split(u'\n'))
      if (line.contains(mark)) lines << line.mid(line.indexOf(mark)).remove(u'\r');
    return lines;
  }
  // Lines of the main log since the test began that contain the mark, from the mark on.
  static QStringList logLines(const QString& mark) { return runLines(mark); }
  // A hidden project of the host (no MacroProject of its own) with the module Main.
  qx::vba::VBProject* addHiddenProject(const QString& code) {
    auto* host = qobject_cast<qx::vba::Host*>(containerHost().get());
    qx::vba::VBProject* p = host->projects()->add(qx::vba::HiddenProject, QStringLiteral("Secret"));
    p->addItem(QStringLiteral("Main"), 0, code, false);
    // The hidden project gets a start-up procedure of its own, because the start-up switches treat
    // hidden and visible projects differently and both kinds have to be run.
    p->addItem(LocalString(55952), 0, QStringLiteral("Public Sub ") + LocalString(55953) + QStringLiteral("()\nEnd Sub\n"),
               false);
    return p;
  }
  // The first stored element is the result slot and the arguments follow it, whatever the lower
  // bound is. With {empty, 5, "x"} the procedure gets 5 and "x", and its return value replaces the
  // empty element.
  static QVariant array(const QVariantList& values, int lower) { return QVariant::fromValue(SafeArray(values, lower)); }
  // Gives the elements only. The bounds are lost here, so a test that cares about them compares
  // lbound() separately.
  static QVariantList values(const QVariant& v) { return v.value<SafeArray>().values; }

  Ptr<RecordingServicesEngine> services;
  // Procedures for which permission is refused, written as project, module and procedure joined by
  // dots.
  QStringList refused;
  QString path;
};

// The box for a run that found nothing to call: strings 39 to 42 give the heading, project, module
// and procedure, and string 43 closes it. The names are passed in as the tool name spells them, so
// they are upper case in most tests.
QString failureMessage(const QString& project, const QString& module, const QString& procedure) {
  return LocalString(39) + "\r\n" + LocalString(40) + project + "\r\n" + LocalString(41) + module + "\r\n" +
         LocalString(42) + procedure + "\r\n" + LocalString(43);
}

// The message of a run that raised an error: where and what in place of the last line.
QString errorMessage(const QString& project, const QString& module, const QString& procedure, const QString& error) {
  // String 45 heads the error text. Some failures add further lines after it, such as string 411
  // with the argument's text, and those tests append them to this result.
  return LocalString(39) + "\r\n" + LocalString(40) + project + "\r\n" + LocalString(41) + module + "\r\n" +
         LocalString(42) + procedure + "\r\n" + LocalString(45) + error;
}
const QString kBoomError = QStringLiteral("Main.Boom, line 17: 5: Invalid procedure call or argument");

TEST_F(MacroExecutionTest, ArgumentShapes) {
  // Twenty-one elements: the empty result slot, then the arguments 1 to 20, which is the largest
  // number a run accepts.
  QVariantList twenty;
  twenty << QVariant();
  for (int i = 1; i <= 20; ++i) twenty << i;
  QVariantList twentyBack = twenty;
  // The sum of 1 to 20 is 210 and lands in the result slot. Sum20 then sets a20 to 0, so a 0 in
  // the last element shows that even the twentieth argument is passed by reference.
  twentyBack[0] = 210;
  twentyBack[20] = 0;
  // Two dimensions: the first one's elements (the others' indexes at their lower bounds) come
  // first in the storage and are the ones used; the rest stay as they are.
  const auto square = [](const QVariantList& values) {
    SafeArray a(values, 0);
    // A bound is a lower index and a count: three elements from 0, then two from 1, six in
    // storage. For {empty, 3, "s", 7, 8, 9} the first three serve as result slot, a and b and
    // become "done", 6 and "s!", while 7, 8 and 9 belong to the second column and stay.
    a.bounds = {{0, 3}, {1, 2}};
    return QVariant::fromValue(a);
  };
  struct Case {
    const char* what;
    QString tool;
    std::optional<QVariant> argument;  // none: no argument
    QVariant after;                    // the caller's argument afterwards
    QString logLine;
  };
  // Change doubles its first argument and appends "!" to its second, so 5 and "x" come back as 10
  // and "x!". The log line lists an array from its result slot on, which is why an empty slot
  // shows as a blank between two commas. A scalar is not listed, and a run without an argument
  // says so.
  const Case cases[] = {
      {"missing", "MAC_TOOLS.MAIN.ANSWER", std::nullopt, {}, "VBA - Executed : Tools,MAIN,ANSWER, No Argument"},
      {"scalar, by reference", "MAC_TOOLS.MAIN.BUMP", QVariant(5), QVariant(6), "VBA - Executed : Tools,MAIN,BUMP"},
      {"lower bound 0", "MAC_TOOLS.MAIN.CHANGE", array({QVariant(), 5, "x"}, 0), array({"done", 10, "x!"}, 0),
       "VBA - Executed : Tools,MAIN,CHANGE, , 5, x"},
      {"lower bound 1", "MAC_TOOLS.MAIN.CHANGE", array({"in", 2, "y"}, 1), array({"done", 4, "y!"}, 1),
       "VBA - Executed : Tools,MAIN,CHANGE, in, 2, y"},
      {"lower bound 5", "MAC_TOOLS.MAIN.CHANGE", array({QVariant(), 7, ""}, 5), array({"done", 14, "!"}, 5),
       "VBA - Executed : Tools,MAIN,CHANGE, , 7, "},
      // Values whose text is VB's: the line shows them as they were before the call.
      {"texts through CStr", "MAC_TOOLS.MAIN.CHANGE", array({true, 2.5, "z"}, 0), array({"done", 5.0, "z!"}, 0),
       "VBA - Executed : Tools,MAIN,CHANGE, True, 2.5, z"},
      {"two dimensions", "MAC_TOOLS.MAIN.CHANGE", square({QVariant(), 3, "s", 7, 8, 9}),
       square({"done", 6, "s!", 7, 8, 9}), "VBA - Executed : Tools,MAIN,CHANGE, , 3, s"},
      {"one element: no arguments, the result lands in it", "MAC_TOOLS.MAIN.ANSWER", array({"old"}, 0),
       array({42}, 0), "VBA - Executed : Tools,MAIN,ANSWER, old"},
      {"20 arguments", "MAC_TOOLS.MAIN.SUM20", array(twenty, 0), array(twentyBack, 0),
       "VBA - Executed : Tools,MAIN,SUM20, , 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20"},
  };
  QStringList expectedLines;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVariant argument = c.argument.value_or(QVariant());
    // A null pointer means no argument at all, which differs from a pointer to an empty variant.
    // The optional in the case keeps the two apart.
    EXPECT_TRUE(ExecuteMacro(c.tool, c.argument ? &argument : nullptr));
    if (qx::com::isArray(c.after)) {
      EXPECT_EQ(values(argument), values(c.after));
      // The write-back has to keep the caller's lower bound: an array that came in from 5 must go
      // back from 5.
      EXPECT_EQ(argument.value<SafeArray>().lbound(), c.after.value<SafeArray>().lbound());
    } else if (c.argument) {
      EXPECT_EQ(argument, c.after);
    }
    expectedLines << c.logLine;
    // The log is not cleared between the cases, so the expected list grows with them. Comparing
    // the whole list also catches a line written twice or by the wrong case.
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
  EXPECT_EQ(MessageBoxService::recorded().at(0).request.text,
            errorMessage("TOOLS", "MAIN", "BUMP", "Main.Bump, line 6: 449: Argument not optional"));
  EXPECT_TRUE(runLines().isEmpty());
  bump->setMacroArgument("41");
  form->ATB_Click(bump.get());
  // The log gives the project's own name, Tools, but keeps the upper case of the tool name for
  // module and procedure. The failure box above shows all three as the tool name spells them.
  EXPECT_EQ(runLines(), QStringList({"VBA - Executed : Tools,MAIN,BUMP"}));
  // Still the one box of the first click, so the second click added none.
  EXPECT_EQ(MessageBoxService::recorded().size(), 1);
}

TEST_F(MacroExecutionTest, AWrongArgumentCountRaises8209AndRunsNothing) {
  QVariantList many;
  // Counting from 0 to 21 gives 22 elements: the result slot and 21 arguments, one more than the
  // limit.
  for (int i = 0; i <= 21; ++i) many << i;
  SafeArray empty;
  // Lower bound 3 and a count of 0: an array with no elements has not even a result slot, and it
  // is refused with the same error as one that is too long.
  empty.bounds = {{3, 0}};
  for (const QVariant& a : {array(many, 0), QVariant::fromValue(empty)}) {
    QVariant argument = a;
    try {
      ExecuteMacro("MAC_TOOLS.MAIN.SUM20", &argument);
      // Without this line a call that raised nothing would pass unnoticed, since the expectations
      // stand in the handler.
      ADD_FAILURE() << "no error";
    } catch (const qx::com::ComError& e) {
      EXPECT_EQ(e.number(), MemberErrorNumber(QXERR_TOOMANYARGUMENTS));
      EXPECT_EQ(e.description(), LocalString(413) + "\r\n" + LocalString(414));
      EXPECT_TRUE(e.source().endsWith("QXUI.ExecuteMacroEx")) << e.source().toStdString();
    }
    // The refusal comes before anything is written back, so the caller's array is as it was.
    EXPECT_EQ(values(argument), values(a));
  }
  // QXUI.ExecuteMacroEx passes this error on to its client, and reports other failures as -1.
  const auto ui = qx::com::createObject(QStringLiteral("qxmodeler.QXUI"));
  QVariant tooMany = array(many, 0);
  try {
    // Clients name a macro without the MAC_ prefix. The array goes in by reference because results
    // are written into it.
    qx::com::call(ui, "ExecuteMacroEx", {"Tools.Main.Sum20", qx::com::byRef(tooMany)});
    ADD_FAILURE() << "no error from QXUI";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), MemberErrorNumber(QXERR_TOOMANYARGUMENTS));
    EXPECT_EQ(e.description(), LocalString(413) + "\r\n" + LocalString(414));
  }
  // One element is the smallest valid array, a result slot without arguments, so the only thing
  // wrong with this call is the project name.
  QVariant one = array({QVariant()}, 0);
  EXPECT_EQ(qx::com::call(ui, "ExecuteMacroEx", {"Nope.Main.Answer", qx::com::byRef(one)}).toInt(), -1);
  EXPECT_TRUE(runLines().isEmpty());
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
}

TEST_F(MacroExecutionTest, Failures) {
  // The second argument is itself an array and has no text, so listing the arguments raises a type
  // mismatch. The expected message therefore names no macro line and ends with string 412.
  auto nested = array({QVariant(), array({1}, 0)}, 0);
  struct Case {
    const char* what;
    QString tool;
    std::optional<QVariant> argument;
    bool analytic;
    QString message;  // empty: no message box
    QString runText;  // the heat-map run text afterwards
  };
  const QString boom = errorMessage("TOOLS", "MAIN", "BOOM", kBoomError);
  // A refused permission and an unknown project fail without a box, while an unknown module or
  // procedure is reported. Boom takes no parameter, so passing it a text fails on the parameter
  // count before its own error can arise. In a heat-map run the run text is set to string 814, and
  // a box appears only when an array was passed.
  const Case cases[] = {
      {"no permission", "MAC_TOOLS.MAIN.DENIED", std::nullopt, false, "", ""},
      {"no such project", "MAC_NOPE.MAIN.ANSWER", std::nullopt, false, "", ""},
      {"no such module", "MAC_TOOLS.NOPE.ANSWER", std::nullopt, false, failureMessage("TOOLS", "NOPE", "ANSWER"), ""},
      {"no such procedure", "MAC_TOOLS.MAIN.NOPE", std::nullopt, false, failureMessage("TOOLS", "MAIN", "NOPE"), ""},
      {"a raising procedure", "MAC_TOOLS.MAIN.BOOM", std::nullopt, false, boom, ""},
      {"a raising procedure with a text", "MAC_TOOLS.MAIN.BOOM", QVariant("hello"), false,
       errorMessage("TOOLS", "MAIN", "BOOM", QString::number(qx::com::DISP_E_BADPARAMCOUNT) + ": Invalid number of parameters.") +
           "\r\n" + LocalString(411) + "hello",
       ""},
      {"an element that is no text", "MAC_TOOLS.MAIN.CHANGE", nested, false,
       errorMessage("TOOLS", "MAIN", "CHANGE", "13: Type mismatch") + "\r\n" + LocalString(412), ""},
      {"a heat-map run without argument", "MAC_TOOLS.MAIN.BOOM", std::nullopt, true, "", LocalString(814)},
      {"a heat-map run with an array", "MAC_TOOLS.MAIN.BOOM", array({QVariant()}, 0), true,
       LocalString(552) + "\r\nTOOLS.MAIN.BOOM\r\n" + LocalString(45) + kBoomError + "\r\n" + LocalString(813),
       LocalString(814)},
  };
  refused << "TOOLS.MAIN.DENIED";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBoxService::reset();
    // The flag decides where a failure is reported, so it is set for every case and not left over
    // from the one before.
    state().g_bRunningAnalytic = c.analytic;
    // Emptied first, so that the ordinary cases prove they leave the heat-map text alone.
    state().g_sHMErrText.clear();
    QVariant argument = c.argument.value_or(QVariant());
    EXPECT_FALSE(ExecuteMacro(c.tool, c.argument ? &argument : nullptr));
    const auto records = MessageBoxService::recorded();
    if (c.message.isEmpty()) {
      EXPECT_TRUE(records.isEmpty());
    } else {
      ASSERT_EQ(records.size(), 1);
      EXPECT_EQ(records.at(0).request.text, c.message);
      // 16 is the critical icon with a single OK button.
      EXPECT_EQ(records.at(0).request.style, 16);
      EXPECT_TRUE(records.at(0).request.title.endsWith("VBA"));
    }
    EXPECT_EQ(state().g_sHMErrText, c.runText);
  }
  // A failed run leaves no line that says it was executed.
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
  // The answers 6 and 7 are Yes and No. A case without an answer expects that no question is
  // asked.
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
    // Set to the opposite of the temporary switch, so that a guard which read the wrong one for
    // the visible project Tools would fail these cases.
    c->bRunPermanentAutoMacros = !k.temporary;  // read for hidden projects only
    const qsizetype before = runLines().size();
    // The result is true even when the guard blocks the procedure or the user says No: a skipped
    // start-up macro does not count as a failure. Whether it ran shows only in the log.
    EXPECT_TRUE(bRunMacroProc(project(), module, procedure, true, nullptr));
    EXPECT_EQ(runLines().size() - before, k.runs ? 1 : 0);
    const auto records = MessageBoxService::recorded();
    ASSERT_EQ(records.size(), k.answer ? 1 : 0);
    if (k.answer) {
      EXPECT_EQ(records.at(0).request.text, LocalString(44) + "\r\nTools");
      // 52 is 4 for the Yes and No buttons plus 48 for the warning icon.
      EXPECT_EQ(records.at(0).request.style, 52);
    }
  }
  // Not the start-up flag: no guard.
  c->bBlockAutoMacros = true;
  EXPECT_TRUE(bRunMacroProc(project(), module, procedure, false, nullptr));
}


TEST_F(MacroExecutionTest, ValidateMacroCodes) {
  // Has Known but not NOPE, which lets the cases below show where the checks stop for a hidden
  // project.
  addHiddenProject(QStringLiteral("Public Sub Known()\nEnd Sub\n"));
  refused << "TOOLS.MAIN.DENIED";
  struct Case {
    const char* tool;
    qint32 code;
  };
  // Main has no procedure called Denied, yet the answer is the missing permission and not the
  // missing macro, so permission is asked before the procedure is looked up. For the hidden
  // project the module is still checked.
  const Case cases[] = {
      {"MAC_TOOLS.MAIN.ANSWER", QXUI_VLDMAC_VALID},
      {"MAC_Tools.Main.Answer", QXUI_VLDMAC_VALID},
      {"MAC_TOOLS.MAIN", QXUI_VLDMAC_BADNAME},
      {"MAC_TOOLS", QXUI_VLDMAC_BADNAME},
      {"MAC_NOPE.MAIN.ANSWER", QXUI_VLDMAC_MISSINGPROJECT},
      {"MAC_TOOLS.MAIN.DENIED", QXUI_VLDMAC_NOPERMISSION},
      {"MAC_TOOLS.NOPE.ANSWER", QXUI_VLDMAC_MISSINGMODULE},
      {"MAC_TOOLS.MAIN.NOPE", QXUI_VLDMAC_MISSINGMACRO},
      {"MAC_SECRET.MAIN.NOPE", QXUI_VLDMAC_VALID},  // hidden: no procedure check
      {"MAC_SECRET.NOPE.KNOWN", QXUI_VLDMAC_MISSINGMODULE},
  };
  for (const Case& c : cases) EXPECT_EQ(macroHost().ValidateMacro(c.tool), c.code) << c.tool;
  // Through QXUI, which adds the prefix.
  auto ui = qx::com::createObject(QStringLiteral("qxmodeler.QXUI"));
  EXPECT_EQ(qx::vb::CLng(qx::com::call(ui, "ValidateMacro", {"Tools.Main"})), QXUI_VLDMAC_BADNAME);
  // No case above yields these two codes, so their texts are checked directly.
  EXPECT_EQ(ValidationText(QXUI_VLDMAC_BADCOMPILE), "Unable to compile the project");
  EXPECT_EQ(ValidationText(QXUI_VLDMAC_UNKNOWNERROR), "There was an unknown error");
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
}

TEST_F(MacroExecutionTest, AMissingProcedureOfAHiddenProjectFailsWhenTheCallRaises) {
  qx::vba::VBProject* hidden = addHiddenProject(QStringLiteral("Public Function Known()\n  Known = 7\nEnd Function\n"));
  const qx::com::ObjectRef ref(hidden);
  // Validation does not look for a procedure in a hidden project, so a wrong name gets as far as
  // the run. The run then has to return false itself.
  EXPECT_FALSE(bRunMacroProc(ref, "Main", "Nope", false, nullptr));
  EXPECT_FALSE(bRunMacroProc(ref, "Nope", "Known", false, nullptr));
  EXPECT_TRUE(bRunMacroProc(ref, "Main", "Known", false, nullptr));
  // Only the third call left a line. The two failed ones must not be logged as executed.
  EXPECT_EQ(runLines(), QStringList({"VBA - Executed : Secret,Main,Known, No Argument"}));
}

TEST_F(MacroExecutionTest, ExecuteVBAMacroCommand2LogsAndSetsTheRunText) {
  refused << "Tools.Main.Denied";  // the command key keeps the name's case
  struct Case {
    const char* what;
    QString name;
    QVariant argument;
    bool messages;
    bool ran;
    QStringList lines;  // the main log's lines of the run
    QString runText;
    qsizetype boxes;
  };
  const QString failed = LocalString(552) + "\r\n";
  // A macro that fails validation is never run, so its log ends after the second line and the run
  // text holds string 552, the name and the reason. When the macro itself raises, validation has
  // already set the run text to "Ok" and it stays so, although the run returned -1. That box comes
  // from the runner and appears even with messages switched off.
  const Case cases[] = {
      {"no argument", "Tools.Main.Answer", QString(), false, true,
       {"ExecuteVBAMacroCommand2: Tools.Main.Answer()", "ValidateMacro returned 0: Ok", "ExecuteMacro returned 0"},
       "Ok", 0},
      {"a text argument", "Tools.Main.Bump", QString("41"), false, true,
       {"ExecuteVBAMacroCommand2: Tools.Main.Bump(\"41\")", "ValidateMacro returned 0: Ok", "ExecuteMacro returned 0"},
       "Ok", 0},
      {"no such project, quiet", "Nope.Main.Answer", QString(), false, false,
       {"ExecuteVBAMacroCommand2: Nope.Main.Answer()", "ValidateMacro returned -1: No project of that name exists"},
       failed + "Nope.Main.Answer\r\nNo project of that name exists", 0},
      {"no such procedure, shown", "Tools.Main.Nope", QString(), true, false,
       {"ExecuteVBAMacroCommand2: Tools.Main.Nope()", "ValidateMacro returned -3: No procedure of that name exists"},
       failed + "Tools.Main.Nope\r\nNo procedure of that name exists", 1},
      {"no permission", "Tools.Main.Denied", QString(), false, false,
       {"ExecuteVBAMacroCommand2: Tools.Main.Denied()",
        "ValidateMacro returned -5: No permission to execute that macro exists"},
       failed + "Tools.Main.Denied\r\nNo permission to execute that macro exists", 0},
      {"a bad name", "Tools.Main", QString(), false, false,
       {"ExecuteVBAMacroCommand2: Tools.Main()", "ValidateMacro returned -6: The string passed in is incorrectly formatted"},
       failed + "Tools.Main\r\nThe string passed in is incorrectly formatted", 0},
      // The run itself fails: the runner shows its own failure message.
      {"a raising macro", "Tools.Main.Boom", QString(), false, false,
       {"ExecuteVBAMacroCommand2: Tools.Main.Boom()", "ValidateMacro returned 0: Ok", "ExecuteMacro returned -1"}, "Ok",
       1},
  };
  // The main log's lines of these runs, in order.
  auto commandLines = [] {
    QStringList lines;
    for (QString line : log().split(u'\n')) {
      line.remove(u'\r');
      // The three marks are the stages of one command: the call, the validation and the run.
      // Keeping them in log order lets a case show at which stage its command ended.
      for (const char* mark : {"ExecuteVBAMacroCommand2: ", "ValidateMacro returned ", "ExecuteMacro returned "})
        if (line.contains(mark)) lines << line.mid(line.indexOf(mark));
    }
    return lines;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBoxService::reset();
    // Earlier cases stay in the log, so only the lines after this count belong to the case.
    const qsizetype before = commandLines().size();
    EXPECT_EQ(ExecuteVBAMacroCommand2(c.name, &c.argument, c.messages), c.ran);
    EXPECT_EQ(commandLines().mid(before), c.lines);
    EXPECT_EQ(state().g_sHMErrText, c.runText);
    const auto records = MessageBoxService::recorded();
    ASSERT_EQ(records.size(), c.boxes);
    // With messages on, the box repeats the run text word for word, with an OK button and no icon.
    if (c.messages) {
      EXPECT_EQ(records.at(0).request.text, c.runText);
      EXPECT_EQ(records.at(0).request.style, 0);
    }
  }
  // The host's member, as start-up calls it: messages off, the text handed on.
  QVariant argument = QString("1");
  bool messages = false;
  const qsizetype before = commandLines().size();
  macroHost().ExecuteVBAMacroCommand2("Tools.Main.Bump", argument, messages);
  EXPECT_EQ(commandLines().mid(before).value(0), "ExecuteVBAMacroCommand2: Tools.Main.Bump(\"1\")");
  // Index 2 is the third stage, the run itself. The two before it are the call and the validation.
  EXPECT_EQ(commandLines().mid(before).value(2), "ExecuteMacro returned 0");
}

TEST_F(MacroExecutionTest, StartUpMacrosUnderTheThreeSwitches) {
  HostContainer* c = hostContainer();
  ASSERT_TRUE(c);
  qx::vba::VBProject* hidden = addHiddenProject(QStringLiteral("Public Sub Known()\nEnd Sub\n"));
  // Items count from 1. The hidden project has no MacroProject of its own, so the first item is
  // Tools.
  auto* tools = qobject_cast<macros::MacroProject*>(qx::com::toObjectRef(qx::com::call(c->MacroProjects(), "Item", {1})).get());
  ASSERT_TRUE(tools);
  struct Case {
    const char* what;
    bool hidden, block, permanent, temporary;
    std::optional<int> answer;  // the question asked, answered so
    bool runs;
  };
  // Blocking wins over both permissions. Otherwise the temporary switch lets visible projects run
  // and the permanent one hidden projects, and the switch of the other kind does not help: a
  // hidden project with only the temporary switch on still leads to the question.
  const Case cases[] = {
      {"blocked, visible", false, true, true, true, std::nullopt, false},
      {"blocked, hidden", true, true, true, true, std::nullopt, false},
      {"temporary allowed, visible", false, false, false, true, std::nullopt, true},
      {"temporary allowed, hidden: asked, Yes", true, false, false, true, 6, true},
      {"permanent allowed, hidden", true, false, true, false, std::nullopt, true},
      {"permanent allowed, visible: asked, No", false, false, true, false, 7, false},
      {"none allowed, visible: asked, Yes", false, false, false, false, 6, true},
      {"none allowed, hidden: asked, No", true, false, false, false, 7, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MessageBoxService::reset();
    if (k.answer) MessageBoxService::queueAnswer(*k.answer);
    c->bBlockAutoMacros = k.block;
    c->bRunPermanentAutoMacros = k.permanent;
    c->bRunTemporaryAutoMacros = k.temporary;
    const qsizetype before = runLines().size();
    // A hidden project has no MacroProject to hand to the runner, so its start-up procedure is
    // called directly with the start-up flag set. Both ways pass the same guard.
    if (k.hidden)
      EXPECT_TRUE(bRunMacroProc(qx::com::ObjectRef(hidden), LocalString(55952), LocalString(55953), true, nullptr));
    else
      macroRunner().RunProjectStartupMacro(*tools);
    EXPECT_EQ(runLines().size() - before, k.runs ? 1 : 0);
    const auto records = MessageBoxService::recorded();
    ASSERT_EQ(records.size(), k.answer ? 1 : 0);
    if (k.answer) {
      EXPECT_EQ(records.at(0).request.text, LocalString(44) + "\r\n" + (k.hidden ? "Secret" : "Tools"));
      EXPECT_EQ(records.at(0).request.style, 52);
      EXPECT_TRUE(records.at(0).request.title.endsWith("VBA"));
    }
  }
  // All of the host's projects: each active one's start-up macro; an inactive one runs none.
  c->bBlockAutoMacros = false;
  c->bRunTemporaryAutoMacros = true;
  qsizetype before = runLines().size();
  macroHost().RunProjectsStartupMacro();
  // One line only: the hidden project is in the host too, but it has no MacroProject and is not
  // started from here.
  EXPECT_EQ(runLines().mid(before), QStringList({"VBA - Executed : Tools," + LocalString(55952) + "," +
                                                 LocalString(55953) + ", No Argument"}));
  // The switches still allow the run at this point, so the missing line and the missing question
  // both come from the project being inactive.
  tools->SetInActive(false);
  before = runLines().size();
  MessageBoxService::reset();
  macroRunner().RunProjectStartupMacro(*tools);
  EXPECT_EQ(runLines().size(), before);
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
}

// A deactivated project's tools give their ids back; a project with more procedures than free
// ids tells the user once how many went without a tool, and takes no other tool's id.
TEST_F(MacroExecutionTest, ToolIdsComeBackOnDeactivationAndRunningOutIsSaidOncePerProject) {
  auto* tools =
      qobject_cast<macros::MacroProject*>(qx::com::toObjectRef(qx::com::call(hostContainer()->MacroProjects(), "Item", {1})).get());
  ASSERT_TRUE(tools);
  QXToolbarTools* atbTools = form->ATB()->Tools();
  // The procedures of Main in kCode, in upper case as the tool names spell them. A procedure added
  // to kCode has to be added here as well, or the pool below will hold an id that this list lacks.
  const QStringList procedures = {"CHANGE", "BUMP", "ANSWER", "SUM20", "BOOM", "OUTER"};
  QList<qint32> held;
  for (const QString& p : procedures) {
    const Ptr<QXToolbarTool> t = atbTools->lookup(QVariant("MAC_TOOLS.MAIN." + p));
    ASSERT_TRUE(t) << p.toStdString();
    held << t->toolID();
  }
  // Emptied first, so that what the pool holds afterwards came from this deactivation alone.
  ClearMacroToolIdPool();
  tools->SetInActive(false);
  QList<qint32> pooled = MacroToolIdPoolContents();
  // Both lists are sorted because only the set of ids matters, not the order in which the tools
  // were removed.
  std::sort(pooled.begin(), pooled.end());
  std::sort(held.begin(), held.end());
  EXPECT_EQ(pooled, held);
  EXPECT_FALSE(atbTools->lookup(QVariant("MAC_TOOLS.MAIN.CHANGE")));

  // 30 procedures; 6 pooled ids and 3 left to count out.
  QString code;
  for (int i = 1; i <= 30; ++i) code += QStringLiteral("Public Sub P%1()\nEnd Sub\n").arg(i);
  qx::vba::ProjectData data;
  data.name = QStringLiteral("Tools");
  data.modules << qx::vba::ModuleData{QStringLiteral("Main"), 0, code};
  // The file is replaced while the project is inactive, and SetActive then reads the new
  // procedures from it.
  qx::vba::writeFileAtomically(path, qx::vba::writeProjectDocument(data));
  // The counter has three ids left. With the six in the pool that makes nine tools for 30
  // procedures, so 21 go without, which is the number the message gives.
  state().gNextMacroToolId = 38997;  // 38997 to 38999
  MessageBoxService::reset();
  tools->SetActive();
  ASSERT_TRUE(tools->ProjectIsActive());
  const auto records = MessageBoxService::recorded();
  ASSERT_EQ(records.size(), 1) << messages().join("|").toStdString();
  EXPECT_EQ(records.at(0).request.text, LocalString(48) + "\r\n" + FormatLocalString(LocalString(433), {"21", "Tools"}));
  EXPECT_EQ(tools->toolNames().size(), 9);
  // The ids go out in the order of the procedures: P1 to P9 get a tool and P10 to P30 none.
  for (int i = 1; i <= 30; ++i)
    EXPECT_EQ(bool(atbTools->lookup(QVariant(QStringLiteral("MAC_TOOLS.MAIN.P%1").arg(i)))), i <= 9) << i;
  // The returned ids were used up as well, not only the fresh ones from the counter.
  EXPECT_TRUE(MacroToolIdPoolContents().isEmpty());
}

TEST_F(MacroExecutionTest, TheMacrosDialogListsTheVisibleProjects) {
  addHiddenProject(QStringLiteral("Public Sub Known()\nEnd Sub\n"));
  EXPECT_TRUE(macroHost().AnyVisibleMacroProject());
  QStringList listed;
  QString caption;
  // The handler has to be registered before the dialog is shown, because ShowMacrosDialog does not
  // return until the dialog is closed. It reads the list and then rejects the dialog to let the
  // call go on.
  qx::ui::onNextModalDialog([&](QDialog* d) {
    caption = d->windowTitle();
    auto* list = d->findChild<QListWidget*>();
    for (int i = 0; list && i < list->count(); ++i) listed << list->item(i)->text();
    d->reject();
  });
  macroHost().ShowMacrosDialog();
  // A handler still waiting would mean that no dialog appeared, and the expectations on the list
  // would then say little.
  EXPECT_EQ(qx::ui::pendingModalHandlers(), 0);
  EXPECT_TRUE(listed.contains("Tools.Main.Change")) << listed.join(",").toStdString();
  EXPECT_TRUE(listed.contains("Tools.Main.Boom"));
  EXPECT_FALSE(listed.join(",").contains("Secret"));
  EXPECT_EQ(caption, LocalString(410));
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());

  // A failing macro run from the dialog reports its own failure, not the dialog's.
  qx::ui::onNextModalDialog([&](QDialog* d) {
    auto* list = d->findChild<QListWidget*>();
    const auto found = list->findItems("Tools.Main.Boom", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    list->setCurrentItem(found.first());
    // Pressing the button runs the selected macro from inside the dialog, the way a user would
    // start it.
    d->findChild<QAbstractButton*>("cmdRun")->click();
  });
  macroHost().ShowMacrosDialog();
  {
    const auto records = MessageBoxService::recorded();
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records.at(0).request.text.contains(kBoomError)) << records.at(0).request.text.toStdString();
    // String 37 must not appear in the box: the runner has already reported the failure, and the
    // dialog is not to add its own account of it.
    EXPECT_FALSE(records.at(0).request.text.contains(LocalString(37)));
  }
  MessageBoxService::reset();

  // Without a visible project: string 407 and no dialog.
  qx::com::call(project(), "Close", {false});
  EXPECT_FALSE(macroHost().AnyVisibleMacroProject());
  ShowMacrosDialog();
  const auto records = MessageBoxService::recorded();
  ASSERT_EQ(records.size(), 1);
  EXPECT_EQ(records.at(0).request.text, LocalString(407));
  EXPECT_EQ(records.at(0).request.style, 64);
}

TEST_F(MacroExecutionTest, AMacroThatRunsAnotherMacro) {
  const qsizetype before = runLines().size();
  QVariant arguments = array({QVariant(), 10}, 0);
  EXPECT_TRUE(ExecuteMacro("MAC_TOOLS.MAIN.OUTER", &arguments));
  // Outer passes (Empty, 10) to QXUI, Bump makes the 10 into 11, and Outer copies a(1) back into
  // x, so 11 reaches this array through two levels of reference. The 0 in the result slot is what
  // ExecuteMacroEx returned to Outer for a successful run.
  EXPECT_EQ(values(arguments), QVariantList({0, 11}));
  // The inner run ends first; QXUI keeps the case of the name it was given.
  EXPECT_EQ(runLines().mid(before), QStringList({"VBA - Executed : Tools,Main,Bump, , 10",
                                                 "VBA - Executed : Tools,MAIN,OUTER, , 10"}));
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
}

TEST_F(MacroExecutionTest, AMenuItemOfAMacroRunsItWithItsText) {
  QString macro = "Tools.Main.Bump", caption = "&Bump It", menu = "&Tools", before, tag = "41";
  bool separator = false, popup = false;
  ASSERT_EQ(macroHost().InsertMacroItemInMenu(macro, caption, menu, before, tag, separator, popup), 0)
      << messages().join("|").toStdString();
  Ptr<QXToolbarTool> item;
  for (const QVariant& t : qx::com::enumerate(qx::com::toVariant(form->ATB()->Tools()))) {
    auto tool = qx::com::toObjectRef(t).ptr<QXToolbarTool>();
    // The tool of a menu item is named after the macro with a colon and something more behind it,
    // so it is found by its beginning and not by an exact lookup.
    if (tool && tool->name().startsWith("MAC_TOOLS.MAIN.BUMP:")) item = tool;
  }
  ASSERT_TRUE(item);
  startedWithEncyclopedia();
  form->ATB_Click(item.get());
  // The text 41 came from the item's tag. Without it Bump would lack its parameter and fail with a
  // box, as it does for a tool without a text.
  EXPECT_EQ(runLines(), QStringList({"VBA - Executed : Tools,MAIN,BUMP"}));
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
}

// An object the macros call to act from outside them while they run.
class Outside : public qx::com::Object {
  Q_OBJECT
 public:
  // Invokable, so that a macro can call it by name. It runs in the middle of the macro, on the
  // same call stack, so whatever the action does happens while the macro counts as running.
  Q_INVOKABLE void Act() {
    if (action) action();
  }
  // Tests exchange this between runs, so one object registered with the interpreter serves several
  // cases. Left empty, Act does nothing.
  std::function<void()> action;
};

const QString kFaults = QStringLiteral(
    "Public Sub Divide()\n  Dim a\n  a = 1 / 0\nEnd Sub\n"
    "Public Sub Halt()\n  Stop\nEnd Sub\n"
    "Public Sub Spin()\n  Outside.Act\n  Dim i\n  For i = 1 To 200\n    DoEvents\n  Next\nEnd Sub\n"
    "Public Sub Shrug()\n  On Error Resume Next\n  Outside.Act\n  Dim i\n  For i = 1 To 200\n    DoEvents\n  Next\nEnd Sub\n");

// The errors of a macro are shown and logged with module, procedure, line, number and text.
TEST_F(MacroExecutionTest, TheErrorOfAMacroIsShownAndLoggedWhereItArose) {
  auto* tools = qobject_cast<qx::vba::VBProject*>(project().get());
  ASSERT_TRUE(tools);
  // Added to the open project, so the file that the fixture wrote stays as it is and only this
  // test sees the module.
  tools->addItem(QStringLiteral("Faults"), 0, kFaults, true);
  const struct {
    const char* tool;
    QString error;
  } cases[] = {
      {"MAC_TOOLS.FAULTS.DIVIDE", "Faults.Divide, line 3: 11: Division by zero"},
      {"MAC_TOOLS.FAULTS.HALT", "Faults.Halt, line 6: 18: Execution interrupted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    MessageBoxService::reset();
    EXPECT_FALSE(ExecuteMacro(c.tool));
    // Takes the third part of the tool name: DIVIDE from MAC_TOOLS.FAULTS.DIVIDE.
    const QString procedure = QString::fromLatin1(c.tool).section(u'.', 2);
    const auto records = MessageBoxService::recorded();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.at(0).request.text, errorMessage("TOOLS", "FAULTS", procedure, c.error));
    EXPECT_EQ(records.at(0).request.style, 16);
    // The log and the box carry the same error text but differ in the project's name: Tools in the
    // log, TOOLS in the box.
    EXPECT_EQ(logLines("VBA - Failed : ").last(), "VBA - Failed : Tools,FAULTS," + procedure + ": " + c.error);
  }
}

// A compile error names module and line, and offers the macro editor at that line.
TEST_F(MacroExecutionTest, ACompileErrorOffersTheEditorAtItsLine) {
  auto* tools = qobject_cast<qx::vba::VBProject*>(project().get());
  ASSERT_TRUE(tools);
  qx::vba::ProjectItem* faults = tools->addItem(QStringLiteral("Faults"), 0, kFaults, true);
  // The module compiles once with good source and only then gets the broken line, so its
  // procedures are already known and the run finds Divide. A module that never compiled takes a
  // different way and is tested separately.
  faults->setCode(QStringLiteral("Public Sub Divide()\n  a = = 1\nEnd Sub\n"));
  // No comes first on purpose: once Yes has opened the editor it would still be visible, and the
  // check that No leaves it closed would fail.
  for (const int answer : {qx::win::vbNo, qx::win::vbYes}) {
    SCOPED_TRACE(answer);
    MessageBoxService::reset();
    MessageBoxService::queueAnswer(answer);
    EXPECT_FALSE(ExecuteMacro("MAC_TOOLS.FAULTS.DIVIDE"));
    ASSERT_EQ(tools->CompileErrorLine(), 2);
    const QString where = "Faults, line 2: " + tools->CompileErrorText();
    const auto records = MessageBoxService::recorded();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.at(0).request.text, LocalString(39) + "\r\n" + LocalString(40) + "TOOLS\r\n" + LocalString(41) +
                                              "FAULTS\r\n" + LocalString(42) + "DIVIDE\r\n" + LocalString(46) +
                                              where + "\r\n" + LocalString(47));
    // 20 is 4 for the Yes and No buttons plus 16 for the critical icon, since this failure also
    // asks a question.
    EXPECT_EQ(records.at(0).request.style, 20);
    EXPECT_EQ(logLines("VBA - Failed : ").last(), "VBA - Failed : Tools,FAULTS,DIVIDE: " + where);
    auto* host = qobject_cast<qx::vba::Host*>(containerHost().get());
    // hasEditor() is asked first, so the editor is used only where there is one. After the answer
    // No there need not be one.
    const bool opened = host->hasEditor() && host->editor()->isVisible();
    EXPECT_EQ(opened, answer == qx::win::vbYes);
    if (opened) {
      EXPECT_EQ(host->editor()->currentModule(), faults);
      EXPECT_EQ(host->editor()->codeView()->currentLine(), 2);
    }
  }
}

// A module that never compiled has no procedures read: its macro's run shows the compiler's
// message with module and line, logs it, and offers the editor at that line, rather than
// saying the procedure may not exist.
TEST_F(MacroExecutionTest, AModuleThatNeverCompiledShowsTheCompilersMessage) {
  auto* tools = qobject_cast<qx::vba::VBProject*>(project().get());
  ASSERT_TRUE(tools);
  qx::vba::ProjectItem* broken = tools->addItem(
      QStringLiteral("M"), 0, QStringLiteral("Public Sub Go()\n  Dim x\n  x = (1 +\nEnd Sub\n"), true);
  // Makes sure the case is the intended one: without a successful compile there is no procedure
  // list in which Go could be found.
  ASSERT_TRUE(broken->procedures().isEmpty());
  MessageBoxService::queueAnswer(qx::win::vbYes);
  EXPECT_FALSE(ExecuteMacro("MAC_TOOLS.M.GO"));
  const QString where = "M, line 3: Expected: expression";
  const auto records = MessageBoxService::recorded();
  ASSERT_EQ(records.size(), 1);
  EXPECT_EQ(records.at(0).request.text, LocalString(39) + "\r\n" + LocalString(40) + "TOOLS\r\n" + LocalString(41) +
                                            "M\r\n" + LocalString(42) + "GO\r\n" + LocalString(46) + where + "\r\n" +
                                            LocalString(47));
  EXPECT_EQ(records.at(0).request.style, 20);
  EXPECT_EQ(logLines("VBA - Failed : ").last(), "VBA - Failed : Tools,M,GO: " + where);
  auto* host = qobject_cast<qx::vba::Host*>(containerHost().get());
  ASSERT_TRUE(host->hasEditor() && host->editor()->isVisible());
  EXPECT_EQ(host->editor()->currentModule(), broken);
  EXPECT_EQ(host->editor()->codeView()->currentLine(), 3);
}

// A macro's message box without a title of its own is titled with the program's name.
TEST_F(MacroExecutionTest, AMacrosMessageBoxIsTitledWithTheProgramsName) {
  auto* tools = qobject_cast<qx::vba::VBProject*>(project().get());
  ASSERT_TRUE(tools);
  tools->addItem(QStringLiteral("Says"), 0, QStringLiteral("Public Sub Hello()\n  MsgBox \"Hello\"\nEnd Sub\n"), true);
  EXPECT_TRUE(ExecuteMacro("MAC_TOOLS.SAYS.HELLO"));
  const auto records = MessageBoxService::recorded();
  ASSERT_EQ(records.size(), 1);
  // A macro's own MsgBox goes to the same recorder as the program's boxes, which is why its text
  // and title can be read here.
  EXPECT_EQ(records.at(0).request.text, "Hello");
  EXPECT_EQ(records.at(0).request.title, ProductName());
  EXPECT_EQ(ProductName(), "Modelhall");
}

// A run ended from outside (the program closes, the client it runs for has gone) stops even
// under a handler, and its end is logged, not shown; another client's end leaves it running.
TEST_F(MacroExecutionTest, ARunEndedFromOutsideStopsAndIsOnlyLogged) {
  auto* tools = qobject_cast<qx::vba::VBProject*>(project().get());
  ASSERT_TRUE(tools);
  tools->addItem(QStringLiteral("Faults"), 0, kFaults, true);
  auto outside = makePtr<Outside>();
  // Makes the object known to the macro source under the plain name Outside, the one that Spin and
  // Shrug use.
  tools->interpreter().setGlobal(QStringLiteral("Outside"), qx::com::toVariant(outside));
  // Stands in for a remote caller: runs started from here on count as made for the client :1.7.
  // Ending the runs of :1.7 therefore stops the macro, while ending those of :1.8 does not touch
  // it.
  setMacroCallerLookup([] { return QStringLiteral(":1.7"); });
  const QString interrupted = QStringLiteral("18: Execution interrupted (ended from outside)");
  // A stop of Spin is reported with module and line. Under Resume Next the handler would swallow
  // an ordinary error, but the end from outside still gets through, and its log entry then names
  // no line.
  const struct {
    const char* what;
    const char* procedure;
    std::function<void()> action;
    QString failure;  // the log's failure line (empty: the run ended normally)
  } cases[] = {
      {"the program closes", "SPIN", [] { EndRunningMacros(); }, "Faults.Spin, line 11: " + interrupted},
      {"its client has gone", "SPIN", [] { EndMacrosRunFor(QStringLiteral(":1.7")); }, "Faults.Spin, line 11: " + interrupted},
      {"another client has gone", "SPIN", [] { EndMacrosRunFor(QStringLiteral(":1.8")); }, ""},
      {"the program closes under Resume Next", "SHRUG", [] { EndRunningMacros(); }, interrupted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBoxService::reset();
    outside->action = [&] {
      // Checked from inside the macro. Together with the check after the run it shows that the
      // running state is entered and left again, also when the run was cut off.
      EXPECT_TRUE(AnyMacroRunning());
      c.action();
    };
    const QString procedure = QString::fromLatin1(c.procedure);
    const QStringList executedBefore = runLines();
    EXPECT_EQ(ExecuteMacro("MAC_TOOLS.FAULTS." + procedure), c.failure.isEmpty());
    EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
    EXPECT_FALSE(AnyMacroRunning());
    if (!c.failure.isEmpty()) {
      EXPECT_EQ(logLines("VBA - Failed : ").last(), "VBA - Failed : Tools,FAULTS," + procedure + ": " + c.failure);
      EXPECT_EQ(runLines(), executedBefore) << "not logged as executed";
    }
  }
  setMacroCallerLookup(nullptr);
}

// While a macro runs the status line names it; the user's stop (Ctrl+Break, Escape, the editor's
// Stop) ends it with a message that the user stopped it, and where, not as a failure; a macro
// that stops itself (its Stop statement) still fails. Exit while it runs asks first: No lets
// it run on, Yes ends it and the close follows once it has returned.
TEST_F(MacroExecutionTest, AUserStopIsToldAsSuchAndExitAsksWhileAMacroRuns) {
  auto* tools = qobject_cast<qx::vba::VBProject*>(project().get());
  ASSERT_TRUE(tools);
  tools->addItem(QStringLiteral("Faults"), 0, kFaults, true);
  auto outside = makePtr<Outside>();
  tools->interpreter().setGlobal(QStringLiteral("Outside"), qx::com::toVariant(outside));
  auto* host = qobject_cast<qx::vba::Host*>(containerHost().get());
  const auto statusText = [&] { return form->Statusbar()->statusBar()->FindPane(1)->Text(); };
  QString during;
  // The status text is read before the break, since it goes back to the ready text once the macro
  // has ended.
  outside->action = [&] {
    during = statusText();
    host->breakRunningMacros();
  };
  EXPECT_FALSE(ExecuteMacro("MAC_TOOLS.FAULTS.SPIN"));
  EXPECT_EQ(during, FormatLocalString(LocalString(424), {"TOOLS.FAULTS.SPIN"}));
  EXPECT_EQ(statusText(), LocalString(367)) << "ready again";
  auto records = MessageBoxService::recorded();
  ASSERT_EQ(records.size(), 1);
  EXPECT_EQ(records.at(0).request.text, LocalString(419) + "\r\n" + LocalString(40) + "TOOLS\r\n" + LocalString(41) +
                                            "FAULTS\r\n" + LocalString(42) + "SPIN\r\n" + LocalString(423) +
                                            "Faults.Spin, line 11");
  // 64 is the information icon. A failure shows 16, so the style tells the user's own stop from an
  // error.
  EXPECT_EQ(records.at(0).request.style, 64);
  EXPECT_EQ(logLines("VBA - Stopped by the user : ").last(),
            "VBA - Stopped by the user : Tools,FAULTS,SPIN: Faults.Spin, line 11: 18: Execution interrupted");
  MessageBoxService::reset();
  EXPECT_FALSE(ExecuteMacro("MAC_TOOLS.FAULTS.HALT"));
  ASSERT_EQ(MessageBoxService::recorded().size(), 1);
  // The error number is 18 as in the user's stop above, so the number alone cannot tell the two
  // apart. A Stop statement keeps the wording and the icon of a failure.
  EXPECT_EQ(MessageBoxService::recorded().at(0).request.text,
            errorMessage("TOOLS", "FAULTS", "HALT", "Faults.Halt, line 6: 18: Execution interrupted"));

  // File > Exit and the close box while the macro runs: asked; declined, the macro runs to its
  // end and the window stays; taken, the macro is ended and the close waits for the tick after
  // it has returned.
  state().gStartupDone = true;
  const std::pair<const char*, std::function<void()>> closes[] = {
      {"File > Exit",
       [] {
         qint32 exitCommand = 251;
         ExecuteMenuCommand(exitCommand);
       }},
      {"the close box", [&] { EXPECT_FALSE(closeWindow()) << "not while the macro runs"; }},
  };
  for (const auto& [what, close] : closes) {
    for (const int answer : {qx::win::vbNo, qx::win::vbYes}) {
      SCOPED_TRACE(std::string(what) + (answer == qx::win::vbYes ? ", Yes" : ", No"));
      MessageBoxService::reset();
      MessageBoxService::queueAnswer(answer);
      outside->action = close;
      // After No the macro finishes its loop and the run succeeds. After Yes it is cut off and the
      // run returns false.
      EXPECT_EQ(ExecuteMacro("MAC_TOOLS.FAULTS.SPIN"), answer == qx::win::vbNo);
      records = MessageBoxService::recorded();
      ASSERT_FALSE(records.isEmpty());
      EXPECT_EQ(records.at(0).request.text, LocalString(425));
      EXPECT_EQ(records.size(), 1) << "an end for the close is not reported";
      EXPECT_EQ(state().gShutdownRequested, answer == qx::win::vbYes);
      // Cleared by hand, so that the close asked for in this case is not carried out and the next
      // case starts without one pending.
      state().gShutdownRequested = false;
    }
  }
}

// A macro run for an automation client in another process that fails: the client gets the
// error with number, source (the macro) and description (where and what), nothing is shown on
// the user's screen, and the log keeps it. A missing macro gives the client -1, shown nowhere.
TEST_F(MacroExecutionTest, AMacroRunForAClientGivesItTheErrorAndShowsNothing) {
  qx::com::remote::test::PrivateBus bus;
  if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed: no private session bus";
  StartAutomationServer(bus.connect());
  // Stops the server however the test is left. It is declared after the bus and so runs before the
  // bus is destroyed.
  const auto stop = qScopeGuard([] { StopAutomationServer(); });
  // The client's call, served here while the test waits: its lines of output.
  const auto clientCall = [&](const QStringList& arguments) {
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the client process at the private bus, so it finds this server and not one on the
    // user's session.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    client.setProcessEnvironment(environment);
    client.start(QString::fromUtf8(QX_REMOTE_TEST_CLIENT),
                 QStringList{AutomationEndpoint()->uniqueName(), "call", "QXModeler.QXUI"} + arguments);
    const QDeadlineTimer deadline(60000);
    // The server answers on this thread, so the events have to be processed while the client runs.
    // Simply waiting for the process would block the very call it is waiting for. After 60 seconds
    // the client is killed and the test goes on with whatever was printed.
    while (client.state() != QProcess::NotRunning && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (client.state() != QProcess::NotRunning) client.kill();
    client.waitForFinished(5000);
    return QString::fromUtf8(client.readAllStandardOutput() + client.readAllStandardError()).trimmed().split(u'\n');
  };
  const struct {
    const char* what;
    QStringList call;
    QStringList answer;
  } cases[] = {
      {"ExecuteMacro, a run-time error",
       {"ExecuteMacro", "Tools.Main.Boom", ""},
       {"error 5", "source Tools.Main.Boom", "description " + kBoomError}},
      {"ExecuteMacroEx, a run-time error",
       {"ExecuteMacroEx", "Tools.Main.Bump", "x"},
       {"error 13", "source Tools.Main.Bump", "description Main.Bump, line 7: 13: Type mismatch"}},
      {"a macro that runs", {"ExecuteMacro", "Tools.Main.Answer", ""}, {"result 0"}},
      {"a missing macro", {"ExecuteMacro", "Tools.Main.Nothing", ""}, {"result -1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBoxService::reset();
    EXPECT_EQ(clientCall(c.call), c.answer);
    // The text after the shift operator is evaluated only when the check fails, so reading the
    // first record is not attempted on an empty list.
    EXPECT_TRUE(MessageBoxService::recorded().isEmpty()) << MessageBoxService::recorded().at(0).request.text.toStdString();
  }
  // Module and procedure keep the mixed case the client used. Runs started by tool name show them
  // in upper case.
  EXPECT_EQ(logLines("VBA - Failed : "), QStringList({"VBA - Failed : Tools,Main,Boom: " + kBoomError,
                                                      "VBA - Failed : Tools,Main,Bump: Main.Bump, line 7: 13: Type mismatch"}));
  EXPECT_EQ(logLines("Macro run for the client ").size(), 3) << "the two errors and the missing macro are logged";
}

// A close request (SIGTERM) while a macro runs ends the macro, which reports nothing, and the
// close follows once the macro has returned, not under it. (A process of its own: the close
// request cancels the process's dialogs from then on.)
TEST_F(MacroExecutionTest, ACloseRequestEndsTheRunningMacroAndClosesAfterIt) {
  auto* tools = qobject_cast<qx::vba::VBProject*>(project().get());
  ASSERT_TRUE(tools);
  tools->addItem(QStringLiteral("Faults"), 0, kFaults, true);
  auto outside = makePtr<Outside>();
  // Calls the handling of the close request directly instead of sending a real signal, so it
  // arrives exactly while Spin is inside Act.
  outside->action = [] { CloseRequested(SIGTERM); };
  tools->interpreter().setGlobal(QStringLiteral("Outside"), qx::com::toVariant(outside));
  EXPECT_FALSE(ExecuteMacro("MAC_TOOLS.FAULTS.SPIN"));
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
  // Gives the position in the log of a sign that the window is closing, or -1 as long as there is
  // none. Any of the three marks will do, tried in the order listed.
  const auto closing = [] {
    const QString text = log();
    for (const char* mark : {"QueryUnload - ", "Query Unload called", "Entering EndMain"})
      if (text.contains(mark)) return text.indexOf(mark);
    return qsizetype(-1);
  };
  // The close is put off until the macro is back, so events have to be processed here for it to
  // happen. Ten seconds is the limit, after which the comparison below fails and prints the log.
  const QDeadlineTimer deadline(10000);
  while (closing() < 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  const QString text = log();
  const qsizetype ended = text.indexOf("VBA - Failed : Tools,FAULTS,SPIN");
  EXPECT_GE(ended, 0) << text.toStdString();
  // The log is written in order, so a later position in the text means a later event.
  EXPECT_GT(closing(), ended) << "the close came after the macro had returned\n" << text.toStdString();
}

// ---- outside (COM) projects

// The module object an outside project hands out for its module "Inner".
class TestModule : public qx::com::Object {
  Q_OBJECT
 public:
  // Doubles where the project's own Twice triples, and returns a different text. Starting from 4,
  // a result of 8 with "inner" shows that the module's object was called, and 12 with "outer" that
  // it was the project object.
  Q_INVOKABLE QVariant Twice(QVariant& a) {
    a = qx::vb::CLng(a) * 2;
    return QStringLiteral("inner");
  }
};

// The outside project's class: its own procedures, and GetInterface for "Inner".
class TestProjectClass : public qx::com::Object {
  Q_OBJECT
 public:
  // Compared without regard to case because tool names arrive in upper case, as INNER. For any
  // other module it returns an empty reference, and the call then goes to the project object
  // itself.
  Q_INVOKABLE qx::com::ObjectRef GetInterface(QVariant& module) {
    return module.toString().compare("Inner", Qt::CaseInsensitive) == 0 ? qx::com::ObjectRef(inner)
                                                                         : qx::com::ObjectRef();
  }
  Q_INVOKABLE QVariant Twice(QVariant& a) {
    a = qx::vb::CLng(a) * 3;
    return QStringLiteral("outer");
  }
  // Swapping the two makes it visible that both arguments are passed by reference and written back
  // to their own places.
  Q_INVOKABLE QVariant Pair(QVariant& a, QVariant& b) {
    std::swap(a, b);
    return 2;
  }
  Q_INVOKABLE void Boom() { qx::com::raiseError(5); }
  Ptr<TestModule> inner = makePtr<TestModule>();
};

class ExternalProjectTest : public MacroExecutionTest {
 protected:
  // Covers the two ways a project's class is found: library and class given outright, as in
  // TestLib.Cls, or only a project name, to which the class clsMain is added.
  void SetUp() override {
    MacroExecutionTest::SetUp();
    qx::com::registerClass<TestProjectClass>(QStringLiteral("TestLib.Cls"));
    qx::com::registerClass<TestProjectClass>(QStringLiteral("TestPrj.clsMain"));
  }
  // The loaded projects are let go while their classes are still registered and the host still
  // exists. The two flags are program state that tests here change, so they are put back for the
  // next test.
  void TearDown() override {
    macroHost().ClearExternalProjects();
    qx::com::unregisterClass(QStringLiteral("TestLib.Cls"));
    qx::com::unregisterClass(QStringLiteral("TestPrj.clsMain"));
    state().gNoExtProjects = false;
    state().gMacroGen = false;
    MacroExecutionTest::TearDown();
  }
  static QStringList loadLines() {
    QStringList lines;
    for (QString line : log().split(u'\n')) {
      line.remove(u'\r');
      // The search for "- successful" does not match a line with "- unsuccessful", because the
      // dash and blank are part of the mark.
      for (const char* mark : {"LoadExternalProject ", "- successful", "- unsuccessful"})
        if (line.contains(mark)) lines << line.mid(line.indexOf(mark));
    }
    return lines;
  }
  // Keeps the order of the dictionary, so a comparison with a list also checks the order in which
  // the projects were added.
  static QStringList keys(qx::com::Dictionary& d) {
    QStringList out;
    for (const QVariant& k : d.keys()) out << k.toString();
    return out;
  }
};

TEST_F(ExternalProjectTest, LoadingByBothProgIdFormsIntoBothLists) {
  MacroHostCalls& host = macroHost();
  host.LoadExternalProject("TestPrj", "", "", "/p/TestPrj.dll", "PermanentAutoLoad");
  // With library and class given, the project is filed under the library's name in lower case,
  // testlib, and the name "x" plays no part in the key.
  host.LoadExternalProject("x", "TestLib", "Cls", "/p/Lib.dll", "TemporaryAutoLoad");
  EXPECT_EQ(keys(PermanentExternalProjects()), QStringList({"testprj"}));
  EXPECT_EQ(keys(TemporaryExternalProjects()), QStringList({"testlib"}));
  EXPECT_EQ(TemporaryExternalProjectFiles().value("testlib").toString(), "/p/Lib.dll");
  EXPECT_EQ(ExternalProjectLibraries().value("testlib").toString(), "TestLib");
  EXPECT_EQ(ExternalProjectClasses().value("testlib").toString(), "Cls");
  const QList<TemporaryExternalProject> temporary = host.TemporaryExternalProjects();
  ASSERT_EQ(temporary.size(), 1);
  EXPECT_EQ(temporary[0].key, "testlib");
  EXPECT_TRUE(temporary[0].hasProgId);
  EXPECT_EQ(temporary[0].library + "." + temporary[0].className, "TestLib.Cls");
  EXPECT_TRUE(host.HasExternalProject("testprj"));
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());

  // The same project from the other list goes into the other dictionary.
  host.LoadExternalProject("TestPrj", "", "", "/p/TestPrj.dll", "TemporaryAutoLoad");
  EXPECT_EQ(keys(TemporaryExternalProjects()), QStringList({"testlib", "testprj"}));
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
  // Shows the arguments in the order name, library, class, file and list, with nothing between the
  // commas where one is empty, each followed by its outcome.
  EXPECT_EQ(loadLines(), QStringList({"LoadExternalProject TestPrj,,,/p/TestPrj.dll,PermanentAutoLoad", "- successful",
                                      "LoadExternalProject x,TestLib,Cls,/p/Lib.dll,TemporaryAutoLoad", "- successful",
                                      "LoadExternalProject TestPrj,,,/p/TestPrj.dll,TemporaryAutoLoad", "- successful"}));

  // A second load from one list, and a class nobody registered: the message, the lists as they were.
  struct Case {
    const char* what;
    QString name, library, className, list, progId;
    qint32 number;
  };
  // 457 is Visual Basic's error for a key that is already in a collection, and 429 the one for an
  // object that cannot be created. The message names the full class, with clsMain added where only
  // a project name was given.
  const Case cases[] = {
      {"twice from one list", "TestPrj", "", "", "PermanentAutoLoad", "TestPrj.clsMain", 457},
      {"no such class", "Nope", "", "", "PermanentAutoLoad", "Nope.clsMain", 429},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBoxService::reset();
    host.LoadExternalProject(c.name, c.library, c.className, "/p/f.dll", c.list);
    const auto records = MessageBoxService::recorded();
    ASSERT_EQ(records.size(), 1);
    const QString text = records.at(0).request.text;
    EXPECT_TRUE(text.startsWith(LocalString(136) + "\r\n" + c.progId + "\r\nNumber: " + QString::number(c.number) +
                                "\r\nDescription: "))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\r\nSource: ")) << text.toStdString();
    EXPECT_EQ(records.at(0).request.style, 16);
    EXPECT_TRUE(records.at(0).request.title.endsWith(ProductTitle()));
  }
  EXPECT_EQ(keys(PermanentExternalProjects()), QStringList({"testprj"}));
  // The two failed loads are told to the user in a box, and no line in the log says "-
  // unsuccessful".
  EXPECT_FALSE(loadLines().contains("- unsuccessful"));
}

TEST_F(ExternalProjectTest, NoExtPrjsLoadsNothingAndSaysNothing) {
  state().gNoExtProjects = true;
  macroHost().LoadExternalProject("TestPrj", "", "", "/p/TestPrj.dll", "PermanentAutoLoad");
  EXPECT_EQ(PermanentExternalProjects().Count(), 0);
  // The flag is looked at before the call is logged, so not even the line that opens a load is
  // written.
  EXPECT_TRUE(loadLines().isEmpty());
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
}

TEST_F(ExternalProjectTest, UnloadingFromBothLists) {
  MacroHostCalls& host = macroHost();
  host.LoadExternalProject("TestPrj", "", "", "/p/a.dll", "PermanentAutoLoad");
  host.LoadExternalProject("TestPrj", "", "", "/p/b.dll", "TemporaryAutoLoad");
  host.LoadExternalProject("x", "TestLib", "Cls", "/p/Lib.dll", "TemporaryAutoLoad");
  // One call takes the project out of both lists together with its file entry, and the name may be
  // given in any case.
  EXPECT_TRUE(host.UnloadExternalProject("TESTPRJ"));
  EXPECT_FALSE(host.HasExternalProject("testprj"));
  EXPECT_FALSE(TemporaryExternalProjectFiles().Exists("testprj"));
  EXPECT_TRUE(host.UnloadExternalProject("TestLib"));
  // A sum of zero means that none of the five dictionaries kept an entry, including the library
  // and class noted for the second project.
  EXPECT_EQ(ExternalProjectLibraries().Count() + ExternalProjectClasses().Count() + TemporaryExternalProjects().Count() +
                TemporaryExternalProjectFiles().Count() + PermanentExternalProjects().Count(),
            0);
  // Unloading something that is no longer loaded is answered with false and shows no message.
  EXPECT_FALSE(host.UnloadExternalProject("testprj"));
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
}

TEST_F(ExternalProjectTest, StandardAddInsAndTheirNames) {
  MacroHostCalls& host = macroHost();
  host.LoadExternalProject("TestPrj", "", "", "/p/a.dll", "TemporaryAutoLoad");
  host.LoadExternalProject("x", "TestLib", "Cls", "/p/Lib.dll", "PermanentAutoLoad");
  const QStringList list = StandardAddInProjects();
  ASSERT_EQ(list.size(), 11);
  for (const QString& name : list) EXPECT_EQ(name, name.toLower());
  struct Case {
    QString name;
    bool hostRuns, macrogen, expected;
  };
  QList<Case> cases;
  // The first nine names count as standard add-ins even while the macro host runs. They are passed
  // in upper case to show that the comparison ignores case.
  for (qsizetype i = 0; i < 9; ++i) cases << Case{list[i].toUpper(), true, false, true};
  // The last two names depend on the state: with the host running they count only in macro
  // generation, and without the host they count anyway.
  for (const QString& name : {list[9], list[10]}) {
    cases << Case{name, true, false, false} << Case{name, false, false, true} << Case{name, true, true, true};
  }
  // An outside project counts as a standard add-in when it was loaded from the temporary list, but
  // not when it came from the permanent one.
  cases << Case{"TestPrj", true, false, true}   // temporary outside project
        << Case{"TestLib", true, false, false}  // permanent, not a standard add-in
        << Case{"Tools", true, false, false};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString() + (c.hostRuns ? " host" : " no host") + (c.macrogen ? " macrogen" : ""));
    form->setbVBAPresent(c.hostRuns);
    state().gMacroGen = c.macrogen;
    EXPECT_EQ(host.IsStandardAddInProject(c.name), c.expected);
  }
  // Put back before the test ends, because the fixture does not do it and still has to close the
  // window.
  form->setbVBAPresent(true);

  struct Name {
    QString in, out;
  };
  // Only certain spellings are replaced, and the result depends on the case of the input: an all
  // lower-case name stays lower case, while other spellings get a fixed form. A name with the
  // wrong separator, such as doc-publisher, passes through unchanged.
  const Name names[] = {{"doc publisher", "docpublisher"}, {"Doc Publisher", "DocPublisher"},
                        {"DOC PUBLISHER", "DocPublisher"}, {"meta-data-export", "metadataexport"},
                        {"Meta-Data-Export", "METADATAEXPORT"}, {"docpublisher", "docpublisher"},
                        {"doc-publisher", "doc-publisher"}, {"Tools", "Tools"}};
  for (const Name& n : names) EXPECT_EQ(host.NormaliseAddInProjectName(n.in), n.out) << n.in.toStdString();
  // Ties the two tables together: a spelling that is changed has to lead to a name in the list of
  // standard add-ins, or the replacement would be of no use.
  for (const Name& n : names)
    if (n.out != n.in) EXPECT_TRUE(list.contains(n.out.toLower())) << n.out.toStdString();
}

TEST_F(ExternalProjectTest, RunningOutsideProcedures) {
  MacroHostCalls& host = macroHost();
  host.LoadExternalProject("TestPrj", "", "", "/p/a.dll", "TemporaryAutoLoad");
  host.LoadExternalProject("x", "TestLib", "Cls", "/p/Lib.dll", "TemporaryAutoLoad");
  struct Case {
    const char* what;
    QString tool;
    std::optional<QVariant> argument;
    bool ran;
    QVariant after;
    QString logLine;  // empty: none
    QString error;    // what the failure message names (empty: none was raised)
  };
  // TestLib answers for INNER with its module object, so 4 becomes 8. TestPrj is asked for ANY,
  // has no such module and runs its own Twice, so 4 becomes 12 and the scalar 5 becomes 15. An
  // add-in that is not loaded is reported in a box, whereas an unknown macro project fails
  // silently.
  const Case cases[] = {
      {"the module's object from GetInterface", "MAC_TESTLIB.INNER.TWICE", array({QVariant(), 4}, 0), true,
       array({"inner", 8}, 0), "VB - Executed : TESTLIB,INNER,TWICE, , 4", ""},
      {"the project object itself", "MAC_TESTPRJ.ANY.TWICE", array({QVariant(), 4}, 1), true, array({"outer", 12}, 1),
       "VB - Executed : TESTPRJ,ANY,TWICE, , 4", ""},
      {"a scalar", "MAC_TESTPRJ.ANY.TWICE", QVariant(5), true, QVariant(15), "VB - Executed : TESTPRJ,ANY,TWICE", ""},
      {"two arguments", "MAC_TESTPRJ.ANY.PAIR", array({QVariant(), "a", "b"}, 0), true, array({2, "b", "a"}, 0),
       "VB - Executed : TESTPRJ,ANY,PAIR, , a, b", ""},
      {"a raising procedure", "MAC_TESTPRJ.ANY.BOOM", std::nullopt, false, {}, "", "5: Invalid procedure call or argument"},
      {"a standard add-in not loaded", "MAC_REPORTWRITER.MAIN.RUN", std::nullopt, false, {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBoxService::reset();
    // Runs of outside projects are logged under VB and not VBA, so they need a mark of their own.
    // The count before the call separates this case's lines from earlier ones.
    const QStringList before = runLines("VB - Executed : ");
    QVariant argument = c.argument.value_or(QVariant());
    EXPECT_EQ(ExecuteMacro(c.tool, c.argument ? &argument : nullptr), c.ran);
    if (c.argument) {
      if (qx::com::isArray(c.after)) {
        EXPECT_EQ(values(argument), values(c.after));
      } else {
        EXPECT_EQ(argument, c.after);
      }
    }
    const QStringList after = runLines("VB - Executed : ");
    EXPECT_EQ(after.mid(before.size()), c.logLine.isEmpty() ? QStringList() : QStringList{c.logLine});
    const auto records = MessageBoxService::recorded();
    ASSERT_EQ(records.size(), c.ran ? 0 : 1);
    if (!c.ran) {
      QString project, module, procedure, tag, key;
      // Splits the tool name the way the runner does, so the expected message shows project,
      // module and procedure in the tool name's own upper case.
      ParseMacroToolName(c.tool, project, module, procedure, tag, key);
      EXPECT_EQ(records.at(0).request.text, c.error.isEmpty() ? failureMessage(project, module, procedure)
                                                               : errorMessage(project, module, procedure, c.error));
      EXPECT_TRUE(records.at(0).request.title.endsWith("VB"));
      EXPECT_FALSE(records.at(0).request.title.endsWith("VBA"));
    }
  }
  // For an outside project validation looks neither for the module nor for the procedure, so
  // made-up names pass as valid. Permission is still asked, as the second check shows.
  EXPECT_EQ(macros::ValidateMacro("MAC_TESTLIB.NOPE.NOPE"), QXUI_VLDMAC_VALID);
  refused << "TESTLIB.NOPE.NOPE";
  EXPECT_EQ(macros::ValidateMacro("MAC_TESTLIB.NOPE.NOPE"), QXUI_VLDMAC_NOPERMISSION);
}

}  // namespace
}  // namespace qx::main::test

#include "test_macro_execution.moc"

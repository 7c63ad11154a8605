// The macro host's object model: running procedures with by-reference arguments, errors out
// of runs, nested runs, the events of edits, removals and renames, compiling, the
// procedures' codes, names and the security levels.
#include "platform/vb/Conversions.h"
#include "platform/vba/Errors.h"
#include "platform/vba/tests/HostTestSupport.h"
#include "testsupport/ComErrors.h"

#include "platform/ui/WindowHandles.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

using namespace qx::vba;
using namespace qx::vba::test;
using qx::test::errorOf;

namespace {

// The application object the macros see: it runs another macro of a project (nested runs).
class App : public qx::com::Object {
  Q_OBJECT
 public:
  // The argument travels in a one-element array. After the run that element is copied back, so a
  // change made by the inner macro reaches the calling macro's variable. An error in the inner run
  // leaves through here, and the argument then keeps its old value.
  Q_INVOKABLE QVariant RunMacro(const QString& project, const QString& module, const QString& procedure,
                                QVariant& argument) {
    // The empty member name calls the collection's default member, as VBProjects(project) does in
    // a macro.
    auto p = qx::com::toPtr<VBProject>(qx::com::call(qx::com::get(host, "VBProjects"), {}, {project}));
    QVariant args = array({argument}), result;
    p->Run(module, procedure, args, result);
    argument = values(args).value(0);
    return result;
  }
  // Must be set before a macro calls RunMacro, which finds the projects through it.
  qx::com::ObjectRef host;
};

// Presses a key on a widget, as the user would while the macro that calls Press runs.
class KeyPresser : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE void Press() {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, 0, native, 0);
    // sendEvent delivers the key before it returns, so the key has been handled by the time the
    // macro goes on after Keys.Press.
    QCoreApplication::sendEvent(target, &press);
  }
  QPointer<QWidget> target;
  int key = 0;
  Qt::KeyboardModifiers modifiers;
  quint32 native = 0;  // the window system's key (an X11 keysym)
};

const QString kArgs = QStringLiteral(
    "Public Function Sum20(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20)\n"
    "  Sum20 = a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10 + a11 + a12 + a13 + a14 + a15 + a16 + a17 + a18 + a19 + a20\n"
    "  a20 = -1\n"
    "End Function\n"
    "Public Function NoArgs()\n"
    "  NoArgs = 42\n"
    "End Function\n"
    "Public Sub Twice(x)\n"
    "  x = x * 2\n"
    "End Sub\n"
    "Public Sub Fails()\n"
    "  Dim a\n"
    "  a = 1\n"
    "  a = a / 0\n"
    "End Sub\n");

}  // namespace

TEST(MacroRun, ArgumentsAreByReferenceAndTheResultComesBack) {
  HostFixture f;
  VBProject* p = f.host->projects()->add(0, QStringLiteral("P"));
  p->addItem(QStringLiteral("M"), StandardModule, kArgs, true);

  // An empty variant stands for no arguments at all.
  QVariant none, result;
  p->Run(QStringLiteral("M"), QStringLiteral("NoArgs"), none, result);
  EXPECT_EQ(result.toInt(), 42);

  QVariant one = array({21});
  p->Run(QStringLiteral("M"), QStringLiteral("Twice"), one, result);
  // Twice assigns to its parameter, and the new value is read from the same array that was passed:
  // 21 becomes 42.
  EXPECT_EQ(qx::vb::CLng(values(one).at(0)), 42);

  QVariantList twenty;
  for (int i = 1; i <= 20; ++i) twenty << i;
  QVariant many = array(twenty);
  p->Run(QStringLiteral("M"), QStringLiteral("Sum20"), many, result);
  // 1 to 20 add up to 210. Sum20 sets a20 to -1 only after adding, so the sum is untouched while
  // the last element of the array changes and the first keeps its 1.
  EXPECT_EQ(qx::vb::CLng(result), 210);
  EXPECT_EQ(qx::vb::CLng(values(many).at(19)), -1);
  EXPECT_EQ(qx::vb::CLng(values(many).at(0)), 1);

  QVariant tooMany = array(twenty + QVariantList{21});
  // One argument more than the procedure has parameters is error 450. A missing procedure and a
  // missing module both give 35.
  EXPECT_EQ(errorOf([&] { p->Run(QStringLiteral("M"), QStringLiteral("Sum20"), tooMany, result); }), 450);
  EXPECT_EQ(errorOf([&] { p->Run(QStringLiteral("M"), QStringLiteral("Missing"), none, result); }), 35);
  EXPECT_EQ(errorOf([&] { p->Run(QStringLiteral("Nowhere"), QStringLiteral("NoArgs"), none, result); }), 35);
}

TEST(MacroRun, AnErrorOutOfRunCarriesItsLine) {
  HostFixture f;
  VBProject* p = f.host->projects()->add(0, QStringLiteral("P"));
  p->addItem(QStringLiteral("M"), StandardModule, kArgs, true);
  QVariant none, result;
  try {
    p->Run(QStringLiteral("M"), QStringLiteral("Fails"), none, result);
    FAIL() << "no error";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.number(), 11);
    EXPECT_EQ(e.module(), QStringLiteral("M"));
    EXPECT_EQ(e.procedure(), QStringLiteral("Fails"));
    // The line is counted from the top of the module, not from the start of the procedure.
    EXPECT_EQ(e.line(), 14);
  }
  // Late-bound, the same error reaches the caller.
  QVariant args = array({});
  // Run takes its arguments and result by reference, so a late-bound call has to pass both wrapped
  // in byRef.
  EXPECT_EQ(errorOf([&] {
              qx::com::call(p, "Run", {QStringLiteral("M"), QStringLiteral("Fails"), qx::com::byRef(args),
                                       qx::com::byRef(result)});
            }),
            11);
}

// While a macro runs, Ctrl+Break anywhere and Escape in the host's owner window interrupt it
// with error 18, which its handler takes; other keys, and Escape elsewhere, reach their widget.
TEST(MacroRun, TheBreakKeysInterruptTheRunningMacro) {
  HostFixture f;
  QWidget owner, other;
  auto* ownerField = new QLineEdit(&owner);
  auto* otherField = new QLineEdit(&other);
  // The first window is made the host's owner by its handle; the other stays unknown to the host,
  // which is what sets the two Escape cases apart.
  f.host->Start(qint32(qx::ui::handleOf(&owner)), QStringLiteral("Test"), {});
  VBProject* p = f.host->projects()->add(0, QStringLiteral("P"));
  // The handler is set before the key is pressed, so the interruption is caught wherever it comes.
  // The DoEvents loop gives a pending one time to arrive; without one the loop ends and T is 0.
  p->addItem(QStringLiteral("M"), StandardModule,
             QStringLiteral("Public Function T()\n  On Error GoTo h\n  Keys.Press\n  Dim i\n  For i = 1 To 20\n"
                            "    DoEvents\n  Next\n  T = 0\n  Exit Function\nh:\n  T = Err.Number\nEnd Function\n"),
             true);
  auto keys = qx::com::makePtr<KeyPresser>();
  // Makes the key presser visible to the macro under the name Keys.
  p->interpreter().setGlobal(QStringLiteral("Keys"), qx::com::toVariant(keys));
  struct Case {
    const char* what;
    QWidget* target;
    int key;
    Qt::KeyboardModifiers modifiers;
    int error;
    quint32 native = 0;
  };
  // The cases that expect 0 each lack one condition: Escape outside the owner window, Pause
  // without Ctrl, or Ctrl with some other key that Qt does not name.
  const Case cases[] = {
      {"Ctrl+Break in the owner window", ownerField, Qt::Key_Pause, Qt::ControlModifier, 18},
      {"Ctrl+Break in another window", otherField, Qt::Key_Pause, Qt::ControlModifier, 18},
      // X11 gives Ctrl+Pause and Ctrl+Break as the keysym Break, which Qt names no key.
      {"Ctrl+Break as X11 gives it", otherField, 0, Qt::ControlModifier, 18, 0xff6b},
      {"Escape in the owner window", ownerField, Qt::Key_Escape, Qt::NoModifier, 18},
      {"Escape in another window", otherField, Qt::Key_Escape, Qt::NoModifier, 0},
      {"Pause without Ctrl", ownerField, Qt::Key_Pause, Qt::NoModifier, 0, 0xff13},
      {"another key Qt does not name", ownerField, 0, Qt::ControlModifier, 0, 0x1008ff99},
      {"a letter", ownerField, Qt::Key_A, Qt::NoModifier, 0},
  };
  // The counter keeps growing over the runs, so each round compares it with the value after the
  // round before.
  quint64 stops = f.host->userStops();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    keys->target = c.target;
    keys->key = c.key;
    keys->modifiers = c.modifiers;
    keys->native = c.native;
    QVariant none, result;
    // Each case runs in the same project, so a stop left pending by one case would show up as a
    // wrong 18 in a later one that expects 0.
    p->Run(QStringLiteral("M"), QStringLiteral("T"), none, result);
    EXPECT_EQ(result.toInt(), c.error);
    // A stop is counted as the user's.
    EXPECT_EQ(f.host->userStops() - stops, c.error ? 1u : 0u);
    stops = f.host->userStops();
  }
  // An interrupted run must leave the running state just as a finished one does.
  EXPECT_FALSE(f.host->macroRunning());
}

// A macro's MsgBox without a title is titled with the host program's name, given at the host's
// start, for projects made before it and after; a title of the macro's own stays.
TEST(MacroRun, AMessageBoxWithoutTitleTakesTheHostsName) {
  using qx::win::MessageBoxService;
  HostFixture f;
  // This project exists before the host knows its program's name, so Start has to reach projects
  // already made as well as later ones.
  VBProject* before = f.host->projects()->add(0, QStringLiteral("Before"));
  f.host->Start(0, QStringLiteral("Modelhall"), {});
  VBProject* after = f.host->projects()->add(0, QStringLiteral("After"));
  const QString code = QStringLiteral("Public Sub Plain()\n  MsgBox \"hi\"\nEnd Sub\n"
                                      "Public Sub Titled()\n  MsgBox \"hi\", 0, \"Own\"\nEnd Sub\n");
  for (VBProject* p : {before, after}) {
    SCOPED_TRACE(p->Name().toStdString());
    p->addItem(QStringLiteral("M"), StandardModule, code, true);
    // Clears the records of the previous project, so that the two boxes counted below belong to
    // this one.
    MessageBoxService::reset();
    QVariant none, result;
    p->Run(QStringLiteral("M"), QStringLiteral("Plain"), none, result);
    p->Run(QStringLiteral("M"), QStringLiteral("Titled"), none, result);
    const auto records = MessageBoxService::recorded();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.at(0).request.title, "Modelhall");
    EXPECT_EQ(records.at(1).request.title, "Own");
  }
  // The records belong to the service and not to the fixture, so they would otherwise last into
  // later tests.
  MessageBoxService::reset();
}

TEST(MacroRun, AMacroRunsAnotherThroughTheApplication) {
  HostFixture f;
  auto app = qx::com::makePtr<App>();
  // The application object needs the host before any macro runs, and the host gets the object at
  // Start, from where macros reach it as Application.
  app->host = qx::com::ObjectRef(f.host.get());
  f.host->Start(0, QStringLiteral("Test"), app);
  VBProject* a = f.host->projects()->add(0, QStringLiteral("A"));
  VBProject* b = f.host->projects()->add(0, QStringLiteral("B"));
  a->addItem(QStringLiteral("M"), StandardModule,
             QStringLiteral("Public Function Outer()\n  Dim v\n  v = 5\n"
                            "  Outer = Application.RunMacro(\"B\", \"N\", \"Inner\", v) + v\n"
                            "End Function\n"),
             true);
  b->addItem(QStringLiteral("N"), StandardModule,
             QStringLiteral("Public Function Inner(x)\n  x = x + 1\n"
                            "  Inner = Application.RunMacro(\"A\", \"M\", \"Leaf\", x) * 10\nEnd Function\n"),
             true);
  a->addItem(QStringLiteral("L"), StandardModule, QStringLiteral("Public Function Leaf(y)\n  Leaf = y\nEnd Function\n"),
             true);
  // Leaf lives in A.L, so A.M.Leaf is missing: the inner error reaches the outermost caller.
  QVariant none, result;
  // The error rises in the innermost lookup and passes through both RunMacro calls and both
  // macros, keeping its number.
  EXPECT_EQ(errorOf([&] { a->Run(QStringLiteral("M"), QStringLiteral("Outer"), none, result); }), 35);
  // The first item is M, where Inner looks for Leaf. The next run has to use the changed code,
  // even though a run of the old code has just failed.
  a->items()[0]->setCode(a->items()[0]->Code() + QStringLiteral("Public Function Leaf(y)\n  Leaf = y\nEnd Function\n"));
  a->Run(QStringLiteral("M"), QStringLiteral("Outer"), none, result);
  // v starts at 5 and Inner raises it to 6. Leaf returns 6, so Inner gives 60; the 6 comes back
  // into v before it is added, which makes 66. Project A is entered a second time while Outer is
  // still running.
  EXPECT_EQ(qx::vb::CLng(result), 6 * 10 + 6);
}

TEST(MacroEvents, EditsRemovalsAndRenamesRaiseTheirEventsInOrder) {
  HostFixture f;
  VBProject* p = f.host->projects()->add(0, QStringLiteral("P"));
  f.record(p);
  f.record(f.host.get());
  ProjectItem* m = p->addItem(QStringLiteral("M"), StandardModule, QStringLiteral("Sub A()\nEnd Sub\n"), true);
  // The new code is compared with the old by procedure: A is in both, so only B and C are
  // reported.
  m->setCode(QStringLiteral("Sub A()\nEnd Sub\nSub B()\nEnd Sub\nFunction C()\nEnd Function\n"));
  m->setCode(QStringLiteral("Sub B()\nEnd Sub\n' A went\nFunction C()\nEnd Function\n"));
  m->setCode(QStringLiteral("Sub B(\n"));  // does not parse: no events, procedures kept
  EXPECT_EQ(m->procedures().size(), 2);
  // Compared with the last code that parsed, which had B and C, so only C is reported as deleted.
  m->setCode(QStringLiteral("Sub B()\nEnd Sub\n"));
  // Renaming a module reports its procedures as deleted under the old module name and then added
  // again, hence the pair for B.
  m->setName(QStringLiteral("Main"));
  // A module without procedures raises nothing when it is added; its removal is still reported.
  p->addItem(QStringLiteral("Other"), StandardModule, {}, true);
  qx::com::call(p->Items(), "Remove", {QStringLiteral("Other")});
  p->setName(QStringLiteral("Renamed"));
  // The 4 in the delete events is the kind code that subs and functions share. Renaming the
  // project gives two entries, the first with the old name alone and the second with the new name
  // and the old.
  EXPECT_EQ(f.events, (QStringList{
                          QStringLiteral("ProcedureAdd(A)"),
                          QStringLiteral("ProcedureAdd(B)"),
                          QStringLiteral("ProcedureAdd(C)"),
                          QStringLiteral("ProcedureDelete(M, A, 4)"),
                          QStringLiteral("ProcedureDelete(M, C, 4)"),
                          QStringLiteral("ProcedureDelete(M, B, 4)"),
                          QStringLiteral("ProcedureAdd(B)"),
                          QStringLiteral("ProjectItemDelete(Other)"),
                          QStringLiteral("NameChange(P)"),
                          QStringLiteral("NameChange(Renamed, P)"),
                      }));
  EXPECT_TRUE(p->Modified());
}

TEST(MacroEvents, TheEditorsSaveRaisesSaveOrSavesWithNoSink) {
  HostFixture f;
  const QString file = f.writeProject(QStringLiteral("p.mac"), QStringLiteral("P"), {});
  VBProject* p = f.open(file);
  p->addItem(QStringLiteral("M"), StandardModule, {}, true);
  const QByteArray before = readAll(file);
  // With nothing connected to Save, the request writes the file itself and clears the modified
  // state.
  p->requestSave();
  EXPECT_NE(readAll(file), before);
  EXPECT_FALSE(p->Modified());

  // Changes the project again, so there is something unsaved when the sink is asked.
  p->items()[0]->setCode(QStringLiteral("Sub A()\nEnd Sub\n"));
  int saves = 0;
  // The empty qOverload picks the event without parameters; Save also exists as a method that
  // takes a flag.
  qx::com::connectEvent(p, qOverload<>(&VBProject::Save), p, [&] { ++saves; });
  const QByteArray saved = readAll(file);
  p->requestSave();
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(readAll(file), saved);  // the sink decides
  EXPECT_TRUE(p->Modified());
}

TEST(MacroCompile, ASyntaxErrorGivesCompiledFalseAndItsLine) {
  HostFixture f;
  VBProject* p = f.host->projects()->add(0, QStringLiteral("P"));
  p->addItem(QStringLiteral("Good"), StandardModule, QStringLiteral("Sub A()\nEnd Sub\n"), true);
  ProjectItem* bad =
      p->addItem(QStringLiteral("Bad"), StandardModule, QStringLiteral("Sub A2()\n  x = = 1\nEnd Sub\n"), true);
  // One faulty module fails the whole project, although Good is correct.
  EXPECT_EQ(errorOf([&] { p->Compile(); }), CompileFailed);
  EXPECT_FALSE(p->Compiled());
  EXPECT_EQ(p->CompileErrorModule(), QStringLiteral("Bad"));
  EXPECT_EQ(p->CompileErrorLine(), 2);
  QVariant none, result;
  // Run refuses even a procedure of the correct module as long as the project doesn't compile.
  EXPECT_EQ(errorOf([&] { p->Run(QStringLiteral("Good"), QStringLiteral("A"), none, result); }), CompileFailed);

  // A name that is not defined is found by Compile, not only by the run that reaches it.
  bad->setCode(QStringLiteral("Option Explicit\nSub A2()\n  y = 1\nEnd Sub\n"));
  EXPECT_EQ(errorOf([&] { p->Compile(); }), CompileFailed);
  EXPECT_EQ(p->CompileErrorLine(), 3);

  bad->setCode(QStringLiteral("Sub A2()\nEnd Sub\n"));
  // A successful compile also clears the error line of the failed one, back to 0.
  p->Compile();
  EXPECT_TRUE(p->Compiled());
  EXPECT_EQ(p->CompileErrorLine(), 0);
}

TEST(MacroProcedures, CodesMarkPublicSubsAndFunctionsOnly) {
  struct Case {
    const char* text;
    int firstCode;
    int kindCode;
  };
  // Public subs and functions are those with first code 0 and kind code 4 together. Neither is
  // enough alone: a private sub also has kind 4, and a public property also has first code 0. A
  // sub without a modifier counts as public.
  const QList<Case> cases = {
      {"Public Sub P()\nEnd Sub\n", 0, 4},
      {"Sub P()\nEnd Sub\n", 0, 4},
      {"Public Function P()\nEnd Function\n", 0, 4},
      {"Private Sub P()\nEnd Sub\n", 1, 4},
      {"Private Function P()\nEnd Function\n", 1, 4},
      {"Public Property Get P()\nEnd Property\n", 0, 1},
      {"Public Property Let P(v)\nEnd Property\n", 0, 2},
      {"Public Property Set P(v)\nEnd Property\n", 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HostFixture f;
    VBProject* p = f.host->projects()->add(0, QStringLiteral("P"));
    ProjectItem* m = p->addItem(QStringLiteral("M"), StandardModule, QString::fromLatin1(c.text), true);
    // Looked up as "p" although declared as P, because names are compared without regard to case.
    const QVariant proc = qx::com::call(qx::com::get(m, "Procedures"), {}, {QStringLiteral("p")});
    EXPECT_EQ(qx::com::get(proc, "FirstCode").toInt(), c.firstCode);
    EXPECT_EQ(qx::com::get(proc, "KindCode").toInt(), c.kindCode);
    // Procedure -> item -> project.
    EXPECT_EQ(qx::com::get(qx::com::get(qx::com::get(proc, "Parent"), "Parent"), "Name").toString(),
              QStringLiteral("P"));
  }
}

TEST(MacroNames, ProjectAndModuleNamesAreIdentifiersNotTaken) {
  HostFixture f;
  VBProject* a = f.host->projects()->add(0, QStringLiteral("A"));
  f.host->projects()->add(HiddenProject, QStringLiteral("B"));
  ProjectItem* m = a->addItem(QStringLiteral("M"), StandardModule, {}, true);
  a->addItem(QStringLiteral("N"), StandardModule, {}, true);
  struct Case {
    const char* name;
    int project;
    int module;
  };
  // Projects and modules have separate name spaces: "b" clashes with the hidden project B but is
  // free for a module, and "n" the other way round. Accepted names do take effect, so Fine_1 has
  // to come last for the check after the loop.
  for (const Case c : {Case{"..", 5, 5}, Case{"a\\b", 5, 5}, Case{"a/b", 5, 5}, Case{"", 5, 5}, Case{"9a", 5, 5},
                       Case{"has space", 5, 5}, Case{"b", NameConflict, 0}, Case{"n", 0, NameConflict},
                       Case{"Fine_1", 0, 0}}) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromLatin1(c.name);
    // errorOf gives 0 when nothing is raised, so a 0 in the table means the name is accepted.
    EXPECT_EQ(errorOf([&] { qx::com::put(a, "Name", name); }), c.project);
    EXPECT_EQ(errorOf([&] { qx::com::put(m, "Name", name); }), c.module);
  }
  // The loop left project A named Fine_1, so this differs from it in case only.
  EXPECT_EQ(errorOf([&] { f.host->projects()->add(0, QStringLiteral("fine_1")); }), NameConflict);
  EXPECT_EQ(errorOf([&] { qx::com::call(f.host->Projects(), {}, {QStringLiteral("Nope")}); }), 9);
  // Only two projects exist, so index 3 is out of range. This also shows that the refused add left
  // nothing behind.
  EXPECT_EQ(errorOf([&] { qx::com::call(f.host->Projects(), {}, {3}); }), 9);
  // Indexes start at 1, and the collection includes hidden projects, so 2 is B.
  EXPECT_EQ(qx::com::get(qx::com::call(f.host->Projects(), {}, {2}), "Flags").toInt(), HiddenProject);
}

TEST(MacroItems, FormsKeepTheirCodeAndCannotBeShown) {
  HostFixture f;
  VBProject* p = f.host->projects()->add(0, QStringLiteral("P"));
  ProjectItem* form =
      p->addItem(QStringLiteral("F"), FormModule, QStringLiteral("Public Sub Go()\nEnd Sub\n"), true);
  // The code of a form is parsed and listed like that of other modules, yet Run doesn't find its
  // Go and gives the same 35 as for a missing procedure.
  EXPECT_EQ(form->procedures().size(), 1);
  EXPECT_EQ(errorOf([&] { qx::com::call(form, "Show"); }), 438);
  QVariant none, result;
  EXPECT_EQ(errorOf([&] { p->Run(QStringLiteral("F"), QStringLiteral("Go"), none, result); }), 35);
}

TEST(MacroSecurity, LevelsDecideWhichProjectsRun) {
  struct Case {
    int level;
    bool inProgramFolder;
    // The inner optional is the answer itself: yes, no, or none given. No answer has the same
    // effect as no.
    std::optional<std::optional<bool>> answer;  // unset: nobody can answer
    bool runs;
    int questions;
  };
  // Level 1 runs everything unasked. Level 2 runs projects from the program folder and asks once
  // about others, refusing when nobody can answer. Level 3 also runs those from the program folder
  // but refuses the rest without asking, even where the answer would be yes.
  const QList<Case> cases = {
      {1, false, {}, true, 0},
      {1, true, {}, true, 0},
      {2, true, {}, true, 0},
      {2, false, std::optional<bool>(true), true, 1},
      {2, false, std::optional<bool>(false), false, 1},
      {2, false, std::optional<bool>(), false, 1},
      {2, false, {}, false, 0},
      {3, true, {}, true, 0},
      {3, false, std::optional<bool>(true), false, 0},
  };
  for (const Case& c : cases) {
    // Packs the case into one number for the failure message: level 2 in the program folder that
    // runs gives 211.
    SCOPED_TRACE(c.level * 100 + c.inProgramFolder * 10 + c.runs);
    HostFixture f;
    // The folder must exist before a project file is written into it.
    QDir().mkpath(f.path(QStringLiteral("program/macros")));
    f.host->setSecurityLevel(c.level);
    int questions = 0;
    // Without a handler the host has nobody to ask, which differs from a handler that gives no
    // answer: there the question is still counted.
    if (c.answer)
      f.host->setTrustQuestion([&](const QString&, const QString&) {
        ++questions;
        return *c.answer;
      });
    const QString file = f.writeProject(c.inProgramFolder ? QStringLiteral("program/macros/p.mac")
                                                          : QStringLiteral("p.mac"),
                                        QStringLiteral("P"), {{QStringLiteral("M"), 0, kArgs}});
    VBProject* p = f.open(file);  // a disabled project still opens
    EXPECT_EQ(p->MacrosEnabled(), c.runs);
    EXPECT_EQ(questions, c.questions);
    QVariant none, result;
    // A project whose macros are disabled answers a run with error 70.
    EXPECT_EQ(errorOf([&] { p->Run(QStringLiteral("M"), QStringLiteral("NoArgs"), none, result); }), c.runs ? 0 : 70);
  }
  HostFixture f;
  // A level outside the range is refused with error 5 and leaves the level of a new host, 1, as it
  // was.
  EXPECT_EQ(errorOf([&] { f.host->setSecurityLevel(4); }), 5);
  EXPECT_EQ(f.host->SecurityLevel(), 1);
}

TEST(MacroHostLife, EndLetsGoOfEveryProjectAndItsLocks) {
  HostFixture f;
  const QString file = f.writeProject(QStringLiteral("p.mac"), QStringLiteral("P"), {});
  // Holds a reference of its own, so the object can still be questioned after the host has let go
  // of it.
  qx::com::Ptr<VBProject> p(f.open(file, StorageReadWrite | StorageExclusive));
  f.host->End();
  EXPECT_EQ(f.host->projects()->Count(), 0);
  EXPECT_TRUE(p->isClosed());
  QVariant none, result;
  // A closed project gives 91 before it looks for the module; an open one without that module
  // would give 35.
  EXPECT_EQ(errorOf([&] { p->Run(QStringLiteral("M"), QStringLiteral("A"), none, result); }), 91);
  // Opening the file exclusively works only once the project's own exclusive hold is gone, so 0
  // proves that End released it even though p still exists.
  EXPECT_EQ(errorOf([&] { storages()->OpenStorage(file, StorageReadWrite | StorageExclusive, false); }), 0);
}

#include "test_host.moc"

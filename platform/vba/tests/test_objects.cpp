// Calls between the macros and the system's objects: by-reference arguments, class modules
// called from C++, events answered by reference, and the host's services.
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/vb/Conversions.h"
#include "platform/vba/Vba.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qx::vba;

namespace {

// Drives macros from C++ and C++ from macros, and checks that values written on one side are seen
// on the other. The object below stands on the C++ side: macros call its methods and read its
// property, and its signal reaches handlers written in VB. Each test builds its own project, adds
// modules as source text, runs a procedure by name and compares the result. Errors cross the
// boundary as exceptions, and the last tests cover stopping a run and replacing the host's dialogs
// and output.
class Probe : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QVariant Value READ Value WRITE setValue)

 public:
  // Returns a copy, so a macro that passes P.Value to a by-reference parameter changes only that
  // copy.
  QVariant Value() const { return m_value; }
  void setValue(const QVariant& v) { m_value = v; }
  // The non-const reference is what allows the macro's own variable to be changed; by value or by
  // const reference the doubling would be lost.
  Q_INVOKABLE void Twice(QVariant& x) { x = qx::vb::CDbl(x) * 2; }
  // Gives back n and not the new total, so a caller can tell the result from the write to the
  // argument.
  Q_INVOKABLE int AddTo(QVariant& total, int n) {
    total = qx::vb::CLng(total) + n;
    return n;
  }
  // Leads back into the engine while a macro is still running. An empty std::function throws when
  // called, so run has to be set first.
  Q_INVOKABLE QVariant RunMacro(const QString& name) { return run(name); }
  Q_INVOKABLE bool Fire() {
    // Starts as False, so with no listener Fire returns false; a handler has to write True to
    // change the answer.
    QVariant cancel = false;
    // The handlers must run inside the emit, because cancel is a local whose value is read on the
    // next line.
    emit Changing(cancel);
    return cancel.toBool();
  }

  std::function<QVariant(const QString&)> run;

 signals:
  void Changing(QVariant& Cancel);

 private:
  QVariant m_value = 1;
};

// One call and the expression that shows its effect. Where only a copy was passed, the variable
// still reads 1.
struct RefCase {
  const char* name;
  const char* call;      // statement run with x = 1 (and a(1) = 1, p.Value = 1)
  const char* readBack;  // expression read after it
  int expected;
};

class ByReference : public ::testing::TestWithParam<RefCase> {};

TEST_P(ByReference, CalleeWritesReachTheCallerOnlyThroughReferences) {
  const RefCase& c = GetParam();
  Project p;
  auto probe = qx::com::makePtr<Probe>();
  p.setGlobal(QStringLiteral("P"), qx::com::toVariant(probe));
  // Both placeholders are filled by a single arg call with two strings, so the text put in for %1
  // is not searched again for %2.
  p.addModule(QStringLiteral(R"(
Sub SetTo(v, n)
  v = n
End Sub
Sub SetByVal(ByVal v, n)
  v = n
End Sub
Sub SetLong(v As Long, n)
  v = n
End Sub
Function T()
  Dim x, a(2), l As Long
  x = 1: a(1) = 1: l = 1: P.Value = 1
  %1
  T = %2
End Function
)")
                  .arg(QLatin1String(c.call), QLatin1String(c.readBack)),
              QStringLiteral("M"));
  EXPECT_EQ(qx::vb::CLng(p.run(QStringLiteral("T"))), c.expected) << c.call;
}

// ComMethodResultAndRef fixes the order of evaluation: AddTo first raises l from 1 to 5 and
// returns 4, then l * 10 reads the new value, so x is 4 + 50 = 54. Reading l before the call would
// give 14. Parentheses around an argument turn it into an expression, so the callee gets a copy,
// just as with x + 0.
INSTANTIATE_TEST_SUITE_P(
    Calls, ByReference,
    ::testing::Values(RefCase{"Variable", "SetTo x, 5", "x", 5}, RefCase{"CallKeyword", "Call SetTo(x, 5)", "x", 5},
                      RefCase{"ArrayElement", "SetTo a(1), 5", "a(1)", 5},
                      RefCase{"ByVal", "SetByVal x, 5", "x", 1}, RefCase{"Parenthesised", "SetTo (x), 5", "x", 1},
                      RefCase{"TypedByRef", "SetLong l, 5", "l", 5},
                      RefCase{"PropertyIsACopy", "SetTo P.Value, 5", "P.Value", 1},
                      RefCase{"ExpressionIsACopy", "SetTo x + 0, 5", "x", 1},
                      RefCase{"ComMethodVariable", "P.Twice x", "x", 2},
                      RefCase{"ComMethodArrayElement", "P.Twice a(1)", "a(1)", 2},
                      RefCase{"ComMethodResultAndRef", "x = P.AddTo(l, 4) + l * 10", "x", 54},
                      RefCase{"ComMethodParenthesised", "P.Twice (x)", "x", 1}));

// The class gets its name from the VB_Name attribute, so addModule is called without one. Under
// Option Explicit, Terminated has to be a public variable of another module in the same project.
// VB_UserMemId = 0 makes Count the default member. In Bump, by = 0 belongs to the Else branch and
// is the write that callers can observe.
const char* const kCounterClass = R"(VERSION 1.0 CLASS
BEGIN
  MultiUse = -1
END
Attribute VB_Name = "Counter"
Option Explicit
Public Increment As Long
Private m_count As Long
Private Sub Class_Initialize()
  Increment = 1
End Sub
Private Sub Class_Terminate()
  Terminated = Terminated + 1
End Sub
Public Property Get Count() As Long
Attribute Count.VB_UserMemId = 0
  Count = m_count
End Property
Public Property Let Count(ByVal v As Long)
  If v < 0 Then Err.Raise vbObjectError + 1, "Counter", "negative"
  m_count = v
End Property
Public Function Bump(Optional ByRef by As Variant) As Long
  If IsMissing(by) Then m_count = m_count + Increment Else m_count = m_count + by: by = 0
  Bump = Me.Count
End Function
)";

TEST(ClassModules, AreCalledFromCppByName) {
  Project p;
  p.addModule(QLatin1String(kCounterClass));
  p.addModule(QStringLiteral("Public Terminated As Long\nFunction Ended()\n  Ended = Terminated\nEnd Function\n"),
              QStringLiteral("Globals"));
  qx::com::Ptr<qx::com::Object> c = p.createInstance(QStringLiteral("Counter"));
  EXPECT_EQ(qx::com::className(c.get()), QStringLiteral("Counter"));
  // Member names ignore case, and the next check shows that private variables stay hidden from
  // outside.
  EXPECT_TRUE(qx::com::hasMember(c.get(), "bump"));
  EXPECT_FALSE(qx::com::hasMember(c.get(), "m_count"));
  // Class_Initialize has already set Increment to 1, so the first call counts from 0 to 1.
  EXPECT_EQ(qx::com::call(c, "Bump").toInt(), 1);
  QVariant by = 5;
  // Adds 5 to the 1 already counted and returns 6.
  EXPECT_EQ(qx::com::call(c, "Bump", {qx::com::byRef(by)}).toInt(), 6);
  EXPECT_EQ(by.toInt(), 0);  // the macro's write reached the C++ variable
  qx::com::put(c, "Count", 40);
  qx::com::put(c, "Increment", 2);
  // Both writes took effect: 40 from the property procedure plus an Increment of 2.
  EXPECT_EQ(qx::com::call(c, "Bump").toInt(), 42);
  EXPECT_EQ(qx::com::get(c, {}).toInt(), 42);  // the default member
  try {
    qx::com::put(c, "Count", -1);
    // Reached only if put returned normally, which would mean the error raised in the macro was
    // lost on its way to C++.
    ADD_FAILURE() << "no error";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), qx::com::vbObjectError + 1);
    EXPECT_EQ(e.description(), QStringLiteral("negative"));
  }
  EXPECT_THROW(qx::com::call(c, "NoSuch"), qx::com::ComError);
  // Still 0 here, so the count of 1 after the reset can only come from releasing c.
  EXPECT_EQ(p.run(QStringLiteral("Ended")).toInt(), 0);
  c.reset();  // the last reference: Class_Terminate runs
  EXPECT_EQ(p.run(QStringLiteral("Ended")).toInt(), 1);
}

TEST(ClassModules, LiveAndDieInMacros) {
  Project p;
  p.addModule(QLatin1String(kCounterClass));
  p.addModule(QStringLiteral(R"(
Public Terminated As Long
Function T()
  Dim c As New Counter, d As Counter
  c.Bump
  c.Count = c.Count + 10
  Set d = c
  d.Bump 3
  T = c & "," & TypeName(d) & "," & (d Is c) & "," & Terminated
  Set c = Nothing
  Set d = Nothing
  T = T & "," & Terminated
End Function
)"),
              QStringLiteral("M"));
  // The count goes 1, then 1 + 10 = 11, then 14 through d, which is the same object. Clearing c
  // alone does not end it, as d still refers to it; Terminated becomes 1 once both are Nothing.
  EXPECT_EQ(p.run(QStringLiteral("T")).toString(), QStringLiteral("14,Counter,True,0,1"));
}

TEST(Events, WithEventsAnswersAComEventByReference) {
  Project p;
  p.addModule(QStringLiteral(R"(VERSION 1.0 CLASS
Attribute VB_Name = "Watcher"
Private WithEvents src As Object
Public Seen As Long
Public Sub Attach(o)
  Set src = o
End Sub
Private Sub src_Changing(Cancel)
  Seen = Seen + 1
  Cancel = True
End Sub
)"));
  auto probe = qx::com::makePtr<Probe>();
  // Checks the answer without a listener first, so the True further down must come from the
  // handler.
  EXPECT_FALSE(probe->Fire());
  qx::com::Ptr<qx::com::Object> w = p.createInstance(QStringLiteral("Watcher"));
  qx::com::call(w, "Attach", {qx::com::toVariant(probe)});
  EXPECT_TRUE(probe->Fire());
  EXPECT_EQ(qx::com::get(w, "Seen").toInt(), 1);
  // Setting the WithEvents variable to Nothing disconnects it: Fire is false again and Seen stays
  // at 1.
  qx::com::call(w, "Attach", {qx::com::nothing()});
  EXPECT_FALSE(probe->Fire());
  EXPECT_EQ(qx::com::get(w, "Seen").toInt(), 1);
}

TEST(Events, RaiseEventReachesAnotherClassModuleByReference) {
  Project p;
  p.addModule(QStringLiteral(R"(VERSION 1.0 CLASS
Attribute VB_Name = "Source"
Public Event Asking(ByRef answer As Variant)
Public Function Ask()
  Dim a
  a = "none"
  RaiseEvent Asking(a)
  Ask = a
End Function
)"));
  p.addModule(QStringLiteral(R"(VERSION 1.0 CLASS
Attribute VB_Name = "Listener"
Public WithEvents s As Source
Private Sub s_Asking(answer)
  answer = "listened"
End Sub
)"));
  p.addModule(QStringLiteral(R"(
Function T()
  Dim src As New Source, l As New Listener
  T = src.Ask
  Set l.s = src
  T = T & "," & src.Ask
End Function
)"),
              QStringLiteral("M"));
  // The first Ask runs before l.s is set and keeps "none"; the second returns what the listener
  // wrote into the local a of Ask.
  EXPECT_EQ(p.run(QStringLiteral("T")).toString(), QStringLiteral("none,listened"));
}

TEST(Calls, AMacroCallsCppThatRunsAnotherMacro) {
  Project p;
  auto probe = qx::com::makePtr<Probe>();
  // Captures the project by reference, so the function may be called only while p exists.
  probe->run = [&](const QString& name) { return p.run(name); };
  p.setGlobal(QStringLiteral("Host"), qx::com::toVariant(probe));
  p.addModule(QStringLiteral(R"(
Public Depth As Long
Function Outer()
  Depth = 1
  Outer = "outer:" & Host.RunMacro("Inner") & ":" & Depth
End Function
Function Inner()
  Depth = Depth + 1
  Inner = "inner"
End Function
)"),
              QStringLiteral("M"));
  // Inner runs inside Outer's expression and raises the shared Depth from 1 to 2 before Outer
  // reads it, so the nested run sees the same module variables.
  EXPECT_EQ(p.run(QStringLiteral("Outer")).toString(), QStringLiteral("outer:inner:2"));
}

TEST(Calls, ArgumentsOfRunAreByReference) {
  Project p;
  p.addModule(QStringLiteral("Sub Twice(n)\n  n = n * 2\nEnd Sub\n"), QStringLiteral("M"));
  // A named list, because run writes the changed arguments back into it: 21 becomes 42.
  QVariantList args{21};
  p.run(QStringLiteral("M.Twice"), args);
  EXPECT_EQ(args[0].toInt(), 42);
  try {
    p.run(QStringLiteral("Missing"));
    ADD_FAILURE();
  } catch (const qx::com::ComError& e) {
    // A procedure name that is not found is error 35, raised before any macro code runs, and is
    // caught here as a plain ComError.
    EXPECT_EQ(e.number(), 35);
  }
}

TEST(Faults, DeepRecursionRaises28) {
  Project p;
  // Nothing ends this recursion, so the engine has to stop it with an error that can be caught
  // before the native stack runs out.
  p.addModule(QStringLiteral("Function Down(n)\n  Down = Down(n + 1)\nEnd Function\n"), QStringLiteral("M"));
  QVariantList args{0};
  try {
    p.run(QStringLiteral("Down"), args);
    ADD_FAILURE();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.number(), 28);
    EXPECT_EQ(e.line(), 2);
  }
}

TEST(Faults, BreakRaises18AtTheNextStatement) {
  Project p;
  int yields = 0;
  p.setYieldHandler([&] {
    // DoEvents calls this handler, so the request arrives while the macro is running, on its third
    // pass.
    if (++yields == 3) p.requestBreak();
  });
  p.addModule(QStringLiteral("Sub Spin()\n  Do\n    DoEvents\n  Loop\nEnd Sub\n"), QStringLiteral("M"));
  try {
    p.run(QStringLiteral("Spin"));
    ADD_FAILURE();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.number(), 18);
  }
  EXPECT_EQ(yields, 3);
  // Leaving through an exception must clear the running state too.
  EXPECT_FALSE(p.isRunning());
}

// A break from outside (requestBreak) is error 18 once, which a handler may take; an end
// (requestEnd) is error 18 at every statement until the run has returned, whatever the
// handlers do.
TEST(Faults, BreakIsCaughtByOnErrorButEndStopsEveryHandler) {
  struct Case {
    const char* what;
    // The closing End Function is added when the module is built. The last case uses this: it ends
    // T itself and leaves Spin open for the added line to close.
    const char* code;  // the body of Function T, which spins with DoEvents until stopped
    bool end;
    int error;       // the run's error (0: it returns)
    // An empty QVariant means T was never assigned, because the statement T = 1 was skipped as
    // well.
    QVariant value;  // what T returns
  };
  const Case cases[] = {
      {"a break taken by a handler", "On Error GoTo h\n  Do\n    DoEvents\n  Loop\nh:\n  T = Err.Number & \" \" & Err.Description",
       false, 0, "18 Execution interrupted"},
      {"a break skipped by Resume Next", "On Error Resume Next\n  Do\n    DoEvents\n  Loop\n  T = 1", false, 0, 1},
      {"an end skips every statement", "On Error Resume Next\n  Do\n    DoEvents\n  Loop\n  T = 1", true, 0, {}},
      {"an end in a handler that resumes", "On Error GoTo h\n  Do\n    DoEvents\n  Loop\nh:\n  Resume", true, 18, {}},
      {"an end in a callee whose caller resumes next",
       "On Error Resume Next\n  Do\n    Spin\n  Loop\n  T = 1\nEnd Function\nFunction Spin()\n  Do\n    DoEvents\n  Loop", true,
       0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project p;
    int yields = 0;
    p.setYieldHandler([&] {
      ++yields;
      // Asks once, on exactly the third yield, so a handler that swallows a break is not
      // interrupted a second time.
      if (yields == 3) c.end ? p.requestEnd() : p.requestBreak();
      if (yields == 1000) p.requestEnd();  // a run that was not stopped ends here
    });
    p.addModule(QStringLiteral("Function T()\n  ") + QString::fromLatin1(c.code) + QStringLiteral("\nEnd Function\n"),
                QStringLiteral("M"));
    int error = 0;
    QVariant value;
    try {
      value = p.run(QStringLiteral("T"));
    } catch (const ScriptError& e) {
      error = e.number();
      EXPECT_EQ(e.description(), "Execution interrupted");
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(value, c.value);
    // Catching the error is not enough; a fourth yield would mean that the loop went round again
    // after the request.
    EXPECT_EQ(yields, 3) << "stopped when asked";
    EXPECT_FALSE(p.isRunning());
  }
  // An end asked for while nothing runs leaves nothing for the next run.
  Project p;
  p.addModule(QStringLiteral("Function U()\n  U = 5\nEnd Function\n"), QStringLiteral("M"));
  p.requestEnd();
  EXPECT_EQ(p.run(QStringLiteral("U")), QVariant(5));
}

TEST(Services, MsgBoxInputBoxAndDebugPrint) {
  // The service's state is static and outlives a test, so it is cleared here and again at the end.
  qx::win::MessageBoxService::reset();
  // Has to be queued before the run, so that MsgBox gets its answer from the queue. The answer is
  // 7, the first character of the expected result.
  qx::win::MessageBoxService::queueAnswer(qx::win::vbNo);
  Project p;
  QStringList printed;
  p.setPrintHandler([&](const QString& s) { printed << s; });
  // Returns prompt and default joined, "Name" and "x", which shows that both arguments arrived
  // although the title between them was left out.
  p.setInputHandler([](const QString& prompt, const QString&, const QString& def) { return prompt + def; });
  p.addModule(QStringLiteral(R"(
Function T()
  Debug.Print "a"; "b", 1
  Debug.Print "c";
  Debug.Print "d"
  T = MsgBox("Sure?", vbYesNo + vbQuestion, "Title") & InputBox("Name", , "x")
End Function
)"),
              QStringLiteral("M"));
  EXPECT_EQ(p.run(QStringLiteral("T")).toString(), QStringLiteral("7Namex"));
  const auto boxes = qx::win::MessageBoxService::recorded();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0].request.text, QStringLiteral("Sure?"));
  EXPECT_EQ(boxes[0].request.style, qx::win::vbYesNo + qx::win::vbQuestion);
  // Three Print statements give two lines, because the semicolon after "c" keeps its line open for
  // "d".
  ASSERT_EQ(printed.size(), 2);
  EXPECT_EQ(printed[0], QStringLiteral("ab             1 "));  // the next 14-column zone, numbers with a sign place
  EXPECT_EQ(printed[1], QStringLiteral("cd"));
  qx::win::MessageBoxService::reset();
}

}  // namespace

#include "test_objects.moc"

// The language's constructs and VB's semantics, as tables of snippet -> result or error.
#include "platform/com/Variant.h"
#include "platform/vb/Conversions.h"
#include "platform/vba/tests/VbaTestSupport.h"

#include <gtest/gtest.h>

using namespace qx::vba;
using namespace qx::vba::test;

namespace {

// Runs short VB snippets through the macro engine and compares what comes back with tables of
// expected results. An expression row yields its value together with its type, an error row yields
// the number, line and procedure of the failure, and a statement row yields the text T holds at
// the end. The snippet is pasted into a Function T, run, and reduced to strings or numbers for the
// comparison. Statement rows also get two helper modules, in a project built afresh for the row,
// so static and public variables start over.
struct ExprCase {
  const char* expr;
  // The comparison is of text, so a date or fraction is written just as CStr gives it, such as
  // 1/3/2024 or 0.5.
  const char* expected;   // CStr of the result
  // Tells apart results whose text is the same: 1 + 2 * 3 gives 7 as Integer, while a 7 held as
  // Long or Double would print alike.
  const char* typeName;   // TypeName of the result
};

// Holds no state; the row arrives through GetParam, and the class name is what ties the test body
// to its table.
class Expressions : public ::testing::TestWithParam<ExprCase> {};

TEST_P(Expressions, HaveVbValueAndType) {
  const ExprCase& c = GetParam();
  // r is declared without a type, so it is a Variant and keeps whatever type the expression
  // produced. Returning r and its TypeName in one array means the expression is evaluated once and
  // both answers describe the same value.
  const QVariant v = evalBody(QStringLiteral("Dim r: r = %1\nT = Array(r, TypeName(r))").arg(QLatin1String(c.expr)));
  // value() returns a temporary; binding it to a const reference keeps it alive until the end of
  // the test.
  const auto& a = v.value<qx::com::SafeArray>();
  // An ASSERT, because the lines below index both elements and must not run on a shorter array.
  ASSERT_EQ(a.values.size(), 2);
  // Null has no string form in VB, where converting it to String is error 94, so it is spelt out
  // here. The type check below still separates a real Null from the text "Null".
  const QString text = qx::com::isNull(a.values[0]) ? QStringLiteral("Null") : qx::vb::CStr(a.values[0]);
  // Turning the QString into a std::string makes this a comparison of contents against the char
  // pointer. The streamed expression identifies the row, since the generated test names carry only
  // an index.
  EXPECT_EQ(text.toStdString(), c.expected) << c.expr;
  EXPECT_EQ(a.values[1].toString().toStdString(), c.typeName) << c.expr;
}

INSTANTIATE_TEST_SUITE_P(
    Vb, Expressions,
    ::testing::Values(
        ExprCase{"1 + 2 * 3", "7", "Integer"}, ExprCase{"-2 ^ 2", "-4", "Double"}, ExprCase{"2 ^ -1", "0.5", "Double"},
        ExprCase{"7 \\ 2", "3", "Integer"}, ExprCase{"-7 \\ 2", "-3", "Integer"}, ExprCase{"7.6 \\ 2", "4", "Long"},
        ExprCase{"7 Mod 3", "1", "Integer"}, ExprCase{"-7 Mod 3", "-1", "Integer"}, ExprCase{"5.5 Mod 2", "0", "Long"},
        ExprCase{"7 / 2", "3.5", "Double"}, ExprCase{"32767 + 1&", "32768", "Long"},
        ExprCase{"\"a\" & 1 & True", "a1True", "String"}, ExprCase{"\"1\" + 2", "3", "Double"},
        ExprCase{"\"1\" + \"2\"", "12", "String"}, ExprCase{"Null & \"x\"", "x", "String"},
        ExprCase{"1 + Null", "Null", "Null"}, ExprCase{"Not 0", "-1", "Integer"}, ExprCase{"Not True", "False", "Boolean"},
        ExprCase{"True And 5", "5", "Integer"}, ExprCase{"6 Or 3", "7", "Integer"}, ExprCase{"6 Xor 3", "5", "Integer"},
        ExprCase{"True Eqv False", "False", "Boolean"}, ExprCase{"False Imp False", "True", "Boolean"},
        ExprCase{"Not 1 = 2", "True", "Boolean"}, ExprCase{"1 < 2 And 2 < 3", "True", "Boolean"},
        ExprCase{"\"abc\" < \"abd\"", "True", "Boolean"}, ExprCase{"\"B\" = \"b\"", "False", "Boolean"},
        ExprCase{"\"10\" > 9", "True", "Boolean"}, ExprCase{"&HFF", "255", "Integer"}, ExprCase{"&HFFFF", "-1", "Integer"},
        ExprCase{"&H10000", "65536", "Long"}, ExprCase{"&O17", "15", "Integer"}, ExprCase{"100000", "100000", "Long"},
        ExprCase{"1.5", "1.5", "Double"}, ExprCase{"1#", "1", "Double"}, ExprCase{"2!", "2", "Single"},
        ExprCase{"#1/2/2024# + 1", "1/3/2024", "Date"}, ExprCase{"#1/3/2024# - #1/1/2024#", "2", "Double"},
        ExprCase{"\"abc\" Like \"a*\"", "True", "Boolean"}, ExprCase{"\"abc\" Like \"A*\"", "False", "Boolean"},
        ExprCase{"\"a1c\" Like \"a#c\"", "True", "Boolean"}, ExprCase{"\"abc\" Like \"a?c\"", "True", "Boolean"},
        ExprCase{"\"b\" Like \"[a-c]\"", "True", "Boolean"}, ExprCase{"\"b\" Like \"[!a-c]\"", "False", "Boolean"},
        ExprCase{"\"a*b\" Like \"a[*]b\"", "True", "Boolean"}, ExprCase{"\"aXbXc\" Like \"*X*X*\"", "True", "Boolean"},
        ExprCase{"\"\" Like \"*\"", "True", "Boolean"}, ExprCase{"\"ab\" Like \"*c\"", "False", "Boolean"},
        ExprCase{"Empty + 1", "1", "Integer"}, ExprCase{"CVar(32767) + 1", "32768", "Long"},
        ExprCase{"CVar(2147483647) * 2", "4294967294", "Double"}, ExprCase{"Len(\"abc\")", "3", "Long"},
        ExprCase{"Mid$(\"abcdef\", 2, 3)", "bcd", "String"}, ExprCase{"UCase(\"a\") & LCase(\"B\")", "Ab", "String"},
        ExprCase{"Abs(-3)", "3", "Integer"}, ExprCase{"Int(-2.5)", "-3", "Double"}, ExprCase{"Fix(-2.5)", "-2", "Double"},
        ExprCase{"Sgn(-7)", "-1", "Integer"}, ExprCase{"Sqr(16)", "4", "Double"}, ExprCase{"CByte(200)", "200", "Byte"},
        ExprCase{"CSng(1.5)", "1.5", "Single"}, ExprCase{"StrReverse(\"abc\")", "cba", "String"},
        ExprCase{"UBound(Array(1, 2, 3))", "2", "Long"}, ExprCase{"LBound(Array())", "0", "Long"},
        ExprCase{"TypeName(Nothing)", "Nothing", "String"}, ExprCase{"VarType(\"x\")", "8", "Long"},
        ExprCase{"IsObject(Nothing)", "True", "Boolean"}, ExprCase{"IsArray(Array())", "True", "Boolean"},
        ExprCase{"DateDiff(\"d\", #1/1/2024#, #3/1/2024#)", "60", "Long"},
        ExprCase{"DatePart(\"q\", #8/1/2024#)", "3", "Long"}, ExprCase{"Join(Split(\"a,b,c\", \",\"), \"-\")", "a-b-c", "String"},
        ExprCase{"IIf(1 > 2, \"y\", \"n\")", "n", "String"}, ExprCase{"Round(2.5)", "2", "Double"},
        ExprCase{"Round(1.2345, 2)", "1.23", "Double"}, ExprCase{"vbCrLf = Chr(13) & Chr(10)", "True", "Boolean"},
        // A Variant's number against a String compares as text; of two Variants the number is less.
        ExprCase{"CVar(5) < \"a\"", "True", "Boolean"}, ExprCase{"\"B\" > CVar(10)", "True", "Boolean"},
        ExprCase{"CVar(50) < CVar(\"10\")", "True", "Boolean"}, ExprCase{"CVar(5) = CVar(\"5\")", "False", "Boolean"},
        ExprCase{"Str(42) & Str(-3.5)", " 42-3.5", "String"}, ExprCase{"Str(\"7\")", " 7", "String"},
        ExprCase{"LenB(\"abc\")", "6", "Long"}, ExprCase{"Choose(2, \"a\", \"b\", \"c\")", "b", "String"},
        ExprCase{"Choose(1.6, \"a\", \"b\")", "b", "String"}, ExprCase{"Choose(4, \"a\")", "Null", "Null"},
        ExprCase{"Switch(1 > 2, \"x\", 2 > 1, \"y\")", "y", "String"}, ExprCase{"Switch(False, 1)", "Null", "Null"},
        ExprCase{"DateValue(\"3/5/2024 14:05\")", "3/5/2024", "Date"},
        ExprCase{"TimeValue(\"3/5/2024 14:05\")", "2:05:00 PM", "Date"},
        ExprCase{"Weekday(#3/5/2024#, vbMonday)", "2", "Long"}, ExprCase{"DatePart(\"w\", #3/5/2024#, vbMonday)", "2", "Long"},
        ExprCase{"MonthName(2) & MonthName(12, True)", "FebruaryDec", "String"},
        ExprCase{"WeekdayName(1, True, vbMonday) & WeekdayName(7)", "MonSaturday", "String"},
        ExprCase{"StrConv(\"hello wORLD\", vbProperCase)", "Hello World", "String"},
        ExprCase{"StrConv(\"abc\", vbUpperCase)", "ABC", "String"},
        ExprCase{"Join(Filter(Array(\"ab\", \"cd\", \"xAb\"), \"ab\", True, vbTextCompare), \",\")", "ab,xAb", "String"},
        ExprCase{"Join(Filter(Array(\"ab\", \"cd\"), \"ab\", False), \",\")", "cd", "String"},
        ExprCase{"FormatNumber(1234.5)", "1,234.50", "String"}, ExprCase{"FormatNumber(-0.5, 1, vbFalse)", "-.5", "String"},
        ExprCase{"FormatNumber(-1234.5, 0, , vbTrue, vbFalse)", "(1235)", "String"},
        ExprCase{"FormatCurrency(-1234.5)", "($1,234.50)", "String"}, ExprCase{"FormatPercent(0.256, 1)", "25.6%", "String"},
        ExprCase{"FormatDateTime(#3/5/2024 2:05:09 PM#, vbLongDate)", "Tuesday, March 5, 2024", "String"},
        ExprCase{"FormatDateTime(#3/5/2024 2:05:09 PM#, vbShortTime)", "14:05", "String"},
        ExprCase{"IsError(CVar(1))", "False", "Boolean"}));

// One snippet that must fail, with the place where the failure has to be reported. A row that
// leaves out a line break or adds one changes the expected line as well.
struct ErrorCase {
  // Must declare its variables, since the module it is placed in has Option Explicit.
  const char* body;
  int number;
  int line;  // line in the module (the Function header is line 2)
};

class RunTimeErrors : public ::testing::TestWithParam<ErrorCase> {};

// No row installs a handler, so the error leaves T and failureOf hands it back as data instead of
// a result.
TEST_P(RunTimeErrors, LeaveWithNumberAndLine) {
  const ErrorCase& c = GetParam();
  const Failure f = failureOf(QStringLiteral("Option Explicit\nFunction T()\n%1\nEnd Function\n").arg(QLatin1String(c.body)));
  EXPECT_EQ(f.number, c.number) << c.body;
  EXPECT_EQ(f.line, c.line) << c.body;
  EXPECT_EQ(f.procedure, QStringLiteral("T"));
}

// Close pairs show where the rules divide. 1 / 0 is error 11, but 0 / 0 is overflow, 6. 200 * 200
// overflows although x is a Variant, because both literals are Integers and 40000 exceeds 32767.
// Collection keys ignore case, so adding "K" after "k" is a duplicate, 457. Comparing a variable
// declared As Long with "a" has to convert the text and gives 13, whereas CVar(5) < "a" among the
// expressions compares as text and is simply True.
INSTANTIATE_TEST_SUITE_P(
    Vb, RunTimeErrors,
    ::testing::Values(ErrorCase{"Dim i As Integer\ni = 32767\ni = i + 1", 6, 5},
                      ErrorCase{"Dim x\nx = 200 * 200", 6, 4},
                      ErrorCase{"Dim l As Long\nl = 2147483647\nl = l + 1", 6, 5},
                      ErrorCase{"Dim b As Byte\nb = 256", 6, 4},
                      ErrorCase{"Dim x\nx = 1 / 0", 11, 4}, ErrorCase{"Dim x\nx = 0 / 0", 6, 4},
                      ErrorCase{"Dim x\nx = 5 \\ 0", 11, 4}, ErrorCase{"Dim x\nx = 5 Mod 0", 11, 4},
                      ErrorCase{"Dim l As Long\nl = \"abc\"", 13, 4},
                      ErrorCase{"Dim a(3)\na(4) = 1", 9, 4}, ErrorCase{"Dim a(1 To 3)\na(0) = 1", 9, 4},
                      ErrorCase{"Dim o As Object\no.Foo", 91, 4},
                      ErrorCase{"Err.Raise 1234", 1234, 3},
                      ErrorCase{"Err.Raise vbObjectError + 7, \"src\", \"desc\"", qx::com::vbObjectError + 7, 3},
                      ErrorCase{"Dim s As String\ns = Null", 94, 4},
                      ErrorCase{"Stop", 18, 3},
                      ErrorCase{"Dim x\nx = \"a\" Like \"[b\"", 93, 4},
                      ErrorCase{"Dim c As New Collection\nc.Add 1, \"k\"\nc.Add 2, \"K\"", 457, 5},
                      ErrorCase{"Dim x\nx = CreateObject(\"No.Such.Class\")", 429, 4},
                      ErrorCase{"Dim x\nx = Sqr(-1)", 5, 4},
                      // A dynamic array never given elements, or erased, has no bounds.
                      ErrorCase{"Dim a()\nT = UBound(a)", 9, 4},
                      ErrorCase{"Dim a() As Long\nReDim a(2)\nErase a\nT = LBound(a)", 9, 6},
                      ErrorCase{"Dim a()\na(0) = 1", 9, 4},
                      ErrorCase{"Dim n As Long\nn = 5\nT = n < \"a\"", 13, 5},
                      ErrorCase{"T = Choose(Null, 1)", 94, 3}));

// A number and text given to Err.Raise must arrive unchanged at the outside; the engine may not
// put a standard message of its own in place of "My text".
TEST(Errors, AreTheDescriptionTheyWereRaisedWith) {
  const Failure f = failureOf(QStringLiteral("Sub T()\n  Err.Raise 513, \"Src\", \"My text\"\nEnd Sub\n"));
  EXPECT_EQ(f.number, 513);
  EXPECT_EQ(f.description, QStringLiteral("My text"));
}

// The error arises in Inner and passes out through T, as neither has a handler. The report has to
// keep the place where it arose, not the last procedure it left.
TEST(Errors, NameTheInnermostProcedure) {
  const Failure f = failureOf(QStringLiteral("Sub T()\n  Inner\nEnd Sub\nSub Inner()\n  Dim x\n  x = 1 / 0\nEnd Sub\n"));
  EXPECT_EQ(f.number, 11);
  EXPECT_EQ(f.procedure, QStringLiteral("Inner"));
  // Lines count through the whole module: T takes 1 to 3, Inner's header is 4, its Dim 5 and the
  // division 6.
  EXPECT_EQ(f.line, 6);
}

// Declarations and procedures that the statement rows call by name, so renaming one or changing
// its result breaks rows further down. Blue has no value of its own and follows Green, which makes
// it 4. Bump changes its argument and also returns True, so a row can tell whether a call was made
// at all. Counter keeps n between calls, and Bounds answers "none" when reading the limits of an
// array fails, because the failed assignment is skipped.
const char* const kHelpers = R"(
Option Explicit
Public Type Point
  X As Long
  Y As Long
  Tags(2) As String
End Type
Public Shared As Long
Enum Colour
  Red = 1
  Green = 3
  Blue
End Enum
Function Bump(ByRef n)
  n = n + 1
  Bump = True
End Function
Sub Boom()
  Dim a(1)
  a(5) = 1
End Sub
Function Counter()
  Static n As Long
  n = n + 1
  Counter = n
End Function
Function Fact(ByVal n As Long) As Double
  If n <= 1 Then Fact = 1 Else Fact = n * Fact(n - 1)
End Function
Function Opt(Optional x)
  If IsMissing(x) Then Opt = "missing" Else Opt = x
End Function
Function Def(Optional x As Long = 10)
  Def = x
End Function
Function TypedOpt(Optional x As Long)
  TypedOpt = x
End Function
Function Total(ParamArray items())
  Dim v, s
  For Each v In items
    s = s + v
  Next
  Total = s
End Function
Function Pair(a, b)
  Pair = a & "-" & b
End Function
Function Shade(c As Colour) As Colour
  Shade = c + 2
End Function
Function Given(Optional x)
  Given = Not IsError(x)
End Function
Function Bounds(items())
  On Error Resume Next
  Bounds = "none"
  Bounds = LBound(items) & "-" & UBound(items)
End Function
)";

// A module under Option Base 1.
const char* const kBaseOne = R"(
Option Base 1
Function BaseOneArray()
  BaseOneArray = Array("a", "b")
End Function
)";

// A body run beside the helpers above (its own module has no Option Explicit).
QVariant evalWithHelpers(const QString& body) {
  // A new project for each call resets Counter's static n and the public Shared. StaticLocal
  // relies on that: Counter() + Counter() * 10 is 1 + 2 * 10 = 21 only when counting starts from
  // zero.
  Project p;
  // The name M matters, because the ModuleQualified row writes to M.Shared.
  p.addModule(QLatin1String(kHelpers), QStringLiteral("M"));
  // Option Base acts on the module that states it, so this lives apart and Array() elsewhere still
  // starts at 0. The array made here has bounds 1 and 2, which is why its row expects "12a".
  p.addModule(QLatin1String(kBaseOne), QStringLiteral("BaseOne"));
  // In a module of its own so that Option Explicit in the helpers does not apply; ManyLocals
  // assigns to Undeclared without a Dim.
  p.addModule(QStringLiteral("Function T()\n") + body + QStringLiteral("\nEnd Function\n"), QStringLiteral("Body"));
  // T is looked up by its bare name across the three modules, so no helper may be called T as
  // well.
  return p.run(QStringLiteral("T"));
}

// A snippet of statements judged only by what it leaves in T, which lets one row cover control
// flow, side effects and order at once.
struct BodyCase {
  const char* name;
  // Lines are separated by \n; colons join statements on one line, which matters where a one-line
  // If takes everything up to Else.
  const char* body;
  // Empty text stands for a T without a value. The row with End expects it even though T = 1 ran
  // first, as End discards the result.
  const char* expected;  // CStr(T)
};

class Statements : public ::testing::TestWithParam<BodyCase> {};

TEST_P(Statements, GiveTheirResult) {
  const BodyCase& c = GetParam();
  // CStr is applied on the C++ side, so a numeric T is compared by its text. An error that the
  // snippet does not handle leaves run as an exception and fails the row.
  EXPECT_EQ(qx::vb::CStr(evalWithHelpers(QLatin1String(c.body))).toStdString(), c.expected) << c.body;
}

// Some results need tracing. ForStep passes 10, 7, 4 and 1, and leaves i at -2, the first value
// beyond the limit. MidAssign replaces three characters only, so the W of "XYZW" is dropped.
// ResumeRetries repeats the failing line until the handler has raised n to 2. ManyLocals adds 1 +
// 2 + 3 + 20 + 100 and then True, which is -1, giving 125; it also shows that names ignore case.
// In SelectVariantNumberAgainstText 5 is compared as text, so it lies between "4" and "6z" but not
// between "a" and "m".
INSTANTIATE_TEST_SUITE_P(
    Constructs, Statements,
    ::testing::Values(
        BodyCase{"BlockIf", "Dim x: x = 5\nIf x > 3 Then\nT = \"big\"\nElseIf x > 1 Then\nT = \"mid\"\nElse\nT = \"small\"\nEnd If", "big"},
        BodyCase{"ElseIf", "Dim x: x = 2\nIf x > 3 Then\nT = \"big\"\nElseIf x > 1 Then\nT = \"mid\"\nElse\nT = \"small\"\nEnd If", "mid"},
        BodyCase{"OneLineIf", "Dim x: x = 1\nIf x = 1 Then T = \"a\": T = T & \"b\" Else T = \"c\"", "ab"},
        BodyCase{"OneLineElse", "Dim x: x = 2\nIf x = 1 Then T = \"a\" Else T = \"c\": T = T & \"d\"", "cd"},
        BodyCase{"NoShortCircuit", "Dim n: n = 0\nIf False And Bump(n) Then n = 100\nT = n", "1"},
        BodyCase{"SelectIsToList", "Dim s, i\nFor i = 1 To 6\nSelect Case i\nCase 1, 2: s = s & \"a\"\nCase 3 To 4: s = s & \"b\"\nCase Is >= 6: s = s & \"c\"\nCase Else: s = s & \"d\"\nEnd Select\nNext\nT = s", "aabbdc"},
        BodyCase{"SelectText", "Select Case \"B\"\nCase \"a\" To \"c\": T = 1\nCase Else: T = 2\nEnd Select", "2"},
        BodyCase{"ForStep", "Dim i, s\nFor i = 10 To 1 Step -3\ns = s & i & \",\"\nNext i\nT = s & i", "10,7,4,1,-2"},
        BodyCase{"ForNoIteration", "Dim i, s: s = \"x\"\nFor i = 5 To 1\ns = \"y\"\nNext\nT = s & i", "x5"},
        BodyCase{"ForDouble", "Dim x, n\nFor x = 0 To 1 Step 0.25\nn = n + 1\nNext\nT = n", "5"},
        BodyCase{"ExitFor", "Dim i\nFor i = 1 To 10\nIf i = 4 Then Exit For\nNext\nT = i", "4"},
        BodyCase{"ForEachArray", "Dim v, s\nFor Each v In Array(1, 2, 3)\ns = s + v\nNext\nT = s", "6"},
        BodyCase{"ForEachCollection", "Dim c As New Collection, v, s\nc.Add \"a\": c.Add \"b\"\nFor Each v In c\ns = s & v\nNext v\nT = s", "ab"},
        BodyCase{"DoWhile", "Dim n\nDo While n < 5\nn = n + 2\nLoop\nT = n", "6"},
        BodyCase{"DoUntilAfter", "Dim n\nDo\nn = n + 1\nLoop Until n >= 3\nT = n", "3"},
        BodyCase{"DoLoopWhileRunsOnce", "Dim n\nDo\nn = n + 1\nLoop While False\nT = n", "1"},
        BodyCase{"ExitDo", "Dim n\nDo\nn = n + 1\nIf n = 7 Then Exit Do\nLoop\nT = n", "7"},
        BodyCase{"WhileWend", "Dim n\nWhile n < 4\nn = n + 1\nWend\nT = n", "4"},
        BodyCase{"NestedLoopsExitInner", "Dim i, j, n\nFor i = 1 To 3\nFor j = 1 To 3\nIf j = 2 Then Exit For\nn = n + 1\nNext j\nNext i\nT = n", "3"},
        BodyCase{"GoToLabel", "Dim n\nn = 1\nGoTo Skip\nn = 2\nSkip:\nT = n", "1"},
        BodyCase{"GoToBackwards", "Dim n\nAgain:\nn = n + 1\nIf n < 3 Then GoTo Again\nT = n", "3"},
        BodyCase{"ResumeNext", "On Error Resume Next\nDim x\nx = 1 / 0\nT = Err.Number & \":\" & x", "11:"},
        BodyCase{"ErrorHandler", "On Error GoTo H\nDim x\nx = 1 / 0\nT = \"no\"\nExit Function\nH:\nT = \"handled \" & Err.Number", "handled 11"},
        BodyCase{"ResumeNextFromHandler", "On Error GoTo H\nDim s\ns = \"a\"\nErr.Raise 5\ns = s & \"b\"\nT = s\nExit Function\nH:\ns = s & \"h\"\nResume Next", "ahb"},
        BodyCase{"ResumeLabel", "On Error GoTo H\nErr.Raise 5\nT = \"skipped\"\nDone:\nT = \"done \" & Err.Number\nExit Function\nH:\nResume Done", "done 0"},
        BodyCase{"ResumeRetries", "Dim n\nOn Error GoTo H\nIf n < 2 Then Err.Raise 9\nT = n\nExit Function\nH:\nn = n + 1\nResume", "2"},
        BodyCase{"OnErrorGoTo0", "On Error Resume Next\nOn Error GoTo 0\nT = Err.Number", "0"},
        BodyCase{"ErrorFromCallee", "On Error Resume Next\nBoom\nT = Err.Number & Err.Description", "9Subscript out of range"},
        BodyCase{"With", "Dim c As New Collection\nWith c\n.Add 1\n.Add 2\nT = .Count\nEnd With", "2"},
        BodyCase{"NestedWith", "Dim c As New Collection, d As New Collection\nd.Add 5\nc.Add d\nWith c\nWith .Item(1)\nT = .Item(1) + c.Count\nEnd With\nEnd With", "6"},
        BodyCase{"ReDimPreserve", "Dim a()\nReDim a(2)\na(0) = \"x\": a(2) = \"z\"\nReDim Preserve a(4)\nT = a(0) & a(2) & UBound(a)", "xz4"},
        BodyCase{"ReDimTwoDims", "Dim a() As Long\nReDim a(1 To 2, 1 To 3)\na(2, 3) = 7\nT = a(2, 3) + UBound(a, 2) + LBound(a, 1)", "11"},
        BodyCase{"Erase", "Dim a(2) As Long\na(1) = 5\nErase a\nT = a(1)", "0"},
        BodyCase{"StaticLocal", "T = Counter() + Counter() * 10", "21"},
        BodyCase{"Const", "Const K As Long = 6 * 7\nT = K", "42"},
        BodyCase{"MidAssign", "Dim s: s = \"abcdef\"\nMid$(s, 2, 3) = \"XYZW\"\nT = s", "aXYZef"},
        BodyCase{"EnumMembers", "T = Green + Blue", "7"},
        BodyCase{"Recursion", "T = Fact(10)", "3628800"},
        BodyCase{"OptionalMissing", "T = Opt() & \",\" & Opt(5)", "missing,5"},
        BodyCase{"OptionalDefault", "T = Def() + Def(1)", "11"},
        BodyCase{"ParamArray", "T = Total(1, 2, 3, 4)", "10"},
        BodyCase{"NamedArguments", "T = Pair(b:=2, a:=1)", "1-2"},
        BodyCase{"SuffixTypes", "Dim i%, l&, s$, d#\ni = 1: l = 2: s = 3: d = 4\nT = TypeName(i) & TypeName(l) & TypeName(s) & TypeName(d)", "IntegerLongStringDouble"},
        BodyCase{"UserType", "Dim p As Point, q As Point\np.X = 1: p.Y = 2: p.Tags(1) = \"a\"\nq = p\nq.X = 10\nBump p.Y\nT = p.X & \",\" & p.Y & \",\" & q.X & \",\" & p.Tags(1) & \",\" & TypeName(p)", "1,3,10,a,Point"},
        BodyCase{"WithUserType", "Dim p As Point\nWith p\n.X = 4\n.Y = .X + 1\nEnd With\nT = p.X + p.Y", "9"},
        BodyCase{"VariantWidens", "Dim a: a = 32767\na = a + 1\nT = TypeName(a) & a", "Long32768"},
        BodyCase{"ManyLocals",
                 "Dim a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20\n"
                 "A1 = 1: a17 = 3: A20 = 20: a2 = a1 + 1\nUndeclared = 100\nT = a1 + a2 + a17 + a20 + undeclared + IsEmpty(a18)",
                 "125"},
        BodyCase{"Continuation", "T = 1 + _\n   2", "3"},
        BodyCase{"ModuleQualified", "M.Shared = 5\nT = M.Shared + Shared", "10"},
        BodyCase{"IsMissingOfTyped", "T = TypedOpt()", "0"},
        BodyCase{"Dictionary", "Dim d\nSet d = CreateObject(\"Scripting.Dictionary\")\nd(\"a\") = 1\nd.Add \"b\", 2\nT = d(\"a\") + d.Item(\"b\") & d.Exists(\"c\")", "3False"},
        BodyCase{"TypeOfIs", "Dim c As New Collection\nT = TypeOf c Is Collection And Not (c Is Nothing)", "True"},
        BodyCase{"EndStopsEverything", "T = 1\nEnd\nT = 2", ""},
        BodyCase{"ArrayFollowsOptionBase", "Dim a: a = BaseOneArray()\nT = LBound(a) & UBound(a) & a(1)", "12a"},
        BodyCase{"EnumTypedVariable", "Dim c As Colour\nc = Blue\nT = c + Colour.Green & TypeName(c)", "7Long"},
        BodyCase{"EnumTypedParameterAndResult", "T = Shade(Colour.Red)", "3"},
        BodyCase{"SelectVariantNumberAgainstText",
                 "Dim v: v = 5\nSelect Case v\nCase \"a\" To \"m\": T = \"letter\"\nCase \"4\" To \"6z\": T = \"text\"\nCase Else: T = \"none\"\nEnd Select",
                 "text"},
        BodyCase{"UnallocatedArrayArgument", "Dim a() As String\nT = Bounds(a)", "none"},
        BodyCase{"ReDimPreserveOfUnallocated", "Dim a() As Long\nReDim Preserve a(1 To 2)\nT = LBound(a) & UBound(a) & IsArray(a)", "12True"},
        BodyCase{"LineNumbersAndErl",
                 "10 On Error GoTo H\n20 Dim x\n30 x = 1 / 0\nT = \"no\"\nExit Function\nH:\nT = Erl & \":\" & Err.Number",
                 "30:11"},
        BodyCase{"ErlOfAnUnnumberedLine", "10 On Error Resume Next\nErr.Raise 5\nT = Erl & \",\"\nErr.Clear\nT = T & Erl", "10,0"},
        BodyCase{"ErlWithoutLineNumbers", "On Error Resume Next\nErr.Raise 5\nT = Erl", "0"},
        BodyCase{"GoToLineNumber", "Dim n\n10 n = n + 1\nIf n < 3 Then GoTo 10\nT = n", "3"},
        BodyCase{"IfThenLineNumber", "Dim n\n10 n = n + 1\n20 If n < 3 Then 10 Else 30\n30 T = n", "3"},
        BodyCase{"NumberedBlockEnds", "Dim i, s\n10 For i = 1 To 3\n20 If i <> 2 Then\n30 s = s & i\n40 End If\n50 Next\n60 T = s", "13"},
        BodyCase{"IsErrorOfMissing", "T = Given() & Given(1)", "FalseTrue"},
        BodyCase{"ResumeLineNumber", "On Error GoTo H\nErr.Raise 5\n10 T = \"resumed \" & Err.Number\nExit Function\nH:\nResume 10", "resumed 0"}));

}  // namespace

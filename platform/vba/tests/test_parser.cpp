// Reading modules: headers, the procedure list, and compile errors with their lines.
#include "platform/vba/Vba.h"

#include <gtest/gtest.h>

using namespace qx::vba;

namespace {

// One row of the table below. The text is a whole module, the message is matched as a part of the
// error text, and the line must match exactly; the name serves failure output alone.
struct CompileCase {
  const char* name;
  const char* text;
  const char* message;  // part of the message
  // Counted from 1 at the start of the text. An error at the end of the text lies after the last
  // newline: MissingEndSub holds two lines and expects 3.
  int line;
};

// Adds nothing to the base class; it exists to tie the row type to the TEST_P body and to the
// suite instantiated below.
class CompileErrors : public ::testing::TestWithParam<CompileCase> {};

TEST_P(CompileErrors, NameTheConstructAndLine) {
  const CompileCase& c = GetParam();
  Project p;
  try {
    // Adding and compiling share one try block, so a row passes whichever of the two steps throws.
    // A new row need not know where its construct is detected.
    p.addModule(QLatin1String(c.text), QStringLiteral("M"));
    p.compile();
    // Reached when neither call threw. Without it, a construct that is silently accepted would
    // pass the test.
    ADD_FAILURE() << "no compile error for " << c.name;
  } catch (const CompileError& e) {
    // The match is case-sensitive. UnsupportedInAnyCase writes sHELL but expects Shell, so the
    // message must carry the usual spelling and not the source's.
    EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << c.name << ": " << e.what();
    EXPECT_EQ(e.line(), c.line) << c.name << ": " << e.what();
    EXPECT_EQ(e.module(), QStringLiteral("M"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Language, CompileErrors,
    ::testing::Values(
        CompileCase{"Declare", "Declare Function X Lib \"k\" () As Long\n", "Declare", 1},
        CompileCase{"Implements", "Implements Foo\n", "Implements", 1},
        CompileCase{"GoSub", "Sub A()\n  GoSub X\nX:\nEnd Sub\n", "GoSub", 2},
        CompileCase{"LineNumberAfterColon", "Sub A()\n  Beep: 10 Beep\nEnd Sub\n", "Expected: statement", 2},
        CompileCase{"DuplicateLineNumber", "Sub A()\n10 Beep\n10 Beep\nEnd Sub\n", "Duplicate label", 3},
        CompileCase{"LineNumberNotDefined", "Sub A()\n10 Beep\n  GoTo 20\nEnd Sub\n", "Label not defined", 3},
        CompileCase{"ComputedGoTo", "Sub A()\n  On 1 GoTo X\nX:\nEnd Sub\n", "On ... GoTo", 2},
        CompileCase{"DefType", "DefInt A-Z\n", "DefInt", 1},
        CompileCase{"LSet", "Sub A()\n  LSet s = \"x\"\nEnd Sub\n", "LSet", 2},
        CompileCase{"GetObject", "Sub A()\n  Set o = GetObject(\"x\")\nEnd Sub\n", "GetObject", 2},
        CompileCase{"Shell", "Sub A()\n  Shell \"ls\"\nEnd Sub\n", "Shell", 2},
        CompileCase{"SendKeys", "Sub A()\n  SendKeys \"x\"\nEnd Sub\n", "SendKeys", 2},
        CompileCase{"Decimal", "Dim d As Decimal\n", "Decimal", 1},
        CompileCase{"EnumWithoutMember", "Enum E\n  A\nEnd Enum\nSub S()\n  x = E.B\nEnd Sub\n", "member not found", 5},
        CompileCase{"MissingEndIf", "Sub A()\n  If 1 Then\n    x = 1\nEnd Sub\n", "End If", 4},
        CompileCase{"NextWithoutFor", "Sub A()\n  Next\nEnd Sub\n", "Next without For", 2},
        CompileCase{"UnterminatedString", "Sub A()\n  x = \"abc\nEnd Sub\n", "\"", 2},
        CompileCase{"ExitForOutsideLoop", "Sub A()\n  Exit For\nEnd Sub\n", "Exit For", 2},
        CompileCase{"UndefinedLabel", "Sub A()\n  GoTo Nowhere\nEnd Sub\n", "Label not defined", 2},
        CompileCase{"DuplicateDim", "Sub A()\n  Dim x\n  Dim x\nEnd Sub\n", "Duplicate", 3},
        CompileCase{"DuplicateDimAmongMany",
                    "Sub A(p1, p2)\n  Dim a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18\n"
                    "  Dim A17\nEnd Sub\n",
                    "Duplicate", 3},
        CompileCase{"OptionExplicit", "Option Explicit\nSub A()\n  Dim y\n  y = z + 1\nEnd Sub\n", "Variable not defined", 4},
        CompileCase{"UndefinedSub", "Sub A()\n  NoSuchSub 1\nEnd Sub\n", "Sub or Function not defined", 2},
        CompileCase{"ConstantTypeMismatch", "Const K As Long = \"abc\"\nSub A()\nEnd Sub\n", "Type mismatch", 1},
        CompileCase{"ConstantOverflow", "Sub A()\n  Const K As Integer = 40000\nEnd Sub\n", "Overflow", 2},
        CompileCase{"EnumLiteralOverflow", "Enum E\n  A = 1\n  B = A + 1E+300\nEnd Enum\n", "Overflow", 3},
        CompileCase{"EnumProductOverflow", "Enum E\n  A = 2000000000\n  B = A * A * A\nEnd Enum\n", "Overflow", 3},
        CompileCase{"EmptyBounds", "Dim a(5 To 1)\nSub A()\nEnd Sub\n", "Subscript", 1},
        CompileCase{"StatementOutsideProcedure", "x = 1\n", "Only declarations", 1},
        CompileCase{"MissingEndSub", "Sub A()\n  x = 1\n", "End Sub", 3},
        CompileCase{"AmbiguousName", "Sub A()\nEnd Sub\nFunction A()\nEnd Function\n", "Ambiguous", 3},
        CompileCase{"AmbiguousPropertyAndSub", "Property Get A()\nEnd Property\nProperty Let A(v)\nEnd Property\nSub a()\nEnd Sub\n", "Ambiguous", 5},
        CompileCase{"UnsupportedInAnyCase", "Sub A()\n  sHELL \"ls\"\nEnd Sub\n", "Shell", 2},
        CompileCase{"ReservedWordInAnyCase", "Sub A()\n  Dim NEXT\nEnd Sub\n", "Expected", 2},
        CompileCase{"EndWordInAnyCase", "Sub A()\n  If 1 Then\n    x = 1\n  END SUB\n", "End If", 4},
        CompileCase{"Continuation", "Sub A()\n  x = 1 + _\n\n  2\nEnd Sub\n", "expression", 3},
        CompileCase{"DeepNesting", "Sub A()\n  x = ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1\nEnd Sub\n", "too complex", 2}));

// Keywords match in any case; names may hold letters beyond ASCII (and differ from keywords).
TEST(Modules, KeywordsInAnyCaseAndNamesBeyondAscii) {
  Project p;
  // The function is declared as Größe and assigned as größe, so the result is lost unless both
  // spellings name the same variable.
  p.addModule(QStringLiteral("PUBLIC FUNCTION Größe(BYVAL länge As Long) AS LONG\n"
                             "  dim i as long, ſumme as long\n"
                             "  FOR i = 1 TO länge\n"
                             "    ſumme = ſumme + i\n"
                             "  next\n"
                             "  If ſumme > 0 tHEN größe = ſumme\n"
                             "end function\n"),
              QStringLiteral("M"));
  p.compile();
  // The braces choose the initializer-list constructor: one argument of value 4, not four empty
  // ones.
  QVariantList args{4};
  // The loop adds 1 + 2 + 3 + 4 = 10, and as that is above 0, the If line copies it to the
  // function's result.
  EXPECT_EQ(p.run(QStringLiteral("M.größe"), args).toInt(), 10);
}

TEST(Modules, ReadHeadersAndListProcedures) {
  Project p;
  // No name or kind is passed, so both must come from the text itself: the name from VB_Name, and
  // the class kind checked below from the header lines.
  const QString name = p.addModule(QStringLiteral(R"(VERSION 1.0 CLASS
BEGIN
  MultiUse = -1  'True
END
Attribute VB_Name = "Shape"
Attribute VB_GlobalNameSpace = False
Option Explicit
Private m As Long
Public Property Get Area() As Long
  Area = m
End Property
Public Property Let Area(ByVal v As Long)
  m = v
End Property
Private Sub Helper(a, Optional b, ParamArray c())
End Sub
)"));
  EXPECT_EQ(name, QStringLiteral("Shape"));
  EXPECT_TRUE(p.isClassModule(QStringLiteral("Shape")));
  p.addModule(QStringLiteral("Attribute VB_Name = \"Tools\"\nSub Go()\nEnd Sub\nFunction Calc(x)\nEnd Function\n"));
  EXPECT_EQ(p.modules(), (QStringList{QStringLiteral("Shape"), QStringLiteral("Tools")}));
  const auto all = p.procedures();  // standard modules only
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all[0].name, QStringLiteral("Go"));
  EXPECT_EQ(all[1].kind, ProcedureInfo::Function);
  EXPECT_EQ(all[1].line, 4);
  // Asking for a module by name lists a class too. The Get and Let of Area are separate entries,
  // and the private Helper is included.
  const auto shape = p.procedures(QStringLiteral("Shape"));
  ASSERT_EQ(shape.size(), 3);
  EXPECT_EQ(shape[0].kind, ProcedureInfo::PropertyGet);
  EXPECT_EQ(shape[1].kind, ProcedureInfo::PropertyLet);
  EXPECT_FALSE(shape[2].isPublic);
  EXPECT_EQ(shape[2].parameters, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
  // Of the three parameters only a must be given; the Optional and the ParamArray do not count,
  // though both are listed by name.
  EXPECT_EQ(shape[2].requiredParameters, 1);
}

TEST(Modules, ReplacingAModuleRebindsItsCallers) {
  Project p;
  // Value does not exist yet when its caller is added, so the call has to be resolved later, by
  // the first run at the latest.
  p.addModule(QStringLiteral("Function Caller()\n  Caller = Value()\nEnd Function\n"), QStringLiteral("A"));
  p.addModule(QStringLiteral("Function Value()\n  Value = 1\nEnd Function\n"), QStringLiteral("B"));
  EXPECT_EQ(p.run(QStringLiteral("Caller")).toInt(), 1);
  // The same module name replaces B instead of adding a second Value. The first run has already
  // bound Caller, so a binding kept from then would still give 1.
  p.addModule(QStringLiteral("Function Value()\n  Value = 2\nEnd Function\n"), QStringLiteral("B"));
  EXPECT_EQ(p.run(QStringLiteral("Caller")).toInt(), 2);
}

}  // namespace

#include QX_BUILD_PATHS
#include <QDir>
#include <QFile>

namespace {

TEST(Modules, FuzzSeedsReadAndBind) {
  const QDir dir(QString::fromUtf8(QX_VBA_CORPUS));
  const QStringList seeds = dir.entryList(QDir::Files);
  // A wrong or empty directory would otherwise let the loop run zero times and the test pass.
  ASSERT_FALSE(seeds.isEmpty());
  for (const QString& name : seeds) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    qx::vba::Project p;
    // A throwing seed is recorded with its file name and the loop goes on, so one run shows all
    // seeds that fail. The macros are compiled but not run.
    EXPECT_NO_THROW({
      p.addModule(QString::fromUtf8(f.readAll()), QStringLiteral("Seed"));
      p.compile();
    }) << name.toStdString();
  }
}

}  // namespace

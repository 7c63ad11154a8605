// Built-in functions by family, as tables of expression -> outcome: the value as CStr writes
// it ("Null" for Null), or "#n" for the run-time error n it raises.
#include "platform/com/Variant.h"
#include "platform/ui/Beep.h"
#include "platform/vb/Conversions.h"
#include "platform/vba/tests/VbaTestSupport.h"

#include <gtest/gtest.h>

using namespace qx::vba;
using namespace qx::vba::test;

namespace {

// One row of a table below. Both members are plain C strings, so a row is written as a brace list
// inside ::testing::Values and refers to literals that live as long as the program.
struct Case {
  // A single VB expression, placed after "T = " to form the whole body of a function, so it cannot
  // hold statements; tests that need several statements call outcome() themselves. It is read as
  // Latin-1, so a character beyond that range has to be built in VB, as ChrW(&H4E2D) is.
  const char* expr;
  // Compared as text, so the type of the result does not show: 65 as an Integer and "65" as a
  // String both match "65". Where the type matters, a separate row asks TypeName or VarType. An
  // empty string expects an empty text, as for Error(0), not a skipped check.
  const char* expected;
};

// Runs a function body and folds its result or its run-time error into one string, so that a table
// can expect either in the same column. The body must assign to T and may span several lines.
// evalBody builds a new Project for each call, so variables and the Err state of one case cannot
// reach the next. An exception other than ScriptError is not turned into text here; it leaves the
// function and fails the test.
std::string outcome(const QString& body) {
  try {
    const QVariant v = evalBody(body);
    // Null is sorted out before the conversion because VB's CStr has no text for it and raises 94.
    // Without this test, a function that passes Null through, such as LeftB(Null, 1), could not be
    // told from one that refuses it, such as AscB(Null), which expects "#94".
    return (qx::com::isNull(v) ? QStringLiteral("Null") : qx::vb::CStr(v)).toStdString();
  } catch (const ScriptError& e) {
    // The number alone is kept; the line, procedure and description of the error are dropped. A
    // division by zero, error 11, comes back as "#11".
    return "#" + std::to_string(e.number());
  }
}

// The fixture holds no state; it exists so that the tables can feed their rows to one test body.
// GoogleTest names each run by table and row position, as in
// Colours/Builtins.GiveTheirDocumentedOutcome/0, so a row inserted in the middle of a table
// renumbers those after it. Table names need to be unique for this fixture, but may match the
// suite name of a plain TEST, as ByteStrings and ErrorText do.
class Builtins : public ::testing::TestWithParam<Case> {};

TEST_P(Builtins, GiveTheirDocumentedOutcome) {
  const Case& c = GetParam();
  // outcome() returns a std::string, so the comparison with the C string is by content, not by
  // pointer. The expression is added to the message because Case has no printer of its own, and
  // GoogleTest would show the row as raw bytes.
  EXPECT_EQ(outcome(QStringLiteral("T = ") + QLatin1String(c.expr)), c.expected) << c.expr;
}

// Error and Error$: the standard text of a number.
INSTANTIATE_TEST_SUITE_P(
    ErrorText, Builtins,
    ::testing::Values(Case{"Error(11)", "Division by zero"}, Case{"Error$(13)", "Type mismatch"},
                      Case{"Error(448)", "Named argument not found"}, Case{"Error(0)", ""},
                      Case{"Error(1)", "Application-defined or object-defined error"},
                      Case{"Error(65535)", "Application-defined or object-defined error"},
                      Case{"TypeName(Error(5))", "String"}, Case{"Error(92.5)", "For loop not initialized"},  // half to even
                      Case{"Error(-1)", "#5"}, Case{"Error(65536)", "#5"}, Case{"Error(Null)", "#94"},
                      Case{"Error(\"x\")", "#13"}));

// The byte functions see "AB" as the bytes 65 0 66 0.
INSTANTIATE_TEST_SUITE_P(
    ByteStrings, Builtins,
    ::testing::Values(Case{"AscB(\"A\")", "65"}, Case{"TypeName(AscB(\"A\"))", "Integer"},
                      Case{"AscB(ChrW(&H4E2D))", "45"},  // the low byte, &H2D
                      Case{"AscB(\"\")", "#5"}, Case{"AscB(Null)", "#94"},
                      Case{"ChrB(65) = \"A\"", "True"}, Case{"ChrB(256)", "#5"}, Case{"ChrB(-1)", "#5"},
                      Case{"LeftB(\"abc\", 2)", "a"}, Case{"LeftB(\"abc\", 4)", "ab"}, Case{"LeftB(\"abc\", 99)", "abc"},
                      Case{"LeftB(\"abc\", -1)", "#5"}, Case{"LeftB(Null, 1)", "Null"},
                      Case{"RightB(\"abc\", 2)", "c"}, Case{"RightB(\"abc\", 0)", ""}, Case{"RightB(\"abc\", -1)", "#5"},
                      Case{"MidB(\"abc\", 3)", "bc"}, Case{"MidB(\"abc\", 3, 2)", "b"}, Case{"MidB(\"abc\", 7)", ""},
                      // Bytes 2 and 3 (0 of "a", 98 of "b") make the unit &H6200.
                      Case{"AscW(MidB(\"abc\", 2, 2))", "25088"}, Case{"AscB(MidB(\"abc\", 3, 1))", "98"},
                      Case{"AscB(MidB(\"abc\", 4, 1))", "0"},
                      Case{"MidB(\"abc\", 0)", "#5"}, Case{"MidB(\"abc\", 1, -1)", "#5"}, Case{"MidB(Null, 1)", "Null"},
                      Case{"InStrB(\"abc\", \"b\")", "3"}, Case{"InStrB(4, \"abc\", \"b\")", "0"},
                      Case{"InStrB(3, \"abc\", \"b\")", "3"}, Case{"InStrB(\"ABC\", \"b\")", "0"},
                      Case{"InStrB(1, \"ABC\", \"b\", vbTextCompare)", "3"},
                      // Found across a unit's bytes: 00 41 00 00 holds 41 00 at byte 2.
                      Case{"InStrB(ChrW(&H4100) & ChrW(0), \"A\")", "2"}, Case{"InStrB(\"abc\", \"\")", "1"},
                      Case{"InStrB(7, \"abc\", \"\")", "0"}, Case{"InStrB(\"\", \"a\")", "0"},
                      Case{"InStrB(0, \"abc\", \"a\")", "#5"}, Case{"InStrB(Null, \"a\")", "Null"},
                      Case{"InStrB(\"a\", Null)", "Null"}));

// Checks that LenB, MidB and AscB agree on the same byte positions, including reads that start in
// the middle of a UTF-16 unit and yield a single byte.
TEST(ByteStrings, WalkATextByteByByte) {
  // The text has the units &H0041 and &H0100, each stored low byte first, so LenB is 4 and i = 1
  // to 4 reads 65, 0, 0, 1. Inside the function, T without parentheses is the result gathered so
  // far, not a recursive call. Each pass appends a blank, hence the one at the end of the expected
  // text.
  EXPECT_EQ(outcome(QStringLiteral("Dim s, i\ns = \"A\" & ChrW(&H100)\n"
                                   "For i = 1 To LenB(s): T = T & AscB(MidB(s, i, 1)) & \" \": Next")),
            "65 0 0 1 ");
}

// CDec, CLngLng, CLngPtr and CVErr.
INSTANTIATE_TEST_SUITE_P(
    Conversions, Builtins,
    ::testing::Values(Case{"CDec(\"2.25\")", "2.25"}, Case{"TypeName(CDec(1))", "Double"},
                      Case{"CDec(1E+30)", "#6"}, Case{"CDec(\"x\")", "#13"}, Case{"CDec(Null)", "#94"},
                      Case{"CLngLng(\"9223372036854775807\")", "9223372036854775807"},
                      Case{"CLngLng(\"-9223372036854775808\")", "-9223372036854775808"},
                      Case{"CLngLng(2.5) & CLngLng(3.5) & CLngLng(-2.5)", "24-2"},  // half to even
                      Case{"CLngLng(2147483647) + 1", "2147483648"}, Case{"CLngLng(1E+19)", "#6"},
                      Case{"CLngLng(\"x\")", "#13"}, Case{"CLngLng(Null)", "#94"}, Case{"CLngLng(True)", "-1"},
                      Case{"CLngPtr(4294967296#)", "4294967296"},
                      Case{"IsError(CVErr(2042))", "True"}, Case{"VarType(CVErr(5))", "10"},
                      Case{"TypeName(CVErr(5))", "Error"}, Case{"CStr(CVErr(2042))", "Error 2042"},
                      Case{"IsMissing(CVErr(5))", "False"}, Case{"IsError(5)", "False"}, Case{"CVErr(5) + 1", "#13"},
                      Case{"CVErr(\"x\")", "#13"}, Case{"CVErr(Null)", "#94"}));

// An error value is data, not a raised error: it must survive being returned from a function and
// stored in a Variant without ending the run.
TEST(Conversions, AnErrorValuePassesThroughAVariant) {
  // The body closes T itself and opens a second function F; the "End Function" that evalBody
  // appends then closes F. F(0) takes the Then branch and returns CVErr(2007), so v satisfies
  // IsError and CStr writes "Error 2007".
  EXPECT_EQ(outcome(QStringLiteral("Dim v: v = F(0)\nT = IsError(v) & \" \" & CStr(v)\nEnd Function\n"
                                   "Function F(x)\nIf x = 0 Then F = CVErr(2007) Else F = x")),
            "True Error 2007");
}

// The annuity functions; results rounded to 6 places. A 10000 loan over 36 months at 10% a year:
// g = (1 + 0.1/12)^36 = 1.348182, Pmt = 10000 * (0.1/12) * g / (g - 1) = 322.671872.
INSTANTIATE_TEST_SUITE_P(
    Financial, Builtins,
    ::testing::Values(Case{"Round(Pmt(0.1 / 12, 36, -10000), 6)", "322.671872"},
                      Case{"Round(Pmt(0.1 / 12, 36, -10000, 0, 1), 6)", "320.005162"},  // Pmt / (1 + rate)
                      Case{"Pmt(0, 4, 1000, 200)", "-300"}, Case{"Pmt(0.1, 0, 1000)", "#5"},
                      Case{"Round(IPmt(0.1 / 12, 1, 36, -10000), 6)", "83.333333"},  // 10000 * rate
                      Case{"Round(PPmt(0.1 / 12, 1, 36, -10000), 6)", "239.338539"},
                      Case{"Round(IPmt(0.1 / 12, 36, 36, -10000), 6)", "2.66671"},
                      Case{"IPmt(0.1 / 12, 1, 36, -10000, 0, 1)", "0"},  // the first payment is due at once
                      Case{"Round(IPmt(0.1 / 12, 2, 36, -10000, 0, 1), 6)", "80.666624"},
                      Case{"Round(PPmt(0.1 / 12, 2, 36, -10000, 0, 1) + IPmt(0.1 / 12, 2, 36, -10000, 0, 1), 6)",
                           "320.005162"},
                      Case{"IPmt(0, 3, 10, 1000)", "0"}, Case{"IPmt(0.1, 0, 36, 1000)", "#5"},
                      Case{"PPmt(0.1, 37, 36, 1000)", "#5"},
                      Case{"Round(FV(0.06 / 12, 60, -100, 0, 1), 6)", "7011.888066"},
                      Case{"Round(FV(0.06 / 12, 10, -200, -500, 1), 2)", "2581.4"}, Case{"FV(0, 10, -100, -500)", "1500"},
                      Case{"Round(PV(0.08 / 12, 240, 500), 2)", "-59777.15"}, Case{"PV(0, 10, -100, 50)", "950"},
                      Case{"Round(NPer(0.1 / 12, Pmt(0.1 / 12, 36, -10000), -10000), 9)", "36"},
                      Case{"Round(NPer(0.01, -100, 1000), 6)", "10.588644"}, Case{"NPer(0, -100, 1000, 200)", "12"},
                      Case{"NPer(0, 0, 1000)", "#5"}, Case{"NPer(0.01, -5, 1000)", "#5"},  // the interest outgrows the payment
                      Case{"Round(Rate(48, -200, 8000), 8)", "0.00770147"},
                      Case{"Round(Rate(36, Pmt(0.1 / 12, 36, -10000), -10000) * 12, 9)", "0.1"},
                      Case{"Round(Rate(10, -100, 1000), 9)", "0"}, Case{"Rate(10, 100, 100)", "#5"},
                      Case{"Rate(0, -100, 1000)", "#5"}));

// The cash-flow functions over arrays: v(0) = -70000, then 12000, 15000, 18000, 21000, 26000.
INSTANTIATE_TEST_SUITE_P(
    CashFlows, Builtins,
    ::testing::Values(Case{"Round(IRR(Array(-70000, 12000, 15000, 18000, 21000, 26000)), 8)", "0.08663095"},
                      Case{"Round(IRR(Array(-70000, 12000, 15000, 18000, 21000)), 8)", "-0.02124485"},
                      Case{"Round(IRR(Array(-70000, 22000, 25000, 28000, 31000), 0.2), 8)", "0.17743588"},
                      Case{"IRR(Array(100, 200))", "#5"},          // no payment
                      Case{"IRR(Array(-100, 300, -250))", "#5"},   // no rate makes it zero
                      Case{"IRR(5)", "#13"},
                      Case{"Round(NPV(0.1, Array(-10000, 3000, 4200, 6800)), 6)", "1188.443412"},
                      Case{"NPV(-1, Array(1, 2))", "#5"}, Case{"NPV(0.1, Array())", "#5"},
                      Case{"Round(MIRR(Array(-120000, 39000, 30000, 21000, 37000, 46000), 0.1, 0.12), 8)", "0.12609413"},
                      Case{"MIRR(Array(1, 2), 0.1, 0.1)", "#5"}));

// Depreciation of 2400 to 300 over 10 years; straight line and sum of the years' digits of
// 30000 to 7500 over 10 years (year 1: 22500 * 10 / 55).
INSTANTIATE_TEST_SUITE_P(
    Depreciation, Builtins,
    ::testing::Values(Case{"DDB(2400, 300, 10, 1)", "480"}, Case{"DDB(2400, 300, 120, 1)", "40"},
                      Case{"Round(DDB(2400, 300, 3650, 1), 6)", "1.315068"}, Case{"DDB(2400, 300, 10, 2, 1.5)", "306"},
                      Case{"Round(DDB(2400, 300, 10, 10), 6)", "22.122547"},  // capped: 2400 * 0.8^9 - 300
                      Case{"DDB(2400, 300, 2, 2, 4)", "0"},  // all of it went in the first period
                      Case{"DDB(2400, 300, 10, 11)", "#5"}, Case{"DDB(2400, 300, 0, 1)", "#5"},
                      Case{"DDB(2400, -1, 10, 1)", "#5"}, Case{"DDB(2400, 300, 10, 1, 0)", "#5"},
                      Case{"SLN(30000, 7500, 10)", "2250"}, Case{"SLN(1, 0, 0)", "#5"},
                      Case{"Round(SYD(30000, 7500, 10, 1), 6)", "4090.909091"},
                      Case{"Round(SYD(30000, 7500, 10, 10), 6)", "409.090909"}, Case{"SYD(30000, 7500, 10, 11)", "#5"},
                      Case{"SYD(30000, 7500, 10, 0)", "#5"}));

// RGB puts red in the lowest byte, green in the next and blue in the third. A part above 255 is
// cut to 255, while a negative one raises 5. QBColor takes 0 to 15, and the rows show its index as
// a sum of 1 for blue, 2 for green, 4 for red and 8 for bright: 14 = 8 + 4 + 2 gives full red and
// green, 255 + 255 * 256 = 65535.
INSTANTIATE_TEST_SUITE_P(
    Colours, Builtins,
    ::testing::Values(Case{"RGB(255, 0, 0)", "255"}, Case{"RGB(0, 255, 0)", "65280"}, Case{"RGB(0, 0, 255)", "16711680"},
                      Case{"RGB(1, 2, 3)", "197121"},      // 1 + 2 * 256 + 3 * 65536
                      Case{"RGB(300, 1, 999)", "16712191"},  // 255 + 256 + 255 * 65536
                      Case{"TypeName(RGB(1, 2, 3))", "Long"}, Case{"RGB(-1, 0, 0)", "#5"}, Case{"RGB(0, 0, -1)", "#5"},
                      Case{"RGB(Null, 0, 0)", "#94"}, Case{"QBColor(0)", "0"}, Case{"QBColor(1)", "8388608"},  // &H800000
                      Case{"QBColor(4)", "128"}, Case{"QBColor(7)", "12632256"},                              // &HC0C0C0
                      Case{"QBColor(9)", "16711680"}, Case{"QBColor(12)", "255"}, Case{"QBColor(14)", "65535"},
                      Case{"QBColor(15)", "16777215"}, Case{"QBColor(16)", "#5"}, Case{"QBColor(-1)", "#5"}));

// Weeks: 1/1/2021 is a Friday, 12/31/2024 a Tuesday, 1/1/2000 a Saturday, 3/4/2024 a Monday.
INSTANTIATE_TEST_SUITE_P(
    Weeks, Builtins,
    ::testing::Values(Case{"DatePart(\"ww\", #1/1/2021#)", "1"}, Case{"DatePart(\"ww\", #1/3/2021#)", "2"},
                      Case{"DatePart(\"ww\", #12/31/2024#)", "53"}, Case{"DatePart(\"ww\", #12/31/2000#)", "54"},
                      // The first week with four days of the year (weeks from Monday: the ISO weeks).
                      Case{"DatePart(\"ww\", #1/1/2021#, vbMonday, vbFirstFourDays)", "53"},
                      Case{"DatePart(\"ww\", #1/4/2021#, vbMonday, vbFirstFourDays)", "1"},
                      Case{"DatePart(\"ww\", #12/29/2024#, vbMonday, vbFirstFourDays)", "52"},
                      Case{"DatePart(\"ww\", #12/30/2024#, vbMonday, vbFirstFourDays)", "1"},
                      Case{"DatePart(\"ww\", #1/1/2026#, vbMonday, vbFirstFourDays)", "1"},
                      // The first full week: 2024's from Sunday begins 1/7; 2023's began 1/1/2023.
                      Case{"DatePart(\"ww\", #1/6/2024#, vbSunday, vbFirstFullWeek)", "53"},
                      Case{"DatePart(\"ww\", #1/7/2024#, vbSunday, vbFirstFullWeek)", "1"},
                      Case{"DatePart(\"ww\", #1/1/2021#, vbUseSystemDayOfWeek, vbUseSystem)", "1"},
                      Case{"DatePart(\"w\", #3/10/2024#, vbMonday)", "7"}, Case{"DatePart(\"ww\", #1/1/2021#, 8)", "#5"},
                      Case{"DatePart(\"ww\", #1/1/2021#, 1, 4)", "#5"},
                      // "ww" counts the first days of weeks after date1, up to and with date2.
                      Case{"DateDiff(\"ww\", #3/4/2024#, #3/10/2024#)", "1"},
                      Case{"DateDiff(\"ww\", #3/4/2024#, #3/10/2024#, vbMonday)", "0"},
                      Case{"DateDiff(\"ww\", #3/4/2024#, #3/11/2024#, vbMonday)", "1"},
                      Case{"DateDiff(\"ww\", #3/10/2024#, #3/16/2024#)", "0"},
                      Case{"DateDiff(\"ww\", #3/11/2024#, #3/4/2024#, vbMonday)", "-1"},
                      Case{"DateDiff(\"w\", #3/4/2024#, #3/10/2024#, vbMonday)", "0"},
                      Case{"DateDiff(\"w\", #3/4/2024#, #3/11/2024#)", "1"},
                      Case{"DateDiff(\"d\", #3/4/2024#, #3/11/2024#, vbMonday, vbFirstFullWeek)", "7"},
                      Case{"DateDiff(\"d\", #3/4/2024#, #3/11/2024#, 1, 4)", "#5"},
                      Case{"DateDiff(\"d\", #3/4/2024#, #3/11/2024#, -1)", "#5"},
                      Case{"Weekday(#3/10/2024#, vbMonday)", "7"}, Case{"Weekday(#3/10/2024#, vbUseSystemDayOfWeek)", "1"},
                      Case{"WeekdayName(1, False, vbSaturday)", "Saturday"},
                      Case{"Format(#1/1/2021#, \"ww\")", "1"},
                      Case{"Format(#1/1/2021#, \"ww\", vbMonday, vbFirstFourDays)", "53"},
                      Case{"Format(#3/5/2024#, \"w ww\", vbMonday)", "2 10"},
                      Case{"Format(#3/5/2024#, \"w\", 9)", "#5"}));

// Without an argument the function depends on the Err state of the running code, so these cases
// need statements and cannot be rows of the ErrorText table.
TEST(ErrorText, WithoutANumberIsTheTextOfTheCurrentError) {
  // On Error Resume Next lets the run go on to the assignment with error 11 still current; without
  // it the outcome would be "#11". Both spellings are read in one statement, one bare and one with
  // $ and empty parentheses, and must give the same text.
  EXPECT_EQ(outcome(QStringLiteral("On Error Resume Next\nDim x: x = 1 / 0\nT = Error & \"|\" & Error$()")),
            "Division by zero|Division by zero");
  // The standard text of the number, whatever Err.Description says.
  EXPECT_EQ(outcome(QStringLiteral("On Error Resume Next\nErr.Raise 9, , \"mine\"\nT = Error")), "Subscript out of range");
  // Err.Clear sets the number back to 0, whose text is empty, in line with the Error(0) row.
  EXPECT_EQ(outcome(QStringLiteral("On Error Resume Next\nErr.Raise 9\nErr.Clear\nT = Error")), "");
}

TEST(Beep, SoundsTheUsersBeepOncePerStatement) {
  // The counter lives outside the project and may already have moved in this process, so the test
  // compares a difference rather than a total.
  const int before = qx::ui::beepCount();
  // The value 1 shows that the run got past both statements; a run-time error in either would give
  // "#n" instead.
  EXPECT_EQ(outcome(QStringLiteral("Beep\nBeep\nT = 1")), "1");
  EXPECT_EQ(qx::ui::beepCount() - before, 2);
}

// "Error 5" at the start of a statement has the shape of a call with its argument unparenthesised,
// so it could be read as the function Error with its result thrown away. It has to be refused
// instead.
TEST(ErrorText, TheErrorStatementIsNotTakenForTheFunction) {
  Project p;
  // Neither compile() nor run() is called, so the refusal must come from reading the text in
  // addModule. outcome() would not serve here: it expects a module that reads and then runs.
  EXPECT_THROW(p.addModule(QStringLiteral("Sub S()\nError 5\nEnd Sub\n"), QStringLiteral("M")), CompileError);
}

}  // namespace

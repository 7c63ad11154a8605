// COM errors: HRESULT helpers, standard texts, raising and catching across calls, the Err record.
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/com/tests/Printers.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qx::com;

namespace {

// Checks how error numbers, HRESULTs and texts map to each other and how an error travels from
// Raise to a distant catch. Raise throws a ComError and also fills the Err() record, and attempt
// does the reverse by turning a thrown exception into that record. The record outlives a single
// test, so the tests clear it, or set a known value, before they rely on its fields.
TEST(ComError, HResultHelpers) {
  // Numbers up to 65535 go into the low half below 0x800A: 429 is 0x1AD and gives 0x800A01AD.
  // Numbers that are already HRESULTs keep their bits: vbObjectError is 0x80040000, and adding
  // 513, or 0x201, gives 0x80040201.
  const struct {
    int number;
    HRESULT hresult;
  } cases[] = {
      {5, makeHResult(0x800A0005)},
      {429, makeHResult(0x800A01AD)},
      {65535, makeHResult(0x800AFFFF)},
      {vbObjectError + 513, makeHResult(0x80040201)},
      {DISP_E_MEMBERNOTFOUND, makeHResult(0x80020003)},
      {E_FAIL, makeHResult(0x80004005)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(hresultFromNumber(c.number), c.hresult);
    EXPECT_EQ(numberFromHResult(c.hresult), c.number);
    EXPECT_EQ(ComError(c.number).hresult(), c.hresult);
    EXPECT_TRUE(failed(c.hresult));
  }
  // 0x80040000 read as a signed 32-bit number.
  EXPECT_EQ(vbObjectError, -2147221504);
  EXPECT_EQ(objectErrorBase + 1025, makeHResult(0x80040401));
  EXPECT_TRUE(succeeded(S_OK));
  EXPECT_TRUE(succeeded(S_FALSE));
}

TEST(ComError, DescriptionDefaultsToTheStandardText) {
  EXPECT_EQ(ComError(429).description(), QStringLiteral("ActiveX component can't create object"));
  EXPECT_EQ(ComError(13).description(), QStringLiteral("Type mismatch"));
  EXPECT_EQ(ComError(vbObjectError + 1).description(), QStringLiteral("Application-defined or object-defined error"));
  EXPECT_EQ(ComError(5, QStringLiteral("mine")).description(), QStringLiteral("mine"));
  EXPECT_STREQ(ComError(5, {}, QStringLiteral("Src")).what(), "5: Invalid procedure call or argument [Src]");
}

// Three levels: the innermost raises, the outermost catches.
void level3() { Err().Raise(vbObjectError + 1001, QStringLiteral("Module.level3"), QStringLiteral("It broke"), QStringLiteral("help.chm"), 42); }
void level2() { level3(); }
// The middle level handles the error the VB way: captures it, cleans up, re-raises.
void level2Reraising() {
  try {
    level3();
  } catch (const ComError& e) {
    Err().capture(e);
    // Only the number is passed; source, description and help fields come from the record that
    // capture filled, so the outer catch sees them unchanged.
    Err().Raise(Err().Number);
  }
}

class Raiser : public Object {
  Q_OBJECT
 public:
  // Puts a call by name between the raise and the catch, so the error has to cross the dispatch
  // layer with its fields intact.
  Q_INVOKABLE void Fail() { level2(); }
};

TEST(ComError, RaisedErrorSurvivesACatchTwoCallsUp) {
  const struct {
    const char* road;
    std::function<void()> f;
  } roads[] = {
      {"direct", [] { level2(); }},
      {"re-raised", [] { level2Reraising(); }},
      {"late-bound", [] { call(makePtr<Raiser>(), "fail"); }},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.road);
    // Without this, fields left by the road before could stand in for ones that this road lost.
    Err().Clear();
    try {
      r.f();
      FAIL() << "no error";
    } catch (const ComError& e) {
      EXPECT_EQ(e.number(), vbObjectError + 1001);
      EXPECT_EQ(e.source(), QStringLiteral("Module.level3"));
      EXPECT_EQ(e.description(), QStringLiteral("It broke"));
      EXPECT_EQ(e.helpFile(), QStringLiteral("help.chm"));
      EXPECT_EQ(e.helpContext(), 42);
    }
  }
}

TEST(ComError, ErrRaiseKeepsFieldsLeftOutAndClearResets) {
  Err().Clear();
  // The record converts to false while it holds no error.
  EXPECT_FALSE(Err());
  try {
    Err().Raise(5);
  } catch (const ComError& e) {
    EXPECT_EQ(e.description(), QStringLiteral("Invalid procedure call or argument"));
  }
  // The exception was caught, yet the record still holds its number until Clear.
  EXPECT_EQ(Err().Number, 5);
  Err().Clear();
  Err().Source = QStringLiteral("Kept");
  try {
    // nullopt means "left out", so the Source set above stays, while the given text replaces the
    // standard one.
    Err().Raise(vbObjectError + 7, std::nullopt, QStringLiteral("Own text"));
  } catch (const ComError& e) {
    EXPECT_EQ(e.source(), QStringLiteral("Kept"));
    EXPECT_EQ(e.description(), QStringLiteral("Own text"));
  }
  Err().Clear();
  EXPECT_EQ(Err().Number, 0);
  EXPECT_TRUE(Err().Source.isEmpty());
  EXPECT_TRUE(Err().Description.isEmpty());
}

TEST(ComError, AttemptCapturesAnyException) {
  const struct {
    const char* what;
    std::function<void()> f;
    int number;
    QString description;
  } cases[] = {
      {"com", [] { raiseError(9, {}, QStringLiteral("S")); }, 9, QStringLiteral("Subscript out of range")},
      {"std", [] { throw std::runtime_error("boom"); }, AutomationError, QStringLiteral("boom")},
      {"none", [] {}, 0, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Err().Number = 99;  // a stale error is cleared first
    // attempt answers true just when nothing was thrown. A standard exception carries no number,
    // so it is recorded as AutomationError with its what() text.
    EXPECT_EQ(attempt(c.f), c.number == 0);
    EXPECT_EQ(Err().Number, c.number);
    EXPECT_EQ(Err().Description, c.description);
  }
}

}  // namespace

#include "test_errors.moc"

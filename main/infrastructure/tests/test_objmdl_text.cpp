// Object-model error numbering and the text helpers: quoting, XML text, replacing, hex texts,
// file names from item names, class names, C texts, streams and registry values.
#include "main/infrastructure/MainStrings.h"
#include "main/tests/MainTestSupport.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/TextHelpers.h"

#include "platform/com/ComError.h"
#include "platform/win/Registry.h"

#include "platform/com/Variant.h"

#include <QTextStream>

#include <cstring>
#include <functional>
#include <memory>

using namespace qx::main;
using namespace qx::main::test;

namespace {

using ObjMdlTest = MainTest;
using TextHelpersTest = MainTest;

// Runs f and hands back a copy of the ComError it raises, so a test can check number, source and
// description together. If f returns normally the test is marked failed but goes on with an error
// numbered 0; an exception of another type is not caught here.
qx::com::ComError caught(const std::function<void()>& f) {
  try {
    f();
  } catch (const qx::com::ComError& e) {
    return e;
  }
  ADD_FAILURE() << "nothing raised";
  return qx::com::ComError(0);
}

}  // namespace

TEST(ObjectModelErrors, NumberingTable) {
  // Values from 0 to 65535 are added to 0x80040000: 1025 is 0x401 and gives 0x80040401. A foreign
  // number becomes -1, which reads as 0xFFFFFFFF in this unsigned column.
  const struct {
    qint32 number;
    quint32 raised;
  } members[] = {
      {0, 0x80040000u},
      {1025, 0x80040401u},            // QXModelerErrors value: object not found
      {8192, 0x80042000u},
      {65535, 0x8004FFFFu},
      {qint32(0x80042001u), 0x80042001u},  // already mapped: unchanged
      {qint32(0x800A0005u), 0xFFFFFFFFu},  // a platform run-time error: foreign
      {70000, 0xFFFFFFFFu},
      {-5, 0xFFFFFFFFu},
  };
  for (const auto& m : members) EXPECT_EQ(quint32(MemberErrorNumber(m.number)), m.raised) << m.number;

  // Engine codes are added to 0x80041000 with no range check, so 5 gives 0x80041005. The largest
  // positive code gives 0x100040FFF, of which the low 32 bits remain.
  const struct {
    qint32 code;
    quint32 raised;
  } engine[] = {
      {5, 0x80041005u},
      {1025, 0x80041401u},
      {-1, 0x80040FFFu},               // wraps: 0x80040000 + 4095
      {qint32(0x7FFFFFFF), 0x00040FFFu},  // wraps modulo 2^32
  };
  for (const auto& e : engine) EXPECT_EQ(quint32(ImfErrorNumber(e.code)), e.raised) << e.code;
}

TEST_F(ObjMdlTest, RaisedErrorsCarrySourceAndDescription) {
  // Zero has to be caught before the numbering, which would turn it into 0x80041000 like any other
  // code.
  EXPECT_NO_THROW(CheckImfResult(0));

  qx::com::ComError e = caught([] { CheckImfResult(5); });
  EXPECT_EQ(quint32(e.number()), 0x80041005u);
  EXPECT_EQ(e.source(), LocalString(351));
  EXPECT_EQ(e.description(), LocalString(352) + " (5)");
  // The check above reads the same string on both sides and would also pass with an empty table
  // entry; this line rules that out.
  EXPECT_FALSE(LocalString(352).isEmpty());

  e = caught([] { RaiseError(1025, "Diagram.GetProperty", "No such diagram"); });
  EXPECT_EQ(quint32(e.number()), 0x80040401u);
  EXPECT_EQ(e.source(), "Modelhall.Diagram.GetProperty");
  EXPECT_EQ(e.description(), "No such diagram");

  // A mapped number is not mapped a second time, and unlike a foreign one it keeps the caller's
  // description.
  e = caught([] { RaiseError(qint32(0x80042001u), "Symbol.Delete", "Locked"); });
  EXPECT_EQ(quint32(e.number()), 0x80042001u);
  EXPECT_EQ(e.description(), "Locked");

  // A foreign number loses the caller's description.
  e = caught([] { RaiseError(70000, "Application.Run", "lost"); });
  // 70000 lies above 65535, so the number falls to -1 and string 353 replaces the text. The source
  // still names the caller, which is the only trace of where the error arose.
  EXPECT_EQ(e.number(), -1);
  EXPECT_EQ(e.source(), "Modelhall.Application.Run");
  EXPECT_EQ(e.description(), LocalString(353));
}

TEST_F(ObjMdlTest, QuotingRuleIsReadOnceFromTheSettings) {
  // Has to be written before the first quoting call, because that call fixes the rule for the rest
  // of the program state's life.
  WriteIni("Modelhall", "RevertQuotingChange", "y");
  // Under the old rule a dot, a tab or an apostrophe brings quotes, while a leading digit does
  // not.
  const struct {
    const char* name;
    const char* quoted;
  } oldRule[] = {
      {"A.B", "\"A.B\""},
      {"\"A.B\"", "\"A.B\""},     // already in quotes
      {"a\tb", "\"a\tb\""},
      {"it's", "\"it's\""},
      {"a\"b", "a\"b"},           // a lone quote is no special character of the old rule
      {"NAME", "NAME"},
      {"9Lives", "9Lives"},
  };
  for (const auto& c : oldRule) EXPECT_EQ(QuoteNameIfNeeded(c.name), c.quoted) << c.name;

  // Read once per run: a changed setting counts only from the next run.
  WriteIni("Modelhall", "RevertQuotingChange", "N");
  EXPECT_EQ(QuoteNameIfNeeded("9Lives"), "9Lives");
  // Stands for a new run: the remembered rule is dropped, so the next call reads the "N" written
  // above.
  resetProgramState();
  EXPECT_EQ(QuoteNameIfNeeded("9Lives"), "\"9Lives\"");  // the new rule: a leading digit
  EXPECT_EQ(QuoteNameIfNeeded(""), "");                  // an empty name is not quoted
  EXPECT_EQ(QuoteNameIfNeeded("A.B"), "\"A.B\"");
}

TEST(ObjectModelText, FlagsQuotesCountsEscapesAndReplacing) {
  // The comparison is exact: no other case, no longer word and no leading blank counts as true.
  for (const char* t : {"T", "1", "-1"}) EXPECT_TRUE(IsTrueText(t)) << t;
  for (const char* t : {"t", "True", "Y", "0", "", " T"}) EXPECT_FALSE(IsTrueText(t)) << t;

  const struct {
    const char* text;
    const char* unquoted;
  } unquote[] = {{"\"\"", ""}, {"\"", "\""}, {"\"a\"", "a"}, {"\"\"a\"\"", "\"a\""}, {"a\"", "a\""}, {"", ""}};
  // One outer pair is removed, and only if the text has both ends of it. A single quote character
  // is not its own pair and stays, and a doubled pair loses just one layer.
  for (const auto& c : unquote) EXPECT_EQ(UnquoteName(c.text), c.unquoted) << c.text;

  // Hits may overlap: "aaa" holds "aa" at positions 0 and 1, so the count is 2. Case is ignored,
  // unlike in ReplaceAll below.
  const struct {
    const char* text;
    const char* find;
    qint32 count;
  } counts[] = {{"aaa", "aa", 2}, {"A.\"b.c\".D", "\"", 2}, {"XyXY", "xy", 2}, {"abc", "d", 0}, {"", "a", 0}};
  for (const auto& c : counts) EXPECT_EQ(CountTextOccurrences(c.text, c.find), c.count) << c.text;

  EXPECT_EQ(EscapeXml("a<b & \"c\""), "a&lt;b &amp; &quot;c&quot;");
  // Text that already looks escaped is escaped again, so the function must be applied once only.
  // The apostrophe is left alone, so the result does not suit an attribute value in single quotes.
  EXPECT_EQ(EscapeXml("it's > &amp;"), "it's &gt; &amp;amp;");
  EXPECT_EQ(EscapeXml("<>\"&"), "&lt;&gt;&quot;&amp;");
  EXPECT_EQ(EscapeXml("Flows Into"), "Flows Into");
  EXPECT_EQ(EscapeXml(""), "");

  // Only a line feed without a carriage return before it gains one. A lone carriage return, as at
  // the end of the fourth text, is kept as it is.
  const struct {
    const char* text;
    const char* normalised;
  } lineBreaks[] = {
      {"a\nb", "a\r\nb"},
      {"a\r\nb", "a\r\nb"},  // a pair stays a pair
      {"\n\n", "\r\n\r\n"},
      {"a\r\n\nb\r", "a\r\n\r\nb\r"},
      {"", ""},
  };
  for (const auto& c : lineBreaks) {
    EXPECT_EQ(NormaliseLineBreaks(c.text), c.normalised) << c.text;
    // A second pass must change nothing, so callers need not know whether a text was normalised
    // before.
    EXPECT_EQ(NormaliseLineBreaks(NormaliseLineBreaks(c.text)), c.normalised) << "twice: " << c.text;
  }

  const struct {
    const char* text;
    const char* find;
    const char* replacement;
    const char* result;
  } replace[] = {
      {"aXa", "a", "aa", "aaXaa"},  // the replacement is not searched again
      {"a&b&", "&", "&amp;", "a&amp;b&amp;"},
      {"AbA", "a", "x", "AbA"},     // case-sensitive
      {"abc", "", "x", "abc"},
      {"abab", "ab", "", ""},
  };
  // An empty search text returns the input unchanged instead of matching everywhere, and an empty
  // replacement deletes the hits.
  for (const auto& c : replace) EXPECT_EQ(ReplaceAll(c.text, c.find, c.replacement), c.result) << c.text;
}

TEST(TextHelpers, HexFlagsAndToolKeys) {
  // Each function swaps or adds only the prefix. The digits are not checked, so an empty text
  // gives a bare prefix, and a prefix already in the wanted style keeps its case, as "&hFF" and
  // "0XFF" show.
  const struct {
    const char* text;
    const char* vb;
    const char* c;
  } hex[] = {
      {"0XFF", "&HFF", "0XFF"}, {"FF", "&HFF", "0xFF"}, {"&hFF", "&hFF", "0xFF"},
      {"", "&H", "0x"},         {"0", "&H0", "0x0"},
  };
  for (const auto& h : hex) {
    EXPECT_EQ(HexCToVB(h.text), h.vb) << h.text;
    EXPECT_EQ(HexVBToC(h.text), h.c) << h.text;
  }

  // Text is true only when it spells the word, so "1" is false while the number 1 is true. Any
  // number other than zero counts, fractions and negatives included.
  const struct {
    QVariant value;
    bool result;
  } truth[] = {{"TRUE", true}, {"true", true}, {"1", false}, {"yes", false}, {1, true}, {-1, true}, {0, false},
               {2.5, true},    {true, true},   {QVariant(), false}};
  for (const auto& t : truth) EXPECT_EQ(IsTrueValue(t.value), t.result) << t.value.toString().toStdString();
  // Null is not the same as the empty variant in the table: the empty one is false, Null raises.
  EXPECT_THROW(IsTrueValue(qx::com::null()), qx::com::ComError);

  EXPECT_EQ(GetExtensionToolKey("{2F5DB7D1-F14A-11D1-B9BA-006008183E0D}", 3),
            "EXT_{2F5DB7D1-F14A-11D1-B9BA-006008183E0D}_3");
}

TEST(TextHelpers, SanitisedFileNamesKeepNoSeparatorOrReservedCharacter) {
  // A reserved character becomes the prefix followed by that character's own number: the backslash
  // gives 0, the slash 1, the colon 2, up to 10 for the line feed. So "\r\n" turns into "_9_10".
  // The prefix itself is not escaped when it occurs in the name.
  const struct {
    const char* name;
    const char* prefix;
    const char* result;
  } cases[] = {
      {"a?b", "_", "a_4b"},
      {"A/B:C", "_", "A_1B_2C"},
      {"line\r\nbreak", "_", "line_9_10break"},
      {"..\\..\\etc/passwd", "_", ".._0.._0etc_1passwd"},  // no path is left
      {"..", "_", ".."},                                      // a name, not a folder step
      {"*\"<>|", "_", "_3_5_6_7_8"},
      {"Order Flow", "_", "Order Flow"},
      {"", "_", ""},
      {"a_b", "_", "a_b"},
      {"a/b", "#", "a#1b"},
      {"a/b", "/", ""},  // a prefix with one of the characters is refused
  };
  for (const auto& c : cases) {
    // Needs a variable of its own, since the function writes the result back into its argument.
    // For a refused prefix that argument ends up empty too.
    QString name = c.name;
    EXPECT_EQ(SanitiseFileName(name, c.prefix), c.result) << c.name;
    EXPECT_EQ(name, c.result) << "the caller's variable holds the result";
  }
}

TEST_F(TextHelpersTest, ClassNamesFromTheStringTable) {
  // The index is the type number. Types 0 and 4 lie just outside the valid range 1 to 3 and have
  // no name.
  const char* names[] = {"", "Diagram", "Symbol", "Definition", ""};
  for (qint32 type = 0; type <= 4; ++type) EXPECT_EQ(MajorTypeName(type), names[type]) << type;
  EXPECT_EQ(MajorTypeFromName("Symbol"), 2);
  EXPECT_EQ(MajorTypeFromName("Definition"), 3);
  EXPECT_EQ(MajorTypeFromName("diagram"), 0);
  // An empty name must not be matched with a type that has none; 0 is the answer for whatever is
  // not found.
  EXPECT_EQ(MajorTypeFromName(""), 0);
}

TEST(TextHelpers, CTextsAndStreams) {
  EXPECT_EQ(StringFromCStringPtr(nullptr), "");
  EXPECT_EQ(StringFromCStringPtr(""), "");
  // The literal is split because the hex escape would otherwise take the following "e" as one more
  // digit.
  EXPECT_EQ(StringFromCStringPtr("Gr\xc3\xbc\xc3\x9f" "e"), QString::fromUtf8("Grüße"));
  // The length is passed explicitly; without it the text would already end at the NUL and there
  // would be nothing to trim.
  EXPECT_EQ(TrimAtNull(QString::fromUtf8("ab\0cd", 5)), "ab");
  EXPECT_EQ(TrimAtNull("abc"), "abc");

  char buffer[8];
  // Filled with a visible character, so that the string comparison below also proves that a NUL
  // was written.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(StringToAnsiBytes("abc", buffer, sizeof buffer), 3);
  EXPECT_STREQ(buffer, "abc");
  // Too long: cut at a character boundary, the NUL always fits.
  EXPECT_EQ(StringToAnsiBytes(QString::fromUtf8("abcdeüx"), buffer, 7), 5);
  // Size 7 leaves six bytes beside the NUL. The first five letters take five, and the next
  // character needs two, so it is left out whole, with all that follows it.
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_EQ(StringToAnsiBytes("abc", nullptr, 8), 0);

  QString sourceText = QString(25000, u'a') + "\nend";
  QTextStream source(&sourceText);
  // Moves the source forward, to show that copying starts at its current position and not at the
  // beginning.
  source.read(2);
  QString targetText = "<";
  QTextStream target(&targetText);
  CopyStreamText(&source, &target);
  target.flush();
  EXPECT_EQ(targetText, "<" + sourceText.mid(2));
  // A missing stream on either side means nothing to do; these calls only have to return.
  CopyStreamText(nullptr, &target);
  CopyStreamText(&source, nullptr);
}

TEST(TextHelpers, TextFromAFilledBufferStopsAtItsSizeItsNulAndWholeCharacters) {
  struct BufferCase {
    QByteArray bytes;  // the whole buffer, allocated with exactly this size
    QString text;
  };
  const QList<BufferCase> cases = {
      {QByteArray("ab\0cd", 5), "ab"},
      {QByteArray("abcd"), "abcd"},                                  // no NUL: the whole buffer
      {QByteArray("ab\xC3\xBC"), QString::fromUtf8("ab\xC3\xBC")},  // ends on a whole character
      {QByteArray("abc\xC3"), "abc"},                                // a two-byte character cut off
      {QByteArray("a\xE2\x82"), "a"},                               // a three-byte one
      {QByteArray("\xF0\x9F\x98"), ""},                            // a four-byte one
      {QByteArray("\0abc", 4), ""},
  };
  for (const BufferCase& c : cases) {
    // A buffer of exactly its size, so that a read past it is caught by the sanitizer build.
    const auto buffer = std::make_unique<char[]>(size_t(c.bytes.size()));
    // Copies size() bytes, which leaves out the NUL that QByteArray keeps behind its data, so the
    // buffer really has no terminator of its own.
    std::memcpy(buffer.get(), c.bytes.constData(), size_t(c.bytes.size()));
    EXPECT_EQ(StringFromAnsiBytes(buffer.get(), c.bytes.size()), c.text) << c.bytes.toHex().constData();
  }
  EXPECT_EQ(StringFromAnsiBytes(nullptr, 8), QString());
  EXPECT_EQ(StringFromAnsiBytes("abc", 0), QString());
}

TEST(TextHelpers, RegistryValuesByType) {
  using namespace qx::win;
  HKEY key = 0;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\QxTest\\Values", &key), ERROR_SUCCESS);
  RegSetValueEx(key, "Text", REG_SZ, regStringData("C:\\Program Files"));
  // Six bytes with a NUL inside: the stored size says more, but the text read back ends at the
  // first NUL.
  RegSetValueEx(key, "Cut", REG_SZ, QByteArray("ab\0cd\0", 6));
  // Read back as a signed 32-bit value, so 0xFFFFFFFE comes out as -2.
  RegSetValueEx(key, "Number", REG_DWORD, regDwordData(0xFFFFFFFEu));
  RegSetValueEx(key, "Expand", REG_EXPAND_SZ, regStringData("%TEMP%"));
  RegSetValueEx(key, "Multi", REG_MULTI_SZ, QByteArray("a\0b\0\0", 5));
  RegSetValueEx(key, "Binary", REG_BINARY, QByteArray("\x01\x02", 2));
  RegCloseKey(key);

  const QString path = "Software\\QxTest\\Values";
  // Only REG_SZ and REG_DWORD give their value. Other types, a missing value and a missing key all
  // give an empty string, so a caller cannot tell them apart.
  const struct {
    const char* key;
    const char* value;
    QVariant result;
  } cases[] = {
      {"Software\\QxTest\\Values", "Text", QString("C:\\Program Files")},
      {"Software\\QxTest\\Values", "Cut", QString("ab")},
      {"Software\\QxTest\\Values", "Number", qint32(-2)},
      {"Software\\QxTest\\Values", "Expand", QString()},
      {"Software\\QxTest\\Values", "Multi", QString()},
      {"Software\\QxTest\\Values", "Binary", QString()},
      {"Software\\QxTest\\Values", "Missing", QString()},
      {"Software\\QxTest\\NoKey", "Text", QString()},
  };
  for (const auto& c : cases) {
    const QVariant v = QueryRegistryValue(HKEY_CURRENT_USER, c.key, c.value);
    // The type is compared on its own because QVariant finds equal numbers of different integer
    // types equal.
    EXPECT_EQ(v.typeId(), c.result.typeId()) << c.value;
    EXPECT_EQ(v, c.result) << c.value;
  }
}

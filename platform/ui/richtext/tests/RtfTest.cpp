// The RTF reader and writer: documents written and read back, files in the shape other
// programs write, and malformed input that must end with the text read so far.
#include "platform/ui/richtext/Rtf.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

// GoogleTest finds PrintTo by argument-dependent lookup, so this one stands in the global
// namespace with QString and the next one in the namespace of Run.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace qx::ui::rtf {
inline void PrintTo(const Run& r, std::ostream* os) {
  *os << "{\"" << r.text.toStdString() << "\" b" << r.format.bold << " i" << r.format.italic << " u"
      << r.format.underline << " font '" << r.format.font.toStdString() << "' fs" << r.format.halfPoints << " c"
      << r.format.colour << "}";
}
}  // namespace qx::ui::rtf

using namespace qx::ui::rtf;

namespace {

// The defaults describe text no control word has touched: no font name, size 0, colour -1 for
// automatic. Colours hold red in the low byte, so 0x0000FF is red and green 128 alone is 0x008000.
Format fmt(bool b = false, bool i = false, bool u = false, QString font = {}, int half = 0, qint32 colour = -1) {
  Format f;
  f.bold = b;
  f.italic = i;
  f.underline = u;
  f.font = std::move(font);
  f.halfPoints = half;
  f.colour = colour;
  return f;
}

// Builds the expected runs with the library's own append, so their boundaries are the ones append
// makes, also where a test passes neighbours of equal format.
Runs runsOf(std::initializer_list<std::pair<QString, Format>> parts) {
  Runs out;
  for (const auto& [text, f] : parts) append(out, text, f);
  return out;
}

TEST(Rtf, WrittenDocumentsReadBackTheSame) {
  const QString nonAscii = QStringLiteral("Café € 日本 \U0001F600 ñ");
  const struct {
    const char* what;
    Runs runs;
  } cases[] = {
      {"plain", runsOf({{"just text", fmt()}})},
      {"bold italic underline",
       runsOf({{"a ", fmt()}, {"bold", fmt(true)}, {" it", fmt(false, true)}, {"under", fmt(false, false, true)},
               {"all", fmt(true, true, true)}})},
      {"colours", runsOf({{"red", fmt(false, false, false, {}, 0, 0x0000FF)},
                          {"blue", fmt(false, false, false, {}, 0, 0xFF0000)},
                          {"auto", fmt()},
                          {"red again", fmt(true, false, false, {}, 0, 0x0000FF)}})},
      {"sizes and fonts", runsOf({{"small", fmt(false, false, false, "DejaVu Sans", 16)},
                                  {"big", fmt(false, false, false, "DejaVu Serif", 48)},
                                  {"odd half", fmt(false, false, false, "Ünïcode Font", 21)},
                                  {"default", fmt()}})},
      {"paragraphs tabs lines", runsOf({{"one\ttwo\nsecond\xE2\x80\xA8same para\n\nafter empty", fmt()}})},
      {"non-ASCII", runsOf({{nonAscii, fmt(true)}})},
      {"RTF's own characters", runsOf({{"back\\slash {braces} ;semi", fmt()}})},
      {"formats over breaks", runsOf({{"bold\nline", fmt(true)}, {"\n", fmt()}, {"plain", fmt()}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray rtf = write(c.runs);
    // The cast matters where char is signed: byte 0xE9 would compare as -23 and pass. The ASSERT
    // leaves the whole test, while the EXPECTs below let the remaining cases run.
    for (char ch : rtf) ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << "writes ASCII only";
    EXPECT_TRUE(looksLikeRtf(rtf));
    EXPECT_EQ(read(rtf), c.runs) << rtf.toStdString();
  }
}

TEST(Rtf, FilesAsOtherProgramsWriteThem) {
  const QByteArray wordPad =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}"
      "{\\f1\\fswiss\\fprq2\\fcharset0 Arial;}}\r\n"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
      "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
      "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 Caf\\'e9 \\b bold\\b0  \\cf1 red\\cf0  \\u8364?\\par\r\n"
      "{\\pict\\wmetafile8\\picw100\\pich100 0100090000036e0000000000450000\r\n0000000400}\\par\r\n"
      "\\i\\f1 italic\\i0\\par\r\n}\r\n";
  const Runs wp = read(wordPad);
  EXPECT_EQ(plainText(wp), QStringLiteral("Café bold red €\n\nitalic\n"));
  // \fs counts half points, so 22 is 11 point. Entry 0 of the colour table is empty, so \cf0
  // compares as colour -1. The last paragraph end is upright because \i0 stands before its \par.
  const Format base = fmt(false, false, false, "Calibri", 22);
  Format bold = base, red = base, italic = base;
  bold.bold = true;
  red.colour = 0x0000FF;
  italic.italic = true;
  italic.font = QStringLiteral("Arial");
  EXPECT_EQ(wp, runsOf({{"Café ", base}, {"bold", bold}, {" ", base}, {"red", red}, {" €\n\n", base},
                        {"italic", italic}, {"\n", fmt(false, false, false, "Arial", 22)}}));

  struct Case {
    const char* what;
    QByteArray rtf;
    QString text;
  };
  const Case cases[] = {
      {"two fallback bytes", "{\\rtf1\\uc2 a\\u26085\\'93\\'fab}", QStringLiteral("a日b")},
      {"fallback braces end skipping", "{\\rtf1 a{\\u8364}b}", QStringLiteral("a€b")},
      {"negative code", "{\\rtf1 \\u-3913?}", QStringLiteral("\uF0B7")},
      {"surrogate pair", "{\\rtf1 \\u-10179?\\u-8704?}", QStringLiteral("\U0001F600")},
      {"Cyrillic code page", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}", QStringLiteral("При")},
      {"default code page", "{\\rtf1 \\'80\\'93\\'e9}", QStringLiteral("€“é")},
      {"binary picture data", "{\\rtf1 a{\\pict\\bin4 }}{x}b}", QStringLiteral("ab")},
      {"ignorable destination", "{\\rtf1 a{\\*\\unknown {nested} text}b}", QStringLiteral("ab")},
      {"header and object", "{\\rtf1 {\\header head}{\\object {\\objdata 0102}}body}", QStringLiteral("body")},
      {"field result kept", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}", QStringLiteral("link")},
      {"escaped symbols", "{\\rtf1 \\{a\\}\\\\\\~b\\tab c\\line d}", QStringLiteral("{a}\\\u00A0b\tc\u2028d")},
      {"named characters", "{\\rtf1 \\lquote x\\rquote \\emdash}", QStringLiteral("‘x’—")},
      {"line breaks in source ignored", "{\\rtf1 a\r\nb\n}", QStringLiteral("ab")},
      {"escaped line break is a paragraph", "{\\rtf1 a\\\nb}", QStringLiteral("a\nb")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(plainText(read(c.rtf)), c.text);
  }
}

TEST(Rtf, FormatsFollowGroupsAndPlain) {
  // Closing the inner group drops \i and \cf1 but leaves the outer \b, so c is only bold, until
  // \plain clears that. With \cf9 read as automatic, f and g have equal formats and come back as
  // one run.
  const Runs r = read("{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}\\b a{\\i\\cf1 b}c\\plain d\\ul e\\ulnone f\\cf9 g}");
  EXPECT_EQ(r, runsOf({{"a", fmt(true)},
                       {"b", fmt(true, true, false, {}, 0, 0x008000)},
                       {"c", fmt(true)},
                       {"d", fmt()},
                       {"e", fmt(false, false, true)},
                       {"fg", fmt()}}));  // a colour the table lacks is automatic
}

TEST(Rtf, MalformedInputEndsWithTheTextReadSoFar) {
  // x sits in the innermost group and y after those groups have closed, so braces must be matched
  // at this depth to find both. A reader that called itself for each group would need 100,000
  // nested calls.
  QByteArray deep = "{\\rtf1 ";
  deep += QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "y}";
  QByteArray deepUnclosed = "{\\rtf1 a" + QByteArray(100000, '{') + "\\b z";
  QByteArray longWord = "{\\rtf1 \\" + QByteArray(100000, 'a') + " text}";
  QByteArray manyDigits = "{\\rtf1 \\fs" + QByteArray(100000, '9') + " big}";
  struct Case {
    const char* what;
    QByteArray rtf;
    QString text;
  };
  const Case cases[] = {
      {"too many closing braces", "{\\rtf1 abc}}}} def", QStringLiteral("abc def")},
      {"no closing brace", "{\\rtf1 {\\b abc", QStringLiteral("abc")},
      {"100,000 nested groups", deep, QStringLiteral("xy")},
      {"100,000 open groups", deepUnclosed, QStringLiteral("az")},
      {"\\bin past the end", "{\\rtf1 a{\\pict\\bin999999999999 zz", QStringLiteral("a")},
      {"negative \\bin", "{\\rtf1 a\\bin-5 b}", QStringLiteral("ab")},
      {"cut escape", "{\\rtf1 ab\\'e", QStringLiteral("ab")},
      {"escape of no hex", "{\\rtf1 ab\\'zz c}", QStringLiteral("abzz c")},
      {"backslash at the end", "{\\rtf1 abc\\", QStringLiteral("abc")},
      {"long control word", longWord, QStringLiteral("text")},
      {"endless number", manyDigits, QStringLiteral("big")},
      {"code point out of range", "{\\rtf1 \\u99999999?ok}", QStringLiteral("ok")},
      {"huge fallback count", "{\\rtf1 \\uc999999 \\u8364 abcdefghijkl}", QStringLiteral("€ijkl")},
      {"font table never closed", "{\\rtf1{\\fonttbl{\\f0 Arial", QString()},
      {"colour index beyond", "{\\rtf1\\cf2147483647 a\\cf-3 b}", QStringLiteral("ab")},
      {"no RTF at all", "plain words", QStringLiteral("plain words")},
      {"NUL bytes", QByteArray("{\\rtf1 a\0b}", 11), QStringLiteral("ab")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(plainText(read(c.rtf)), c.text);
  }
  const Runs big = read(manyDigits);
  // Fatal, since big[0] must not be read from an empty list. The digits fit no built-in integer
  // type, yet the size has to end at the limit.
  ASSERT_EQ(big.size(), 1);
  EXPECT_EQ(big[0].format.halfPoints, ReadLimits{}.maxHalfPoints);
}

TEST(Rtf, BinaryGarbageReadsWithoutFault) {
  QRandomGenerator random(4711);  // fixed: the same bytes every run
  for (int round = 0; round < 50; ++round) {
    QByteArray data = "{\\rtf1 ";
    for (int i = 0; i < 20000; ++i) {
      // Mostly the bytes RTF gives meaning to, so the reader's paths are all taken.
      static const char meaningful[] = "{}\\'*0123456789abfiu- ;\r\n";
      const quint32 r = random.generate();
      // The lowest bit picks the source, about half and half; higher bits pick the position or the
      // byte. sizeof counts the string's closing NUL, which the - 1 leaves out.
      data += (r & 1) ? meaningful[(r >> 1) % (sizeof meaningful - 1)] : char(r >> 8);
    }
    const Runs runs = read(data);
    // What was read writes and reads back the same.
    EXPECT_EQ(read(write(runs)), runs) << round;
  }
}

}  // namespace

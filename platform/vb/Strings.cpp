/*
 * Provides VB's string functions on QString. Positions are counted from 1 and 0 means not found,
 * so the functions shift by one when calling Qt. Arguments outside the accepted range raise VB
 * error 5 before the text is touched. Asc and Chr share one Windows-1252 table and undo each
 * other, while case mapping goes through mapCase to keep lengths unchanged.
 */
#include "platform/vb/Strings.h"

#include "platform/vb/VbError.h"

#include <QCollator>
#include <QLocale>

namespace qx::vb {

namespace {

// A compare value other than vbTextCompare means an exact comparison.
Qt::CaseSensitivity sensitivity(CompareMethod compare) {
  return compare == vbTextCompare ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

void requireNonNegative(int value) {
  if (value < 0) raiseVbError(5);
}

// Windows-1252 characters 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// Counts UTF-16 units, so a character outside the basic plane counts as 2.
int Len(const QString& text) { return int(text.size()); }

QString Left(const QString& text, int length) {
  requireNonNegative(length);
  return text.left(length);
}

QString Right(const QString& text, int length) {
  requireNonNegative(length);
  return text.right(length);
}

QString Mid(const QString& text, int start) {
  if (start < 1) raiseVbError(5);
  return start > text.size() ? QString() : text.mid(start - 1);
}

QString Mid(const QString& text, int start, int length) {
  if (start < 1) raiseVbError(5);
  // Checked here because QString::mid takes a length of -1 to mean the rest of the text.
  requireNonNegative(length);
  return start > text.size() ? QString() : text.mid(start - 1, length);
}

int InStr(const QString& text, const QString& find, CompareMethod compare) {
  return InStr(1, text, find, compare);
}

int InStr(int start, const QString& text, const QString& find, CompareMethod compare) {
  if (start < 1) raiseVbError(5);
  // Comes before the empty-find test, so searching an empty text gives 0 even for an empty find.
  if (start > text.size()) return 0;
  if (find.isEmpty()) return start;
  // indexOf gives -1 for no match, which the added 1 turns into 0.
  return int(text.indexOf(find, start - 1, sensitivity(compare))) + 1;
}

// start is the last position the match may occupy, not where it may begin.
int InStrRev(const QString& text, const QString& find, int start, CompareMethod compare) {
  if (start == 0 || start < -1) raiseVbError(5);
  if (start == -1) start = int(text.size());
  if (start > text.size()) return 0;
  if (find.isEmpty()) return start;
  // Zero-based index of a match that ends exactly at start. For "bc" in "abcabc" with start 5 it
  // is 3, so the match ending at 6 is passed over and the result is 2.
  const qsizetype from = start - find.size();
  // lastIndexOf would count a negative index from the end of the text, so a find that can't fit is
  // answered here.
  if (from < 0) return 0;
  return int(text.lastIndexOf(find, from, sensitivity(compare))) + 1;
}

QString Replace(const QString& text, const QString& find, const QString& replacement, int start,
                int count, CompareMethod compare) {
  if (start < 1 || count < -1) raiseVbError(5);
  if (start > text.size()) return QString();
  // Text before start is left out of the result: replacing b by x in "abcabc" from 3 gives "caxc".
  const QString rest = text.mid(start - 1);
  if (find.isEmpty() || count == 0) return rest;
  QString out;
  qsizetype pos = 0;
  for (int done = 0; count == -1 || done < count; ++done) {
    const qsizetype hit = rest.indexOf(find, pos, sensitivity(compare));
    if (hit < 0) break;
    out += QStringView(rest).mid(pos, hit - pos);
    out += replacement;
    // The search resumes after the match in the source text, so a replacement containing the find
    // text isn't replaced again.
    pos = hit + find.size();
  }
  out += QStringView(rest).mid(pos);
  return out;
}

QStringList Split(const QString& text, const QString& delimiter, int limit, CompareMethod compare) {
  if (limit < -1) raiseVbError(5);
  // Empty text gives an empty list, not a list with one empty string.
  if (text.isEmpty() || limit == 0) return {};
  if (delimiter.isEmpty()) return {text};
  QStringList parts;
  qsizetype pos = 0;
  // Stops one short of limit because the remainder becomes the last part: "a,b,c" with limit 2
  // gives "a" and "b,c".
  while (limit == -1 || parts.size() < limit - 1) {
    const qsizetype hit = text.indexOf(delimiter, pos, sensitivity(compare));
    if (hit < 0) break;
    parts << text.mid(pos, hit - pos);
    pos = hit + delimiter.size();
  }
  parts << text.mid(pos);
  return parts;
}

QString Join(const QStringList& parts, const QString& delimiter) { return parts.join(delimiter); }

// Strips spaces only; tabs and line breaks stay.
QString LTrim(const QString& text) {
  qsizetype b = 0;
  while (b < text.size() && text[b] == u' ') ++b;
  return text.mid(b);
}

QString RTrim(const QString& text) {
  qsizetype e = text.size();
  while (e > 0 && text[e - 1] == u' ') --e;
  return text.left(e);
}

QString Trim(const QString& text) { return LTrim(RTrim(text)); }
namespace {

// One-to-one case mapping per character, so that lengths and positions stay as they were
// ("ß" keeps its one character in UCase, where QString::toUpper would write "SS").
template <typename Map>
QString mapCase(const QString& text, Map map) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text[i].unicode();
    // A surrogate pair must be mapped as one character, since its halves have no case of their
    // own. An unpaired half takes the other branch.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      const char32_t mapped = map(QChar::surrogateToUcs4(text[i], text[i + 1]));
      out += QChar(QChar::highSurrogate(mapped));
      out += QChar(QChar::lowSurrogate(mapped));
      ++i;
    } else {
      out += QChar(char16_t(map(c)));
    }
  }
  return out;
}

}  // namespace

QString LCase(const QString& text) { return mapCase(text, [](char32_t c) { return QChar::toLower(c); }); }
QString UCase(const QString& text) { return mapCase(text, [](char32_t c) { return QChar::toUpper(c); }); }

int StrComp(const QString& text1, const QString& text2, CompareMethod compare) {
  int c = 0;
  if (compare == vbTextCompare) {
    // Text order is the locale's collation ignoring case, as Option Compare Text sorts.
    thread_local const QCollator collator = [] {
      // Built once per thread on its first text comparison, so threads don't share a collator.
      QCollator made{QLocale(QLocale::English, QLocale::UnitedStates)};
      made.setCaseSensitivity(Qt::CaseInsensitive);
      return made;
    }();
    c = collator.compare(text1, text2);
  } else {
    // Orders by character code, so "B" sorts before "a".
    c = text1.compare(text2, Qt::CaseSensitive);
  }
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Repeats the first character of the given text and ignores the rest.
QString String(int count, const QString& character) {
  requireNonNegative(count);
  if (character.isEmpty()) raiseVbError(5);
  return QString(count, character[0]);
}

QString String(int count, int characterCode) {
  if (characterCode < 0) raiseVbError(5);
  // The remainder keeps the code within what Chr accepts: 321 gives 65, the letter A. Code 0
  // yields a one-character text, so it passes the empty check.
  return String(count, Chr(characterCode % 256));
}

QString Space(int count) {
  requireNonNegative(count);
  return QString(count, u' ');
}

int Asc(const QString& text) {
  if (text.isEmpty()) raiseVbError(5);
  const char16_t c = text[0].unicode();
  // Windows-1252 and Unicode agree in these ranges. The remaining characters are looked up in the
  // table, where the euro sign is entry 0 and gives 128.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == c) return 0x80 + i;
  // Stands for a character that the code page doesn't have.
  return '?';
}

int AscW(const QString& text) {
  if (text.isEmpty()) raiseVbError(5);
  // Codes above 32767 come out negative: U+FFFD gives -3. ChrW accepts both forms, so -3 and 65533
  // produce the same character.
  return qint16(text[0].unicode());
}

QString Chr(int code) {
  if (code < 0 || code > 255) raiseVbError(5);
  // Codes 128 to 159 go through the table; the others equal their Unicode value.
  return QString(QChar(code >= 0x80 && code < 0xA0 ? kCp1252High[code - 0x80] : char16_t(code)));
}

QString ChrW(int code) {
  if (code < -32768 || code > 65535) raiseVbError(5);
  return QString(QChar(char16_t(quint16(code))));
}

// Text without a NUL comes back whole, and a NUL in first position gives an empty text.
QString CutAtNul(const QString& text) {
  const qsizetype nul = text.indexOf(QChar(0));
  return nul < 0 ? text : text.left(nul);
}

}  // namespace qx::vb

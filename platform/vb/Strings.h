#pragma once
// VB's string functions over QString (UTF-16, so VB's lengths and positions carry over).
// Positions are 1-based as in VB; "text compare" ignores letter case (and orders by the
// locale's collation in StrComp). Bad arguments
// (a start below 1, a negative length or count) raise error 5.
#include <QString>
#include <QStringList>

namespace qx::vb {

// VB's compare modes: code-unit order, or ignoring letter case.
enum CompareMethod { vbBinaryCompare = 0, vbTextCompare = 1 };

int Len(const QString& text);
QString Left(const QString& text, int length);
QString Right(const QString& text, int length);
// The characters from `start` on (all of them, or at most `length`); "" past the end.
QString Mid(const QString& text, int start);
QString Mid(const QString& text, int start, int length);

// Position of `find` in `text` from `start` on, 0 when absent; an empty `find` gives `start`
// (0 when `start` is past the end).
int InStr(const QString& text, const QString& find, CompareMethod compare = vbBinaryCompare);
int InStr(int start, const QString& text, const QString& find, CompareMethod compare = vbBinaryCompare);
// Position of the last `find` that ends at or before `start` (-1: the end of the text).
int InStrRev(const QString& text, const QString& find, int start = -1,
             CompareMethod compare = vbBinaryCompare);

// Replaces up to `count` (-1: all) occurrences of `find`; the result starts at `start`, the
// text before it is dropped (Replace("abcabc", "a", "x", 3) = "cxbc").
QString Replace(const QString& text, const QString& find, const QString& replacement, int start = 1,
                int count = -1, CompareMethod compare = vbBinaryCompare);

// The parts between delimiters, numbered from 0; at most `limit` parts (-1: all), the last
// holding the rest of the text. An empty text gives no parts; an empty delimiter one part.
QStringList Split(const QString& text, const QString& delimiter = QStringLiteral(" "), int limit = -1,
                  CompareMethod compare = vbBinaryCompare);
QString Join(const QStringList& parts, const QString& delimiter = QStringLiteral(" "));

// Spaces only (not tabs or line ends) are removed.
QString Trim(const QString& text);
QString LTrim(const QString& text);
QString RTrim(const QString& text);
// Letter case, one character for one (UCase("straße") = "STRAßE").
QString LCase(const QString& text);
QString UCase(const QString& text);

// -1, 0 or 1: text1 sorts before, equal to, or after text2: by UTF-16 code units, or (text
// compare) by the US English collation ignoring case ("À" before "B"), as the layer's locale.
int StrComp(const QString& text1, const QString& text2, CompareMethod compare = vbBinaryCompare);

// String$(count, character): `count` times the first character of `character` (or the
// character of that code, 0..255 as Chr).
QString String(int count, const QString& character);
QString String(int count, int characterCode);
QString Space(int count);

// Character codes. Asc and Chr use the US English code page (Windows-1252): Chr(128) = "€",
// and a character outside that code page has the code of "?" (63). AscW and ChrW use UTF-16
// code units; AscW is a 16-bit Integer, so units from &H8000 are negative.
int Asc(const QString& text);
int AscW(const QString& text);
QString Chr(int code);
QString ChrW(int code);

// The text before the first NUL, or the whole text when it has none: how a fixed-size buffer
// that an API filled is read back.
QString CutAtNul(const QString& text);

}  // namespace qx::vb

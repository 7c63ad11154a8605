#pragma once
// The tokens of a module's text: names (with their type suffix), numbers, strings, #date#
// literals, operators, line ends (":" counts as one) and the end. Line continuations
// (" _" at a line's end) and comments are dropped. Errors are CompileErrors.
#include <QChar>
#include <QString>
#include <QVariant>

#include <vector>

namespace qx::vba {

// Whether text is the ASCII word or operator w, case and all. The parser and binder ask it
// many times per token with short literals: inline, without Qt's out-of-line comparison and
// the literal's strlen.
inline bool equalsAscii(QStringView text, const char* w) {
  const qsizetype n = text.size();
  const char16_t* c = text.utf16();
  for (qsizetype k = 0; k < n; ++k)
    if (!w[k] || c[k] != char16_t(uchar(w[k]))) return false;
  return !w[n];
}

// Whether text is the ASCII word w in any case (as Qt's case-insensitive comparison tells, which
// takes a name with other characters: those may fold to ASCII letters).
bool isWordNoCase(QStringView text, const char* w);

// The construct outside the language (Declare, GoSub, ...) a name is, in any case, or null.
const char* unsupportedWord(QStringView name);

struct Token {
  enum Kind : quint8 { Name, Number, String, Date, Op, LineEnd, End };
  Kind kind = End;
  bool spaceBefore = false;  // white space (or a line start) right before the token
  bool reserved = false;  // a name that cannot name a variable or procedure (As, End, ...)
  bool unsupported = false;  // a name that is a construct outside the language (unsupportedWord)
  QChar suffix;    // a name's type suffix: % & $ # ! @ (or null)
  int line = 0;
  int column = 0;
  QString text;    // the name (without suffix), the operator, or the source text
  QVariant value;  // numbers, strings and dates

  // A name equal to word (ASCII letters), any case. The parser asks each name for many words:
  // most differ in the first letter, tested here without a call.
  bool is(const char* word) const {
    if (kind != Name || text.isEmpty()) return false;
    const char16_t first = text.front().unicode();
    if (first < 0x80 && (first | 0x20) != (char16_t(uchar(word[0])) | 0x20)) return false;
    return isWord(word);
  }
  // is() after the first letter's test.
  bool isWord(const char* word) const {
    return kind == Name && suffix.isNull() && !text.isEmpty() && isWordNoCase(text, word);
  }
  bool isOp(const char* op) const { return kind == Op && equalsAscii(text, op); }
};

// Splits text into tokens; the last is End. firstLine numbers the first line of text.
std::vector<Token> tokenize(const QString& text, const QString& module, int firstLine = 1);
// The same into `out` (emptied first; a buffer kept between calls keeps its memory).
void tokenize(const QString& text, const QString& module, std::vector<Token>& out, int firstLine = 1);

}  // namespace qx::vba

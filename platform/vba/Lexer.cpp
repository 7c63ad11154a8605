/*
 * Splits macro source text into tokens in one left-to-right pass, and builds the messages of the
 * compile and run-time errors. tokenize() sets up a Lexer over the caller's text. Its run() looks
 * at the character under a shared cursor and picks a reader, which fills the token already placed
 * at the list's end and moves the cursor past it. Line number and line start move along with the
 * cursor, so tokens and errors carry source positions. Input that cannot be read ends the pass
 * with a CompileError.
 */
#include "platform/vba/Lexer.h"

#include "platform/vb/Conversions.h"
#include "platform/vba/Errors.h"
#include "platform/vba/Runtime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <unordered_map>

namespace qx::vba {

bool isWordNoCase(QStringView text, const char* word) {
  // The parser asks each name for many words (all ASCII letters): compare ASCII with a case fold
  // of its own, and leave names with other characters (which may fold to ASCII) to Qt.
  const char16_t* c = text.utf16();
  const qsizetype n = text.size();
  qsizetype k = 0;
  for (; k < n && word[k]; ++k) {
    const char16_t u = c[k];
    if (u >= 0x80) return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    // Setting bit 0x20 lower-cases an ASCII letter ("D", 0x44, becomes 0x64). It would also equate
    // "[" with "{", so word must consist of letters.
    if ((u | 0x20) != (char16_t(uchar(word[k])) | 0x20)) return false;
  }
  return k == n && !word[k];
}

const char* unsupportedWord(QStringView name) {
  static const char* const words[] = {"Declare", "Implements", "GoSub", "DefBool", "DefByte", "DefInt",
                                      "DefLng", "DefLngLng", "DefLngPtr", "DefCur", "DefSng", "DefDbl", "DefDec",
                                      "DefDate", "DefStr", "DefObj", "DefVar", "LSet", "RSet", "GetObject",
                                      "Shell", "SendKeys", "AddressOf", "Return", "Get", "Put", "Seek", "Lock",
                                      "Unlock", "Width"};
  for (const char* w : words)
    if (isWordNoCase(name, w)) return w;
  return nullptr;
}

namespace {

// Words that cannot name a variable or procedure.
bool isReserved(const QString& w) {
  // In strcmp order (binary search).
  static const char* const words[] = {
      "and", "as", "byref", "byval", "call", "case", "const", "declare", "dim", "do", "each", "else", "elseif",
      "empty", "end", "enum", "eqv", "erase", "exit", "false", "for", "function", "get", "global", "gosub",
      "goto", "if", "imp", "in", "is", "let", "like", "loop", "me", "mod", "new", "next", "not", "nothing",
      "null", "on", "optional", "or", "paramarray", "preserve", "private", "property", "public", "redim",
      "resume", "select", "set", "static", "step", "stop", "sub", "then", "to", "true", "type", "typeof",
      "until", "wend", "while", "with", "withevents", "xor"};
  // Every name is checked: fold ASCII names without allocating; others go through toLower.
  char lower[12];
  const qsizetype n = w.size();
  // One element stays free for the terminating zero, so names of up to 11 characters are folded
  // here; the longest words in the table have 10.
  bool ascii = n < qsizetype(sizeof lower);
  for (qsizetype k = 0; ascii && k < n; ++k) {
    const char16_t c = w.at(k).unicode();
    if (c >= 0x80) ascii = false;
    else lower[k] = char(c >= u'A' && c <= u'Z' ? c + 0x20 : c);
  }
  if (ascii) {
    lower[n] = 0;
    return std::binary_search(std::begin(words), std::end(words), static_cast<const char*>(lower),
                              [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
  }
  if (n >= qsizetype(sizeof lower) && std::all_of(w.cbegin(), w.cend(), [](QChar c) { return c.unicode() < 0x80; }))
    return false;  // longer than any word
  const QString folded = w.toLower();
  for (const char* r : words)
    if (folded == QLatin1String(r)) return true;
  return false;
}

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The smallest integer type of a literal: Integer, Long, else Double.
QVariant integerLiteral(double v) {
  // 32767 becomes a qint16, 32768 a qint32 and 2147483648 a double. A minus sign is a token of its
  // own, so "-32768" in the source arrives here as 32768 and gets a qint32.
  if (v >= -32768 && v <= 32767) return QVariant::fromValue<qint16>(qint16(v));
  if (v >= -2147483648.0 && v <= 2147483647.0) return QVariant(qint32(v));
  return QVariant(v);
}

// Keeps references to the text, the module name and the output list, and its name cache views the
// text, so these must outlive it unchanged. Readers get their token by reference and must not
// append to tokens: growth would leave that reference dangling.
class Lexer {
 public:
  Lexer(const QString& text, const QString& module, int firstLine, std::vector<Token>& out)
      : s(text), module(module), line(firstLine), tokens(out) {}

  void run() {
    tokens.clear();
    // Dense code holds up to one token per two or three characters: reserving that much spares
    // the vector's growth copying every token into fresh memory.
    tokens.reserve(size_t(s.size() / 2) + 16);
    // The start of the text counts as white space, so a leading ".5" is read as a number.
    bool space = true;
    while (i < s.size()) {
      const QChar c = s[i];
      if (c == u' ' || c == u'\t' || c == QChar(0xA0)) {
        ++i;
        space = true;
        continue;
      }
      // "_" can also start a name. It joins lines only after white space and with nothing but
      // blanks up to the line end; otherwise it falls through to the name branch.
      if (c == u'_' && space && continuation()) continue;
      if (c == u'\r' || c == u'\n') {
        if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
        ++i;
        // Pushed before line and lineStart move on, so the token carries the number of the line it
        // ends.
        push(Token::LineEnd, QStringLiteral("\n"), space);
        ++line;
        lineStart = i;
        space = true;
        continue;
      }
      if (c == u'\'') {
        skipComment();
        continue;
      }
      const int col = i - lineStart + 1;
      // Made in place at the list's end (a token moved there cost a copy and two destructors).
      Token& t = tokens.emplace_back();
      t.line = line;
      t.column = col;
      t.spaceBefore = space;
      if (isNameStart(c)) {
        const int start = i;
        while (i < s.size() && isNameChar(s[i])) ++i;
        t.kind = Token::Name;
        const Name& n = name(start, i - start);
        t.text = n.text;
        t.reserved = n.reserved;
        t.unsupported = n.unsupported;
        // The count leaves out the token just added, so the test looks at what stands before
        // "Rem". After pop_back() t refers to nothing, hence the jump to the next round.
        if (t.is("Rem") && atStatementStart(tokens.size() - 1)) {
          tokens.pop_back();
          skipComment();
          continue;
        }
        if (i < s.size()) {
          const QChar x = s[i];
          const QChar next = i + 1 < s.size() ? s[i + 1] : QChar();
          if (x == u'%' || x == u'$' || x == u'#' || x == u'!' || x == u'@') {
            // "a!b" is a bang member access, not a suffix.
            if (!(x == u'!' && isNameStart(next))) t.suffix = s[i++];
          } else if (x == u'&' && !isNameChar(next) && next != u'&' && next != u'"' && next != u'(') {
            // "x& " and "x&)" take the sign as a suffix, while "x&y" and "x&(y)" leave it for op()
            // as an operator.
            t.suffix = s[i++];
          }
        }
      } else if (c.isDigit() || (c == u'.' && i + 1 < s.size() && s[i + 1].isDigit() && space)) {
        number(t);
      } else if (c == u'&' && i + 1 < s.size() && (s[i + 1] == u'H' || s[i + 1] == u'h' || s[i + 1] == u'O' ||
                                                    s[i + 1] == u'o') &&
                 i + 2 < s.size() && s[i + 2].isLetterOrNumber()) {
        radix(t);
      } else if (c == u'"') {
        string(t);
      } else if (c == u'#' && dateLiteral(t)) {
      } else {
        op(t);
      }
      space = false;
    }
    // Ends the last statement even if the text has no final line break. An empty text gives just
    // these two tokens.
    push(Token::LineEnd, QStringLiteral("\n"), true);
    push(Token::End, QString(), true);
  }

 private:
  [[noreturn]] void fail(const QString& message, int col = 0) const {
    throw CompileError(message, module, line, col ? col : i - lineStart + 1);
  }

  void push(Token::Kind kind, const QString& text, bool space) {
    Token& t = tokens.emplace_back();
    t.kind = kind;
    t.text = text;
    t.line = line;
    t.column = i - lineStart + 1;
    t.spaceBefore = space;
  }

  // A name's text, shared by all its occurrences in the module (one allocation per name), and
  // whether it is a reserved word (asked once per name, not at each occurrence).
  struct Name {
    QString text;
    bool reserved = false;
    bool unsupported = false;
  };
  // Lookup is by exact spelling, so "Foo" and "foo" have separate entries and each keeps its own
  // case. The returned reference stays valid while the map grows, because unordered_map does not
  // move its elements.
  const Name& name(int start, int length) {
    const QStringView view = QStringView(s).mid(start, length);
    auto it = names.find(view);
    if (it == names.end()) {
      Name n{view.toString()};
      n.reserved = isReserved(n.text);
      n.unsupported = unsupportedWord(n.text) != nullptr;
      it = names.emplace(view, std::move(n)).first;
    }
    return it->second;
  }

  // Whether the first `count` tokens end at a statement's start.
  bool atStatementStart(size_t count) const {
    if (count == 0) return true;
    const Token& last = tokens[count - 1];
    return last.kind == Token::LineEnd || (last.kind == Token::Op && equalsAscii(last.text, ":"));
  }

  // " _" followed by the line end: the statement goes on on the next line.
  bool continuation() {
    // j scans ahead and i moves only once the line end is certain, so a false result leaves the
    // cursor on the "_". The end of the text passes for a line end too.
    int j = i + 1;
    while (j < s.size() && (s[j] == u' ' || s[j] == u'\t')) ++j;
    if (j < s.size() && s[j] != u'\r' && s[j] != u'\n') return false;
    if (j < s.size() && s[j] == u'\r') ++j;
    if (j < s.size() && s[j] == u'\n') ++j;
    i = j;
    ++line;
    lineStart = i;
    return true;
  }

  // Stops on the line break without consuming it, so run() still emits the LineEnd that closes a
  // statement before the comment.
  void skipComment() {
    // A comment ends at the line end, unless that line ends in " _".
    while (i < s.size() && s[i] != u'\r' && s[i] != u'\n') {
      if (s[i] == u'_' && i > 0 && (s[i - 1] == u' ' || s[i - 1] == u'\t')) {
        const int keep = i;
        if (continuation()) continue;
        i = keep;
      }
      ++i;
    }
  }

  void number(Token& t) {
    const int start = i;
    bool real = false;
    while (i < s.size() && s[i].isDigit()) ++i;
    if (i < s.size() && s[i] == u'.' && (i + 1 >= s.size() || !isNameStart(s[i + 1]))) {
      real = true;
      ++i;
      while (i < s.size() && s[i].isDigit()) ++i;
    }
    if (i < s.size() && (s[i] == u'E' || s[i] == u'e' || s[i] == u'D' || s[i] == u'd')) {
      // Looks ahead before taking the letter: "2E3" is one number, but "2Ex" is the number 2
      // followed by the name "Ex".
      int j = i + 1;
      if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) ++j;
      if (j < s.size() && s[j].isDigit()) {
        real = true;
        i = j;
        while (i < s.size() && s[i].isDigit()) ++i;
      }
    }
    // A whole number of up to 15 ASCII digits (most literals): exact as a double, read in place.
    const bool plain = !real && i - start <= 15 &&
                       std::all_of(s.cbegin() + start, s.cbegin() + i, [](QChar c) { return c >= u'0' && c <= u'9'; });
    double v = 0;
    if (plain) {
      for (int k = start; k < i; ++k) v = v * 10 + (s[k].unicode() - u'0');
    } else {
      QString text = s.mid(start, i - start);
      text.replace(u'D', u'E').replace(u'd', u'e');
      bool ok = false;
      v = text.toDouble(&ok);
      if (!ok || !std::isfinite(v)) fail(QStringLiteral("Invalid number"), start - lineStart + 1);
    }
    t.kind = Token::Number;
    t.text = s.mid(start, i - start);
    QChar suffix;
    // The sign is a suffix only if no name character follows, so "5&x" keeps "&" as an operator.
    // The token's text leaves the suffix out.
    if (i < s.size() && QStringLiteral("%&!#@").contains(s[i]) && (i + 1 >= s.size() || !isNameChar(s[i + 1])))
      suffix = s[i++];
    t.value = typed(v, real, suffix, start);
  }

  // A suffix fixes the type and the value must fit it: "40000%" and "1.5%" both raise Overflow at
  // the number's first column. Without one the value decides: "40000" is a qint32, while "1.0"
  // stays a double because it was written with a dot.
  QVariant typed(double v, bool real, QChar suffix, int start) const {
    auto overflow = [&] { throw CompileError(QStringLiteral("Overflow"), module, line, start - lineStart + 1); };
    if (suffix == u'%') {
      if (v < -32768 || v > 32767 || v != std::floor(v)) overflow();
      return QVariant::fromValue<qint16>(qint16(v));
    }
    if (suffix == u'&') {
      if (v < -2147483648.0 || v > 2147483647.0 || v != std::floor(v)) overflow();
      return QVariant(qint32(v));
    }
    if (suffix == u'!') return QVariant(float(v));
    if (suffix == u'#' || suffix == u'@' || real) return QVariant(v);
    return integerLiteral(v);
  }

  void radix(Token& t) {
    const int start = i;
    const bool hex = s[i + 1] == u'H' || s[i + 1] == u'h';
    i += 2;
    const int digitsStart = i;
    while (i < s.size() && (hex ? isxdigit(s[i].toLatin1()) : (s[i] >= u'0' && s[i] <= u'7'))) ++i;
    const QString digits = s.mid(digitsStart, i - digitsStart);
    // Eight hexadecimal digits are exactly 32 bits, but eleven octal digits are 33, so
    // "&O77777777777" passes here and is caught by the range test below.
    if (digits.isEmpty() || digits.size() > (hex ? 8 : 11)) fail(QStringLiteral("Invalid number"), start - lineStart + 1);
    bool ok = false;
    const qulonglong u = digits.toULongLong(&ok, hex ? 16 : 8);
    if (!ok || u > 0xFFFFFFFFull) fail(QStringLiteral("Overflow"), start - lineStart + 1);
    bool longSuffix = false;
    if (i < s.size() && s[i] == u'&') {
      longSuffix = true;
      ++i;
    }
    t.kind = Token::Number;
    t.text = s.mid(start, i - start);
    // Values of up to 16 bits are taken as a bit pattern: "&HFFFF" is -1, "&HFFFF&" is 65535 and
    // "&H10000" is 65536. "&HFFFFFFFF" is -1 again, as a qint32.
    if (!longSuffix && u <= 0xFFFF) t.value = QVariant::fromValue<qint16>(qint16(quint16(u)));
    else t.value = QVariant(qint32(quint32(u)));
  }

  void string(Token& t) {
    const int start = i++;
    QString out;
    for (;;) {
      if (i >= s.size() || s[i] == u'\r' || s[i] == u'\n') fail(QStringLiteral("Expected: \""), start - lineStart + 1);
      if (s[i] == u'"') {
        // A doubled quote stands for one: the source "a""b" has the value a"b, while the token's
        // text keeps the source form.
        if (i + 1 < s.size() && s[i + 1] == u'"') {
          out += u'"';
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      out += s[i++];
    }
    t.kind = Token::String;
    t.text = s.mid(start, i - start);
    t.value = out;
  }

  // #3/5/2024#, #2024-03-05 14:05#: a date when the text between the signs reads as one.
  bool dateLiteral(Token& t) {
    // i moves only on success, so after false run() can read the "#" as an operator. The closing
    // sign must come on the same line and within 40 characters.
    int j = i + 1;
    while (j < s.size() && s[j] != u'#' && s[j] != u'\r' && s[j] != u'\n' && j - i < 40) ++j;
    if (j >= s.size() || s[j] != u'#') return false;
    const QString inner = s.mid(i + 1, j - i - 1).trimmed();
    if (inner.isEmpty() || !inner[0].isDigit()) return false;
    if (!qx::vb::IsDate(inner)) return false;
    t.kind = Token::Date;
    t.text = s.mid(i, j - i + 1);
    t.value = qx::vb::CDate(inner);
    i = j + 1;
    return true;
  }

  void op(Token& t) {
    // "=<", "=>" and "><" read as "<=", ">=" and "<>".
    static const char* const two[] = {"<>", "<=", ">=", "=<", "=>", "><"};
    static const QString twoText[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                      QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>")};
    t.kind = Token::Op;
    // Pairs are tried before single characters, or "<=" would be split in two. The signs must
    // touch: "< =" gives two tokens.
    for (int k = 0; k < 6; ++k)
      if (i + 1 < s.size() && s[i] == QLatin1Char(two[k][0]) && s[i + 1] == QLatin1Char(two[k][1])) {
        t.text = twoText[k];
        i += 2;
        return;
      }
    const QChar c = s[i];
    // One shared text per operator character: no allocation per token.
    static const QString ones[] = {
        QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/"), QStringLiteral("\\"),
        QStringLiteral("^"), QStringLiteral("&"), QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
        QStringLiteral("("), QStringLiteral(")"), QStringLiteral(","), QStringLiteral("."), QStringLiteral(":"),
        QStringLiteral(";"), QStringLiteral("#"), QStringLiteral("!")};
    const QString* one = nullptr;
    for (const QString& o : ones)
      if (o.at(0) == c) one = &o;
    if (!one) fail(QStringLiteral("Invalid character"));
    t.text = *one;
    ++i;
    // For a reader of the tokens the colon ends a statement like a line break, but its text stays
    // ":" and line does not advance.
    if (c == u':') t.kind = Token::LineEnd;
  }

  const QString& s;
  const QString& module;
  int i = 0;
  int line;
  int lineStart = 0;
  std::vector<Token>& tokens;
  // Names are short and looked up at every occurrence: NameHash is far cheaper than Qt's.
  std::unordered_map<QStringView, Name, NameHash> names;  // views into s
};

}  // namespace

std::vector<Token> tokenize(const QString& text, const QString& module, int firstLine) {
  std::vector<Token> out;
  Lexer(text, module, firstLine, out).run();
  return out;
}

// If a CompileError is thrown, out keeps the tokens made up to that point.
void tokenize(const QString& text, const QString& module, std::vector<Token>& out, int firstLine) {
  Lexer(text, module, firstLine, out).run();
}

CompileError::CompileError(QString message, QString module, int line, int column)
    : m_message(std::move(message)), m_module(std::move(module)), m_line(line), m_column(column) {
  m_what = QStringLiteral("%1, line %2: %3").arg(m_module).arg(m_line).arg(m_message).toUtf8();
}

ScriptError::ScriptError(const qx::com::ComError& error, QString module, QString procedure, int line)
    : ComError(error), m_module(std::move(module)), m_procedure(std::move(procedure)), m_line(line) {
  m_whatAt = QStringLiteral("%1.%2, line %3: %4")
                 .arg(m_module, m_procedure)
                 .arg(m_line)
                 .arg(QString::fromUtf8(ComError::what()))
                 .toUtf8();
}

}  // namespace qx::vba

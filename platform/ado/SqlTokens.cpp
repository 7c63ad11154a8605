/*
 * Splits an SQL text into tokens in one pass from left to right and gives small helpers for
 * walking the list. Each branch of the scan consumes at least one character and pushes the exact
 * slice it consumed, so nothing is dropped or normalised. The solid-token searches step over space
 * and comments, and the token they land on can then be tested as a word or a character.
 */
#include "platform/ado/SqlTokens.h"

namespace qx::ado {

QList<SqlToken> tokenizeSql(const QString& s, bool brackets) {
  QList<SqlToken> out;
  const qsizetype n = s.size();
  qsizetype i = 0;
  // Digits count as well, so a number is a Word, and 1.5 comes out as Word, Other, Word.
  auto isWordChar = [](QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#') ||
           c == QLatin1Char('@');
  };
  while (i < n) {
    const QChar c = s[i];
    const qsizetype start = i;
    if (c.isSpace()) {
      while (i < n && s[i].isSpace()) ++i;
      out.push_back({SqlTok::Space, s.mid(start, i - start)});
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || (brackets && c == QLatin1Char('['))) {
      const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
      ++i;
      while (i < n) {
        // A doubled closing character stands for itself and stays inside, so 'it''s' is one token.
        // An unclosed literal runs to the end of the text.
        if (s[i] == close) {
          if (i + 1 < n && s[i + 1] == close) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      out.push_back({c == QLatin1Char('\'') ? SqlTok::String : c == QLatin1Char('"') ? SqlTok::Quoted : SqlTok::Bracket,
                     s.mid(start, i - start)});
    } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
      while (i < n && s[i] != QLatin1Char('\n')) ++i;
      out.push_back({SqlTok::Comment, s.mid(start, i - start)});
    } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
      const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
      i = end < 0 ? n : end + 2;
      out.push_back({SqlTok::Comment, s.mid(start, i - start)});
    } else if (isWordChar(c)) {
      while (i < n && isWordChar(s[i])) ++i;
      out.push_back({SqlTok::Word, s.mid(start, i - start)});
    } else {
      ++i;
      out.push_back({SqlTok::Other, QString(c)});
    }
  }
  return out;
}

bool isSqlWord(const SqlToken& t, const char* word) {
  return t.kind == SqlTok::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}
bool isSqlChar(const SqlToken& t, char c) { return t.kind == SqlTok::Other && t.text.size() == 1 && t.text[0] == QLatin1Char(c); }

// An index at or past the end gives -1, so i + 1 may be passed after the last token.
qsizetype nextSolidToken(const QList<SqlToken>& t, qsizetype i) {
  for (; i < t.size(); ++i)
    if (t[i].solid()) return i;
  return -1;
}
qsizetype prevSolidToken(const QList<SqlToken>& t, qsizetype i) {
  for (; i >= 0; --i)
    if (t[i].solid()) return i;
  return -1;
}

}  // namespace qx::ado

#pragma once
// The tokens of an SQL text, as the statement mappers read it: words, string literals, quoted
// names ("name", and [name] when brackets count), comments, runs of space and single
// characters. Joining the texts of the tokens gives the text back unchanged.
#include <QList>
#include <QString>

namespace qx::ado {

enum class SqlTok { Space, Word, String, Quoted, Bracket, Comment, Other };

struct SqlToken {
  SqlTok kind;
  QString text;
  // Neither space nor comment.
  bool solid() const { return kind != SqlTok::Space && kind != SqlTok::Comment; }
};

// brackets: "[name]" is a quoted name (SQL Server); otherwise "[" is a plain character (the
// array syntax of PostgreSQL).
QList<SqlToken> tokenizeSql(const QString& s, bool brackets = true);
// A word of that text, in any case.
bool isSqlWord(const SqlToken& t, const char* word);
// The single character c (not inside a literal, name or comment).
bool isSqlChar(const SqlToken& t, char c);
// Index of the next solid token at or after i (the previous at or before i), or -1.
qsizetype nextSolidToken(const QList<SqlToken>& t, qsizetype i);
qsizetype prevSolidToken(const QList<SqlToken>& t, qsizetype i);

}  // namespace qx::ado

#include "main/commands/SearchWhereText.h"

namespace qx::main {
namespace {

bool isSpaceOrTab(QChar c) { return c == u' ' || c == u'\t'; }

// Spaces only: a tab inside the condition is part of it.
QString trimSpaces(const QString& text) {
  qsizetype first = 0, last = text.size();
  while (first < last && text.at(first) == u' ') ++first;
  while (last > first && text.at(last - 1) == u' ') --last;
  return text.mid(first, last - first);
}

}  // namespace

QString BuildWhereText(const QString& script) {
  static const QString keyword = QStringLiteral("WHERE");
  static const QString lineBreak = QStringLiteral("\r\n");
  QString summary;
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = script.indexOf(keyword, from, Qt::CaseSensitive);
    if (at < 0) break;
    // A keyword at the very start of the query counts as one at the start of a line.
    const bool delimitedBefore = at == 0 || isSpaceOrTab(script.at(at - 1)) || script.at(at - 1) == u'\r' ||
                                 script.at(at - 1) == u'\n';
    const qsizetype after = at + keyword.size();
    const bool delimitedAfter = after < script.size() && isSpaceOrTab(script.at(after));
    if (!delimitedBefore || !delimitedAfter) break;
    from = after;
    if (!summary.isEmpty()) summary += QStringLiteral(", ");
    const qsizetype end = script.indexOf(lineBreak, after);
    if (end >= 0) summary += trimSpaces(script.mid(after, end - after));
  }
  return summary;
}

}  // namespace qx::main

#include "main/commands/SearchWhereText.h"

namespace qx::main {

QString BuildWhereText(const QString& script) {
  QString text = script;
  // A carriage return and line feed pair is one line break.
  text.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
  for (const QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(u'\t')}) text.replace(c, QStringLiteral(", "));
  return text;
}

}  // namespace qx::main

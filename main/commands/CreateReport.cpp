/*
 * Assembles the search script from small pieces, in a fixed order: settings, tabular block, SELECT
 * line, class clause, name clause, closing brace. Some pieces append to the script they are given;
 * others return a clause, and BuildAdvancedSearchReport adds the line ends and leaves out a clause
 * that came back empty.
 */
#include "main/commands/CreateReport.h"

#include "main/infrastructure/MainStrings.h"

#include "platform/com/ComError.h"

namespace qx::main {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QChar kTab = u'\t';
const QChar kQuote = u'"';

// The class list of a scope's class clause ("" for none).
QString classListOf(qint32 scope) {
  // Scopes 4 and 5 share a class list, as do 2 and 6; 5 and 6 differ by the extra Current clause
  // added in BuildAdvancedSearchReport.
  switch (scope) {
    case 1: return QStringLiteral("Diagram, Symbol");
    case 2: return QStringLiteral("Definition");
    case 3: return QStringLiteral("Diagram");
    case 4: return QStringLiteral("Symbol");
    case 5: return QStringLiteral("Symbol");
    case 6: return QStringLiteral("Definition");
    default: return {};
  }
}

}  // namespace

QString AppendReportSettings() {
  return QStringLiteral("SETTING { DECIMALSEPARATOR ") + kQuote + u'.' + kQuote + QStringLiteral(" }") + kCrLf +
         QStringLiteral("SETTING { LISTSEPARATOR ") + kQuote + u',' + kQuote + QStringLiteral(" }") + kCrLf +
         QStringLiteral("SETTING { MEASUREMENT English }") + kCrLf + QStringLiteral("SETTING { IGNORECASE }") + kCrLf;
}

// Assigns rather than appends, so it must run first: earlier text in the script is lost. The last
// setting has no line end; the caller adds it.
void StartReportScript(QString& script) { script = AppendReportSettings() + QStringLiteral("SETTING { REPORTFORMAT 4 }"); }

void AppendTabular(QString& script) { script += kTab + QStringLiteral("TABULAR 1"); }

void OpenReportBlock(QString& script) { script += kCrLf + kTab + QStringLiteral("{ "); }

// One column {"Type", "Kind"} gives SELECT "Type" LEGEND "Kind", with the trailing comma and space
// cut off. Without columns only the bare keyword is left, and the result is empty.
QString AppendSelectColumns(const ReportColumns& columns) {
  QString line = QStringLiteral("SELECT ");
  for (const auto& column : columns)
    line += kQuote + column[0] + kQuote + QStringLiteral(" LEGEND ") + kQuote + column[1] + kQuote + QStringLiteral(", ");
  if (line.endsWith(QStringLiteral(", "))) line.chop(2);
  return line == QStringLiteral("SELECT ") ? QString() : line;
}

QString AppendWhereClass(const QString& classList) { return QStringLiteral("WHERE CLASS = ") + classList + u' '; }

// Empty text gives no clause, so names are not restricted; "abc" gives WHERE "Name" like "*abc*".
QString AppendWhereNameLike(const QString& text) {
  if (text.isEmpty()) return {};
  return QStringLiteral("WHERE ") + kQuote + QStringLiteral("Name") + kQuote + QStringLiteral(" like ") + kQuote + u'*' +
         text + u'*' + kQuote;
}

void CloseReportBlock(QString& script) { script += kTab + QStringLiteral("} "); }

QString BuildAdvancedSearchReport(qint32 scope, const QString& text) {
  try {
    QString script;
    StartReportScript(script);
    script += kCrLf;
    AppendTabular(script);
    OpenReportBlock(script);

    static const char* const names[] = {"Name", "Identity", "Audit", "Update Date", "Type", "Class"};
    // Paired with names by position: a new column needs an entry in both arrays and a higher loop
    // bound.
    static const qint32 captions[] = {45639, 45640, 45641, 45642, 45643, 56378};
    ReportColumns columns;
    for (int row = 0; row < 6; ++row) columns.append({QString::fromLatin1(names[row]), LocalString(captions[row])});
    const QString select = AppendSelectColumns(columns);
    if (!select.isEmpty()) script += kCrLf + select + u' ' + kCrLf;

    const QString classList = classListOf(scope);
    if (!classList.isEmpty()) {
      QString clause = AppendWhereClass(classList);
      if (scope == 5 || scope == 6) clause += kCrLf + QStringLiteral("WHERE Current = T") + u' ';
      script += clause + kCrLf;
    }

    // A quote inside the text would end the quoted pattern early, so quotes are dropped: a"b
    // searches for *ab*. Text made only of quotes becomes empty and adds no name clause.
    QString unquoted = text;
    unquoted.remove(kQuote);
    const QString nameClause = AppendWhereNameLike(unquoted);
    if (!nameClause.isEmpty()) script += nameClause + u' ' + kCrLf;

    CloseReportBlock(script);
    return script;
  } catch (const qx::com::ComError&) {
    // A failing step means no script: the search then runs nothing.
    return {};
  }
}

}  // namespace qx::main

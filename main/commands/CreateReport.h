#pragma once
// The report-language script of a scoped name search: a tabular report of the items of the
// open encyclopedia whose name contains a text, restricted to the classes of a search scope.
// The text of the script is fixed to the character: the search runs it through the services
// engine's report interpreter.
#include <QList>
#include <QString>

#include <array>

namespace qx::main {

// A column of the report: its name and its caption (LEGEND).
using ReportColumns = QList<std::array<QString, 2>>;

// The whole script for a scope (0 to 6; any other value: no class clause) and a search text;
// "" when a step failed.
QString BuildAdvancedSearchReport(qint32 scope, const QString& text);

// The pieces of the script.
void StartReportScript(QString& script);
QString AppendReportSettings();
void AppendTabular(QString& script);
void OpenReportBlock(QString& script);
QString AppendSelectColumns(const ReportColumns& columns);
QString AppendWhereClass(const QString& classList);
QString AppendWhereNameLike(const QString& text);
void CloseReportBlock(QString& script);

}  // namespace qx::main

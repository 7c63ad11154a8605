#pragma once
// Named reports: report definitions kept in the encyclopedia (each Complex Report definition
// whose "Query" property holds one) and in report files (a folder "Reports" beside the
// encyclopedia's file holds them, "*.qxr"; a caller may name a file of its own). A definition
// is XML:
//
//   <QXReportDefinitions>
//     <QXReportDefinition Name="..." Description="..." OrderBy="Type, Name">
//       <Query>TABULAR 1 { SELECT "Type", "Name", "Description" WHERE CLASS = Definition }</Query>
//       <SubReport Walk="Symbols|Relations"><Query>...</Query> (sub-reports) </SubReport>
//     </QXReportDefinition>
//   </QXReportDefinitions>
//
// The queries are scripts of the report-language subset (ReportScript.h): they choose items by
// class, type, name and property values, which the store reads with bound parameters. In the
// encyclopedia the name is the definition's own and the description, when the element has
// none, its "Description" property.
#include "platform/engine/services/ReportScript.h"

#include <QList>
#include <QString>

namespace qx::engine {

class Encyclopedia;

struct NamedReport {
  QString name, description;
  QString source;  // "Encyclopedia", or the path of the file that holds it
  ReportQuery query;
};

// The definitions of a document (a QXReportDefinitions element, or one QXReportDefinition);
// false with the reason for a document that is not one.
bool parseReportDefinitions(const QString& xml, QList<NamedReport>* reports, QString* error);

// The reports of a file, or with no file those of the encyclopedia and then of its reports
// folder (a name the encyclopedia has hides a file's report of the same name, ignoring case).
// IME_FILENOTFOUND for a file that is not there or no regular file, IME_FILETOOLARGE for one
// larger than kMaxReportFileBytes, IME_INVALIDREPORT for one that holds no definitions (with
// the reason, naming the file, in *why); the encyclopedia's or folder's definitions that do
// not parse or cannot be read are left out.
inline constexpr qint64 kMaxReportFileBytes = 4 * 1024 * 1024;
qint32 listNamedReports(Encyclopedia& ency, const QString& reportFile, QList<NamedReport>* reports, QString* why = nullptr);
// The report of that name (ignoring case) among those; IME_NOSUCHREPORT when none has it.
qint32 findNamedReport(Encyclopedia& ency, const QString& reportFile, const QString& name, NamedReport* report);
// Runs a report with what the engine's state gives it: the current diagram, and as the
// selected items the definitions the current diagram's selected symbols depict (a symbol that
// depicts none stands for itself). The codes of runReportQuery (and its sink).
qint32 runNamedReport(Encyclopedia& ency, const NamedReport& report, const QString& defines, QString* document,
                      const ReportSink& sink = {});
// <QXReportList><QXReport Name Description Source/>...</QXReportList>
QString reportListDocument(const QList<NamedReport>& reports);
// The folder of report files beside the encyclopedia's file ("" for a server encyclopedia).
QString reportsFolder(const Encyclopedia& ency);

// Makes the named reports of the open encyclopedia the engine menus' report source: the
// Reports popup lists them, and a report run from it is shown in a report window of the shell
// (ShowReportWindow(caption, document)); one that lists nothing, or fails, says so on the
// status line.
void installReportsMenu();
// Runs the named report of the open encyclopedia and shows it in a report window of the shell,
// or says on the status line why it cannot (the Reports popup's run). IME_NOPERMISSION without
// an encyclopedia, else IME_OK.
qint32 showNamedReport(const QString& name);

}  // namespace qx::engine

// The services engine: reports and searches over the open encyclopedia (the report-language
// subset of ReportScript.h), the named reports of the encyclopedia and of report files
// (NamedReports.h), and the report editor.
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/engine/services/NamedReports.h"
#include "platform/engine/services/ReportScript.h"
#include "platform/engine/services/ServicesSupport.h"

#include "platform/engine/imf/EngineDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>


namespace qx::engine {

using namespace services;

namespace {

// The stored id of the diagram in the current diagram window (0: none).
qint32 currentDiagramId() {
  OpenDiagram* open = state().diagram(state().currentDiagram());
  return open ? open->document.ddId() : 0;
}

qint32 runScript(QString& ret, const QString& script, const QString& defines) {
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  QString document;
  const qint32 rc = runReportScript(*e, script, defines, currentDiagramId(), &document);
  if (rc == 0) ret = document;
  return rc;
}

}  // namespace

qint32 ServicesEngine::impl_ExecuteSimpleSearch(QString& out, const QString& text, qint16 classFilter) {
  out.clear();
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  return runSimpleSearch(*e, text, classFilter, &out);
}

qint32 ServicesEngine::impl_ExecuteReportStringEx(QString& ret, const QString& script, const QString& defines,
                                                   const QString& styleSheet) {
  ret.clear();
  if (!styleSheet.isEmpty()) return IME_INVALIDREPORT;  // no style sheets in this engine
  return runScript(ret, script, defines);
}

qint32 ServicesEngine::impl_ExecuteReportStringEx2(QString& ret, const QString& script, const QString& defines,
                                                    const QString& styleSheet) {
  return impl_ExecuteReportStringEx(ret, script, defines, styleSheet);
}

qint32 ServicesEngine::impl_ExecuteReportString(QString& ret, const QString& script) {
  return runScript(ret, script, QString());
}

// Runs a named report into the output file (the report document; a style sheet is not
// applied by this engine, and the document is the same processed or not).
qint32 ServicesEngine::impl_ExecuteReport(const QString& outFile, const QString& reportFile, const QString& reportName,
                                          bool, const QString& defines, const QString& styleSheet) {
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  if (!styleSheet.isEmpty()) return IME_INVALIDREPORT;
  const QFileInfo out(outFile);
  if (outFile.isEmpty() || out.isDir() || !out.absoluteDir().exists()) return IME_INVALIDOUTPUTFILE;
  NamedReport report;
  if (const qint32 rc = findNamedReport(*e, reportFile, reportName, &report)) return rc;
  // The document goes to the file as UTF-8 while it is written (a long report is never held
  // whole); the file is replaced only when the run succeeds.
  QSaveFile file(outFile);
  if (!file.open(QIODevice::WriteOnly)) return IME_UNABLETOWRITEOUTPUT;
  QString unused;
  const qint32 rc = runNamedReport(*e, report, defines, &unused,
                                   [&file](QStringView slice) { return file.write(slice.toUtf8()) >= 0; });
  if (rc) return rc;
  return file.commit() ? IME_OK : IME_UNABLETOWRITEOUTPUT;
}

// The details of a named report: its report document as a run gives it.
qint32 ServicesEngine::impl_GetReportDetails(QString& ret, const QString& reportFile, const QString& reportName,
                                             const QString& defines) {
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  NamedReport report;
  if (const qint32 rc = findNamedReport(*e, reportFile, reportName, &report)) return rc;
  QString document;
  const qint32 rc = runNamedReport(*e, report, defines, &document);
  if (rc == IME_OK) ret = document;
  return rc;
}

// The details of a script: its report document as a run gives it.
qint32 ServicesEngine::impl_GetReportStringDetails(QString& ret, const QString& script, const QString& defines) {
  return runScript(ret, script, defines);
}

qint32 ServicesEngine::impl_GetReportStringDetails2(QString& ret, const QString& script, const QString& defines) {
  return runScript(ret, script, defines);
}

// The named reports of the file, or of the encyclopedia and its reports folder.
qint32 ServicesEngine::impl_GetReportList(QString& ret, const QString& reportFile) {
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  QList<NamedReport> reports;
  const qint32 rc = listNamedReports(*e, reportFile, &reports);
  if (rc == IME_OK) ret = reportListDocument(reports);
  return rc;
}

qint32 ServicesEngine::impl_EditInternalReportExt(qint32, qint32, qint32, const QString& current, QString& edited,
                                                   qint32 editedMax) {
  QString query;
  if (engineDialogs().editReportQuery(current, &query, editedMax) == EngineDialogs::Answer::Cancel) return 0;
  edited = query;
  return 1;
}

}  // namespace qx::engine

// The services engine: reports and searches over the open encyclopedia (the report-language
// subset of ReportScript.h), and the report editor. Report files and named reports are not
// kept by this engine: they answer "no such report".
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/engine/services/ReportScript.h"
#include "platform/engine/services/ServicesSupport.h"

#include "platform/engine/imf/EngineDialogs.h"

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

qint32 ServicesEngine::impl_ExecuteReport(const QString&, const QString&, const QString&, bool, const QString&,
                                          const QString&) {
  return ency() ? IME_NOSUCHREPORT : kNoEncyclopedia;
}

qint32 ServicesEngine::impl_GetReportDetails(QString&, const QString&, const QString&, const QString&) {
  return ency() ? IME_NOSUCHREPORT : kNoEncyclopedia;
}

// The details of a script: its report document as a run gives it.
qint32 ServicesEngine::impl_GetReportStringDetails(QString& ret, const QString& script, const QString& defines) {
  return runScript(ret, script, defines);
}

qint32 ServicesEngine::impl_GetReportStringDetails2(QString& ret, const QString& script, const QString& defines) {
  return runScript(ret, script, defines);
}

qint32 ServicesEngine::impl_GetReportList(QString&, const QString&) {
  return ency() ? IME_NOSUCHREPORT : kNoEncyclopedia;
}

qint32 ServicesEngine::impl_EditInternalReportExt(qint32, qint32, qint32, const QString& current, QString& edited,
                                                   qint32 editedMax) {
  QString query;
  if (engineDialogs().editReportQuery(current, &query, editedMax) == EngineDialogs::Answer::Cancel) return 0;
  edited = query;
  return 1;
}

}  // namespace qx::engine

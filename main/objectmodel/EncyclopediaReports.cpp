// The Encyclopedia's report members: reports and report scripts run by the services engine,
// the deletion of report documents through the report display's seam, and the HTML publisher.
#include "main/commands/ReportDisplayCalls.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/Encyclopedia.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"

namespace qx::main {

namespace {

const QString kHtmlPublisher = QStringLiteral("QXHtml.clsHtml");

// The services engine's report operation; its result code raised when not 0. The caller's
// by-reference text takes what the engine wrote into slot `out` (-1: none).
void reportCall(const char* member, QVariantList args, QString* result = nullptr, int out = 0) {
  // The list is this function's own copy, so what the engine writes by reference stays here unless
  // it is copied out below.
  const qint32 rc = qx::vb::CLng(qx::com::call(state().gServicesEngine, member, args));
  // Taken before the code is checked, so the caller already holds whatever the engine left in the
  // slot when the check raises. An index outside the list yields an empty text.
  if (result) *result = args.value(out).toString();
  CheckImfResult(rc);
}

}  // namespace

void Encyclopedia::ExecuteReport(const QString& sOutputFile, const QString& sReportName, bool bProcessedOutput,
                                 const QString& sReportFile, const QString& sDefines, const QString& sStyleSheet) {
  // The engine wants the report file before the report name, the reverse of this method's
  // parameters. No text is fetched back, so a failure shows only as the raised error.
  reportCall("ExecuteReport", {sOutputFile, sReportFile, sReportName, bProcessedOutput, sDefines, sStyleSheet});
}

void Encyclopedia::ExecuteReportString(QString& sRetReport, const QString& sReportString) {
  // The caller's current text travels in as slot 0 and is then replaced by what the slot holds
  // after the call.
  reportCall("ExecuteReportString", {sRetReport, sReportString}, &sRetReport);
}

void Encyclopedia::ExecuteReportStringEx(QString& sRetReport, const QString& sReportString, const QString& sDefines,
                                         const QString& sStyleSheet) {
  // Emptied first, so the engine receives an empty slot 0 rather than the caller's old text,
  // unlike in ExecuteReportString. The result and the script must be different variables, because
  // clearing one would empty the other.
  sRetReport.clear();
  reportCall("ExecuteReportStringEx", {sRetReport, sReportString, sDefines, sStyleSheet}, &sRetReport);
}

void Encyclopedia::ExecuteReportStringEx2(QString& r_strReport, const QString& strReport, const QString& strDefines,
                                          const QString& strStylesheet) {
  r_strReport.clear();
  reportCall("ExecuteReportStringEx2", {r_strReport, strReport, strDefines, strStylesheet}, &r_strReport);
}

void Encyclopedia::GetReportDetails(QString& sRetReport, const QString& sReportName, const QString& sReportFile,
                                    const QString& sDefines) {
  // File and name change places here as well, to match the engine's order.
  reportCall("GetReportDetails", {sRetReport, sReportFile, sReportName, sDefines}, &sRetReport);
}

void Encyclopedia::GetReportStringDetails(QString& sRetReport, const QString& sReportString, const QString& sDefines) {
  reportCall("GetReportStringDetails", {sRetReport, sReportString, sDefines}, &sRetReport);
}

void Encyclopedia::GetReportStringDetails2(QString& sRetReport, const QString& sReportString, const QString& sDefines) {
  reportCall("GetReportStringDetails2", {sRetReport, sReportString, sDefines}, &sRetReport);
}

void Encyclopedia::GetReportList(QString& sRetReportList, const QString& sReportFile) {
  reportCall("GetReportList", {sRetReportList, sReportFile}, &sRetReportList);
}

void Encyclopedia::DeepDeleteReportXML(const QString& v_strReport, bool v_blnFile, bool bOnlyIfInTempFolder) {
  reportDisplayCalls().DeepDeleteReportXML(v_strReport, v_blnFile, bOnlyIfInTempFolder);
}

void Encyclopedia::ExecuteQXHTML(qint32 bShowMsgs) {
  const qx::com::Ptr<qx::com::Object> publisher = qx::com::createObject(kHtmlPublisher);
  // Any non-zero value counts as true, so 1 and the VB True of -1 act alike. It is set before
  // Launch so that the publisher starts with it.
  qx::com::put(publisher, "ShowMessages", bShowMsgs != 0);
  qx::com::call(publisher, "Launch");
}

}  // namespace qx::main

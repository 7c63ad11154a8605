/*
 * Holds the one installed set of report display calls and hands it out; while none is installed, a
 * base-class object answers, and both of its methods throw.
 */
#include "main/commands/ReportDisplayCalls.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

std::shared_ptr<ReportDisplayCalls>& installed() {
  static std::shared_ptr<ReportDisplayCalls> calls;
  return calls;
}

[[noreturn]] void noDisplay() {
  throw qx::com::ComError(qx::com::CantCreateObject, {}, QStringLiteral("QXModeler.QXDisplay"));
}

}  // namespace

bool ReportDisplayCalls::LoadGridFromReportXML(const QString&, bool, const QString&, QString&) { noDisplay(); }
void ReportDisplayCalls::DeepDeleteReportXML(const QString&, bool, bool) { noDisplay(); }

ReportDisplayCalls& reportDisplayCalls() {
  static ReportDisplayCalls none;
  // The caller gets a plain reference and no share in the ownership, so it should be used at once.
  return installed() ? *installed() : none;
}

std::shared_ptr<ReportDisplayCalls> setReportDisplayCalls(std::shared_ptr<ReportDisplayCalls> calls) {
  return std::exchange(installed(), std::move(calls));
}

}  // namespace qx::main

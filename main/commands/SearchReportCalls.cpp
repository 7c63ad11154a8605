/*
 * Keeps the search toolbar's link to the Application in one replaceable shared pointer and, while
 * that pointer is null, answers through a plain base-class object.
 */
#include "main/commands/SearchReportCalls.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

std::shared_ptr<SearchReportCalls>& installed() {
  static std::shared_ptr<SearchReportCalls> calls;
  return calls;
}

[[noreturn]] void noApplication() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }

}  // namespace

void SearchReportCalls::ConvertFromLeftToRight(QString&) { noApplication(); }
qint32 SearchReportCalls::ExecuteSimpleSearch(QString&, const QString&, qint16) { noApplication(); }
void SearchReportCalls::ExecuteReportScript(QString&, const QString&) { noApplication(); }
void SearchReportCalls::ExecuteReportQuery(QString&, const QString&) { noApplication(); }
bool SearchReportCalls::MousePointer(qint16&) { return false; }
void SearchReportCalls::SetMousePointer(qint16) {}

// The slot is looked up on each call, so ask again after an installation instead of keeping the
// reference: the object behind it may be gone.
SearchReportCalls& searchReportCalls() {
  static SearchReportCalls none;
  return installed() ? *installed() : none;
}

std::shared_ptr<SearchReportCalls> setSearchReportCalls(std::shared_ptr<SearchReportCalls> calls) {
  return std::exchange(installed(), std::move(calls));
}

}  // namespace qx::main

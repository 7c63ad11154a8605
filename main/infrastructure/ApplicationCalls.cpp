/*
 * Keeps one process-wide set of application calls and lets callers reach it without knowing who
 * supplied it. While none is installed, a plain base object answers, and its members all raise.
 */
#include "main/infrastructure/ApplicationCalls.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

std::shared_ptr<ApplicationCalls>& installed() {
  static std::shared_ptr<ApplicationCalls> calls;
  return calls;
}

// [[noreturn]] lets the members with a result end in this call without a return statement.
[[noreturn]] void noApplication() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }

}  // namespace

void ApplicationCalls::WriteStatusLineEx(qint32, const QString&, qint32, qint32) { noApplication(); }
void ApplicationCalls::BrowserRefresh() { noApplication(); }
qint32 ApplicationCalls::GetInternalData(qint32, QVariant&) { noApplication(); }
std::unique_ptr<HeldEncyclopedia> ApplicationCalls::Encyclopedia() { noApplication(); }

ApplicationCalls& applicationCalls() {
  static ApplicationCalls none;
  return installed() ? *installed() : none;
}

std::shared_ptr<ApplicationCalls> setApplicationCalls(std::shared_ptr<ApplicationCalls> calls) {
  return std::exchange(installed(), std::move(calls));
}

}  // namespace qx::main

#include "EngineCalls.h"

#include "ComError.h"

#include <utility>

namespace qx::main {
namespace {

// No engine: the library and the services engine are not there.
class NoEngine final : public EngineCalls {
 public:
  void WriteTraceLog(const QByteArray&, qint32) override {
    qx::com::raiseError(53, QStringLiteral("File not found: qxdesign"), QStringLiteral("qxdesign"));
  }
  qint32 SetStatusTextCallback(StatusTextCallbackProc) override {
    qx::com::raiseError(qx::com::ObjectVariableNotSet);
  }
  qint32 SetStatusPanelCallback(StatusPanelCallbackProc) override {
    qx::com::raiseError(qx::com::ObjectVariableNotSet);
  }
};

std::shared_ptr<EngineCalls>& installed() {
  static std::shared_ptr<EngineCalls> calls;
  return calls;
}

}  // namespace

EngineCalls& engineCalls() {
  static NoEngine none;
  return installed() ? *installed() : none;
}

std::shared_ptr<EngineCalls> setEngineCalls(std::shared_ptr<EngineCalls> calls) {
  return std::exchange(installed(), std::move(calls));
}

}  // namespace qx::main

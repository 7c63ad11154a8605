#include "EngineCalls.h"

#include "ComError.h"

#include <utility>

namespace qx::main {
namespace {

[[noreturn]] void raiseNoLibrary() {
  qx::com::raiseError(53, QStringLiteral("File not found: qxdesign"), QStringLiteral("qxdesign"));
}

// No engine: the library and the services engine are not there.
class NoEngine final : public EngineCalls {
 public:
  void WriteTraceLog(const QByteArray&, qint32) override { raiseNoLibrary(); }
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

qint32 EngineCalls::GetEncyLockCount() { raiseNoLibrary(); }
void EngineCalls::QXSetIsQuietMode() { raiseNoLibrary(); }
void EngineCalls::QXSetIsNoisyMode() { raiseNoLibrary(); }
QString EngineCalls::GetWorkspaceTree() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::ShowTool(const QString&, bool) { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::EnableTool(const QString&, bool) { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::SetToolChecked(const QString&, bool) { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::SetToolbarUpdating(bool) { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
bool EngineCalls::CEPDisabled() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::UnloadMainForm() {}
void EngineCalls::OSLCCR2_Change() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::SetActiveDiagramForm(QWidget*) { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::CheckTool(const QString&, bool) { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
bool EngineCalls::IsInternalToolID(qint32) { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
bool EngineCalls::IsNonCommandToolID(qint32) { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
bool EngineCalls::IsColorTool(const QString&) { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
QString EngineCalls::GetUserToolbarFile() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
bool EngineCalls::IsVersionGreater(const QString&, const QString&) {
  qx::com::raiseError(qx::com::ObjectVariableNotSet);
}
QString EngineCalls::GetToolCaption(const QString&, bool) { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::KillUserTBF() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void EngineCalls::EndProgram() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }

EngineCalls& engineCalls() {
  static NoEngine none;
  return installed() ? *installed() : none;
}

std::shared_ptr<EngineCalls> setEngineCalls(std::shared_ptr<EngineCalls> calls) {
  return std::exchange(installed(), std::move(calls));
}

}  // namespace qx::main

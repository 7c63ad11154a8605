#pragma once
// The engine's calls back into the program: the engine library's command trace and the services
// engine's two status callbacks, registered at start-up and removed at the end. The engine plugs
// in at start-up (EngineCalls.h); until then the trace raises 53 (the library file is missing)
// and the registrations raise 91 (no engine object).
#include <QByteArray>
#include <QtGlobal>

#include <memory>

namespace qx::main {

// The status callbacks the engine calls: panel and a NUL-terminated text in the program's
// 8-bit encoding (UTF-8), null for an empty text; panel and a show flag (non-zero = show).
using StatusTextCallbackProc = void (*)(qint32 panel, const char* text);
using StatusPanelCallbackProc = void (*)(qint32 panel, qint32 show);

class EngineCallbacks {
 public:
  virtual ~EngineCallbacks() = default;

  // Engine library: receives every command-trace line (message in 8-bit text) and its level.
  virtual void WriteTraceLog(const QByteArray& message, qint32 level) = 0;

  // Services engine: registers the callbacks; null removes them. Results are not read.
  virtual qint32 SetStatusTextCallback(StatusTextCallbackProc callback) = 0;
  virtual qint32 SetStatusPanelCallback(StatusPanelCallbackProc callback) = 0;
};

// The installed callbacks' registrar, or the failing stand-in when none is installed.
EngineCallbacks& engineCallbacks();
// Installs one (null: none); returns the one installed before.
std::shared_ptr<EngineCallbacks> setEngineCallbacks(std::shared_ptr<EngineCallbacks> calls);

}  // namespace qx::main

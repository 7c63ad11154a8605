#pragma once
// The calls the main program's core makes on the outside engine: the engine library's trace
// function and the services engine's registration of the two status callbacks. The engine
// plugs in by installing an EngineCalls implementation at start-up (setEngineCalls); tests
// install a recording one.
//
// Until one is installed the calls fail as they would with no engine: WriteTraceLog raises 53
// (the library file is missing) and the callback registrations raise 91 (no services engine).
#include <QByteArray>
#include <QtGlobal>

#include <memory>

namespace qx::main {

// The status callbacks the engine calls: panel and a NUL-terminated text in the program's
// 8-bit encoding (UTF-8), null for an empty text; panel and a show flag (non-zero = show).
using StatusTextCallbackProc = void (*)(qint32 panel, const char* text);
using StatusPanelCallbackProc = void (*)(qint32 panel, qint32 show);

class EngineCalls {
 public:
  virtual ~EngineCalls() = default;

  // Engine library: receives every command-trace line (message in 8-bit text) and its level.
  virtual void WriteTraceLog(const QByteArray& message, qint32 level) = 0;

  // Services engine: registers the callbacks; null removes them. Results are not read.
  virtual qint32 SetStatusTextCallback(StatusTextCallbackProc callback) = 0;
  virtual qint32 SetStatusPanelCallback(StatusPanelCallbackProc callback) = 0;
};

// The installed implementation, or the failing stand-in when none is installed.
EngineCalls& engineCalls();

// Installs an implementation (null: none); returns the one installed before.
std::shared_ptr<EngineCalls> setEngineCalls(std::shared_ptr<EngineCalls> calls);

}  // namespace qx::main

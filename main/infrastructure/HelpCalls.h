#pragma once
// The engine library's help. Until the engine plugs in (EngineCalls.h) every call raises 53
// (the library file is missing).
#include <QString>
#include <QtGlobal>

#include <memory>

namespace qx::main {

class HelpCalls {
 public:
  virtual ~HelpCalls() = default;

  // Opens the help of a context (command 15 with the context id, 0 for the contents) for a
  // window; the help id of a dialog by its top-level window, and of the menu open at the moment
  // (0: none).
  virtual void QXWinHelp(qint32 hwnd, const QString& helpFile, qint32 command, qint32 data);
  virtual qint32 GetDialogHelpID(qint32 topLevelHwnd);
  virtual qint32 GetActiveSubMenuHelpID();
};

// The installed help calls, or the failing stand-in when none is installed.
HelpCalls& helpCalls();
// Installs one (null: none); returns the one installed before.
std::shared_ptr<HelpCalls> setHelpCalls(std::shared_ptr<HelpCalls> calls);

}  // namespace qx::main

#pragma once
// What the main program's other parts ask of the macro host (the macro projects and the
// macro tool-id pool). The macro host installs its implementation at start-up
// (setMacroHost); tests install a recording one. Until one is installed there is no macro
// host: the calls raise 91.
#include <QtGlobal>

#include <memory>

namespace qx::main {

class MacroHost {
 public:
  virtual ~MacroHost() = default;

  // A macro tool id (31000 to 39000) for a macro tool placed on the command bars: an id
  // released earlier, else the next one counted out. It stays taken until released. 0 when
  // the pool has run out and none could be reclaimed.
  virtual qint32 AllocateMacroToolId();
};

// The installed implementation, or the failing stand-in when none is installed.
MacroHost& macroHost();

// Installs an implementation (null: none); returns the one installed before.
std::shared_ptr<MacroHost> setMacroHost(std::shared_ptr<MacroHost> host);

}  // namespace qx::main

#include "MacroHost.h"

#include "ComError.h"

#include <utility>

namespace qx::main {
namespace {

std::shared_ptr<MacroHost>& installed() {
  static std::shared_ptr<MacroHost> host;
  return host;
}

}  // namespace

qint32 MacroHost::AllocateMacroToolId() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }

MacroHost& macroHost() {
  static MacroHost none;
  return installed() ? *installed() : none;
}

std::shared_ptr<MacroHost> setMacroHost(std::shared_ptr<MacroHost> host) {
  return std::exchange(installed(), std::move(host));
}

}  // namespace qx::main

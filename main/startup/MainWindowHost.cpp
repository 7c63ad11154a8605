/*
 * Keeps the one installed main window host in a function-local static, so it exists from first
 * use, and swaps it on request.
 */
#include "main/startup/MainWindowHost.h"

#include <utility>

namespace qx::main {
namespace {

std::shared_ptr<MainWindowHost>& installed() {
  static std::shared_ptr<MainWindowHost> host;
  return host;
}

}  // namespace

MainWindowHost* mainWindowHost() { return installed().get(); }

std::shared_ptr<MainWindowHost> setMainWindowHost(std::shared_ptr<MainWindowHost> host) {
  return std::exchange(installed(), std::move(host));
}

}  // namespace qx::main

#include "main/commandbars/ToolCheckHooks.h"

#include "main/commandbars/MissingToolChecker.h"

#include <utility>

namespace qx::main {
namespace {

std::shared_ptr<ToolCheckHooks>& installed() {
  static std::shared_ptr<ToolCheckHooks> hooks;
  return hooks;
}

}  // namespace

void ToolCheckHooks::ToolCheckUpdateTool(QXToolbarTool*) {}
void ToolCheckHooks::ToolCheckAddBand(QXToolbarBand*) {}
void ToolCheckHooks::ToolCheckAddToolToBand(QXToolbarTools*, QXToolbarTool*, const QString&) {}
// Without a recorder the start makes the checker (when the tool check is on), which then
// records this run and writes its result at the finish.
void ToolCheckHooks::StartToolCheck(const QString& definitionFile) { qx::main::StartToolCheck(definitionFile); }
void ToolCheckHooks::FinishToolCheck(const QString& resultFile) { qx::main::FinishToolCheck(resultFile); }

ToolCheckHooks& toolCheckHooks() {
  static ToolCheckHooks none;
  return installed() ? *installed() : none;
}

std::shared_ptr<ToolCheckHooks> setToolCheckHooks(std::shared_ptr<ToolCheckHooks> hooks) {
  return std::exchange(installed(), std::move(hooks));
}

}  // namespace qx::main

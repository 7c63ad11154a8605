#include "ToolCheckHooks.h"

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
void ToolCheckHooks::StartToolCheck(const QString&) {}
void ToolCheckHooks::FinishToolCheck(const QString&) {}

ToolCheckHooks& toolCheckHooks() {
  static ToolCheckHooks none;
  return installed() ? *installed() : none;
}

std::shared_ptr<ToolCheckHooks> setToolCheckHooks(std::shared_ptr<ToolCheckHooks> hooks) {
  return std::exchange(installed(), std::move(hooks));
}

}  // namespace qx::main

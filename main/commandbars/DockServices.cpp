#include "main/commandbars/DockServices.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

[[noreturn]] void raiseNothingThere() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }

std::shared_ptr<DockServices>& installed() {
  static std::shared_ptr<DockServices> services;
  return services;
}

}  // namespace

void DockServices::OpenPropertiesPane() { raiseNothingThere(); }
void DockServices::OpenClassicExplorer(bool) { raiseNothingThere(); }
void DockServices::OpenViewsExplorer(qint32) { raiseNothingThere(); }
void DockServices::OpenPictureBrowser() { raiseNothingThere(); }
void DockServices::OpenPreviewPane() { raiseNothingThere(); }
void DockServices::OpenReferencedByPane() { raiseNothingThere(); }
void DockServices::ExecuteMacro(const QString&, QVariantList*) { raiseNothingThere(); }
void DockServices::ForceFocusOnExplorer() { raiseNothingThere(); }
qx::com::ObjectRef DockServices::CreateProductFont() { return {}; }
qx::com::ObjectRef DockServices::CreateMenuFont() { return {}; }
void DockServices::ApplyPaneFont(qx::ui::DockingControl*) {}

DockServices& dockServices() {
  static DockServices none;
  // The pointer is looked up at each call. A reference to an installed object is kept alive here
  // just until the next setDockServices, so don't store it.
  return installed() ? *installed() : none;
}

std::shared_ptr<DockServices> setDockServices(std::shared_ptr<DockServices> services) {
  return std::exchange(installed(), std::move(services));
}

}  // namespace qx::main

#pragma once
// The main module's part of the docking system's services (DockServices.h): the special-pane
// openers, the product and menu fonts, and the explorer focus (QXUI.ForceFocusOnExplorer). The
// macro runner belongs to the macro host and keeps the stand-in's answer until it installs its own.
//
//   setDockServices(std::make_shared<ProgramDockServices>());
#include "main/commandbars/DockServices.h"

namespace qx::main {

class ProgramDockServices : public DockServices {
 public:
  void OpenPropertiesPane() override;
  void OpenClassicExplorer(bool force) override;
  void OpenViewsExplorer(qint32 paneId) override;
  void OpenPictureBrowser() override;
  void OpenPreviewPane() override;
  void OpenReferencedByPane() override;
  // The list goes to the macro runner as an array with lower bound 0 (element 0 the result
  // slot) and comes back with what the macro left in it.
  void ExecuteMacro(const QString& macroName, QVariantList* arguments) override;
  void ForceFocusOnExplorer() override;
  qx::com::ObjectRef CreateProductFont() override;
  qx::com::ObjectRef CreateMenuFont() override;
  void ApplyPaneFont(qx::ui::DockingControl* control) override;
};

}  // namespace qx::main

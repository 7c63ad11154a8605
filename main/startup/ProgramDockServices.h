#pragma once
// The main module's part of the docking system's services (DockServices.h): the special-pane
// openers and the product and menu fonts. The macro runner and the explorer focus belong to the
// macro host and the automation layer and keep the stand-in's answer until those install theirs.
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
  qx::com::ObjectRef CreateProductFont() override;
  qx::com::ObjectRef CreateMenuFont() override;
  void ApplyPaneFont(qx::ui::DockingControl* control) override;
};

}  // namespace qx::main

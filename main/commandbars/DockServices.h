#pragma once
// What the docking system, the status bar and the toolbar's load call in the parts of the
// program around them: the main module's pane openers and product and menu fonts, the macro
// runner and the automation layer's explorer focus. The main module installs the
// implementation at start-up (setDockServices); until one is installed the openers, the
// macro runner and the explorer focus raise 91 (nothing there to call), and there are no
// product and menu fonts: CreateProductFont and CreateMenuFont give Nothing and ApplyPaneFont
// changes nothing.
#include "platform/com/Object.h"

#include <QString>
#include <QVariantList>

#include <memory>

namespace qx::ui {
class DockingControl;
}

namespace qx::main {

class DockServices {
 public:
  virtual ~DockServices() = default;

  // The pane openers. Each docks its form through the main window's Dock with its pane type,
  // so that the empty placeholder of that type is reused, and sets its shown flag.
  virtual void OpenPropertiesPane();
  // force false: opens only when the classic explorer is wanted and enabled.
  virtual void OpenClassicExplorer(bool force);
  // paneId 0: the first closed views-explorer pane (or a new one); else that placeholder pane.
  virtual void OpenViewsExplorer(qint32 paneId);
  virtual void OpenPictureBrowser();
  virtual void OpenPreviewPane();
  virtual void OpenReferencedByPane();

  // Runs the macro of a loaded macro project named by its tool name ("MAC_..."), with the
  // argument array when arguments is not null; the macro may change the arguments.
  virtual void ExecuteMacro(const QString& macroName, QVariantList* arguments);

  // QXUI.ForceFocusOnExplorer, on a new QXUI object: puts the focus on the explorer.
  virtual void ForceFocusOnExplorer();

  // A new font object with the product font's name, size and character set; Nothing when the
  // settings name none.
  virtual qx::com::ObjectRef CreateProductFont();
  // A new font object for the product's menu font; Nothing when the settings name none. The
  // toolbar's load gives it to the menus and combo boxes of the command bars.
  virtual qx::com::ObjectRef CreateMenuFont();
  // Puts the product font on the docking control's panes.
  virtual void ApplyPaneFont(qx::ui::DockingControl* control);
};

// The installed implementation, or the stand-in described above when none is installed.
DockServices& dockServices();

// Installs an implementation (null: none); returns the one installed before.
std::shared_ptr<DockServices> setDockServices(std::shared_ptr<DockServices> services);

}  // namespace qx::main

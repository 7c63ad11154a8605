/*
 * Passes the docking system's requests on to the main module's free functions, to a QXUI object or
 * to the macro host. The qx::main:: prefix matters: inside these methods the bare name would find
 * the method itself, which would then call itself without end.
 */
#include "main/startup/ProgramDockServices.h"

#include "main/infrastructure/MacroHostCalls.h"
#include "main/infrastructure/ProductFonts.h"
#include "main/objectmodel/QXUI.h"
#include "main/shell/ExplorerPanes.h"

#include "platform/com/Variant.h"

namespace qx::main {

void ProgramDockServices::OpenPropertiesPane() { qx::main::OpenPropertiesPane(); }
void ProgramDockServices::OpenClassicExplorer(bool force) { qx::main::OpenClassicExplorer(force); }
void ProgramDockServices::OpenViewsExplorer(qint32 paneId) { qx::main::OpenViewsExplorer(paneId); }
void ProgramDockServices::OpenPictureBrowser() { qx::main::OpenPictureBrowser(); }
void ProgramDockServices::OpenPreviewPane() { qx::main::OpenPreviewPane(); }
void ProgramDockServices::OpenReferencedByPane() { qx::main::OpenReferencedByPane(); }
void ProgramDockServices::ExecuteMacro(const QString& macroName, QVariantList* arguments) {
  // With no list there is nothing to copy back, so the macro runs with a null argument array.
  if (!arguments) {
    macroHost().ExecuteMacro(macroName, nullptr);
    return;
  }
  // The macro works on a copy: {empty, 5} goes out as elements 0 and 1, and if element 0 becomes
  // 7, the caller's list ends as {7, 5}.
  QVariant array = QVariant::fromValue(qx::com::SafeArray(*arguments, 0));
  macroHost().ExecuteMacro(macroName, &array);
  *arguments = array.value<qx::com::SafeArray>().values;
}

void ProgramDockServices::ForceFocusOnExplorer() { qx::com::makePtr<QXUI>()->ForceFocusOnExplorer(); }
qx::com::ObjectRef ProgramDockServices::CreateProductFont() { return qx::main::CreateProductFont(); }
qx::com::ObjectRef ProgramDockServices::CreateMenuFont() { return qx::main::CreateMenuFont(); }
void ProgramDockServices::ApplyPaneFont(qx::ui::DockingControl* control) { qx::main::ApplyPaneFont(control); }

}  // namespace qx::main

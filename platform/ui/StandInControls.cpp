/*
 * Ties program ids to factories that create the matching widget for a parent. The ids in the loop
 * share the plain StandInUserControl, told apart by the id it carries; the picture browser, grid
 * and editor get widget classes of their own.
 */
#include "platform/ui/StandInControls.h"

#include "platform/ui/MatrixGrid.h"
#include "platform/ui/PictureBrowser.h"
#include "platform/ui/UserControls.h"
#include "platform/ui/VoxEditor.h"

namespace qx::ui {

StandInUserControl::StandInUserControl(const QString& progId, QWidget* parent)
    : QWidget(parent), m_progId(progId) {}

void registerStandInControls() {
  for (const char* progId : {kMatrixBrowserProgId, kFrameworkViewerProgId, kFrameworkEditorProgId,
                             kMenuBrowserProgId, kStartupBrowserProgId}) {
    const QString id = QLatin1String(progId);
    // id is captured by value, so the factory does not depend on the loop's string.
    registerUserControl(id, [id](QWidget* parent) { return new StandInUserControl(id, parent); });
  }
  registerUserControl(QLatin1String(kPictureBrowserProgId), [](QWidget* parent) { return new PictureBrowser(parent); });
  registerUserControl(QLatin1String(kMatrixGridProgId), [](QWidget* parent) { return new MatrixGrid(parent); });
  registerUserControl(QLatin1String(kVoxEditorsProgId), [](QWidget* parent) { return new VoxEditor(parent); });
}

namespace {
// The comma expression runs the registration during static initialisation, with no explicit call
// needed.
const bool g_registered = (registerStandInControls(), true);
}  // namespace

}  // namespace qx::ui

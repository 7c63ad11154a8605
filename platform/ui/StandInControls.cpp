#include "platform/ui/StandInControls.h"

#include "platform/ui/MatrixGrid.h"
#include "platform/ui/UserControls.h"

namespace qx::ui {

StandInUserControl::StandInUserControl(const QString& progId, QWidget* parent)
    : QWidget(parent), m_progId(progId) {}

StandInVoxEditor::StandInVoxEditor(QWidget* parent) : StandInUserControl(QLatin1String(kVoxEditorsProgId), parent) {}

void StandInVoxEditor::OpenQXDiagramEx(const QVariant&, const QVariant& ddId, const QVariant&) {
  m_openedId = ddId.toInt();
}

void registerStandInControls() {
  for (const char* progId : {kMatrixBrowserProgId, kFrameworkViewerProgId, kFrameworkEditorProgId,
                             kMenuBrowserProgId, kPictureBrowserProgId, kStartupBrowserProgId}) {
    const QString id = QLatin1String(progId);
    registerUserControl(id, [id](QWidget* parent) { return new StandInUserControl(id, parent); });
  }
  registerUserControl(QLatin1String(kMatrixGridProgId), [](QWidget* parent) { return new MatrixGrid(parent); });
  registerUserControl(QLatin1String(kVoxEditorsProgId), [](QWidget* parent) { return new StandInVoxEditor(parent); });
}

namespace {
const bool g_registered = (registerStandInControls(), true);
}  // namespace

}  // namespace qx::ui

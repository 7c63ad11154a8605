#include "platform/ui/StandInControls.h"

#include "platform/ui/UserControls.h"

namespace qx::ui {

StandInUserControl::StandInUserControl(const QString& progId, QWidget* parent)
    : QWidget(parent), m_progId(progId) {}

StandInMatrixGrid::StandInMatrixGrid(QWidget* parent)
    : StandInUserControl(QLatin1String(kMatrixGridProgId), parent) {}

qint32 StandInMatrixGrid::LoadMatrix2(QString&, const QVariant&, const QVariant&, const QVariant&, QVariant&,
                                      QVariant&) {
  return kMatrixNotSupported;
}

QString StandInMatrixGrid::getErrorMessage(qint32 code) {
  if (code == kMatrixNotSupported) return QStringLiteral("Matrices cannot be shown: the matrix grid is not installed.");
  return QStringLiteral("Matrix error %1.").arg(code);
}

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
  registerUserControl(QLatin1String(kMatrixGridProgId), [](QWidget* parent) { return new StandInMatrixGrid(parent); });
  registerUserControl(QLatin1String(kVoxEditorsProgId), [](QWidget* parent) { return new StandInVoxEditor(parent); });
}

namespace {
const bool g_registered = (registerStandInControls(), true);
}  // namespace

}  // namespace qx::ui

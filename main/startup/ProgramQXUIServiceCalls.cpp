#include "main/startup/ProgramQXUIServiceCalls.h"

#include "main/shell/DiagramWindowCallbacks.h"
#include "main/shell/EncyOpen.h"
#include "main/shell/PaneNeighbours.h"
#include "main/startup/BrowserActions.h"

namespace qx::main {

qint32 ProgramQXUIServiceCalls::OpenDiagramWindowCallback(qint32& hwnd, qint32 diagramType, qint32 flags) {
  return qx::main::OpenDiagramWindowCallback(&hwnd, diagramType, flags);
}

qint32 ProgramQXUIServiceCalls::FindWindowCallback(qint32 hwnd) { return qx::main::FindWindowCallback(hwnd); }

qint32 ProgramQXUIServiceCalls::CreateEditDefinition(qint32 type, const QString& name) {
  return qx::main::CreateEditDefinition(type, name);
}

qint32 ProgramQXUIServiceCalls::CreateEditDefinitionInstance(qint32 type, const QString& name, qint32 originId) {
  return qx::main::CreateEditDefinitionInstance(type, name, originId);
}

void ProgramQXUIServiceCalls::ApplyBrowserTabOverrides(const QString& path) { qx::main::ApplyBrowserTabOverrides(path); }

bool ProgramQXUIServiceCalls::BrowseOpenEncyclopedia(const QString& path, bool creatable, bool keepOverrideFlags,
                                                     bool forceAutoCreate, qint32 forceEncyTypeTo,
                                                     qint32 overrideFlags) {
  return qx::main::BrowseOpenEncyclopedia(path, creatable, keepOverrideFlags, forceAutoCreate, forceEncyTypeTo,
                                          overrideFlags);
}

QWidget* ProgramQXUIServiceCalls::NewForm(const QString& formClass) { return paneNeighbours().NewForm(formClass); }

QWidget* ProgramQXUIServiceCalls::PreviewPane() { return DefaultForm(QStringLiteral("frmDgmPreview")); }

}  // namespace qx::main

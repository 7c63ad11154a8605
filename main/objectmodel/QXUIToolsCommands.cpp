// QXUI's members for the engine's Tools commands whose work the shell has: the object-history
// pane on one item, the heat-map manager shown and closed, and the routines of the lifecycle-link facade.
#include "main/objectmodel/QXUI.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commands/CommandHandlers.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/objectmodel/ObjectHistoryPane.h"

#include <QSet>
#include <QWidget>

namespace qx::main {

void QXUI::ShowItemHistory(qint32 ddId) {
  QWidget* pane = GetObjectHistoryPane();
  if (!pane) return;
  ObjectHistoryPane& history = paneOf<ObjectHistoryPane>(pane);
  if (history.MergeMode()) return;  // a merge in the pane keeps its own view
  history.ShowItem(ddId);
}

void QXUI::ToggleHeatMaps() {
  commandHandlers().RunRoutine(
      commandBarsState().bDVMOpen ? QStringLiteral("CloseHeatMapManager") : QStringLiteral("LoadHeatMapManager"), {});
}

bool QXUI::RunLifecycleLinkRoutine(const QString& routine) {
  // Only the facade's own commands: the engine names them, nothing else runs by this road.
  static const QSet<QString> allowed{
      QStringLiteral("ConfigureOSLCProviders"),      QStringLiteral("ConfigureOSLCChangeManagement"),
      QStringLiteral("CreateSymbolAMLinks"),         QStringLiteral("CreateSymbolCMLinks"),
      QStringLiteral("CreateSymbolRMLinks"),         QStringLiteral("CreateDiagramAMLink"),
      QStringLiteral("CreateDiagramCMLink"),         QStringLiteral("CreateDiagramRMLink"),
      QStringLiteral("ShowSymbolIncomingOSLCLinks"), QStringLiteral("ShowDiagramIncomingOSLCLinks"),
      QStringLiteral("RemoveSymbolOSLCLinks"),       QStringLiteral("RemoveDiagramOSLCLinks"),
      QStringLiteral("ClearRecentOSLCLinks"),        QStringLiteral("RefreshAfterOSLCLink")};
  if (!allowed.contains(routine)) return false;
  commandHandlers().RunRoutine(routine, {});
  return true;
}

}  // namespace qx::main

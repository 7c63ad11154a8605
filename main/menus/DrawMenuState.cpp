/*
 * Holds the one shared draw-menu state and answers questions about stereotype groups from it. A
 * tool name becomes a key through DrawToolKey, the key gives a group id, and the id gives the name
 * of the sub-band.
 */
#include "main/menus/DrawMenuState.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commands/ToolStates.h"
#include "main/menus/MenuPrc.h"

#include "platform/com/ComError.h"

namespace qx::main {

DrawMenuState& drawMenuState() {
  static DrawMenuState s;
  return s;
}

// Assigns into the same object, so references from drawMenuState stay valid.
void resetDrawMenuState() { drawMenuState() = DrawMenuState{}; }

qx::com::Dictionary& DrawBandNames() {
  DrawMenuState& s = drawMenuState();
  if (!s.gDrawBandNames) s.gDrawBandNames = qx::com::makePtr<qx::com::Dictionary>();
  return *s.gDrawBandNames;
}

bool IsDrawBandName(const QString& name) {
  const DrawMenuState& s = drawMenuState();
  return s.gDrawBandNames && s.gDrawBandNames->Exists(name);
}

QString DrawToolKey(const QString& toolName) {
  return QString::number(GetActiveDiagramType()) + GetSelectedModeText() + toolName;
}

qint32 DrawToolGroupId(const QString& key) {
  const DrawMenuState& s = drawMenuState();
  if (!s.gDrawToolIds) return 0;
  bool ok = false;
  const qint32 id = s.gDrawToolIds->value(key, 0).toInt(&ok);
  // An item that is not a number counts as no group.
  return ok ? id : 0;
}

QXToolbarBand* FindDrawSubBand(const QString& key) {
  const qint32 id = DrawToolGroupId(key);
  if (id == 0) return nullptr;
  // With type 3, mode "M" and group 118 the name is "TB_3MTB_118", which must match the name used
  // when the band is made.
  const QString name = QStringLiteral("TB_") + QString::number(GetActiveDiagramType()) + GetSelectedModeText() +
                       QStringLiteral("TB_") + QString::number(id);
  QXToolbar* atb = MainToolbar();
  if (!atb) return nullptr;
  try {
    return atb->Bands()->find(name);
  } catch (const qx::com::ComError&) {
    return nullptr;  // no such band counts as none
  }
}

}  // namespace qx::main

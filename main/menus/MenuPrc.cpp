/*
 * Fills and switches the mode controls, the change-request controls and the tool states that
 * depend on whether a diagram is there. The main tool kModeCombo holds the selected mode:
 * UpdateModesMenu loads it from the diagram's values, the stored setting and the diagram's own
 * mode, in that order, and ShowModesMenu then shows or empties the band. GetSelectedModeText and
 * GetActiveDiagramType hand mode and type to the menu mirror for its per-type names. The routines
 * that switch tools or bands end by raising gMenusDirty.
 */
#include "main/menus/MenuPrc.h"
#include "main/menus/MenuDiagramCalls.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/CommandHandlers.h"
#include "main/commands/ToolIdClasses.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/SettingsAccess.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/commandbars/CommandBarControl.h"

#include <QSet>

namespace qx::main {
namespace {

// String table numbers, not the texts themselves; SelectMode looks both up through LocalString on
// each call.
constexpr qint32 kStringMainSection = 55025;
constexpr qint32 kStringModeKey = 56389;  // "DiagramMode"; the type is appended

const QString kModesBand = QStringLiteral("id_Modes");
const QString kModeCombo = QStringLiteral("QXIDM_10051");
const QString kModeTool = QStringLiteral("QXIDM_10052");
const QString kChangeBand = QStringLiteral("id_OSLCCMMangament");
const QString kChangeCombo = QStringLiteral("QXIDM_10053");

// A routine of a neighbour reached by name; one not installed yet is logged once and skipped,
// so that the window still loads.
void runNeighbour(const QString& routine, const QVariantList& arguments) {
  try {
    commandHandlers().RunRoutine(routine, arguments);
  } catch (const qx::com::ComError& e) {
    // Kept for the whole run and keyed by routine name alone: SetInitialToolStates calls
    // UpdateSymbolStyleToolStates four times, yet a failure of all four leaves one log entry. A
    // later failure of the same routine stays silent even with another error number.
    static QSet<QString> logged;
    if (logged.contains(routine)) return;
    logged.insert(routine);
    WriteLog(QStringLiteral("MenuPrc ERROR %1 %2 %3").arg(routine).arg(e.number()).arg(e.description()));
  }
}

void setBandVisible(const QString& name, bool visible) {
  QXToolbar* atb = MainToolbar();
  if (!atb) return;
  if (QXToolbarBand* band = atb->Bands()->find(name)) band->setVisible(visible);
}

void emptyCombo(const QString& name) {
  if (const auto combo = MainTool(name)) {
    combo->setCBListIndex(0);
    combo->CBListClear();
  }
}

// The mode combo the user sees is the Modes band's copy of the tool, a control of its own: it
// shows the list and the text of the main tool.
void mirrorModeCombo() {
  const auto combo = MainTool(kModeCombo);
  QXToolbar* atb = MainToolbar();
  QXToolbarBand* band = atb ? atb->Bands()->find(kModesBand) : nullptr;
  qx::com::Ptr<QXToolbarTool> copy;
  try {
    if (band) copy = band->Tools()->item(kModeCombo);
  } catch (const qx::com::ComError&) {
    return;  // a band without the combo shows none
  }
  // When both tools share one control there is nothing to copy, and clearing the copy's list would
  // empty the source before the loop reads it.
  if (!combo || !copy || !copy->Control() || copy->Control() == combo->Control()) return;
  copy->CBListClear();
  for (qint32 i = 0; i < combo->CBListCount(); ++i) copy->CBListAddItem(combo->CBListItem(i));
  copy->setText(combo->Text());
  copy->Control()->setText(combo->Text());
}

// A diagram kept in a mode of its own is drawn in it: the combo names that mode.
void showKeptMode(const DiagramModes& diagram) {
  // A mode outside the value list is ignored, so the text set by SelectMode stays. The copy on the
  // band is refreshed either way, since SelectMode writes to the main tool only.
  if (const auto combo = MainTool(kModeCombo); combo && diagram.modes.contains(diagram.diagramMode))
    combo->setText(diagram.diagramMode);
  mirrorModeCombo();
}

void enableTool(const QString& name, bool enable) { EnableTool(MainTool(name).get(), enable); }
void showTool(const QString& name, bool show) { ShowTool(MainToolbar(), QVariant(name), show); }

}  // namespace

// No current diagram, or a mode property without a value list, leaves band and combo as they were.
// A diagram type without a mode property hides the band. A failed read reaches the caller, unlike
// in ShowCurrentDiagramMode.
void UpdateModesMenu() {
  const std::optional<DiagramModes> diagram = menuDiagramCalls().CurrentDiagramModes();
  if (!diagram) return;
  bool enable = false;
  if (diagram->hasModeProperty) {
    if (!diagram->hasList) return;
    if (const auto combo = MainTool(kModeCombo)) {
      combo->CBListClear();
      for (const QString& mode : diagram->modes) combo->CBListAddItem(mode);
    }
    // The order sets the precedence: the stored or default mode goes in first, then the diagram's
    // own mode replaces it.
    SelectMode(diagram->type, diagram->defaultMode);
    showKeptMode(*diagram);
    // For a read-only diagram ShowModesMenu(false) empties the list just filled and hides the
    // band.
    enable = !diagram->readOnly;
  }
  ShowModesMenu(enable);
}

// The setting is kept per diagram type: type 12 reads the key "DiagramMode12". The default counts
// only when nothing is stored.
void SelectMode(qint16 diagramType, const QString& defaultMode) {
  const QString stored =
      GetIni(LocalString(kStringMainSection), LocalString(kStringModeKey) + QString::number(diagramType), QString());
  if (const auto combo = MainTool(kModeCombo)) combo->setText(stored.isEmpty() ? defaultMode : stored);
}

void ShowCurrentDiagramMode(qint32 diagramType) {
  try {
    const std::optional<DiagramModes> diagram = menuDiagramCalls().CurrentDiagramModes();
    // The current diagram may be of another type than the one asked for; its mode must not then
    // replace the text in the combo.
    if (diagram && diagram->hasList && diagram->type == diagramType) showKeptMode(*diagram);
  } catch (const qx::com::ComError&) {
    // No current diagram to read: the combo keeps the mode stored for the type.
  }
}

// The text becomes part of band names in the menu mirror: type 12, mode "Draft" and item
// "DrawNode" give "id_12DraftDrawNode". A failed read gives an empty text, which leaves the mode
// out of the name.
QString GetSelectedModeText() {
  try {
    if (const auto combo = MainTool(kModeCombo)) return combo->Text();
  } catch (const qx::com::ComError&) {
  }
  return {};
}

qint32 GetActiveDiagramType() {
  try {
    return menuDiagramCalls().ActiveDiagramType();
  } catch (const qx::com::ComError&) {
    return 0;
  }
}

// With plain-text references show is forced to true, and the caller sees that change; reset is
// only read.
void UpdateChangeManagementMenu(bool& show, bool& reset) {
  const bool plainText = menuDiagramCalls().IsCRRefPlainText();
  if (plainText) show = true;
  if (reset) emptyCombo(kChangeCombo);
  const auto combo = MainTool(kChangeCombo);
  if (!show) {
    if (combo) combo->setVisible(false);
    setBandVisible(kChangeBand, false);
  } else if (combo) {
    combo->setVisible(true);
  }
  // Plain text swaps the controls: the combo, made visible just above, is hidden again along with
  // 10054, and 10055 and 10056 take their place. Otherwise 10054 follows show.
  if (plainText) {
    showTool(QStringLiteral("QXIDM_10054"), false);
    enableTool(QStringLiteral("QXIDM_10054"), false);
    enableTool(kChangeCombo, false);
    showTool(kChangeCombo, false);
    enableTool(QStringLiteral("QXIDM_10055"), true);
    enableTool(QStringLiteral("QXIDM_10056"), true);
    showTool(QStringLiteral("QXIDM_10055"), true);
    showTool(QStringLiteral("QXIDM_10056"), true);
  } else {
    showTool(QStringLiteral("QXIDM_10054"), show);
    enableTool(QStringLiteral("QXIDM_10054"), show);
  }
  if (show && reset) runNeighbour(QStringLiteral("SetActiveChangeRequest"), {QString()});
  commandBarsState().gMenusDirty = true;
}

void ShowModesMenu(bool enable) {
  if (!enable) {
    // Emptied before mirroring, so that the band's copy loses its entries too.
    emptyCombo(kModeCombo);
    mirrorModeCombo();
  }
  setBandVisible(kModesBand, enable);
  showTool(kModeCombo, enable);
  showTool(kModeTool, enable);
  enableTool(kModeCombo, enable);
  enableTool(kModeTool, enable);
  commandBarsState().gMenusDirty = true;
}

void SetInitialToolStates(bool enable) {
  if (QXToolbar* atb = MainToolbar()) {
    QXToolbarTools* tools = atb->Tools();
    for (qint32 i = 0; i < tools->Count(); ++i) {
      const qx::com::Ptr<QXToolbarTool> tool = tools->itemAt(i);
      if (tool && IsInternalToolID(tool->toolID())) EnableTool(tool.get(), enable);
    }
  }
  for (const char* name : {"QXIDM_10033", "QXIDM_64", "QXIDM_271", "QXIDM_267", "QXIDM_268"})
    enableTool(QLatin1String(name), enable);
  // These are only switched off here; with enable true their state is left alone.
  if (!enable)
    for (const char* name :
         {"QXIDM_514", "QXIDM_220", "QXIDM_221", "QXIDM_222", "QXIDM_515", "QXIDM_97", "QXIDM_98", "QXIDM_99"})
      enableTool(QLatin1String(name), false);
  for (const char* band : {"Symbol Style", "COLOR_FILL", "COLOR_FONT", "COLOR_PEN"})
    runNeighbour(QStringLiteral("UpdateSymbolStyleToolStates"), {enable, QLatin1String(band)});
  // The popups that open those bands and the line and node popups of the Draw toolbox follow
  // too: without a diagram nothing of the toolbox can be used.
  for (const char* popup : {"id_Draw", "id_DrawLine", "id_DrawNode", "COLOR_FILL", "COLOR_FONT", "COLOR_PEN"})
    enableTool(QLatin1String(popup), enable);
  // Only the disabling case is settled here, because showing the band needs the diagram's modes,
  // which UpdateModesMenu reads.
  if (!enable) ShowModesMenu(false);
  commandBarsState().gMenusDirty = true;
}

}  // namespace qx::main

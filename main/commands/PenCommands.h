#pragma once
// The pen popup of the Symbol Style toolbar ("id_Pens"): the pen tools QXIDM_10022 to
// QXIDM_10031 (pens 0 to 9) and QXIDM_10050 (pen 10) choose the current pen, which is sent as
// "PenStyle" to the selected symbols; the popup itself sends the current pen again.
#include "main/commands/CommandTable.h"

#include <QtGlobal>

namespace qx::main {

class QXToolbar;
class QXToolbarTool;

// Whether the tool is one of the pen tools (its number after "QXIDM_": 10022 to 10031, 10050).
bool IsPenTool(QXToolbar* atb, QXToolbarTool* tool);
// Makes the clicked pen tool the current pen (its icon on the popup) and applies it. A name
// whose number cannot be read gives pen 1.
void SelectPen(QXToolbar* atb, QXToolbarTool* tool);
// Sends the current pen to the selected symbols.
void ApplyPenToSelection();
// The pen band's command: the current pen applied to the selection.
CommandTable penCommands();
// The current pen, 0 to 10 (0 until the first SelectPen).
qint32 CurrentPen();
void setCurrentPen(qint32 pen);

}  // namespace qx::main

#pragma once
// The zoom combo "QXIDM_10033": its list, the command behind it, and the percentage it shows.
// The zoom itself lives in the engine; the combo's text is the only state the shell keeps, and
// it is rewritten from the engine after every change (the engine reports a change through
// QXUI.DiagramViewChanged, which calls ShowZoomPercentage).
#include "main/commands/CommandTable.h"

#include <QString>

namespace qx::main {

class QXToolbar;

// String ids of the four zoom modes that are not percentages, and of the message for a text
// that is neither one of them nor a percentage from 10 to 1000.
inline constexpr qint32 kZoomModeStrings[] = {399, 400, 401, 402};
inline constexpr qint32 kZoomRejectedMessage = 394;

// Gives the combo the list "200%", "100%", "75%", "50%" and the four mode names, and shows
// "100%", when its list is empty; a list that has entries is left alone. A missing tool
// raises 91.
void FillZoomCombo(QXToolbar* toolbar);

// The command of the zoom combo of the main window's toolbar: a mode name goes to the engine
// unchanged, a whole percentage from 10 to 1000 (one trailing "%" and blanks allowed) as its
// digits; anything else brings message 394 and the combo shows the active diagram's zoom
// again. Failures of the toolbar, the parameter bag or the engine are passed over.
void ApplyZoom();
// The zoom combo's command: the zoom typed or chosen applied (ApplyZoom).
CommandTable zoomCommands();

// Shows the zoom the engine reports for that diagram ("<n>%"); nothing changes when the
// engine answers a non-zero code or the value is not a number. No range test.
void ShowZoomPercentage(qint32 hDgm);

// The text the engine receives as "ViewPercentage" for a typed combo text: a mode name
// unchanged, the digits of a percentage from 10 to 1000, or "" for a rejected text.
QString ZoomRequestText(const QString& comboText);

}  // namespace qx::main

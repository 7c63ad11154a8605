#pragma once
// The colour pickers of the Symbol Style toolbar (COLOR_FILL, COLOR_FONT, COLOR_PEN): the
// colour each one holds (a colour, or automatic: the kind's default), its check marks and the
// colour bar in its icon, and applying it to the selected symbols of the current diagram
// through the services engine's SetSymbolStyle.
//
// A colour tool's name is "COLOR_", the kind (FILL, FONT, PEN) and, for the entries of the
// picker's band, "_" and a suffix: a palette index 0 to 14, "AUTOMATIC" or "MORECOLOR".
// Colours are Windows colour values (red in the low byte). Every operation but the parser
// passes over a failing step and goes on with the next, as the toolbar's handlers do.
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

namespace qx::main {

class QXToolbar;
class QXToolbarTool;

// The parts of a colour tool name, with the state recorded for its kind: the colour shown
// (the default colour while automatic), whether it is automatic, the kind's default (white
// for FILL, black otherwise). kind and suffix are always set; the rest only for "COLOR_" names.
void ParseColorToolName(const QString& name, qint32& colour, bool& automatic, qint32& defaultColour, QString& kind,
                        QString& suffix);

// Sends the recorded colour of the name's kind to the selected symbols.
void ApplyColorToSelection(QXToolbar* atb, const QString& name);

// A click on a COLOR_ tool: the picker itself applies its colour again; AUTOMATIC, a palette
// entry or a colour chosen in the colour dialog (MORECOLOR) is recorded, shown and applied.
// True when a new colour or automatic was chosen.
bool RunColorCommand(QXToolbar* atb, QXToolbarTool* tool);

// Records (store True) or shows again (store False: colour and automatic are ignored) the
// state of the name's kind: the check mark on the matching entry of its band, the colour bar
// in the picker's icon.
void SetColorToolState(QXToolbar* atb, const QString& name, bool store, qint32 colour, bool automatic);

// The picker's icon: the base picture with a 16 by 4 bar of the colour along its bottom edge,
// on a 16 by 16 picture.
QImage DrawColorBar(const QImage& base, qint32 colour);

// Forgets every recorded colour (every kind automatic again).
void ResetColorStates();

// Sends the named values, after "bSelectedSymbols" = "True", to the selected symbols as one
// style text. When a value cannot be added to the text, nothing is sent and the failure is
// logged (a partial style would be applied as if it were whole). False when nothing was sent.
bool SendStyleToSelection(const QList<QPair<QString, QString>>& values);

}  // namespace qx::main

#pragma once
// Named text styles put to use: ApplyNamedStyle shows a style text on the Symbol Style band and
// applies it to the selection through the band's own handlers; ApplyTextStyleToSymbols gives
// one symbol of the current diagram a style text directly; ManageNamedStyles carries out the
// five named-style tools (choose from the combo, new, redefine the current one, delete from a
// list, redefine from a list) with the dialog component's name and list dialogs.
#include "main/commands/CommandTable.h"

#include "platform/com/Object.h"

#include <QString>

#include <functional>

namespace qx::main {

class QXToolbar;
class QXToolbarTool;

// The band's handlers that ApplyNamedStyle calls. Members left empty are the real ones
// (ApplySymbolStyle, ApplyTextAlignment, SetColorToolState, ApplyColorToSelection,
// RunColorCommand); tests install recording ones. Returns the set installed before.
struct NamedStyleHandlers {
  std::function<void(QXToolbar*, QXToolbarTool*)> applySymbolStyle;
  std::function<void(QXToolbar*, QXToolbarTool*)> applyTextAlignment;
  std::function<void(QXToolbar*, const QString&, bool, qint32, bool)> setColorToolState;
  std::function<void(QXToolbar*, const QString&)> applyColorToSelection;
  std::function<void(QXToolbar*, QXToolbarTool*)> runColorCommand;
};
NamedStyleHandlers setNamedStyleHandlers(NamedStyleHandlers handlers);

// Puts the style text on the band (font and size combos, emphasis and alignment buttons, font
// colour) and applies it to the selection: font with the recent fonts left alone, size,
// emphasis as the buttons now show it, alignment (none when the text names none), the font
// colour, and in bidirectional builds the direction. An empty text does nothing; a text with
// fewer than eight fields ends where the first missing field is read. Reports nothing.
void ApplyNamedStyle(QXToolbar* atb, const QString& styleText);

// Gives the symbol the style text: font name, height (the size in tenths of a point, halves
// to even), emphasis for the text textFor (0 the general font), alignment and direction
// through the services engine with the symbol selected alone, and the font colour. Nothing
// without a current diagram. The diagram's selection is given back on every way out.
void ApplyTextStyleToSymbols(const qx::com::ObjectRef& symbol, const QString& styleText, qint32 textFor);

// The named-style tools QXIDM_10060, 10063, 10065, 10066 and 10068; any other tool does
// nothing. For those five, tool refers afterwards to the named-style combo QXIDM_10060 of the
// main tools. Errors end a command quietly.
void ManageNamedStyles(QXToolbar* atb, QXToolbarTool*& tool);
// The tools of the named-style band, each carried out by ManageNamedStyles.
CommandTable namedStyleCommands();

// True when the settings can keep the (trimmed) name as a key of "NamedFontStyles": no "=",
// no line break, not beginning with "[" or ";".
bool IsStorableStyleName(const QString& name);

}  // namespace qx::main

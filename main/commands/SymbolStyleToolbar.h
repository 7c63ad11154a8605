#pragma once
// The Symbol Style band of the main window's toolbar, both ways: showing the common text style
// of the symbols selected in the active diagram window (UpdateSymbolStyleToolbar), the recent
// fonts at the top of the font combo (LoadRecentFonts), applying a font, size, emphasis,
// alignment or reading direction to the selection (ApplySymbolStyle, ApplyTextAlignment), the
// enabled states of the band's tools, and the symbol-type style command (QXIDM_10032).
//
// A symbol's style travels as a style parameter string read and written through the parameter
// bag; the services engine reads one symbol's (GetSymbolStyle) and applies one to the selected
// symbols of the current diagram (SetSymbolStyle). Every routine but InitSymbolStyleBand and
// ShowTextDirectionTools passes over a step that fails and goes on with the next.
#include "main/commands/CommandTable.h"

#include <QString>
#include <QtGlobal>

class QWidget;

namespace qx::main {

class QXToolbar;
class QXToolbarTool;

// Flags of the named-style apply: SkipRecentFonts keeps ApplySymbolStyle from touching the
// recent fonts; ApplyCheckedState makes it send the clicked emphasis tool's Checked state
// instead of turning the first symbol's value over.
struct SymbolStyleFlags {
  bool SkipRecentFonts = false;
  bool ApplyCheckedState = false;
};
SymbolStyleFlags& symbolStyleFlags();

// What the band needs of the main window, which stands on a floor above: the active diagram
// form when it is a diagram window (FQXDgmWnd or FQXDgmWnd2), and the main window itself. The
// shell installs them with its seam (main/shell/MainWindowShellCalls.cpp); until then both are null (no
// selection, no window to disable). Returns the ones installed before.
struct SymbolStyleWindows {
  QWidget* (*activeDiagramForm)() = nullptr;
  QWidget* (*mainWindow)() = nullptr;
};
SymbolStyleWindows setSymbolStyleWindows(SymbolStyleWindows windows);

// The text part that the selector QXIDM_10049 names: 1 name texts (string 852), 2 GC texts
// (853), 0 other texts (854), -1 all texts (anything else, 855 and "" among them).
qint16 StyleTextPart(QXToolbar* toolbar);
// The key suffix read from a symbol's style and the one written, for a text part.
QString ReadSuffix(qint16 textPart);
QString WrittenSuffix(qint16 textPart);

// The settings key of the recent fonts (section: the main section) and its longest value.
inline constexpr char kRecentFontsKey[] = "RecentFonts";
inline constexpr qint32 kRecentFontsMaxLength = 5000;

// Shows the selection's common style on the band (see the file comment); also refreshes the
// recent fonts and the named-style list and enables the band for the selection. While more
// than one symbol is read the main window is disabled with the busy pointer; both come back on
// every way out.
void UpdateSymbolStyleToolbar(QXToolbar* toolbar);
// Empties the font and size combos and unchecks emphasis, alignment and (bidirectional builds)
// direction tools. Enable states and lists stay.
void ClearSymbolStyleTools(QXToolbar* toolbar);
// Rebuilds the font combo: heading (847), up to five recent fonts, closing (848), then every
// screen font; widened to the widest screen font plus a scroll bar; the text shown before is
// selected again. Nothing until the screen fonts are loaded. Errors reach the caller.
void LoadRecentFonts(QXToolbar* toolbar);
// A font tool (QXIDM_10010 to QXIDM_10014) applied to the selection; a heading line of the
// font combo only shows the selection's style again.
void ApplySymbolStyle(QXToolbar* toolbar, QXToolbarTool* tool);
// An alignment (QXIDM_10015 to QXIDM_10017) or direction (QXIDM_10044 to QXIDM_10046) tool
// applied to the selection; sent whatever is selected.
void ApplyTextAlignment(QXToolbar* toolbar, QXToolbarTool* tool);
// Marks the tools of a band of the main toolbar ("Symbol Style", the colour pickers, "id_Pens",
// "id_ManageNamedStyle", "id_SearchContext", "id_OSLCCMMangament") for enabling or disabling.
// A band the toolbar does not have: nothing.
void UpdateSymbolStyleToolStates(bool enable, const QString& bandName);
// Marks the font, emphasis, alignment, named-style (and in bidirectional builds direction)
// tools of the toolbar for enabling or disabling.
void EnableSymbolStyleTools(QXToolbar* toolbar, bool enable);
// Start-up: white fill, black pen and font, pen 1, every tool of every band marked disabled.
void InitColorTools(QXToolbar* toolbar);
// Start-up and encyclopedia close: the band disabled, the matrix tools hidden, the direction
// tools shown in bidirectional builds.
void InitSymbolStyleBand(QXToolbar* toolbar);
void ShowTextDirectionTools(QXToolbar* toolbar);
// QXIDM_10032: the one selected symbol's style becomes its type's style; a beep when there is
// not exactly one symbol or its style or type cannot be read.
void RunSelectedSymbolCommand(QXToolbar* toolbar);

// The commands of the Symbol Style band: the text-part selector, the font, size, emphasis and
// alignment tools, the type-style command.
CommandTable symbolStyleCommands();

}  // namespace qx::main

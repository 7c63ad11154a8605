#pragma once
// The combos of the Symbol Style band that get their lists when the main window loads: the
// font combo's sorted screen fonts (FillFontCombo), the text-part selector and the font sizes
// (FillFontSizeCombo), and the named styles (FillNamedStyleCombo), with the measuring that
// widens a combo to its widest entry. What the band's other handlers do (recent fonts, colour
// pickers, pens, tool states, storing a style) goes through SymbolStyleCalls.h.
#include <QString>
#include <QStringList>

#include <functional>

namespace qx::main {

class QXToolbar;
class QXToolbarTool;

// ---- fonts
// The screen's font names, sorted; empty until FillFontCombo has run. Read once per run.
const QStringList& ScreenFonts();
bool ScreenFontsLoaded();
// Sorts list[low..high] (0-based, inclusive) ascending by UTF-16 code units, so capitals come
// before small letters ("Arial" before "arial", "@x" before "A"). Any size of list.
void QuickSortStrings(QStringList& list, qint32 low, qint32 high);
// The screen's fonts as the platform lists them, sorted as above (what FillFontCombo loads).
QStringList ReadSortedScreenFonts();
// Loads the sorted screen fonts the first time, then has LoadRecentFonts fill the font combo.
void FillFontCombo(QXToolbar* toolbar);
// Where the screen fonts are read from (null: the platform's font database); for tests.
// Returns the one set before.
using ScreenFontSource = std::function<QStringList()>;
ScreenFontSource setScreenFontSource(ScreenFontSource source);
// Forgets the loaded fonts (a new run, for tests).
void ResetScreenFonts();

// ---- sizes and the text-part selector
// When empty: the text-part selector "QXIDM_10049" gets strings 855, 852, 853, 854, is made as
// wide as its widest entry plus a scroll bar, and shows 855; the size combo "QXIDM_10011" gets
// the point sizes and shows "9". Then the colour pickers, pen 1 and the band's tool states.
// Failures reach the caller.
void FillFontSizeCombo(QXToolbar* toolbar);
inline constexpr const char* kFontSizes[] = {"8",  "9",  "10", "11", "12", "14", "16", "18",
                                             "20", "22", "24", "26", "28", "36", "48", "72"};

// ---- named styles
// Rebuilds the named-style combo "QXIDM_10060" from the settings section "NamedFontStyles",
// making and storing the two default styles (strings 859 and 861) when they are missing; the
// combo keeps its text only when it names a listed style; its width is at least 50. Any
// failure ends it silently.
void FillNamedStyleCombo(QXToolbar* toolbar);
inline constexpr qint32 kNamedStyleMinimumWidth = 50;
// The style names a section text lists (entries "name=value", each ended by a NUL): entries
// without "=" or with an empty value are left out; text after the last NUL is not examined.
QStringList NamedStyleNames(const QString& section);

// ---- measuring
// The width in device pixels of an entry text in the font of a combo's control (window
// handle): asked of the dialog component's GDIP_MeasureString, measured with the control's
// font metrics when that answers 0.
qint32 MeasureComboEntry(qint32 comboWindow, const QString& text);
// The width of a vertical scroll bar.
qint32 VerticalScrollBarWidth();

// ---- settings and the load hook
// The limit of selected symbols the Symbol Style handlers inspect (gMaxSymbolSelectStyle).
void SetMaxSymbolSelectStyle(qint32 value);
// No effect: the main window's load calls it with its toolbar before the tools are set up.
void NoOpLoadHook(QXToolbar* toolbar);

}  // namespace qx::main

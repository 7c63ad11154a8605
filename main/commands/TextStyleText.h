#pragma once
// The style text of the Symbol Style toolbar: one line that describes a text style, nine
// fields joined by "," with no quoting (font name, size, "Bold", "Italic", "Underline",
// alignment "Left"/"Center"/"Right", automatic font colour "True"/"False", the font colour in
// upper-case hexadecimal, direction "LTR"/"CONTEXTUAL"/"RTL" in bidirectional builds only);
// and the named styles: style texts kept by name in the settings section "NamedFontStyles"
// (an empty value is a deleted style) and listed in the named-style combo QXIDM_10060.
#include <QString>

namespace qx::main {

class QXToolbar;
class QXToolbarTool;

// The section of the product settings file that holds the named styles.
inline constexpr char kNamedFontStylesSection[] = "NamedFontStyles";

// The style text of the toolbar's current state (combos, emphasis, alignment and direction
// buttons, the font colour picker's recorded state).
QString GetCurrentTextStyle(QXToolbar* atb);
// The style text of engine values: font flags 2 bold, 4 italic, 8 underline; alignment 1, 2,
// 4 (left, centre, right), else 0x400, 0x800, 0x1000; direction 1 left to right, 2 right to
// left, 3 by context.
QString MeasureStyleName(const QString& fontName, qint16 pointSize, qint32 fontFlags, qint32 alignFlags,
                         bool automaticColour, qint32 colour, const qint32& directionFlags);
// The stored style text of a name (at most 255 characters); "" when it is not stored or deleted.
QString NamedStylesSection(const QString& styleName);
// The name of a stored style for the style text: an exact match anywhere in the section wins,
// else the first style of the same font and size; "" when none. Only the first 2,048
// characters of the section are seen.
QString ReadNamedStyle(QXToolbar* atb, const QString& styleText);
// Stores the toolbar's current style under the name and lists the name in the combo once.
void AddNamedStyleToCombo(QXToolbar* atb, QXToolbarTool* combo, const QString& styleName);
// Stores the style text under the name and lists the name in the combo once.
void LoadNamedStylesCombo(QXToolbar* atb, QXToolbarTool* combo, const QString& styleName, const QString& styleText);

}  // namespace qx::main

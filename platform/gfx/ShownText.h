#pragma once
// Text of the model (names, captions, values) as the user interface shows it. Such text comes
// from other people's files, so it is never read as rich text, and it is cut to what can be
// seen before anything measures or shapes it: a name of megabytes would otherwise take seconds
// at every paint and make a caption as wide as the name. Only what is shown is cut; the text
// itself stays as it is.
#include <QFontMetrics>
#include <QString>

namespace qx::gfx {

// Characters beyond these are never seen on one line: a thousand characters of the narrowest
// font are wider than a screen.
inline constexpr qsizetype kShownTextLength = 1000;

// The text, cut to kShownTextLength characters with "…" at the end when longer (never between
// the halves of a surrogate pair).
QString shownText(const QString& text);

// The text on one line at most `width` pixels wide in the font, with "…" where it is cut.
QString elidedText(const QString& text, const QFontMetrics& metrics, int width, Qt::TextElideMode mode = Qt::ElideRight);

// The text for a tool tip: cut as shownText, and escaped where Qt would take it for rich text
// (a tool tip decides that by itself), so that it shows as typed.
QString toolTipText(const QString& text);

}  // namespace qx::gfx

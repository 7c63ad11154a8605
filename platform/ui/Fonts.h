#pragma once
// Font details the forms keep beyond what a Qt font holds: the character set a form or
// control was given (Qt picks glyphs by Unicode, so it does not change the drawing, but it is
// part of the form's settings), and the sizes a standard font object accepts.
class QWidget;

namespace qx::ui {

// The character set given to the widget's font; 1 (the default character set) when none was.
int fontCharset(const QWidget* widget);
void setFontCharset(QWidget* widget, int charset);

// The size in points a standard font object reports after being given `points`: the size
// of the nearest whole pixel height at the screen's resolution (8 gives 8.25 at 96 dpi).
double standardFontSize(double points);

}  // namespace qx::ui

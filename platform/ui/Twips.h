#pragma once
// Twips (1/1440 inch), the unit of form layouts, at the resolution of the primary screen:
// twips per pixel is 1440 divided by the screen's logical dots per inch (15 at 96 dpi).
class QWidget;
class QRect;

namespace qx::ui {

double twipsPerPixelX();
double twipsPerPixelY();

// Twips to pixels, rounded to the nearest pixel, and back.
int pixelsX(double twips);
int pixelsY(double twips);
double twipsX(int pixels);
double twipsY(int pixels);

// A rectangle given in twips, in pixels.
QRect pixelRect(double left, double top, double width, double height);
// Places a widget at a rectangle given in twips (relative to its parent).
void setTwipsGeometry(QWidget* widget, double left, double top, double width, double height);

}  // namespace qx::ui

/*
 * Converts between twips and pixels with the primary screen's resolution, read afresh at each call
 * and separately for the two axes.
 */
#include "platform/ui/Twips.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace qx::ui {
namespace {

// Falls back to 96 when there is no screen or it reports no usable value, so the divisions above
// it never meet zero.
double dpi(bool horizontal) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double d = screen ? (horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) : 96.0;
  return d > 0 ? d : 96.0;
}

}  // namespace

double twipsPerPixelX() { return 1440.0 / dpi(true); }
double twipsPerPixelY() { return 1440.0 / dpi(false); }

int pixelsX(double twips) { return int(std::lround(twips / twipsPerPixelX())); }
int pixelsY(double twips) { return int(std::lround(twips / twipsPerPixelY())); }
double twipsX(int pixels) { return pixels * twipsPerPixelX(); }
double twipsY(int pixels) { return pixels * twipsPerPixelY(); }

// Position and size are rounded separately: at 15 twips per pixel, left 7 and width 7 both give 0,
// though their sum 14 gives 1.
QRect pixelRect(double left, double top, double width, double height) {
  return QRect(pixelsX(left), pixelsY(top), pixelsX(width), pixelsY(height));
}

void setTwipsGeometry(QWidget* widget, double left, double top, double width, double height) {
  if (widget) widget->setGeometry(pixelRect(left, top, width, height));
}

}  // namespace qx::ui

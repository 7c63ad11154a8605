/*
 * Keeps a character set number on a widget as a dynamic property and rounds font sizes to whole
 * pixels.
 */
#include "platform/ui/Fonts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace qx::ui {
namespace {
constexpr const char* kCharsetProperty = "qxFontCharset";
}

int fontCharset(const QWidget* widget) {
  const QVariant v = widget ? widget->property(kCharsetProperty) : QVariant();
  return v.isValid() ? v.toInt() : 1;
}

void setFontCharset(QWidget* widget, int charset) {
  if (widget) widget->setProperty(kCharsetProperty, charset);
}

double standardFontSize(double points) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96.0;
  if (points <= 0) return 0;
  // At 96 dpi, 9 points are exactly 12 pixels and stay 9, while 10 points are 13.33, become 13
  // pixels and give 9.75.
  const double pixels = std::max(1.0, std::round(points * dpi / 72.0));
  // The font object keeps sizes in ten-thousandths of a point.
  return std::round(pixels * 72.0 / dpi * 10000.0) / 10000.0;
}

}  // namespace qx::ui

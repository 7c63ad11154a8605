#pragma once
// Colours in the byte order the drawing callers use: a 32-bit value with red in the
// low byte, then green, then blue (the top byte is ignored), and their Qt forms.
#include <QColor>
#include <QtGlobal>

namespace qx::gfx {

using ColourRef = quint32;

constexpr ColourRef rgb(int red, int green, int blue) {
  return ColourRef(red & 0xFF) | (ColourRef(green & 0xFF) << 8) | (ColourRef(blue & 0xFF) << 16);
}
constexpr int redOf(ColourRef c) { return int(c & 0xFF); }
constexpr int greenOf(ColourRef c) { return int((c >> 8) & 0xFF); }
constexpr int blueOf(ColourRef c) { return int((c >> 16) & 0xFF); }

// The opaque colour with the same red, green and blue.
inline QColor toQColor(ColourRef c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }
// Drops the alpha channel.
inline ColourRef fromQColor(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }
// 0xAARRGGBB with alpha 255, the form that 32-bit ARGB surfaces store.
constexpr quint32 toArgb(ColourRef c) {
  return 0xFF000000u | (quint32(redOf(c)) << 16) | (quint32(greenOf(c)) << 8) | quint32(blueOf(c));
}

}  // namespace qx::gfx

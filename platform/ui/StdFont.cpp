/*
 * Keeps a QFont behind the members of a font object and turns variants into QFonts. Setters adjust
 * incoming sizes and weights before they reach the QFont, and Size converts a pixel-sized font to
 * points on the way out. fromVariant tries a plain QFont first, then a StdFont, and at last any
 * object whose members can be read by name.
 */
#include "platform/ui/StdFont.h"

#include "platform/ui/Fonts.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

#include <cmath>

namespace qx::ui {

StdFont::StdFont(const QFont& font, int charset) : m_font(font), m_charset(qint16(charset)) {}

// pointSizeF is negative for a font set in pixels; its size is then converted at 96 dpi, so 16
// pixels count as 12 points.
double StdFont::Size() const {
  const double points = m_font.pointSizeF();
  return points > 0 ? points : standardFontSize(m_font.pixelSize() * 72.0 / 96.0);
}

void StdFont::setSize(double points) {
  if (points <= 0) throw qx::com::ComError(qx::com::InvalidProcedureCall);
  m_font.setPointSizeF(standardFontSize(points));
}

qint16 StdFont::Weight() const {
  // QFont weights are the same 100..900 scale.
  return qint16(m_font.weight());
}

void StdFont::setWeight(qint16 weight) {
  m_font.setWeight(QFont::Weight(std::clamp<int>(weight, 100, 900)));
}

bool StdFont::fromVariant(const QVariant& value, QFont& font, int* charset) {
  if (value.metaType() == QMetaType::fromType<QFont>()) {
    font = value.value<QFont>();
    if (charset) *charset = 1;
    return true;
  }
  QObject* obj = qx::com::toObjectRef(value).get();
  if (!obj) return false;
  if (auto* f = qobject_cast<StdFont*>(obj)) {
    font = f->font();
    if (charset) *charset = f->Charset();
    return true;
  }
  // Any other font object: read the members it has, by name.
  QFont out = font;
  // A missing or unreadable member leaves that part of the caller's font, and the caller's
  // charset, as they came in.
  auto read = [&](const char* name, auto apply) {
    if (!qx::com::hasMember(obj, name)) return;
    try {
      apply(qx::com::get(obj, name));
    } catch (const qx::com::ComError&) {
      // A member that cannot be read keeps the font's value.
    }
  };
  read("Name", [&](const QVariant& v) { out.setFamily(v.toString()); });
  read("Size", [&](const QVariant& v) {
    if (v.toDouble() > 0) out.setPointSizeF(v.toDouble());
  });
  read("Bold", [&](const QVariant& v) { out.setWeight(v.toBool() ? QFont::Bold : QFont::Normal); });
  read("Italic", [&](const QVariant& v) { out.setItalic(v.toBool()); });
  read("Underline", [&](const QVariant& v) { out.setUnderline(v.toBool()); });
  read("Strikethrough", [&](const QVariant& v) { out.setStrikeOut(v.toBool()); });
  read("Charset", [&](const QVariant& v) {
    if (charset) *charset = v.toInt();
  });
  font = out;
  return true;
}

}  // namespace qx::ui

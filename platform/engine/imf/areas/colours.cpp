// IMF members: the pen, fill and font colours of symbols, each an enabled flag with red,
// green and blue parts (a disabled colour keeps its parts). The font colours for the name,
// the GC text and other texts are kept apart; unset, they read as the symbol's font colour.
#include "platform/engine/imf/areas/DiagramAreaSupport.h"
#include "platform/engine/imf/generated/ImfEngine.h"

namespace qx::engine {

using namespace diagramarea;

namespace {

// Reads and writes six colours of a diagram symbol through one getter and one setter, with the
// engine members below as thin wrappers that only pick the Part. Pen, fill and font live in the
// symbol's own data, while the three text colours are stored as short strings in its field map. A
// read goes from handles to symbol to colourOf, which unifies both storages, and then splits the
// packed value into its parts. A write checks handles and ranges, packs the parts, and lets
// DiagramOps::change apply setColourOf to the symbol.
enum class Part { Pen, Fill, Font, FontForName, FontForGC, FontForOther };

// Field numbers (beyond the engine's own) under which the part colours are kept.
qint32 partField(Part p) { return p == Part::FontForName ? 1001 : p == Part::FontForGC ? 1002 : 1003; }

SymbolColour colourOf(const DiagramSymbol& s, Part p) {
  switch (p) {
    case Part::Pen: return s.data.pen;
    case Part::Fill: return s.data.fill;
    case Part::Font: return s.data.font;
    default: {
      // A field never written gives an empty string, which splits into one piece rather than two,
      // so the size test below falls back to the font colour. A stored "1 255" splits into "1" and
      // "255" and reads as enabled with value 255.
      const QStringList v = s.fields.value(partField(p)).split(QLatin1Char(' '));
      if (v.size() != 2) return s.data.font;
      return SymbolColour{v[0] == QLatin1String("1"), v[1].toInt()};
    }
  }
}

// Writes the form colourOf reads back: exactly two pieces with one space between them. Another
// separator or a third piece would make the stored colour read as unset.
void setColourOf(DiagramSymbol& s, Part p, const SymbolColour& c) {
  switch (p) {
    case Part::Pen: s.data.pen = c; break;
    case Part::Fill: s.data.fill = c; break;
    case Part::Font: s.data.font = c; break;
    default: s.fields.insert(partField(p), QStringLiteral("%1 %2").arg(c.enabled ? 1 : 0).arg(c.value)); break;
  }
}

// The four outputs are written only once both handles are found; on a bad handle they keep what
// the caller had in them.
qint32 getColour(qint32 h, qint32 symbol, Part p, qint32& enabled, qint32& r, qint32& g, qint32& b) {
  QX_DIAGRAM_OR_RETURN(d, h);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  const SymbolColour c = colourOf(*s, p);
  enabled = c.enabled ? 1 : 0;
  // Red sits in the lowest byte, green in the next, blue in the third. For example 33023 gives red
  // 255, green 128 and blue 0.
  r = c.value & 0xFF;
  g = (c.value >> 8) & 0xFF;
  b = (c.value >> 16) & 0xFF;
  return IME_OK;
}

qint32 setColour(qint32 h, qint32 symbol, Part p, qint32 enabled, qint32 r, qint32 g, qint32 b) {
  QX_DIAGRAM_OR_RETURN(d, h);
  // The symbol is looked up here only so that a bad handle answers its own code, ahead of the
  // range check; the write itself goes through the handle and the symbol that change passes in.
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  Q_UNUSED(s);
  // Checked even when the colour is being disabled, since the parts are stored anyway. Without it
  // a part could spill into its neighbour: green 256 shifted by 8 is 65536, which would read back
  // as blue 1.
  if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) return IME_INVALIDVALUE;
  // Any nonzero flag counts as enabled and reads back as 1. Red 255, green 128, blue 0 pack to 255
  // + 32768 = 33023.
  const SymbolColour c{enabled != 0, r | (g << 8) | (b << 16)};
  Error e;
  // The lambda uses the comma operator to store the colour and then return true, as setColourOf
  // itself returns nothing.
  return DiagramOps::change(h, symbol, [&](DiagramSymbol& x, Error*) { return setColourOf(x, p, c), true; }, &e) ? IME_OK
                                                                                                                   : symbolResult(e);
}

}  // namespace

qint32 ImfEngine::impl_QXGetSymbolPenColor(qint32& h, qint32& s, qint32& lpbEnabled, qint32& lpwR, qint32& lpwG, qint32& lpwB) {
  return getColour(h, s, Part::Pen, lpbEnabled, lpwR, lpwG, lpwB);
}

qint32 ImfEngine::impl_QXSetSymbolPenColor(qint32& h, qint32& s, qint32 lpbEnabled, qint32 lpwR, qint32 lpwG, qint32 lpwB) {
  return setColour(h, s, Part::Pen, lpbEnabled, lpwR, lpwG, lpwB);
}

qint32 ImfEngine::impl_QXGetSymbolFillColor(qint32& h, qint32& s, qint32& lpbEnabled, qint32& lpwR, qint32& lpwG, qint32& lpwB) {
  return getColour(h, s, Part::Fill, lpbEnabled, lpwR, lpwG, lpwB);
}

qint32 ImfEngine::impl_QXSetSymbolFillColor(qint32& h, qint32& s, qint32 lpbEnabled, qint32 lpwR, qint32 lpwG, qint32 lpwB) {
  return setColour(h, s, Part::Fill, lpbEnabled, lpwR, lpwG, lpwB);
}

qint32 ImfEngine::impl_QXGetSymbolFontColor(qint32& h, qint32& s, qint32& lpbEnabled, qint32& lpwR, qint32& lpwG, qint32& lpwB) {
  return getColour(h, s, Part::Font, lpbEnabled, lpwR, lpwG, lpwB);
}

// This also changes what the name, GC and other text colours read as, for those that have no value
// of their own yet.
qint32 ImfEngine::impl_QXSetSymbolFontColor(qint32& h, qint32& s, qint32 lpbEnabled, qint32 lpwR, qint32 lpwG, qint32 lpwB) {
  return setColour(h, s, Part::Font, lpbEnabled, lpwR, lpwG, lpwB);
}

// While the name colour is unset, the enabled flag comes from the font colour too, not just the
// three parts.
qint32 ImfEngine::impl_QXGetSymbolFontColorForName(qint32& h, qint32& s, qint32& lpbEnabled, qint32& lpwR, qint32& lpwG, qint32& lpwB) {
  return getColour(h, s, Part::FontForName, lpbEnabled, lpwR, lpwG, lpwB);
}

qint32 ImfEngine::impl_QXGetSymbolFontColorForGC(qint32& h, qint32& s, qint32& lpbEnabled, qint32& lpwR, qint32& lpwG, qint32& lpwB) {
  return getColour(h, s, Part::FontForGC, lpbEnabled, lpwR, lpwG, lpwB);
}

qint32 ImfEngine::impl_QXGetSymbolFontColorForOther(qint32& h, qint32& s, qint32& lpbEnabled, qint32& lpwR, qint32& lpwG, qint32& lpwB) {
  return getColour(h, s, Part::FontForOther, lpbEnabled, lpwR, lpwG, lpwB);
}

// After this call the name colour no longer follows the font colour, even if it was stored as
// disabled, because "0 33023" is still a two-piece value.
qint32 ImfEngine::impl_QXSetSymbolFontColorForName(qint32& h, qint32& s, qint32 lpbEnabled, qint32 lpwR, qint32 lpwG, qint32 lpwB) {
  return setColour(h, s, Part::FontForName, lpbEnabled, lpwR, lpwG, lpwB);
}

qint32 ImfEngine::impl_QXSetSymbolFontColorForGC(qint32& h, qint32& s, qint32 lpbEnabled, qint32 lpwR, qint32 lpwG, qint32 lpwB) {
  return setColour(h, s, Part::FontForGC, lpbEnabled, lpwR, lpwG, lpwB);
}

qint32 ImfEngine::impl_QXSetSymbolFontColorForOther(qint32& h, qint32& s, qint32 lpbEnabled, qint32 lpwR, qint32 lpwG, qint32 lpwB) {
  return setColour(h, s, Part::FontForOther, lpbEnabled, lpwR, lpwG, lpwB);
}

// The DGX forms from here on pass the same Part to the same helpers, so a colour set through one
// form reads the same through the other.
qint32 ImfEngine::impl_QXGetSymbolPenColorDGX(qint32& h, qint32& s, qint32& lpbEnabled, qint32& lpwR, qint32& lpwG, qint32& lpwB) {
  return getColour(h, s, Part::Pen, lpbEnabled, lpwR, lpwG, lpwB);
}

qint32 ImfEngine::impl_QXSetSymbolPenColorDGX(qint32& h, qint32& s, qint32 lpbEnabled, qint32 lpwR, qint32 lpwG, qint32 lpwB) {
  return setColour(h, s, Part::Pen, lpbEnabled, lpwR, lpwG, lpwB);
}

qint32 ImfEngine::impl_QXGetSymbolFillColorDGX(qint32& h, qint32& s, qint32& lpbEnabled, qint32& lpwR, qint32& lpwG, qint32& lpwB) {
  return getColour(h, s, Part::Fill, lpbEnabled, lpwR, lpwG, lpwB);
}

qint32 ImfEngine::impl_QXSetSymbolFillColorDGX(qint32& h, qint32& s, qint32 lpbEnabled, qint32 lpwR, qint32 lpwG, qint32 lpwB) {
  return setColour(h, s, Part::Fill, lpbEnabled, lpwR, lpwG, lpwB);
}

qint32 ImfEngine::impl_QXGetSymbolFontColorDGX(qint32& h, qint32& s, qint32& lpbEnabled, qint32& lpwR, qint32& lpwG, qint32& lpwB) {
  return getColour(h, s, Part::Font, lpbEnabled, lpwR, lpwG, lpwB);
}

qint32 ImfEngine::impl_QXSetSymbolFontColorDGX(qint32& h, qint32& s, qint32 lpbEnabled, qint32 lpwR, qint32 lpwG, qint32 lpwB) {
  return setColour(h, s, Part::Font, lpbEnabled, lpwR, lpwG, lpwB);
}

qint32 ImfEngine::impl_QXGetSymbolFontColorForNameDGX(qint32& h, qint32& s, qint32& lpbEnabled, qint32& lpwR, qint32& lpwG, qint32& lpwB) {
  return getColour(h, s, Part::FontForName, lpbEnabled, lpwR, lpwG, lpwB);
}

qint32 ImfEngine::impl_QXGetSymbolFontColorForGCDGX(qint32& h, qint32& s, qint32& lpbEnabled, qint32& lpwR, qint32& lpwG, qint32& lpwB) {
  return getColour(h, s, Part::FontForGC, lpbEnabled, lpwR, lpwG, lpwB);
}

qint32 ImfEngine::impl_QXGetSymbolFontColorForOtherDGX(qint32& h, qint32& s, qint32& lpbEnabled, qint32& lpwR, qint32& lpwG, qint32& lpwB) {
  return getColour(h, s, Part::FontForOther, lpbEnabled, lpwR, lpwG, lpwB);
}

qint32 ImfEngine::impl_QXSetSymbolFontColorForNameDGX(qint32& h, qint32& s, qint32 lpbEnabled, qint32 lpwR, qint32 lpwG, qint32 lpwB) {
  return setColour(h, s, Part::FontForName, lpbEnabled, lpwR, lpwG, lpwB);
}

qint32 ImfEngine::impl_QXSetSymbolFontColorForGCDGX(qint32& h, qint32& s, qint32 lpbEnabled, qint32 lpwR, qint32 lpwG, qint32 lpwB) {
  return setColour(h, s, Part::FontForGC, lpbEnabled, lpwR, lpwG, lpwB);
}

qint32 ImfEngine::impl_QXSetSymbolFontColorForOtherDGX(qint32& h, qint32& s, qint32 lpbEnabled, qint32 lpwR, qint32 lpwG, qint32 lpwB) {
  return setColour(h, s, Part::FontForOther, lpbEnabled, lpwR, lpwG, lpwB);
}

}  // namespace qx::engine

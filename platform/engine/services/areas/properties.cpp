// The services engine: a property of an open definition, diagram or symbol as XML, and the
// text style of symbols (read from one symbol, applied to the selection of the current diagram
// or kept as the default style of a symbol type for the symbols made after it).
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagram/DiagramPainter.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/PropertyText.h"
#include "platform/engine/params/ParamText.h"
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/engine/services/ServicesSupport.h"

#include <QGuiApplication>

#include <optional>

namespace qx::engine {

using namespace services;

namespace {

qint32 xmlOf(const ItemRecord* record, qint32 missing, const QString& name, QString& xml, qint32& rc) {
  xml.clear();
  Error err;
  if (!ency()) rc = kNoEncyclopedia;
  else if (!record) rc = missing;
  else rc = propertyXml(*ency(), *record, name, &xml, &err) ? IME_OK : code(err);
  return rc;
}

// A symbol's text style as a parameter text: font face, height (points) and the bold, italic
// and underline flags for the whole symbol and for its name and GC parts, the alignment and
// the text direction. The fonts are the ones the symbol is drawn in: a symbol without a face
// or height of its own is drawn in the program's font at 9 points (DiagramPainter), a part
// without a font of its own in the symbol's.
QString symbolStyleText(const SymbolData& data) {
  QString text;
  const auto truth = [](bool on) { return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); };
  const auto ownFont = [](const SymbolFont& f) { return !f.face.isEmpty() || f.height != 0; };
  const auto font = [&](const SymbolFont& part, const QString& suffix) {
    const SymbolFont& f = ownFont(part) ? part : data.allFont;
    const QString face = f.face.isEmpty() ? QGuiApplication::font().family() : f.face;
    ParamText::set(QStringLiteral("FontName") + suffix, face, &text);
    ParamText::set(QStringLiteral("FontHeight") + suffix, QString::number(f.height > 0 ? f.height / 10 : 9), &text);
    ParamText::set(QStringLiteral("FontBold") + suffix, truth(f.flags & 2), &text);
    ParamText::set(QStringLiteral("FontItalic") + suffix, truth(f.flags & 4), &text);
    ParamText::set(QStringLiteral("FontUnderline") + suffix, truth(f.flags & 8), &text);
  };
  font(data.allFont, QString());
  font(data.nameFont, QStringLiteral("_ForName"));
  font(data.gcFont, QStringLiteral("_ForGC"));
  // Text flags without an alignment are drawn centred.
  const qint32 align = textAlignment(data.textStyle);
  ParamText::set(QStringLiteral("TextStyle"),
                 align == 1 ? QStringLiteral("Left") : align == 4 ? QStringLiteral("Right") : QStringLiteral("Center"), &text);
  const qint32 direction = data.textDirection & 3;
  ParamText::set(QStringLiteral("TextDirection"),
                 direction == 3 ? QStringLiteral("CONTEXTUAL") : direction == 2 ? QStringLiteral("RTL") : QStringLiteral("LTR"),
                 &text);
  return text;
}


// The font colours of the name, GC and other texts, kept among the symbol's fields as the IMF
// colour members keep them ("enabled value"); unset, a part reads as the symbol's font colour.
constexpr qint32 kPartColourField[] = {0, 1001, 1002, 1003};

// The text parts a style key may name: the plain key (every text), "_ForName", "_ForGC",
// "_ForOther".
const QStringList& partSuffixes() {
  static const QStringList suffixes{QString(), QStringLiteral("_ForName"), QStringLiteral("_ForGC"),
                                    QStringLiteral("_ForOther")};
  return suffixes;
}

// What one style text asks of a text part; unset members are left as they are.
struct FontRequest {
  std::optional<QString> face;
  std::optional<qint32> height;  // tenths of a point
  std::optional<bool> bold, italic, underline;
  std::optional<qint32> colour;
  std::optional<bool> automatic;
  bool any() const { return face || height || bold || italic || underline; }
};

struct ColourRequest {
  std::optional<qint32> colour;
  std::optional<bool> automatic;
};

struct StyleRequest {
  FontRequest parts[4];  // plain, name, GC, other
  ColourRequest fill, pen;
  std::optional<qint32> penStyle, textStyle, textDirection;
};

// The pens of the pen picker (0 to 10: thin, solid, thick, dashed, dotted, dash-dot,
// dash-dot-dot, double, thick dashed, thick dotted, none) in the symbol's pen style word: the
// line kind in the low bits (1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none), the width in
// the high bits (48: 2, 64: 3, 128: 4 units).
qint32 penStyleOfPen(qint32 pen) {
  static const qint32 styles[] = {0, 48, 64, 1, 2, 3, 4, 128, 64 | 1, 64 | 2, 5};
  return styles[pen];
}

// A Boolean value text: only the texts ParamText reads either way count.
bool strictBool(const QString& value, bool* out) {
  const bool a = ParamText::toBool(value, false), b = ParamText::toBool(value, true);
  if (a != b) return false;
  *out = a;
  return true;
}

qsizetype indexIgnoringCase(const QStringList& list, const QString& text) {
  for (qsizetype i = 0; i < list.size(); ++i)
    if (list[i].compare(text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

bool wholeNumber(const QString& value, qint32 low, qint32 high, qint32* out) {
  bool ok = false;
  const qint64 n = value.trimmed().toLongLong(&ok);
  if (!ok || n < low || n > high) return false;
  *out = qint32(n);
  return true;
}

// Reads every key the engine knows from the text; false (with the key in *bad) when a value
// cannot be applied. Keys it does not know are passed over.
bool readStyleRequest(const QString& text, StyleRequest* r, QString* bad) {
  QString v;
  const auto has = [&](const QString& key) { return ParamText::get(text, key, &v); };
  const auto fail = [&](const QString& key) { return *bad = key, false; };
  for (int i = 0; i < 4; ++i) {
    const QString& sfx = partSuffixes()[i];
    FontRequest& f = r->parts[i];
    if (has(QStringLiteral("FontName") + sfx)) {
      if (v.trimmed().isEmpty()) return fail(QStringLiteral("FontName") + sfx);
      f.face = v.trimmed();
    }
    qint32 n = 0;
    bool b = false;
    if (has(QStringLiteral("FontHeight") + sfx)) {
      if (!wholeNumber(v, 1, 1638, &n)) return fail(QStringLiteral("FontHeight") + sfx);
      f.height = n * 10;
    }
    const struct {
      const char* key;
      std::optional<bool> FontRequest::*member;
    } flags[] = {{"FontBold", &FontRequest::bold}, {"FontItalic", &FontRequest::italic},
                 {"FontUnderline", &FontRequest::underline}};
    for (const auto& flag : flags) {
      const QString key = QLatin1String(flag.key) + sfx;
      if (!has(key)) continue;
      if (!strictBool(v, &b)) return fail(key);
      f.*flag.member = b;
    }
    if (has(QStringLiteral("FontColor") + sfx)) {
      if (!wholeNumber(v, 0, 0xFFFFFF, &n)) return fail(QStringLiteral("FontColor") + sfx);
      f.colour = n;
    }
  }
  // The automatic flag of the font goes with the part whose colour the text sets (the plain
  // colour when it sets none).
  if (has(QStringLiteral("bFontAutomatic"))) {
    bool b = false;
    if (!strictBool(v, &b)) return fail(QStringLiteral("bFontAutomatic"));
    bool placed = false;
    for (FontRequest& f : r->parts)
      if (f.colour) f.automatic = b, placed = true;
    if (!placed) r->parts[0].automatic = b;
  }
  const struct {
    const char* colourKey;
    const char* flagKey;
    ColourRequest StyleRequest::*member;
  } colours[] = {{"FillColor", "bFillAutomatic", &StyleRequest::fill}, {"PenColor", "bPenAutomatic", &StyleRequest::pen}};
  for (const auto& c : colours) {
    qint32 n = 0;
    bool b = false;
    if (has(QLatin1String(c.colourKey))) {
      if (!wholeNumber(v, 0, 0xFFFFFF, &n)) return fail(QLatin1String(c.colourKey));
      (r->*c.member).colour = n;
    }
    if (has(QLatin1String(c.flagKey))) {
      if (!strictBool(v, &b)) return fail(QLatin1String(c.flagKey));
      (r->*c.member).automatic = b;
    }
  }
  qint32 n = 0;
  if (has(QStringLiteral("PenStyle"))) {
    if (!wholeNumber(v, 0, 10, &n)) return fail(QStringLiteral("PenStyle"));
    r->penStyle = penStyleOfPen(n);
  }
  // Kept in the engine's text flags: alignment 1 left, 2 centre, 4 right; direction 1 left to
  // right, 2 right to left, 3 by context.
  static const QStringList styles{QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")};
  static const QStringList directions{QStringLiteral("LTR"), QStringLiteral("RTL"), QStringLiteral("CONTEXTUAL")};
  if (has(QStringLiteral("TextStyle"))) {
    const qsizetype i = indexIgnoringCase(styles, v.trimmed());
    if (i < 0) return fail(QStringLiteral("TextStyle"));
    r->textStyle = qint32(1 << i);
  }
  if (has(QStringLiteral("TextDirection"))) {
    const qsizetype i = indexIgnoringCase(directions, v.trimmed());
    if (i < 0) return fail(QStringLiteral("TextDirection"));
    r->textDirection = qint32(i + 1);
  }
  return true;
}

void applyFont(SymbolFont& font, const FontRequest& r) {
  if (r.face) font.face = *r.face;
  if (r.height) font.height = *r.height;
  const auto flag = [&](const std::optional<bool>& on, qint32 bit) {
    if (on) font.flags = *on ? (font.flags | bit) : (font.flags & ~bit);
  };
  flag(r.bold, 2);
  flag(r.italic, 4);
  flag(r.underline, 8);
}

void applyColour(SymbolColour& colour, const std::optional<qint32>& value, const std::optional<bool>& automatic) {
  // A colour given without its flag is a chosen one; an automatic colour keeps its value.
  if (value) colour.value = *value, colour.enabled = true;
  if (automatic) colour.enabled = !*automatic;
}

bool fontIsSet(const SymbolFont& f) { return !f.face.isEmpty() || f.height != 0; }

SymbolColour partColour(const DiagramSymbol& s, int part) {
  const QStringList v = s.fields.value(kPartColourField[part]).split(QLatin1Char(' '));
  if (v.size() != 2) return s.data.font;
  return SymbolColour{v[0] == QLatin1String("1"), v[1].toInt()};
}

void setPartColour(DiagramSymbol& s, int part, const SymbolColour& c) {
  s.fields.insert(kPartColourField[part], QStringLiteral("%1 %2").arg(c.enabled ? 1 : 0).arg(c.value));
}

void applyStyle(DiagramSymbol& s, const StyleRequest& r) {
  SymbolData& d = s.data;
  SymbolFont* parts[] = {&d.allFont, &d.nameFont, &d.gcFont, &d.otherFont};
  // The plain keys apply to every text: to the symbol's font and to each part that has its
  // own (a part without its own keeps following the symbol's font).
  const FontRequest& plain = r.parts[0];
  applyFont(d.allFont, plain);
  for (int i = 1; i < 4; ++i)
    if (fontIsSet(*parts[i])) applyFont(*parts[i], plain);
  for (int i = 1; i < 4; ++i) {
    if (!r.parts[i].any()) continue;
    if (!fontIsSet(*parts[i])) *parts[i] = d.allFont;  // starts as the font it followed
    applyFont(*parts[i], r.parts[i]);
  }
  if (plain.colour || plain.automatic) {
    applyColour(d.font, plain.colour, plain.automatic);
    for (int i = 1; i < 4; ++i)
      if (s.fields.contains(kPartColourField[i])) setPartColour(s, i, d.font);
  }
  for (int i = 1; i < 4; ++i) {
    if (!r.parts[i].colour && !r.parts[i].automatic) continue;
    SymbolColour c = partColour(s, i);
    applyColour(c, r.parts[i].colour, r.parts[i].automatic);
    setPartColour(s, i, c);
  }
  applyColour(d.fill, r.fill.colour, r.fill.automatic);
  applyColour(d.pen, r.pen.colour, r.pen.automatic);
  if (r.penStyle) d.penStyle = *r.penStyle;
  // The other text flags stay; the alignment bits of either form give way to the new one.
  if (r.textStyle) d.textStyle = (d.textStyle & ~(1 | 2 | 4 | 0x400 | 0x800 | 0x1000)) | *r.textStyle;
  if (r.textDirection) d.textDirection = *r.textDirection;
}

}  // namespace

qint32 ServicesEngine::impl_SetSymbolStyle(const QString& param, qint32& rc) {
  StyleRequest request;
  QString bad;
  QString selected;
  bool toSelection = false;
  if (!readStyleRequest(param, &request, &bad)) return rc = IME_INVALIDVALUE;
  // Only the selection of the current diagram is styled here; a text that names no target
  // changes nothing.
  if (!ParamText::get(param, QStringLiteral("bSelectedSymbols"), &selected) || !strictBool(selected, &toSelection))
    return rc = IME_INVALIDVALUE;
  if (!toSelection) return rc = IME_INVALIDVALUE;
  const qint32 dgm = state().currentDiagram();
  OpenDiagram* d = state().diagram(dgm);
  if (!d) return rc = IME_DIAGNOCURRENT;
  if (d->selection.isEmpty()) return rc = IME_OK;
  Error err;
  const bool ok = DiagramOps::changeSymbols(
      dgm, d->selection, [&](DiagramSymbol& s, Error*) { return applyStyle(s, request), true; },
      QStringLiteral("Style"), &err);
  return rc = ok ? IME_OK : code(err, IME_SYMBADHANDLE);
}

namespace {

// The default style of a symbol type, kept in the encyclopedia as the style text it was given.
QString typeStyleKey(qint32 symbolType) { return QStringLiteral("SymbolTypeStyle %1").arg(symbolType); }

// A symbol just made takes the default style of its type, when the user gave it one.
void styleNewSymbol(DiagramSymbol& symbol) {
  if (!ency()) return;
  const QString text = ency()->property(typeStyleKey(symbol.type()));
  StyleRequest request;
  QString bad;
  if (!text.isEmpty() && readStyleRequest(text, &request, &bad)) applyStyle(symbol, request);
}

const bool g_newSymbolStylerSet = (DiagramOps::setNewSymbolStyler(&styleNewSymbol), true);

}  // namespace

qint32 ServicesEngine::impl_SetSymbolTypeStyle(qint32 symType, const QString& param, qint32& rc) {
  StyleRequest request;
  QString bad;
  if (!ency()) return rc = kNoEncyclopedia;
  if (!metamodel()->type(kSymbolClass, symType) || !readStyleRequest(param, &request, &bad))
    return rc = IME_INVALIDVALUE;
  // Symbols made from now on take it; those already drawn keep their own style.
  Error err;
  return rc = ency()->setProperty(typeStyleKey(symType), param, &err) ? IME_OK : code(err);
}

qint32 ServicesEngine::impl_GetSymbolStyle(qint32 hDgm, qint32 hSym, QString& param, qint32& rc) {
  param.clear();
  OpenDiagram* d = state().diagram(hDgm);
  const DiagramSymbol* s = d ? d->document.symbol(hSym) : nullptr;
  if (!d) rc = IME_DIAGBADHANDLE;
  else if (!s) rc = IME_SYMBADHANDLE;
  else {
    param = symbolStyleText(s->data);
    rc = IME_OK;
  }
  return rc;
}

qint32 ServicesEngine::impl_GetPropertyAsXML(qint32 hItem, const QString& propName, QString& xml, qint32& rc) {
  const OpenDefinition* d = definitionOf(hItem);
  return xmlOf(d ? &d->record : nullptr, IME_DEFBADHANDLE, propName, xml, rc);
}

qint32 ServicesEngine::impl_GetDiagramPropertyAsXML(qint32 dgxFlag, qint32 hDgm, const QString& propName, QString& xml,
                                                    qint32& rc) {
  Q_UNUSED(dgxFlag);  // windowed and windowless diagrams share the engine's handle lookup
  OpenDiagram* d = state().diagram(hDgm);
  return xmlOf(d ? &d->document.record() : nullptr, IME_DIAGBADHANDLE, propName, xml, rc);
}

qint32 ServicesEngine::impl_GetSymbolPropertyAsXML(qint32 dgxFlag, qint32 hDgm, qint32 hSym, const QString& propName,
                                                   QString& xml, qint32& rc) {
  Q_UNUSED(dgxFlag);
  OpenDiagram* d = state().diagram(hDgm);
  const DiagramSymbol* s = d ? d->document.symbol(hSym) : nullptr;
  return xmlOf(s ? &s->record : nullptr, d ? IME_SYMBADHANDLE : IME_DIAGBADHANDLE, propName, xml, rc);
}

qint32 ServicesEngine::impl_ShowPenPicker(qint32 bShowColor, qint32 startStyle, qint32 startColor, qint32& cancel,
                                          qint32& retStyle, qint32& retColor) {
  qint32 colourEnabled = 1;
  return showPenPicker(bShowColor != 0, false, startStyle, startColor, true, cancel, retStyle, retColor, colourEnabled);
}

qint32 ServicesEngine::impl_ShowPenPicker2(qint32 bShowColor, qint32 startStyle, qint32 startColor,
                                           bool bStartColorEnabled, qint32& cancel, qint32& retStyle, qint32& retColor,
                                           qint32& colorEnabled) {
  return showPenPicker(bShowColor != 0, true, startStyle, startColor, bStartColorEnabled, cancel, retStyle, retColor,
                       colorEnabled);
}

qint32 ServicesEngine::impl_FreeIOAllocatedBSTR(QString& text) {
  text.clear();
  return 0;
}

}  // namespace qx::engine

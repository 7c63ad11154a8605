/*
 * Moves a symbol's look between the stored symbol, a SymbolFormat value and an XML format file.
 * formatOf and typeFormat build a format from a symbol or from its metamodel type, and applyFormat
 * writes the chosen parts back. diagramFormat gathers one format for each symbol type, which
 * formatFileText writes out. On reading, each type starts from its typeFormat with the file's
 * values laid over it, and the result is handed over only once the whole file has been accepted.
 */
#include "platform/engine/diagram/SymbolFormat.h"

#include "platform/engine/Metamodel.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace qx::engine {

namespace {

// The bits cleared when a text position is applied. A format carries only 1, 2 and 4, for left,
// centre and right.
constexpr qint32 kTextAlignBits = 1 | 2 | 4 | 0x400 | 0x800 | 0x1000;
// Limits the sizes taken from a format file; applyFormat itself does not check it.
constexpr qint32 kMaxSymbolSide = 10000;

// The position of a word is the dash number in the low four bits of a pen style, so the order must
// not change.
const char* const kDashes[] = {"solid", "dash", "dot", "dashdot", "dashdotdot", "none"};
// In the order of LabelPlace: the code casts between index and enum both ways.
const char* const kPlaces[] = {"default", "inside", "above", "below", "left", "right"};

// Flags alone do not make a font: it needs a face or a height.
bool fontSet(const SymbolFont& f) { return !f.face.isEmpty() || f.height != 0; }

}  // namespace

// The width sits in bits 16 to 128 of the pen style, above the dash. 65 is 64 | 1, so width 3 with
// dash 1. Values without a case give 1, or 4 when above 128.
qint32 penWidthOf(qint32 penStyle) {
  switch (penStyle & 240) {
    case 48: return 2;
    case 64: return 3;
    case 128: return 4;
    default: return (penStyle & 240) > 128 ? 4 : 1;
  }
}

qint32 penStyleOf(qint32 dash, qint32 width) {
  // Indexed by width from 1 to 4; entry 0 only fills the place. Dash 1 with width 3 gives 1 | 64 =
  // 65, which penWidthOf reads back as 3.
  static constexpr qint32 widths[] = {0, 0, 48, 64, 128};
  return std::clamp(dash, 0, 5) | widths[std::clamp(width, 1, 4)];
}

QString labelPlaceName(LabelPlace place) { return QLatin1String(kPlaces[int(place)]); }

LabelPlace labelPlaceNamed(const QString& name, bool* ok) {
  for (int i = 0; i < 6; ++i)
    if (name == QLatin1String(kPlaces[i])) {
      if (ok) *ok = true;
      return LabelPlace(i);
    }
  // An empty name is a valid way to say Default. An unknown one gives Default too, but with ok
  // false.
  if (ok) *ok = name.isEmpty();
  return LabelPlace::Default;
}

FillKind fillKindOf(const DiagramSymbol& s) {
  const QString kind = s.fields.value(kFmtFldFillKind);
  // A missing or unknown word means solid, which is why applyFormat removes the field for a solid
  // fill.
  return kind == u"gradient" ? FillKind::Gradient : kind == u"none" ? FillKind::None : FillKind::Solid;
}

LabelPlace labelPlaceOf(const DiagramSymbol& s) { return labelPlaceNamed(s.fields.value(kFmtFldLabelPlace)); }

SymbolFormat formatOf(const DiagramSymbol& s) {
  SymbolFormat f;
  const SymbolData& d = s.data;
  f.font = d.allFont;
  f.fontColour = d.font;
  f.pen = d.pen;
  f.penStyle = d.penStyle;
  f.fromArrow = d.fromArrow;
  f.toArrow = d.toArrow;
  f.fill = d.fill;
  f.fillKind = fillKindOf(s);
  bool number = false;
  const qint32 second = s.fields.value(kFmtFldFillColour2).toInt(&number);
  // White when the field is missing or not a number; otherwise cut to the 24 bits of a colour.
  f.fillColour2 = number ? second & 0xFFFFFF : 0xFFFFFF;
  // A line has no box of its own, so its width and height stay as SymbolFormat sets them at first.
  if (!s.isLine()) {
    f.width = d.cx;
    f.height = d.cy;
  }
  f.labelPlace = labelPlaceOf(s);
  f.textAlign = d.textStyle & (1 | 2 | 4);
  f.shadow = s.fields.value(kFmtFldShadow) == u"1";
  return f;
}

// Fill kind, second colour, label place and shadow are not taken from the type and keep the
// initial values of SymbolFormat.
SymbolFormat typeFormat(const MetaType& t) {
  const MetaDrawing& d = t.drawing;
  SymbolFormat f;
  f.font = SymbolFont{d.fontFace, d.fontHeight, d.fontFlags};
  f.fontColour = SymbolColour{d.fontColorOn, d.fontColor};
  f.pen = SymbolColour{d.penColorOn, d.penColor};
  f.penStyle = d.penStyle;
  f.fromArrow = d.arrowFrom;
  f.toArrow = d.arrowTo;
  f.fill = SymbolColour{d.fillColorOn, d.fillColor};
  if (!t.isLine) {
    f.width = d.width;
    f.height = d.height;
  }
  f.textAlign = d.textDrawFlags & (1 | 2 | 4);
  return f;
}

// parts is a set of bits, and what it leaves out is not touched. Default values are stored by
// removing their field, so a plain symbol carries none.
void applyFormat(DiagramSymbol& s, const SymbolFormat& f, qint32 parts) {
  SymbolData& d = s.data;
  if (parts & kFormatFont) {
    d.allFont = f.font;
    // Only parts that had a font of their own get the new one; the others stay unset.
    for (SymbolFont* part : {&d.nameFont, &d.gcFont, &d.otherFont})
      if (fontSet(*part)) *part = f.font;
  }
  if (parts & kFormatColours) {
    d.font = f.fontColour;
    d.pen = f.pen;
    d.fill = f.fill;
    if (f.fillKind == FillKind::Solid) s.fields.remove(kFmtFldFillKind);
    else s.fields.insert(kFmtFldFillKind, f.fillKind == FillKind::Gradient ? QStringLiteral("gradient") : QStringLiteral("none"));
    // The second colour is kept only with a gradient, so that no old one stays behind after a
    // change of kind.
    if (f.fillKind == FillKind::Gradient) s.fields.insert(kFmtFldFillColour2, QString::number(f.fillColour2 & 0xFFFFFF));
    else s.fields.remove(kFmtFldFillColour2);
  }
  if (parts & kFormatLineStyle) {
    d.penStyle = f.penStyle;
    // Arrows belong to lines; the pen style applies to boxes as well.
    if (s.isLine()) {
      d.fromArrow = f.fromArrow;
      d.toArrow = f.toArrow;
    }
  }
  if ((parts & kFormatSize) && !s.isLine() && f.width > 0 && f.height > 0) {
    // Resizes about the centre, so the symbol stays in place. A box at (100, 100) of 80 by 40 has
    // its integer centre at (139, 119); made 120 by 60, it moves to (80, 90).
    const QRect r = symbolRect(d);
    QRect sized(0, 0, f.width, f.height);
    sized.moveCenter(r.center());
    setSymbolRect(d, sized);
  }
  if (parts & kFormatTextPosition) {
    if (f.labelPlace == LabelPlace::Default) s.fields.remove(kFmtFldLabelPlace);
    else s.fields.insert(kFmtFldLabelPlace, labelPlaceName(f.labelPlace));
    // The whole alignment group is cleared first, so that an old bit cannot combine with the new
    // one. The remaining style bits are kept.
    d.textStyle = (d.textStyle & ~kTextAlignBits) | (f.textAlign & (1 | 2 | 4));
    // A place of the user's own drag gives way to the one chosen.
    d.nameX = d.nameY = d.nameCx = d.nameCy = 0;
  }
  if (parts & kFormatShadow) {
    if (f.shadow) s.fields.insert(kFmtFldShadow, QStringLiteral("1"));
    else s.fields.remove(kFmtFldShadow);
  }
}

void resetFormat(DiagramSymbol& s, const MetaType& type, qint32 parts) {
  applyFormat(s, typeFormat(type), parts);
  // applyFormat has just put the type's font into the parts that had their own; a reset empties
  // them instead.
  if (parts & kFormatFont) s.data.nameFont = s.data.gcFont = s.data.otherFont = SymbolFont{};
  // Rotation and flip belong to no part of a format, so only a reset of everything clears them.
  if (parts == kFormatAll) {
    s.fields.remove(kFmtFldRotation);
    s.fields.remove(kFmtFldFlip);
  }
}

FormatFile diagramFormat(const DiagramDocument& document, const QList<qint32>& first) {
  FormatFile file;
  // The symbols in first decide for their types, the earliest one winning. Handles the document
  // does not know are skipped.
  for (const qint32 h : first)
    if (const DiagramSymbol* s = document.symbol(h); s && !file.types.contains(s->type())) file.types.insert(s->type(), formatOf(*s));
  // Types not yet covered take the format of their first symbol in document order.
  for (const DiagramSymbol& s : document.symbols())
    if (!file.types.contains(s.type())) file.types.insert(s.type(), formatOf(s));
  return file;
}

// ---- the format file ---------------------------------------------------------------------

namespace {

QString colourText(const SymbolColour& c) {
  // The value of a disabled colour is not written, so it does not come back from the file.
  return c.enabled ? storeColourName(c.value) : QStringLiteral("auto");
}

}  // namespace

QString storeColourName(qint32 value) {
  // A stored colour has red in its low byte, so 255 becomes #ff0000.
  return QStringLiteral("#%1%2%3")
      .arg(value & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((value >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((value >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

bool parseStoreColour(const QString& text, qint32* value) {
  static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
  if (!hex.match(text).hasMatch()) return false;
  // The pattern has already proved the digits, so the conversion needs no check. #ff8000 gives
  // 0x0080FF, with red and blue changing places. A refused text leaves value untouched.
  const qint32 rgb = text.mid(1).toInt(nullptr, 16);
  *value = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  return true;
}

QByteArray formatFileText(const FormatFile& file, const Metamodel& metamodel) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  w.writeStartElement(QStringLiteral("formats"));
  w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
  for (auto it = file.types.cbegin(); it != file.types.cend(); ++it) {
    const SymbolFormat& f = *it;
    const MetaType* t = metamodel.type(kSymbolClass, it.key());
    w.writeStartElement(QStringLiteral("symbol"));
    w.writeAttribute(QStringLiteral("type"), QString::number(it.key()));
    // For people reading the file: the parser goes by type alone.
    if (t) w.writeAttribute(QStringLiteral("name"), t->name);
    // Attributes written after writeEmptyElement belong to that element until the next one starts,
    // so each group must directly follow its own element.
    w.writeEmptyElement(QStringLiteral("font"));
    // A font without a face or a size of its own keeps the type's (left out).
    if (!f.font.face.isEmpty()) w.writeAttribute(QStringLiteral("face"), f.font.face);
    // Heights are in tenths of a point: 105 is written as 10.5.
    if (f.font.height > 0) w.writeAttribute(QStringLiteral("size"), QString::number(f.font.height / 10.0));
    w.writeAttribute(QStringLiteral("bold"), (f.font.flags & 2) ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("italic"), (f.font.flags & 4) ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("underline"), (f.font.flags & 8) ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("strikeout"), (f.font.flags & 16) ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("colour"), colourText(f.fontColour));
    w.writeEmptyElement(QStringLiteral("pen"));
    w.writeAttribute(QStringLiteral("colour"), colourText(f.pen));
    w.writeAttribute(QStringLiteral("width"), QString::number(penWidthOf(f.penStyle)));
    // Four bits can hold up to 15 but there are six words, so anything above 5 is written as none.
    w.writeAttribute(QStringLiteral("dash"), QLatin1String(kDashes[std::clamp(f.penStyle & 15, 0, 5)]));
    w.writeAttribute(QStringLiteral("startArrow"), f.fromArrow ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("endArrow"), f.toArrow ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeEmptyElement(QStringLiteral("fill"));
    w.writeAttribute(QStringLiteral("kind"), f.fillKind == FillKind::Gradient ? QStringLiteral("gradient")
                                             : f.fillKind == FillKind::None   ? QStringLiteral("none")
                                                                              : QStringLiteral("solid"));
    w.writeAttribute(QStringLiteral("colour"), colourText(f.fill));
    // Written for each kind of fill, although applyFormat stores it only with a gradient.
    w.writeAttribute(QStringLiteral("colour2"), storeColourName(f.fillColour2));
    // Left out when there is no size, as the reader refuses anything below 1.
    if (f.width > 0 && f.height > 0) {
      w.writeEmptyElement(QStringLiteral("size"));
      w.writeAttribute(QStringLiteral("width"), QString::number(f.width));
      w.writeAttribute(QStringLiteral("height"), QString::number(f.height));
    }
    w.writeEmptyElement(QStringLiteral("label"));
    w.writeAttribute(QStringLiteral("place"), labelPlaceName(f.labelPlace));
    // Any other combination of the bits is written as default, which reads back as 0.
    w.writeAttribute(QStringLiteral("align"), f.textAlign == 1   ? QStringLiteral("left")
                                              : f.textAlign == 2 ? QStringLiteral("centre")
                                              : f.textAlign == 4 ? QStringLiteral("right")
                                                                 : QStringLiteral("default"));
    w.writeAttribute(QStringLiteral("shadow"), f.shadow ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndDocument();
  return out;
}

namespace {

// Reads one symbol element's children into f; false with the reason on the first bad value.
class FormatReader {
 public:
  // Both are only referred to, so they must outlive the reader. reason must not be null, because
  // fail writes to it unchecked.
  FormatReader(QXmlStreamReader& xml, QString* reason) : xml_(xml), reason_(reason) {}

  bool fail(const QString& why) {
    *reason_ = QStringLiteral("Line %1: %2").arg(xml_.lineNumber()).arg(why);
    // Returns false so that callers can report and leave in one statement.
    return false;
  }
  QString attr(const char* name) const { return xml_.attributes().value(QLatin1String(name)).toString(); }
  bool has(const char* name) const { return xml_.attributes().hasAttribute(QLatin1String(name)); }

  // A missing attribute reads as empty text and is refused, so for an optional number the caller
  // asks has first. value changes only on success.
  bool number(const char* name, qint32 low, qint32 high, qint32* value) {
    bool ok = false;
    const qint32 n = attr(name).trimmed().toInt(&ok);
    if (!ok || n < low || n > high)
      return fail(QStringLiteral("%1 must be a whole number from %2 to %3, not \"%4\".")
                      .arg(QLatin1String(name)).arg(low).arg(high).arg(attr(name).left(40)));
    *value = n;
    return true;
  }
  bool flag(const char* name, bool* value) {
    // A missing attribute succeeds and leaves the caller's value, here and in colour and oneOf.
    // This is how values from the type survive when the file is silent.
    if (!has(name)) return true;
    const QString v = attr(name);
    if (v != u"0" && v != u"1") return fail(QStringLiteral("%1 must be 0 or 1.").arg(QLatin1String(name)));
    *value = v == u"1";
    return true;
  }
  bool colour(const char* name, SymbolColour* c) {
    if (!has(name)) return true;
    const QString v = attr(name);
    if (v == u"auto") {
      // Only the switch is turned off; the colour's value stays.
      c->enabled = false;
      return true;
    }
    qint32 value = 0;
    if (!parseStoreColour(v, &value)) return fail(QStringLiteral("%1 must be #rrggbb or auto.").arg(QLatin1String(name)));
    *c = SymbolColour{true, value};
    return true;
  }
  // The match is exact, case included, and index becomes the word's position in the table.
  bool oneOf(const char* name, const char* const* words, int count, int* index) {
    if (!has(name)) return true;
    const QString v = attr(name);
    for (int i = 0; i < count; ++i)
      if (v == QLatin1String(words[i])) return *index = i, true;
    QStringList all;
    for (int i = 0; i < count; ++i) all << QLatin1String(words[i]);
    return fail(QStringLiteral("%1 must be one of %2.").arg(QLatin1String(name), all.join(QStringLiteral(", "))));
  }

  // f comes in filled with the type's format and is overwritten piece by piece, so after a failure
  // it may be half changed. The parts may come in any order, each once at most.
  bool symbol(SymbolFormat* f) {
    QSet<QString> seen;
    while (xml_.readNextStartElement()) {
      const QString part = xml_.name().toString();
      if (seen.contains(part)) return fail(QStringLiteral("<%1> is given twice.").arg(part));
      seen.insert(part);
      if (part == u"font") {
        if (has("face")) {
          f->font.face = attr("face").trimmed();
          if (f->font.face.size() > 64) return fail(QStringLiteral("The font face is longer than 64 characters."));
        }
        if (has("size")) {
          bool ok = false;
          const double points = attr("size").toDouble(&ok);
          if (!ok || !std::isfinite(points) || points < 1 || points > 200)
            return fail(QStringLiteral("size must be from 1 to 200 points."));
          // Back to tenths of a point, rounded: 10.5 gives 105 and 10.26 gives 103.
          f->font.height = qint32(std::lround(points * 10));
        }
        // Starts from the type's bits, so a flag the file does not mention keeps its setting.
        bool bold = f->font.flags & 2, italic = f->font.flags & 4, underline = f->font.flags & 8, strikeout = f->font.flags & 16;
        if (!flag("bold", &bold) || !flag("italic", &italic) || !flag("underline", &underline) ||
            !flag("strikeout", &strikeout) || !colour("colour", &f->fontColour))
          return false;
        // The type's other font flags stay as they are.
        f->font.flags = (f->font.flags & ~(2 | 4 | 8 | 16)) | (bold ? 2 : 0) | (italic ? 4 : 0) | (underline ? 8 : 0) |
                        (strikeout ? 16 : 0);
      } else if (part == u"pen") {
        // Width and dash share one number, so they are taken apart, overwritten where given and
        // joined again below.
        qint32 width = penWidthOf(f->penStyle);
        int dash = f->penStyle & 15;
        if (!colour("colour", &f->pen) || (has("width") && !number("width", 1, 4, &width)) || !oneOf("dash", kDashes, 6, &dash) ||
            !flag("startArrow", &f->fromArrow) || !flag("endArrow", &f->toArrow))
          return false;
        f->penStyle = penStyleOf(dash, width);
      } else if (part == u"fill") {
        // In the order of FillKind, since the index is cast to it.
        static const char* const kinds[] = {"solid", "gradient", "none"};
        int kind = int(f->fillKind);
        // Only the value is used afterwards, so auto leaves the second colour as it was.
        SymbolColour second{true, f->fillColour2};
        if (!oneOf("kind", kinds, 3, &kind) || !colour("colour", &f->fill) || !colour("colour2", &second)) return false;
        f->fillKind = FillKind(kind);
        f->fillColour2 = second.value;
      } else if (part == u"size") {
        // Both sides are required once the element is there.
        if (!number("width", 1, kMaxSymbolSide, &f->width) || !number("height", 1, kMaxSymbolSide, &f->height)) return false;
      } else if (part == u"label") {
        static const char* const aligns[] = {"default", "left", "centre", "right"};
        int place = int(f->labelPlace), align = 0;
        if (!oneOf("place", kPlaces, 6, &place) || !oneOf("align", aligns, 4, &align) || !flag("shadow", &f->shadow))
          return false;
        f->labelPlace = LabelPlace(place);
        // The index becomes a bit: left 1 gives 1, centre 2 gives 2 and right 3 gives 4.
        f->textAlign = align == 0 ? 0 : 1 << (align - 1);
      } else {
        return fail(QStringLiteral("<%1> is not part of a symbol's format.").arg(part));
      }
      // Each part is an empty element.
      if (xml_.readNextStartElement()) return fail(QStringLiteral("<%1> holds no elements.").arg(part));
      // Broken XML also ends the call above with false. No reason is set here; the caller adds the
      // XML reader's own message. Otherwise that call has consumed the part's end tag, and the
      // loop can go on to the next part.
      if (xml_.hasError()) return false;
    }
    return !xml_.hasError();
  }

 private:
  QXmlStreamReader& xml_;
  QString* reason_;
};

}  // namespace

bool parseFormatFile(const QByteArray& data, const Metamodel& metamodel, FormatFile* out, QString* reason) {
  // Checked here as well as in readFormatFile, for callers that bring their own bytes.
  if (data.size() > kMaxFormatFileBytes) {
    *reason = QStringLiteral("The file is larger than %1 KB.").arg(kMaxFormatFileBytes / 1024);
    return false;
  }
  if (data.trimmed().isEmpty()) {
    *reason = QStringLiteral("The file is empty.");
    return false;
  }
  QXmlStreamReader xml(data);
  // Nothing of a DTD is honoured: a document that carries one is refused outright.
  xml.setEntityResolver(nullptr);
  FormatReader reader(xml, reason);
  // Filled here and moved to out at the end, so a refused file leaves out as it was.
  FormatFile file;
  bool root = false;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
      return reader.fail(QStringLiteral("A document type or entity is not allowed in a format file."));
    // Comments, white space and end tags are passed over. The loop runs to the end of the data, so
    // that errors after the root are found too.
    if (token != QXmlStreamReader::StartElement) continue;
    if (root || xml.name() != u"formats") return reader.fail(QStringLiteral("The file is not a format file (<formats> expected)."));
    root = true;
    if (reader.attr("version") != u"1") return reader.fail(QStringLiteral("Only version 1 of the format file is known."));
    while (xml.readNextStartElement()) {
      if (xml.name() != u"symbol") return reader.fail(QStringLiteral("<%1> is not a symbol's format.").arg(xml.name()));
      if (file.types.size() >= kMaxFormatTypes)
        return reader.fail(QStringLiteral("The file holds more than %1 symbol types.").arg(kMaxFormatTypes));
      qint32 type = 0;
      if (!reader.number("type", 1, 65535, &type)) return false;
      const MetaType* t = metamodel.type(kSymbolClass, type);
      // A type is needed for its starting format, so a file with types unknown to this metamodel
      // is refused as a whole.
      if (!t) return reader.fail(QStringLiteral("The metamodel has no symbol type %1.").arg(type));
      if (file.types.contains(type)) return reader.fail(QStringLiteral("Symbol type %1 is given twice.").arg(type));
      SymbolFormat f = typeFormat(*t);
      // After broken XML the reason is still to be set; after a bad value the reader has already
      // given it, and a second call would overwrite it.
      if (!reader.symbol(&f)) return xml.hasError() ? reader.fail(xml.errorString()) : false;
      file.types.insert(type, f);
    }
  }
  if (xml.hasError()) return reader.fail(xml.errorString());
  if (!root) {
    *reason = QStringLiteral("The file is empty.");
    return false;
  }
  *out = std::move(file);
  return true;
}

bool readFormatFile(const QString& path, const Metamodel& metamodel, FormatFile* file, QString* reason) {
  const QFileInfo info(path);
  // A folder is refused here as well.
  if (!info.isFile()) {
    *reason = QStringLiteral("The file %1 does not exist.").arg(info.fileName());
    return false;
  }
  if (info.size() > kMaxFormatFileBytes) {
    *reason = QStringLiteral("The file is larger than %1 KB.").arg(kMaxFormatFileBytes / 1024);
    return false;
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    *reason = QStringLiteral("The file cannot be read: %1").arg(f.errorString());
    return false;
  }
  // Reads one byte beyond the limit, so a file that has grown since the size check is still
  // refused by parseFormatFile, without being read whole.
  return parseFormatFile(f.read(kMaxFormatFileBytes + 1), metamodel, file, reason);
}

}  // namespace qx::engine

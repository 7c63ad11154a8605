/*
 * Reads and writes numbered diagram and symbol fields as text, with one switch per direction on
 * each side. Named numbers go to the item record, the geometry or the style data; a number in
 * range without a case falls through to a text map keyed by number. Diagram writes change the open
 * document and mark it dirty, while symbol writes touch only the symbol handed in, which the
 * caller must then store.
 */
#include "platform/engine/diagram/DiagramFields.h"

#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"

#include <cmath>

namespace qx::engine {

namespace {

QString pair(qint32 a, qint32 b) { return QStringLiteral("%1 %2").arg(a).arg(b); }

// "x y"; a text with one number sets only the first half (the other is kept as read).
bool parsePair(const QString& text, qint32* a, qint32* b) {
  // simplified() folds runs of blanks into single spaces, so " 120   40 " still splits into two
  // parts.
  const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (parts.isEmpty() || parts.size() > 2) return false;
  bool ok = true;
  const qint32 x = parts[0].toInt(&ok);
  if (!ok) return false;
  // *b comes in holding the present second half, so "120" on a position of 40 30 gives 120 30.
  // Both results are written only after every part has been read.
  qint32 y = *b;
  if (parts.size() == 2) {
    y = parts[1].toInt(&ok);
    if (!ok) return false;
  }
  *a = x;
  *b = y;
  return true;
}

bool badValue(Error* err, qint32 field, const QString& text) {
  return fail(err, ErrorCode::InvalidValue, QStringLiteral("\"%1\" is no value for field %2.").arg(text).arg(field));
}

QString flag01(bool on) { return on ? QStringLiteral("0x0001") : QStringLiteral("0x0000"); }
QString truth(bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); }

// Points into the given SymbolData, so a write through the result changes the symbol. Null means
// that the field is no font field, and both symbol switches rely on that in their default branch.
SymbolFont* fontOf(SymbolData& d, qint32 field) {
  switch (field) {
    case kSymFldFontName: case kSymFldFontHeight: case kSymFldFontFlags: return &d.allFont;
    case kSymFldFontNameForName: case kSymFldFontHeightForName: case kSymFldFontFlagsForName: return &d.nameFont;
    case kSymFldFontNameForGC: case kSymFldFontHeightForGC: case kSymFldFontFlagsForGC: return &d.gcFont;
    case kSymFldFontNameForOther: case kSymFldFontHeightForOther: case kSymFldFontFlagsForOther: return &d.otherFont;
    default: return nullptr;
  }
}

// 0 face, 1 height, 2 flags.
int fontPart(qint32 field) {
  // Any number that is neither a face nor a height comes out as 2, so ask only after fontOf() has
  // recognised the field.
  switch (field) {
    case kSymFldFontName: case kSymFldFontNameForName: case kSymFldFontNameForGC: case kSymFldFontNameForOther: return 0;
    case kSymFldFontHeight: case kSymFldFontHeightForName: case kSymFldFontHeightForGC: case kSymFldFontHeightForOther: return 1;
    default: return 2;
  }
}

}  // namespace

// The cast gives negative values their two's complement digits: -1 becomes 0xFFFFFFFF, which
// parseHexField() turns back into -1.
QString hexField(qint32 value) { return QStringLiteral("0x") + QString::number(quint32(value), 16).toUpper(); }

QString hexWordField(qint32 value) {
  // The mask cuts to 16 bits before padding: 0x12345 gives 0x2345, and 10 gives 0x000A.
  return QStringLiteral("0x") + QStringLiteral("%1").arg(quint32(value) & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

bool parseHexField(const QString& text, qint32* value) {
  QString t = text.trimmed();
  if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) t = t.mid(2);
  bool ok = false;
  const quint32 v = t.toUInt(&ok, 16);
  if (!ok) return false;
  *value = qint32(v);
  return true;
}

bool parseFontNumberField(const QString& text, qint32* value) {
  const QString t = text.trimmed();
  // Unlike in parseHexField(), digits without a prefix are decimal here: "10" is 10 and "0x10" is
  // 16.
  if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) return parseHexField(t, value);
  bool ok = false;
  const double v = t.toDouble(&ok);
  // The limits take in both the signed and the unsigned reading of a 16-bit word, so -1 and 65535
  // both pass. NaN needs the isfinite() test because both comparisons are false for it. A height
  // of 97.5 then rounds to 98.
  if (!ok || !std::isfinite(v) || v < -32768 || v > 65535) return false;
  *value = qint32(std::lround(v));
  return true;
}

bool isTrueFieldText(const QString& text) {
  const QString t = text.trimmed();
  return t.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1") || t == QLatin1String("-1") ||
         t.compare(QLatin1String("0x0001"), Qt::CaseInsensitive) == 0;
}

bool diagramFieldText(const OpenDiagram& d, const Metamodel& mm, qint32 field, QString* text, Error* err) {
  const Item& item = d.document.record().item;
  // The metamodel may not know the type; its name then reads as empty and the hierarchy field as
  // 0.
  const MetaType* type = mm.type(kDiagramClass, item.type);
  switch (field) {
    case kDiagFldGraphName:
    case kDiagFldQxName: *text = item.name; return true;
    case kDiagFldDdIdentity:
    case kDiagFldQxIdentity:
    case kDiagFldQxNumber: *text = QString::number(item.ddId); return true;
    case kDiagFldUsedEntCount: *text = QString::number(d.document.symbols().size()); return true;
    case kDiagFldGraphType:
    case kDiagFldQxTypeNumber: *text = QString::number(item.type); return true;
    case kDiagFldQxType: *text = type ? type->name : QString(); return true;
    case kDiagFldReadOnly: *text = truth(d.viewOnly || !item.frozenBy.isEmpty()); return true;
    case kDiagFldAuditId: *text = item.auditId; return true;
    case kDiagFldQxLock: *text = truth(d.locked); return true;
    case kDiagFldMajorType: *text = mm.className(kDiagramClass); return true;
    case kDiagFldMajorTypeNumber: *text = QString::number(kDiagramClass); return true;
    case kDiagFldUpdateDate: *text = item.updateDate; return true;
    case kDiagFldUpdateTime: *text = item.updateTime; return true;
    case kDiagFldIsHierarchy: *text = QString::number(type && type->hierarchy ? 1 : 0); return true;
    default:
      // The layer fields of DiagramLayers.h (1300 to 1302) live in the same map, but this range
      // keeps them out of reach here and in the setter.
      if (field < 0 || field > 49) return fail(err, ErrorCode::InvalidValue, QStringLiteral("No diagram field %1.").arg(field));
      *text = d.document.fields().value(field);
      return true;
  }
}

bool setDiagramFieldText(OpenDiagram& d, qint32 field, const QString& text, Error* err) {
  switch (field) {
    case kDiagFldGraphName:
    case kDiagFldQxName:
      // Blankness is tested on a trimmed copy, but the name is stored as given, and its outer
      // spaces count towards the length.
      if (text.trimmed().isEmpty()) return fail(err, ErrorCode::EmptyName, QStringLiteral("A diagram needs a name."));
      if (text.size() > kMaxItemNameLength)
        return fail(err, ErrorCode::NameTooLong, QStringLiteral("A name has at most %1 characters.").arg(kMaxItemNameLength));
      d.document.record().item.name = text;
      d.document.markDirty();
      return true;
    // Refused before the default branch, which would put the text into the map, where the reader
    // does not look for these numbers.
    case kDiagFldDdIdentity: case kDiagFldUsedEntCount: case kDiagFldGraphType: case kDiagFldReadOnly:
    case kDiagFldAuditId: case kDiagFldQxIdentity: case kDiagFldQxLock: case kDiagFldMajorType:
    case kDiagFldMajorTypeNumber: case kDiagFldQxNumber: case kDiagFldQxType: case kDiagFldQxTypeNumber:
    case kDiagFldUpdateDate: case kDiagFldUpdateTime: case kDiagFldIsHierarchy:
      return fail(err, ErrorCode::NotPermitted, QStringLiteral("Diagram field %1 cannot be written.").arg(field));
    default:
      if (field < 0 || field > 49) return fail(err, ErrorCode::InvalidValue, QStringLiteral("No diagram field %1.").arg(field));
      d.document.fields().insert(field, text);
      d.document.markDirty();
      return true;
  }
}

QRect nameRect(const DiagramSymbol& s, bool nameInside) {
  const SymbolData& d = s.data;
  // A stored label counts only when both extents are positive. nameX and nameY are its lower right
  // corner: nameX 200 with nameCx 80 starts the rectangle at 120.
  if (d.nameCx > 0 && d.nameCy > 0) return QRect(d.nameX - d.nameCx, d.nameY - d.nameCy, d.nameCx, d.nameCy);
  // The default height follows the font: 90, also used when no height is set, gives 90 * 2 / 10 +
  // 4 = 22. Heights up to 60 end at the floor of 16.
  const qint32 height = std::max(16, (d.allFont.height > 0 ? d.allFont.height : 90) * 2 / 10 + 4);
  if (s.isLine()) {
    const QRect box = symbolRect(d);
    QPoint mid = box.center();
    if (s.points.size() >= 2) {
      // Takes the middle segment, or the later of two: 2 points use 0 and 1, while 3 or 4 points
      // use 1 and 2. The size test above keeps the second index inside the list.
      const LinePoint& a = s.points[(s.points.size() - 1) / 2];
      const LinePoint& b = s.points[(s.points.size() - 1) / 2 + 1];
      mid = QPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
    }
    return QRect(mid.x() - 60, mid.y() - height - 2, 120, height);
  }
  const QRect box = symbolRect(d);
  if (nameInside) return box.adjusted(4, 4, -4, -4);
  // A name below may be wider than its node: a box 50 wide still gets a label of 120, centred
  // under it.
  const qint32 width = std::max(box.width(), 120);
  return QRect(box.center().x() - width / 2, box.bottom() + 4, width, height);
}

bool symbolFieldText(const DiagramDocument& doc, const DiagramSymbol& s, const Metamodel& mm, qint32 field, QString* text,
                     Error* err) {
  const SymbolData& d = s.data;
  const Item& item = s.record.item;
  switch (field) {
    case kSymFldType: *text = QString::number(item.type); return true;
    case kSymFldLoc: *text = pair(d.x, d.y); return true;
    case kSymFldSize: *text = pair(d.cx, d.cy); return true;
    case kSymFldNature: *text = s.isLine() ? QStringLiteral("0x0001") : hexWordField(d.natureFlags & 10); return true;
    case kSymFldFlags: *text = hexWordField(s.isLine() ? 1 : 2); return true;
    // kSymFldNewType carries the from-tunnel flag. Each of the four line-end flags can be read
    // under two numbers, as a word here and as T or F below, both from the same bool.
    case kSymFldNewType: *text = flag01(d.fromTunnel); return true;
    case kSymFldFromArrowFlag: *text = flag01(d.fromArrow); return true;
    case kSymFldToArrowFlag: *text = flag01(d.toArrow); return true;
    case kSymFldToTunnelFlag: *text = flag01(d.toTunnel); return true;
    case kSymFldHasFromTunnel: *text = truth(d.fromTunnel); return true;
    case kSymFldHasFromArrow: *text = truth(d.fromArrow); return true;
    case kSymFldHasToArrow: *text = truth(d.toArrow); return true;
    case kSymFldHasToTunnel: *text = truth(d.toTunnel); return true;
    // The cardinalities also have two codings of one value: 19 reads as 0x13 here and as 19
    // through the CardNumber fields.
    case kSymFldFromCardinalityFlags: *text = hexField(d.fromCardinality); return true;
    case kSymFldToCardinalityFlags: *text = hexField(d.toCardinality); return true;
    case kSymFldFromCardNumber: *text = QString::number(d.fromCardinality); return true;
    case kSymFldToCardNumber: *text = QString::number(d.toCardinality); return true;
    case kSymFldPenStyle: *text = hexField(d.penStyle); return true;
    case kSymFldLineStyle: *text = hexField(d.lineStyle); return true;
    case kSymFldTextFlags: *text = hexField(d.textStyle); return true;
    case kSymFldNameSize:
    case kSymFldNameLoc: {
      const MetaType* t = mm.type(kSymbolClass, item.type);
      // A symbol without a stored label reports the default one, and an unknown type counts as
      // showing its name inside. The location is the lower right corner, built as x + width
      // because QRect::right() is one less, so a stored label gives back its nameX and nameY.
      const QRect r = nameRect(s, !t || t->drawing.nameInside);
      *text = field == kSymFldNameSize ? pair(r.width(), r.height()) : pair(r.x() + r.width(), r.y() + r.height());
      return true;
    }
    case kSymFldDescSize:
      // A symbol without a rectangle of its own for the description gives its own size.
      *text = d.descCx == 0 && d.descCy == 0 ? pair(d.cx, d.cy) : pair(d.descCx, d.descCy);
      return true;
    case kSymFldDescLoc: *text = pair(d.descX, d.descY); return true;
    case kSymFldName: *text = item.name; return true;
    case kSymFldDescription: *text = s.record.properties.value(QStringLiteral("Description")); return true;
    case kSymFldOrder: *text = QString::number(doc.zOrderOf(s.handle)); return true;
    case kSymFldUpdateDate:
    case kSymFldUpdateDateIntl: *text = item.updateDate; return true;
    case kSymFldUpdateTimeIntl: *text = item.updateTime; return true;
    case kSymFldAuditId: *text = item.auditId; return true;
    case kSymFldDdIdentity: *text = QString::number(item.ddId); return true;
    case kSymFldGuidForEncyComp: *text = item.guid; return true;
    case kSymFldMajorType: *text = mm.className(kSymbolClass); return true;
    case kSymFldMajorTypeNumber: *text = QString::number(kSymbolClass); return true;
    case kSymFldTypeName: {
      const MetaType* t = mm.type(kSymbolClass, item.type);
      *text = t ? t->name : QString();
      return true;
    }
    case kSymFldStartLoc:
    case kSymFldEndLoc:
      // first() and last() need a non-empty list; a symbol without points reads as empty text, not
      // as "0 0".
      if (s.points.isEmpty()) *text = QString();
      else {
        const LinePoint& p = field == kSymFldStartLoc ? s.points.first() : s.points.last();
        *text = pair(p.x, p.y);
      }
      return true;
    case kSymFldHidden: *text = truth(d.hidden); return true;
    case kSymFldHasDspMode: *text = truth(d.hasDisplayMode); return true;
    case kSymFldWDspMode: *text = QString::number(d.wDisplayMode); return true;
    case kSymFldDwDspMode: *text = QString::number(d.dwDisplayMode); return true;
    case kSymFldDwDspMode2: *text = QString::number(d.dwDisplayMode2); return true;
    default:
      // Fonts are tried before the map because their numbers also lie within 0 to 139. The
      // const_cast lets fontOf() serve both directions; nothing is written through f here.
      if (SymbolFont* f = fontOf(const_cast<SymbolData&>(d), field)) {
        const int part = fontPart(field);
        *text = part == 0 ? f->face : hexWordField(part == 1 ? f->height : f->flags);
        return true;
      }
      if (field < 0 || field > 139)
        return fail(err, ErrorCode::InvalidValue, QStringLiteral("No symbol field %1.").arg(field));
      *text = s.fields.value(field);
      return true;
  }
}

bool setSymbolFieldText(DiagramSymbol& s, qint32 field, const QString& text, Error* err) {
  SymbolData& d = s.data;
  // Pair fields load the present values into these, parse over them and assign only on success. A
  // lone number thus keeps the other half, and a refused text leaves the symbol as it was.
  qint32 a = 0, b = 0;
  auto flag = [&](bool* target) {
    qint32 v = 0;
    if (parseHexField(text, &v)) *target = v != 0;
    else *target = isTrueFieldText(text);
    return true;
  };
  // Bare digits are hex here: "12" written to kSymFldFromCardinalityFlags stores 18, while
  // kSymFldFromCardNumber, which goes through number(), stores 12 in the same member.
  auto hex = [&](qint32* target) {
    qint32 v = 0;
    if (!parseHexField(text, &v)) return badValue(err, field, text);
    *target = v;
    return true;
  };
  auto number = [&](qint32* target) {
    bool ok = false;
    const qint32 v = text.trimmed().toInt(&ok);
    if (!ok) return badValue(err, field, text);
    *target = v;
    return true;
  };
  switch (field) {
    case kSymFldLoc:
      a = d.x, b = d.y;
      if (!parsePair(text, &a, &b)) return badValue(err, field, text);
      d.x = a, d.y = b;
      return true;
    case kSymFldSize:
      a = d.cx, b = d.cy;
      // The sign is checked before the assignment, so "-5 20" leaves the old size. Positions may
      // be negative and skip this test.
      if (!parsePair(text, &a, &b) || a < 0 || b < 0) return badValue(err, field, text);
      d.cx = a, d.cy = b;
      return true;
    // Writing "0 0" gives up the stored label, and nameRect() goes back to its default.
    case kSymFldNameSize:
      a = d.nameCx, b = d.nameCy;
      if (!parsePair(text, &a, &b) || a < 0 || b < 0) return badValue(err, field, text);
      d.nameCx = a, d.nameCy = b;
      return true;
    // Expects the lower right corner, as the reader gives it. nameRect() ignores it until both
    // name extents are positive.
    case kSymFldNameLoc:
      a = d.nameX, b = d.nameY;
      if (!parsePair(text, &a, &b)) return badValue(err, field, text);
      d.nameX = a, d.nameY = b;
      return true;
    case kSymFldDescSize:
      a = d.descCx, b = d.descCy;
      if (!parsePair(text, &a, &b) || a < 0 || b < 0) return badValue(err, field, text);
      d.descCx = a, d.descCy = b;
      return true;
    case kSymFldDescLoc:
      a = d.descX, b = d.descY;
      if (!parsePair(text, &a, &b)) return badValue(err, field, text);
      d.descX = a, d.descY = b;
      return true;
    case kSymFldNewType:
    case kSymFldHasFromTunnel: return flag(&d.fromTunnel);
    case kSymFldFromArrowFlag:
    case kSymFldHasFromArrow: return flag(&d.fromArrow);
    case kSymFldToArrowFlag:
    case kSymFldHasToArrow: return flag(&d.toArrow);
    case kSymFldToTunnelFlag:
    case kSymFldHasToTunnel: return flag(&d.toTunnel);
    case kSymFldHidden: return flag(&d.hidden);
    case kSymFldHasDspMode: return flag(&d.hasDisplayMode);
    case kSymFldFromCardinalityFlags: return hex(&d.fromCardinality);
    case kSymFldToCardinalityFlags: return hex(&d.toCardinality);
    case kSymFldFromCardNumber: return number(&d.fromCardinality);
    case kSymFldToCardNumber: return number(&d.toCardinality);
    case kSymFldPenStyle: return hex(&d.penStyle);
    case kSymFldLineStyle: return hex(&d.lineStyle);
    case kSymFldTextFlags: return hex(&d.textStyle);
    case kSymFldWDspMode: return number(&d.wDisplayMode);
    case kSymFldDwDspMode: return number(&d.dwDisplayMode);
    case kSymFldDwDspMode2: return number(&d.dwDisplayMode2);
    case kSymFldName:
      if (text.size() > kMaxItemNameLength)
        return fail(err, ErrorCode::NameTooLong, QStringLiteral("A name has at most %1 characters.").arg(kMaxItemNameLength));
      // When the engine has no encyclopedia there is no store to ask, and the name is checked for
      // length alone.
      if (Encyclopedia* e = EngineState::instance().encyclopedia(); e && !e->store().checkNameShape(kSymbolClass, s.type(), text, err))
        return false;  // its type requires a name
      s.record.item.name = text;
      return true;
    case kSymFldDescription: {
      const QString description = QStringLiteral("Description");
      if (Encyclopedia* e = EngineState::instance().encyclopedia()) {
        // Checked only when the symbol's type defines the property, and before set(), so a refused
        // text leaves the old description in place.
        const MetaProperty* p = e->store().metamodel().property(kSymbolClass, s.type(), description);
        if (p && !e->store().checkValue(*p, text, err)) return false;
      }
      s.record.properties.set(description, text);
      return true;
    }
    // Start and end are derived from the points and the order comes from the document, so a text
    // kept under these numbers would not be read back.
    case kSymFldType: case kSymFldNature: case kSymFldOrder: case kSymFldUpdateDate: case kSymFldAuditId:
    case kSymFldDdIdentity: case kSymFldUpdateDateIntl: case kSymFldUpdateTimeIntl: case kSymFldMajorType:
    case kSymFldMajorTypeNumber: case kSymFldTypeName: case kSymFldStartLoc: case kSymFldEndLoc: case kSymFldGuidForEncyComp:
      return fail(err, ErrorCode::NotPermitted, QStringLiteral("Symbol field %1 cannot be written.").arg(field));
    default:
      if (SymbolFont* f = fontOf(d, field)) {
        const int part = fontPart(field);
        if (part == 0) {
          f->face = text;
          return true;
        }
        qint32 v = 0;
        if (!parseFontNumberField(text, &v)) return badValue(err, field, text);
        // Heights and flags are 16-bit words: 0xFFFF is -1.
        if (part == 1) f->height = qint16(quint16(v));
        else f->flags = v & 0xFFFF;
        return true;
      }
      if (field < 0 || field > 139)
        return fail(err, ErrorCode::InvalidValue, QStringLiteral("No symbol field %1.").arg(field));
      // Sets no dirty mark, unlike the diagram setter, because the document is not at hand here.
      s.fields.insert(field, text);
      return true;
  }
}

}  // namespace qx::engine

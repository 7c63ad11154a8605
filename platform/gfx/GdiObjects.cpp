/*
 * Makes pens, brushes and fonts as table entries that hold a description, and reads the
 * descriptions back by handle. The creators end in make(), and the readers cast the found entry to
 * the kind they expect, so a wrong or stale handle gives no value. Nothing here draws; toQFont()
 * turns a font description into a font Qt can use. Deletion depends on two fields of the entry,
 * stock and selectedCount, the second kept up to date by the device contexts.
 */
#include "platform/gfx/GdiObjects.h"

#include "platform/gfx/DeviceContextData.h"
#include "platform/gfx/GdiObjectData.h"
#include "platform/gfx/MetafileData.h"

#include <QFontMetricsF>

#include <array>

namespace qx::gfx {
namespace {

template <class T, class D>
Handle make(D description, bool stock = false) {
  auto object = std::make_shared<T>();
  object->description = std::move(description);
  object->stock = stock;
  return table::insert(std::move(object));
}

}  // namespace

// The variant alternative stored here decides which reader answers: logPen() for this one,
// extLogPen() for a pen from createExtPen().
Handle createPen(int style, int width, ColourRef colour) {
  return make<PenObject>(std::variant<LogPen, ExtLogPen>(LogPen{style, width, colour}));
}

Handle createExtPen(quint32 style, quint32 width, const LogBrush& brush) {
  // The brush's style, colour and hatch are copied, so the pen is not tied to any brush object.
  ExtLogPen pen{style, width, brush.style, brush.colour, brush.hatch};
  return make<PenObject>(std::variant<LogPen, ExtLogPen>(pen));
}

Handle createSolidBrush(ColourRef colour) { return createBrush(LogBrush{BrushSolid, colour, 0}); }

Handle createHatchBrush(int hatch, ColourRef colour) { return createBrush(LogBrush{BrushHatched, colour, hatch}); }

Handle createBrush(const LogBrush& brush) { return make<BrushObject>(brush); }

Handle createFont(const LogFont& font) { return make<FontObject>(font); }

Handle stockObject(StockObject which) {
  // Made on first use and kept for the life of the process.
  static std::array<Handle, 7> handles = [] {
    // Indexed by the StockObject value, so the array needs one place for each of the seven
    // enumerators. The initialiser runs once even when several threads ask first.
    std::array<Handle, 7> h{};
    using PenVariant = std::variant<LogPen, ExtLogPen>;
    h[int(StockObject::WhiteBrush)] = make<BrushObject>(LogBrush{BrushSolid, rgb(255, 255, 255), 0}, true);
    h[int(StockObject::BlackBrush)] = make<BrushObject>(LogBrush{BrushSolid, rgb(0, 0, 0), 0}, true);
    h[int(StockObject::NullBrush)] = make<BrushObject>(LogBrush{BrushNull, 0, 0}, true);
    h[int(StockObject::WhitePen)] = make<PenObject>(PenVariant(LogPen{PenSolid, 0, rgb(255, 255, 255)}), true);
    h[int(StockObject::BlackPen)] = make<PenObject>(PenVariant(LogPen{PenSolid, 0, rgb(0, 0, 0)}), true);
    h[int(StockObject::NullPen)] = make<PenObject>(PenVariant(LogPen{PenNull, 0, 0}), true);
    h[int(StockObject::DefaultFont)] = make<FontObject>(LogFont{}, true);
    return h;
  }();
  return handles[int(which)];
}

bool deleteObject(Handle object) {
  auto found = table::find(object);
  if (!found) return false;
  // Device contexts and metafiles sit in the same table and would be removed here without this
  // check; they have deleteDC() and deleteMetafile().
  if (!std::dynamic_pointer_cast<PenObject>(found) && !std::dynamic_pointer_cast<BrushObject>(found) &&
      !std::dynamic_pointer_cast<FontObject>(found))
    return false;
  // Reporting success lets a caller delete whatever handle selectObject() gave back, stock or not.
  if (found->stock) return true;
  if (found->selectedCount > 0) return false;
  return table::remove(object);
}

ObjectType objectType(Handle handle) {
  auto found = table::find(handle);
  if (!found) return ObjectType::None;
  if (std::dynamic_pointer_cast<PenObject>(found)) return ObjectType::Pen;
  if (std::dynamic_pointer_cast<BrushObject>(found)) return ObjectType::Brush;
  if (std::dynamic_pointer_cast<FontObject>(found)) return ObjectType::Font;
  if (std::dynamic_pointer_cast<DeviceContextObject>(found)) return ObjectType::DeviceContext;
  if (std::dynamic_pointer_cast<MetafileObject>(found)) return ObjectType::Metafile;
  return ObjectType::None;
}

std::optional<LogPen> logPen(Handle pen) {
  auto p = table::findAs<PenObject>(pen);
  if (!p || !std::holds_alternative<LogPen>(p->description)) return std::nullopt;
  return std::get<LogPen>(p->description);
}

std::optional<ExtLogPen> extLogPen(Handle pen) {
  auto p = table::findAs<PenObject>(pen);
  if (!p || !std::holds_alternative<ExtLogPen>(p->description)) return std::nullopt;
  return std::get<ExtLogPen>(p->description);
}

std::optional<LogBrush> logBrush(Handle brush) {
  auto b = table::findAs<BrushObject>(brush);
  if (!b) return std::nullopt;
  return b->description;
}

std::optional<LogFont> logFont(Handle font) {
  auto f = table::findAs<FontObject>(font);
  if (!f) return std::nullopt;
  return f->description;
}

QFont toQFont(const LogFont& font) {
  QFont f;
  if (!font.faceName.isEmpty()) f.setFamily(font.faceName);
  if (font.height < 0) {
    // A negative height already is the em size: -16 gives 16 pixels.
    f.setPixelSize(-font.height);
  } else if (font.height > 0) {
    // A positive height is the cell height (ascent + descent): scale the em size to it.
    f.setPixelSize(font.height);
    const qreal cell = QFontMetricsF(f).height();
    // With height 20 and a measured cell of 25, the em size becomes 20 * 20 / 25 = 16, whose cell
    // is about 20. The lower limit of 1 is needed because setPixelSize() does not accept zero.
    if (cell > 0) f.setPixelSize(qMax(1, qRound(font.height * font.height / cell)));
  }
  // A weight of 0 or less keeps Qt's default; others are held to 1 to 1000, the range QFont
  // accepts.
  if (font.weight > 0) f.setWeight(QFont::Weight(qBound(1, font.weight, 1000)));
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  f.setStrikeOut(font.strikeOut);
  return f;
}

}  // namespace qx::gfx

#pragma once
// How symbols look: one drawing of nodes and lines shared by the diagram control's items and
// the exports (images, SVG, pictures), so that what is exported is what is shown. Drawing is
// in engine units (one unit is one pixel at 100 %). The look of a symbol comes from its own
// drawing data (pen, fill and font colours with their enabled flags, pen style, fonts) with
// the metamodel's shape and marker for its type.
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/diagram/DiagramLayers.h"

#include <QBrush>
#include <QHash>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QStaticText>

class QPainter;

namespace qx::engine {

class Metamodel;
struct MetaType;

enum class SymbolShape {
  Rectangle, RoundedRectangle, Circle, Diamond, Document, Cylinder, Pool, Lane, Bracket, Frame, Note, Table,
  Component, Interface, Node, Line,
  // Free drawing objects (DiagramDrawing.h).
  Text, Polygon, Arc, FreeLine, PictureFrame
};

// What drawing one symbol needs, worked out once from its data and type.
struct SymbolLook {
  SymbolShape shape = SymbolShape::Rectangle;
  QString marker;  // "X", "+", "O", "pentagon", "double", "envelope", "triangle" or empty
  QPen pen;
  QPen solidPen;      // the pen drawn solid: arrowheads and end marks of lines
  QBrush brush;
  QBrush arrowBrush;  // filled arrowheads in the pen's colour, hollow ones white
  QFont font;
  QColor textColour;
  // The name's alignment (TextStyle: left, centre, right) and reading direction
  // (TextDirection: left to right, right to left, by the text's own characters).
  Qt::Alignment textAlign = Qt::AlignHCenter;
  Qt::LayoutDirection textDirection = Qt::LeftToRight;
  bool nameInside = true;
  bool known = true;  // the metamodel has the symbol's type
  // The format given to the symbol beyond its drawing data (SymbolFormat.h): its shape turned
  // clockwise by 0, 90, 180 or 270 degrees and mirrored, a shadow, the name's place (0 the
  // type's, else a LabelPlace).
  qint32 rotation = 0;
  bool flipH = false, flipV = false, shadow = false;
  qint32 labelPlace = 0;
};

class DiagramPainter {
 public:
  explicit DiagramPainter(const Metamodel& metamodel) : metamodel_(metamodel) {}

  // What the whole-diagram drawings below leave out (ShownSymbols): the hidden symbols and
  // layers on the screen and in pictures, also the layers not printed on paper.
  void setPurpose(ShownSymbols::Purpose purpose) { purpose_ = purpose; }
  ShownSymbols shownSymbols(const DiagramDocument& document) const { return ShownSymbols(document, purpose_); }

  SymbolLook lookOf(const DiagramSymbol& symbol) const;
  // The shape of a node filling the rectangle (also used to clip line ends).
  static QPainterPath outline(SymbolShape shape, const QRectF& rect);
  // The points of a line as drawn: its ends cut where they leave the nodes they connect.
  QPolygonF linePolygon(const DiagramDocument& document, const DiagramSymbol& line) const;
  // The area a symbol paints, its name label included.
  QRectF paintedRect(const DiagramDocument& document, const DiagramSymbol& symbol) const;
  // The same from a look and (for lines) the points as drawn, already worked out.
  QRectF paintedRect(const DiagramSymbol& symbol, const SymbolLook& look, const QPolygonF& points) const;
  // The rectangle of the symbol's name label.
  QRectF labelRect(const DiagramSymbol& symbol, const SymbolLook& look) const;

  // Where every name of the diagram is drawn: for each symbol with a name (and not hidden),
  // the rectangle its text covers. Names inside their symbols, the title bands of pools and
  // lanes and names a user placed stay where they are; the others (names below events,
  // gateways and data objects, and the names of lines) take the first of their candidate
  // places (around the symbol, along each segment of the line) that overlaps no other text
  // and no other symbol, else the one that overlaps least, texts counting most.
  QHash<qint32, QRectF> labelLayout(const DiagramDocument& document) const;
  // Whether the name of the symbol is one labelLayout places (rather than one fixed by its
  // symbol's shape or by the user).
  bool hasFreeLabel(const DiagramSymbol& symbol, const SymbolLook& look) const;

  // The field of a node's box number ("2", "1.3.2"), set by Number Boxes; drawn in its corner.
  static constexpr qint32 kBoxNumberField = 1600;
  void paintBoxNumber(QPainter& p, const DiagramSymbol& s, const SymbolLook& look, const QRectF& r) const;
  // detail is the scale the painter draws at; names too small to read there (below 4
  // pixels) are drawn as a grey bar where the text would be. labelAt: where the name goes
  // (from labelLayout), instead of its own place.
  void paintNode(QPainter& painter, const DiagramSymbol& symbol, const SymbolLook& look,
                 const QStaticText* name = nullptr, qreal detail = 1, const QRectF* labelAt = nullptr) const;
  // jumps: where the line jumps over others (from lineJumpsOf), drawn as small arcs.
  void paintLine(QPainter& painter, const DiagramSymbol& line, const QPolygonF& points, const SymbolLook& look,
                 const QStaticText* name = nullptr, qreal detail = 1, const QRectF* labelAt = nullptr,
                 const QList<QPointF>* jumps = nullptr) const;
  void paintSymbol(QPainter& painter, const DiagramDocument& document, const DiagramSymbol& symbol,
                   const QRectF* labelAt = nullptr, const QList<QPointF>* jumps = nullptr) const;
  // Where the lines of the diagram jump over each other as drawn (LineStyles' findLineJumps),
  // by line handle; none while the diagram's line jumps are off.
  QHash<qint32, QList<QPointF>> lineJumpsOf(const DiagramDocument& document) const;
  // Every symbol in drawing order (those not shown left out), the names where labelLayout puts them.
  void paintDiagram(QPainter& painter, const DiagramDocument& document) const;

  // The diagram's background as Background... gave it (SymbolFormat.h): its colour, else its
  // picture tiled from the origin; nothing (the view's white) when it has neither.
  static void paintBackground(QPainter& painter, const QRectF& rect, const DiagramDocument& document);
  // The background picture a diagram field holds (base64 PNG); a null image when it is not one.
  static QImage backgroundPicture(const QString& field);

  // The extent of the diagram's drawing (labels included); an empty rect for an empty diagram.
  QRect extent(const DiagramDocument& document) const;

  // The text of a name label laid out for its rectangle (word-wrapped, in the alignment and
  // direction of the symbol's look).
  static QStaticText nameText(const QString& name, const QFont& font, qreal width,
                              Qt::Alignment align = Qt::AlignHCenter, Qt::LayoutDirection direction = Qt::LeftToRight);
  // The size of a name set in the font, wrapped at width.
  static QSizeF textSize(const QString& name, const QFont& font, qreal width);

  // The picture a symbol's property "SymDepiction" names: a file of the open encyclopedia's
  // file store, else a picture file of that path; a null image when neither can be read (the
  // symbol then shows none). Read once per painter.
  QImage depictionPicture(const QString& value) const;
  // Where the symbol's depiction picture goes inside its box ("SymDepictionEdge" Left, Right,
  // Top or Bottom, "SymDepictionAlign" Center, or the near or far end of that edge); an
  // empty rect when the symbol has none or it cannot be read.
  QRectF depictionRect(const DiagramSymbol& symbol, QImage* picture = nullptr) const;

 private:
  // The symbol's format beyond its drawing data (fill kind, rotation, flipping, shadow, the
  // name's place), from its fields.
  static void formatLook(const DiagramSymbol& symbol, SymbolLook& look);
  static QRectF placedLabel(const QRectF& box, const SymbolLook& look);
  static QRectF shapeTransform(QPainter& painter, const QRectF& box, const SymbolLook& look);

  const Metamodel& metamodel_;
  ShownSymbols::Purpose purpose_ = ShownSymbols::Purpose::Screen;
  mutable QHash<QString, QFont> fonts_;  // fonts by face, height and flags
  mutable QHash<QString, QImage> pictures_;  // depiction pictures by the value naming them

  // The label layout measures every name of the diagram at each change: the sizes textSize()
  // gave are kept by name, font and width (emptied when they grow past a few thousand).
  struct TextSizeKey {
    QString text;
    QFont font;
    qreal width = 0;
    friend bool operator==(const TextSizeKey&, const TextSizeKey&) = default;
    friend size_t qHash(const TextSizeKey& k, size_t seed = 0) { return qHashMulti(seed, k.text, k.font, k.width); }
  };
  QSizeF measuredTextSize(const QString& name, const QFont& font, qreal width) const;
  mutable QHash<TextSizeKey, QSizeF> textSizes_;
};

// A symbol's text flags (SymbolData::textStyle) as one alignment: 1 left, 2 centre, 4 right,
// read from bits 1, 2, 4, else from bits 0x400, 0x800, 0x1000; 0 when none is set (names are
// then centred). Its direction (SymbolData::textDirection): 1 left to right, 2 right to left,
// both by context; 0 left to right.
qint32 textAlignment(qint32 textFlags);

// Colours of the store: r + 256 g + 65536 b.
inline QColor storeColour(qint32 value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }
inline qint32 storeColourValue(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }
// A pen of a SymPenStyle value (style in the low four bits, width above).
QPen symbolPen(qint32 penStyle, const QColor& colour);

}  // namespace qx::engine

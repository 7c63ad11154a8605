#pragma once
// What the drawing commands keep with a diagram beside its model: pictures on symbols, the
// depiction chosen for a symbol, groups of symbols, and the free drawing objects (shapes,
// texts, picture frames and connectors of the metamodel's types that every diagram may hold,
// with no definition behind them). All of it lives in the symbols' fields, saved with the
// diagram; the painter draws it (DiagramPictures.h).
//
//   QList<qint32> selected = drawing::withGroups(document, {clicked});  // the whole group
#include "platform/engine/DiagramDocument.h"

#include <QList>

namespace qx::engine {

class Metamodel;
struct MetaDepiction;
struct OpenDiagram;

namespace drawing {

// Symbol fields.
inline constexpr qint32 kPictureField = 1200;       // the picture: a PNG in base64
inline constexpr qint32 kPictureCropField = 1201;   // "x y width height" in the picture's pixels
inline constexpr qint32 kPictureScaleField = 1202;  // percent of the picture's own size
inline constexpr qint32 kPictureFlagsField = 1203;  // PictureFlag bits
inline constexpr qint32 kDepictionField = 1204;     // the name of the type's depiction chosen
inline constexpr qint32 kGroupField = 1205;         // the number of the group the symbol is in

enum PictureFlag : qint32 { kPictureTransparent = 1, kPictureBorder = 2, kPictureStretch = 4 };

// The free drawing objects' symbol types (the default metamodel's).
inline constexpr qint32 kDrawnText = 3, kDrawnRectangle = 4, kDrawnRoundedRectangle = 5, kDrawnEllipse = 6,
                        kDrawnPolygon = 7, kDrawnArc = 8, kPictureFrame = 9, kFreeLine = 10, kNote = 11,
                        kDrawnConnector = 12;

// The group a symbol is in, 0 for none.
qint32 groupOf(const DiagramSymbol& symbol);
// The symbols with every other member of the groups among them, in the order given, the
// members added after the symbol that brought them.
QList<qint32> withGroups(const DiagramDocument& document, const QList<qint32>& symbols);
// A group number no symbol of the diagram carries.
qint32 newGroupNumber(const DiagramDocument& document);

// The depiction of its type a symbol shows (kDepictionField), or nullptr for its own look.
const MetaDepiction* depictionOf(const Metamodel& metamodel, const DiagramSymbol& symbol);

// The modes of a diagram's view beside its draw tool, kept with the open diagram: dragging
// anywhere draws a selection band (even from a symbol), or dragging from one node to another
// connects them.
enum class ViewMode { RubberBand, Connect };
bool viewMode(const OpenDiagram& diagram, ViewMode mode);
void setViewMode(OpenDiagram& diagram, ViewMode mode, bool on);
// The line a connection in Connect mode draws from a node of type from to one of type to: the
// first line type of the diagram's own tools whose rules allow the pair, else the free
// connector; 0 when the diagram holds neither.
qint32 connectLineType(const Metamodel& metamodel, qint32 diagramType, qint32 fromType, qint32 toType);

}  // namespace drawing
}  // namespace qx::engine

#pragma once
// How lines run and cross: each line's routing style (straight runs, right angles or a curve
// through its bend points) and the diagram's line jumps (a small arc where one line passes
// over another), both kept as fields with the diagram, and the drawing of a line by them.
#include "platform/engine/DiagramDocument.h"

#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>

#include <functional>

namespace qx::engine {

// A line's routing (DiagramSymbol::fields): "orthogonal" or "curved"; none is straight.
inline constexpr qint32 kLineRoutingField = 1400;
// A line that jumps while the diagram's jumps are for the selected lines only: "1".
inline constexpr qint32 kLineJumpsField = 1401;
// The diagram's jumps (DiagramDocument::fields()): "1" when lines jump where they cross.
inline constexpr qint32 kDiagramJumpsField = 1402;
// Which lines jump while jumps are on: "selected" (the lines marked with kLineJumpsField), none
// for all lines.
inline constexpr qint32 kDiagramJumpScopeField = 1403;
// Which runs jump over the others: "horizontal" (none), "vertical", "both" (horizontal and
// vertical runs) or "all" (slanting runs too).
inline constexpr qint32 kDiagramJumpDirectionField = 1404;

enum class LineRouting { Straight, Orthogonal, Curved };
LineRouting lineRouting(const DiagramSymbol& line);
void setLineRouting(DiagramSymbol& line, LineRouting routing);

struct LineJumps {
  enum class Direction { Horizontal, Vertical, Both, All };
  bool on = false;
  bool selectedOnly = false;
  Direction direction = Direction::Horizontal;
};
LineJumps lineJumps(const DiagramDocument& document);
// Whether the line is one that jumps under those settings (a line of its own scope).
bool lineJumpsHere(const LineJumps& jumps, const DiagramSymbol& line);

// The points with a corner put between two that are not on one horizontal or vertical run
// (the horizontal run first).
QPolygonF withElbows(const QPolygonF& points);

// Where each line jumps over another (by line handle), from the lines as drawn (`drawn`
// gives a line's points); none when the diagram's jumps are off. At a crossing the line drawn
// later jumps when it may, else the other. Found through a grid of cells, so that the work
// grows with the lines and their crossings rather than with every pair of lines.
QHash<qint32, QList<QPointF>> findLineJumps(const DiagramDocument& document,
                                            const std::function<QPolygonF(const DiagramSymbol&)>& drawn);

// The path a line draws: its runs, as a curve through its bends when curved, with an arc at
// each of its jumps.
QPainterPath linePath(const QPolygonF& points, LineRouting routing, const QList<QPointF>& jumps = {});

// The radius of a jump's arc, in diagram units.
inline constexpr qreal kLineJumpRadius = 5;

}  // namespace qx::engine

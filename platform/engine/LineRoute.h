#pragma once
// Routes of lines around the symbols they do not connect: a route of horizontal and vertical
// runs with as few bends as it can, found on the grid of the obstacles' edges. Used after
// automatic placement and routing, and when the sample's diagrams are built.
#include "platform/engine/ModelTypes.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QRect>

namespace qx::engine {

class DiagramDocument;

// Whether some segment of the polyline runs through the inside of the box (touching its
// edges or corners does not count).
bool polylineCrosses(const QList<QPoint>& points, const QRect& box);

// A route from the centre of `from` to the centre of `to` (both included) that keeps `margin`
// away from every obstacle; empty when there is none.
QList<QPoint> routeAround(const QRect& from, const QRect& to, const QList<QRect>& obstacles, int margin = 12);

// The lines of the document whose points (`lines` gives new ones for some, by handle; nodes
// at the rectangles of `rects` where it has them) run through a node they do not connect get
// a route around the nodes, written into `lines`. Nodes that hold embedded symbols (pools,
// lanes, groups) are no obstacles. Returns the handles of the lines rerouted.
QList<qint32> clearLines(const DiagramDocument& document, const QHash<qint32, QRect>& rects,
                         QHash<qint32, QList<LinePoint>>* lines, int margin = 12);

// New routes of horizontal and vertical runs for the lines (by handle) between the nodes they
// connect, around the other nodes (as clearLines sees them); lines with an open end or at
// one node only get none. Each line looks only at the nodes near its ends first, through a
// grid index, so that the work grows with the lines rather than lines times nodes.
QHash<qint32, QList<LinePoint>> rerouteLines(const DiagramDocument& document, const QList<qint32>& lines,
                                             int margin = 12);

}  // namespace qx::engine

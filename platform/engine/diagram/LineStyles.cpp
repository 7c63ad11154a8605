/*
 * Turns the line settings kept in a diagram's fields into drawn paths. lineRouting and lineJumps
 * decode the fields, with unknown or absent words giving the defaults. findLineJumps cuts the
 * drawn lines into segments, spreads them over a grid and collects crossing points for each line;
 * linePath then sets an arc at those points. Both need the same points for a line, because
 * linePath accepts a jump only within half a unit of a run.
 */
#include "platform/engine/diagram/LineStyles.h"

#include <QLineF>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace qx::engine {

LineRouting lineRouting(const DiagramSymbol& line) {
  const QString v = line.fields.value(kLineRoutingField);
  if (v == QLatin1String("orthogonal")) return LineRouting::Orthogonal;
  if (v == QLatin1String("curved")) return LineRouting::Curved;
  return LineRouting::Straight;
}

void setLineRouting(DiagramSymbol& line, LineRouting routing) {
  switch (routing) {
    // Straight is stored as no field at all, which lineRouting reads back as the default.
    case LineRouting::Straight: line.fields.remove(kLineRoutingField); break;
    case LineRouting::Orthogonal: line.fields.insert(kLineRoutingField, QStringLiteral("orthogonal")); break;
    case LineRouting::Curved: line.fields.insert(kLineRoutingField, QStringLiteral("curved")); break;
  }
}

LineJumps lineJumps(const DiagramDocument& doc) {
  LineJumps j;
  const QMap<qint32, QString>& f = doc.fields();
  j.on = f.value(kDiagramJumpsField) == QLatin1String("1");
  j.selectedOnly = f.value(kDiagramJumpScopeField) == QLatin1String("selected");
  const QString d = f.value(kDiagramJumpDirectionField);
  j.direction = d == QLatin1String("vertical") ? LineJumps::Direction::Vertical
                : d == QLatin1String("both")   ? LineJumps::Direction::Both
                : d == QLatin1String("all")    ? LineJumps::Direction::All
                                               : LineJumps::Direction::Horizontal;
  return j;
}

bool lineJumpsHere(const LineJumps& jumps, const DiagramSymbol& line) {
  return jumps.on && (!jumps.selectedOnly || line.fields.value(kLineJumpsField) == QLatin1String("1"));
}

QPolygonF withElbows(const QPolygonF& points) {
  QPolygonF out;
  for (qsizetype i = 0; i < points.size(); ++i) {
    if (i > 0) {
      const QPointF a = points[i - 1], b = points[i];
      // From (0, 0) to (10, 20) the corner is (10, 0). The comparison is exact, so even a tiny
      // slant gets a corner.
      if (a.x() != b.x() && a.y() != b.y()) out << QPointF(b.x(), a.y());
    }
    out << points[i];
  }
  return out;
}

namespace {

struct Segment {
  qint32 line;
  qint32 order;  // place of its line in the drawing order
  QPointF a, b;
  // Its line is in scope and the run has a direction that jumps.
  bool mayJump;
};

// The point where two segments cross inside both (away from their ends by more than the
// arc's radius), if they do.
bool crossing(const Segment& s, const Segment& t, QPointF* at) {
  // Solves s.a + r * u = t.a + q * v with cross products. For (0, 0)-(100, 0) and (40, -50)-(40,
  // 50), denom is 10000, u is 0.4 and v is 0.5, so they cross at (40, 0).
  const QPointF r = s.b - s.a, q = t.b - t.a;
  const qreal denom = r.x() * q.y() - r.y() * q.x();
  // Parallel runs have no single crossing, and this keeps the divisions below away from zero.
  if (std::abs(denom) < 1e-9) return false;
  const QPointF w = t.a - s.a;
  const qreal u = (w.x() * q.y() - w.y() * q.x()) / denom;
  const qreal v = (w.x() * r.y() - w.y() * r.x()) / denom;
  const qreal ls = std::hypot(r.x(), r.y()), lt = std::hypot(q.x(), q.y());
  // The margin of 6 units as a share of each length: 0.06 for a run of 100. A run of 12 units or
  // less has no room left and never counts as crossed.
  const qreal ms = (kLineJumpRadius + 1) / ls, mt = (kLineJumpRadius + 1) / lt;
  if (u <= ms || u >= 1 - ms || v <= mt || v >= 1 - mt) return false;
  *at = s.a + r * u;
  return true;
}

}  // namespace

QHash<qint32, QList<QPointF>> findLineJumps(const DiagramDocument& doc,
                                            const std::function<QPolygonF(const DiagramSymbol&)>& drawn) {
  QHash<qint32, QList<QPointF>> out;
  const LineJumps settings = lineJumps(doc);
  if (!settings.on) return out;
  std::vector<Segment> segments;
  qint32 order = 0;
  for (const DiagramSymbol& s : doc.symbols()) {
    ++order;
    // Curves neither jump nor are jumped over: their runs are not the drawn ones.
    if (!s.isLine() || s.data.hidden || lineRouting(s) == LineRouting::Curved) continue;
    const bool jumps = lineJumpsHere(settings, s);
    const QPolygonF p = drawn(s);
    for (qsizetype i = 0; i + 1 < p.size(); ++i) {
      if (p[i] == p[i + 1]) continue;
      const bool horizontal = std::abs(p[i + 1].y() - p[i].y()) < 0.5;
      const bool vertical = std::abs(p[i + 1].x() - p[i].x()) < 0.5;
      bool direction = false;
      switch (settings.direction) {
        case LineJumps::Direction::Horizontal: direction = horizontal; break;
        case LineJumps::Direction::Vertical: direction = vertical; break;
        case LineJumps::Direction::Both: direction = horizontal || vertical; break;
        case LineJumps::Direction::All: direction = true; break;
      }
      // Runs that may not jump are kept as well, since others may jump over them.
      segments.push_back(Segment{s.handle, order, p[i], p[i + 1], jumps && direction});
    }
  }
  // Segments by the cells of a grid they pass over; a crossing is looked at in its own cell.
  constexpr qreal kCell = 128;
  // Rounds down, not towards zero, so -10 falls in cell -1 and 10 in cell 0.
  auto cellOf = [](qreal v) { return qint64(std::floor(v / kCell)); };
  // Column in the upper 32 bits, row in the lower. The mask stops the sign bits of a negative row
  // from changing the column.
  auto key = [](qint64 cx, qint64 cy) { return (cx << 32) ^ (cy & 0xFFFFFFFF); };
  QHash<qint64, QList<qint32>> cells;
  for (qint32 i = 0; i < qint32(segments.size()); ++i) {
    const Segment& s = segments[size_t(i)];
    const qint64 x1 = cellOf(std::min(s.a.x(), s.b.x())), x2 = cellOf(std::max(s.a.x(), s.b.x()));
    const qint64 y1 = cellOf(std::min(s.a.y(), s.b.y())), y2 = cellOf(std::max(s.a.y(), s.b.y()));
    // A long slanting run is put in the cells of its box only while that stays small.
    if ((x2 - x1 + 1) * (y2 - y1 + 1) > 4096) continue;
    for (qint64 x = x1; x <= x2; ++x)
      for (qint64 y = y1; y <= y2; ++y) cells[key(x, y)] << i;
  }
  for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
    const QList<qint32>& here = it.value();
    for (qsizetype i = 0; i < here.size(); ++i)
      for (qsizetype j = i + 1; j < here.size(); ++j) {
        const Segment& s = segments[size_t(here[i])];
        const Segment& t = segments[size_t(here[j])];
        if (s.line == t.line || (!s.mayJump && !t.mayJump)) continue;
        QPointF at;
        // Two runs can share several cells and meet here once in each. Only the cell that holds
        // the point records it, so a jump is not listed twice.
        if (!crossing(s, t, &at) || key(cellOf(at.x()), cellOf(at.y())) != it.key()) continue;
        // Different lines never have the same order, so one of the two is surely the later.
        const Segment& later = s.order > t.order ? s : t;
        const Segment& earlier = s.order > t.order ? t : s;
        const Segment& jumper = later.mayJump ? later : earlier;
        out[jumper.line] << at;
      }
  }
  return out;
}

QPainterPath linePath(const QPolygonF& points, LineRouting routing, const QList<QPointF>& jumps) {
  QPainterPath path;
  if (points.isEmpty()) return path;
  path.moveTo(points.first());
  if (routing == LineRouting::Curved) {
    // Through the middles of the runs, bent at each point between.
    for (qsizetype i = 1; i + 1 < points.size(); ++i) path.quadTo(points[i], (points[i] + points[i + 1]) / 2);
    // The last curve ends in the middle of the last run, so a straight piece is still needed. For
    // (0, 0), (100, 0), (100, 100) the curve ends at (100, 50). With two points this is the whole
    // line; jumps are ignored for curves.
    if (points.size() > 1) path.lineTo(points.last());
    return path;
  }
  // A cubic whose control points both stand k off the run rises to three quarters of k in its
  // middle, so 4/3 of the radius makes the arc exactly 5 high.
  constexpr qreal r = kLineJumpRadius, k = kLineJumpRadius * 4 / 3;
  for (qsizetype i = 1; i < points.size(); ++i) {
    const QPointF a = points[i - 1], b = points[i];
    const QLineF run(a, b);
    const qreal length = run.length();
    if (!jumps.isEmpty() && length > 2 * r) {
      const QPointF d = (b - a) / length;
      // The arc bulges up, or left on a vertical run.
      QPointF n(d.y(), -d.x());
      // Makes the side independent of the direction of drawing: a run to the left first gets n =
      // (0, 1), down the screen, and is turned round to (0, -1).
      if (n.y() > 0 || (n.y() == 0 && n.x() > 0)) n = -n;
      QList<qreal> along;
      for (const QPointF& j : jumps) {
        // The jumps are those of the whole line. Projecting each onto this run picks out the ones
        // that lie on it with room for a full arc.
        const qreal t = QPointF::dotProduct(j - a, d);
        const QPointF foot = a + d * t;
        if (t > r && t < length - r && QLineF(foot, j).length() < 0.5) along << t;
      }
      // findLineJumps gathers points in the order of a hash, while the path must be laid from a to
      // b.
      std::sort(along.begin(), along.end());
      qreal done = 0;
      for (const qreal t : std::as_const(along)) {
        // With arcs at 20 and 28, the first ends at 25 and the second would begin at 23, so it is
        // dropped.
        if (t - r < done) continue;  // too close to the last arc
        const QPointF from = a + d * (t - r), to = a + d * (t + r);
        path.lineTo(from);
        path.cubicTo(from + n * k, to + n * k, to);
        done = t + r;
      }
    }
    path.lineTo(b);
  }
  return path;
}

}  // namespace qx::engine

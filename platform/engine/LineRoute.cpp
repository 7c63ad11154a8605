#include "platform/engine/LineRoute.h"

#include "platform/engine/DiagramDocument.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <vector>

namespace qx::engine {

namespace {

// Whether the open segment between a and b (horizontal or vertical) passes through the
// inside of r.
bool runCrosses(const QPoint& a, const QPoint& b, const QRect& r) {
  const int left = r.left(), right = r.left() + r.width(), top = r.top(), bottom = r.top() + r.height();
  if (a.y() == b.y()) {
    const int x1 = std::min(a.x(), b.x()), x2 = std::max(a.x(), b.x());
    return a.y() > top && a.y() < bottom && x1 < right && x2 > left;
  }
  if (a.x() == b.x()) {
    const int y1 = std::min(a.y(), b.y()), y2 = std::max(a.y(), b.y());
    return a.x() > left && a.x() < right && y1 < bottom && y2 > top;
  }
  return false;
}

bool strictlyInside(const QPoint& p, const QRect& r) {
  return p.x() > r.left() && p.x() < r.left() + r.width() && p.y() > r.top() && p.y() < r.top() + r.height();
}

}  // namespace

bool polylineCrosses(const QList<QPoint>& points, const QRect& box) {
  // Sampled along each segment, the ends left out: a line may touch a box at its corners.
  for (qsizetype i = 0; i + 1 < points.size(); ++i) {
    const QPointF a = points[i], b = points[i + 1];
    const qreal length = std::hypot(b.x() - a.x(), b.y() - a.y());
    const int steps = std::max(2, int(length / 2));
    for (int k = 1; k < steps; ++k) {
      const QPointF p = a + (b - a) * (qreal(k) / steps);
      if (p.x() > box.left() && p.x() < box.left() + box.width() && p.y() > box.top() && p.y() < box.top() + box.height())
        return true;
    }
  }
  return false;
}

QList<QPoint> routeAround(const QRect& from, const QRect& to, const QList<QRect>& obstacles, int margin) {
  const QPoint a = from.center(), b = to.center();
  // Each obstacle with the margin around it; without it where an end lies that close, left
  // out where an end lies inside it.
  QList<QRect> walls;
  for (const QRect& o : obstacles) {
    QRect w = o.adjusted(-margin, -margin, margin, margin);
    if (strictlyInside(a, w) || strictlyInside(b, w)) w = o;
    if (!strictlyInside(a, w) && !strictlyInside(b, w)) walls << w;
  }
  // The grid: the ends' lines and the lines just clear of every obstacle and of both ends.
  QList<int> xs{a.x(), b.x()}, ys{a.y(), b.y()};
  auto addEdges = [&](const QRect& r) {
    xs << r.left() << r.left() + r.width();
    ys << r.top() << r.top() + r.height();
  };
  for (const QRect& w : std::as_const(walls)) addEdges(w);
  addEdges(from.adjusted(-margin, -margin, margin, margin));
  addEdges(to.adjusted(-margin, -margin, margin, margin));
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  const int nx = int(xs.size()), ny = int(ys.size());
  auto pointAt = [&](int i) { return QPoint(xs[i % nx], ys[i / nx]); };
  std::vector<bool> open(size_t(nx) * ny);
  for (int i = 0; i < nx * ny; ++i)
    open[i] = std::none_of(walls.cbegin(), walls.cend(), [&](const QRect& w) { return strictlyInside(pointAt(i), w); });
  auto passable = [&](int i, int j) {
    const QPoint p = pointAt(i), q = pointAt(j);
    return std::none_of(walls.cbegin(), walls.cend(), [&](const QRect& w) { return runCrosses(p, q, w); });
  };
  // Shortest route by length with a cost per bend; states are (grid point, direction).
  constexpr int kBend = 60;
  const int start = int(xs.indexOf(a.x()) + ys.indexOf(a.y()) * nx);
  const int goal = int(xs.indexOf(b.x()) + ys.indexOf(b.y()) * nx);
  const int states = nx * ny * 4;
  std::vector<qint64> cost(states, std::numeric_limits<qint64>::max());
  std::vector<int> previous(states, -1);
  using Entry = std::pair<qint64, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  for (int d = 0; d < 4; ++d) {
    cost[start * 4 + d] = 0;
    queue.push({0, start * 4 + d});
  }
  const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
  int reached = -1;
  while (!queue.empty()) {
    const auto [c, state] = queue.top();
    queue.pop();
    if (c != cost[state]) continue;
    const int at = state / 4, dir = state % 4;
    if (at == goal) {
      reached = state;
      break;
    }
    for (int d = 0; d < 4; ++d) {
      const int x = at % nx + dx[d], y = at / nx + dy[d];
      if (x < 0 || x >= nx || y < 0 || y >= ny) continue;
      const int next = x + y * nx;
      if (!open[next] || !passable(at, next)) continue;
      const QPoint step = pointAt(next) - pointAt(at);
      const qint64 nc = c + std::abs(step.x()) + std::abs(step.y()) + (d == dir ? 0 : kBend);
      if (nc < cost[next * 4 + d]) {
        cost[next * 4 + d] = nc;
        previous[next * 4 + d] = state;
        queue.push({nc, next * 4 + d});
      }
    }
  }
  if (reached < 0) return {};
  QList<QPoint> route;
  for (int s = reached; s >= 0; s = previous[s]) {
    const QPoint p = pointAt(s / 4);
    if (route.isEmpty() || route.last() != p) route << p;
    if (s / 4 == start) break;
  }
  std::reverse(route.begin(), route.end());
  // Points in the middle of a straight run are left out.
  QList<QPoint> out;
  for (const QPoint& p : std::as_const(route)) {
    while (out.size() >= 2) {
      const QPoint& u = out[out.size() - 2];
      const QPoint& v = out.last();
      if ((u.x() == v.x() && v.x() == p.x()) || (u.y() == v.y() && v.y() == p.y())) out.removeLast();
      else break;
    }
    out << p;
  }
  return out;
}

QList<qint32> clearLines(const DiagramDocument& doc, const QHash<qint32, QRect>& rects,
                         QHash<qint32, QList<LinePoint>>* lines, int margin) {
  QList<qint32> rerouted;
  struct Box {
    qint32 id;
    QRect rect;
  };
  QList<Box> boxes;
  QHash<qint32, QRect> rectOf;  // node id -> rectangle
  QSet<qint32> containers;
  for (const DiagramSymbol& s : doc.symbols())
    if (s.record.item.parentSymbol) containers.insert(s.record.item.parentSymbol);
  for (const DiagramSymbol& s : doc.symbols()) {
    if (s.isLine()) continue;
    const QRect r = rects.value(s.handle, symbolRect(s.data));
    rectOf.insert(s.ddId(), r);
    if (!s.data.hidden && !containers.contains(s.ddId())) boxes << Box{s.ddId(), r};
  }
  for (const DiagramSymbol& s : doc.symbols()) {
    if (!s.isLine() || !rectOf.contains(s.fromSymbol) || !rectOf.contains(s.toSymbol) || s.fromSymbol == s.toSymbol)
      continue;
    const QList<LinePoint> given = lines->contains(s.handle) ? lines->value(s.handle) : s.points;
    QList<QPoint> points;
    for (const LinePoint& p : given) points << QPoint(p.x, p.y);
    if (points.size() < 2) continue;
    const QRect from = rectOf.value(s.fromSymbol), to = rectOf.value(s.toSymbol);
    QList<QRect> others;
    bool crosses = false;
    for (const Box& b : std::as_const(boxes)) {
      if (b.id == s.fromSymbol || b.id == s.toSymbol) continue;
      // A node the line's end lies in (a symbol embedded in it) is not in its way.
      if (b.rect.contains(from.center()) || b.rect.contains(to.center())) continue;
      others << b.rect;
      if (polylineCrosses(points, b.rect)) crosses = true;
    }
    if (!crosses) continue;
    const QList<QPoint> route = routeAround(from, to, others, margin);
    if (route.size() < 2) continue;
    QList<LinePoint> out;
    for (const QPoint& p : route) out << LinePoint{p.x(), p.y(), 0};
    lines->insert(s.handle, out);
    rerouted << s.handle;
  }
  return rerouted;
}

}  // namespace qx::engine

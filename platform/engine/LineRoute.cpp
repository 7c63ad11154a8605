#include "platform/engine/LineRoute.h"

#include "platform/engine/DiagramDocument.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <vector>

namespace qx::engine {

namespace {

bool strictlyInside(const QPoint& p, const QRect& r) {
  return p.x() > r.left() && p.x() < r.left() + r.width() && p.y() > r.top() && p.y() < r.top() + r.height();
}

// Whether the segment from a to b passes through the inside of the box (touching its edges
// or corners does not count): the part of the segment within the closed box is clipped out,
// and it crosses when that part has a length and its middle lies strictly inside.
bool segmentCrosses(const QPointF& a, const QPointF& b, const QRect& box) {
  const qreal left = box.left(), right = box.left() + box.width(), top = box.top(), bottom = box.top() + box.height();
  qreal t0 = 0, t1 = 1;
  const qreal dx = b.x() - a.x(), dy = b.y() - a.y();
  auto clip = [&](qreal p, qreal q) {
    if (p == 0) return q >= 0;
    const qreal t = q / p;
    if (p < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
    return true;
  };
  if (!clip(-dx, a.x() - left) || !clip(dx, right - a.x()) || !clip(-dy, a.y() - top) || !clip(dy, bottom - a.y()))
    return false;
  if (t1 - t0 <= 1e-9) return false;
  const qreal tm = (t0 + t1) / 2;
  const qreal mx = a.x() + dx * tm, my = a.y() + dy * tm;
  return mx > left && mx < right && my > top && my < bottom;
}

// Boxes by the cells of a uniform grid they cover, to find those near a rectangle without
// looking at every box.
class BoxIndex {
 public:
  explicit BoxIndex(const QList<QRect>& boxes) : boxes_(boxes), stamp_(size_t(boxes.size()), 0) {
    for (qint32 i = 0; i < qint32(boxes.size()); ++i) {
      bounds_ = bounds_.united(boxes[i]);
      forCells(boxes[i], [&](qint64 k) { cells_[k] << i; });
    }
  }
  const QList<QRect>& boxes() const { return boxes_; }
  QRect bounds() const { return bounds_; }
  // The boxes that meet the rectangle, each once.
  template <class F>
  void near(const QRect& r, F&& f) const {
    ++round_;
    forCells(r, [&](qint64 k) {
      const auto it = cells_.constFind(k);
      if (it == cells_.cend()) return;
      for (const qint32 i : *it) {
        if (stamp_[size_t(i)] == round_) continue;
        stamp_[size_t(i)] = round_;
        if (boxes_[i].intersects(r)) f(i);
      }
    });
  }

 private:
  static constexpr int kCell = 256;
  static qint64 cell(int v) { return v >= 0 ? v / kCell : (v - kCell + 1) / kCell; }
  template <class F>
  static void forCells(const QRect& r, F&& f) {
    const qint64 x1 = cell(r.left()), x2 = cell(r.left() + r.width()), y1 = cell(r.top()), y2 = cell(r.top() + r.height());
    for (qint64 x = x1; x <= x2; ++x)
      for (qint64 y = y1; y <= y2; ++y) f((x << 32) ^ (y & 0xFFFFFFFF));
  }
  QList<QRect> boxes_;
  QRect bounds_;
  QHash<qint64, QList<qint32>> cells_;
  mutable std::vector<quint32> stamp_;
  mutable quint32 round_ = 0;
};

// The route from a to b inside the window over the grid of the walls' edges, or empty. Every
// grid line lies within the window, so only the walls that meet it can be in the way.
QList<QPoint> routeInWindow(const QPoint& a, const QPoint& b, const QRect& from, const QRect& to,
                            const QList<QRect>& walls, const QRect& window, int margin) {
  const int wl = window.left(), wr = window.left() + window.width(), wt = window.top(), wb = window.top() + window.height();
  std::vector<int> xs{a.x(), b.x(), wl, wr}, ys{a.y(), b.y(), wt, wb};
  auto addEdges = [&](const QRect& r) {
    xs.push_back(r.left());
    xs.push_back(r.left() + r.width());
    ys.push_back(r.top());
    ys.push_back(r.top() + r.height());
  };
  for (const QRect& w : walls) addEdges(w);
  addEdges(from.adjusted(-margin, -margin, margin, margin));
  addEdges(to.adjusted(-margin, -margin, margin, margin));
  auto tidy = [](std::vector<int>& v, int lo, int hi) {
    v.erase(std::remove_if(v.begin(), v.end(), [&](int c) { return c < lo || c > hi; }), v.end());
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  };
  tidy(xs, wl, wr);
  tidy(ys, wt, wb);
  const int nx = int(xs.size()), ny = int(ys.size());
  const size_t n = size_t(nx) * size_t(ny);
  // Closed points and blocked runs, marked wall by wall over the grid lines each covers.
  std::vector<char> closed(n, 0), hBlocked(n, 0), vBlocked(n, 0);
  auto firstAbove = [](const std::vector<int>& v, int c) { return int(std::upper_bound(v.begin(), v.end(), c) - v.begin()); };
  auto firstAtLeast = [](const std::vector<int>& v, int c) { return int(std::lower_bound(v.begin(), v.end(), c) - v.begin()); };
  for (const QRect& w : walls) {
    const int left = w.left(), right = w.left() + w.width(), top = w.top(), bottom = w.top() + w.height();
    const int i0 = firstAbove(xs, left), i1 = firstAtLeast(xs, right);  // xs strictly inside: [i0, i1)
    const int j0 = firstAbove(ys, top), j1 = firstAtLeast(ys, bottom);
    for (int j = j0; j < j1; ++j)
      for (int i = i0; i < i1; ++i) closed[size_t(i + j * nx)] = 1;
    // A horizontal run (i, j)-(i + 1, j) at a height inside the wall, overlapping it.
    const int h0 = std::max(0, i0 - 1);
    for (int j = j0; j < j1; ++j)
      for (int i = h0; i + 1 < nx && xs[size_t(i)] < right; ++i)
        if (xs[size_t(i + 1)] > left) hBlocked[size_t(i + j * nx)] = 1;
    const int v0 = std::max(0, j0 - 1);
    for (int i = i0; i < i1; ++i)
      for (int j = v0; j + 1 < ny && ys[size_t(j)] < bottom; ++j)
        if (ys[size_t(j + 1)] > top) vBlocked[size_t(i + j * nx)] = 1;
  }
  auto index = [](const std::vector<int>& v, int c) { return int(std::lower_bound(v.begin(), v.end(), c) - v.begin()); };
  const int start = index(xs, a.x()) + index(ys, a.y()) * nx;
  const int goal = index(xs, b.x()) + index(ys, b.y()) * nx;
  auto pointAt = [&](int i) { return QPoint(xs[size_t(i % nx)], ys[size_t(i / nx)]); };
  // Shortest route by length with a cost per bend; states are (grid point, direction). Searched
  // best first by the cost so far plus the least cost still to come without walls (the length
  // to the goal and the bends it needs at least), which never overestimates and holds step by
  // step: the route's cost is the same as an exhaustive search finds, but only the states near
  // the best routes are looked at, not the whole window.
  constexpr int kBend = 60;
  const size_t states = n * 4;
  const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
  const int goalX = index(xs, b.x()), goalY = index(ys, b.y());
  auto toCome = [&](int x, int y, int dir) -> qint64 {
    const qint64 length = std::abs(xs[size_t(goalX)] - xs[size_t(x)]) + std::abs(ys[size_t(goalY)] - ys[size_t(y)]);
    const int sx = goalX > x ? 1 : goalX < x ? -1 : 0, sy = goalY > y ? 1 : goalY < y ? -1 : 0;
    const bool ahead = (dx[dir] != 0 && dx[dir] == sx) || (dy[dir] != 0 && dy[dir] == sy);
    int bends = 0;
    if (sx != 0 && sy != 0) bends = ahead ? 1 : 2;  // an L at best
    else if (sx != 0 || sy != 0) bends = ahead ? 0 : 1;  // straight on, or one turn
    return length + qint64(bends) * kBend;
  };
  std::vector<qint64> cost(states, std::numeric_limits<qint64>::max());
  std::vector<int> previous(states, -1);
  using Entry = std::pair<qint64, int>;  // (cost so far + least to come, state)
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  for (int d = 0; d < 4; ++d) {
    cost[size_t(start * 4 + d)] = 0;
    queue.push({toCome(start % nx, start / nx, d), start * 4 + d});
  }
  int reached = -1;
  while (!queue.empty()) {
    const auto [f, state] = queue.top();
    queue.pop();
    const int at = state / 4, dir = state % 4;
    const int ax = at % nx, ay = at / nx;
    const qint64 c = cost[size_t(state)];
    if (f != c + toCome(ax, ay, dir)) continue;  // a stale entry
    if (at == goal) {
      reached = state;
      break;
    }
    for (int d = 0; d < 4; ++d) {
      const int x = ax + dx[d], y = ay + dy[d];
      if (x < 0 || x >= nx || y < 0 || y >= ny) continue;
      const int next = x + y * nx;
      if (closed[size_t(next)]) continue;
      const bool blocked = d < 2 ? hBlocked[size_t(std::min(ax, x) + ay * nx)] : vBlocked[size_t(ax + std::min(ay, y) * nx)];
      if (blocked) continue;
      const qint64 nc = c + std::abs(xs[size_t(x)] - xs[size_t(ax)]) + std::abs(ys[size_t(y)] - ys[size_t(ay)]) + (d == dir ? 0 : kBend);
      if (nc < cost[size_t(next * 4 + d)]) {
        cost[size_t(next * 4 + d)] = nc;
        previous[size_t(next * 4 + d)] = state;
        queue.push({nc + toCome(x, y, d), next * 4 + d});
      }
    }
  }
  if (reached < 0) return {};
  QList<QPoint> route;
  for (int s = reached; s >= 0; s = previous[size_t(s)]) {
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

// The route between the centres of from and to around the obstacles that `near` gives for a
// window: tried first in a window a little larger than the two ends, then in larger ones,
// the last holding every obstacle.
QList<QPoint> routeNear(const QRect& from, const QRect& to, const QRect& allObstacles, int margin,
                        const std::function<void(const QRect&, QList<QRect>*)>& near) {
  const QPoint a = from.center(), b = to.center();
  const QRect ends = from.united(to).adjusted(-margin, -margin, margin, margin);
  const QRect everything = ends.united(allObstacles.adjusted(-2 * margin, -2 * margin, 2 * margin, 2 * margin));
  int pad = 4 * margin + std::max(ends.width(), ends.height()) / 4;
  for (;;) {
    const QRect window = ends.adjusted(-pad, -pad, pad, pad);
    const bool last = window.contains(everything);
    const QRect w = last ? everything.united(window) : window;
    QList<QRect> obstacles;
    near(w, &obstacles);
    // Each obstacle with the margin around it; without it where an end lies that close, left
    // out where an end lies inside it.
    QList<QRect> walls;
    for (const QRect& o : std::as_const(obstacles)) {
      QRect r = o.adjusted(-margin, -margin, margin, margin);
      if (strictlyInside(a, r) || strictlyInside(b, r)) r = o;
      if (!strictlyInside(a, r) && !strictlyInside(b, r)) walls << r;
    }
    QList<QPoint> route = routeInWindow(a, b, from, to, walls, w, margin);
    if (!route.isEmpty() || last) return route;
    pad *= 3;
  }
}

}  // namespace

bool polylineCrosses(const QList<QPoint>& points, const QRect& box) {
  for (qsizetype i = 0; i + 1 < points.size(); ++i)
    if (segmentCrosses(points[i], points[i + 1], box)) return true;
  return false;
}

QList<QPoint> routeAround(const QRect& from, const QRect& to, const QList<QRect>& obstacles, int margin) {
  QRect all;
  for (const QRect& o : obstacles) all = all.united(o);
  return routeNear(from, to, all, margin, [&](const QRect& w, QList<QRect>* out) {
    for (const QRect& o : obstacles)
      if (o.adjusted(-margin, -margin, margin, margin).intersects(w)) *out << o;
  });
}

namespace {

// The nodes lines go around: visible nodes that hold no embedded symbols, at the rectangles
// given where there are any.
struct Obstacles {
  QList<qint32> ids;
  QList<QRect> rects;
  QHash<qint32, QRect> rectOf;  // every node's rectangle by id
};

Obstacles obstaclesOf(const DiagramDocument& doc, const QHash<qint32, QRect>& rects) {
  Obstacles o;
  QSet<qint32> containers;
  for (const DiagramSymbol& s : doc.symbols())
    if (s.record.item.parentSymbol) containers.insert(s.record.item.parentSymbol);
  for (const DiagramSymbol& s : doc.symbols()) {
    if (s.isLine()) continue;
    const QRect r = rects.value(s.handle, symbolRect(s.data));
    o.rectOf.insert(s.ddId(), r);
    if (!s.data.hidden && !containers.contains(s.ddId())) {
      o.ids << s.ddId();
      o.rects << r;
    }
  }
  return o;
}

// Whether the obstacle is in the way of the line between from and to: not one of its nodes
// and not a node its end lies in (a symbol embedded in it).
bool inTheWay(qint32 id, const QRect& r, const DiagramSymbol& line, const QRect& from, const QRect& to) {
  return id != line.fromSymbol && id != line.toSymbol && !r.contains(from.center()) && !r.contains(to.center());
}

QList<LinePoint> pointsOf(const QList<QPoint>& route) {
  QList<LinePoint> out;
  for (const QPoint& p : route) out << LinePoint{p.x(), p.y(), 0};
  return out;
}

}  // namespace

QList<qint32> clearLines(const DiagramDocument& doc, const QHash<qint32, QRect>& rects,
                         QHash<qint32, QList<LinePoint>>* lines, int margin) {
  QList<qint32> rerouted;
  const Obstacles o = obstaclesOf(doc, rects);
  const BoxIndex index(o.rects);
  for (const DiagramSymbol& s : doc.symbols()) {
    if (!s.isLine() || !o.rectOf.contains(s.fromSymbol) || !o.rectOf.contains(s.toSymbol) || s.fromSymbol == s.toSymbol)
      continue;
    const QList<LinePoint> given = lines->contains(s.handle) ? lines->value(s.handle) : s.points;
    QList<QPoint> points;
    for (const LinePoint& p : given) points << QPoint(p.x, p.y);
    if (points.size() < 2) continue;
    const QRect from = o.rectOf.value(s.fromSymbol), to = o.rectOf.value(s.toSymbol);
    // Only the obstacles near each run are looked at.
    bool crosses = false;
    for (qsizetype i = 0; i + 1 < points.size() && !crosses; ++i) {
      const QRect run = QRect(points[i], points[i + 1]).normalized();
      index.near(run, [&](qint32 k) {
        if (!crosses && inTheWay(o.ids[k], o.rects[k], s, from, to) && segmentCrosses(points[i], points[i + 1], o.rects[k]))
          crosses = true;
      });
    }
    if (!crosses) continue;
    const QList<QPoint> route = routeNear(from, to, index.bounds(), margin, [&](const QRect& w, QList<QRect>* out) {
      index.near(w.adjusted(-margin, -margin, margin, margin), [&](qint32 k) {
        if (inTheWay(o.ids[k], o.rects[k], s, from, to)) *out << o.rects[k];
      });
    });
    if (route.size() < 2) continue;
    lines->insert(s.handle, pointsOf(route));
    rerouted << s.handle;
  }
  return rerouted;
}

QHash<qint32, QList<LinePoint>> rerouteLines(const DiagramDocument& doc, const QList<qint32>& handles, int margin) {
  QHash<qint32, QList<LinePoint>> out;
  const Obstacles o = obstaclesOf(doc, {});
  const BoxIndex index(o.rects);
  for (const qint32 h : handles) {
    const DiagramSymbol* s = doc.symbol(h);
    if (!s || !s->isLine() || !o.rectOf.contains(s->fromSymbol) || !o.rectOf.contains(s->toSymbol) ||
        s->fromSymbol == s->toSymbol)
      continue;
    const QRect from = o.rectOf.value(s->fromSymbol), to = o.rectOf.value(s->toSymbol);
    const QList<QPoint> route = routeNear(from, to, index.bounds(), margin, [&](const QRect& w, QList<QRect>* found) {
      index.near(w.adjusted(-margin, -margin, margin, margin), [&](qint32 k) {
        if (inTheWay(o.ids[k], o.rects[k], *s, from, to)) *found << o.rects[k];
      });
    });
    if (route.size() >= 2) out.insert(s->handle, pointsOf(route));
  }
  return out;
}

}  // namespace qx::engine

// Line routing, line jumps and bend points, tidying and arranging the whole diagram.
#include "platform/engine/imf/EngineCommandTable.h"

#include "platform/engine/LineRoute.h"
#include "platform/engine/diagram/DiagramLayers.h"
#include "platform/engine/diagram/DiagramLayout.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagram/DiagramServices.h"
#include "platform/engine/diagram/DiagramServicesImpl.h"
#include "platform/engine/diagram/LineStyles.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/ImfSupport.h"

#include "platform/win/MessageBox.h"

#include <QSet>

#include <algorithm>
#include <climits>
#include <functional>

namespace qx::engine {
// The file's own namespace keeps its using-directive out of the sources it is compiled with.
namespace linecommands {

using namespace imf;

namespace {

constexpr qint32 kStraight = 102, kOrthogonal = 89, kCurved = 90, kReroute = 95, kAddBendPoint = 400;
constexpr qint32 kJumpsOn = 413, kJumpsOff = 414, kJumpsSelectedOnly = 415;
constexpr qint32 kJumpHorizontal = 18, kJumpVertical = 19, kJumpBoth = 20, kJumpAllRuns = 840;
constexpr qint32 kTidy = 418, kAutoArrange = 92;

// Whether the node keeps its place when the diagram is arranged or tidied: the position lock
// that the layer commands set among the symbol's fields (not its layer's number beside it).
bool positionLocked(const DiagramSymbol& s) { return DiagramLayers::positionLocked(s); }

OpenDiagram* current(qint32* handle = nullptr) {
  const qint32 h = state().currentDiagram();
  if (handle) *handle = h;
  return h ? state().diagram(h) : nullptr;
}

QList<qint32> selectedLines(const OpenDiagram& d) {
  QList<qint32> lines;
  for (const qint32 h : d.selection)
    if (const DiagramSymbol* s = d.document.symbol(h); s && s->isLine() && !lines.contains(s->handle)) lines << s->handle;
  return lines;
}

// The selected nodes that may move (not locked in place).
QList<qint32> movableSelectedNodes(const OpenDiagram& d) {
  QList<qint32> nodes;
  for (const qint32 h : d.selection)
    if (const DiagramSymbol* s = d.document.symbol(h); s && !s->isLine() && !positionLocked(*s) && !nodes.contains(s->handle))
      nodes << s->handle;
  return nodes;
}

// The menus and tools show the states the command left (checked routing, the jump settings).
qint32 done() {
  EngineMenus::instance().updateStates();
  return IME_OK;
}

// A refusal of the engine told to the user, who chose the command.
qint32 told(const QString& caption, const Error& e) {
  qx::win::MsgBox(e.message, qx::win::vbExclamation, caption);
  return IME_OK;
}

QString caption(qint32 command) {
  switch (command) {
    case kStraight: return QStringLiteral("Straight Lines");
    case kOrthogonal: return QStringLiteral("Orthogonal Lines");
    case kCurved: return QStringLiteral("Curved Lines");
    case kReroute: return QStringLiteral("Reroute");
    case kAddBendPoint: return QStringLiteral("Add Bend Point");
    case kTidy: return QStringLiteral("Tidy");
    case kAutoArrange: return QStringLiteral("Auto-Arrange");
    default: return QStringLiteral("Line Jumps");
  }
}

// ---- Routing ---------------------------------------------------------------------------

// Straight drops the bends of the selected lines; orthogonal and curved lay a line without
// bends around the symbols between its ends (a line with bends keeps them: the painter puts
// the corners in, or the curve through them).
qint32 route(qint32 command) {
  qint32 h = 0;
  OpenDiagram* d = current(&h);
  if (!d) return IME_NOPERMISSION;
  const QList<qint32> lines = selectedLines(*d);
  if (lines.isEmpty()) return IME_NOPERMISSION;
  const LineRouting routing = command == kOrthogonal ? LineRouting::Orthogonal
                              : command == kCurved   ? LineRouting::Curved
                                                     : LineRouting::Straight;
  QList<qint32> bare;
  for (const qint32 l : lines)
    if (d->document.symbol(l)->points.size() <= 2) bare << l;
  QHash<qint32, QList<LinePoint>> points =
      routing == LineRouting::Straight ? QHash<qint32, QList<LinePoint>>() : rerouteLines(d->document, bare);
  if (routing == LineRouting::Straight)
    for (const qint32 l : lines)
      if (const QList<LinePoint>& p = d->document.symbol(l)->points; p.size() > 2) points.insert(l, {p.first(), p.last()});
  Error e;
  const bool ok = DiagramOps::recorded(h, caption(command), [&](Error* err) {
    if (!DiagramOps::changeSymbols(h, lines, [&](DiagramSymbol& s, Error*) {
          setLineRouting(s, routing);
          return true;
        }, caption(command), err))
      return false;
    return points.isEmpty() || DiagramOps::arrange(h, {}, points, err);
  }, &e);
  return ok ? done() : told(caption(command), e);
}

qint32 reroute(qint32) {
  qint32 h = 0;
  OpenDiagram* d = current(&h);
  if (!d) return IME_NOPERMISSION;
  const QHash<qint32, QList<LinePoint>> points = rerouteLines(d->document, selectedLines(*d));
  if (points.isEmpty()) return IME_OK;
  Error e;
  const bool ok = DiagramOps::recorded(h, caption(kReroute), [&](Error* err) { return DiagramOps::arrange(h, {}, points, err); }, &e);
  return ok ? IME_OK : told(caption(kReroute), e);
}

// A bend in the middle of the longest run of each selected line, for the user to drag.
qint32 addBendPoint(qint32) {
  qint32 h = 0;
  OpenDiagram* d = current(&h);
  if (!d) return IME_NOPERMISSION;
  QHash<qint32, QList<LinePoint>> points;
  for (const qint32 l : selectedLines(*d)) {
    QList<LinePoint> p = d->document.symbol(l)->points;
    if (p.size() < 2) continue;
    qsizetype longest = 0;
    qint64 most = -1;
    for (qsizetype i = 0; i + 1 < p.size(); ++i) {
      const qint64 length = qint64(std::abs(p[i + 1].x - p[i].x)) + std::abs(p[i + 1].y - p[i].y);
      if (length > most) most = length, longest = i;
    }
    p.insert(longest + 1, LinePoint{(p[longest].x + p[longest + 1].x) / 2, (p[longest].y + p[longest + 1].y) / 2, 0});
    points.insert(l, p);
  }
  if (points.isEmpty()) return IME_NOPERMISSION;
  Error e;
  const bool ok = DiagramOps::recorded(h, caption(kAddBendPoint), [&](Error* err) { return DiagramOps::arrange(h, {}, points, err); }, &e);
  return ok ? IME_OK : told(caption(kAddBendPoint), e);
}

QString routingOff(qint32 command) {
  const OpenDiagram* d = current();
  if (!d) return QString();
  const QList<qint32> lines = selectedLines(*d);
  if (lines.isEmpty()) return QStringLiteral("Select one or more lines.");
  if (command == kReroute &&
      std::none_of(lines.cbegin(), lines.cend(), [&](qint32 l) {
        const DiagramSymbol* s = d->document.symbol(l);
        return s->fromSymbol && s->toSymbol && s->fromSymbol != s->toSymbol;
      }))
    return QStringLiteral("Select lines that connect two symbols.");
  return QString();
}

bool routingChecked(qint32 command) {
  const OpenDiagram* d = current();
  const QList<qint32> lines = d ? selectedLines(*d) : QList<qint32>();
  const LineRouting wanted = command == kOrthogonal ? LineRouting::Orthogonal
                             : command == kCurved   ? LineRouting::Curved
                                                    : LineRouting::Straight;
  return !lines.isEmpty() && std::all_of(lines.cbegin(), lines.cend(), [&](qint32 l) {
    return lineRouting(*d->document.symbol(l)) == wanted;
  });
}

// ---- Line jumps ------------------------------------------------------------------------

// Changes the diagram's jump settings (and, for the selected lines only, which lines jump)
// as one undo step, and draws the diagram again.
qint32 jumps(qint32 command) {
  qint32 h = 0;
  OpenDiagram* d = current(&h);
  if (!d) return IME_NOPERMISSION;
  QList<qint32> marked, unmarked;
  if (command == kJumpsSelectedOnly) {
    const QList<qint32> chosen = selectedLines(*d);
    if (chosen.isEmpty()) return IME_NOPERMISSION;
    for (const DiagramSymbol& s : d->document.symbols()) {
      if (!s.isLine()) continue;
      const bool jumps = s.fields.value(kLineJumpsField) == QLatin1String("1");
      if (chosen.contains(s.handle) && !jumps) marked << s.handle;
      else if (!chosen.contains(s.handle) && jumps) unmarked << s.handle;
    }
  }
  Error e;
  const bool ok = DiagramOps::recorded(h, caption(command), [&](Error* err) {
    OpenDiagram* open = state().diagram(h);
    QMap<qint32, QString>& f = open->document.editFields();
    switch (command) {
      case kJumpsOn:
        f.insert(kDiagramJumpsField, QStringLiteral("1"));
        f.remove(kDiagramJumpScopeField);
        break;
      case kJumpsOff: f.remove(kDiagramJumpsField); break;
      case kJumpsSelectedOnly:
        f.insert(kDiagramJumpsField, QStringLiteral("1"));
        f.insert(kDiagramJumpScopeField, QStringLiteral("selected"));
        break;
      case kJumpHorizontal: f.remove(kDiagramJumpDirectionField); break;
      case kJumpVertical: f.insert(kDiagramJumpDirectionField, QStringLiteral("vertical")); break;
      case kJumpBoth: f.insert(kDiagramJumpDirectionField, QStringLiteral("both")); break;
      default: f.insert(kDiagramJumpDirectionField, QStringLiteral("all")); break;
    }
    auto mark = [&](const QList<qint32>& lines, bool on) {
      return lines.isEmpty() || DiagramOps::changeSymbols(h, lines, [on](DiagramSymbol& s, Error*) {
               if (on) s.fields.insert(kLineJumpsField, QStringLiteral("1"));
               else s.fields.remove(kLineJumpsField);
               return true;
             }, caption(command), err);
    };
    return mark(marked, true) && mark(unmarked, false);
  }, &e);
  if (!ok) return told(caption(command), e);
  DiagramOps::changedAll(h);
  return done();
}

bool jumpsChecked(qint32 command) {
  const OpenDiagram* d = current();
  if (!d) return false;
  const LineJumps j = lineJumps(d->document);
  switch (command) {
    case kJumpsOn: return j.on && !j.selectedOnly;
    case kJumpsOff: return !j.on;
    case kJumpsSelectedOnly: return j.on && j.selectedOnly;
    case kJumpHorizontal: return j.direction == LineJumps::Direction::Horizontal;
    case kJumpVertical: return j.direction == LineJumps::Direction::Vertical;
    case kJumpBoth: return j.direction == LineJumps::Direction::Both;
    default: return j.direction == LineJumps::Direction::All;
  }
}

// A choice of the jumps already made is off: choosing it again would change nothing.
QString jumpsOff(qint32 command) {
  const OpenDiagram* d = current();
  if (!d) return QString();
  if (command == kJumpsSelectedOnly) {
    const QList<qint32> chosen = selectedLines(*d);
    if (chosen.isEmpty()) return QStringLiteral("Select the lines that jump where they cross.");
    const LineJumps j = lineJumps(d->document);
    bool same = j.on && j.selectedOnly;
    for (const DiagramSymbol& s : d->document.symbols())
      if (same && s.isLine()) same = chosen.contains(s.handle) == (s.fields.value(kLineJumpsField) == QLatin1String("1"));
    return same ? QStringLiteral("The selected lines are the ones that jump already.") : QString();
  }
  if (!jumpsChecked(command)) return QString();
  switch (command) {
    case kJumpsOn: return QStringLiteral("Lines jump where they cross already.");
    case kJumpsOff: return QStringLiteral("Line jumps are off already.");
    default: return QStringLiteral("Those runs are the ones that jump already.");
  }
}

// ---- Tidy and Auto-Arrange -------------------------------------------------------------

// The selected nodes on the grid, and with three or more, even gaps between them along the
// direction they spread most in (the first stays), each gap a whole number of grid steps.
QHash<qint32, QRect> tidyTargets(const OpenDiagram& d) {
  const QList<qint32> nodes = movableSelectedNodes(d);
  QList<std::pair<qint32, QRect>> rects;
  for (const qint32 n : nodes) {
    QRect r = symbolRect(d.document.symbol(n)->data);
    r.moveTopLeft(DiagramOps::snapped(r.topLeft()));
    rects.append({n, r});
  }
  if (rects.size() >= 3) {
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    for (const auto& [n, r] : rects) {
      minX = std::min(minX, r.center().x()), maxX = std::max(maxX, r.center().x());
      minY = std::min(minY, r.center().y()), maxY = std::max(maxY, r.center().y());
    }
    const bool across = maxX - minX >= maxY - minY;
    auto start = [across](const QRect& r) { return across ? r.left() : r.top(); };
    auto extent = [across](const QRect& r) { return across ? r.width() : r.height(); };
    std::sort(rects.begin(), rects.end(), [&](const auto& a, const auto& b) { return start(a.second) < start(b.second); });
    qint64 sizes = 0;
    for (qsizetype i = 1; i + 1 < rects.size(); ++i) sizes += extent(rects[i].second);
    const QRect& first = rects.first().second;
    const qint64 room = start(rects.last().second) - (start(first) + extent(first)) - sizes;
    const int grid = DiagramOps::kGridSize;
    const int gap = std::max<int>(grid, int(qRound(double(room) / double(rects.size() - 1) / grid)) * grid);
    for (qsizetype i = 1; i < rects.size(); ++i) {
      const QRect& before = rects[i - 1].second;
      QRect& r = rects[i].second;
      const int at = start(before) + extent(before) + gap;
      const int snappedAt = qRound(double(at) / grid) * grid;
      if (across) r.moveLeft(snappedAt);
      else r.moveTop(snappedAt);
    }
  }
  QHash<qint32, QRect> targets;
  for (const auto& [n, r] : rects) targets.insert(n, r);
  return targets;
}

qint32 tidy(qint32) {
  qint32 h = 0;
  OpenDiagram* d = current(&h);
  if (!d) return IME_NOPERMISSION;
  const QHash<qint32, QRect> targets = tidyTargets(*d);
  if (targets.isEmpty()) return IME_NOPERMISSION;
  Error e;
  const bool ok = DiagramOps::recorded(h, caption(kTidy), [&](Error* err) { return DiagramOps::arrange(h, targets, {}, err); }, &e);
  return ok ? IME_OK : told(caption(kTidy), e);
}

QString tidyOff(qint32) {
  const OpenDiagram* d = current();
  if (!d) return QString();
  if (movableSelectedNodes(*d).isEmpty())
    return QStringLiteral("Select the symbols to tidy (symbols locked in place stay where they are).");
  const QHash<qint32, QRect> targets = tidyTargets(*d);
  for (auto it = targets.cbegin(); it != targets.cend(); ++it)
    if (symbolRect(d->document.symbol(it.key())->data) != *it) return QString();
  return QStringLiteral("The selected symbols are on the grid and evenly spaced already.");
}

// The whole diagram placed afresh by the layout; nodes locked in place keep their places (the
// others are moved clear of them) and the lines at them are routed again.
qint32 autoArrange(qint32) {
  qint32 h = 0;
  OpenDiagram* d = current(&h);
  if (!d) return IME_NOPERMISSION;
  if (!diagramServices()) installDiagramServices();
  DiagramArrangement result;
  Error e;
  if (!diagramServices()->place(d->document, DiagramLayout::kLeftToRight, &result, &e)) return told(caption(kAutoArrange), e);
  const DiagramDocument& doc = d->document;
  QSet<qint32> lockedIds;
  QRect lockedBox;
  for (const DiagramSymbol& s : doc.symbols())
    if (!s.isLine() && positionLocked(s)) {
      lockedIds.insert(s.ddId());
      lockedBox = lockedBox.united(symbolRect(s.data));
      result.rects.remove(s.handle);
    }
  if (!lockedIds.isEmpty()) {
    // The placed nodes go right of the locked ones when they would lie over one.
    QRect placed;
    bool overlaps = false;
    for (auto it = result.rects.cbegin(); it != result.rects.cend(); ++it) {
      placed = placed.united(*it);
      for (const DiagramSymbol& s : doc.symbols())
        if (!s.isLine() && lockedIds.contains(s.ddId()) && it->intersects(symbolRect(s.data).adjusted(-20, -20, 20, 20)))
          overlaps = true;
    }
    if (overlaps && !placed.isEmpty()) {
      const QPoint shift(lockedBox.left() + lockedBox.width() + 60 - placed.left(), 0);
      for (QRect& r : result.rects) r.translate(shift);
      for (QList<LinePoint>& points : result.lines)
        for (LinePoint& p : points) p.x += shift.x(), p.y += shift.y();
    }
    // Lines at a locked node run straight between the centres, then around what is between.
    for (const DiagramSymbol& s : doc.symbols()) {
      if (!s.isLine() || !(lockedIds.contains(s.fromSymbol) || lockedIds.contains(s.toSymbol))) continue;
      const DiagramSymbol* from = doc.symbolById(s.fromSymbol);
      const DiagramSymbol* to = doc.symbolById(s.toSymbol);
      if (!from || !to) continue;
      const QPoint a = result.rects.value(from->handle, symbolRect(from->data)).center();
      const QPoint b = result.rects.value(to->handle, symbolRect(to->data)).center();
      result.lines.insert(s.handle, {LinePoint{a.x(), a.y(), 0}, LinePoint{b.x(), b.y(), 0}});
    }
    clearLines(doc, result.rects, &result.lines);
  }
  const bool ok = DiagramOps::recorded(h, caption(kAutoArrange), [&](Error* err) {
    return DiagramOps::arrange(h, result.rects, result.lines, err);
  }, &e);
  return ok ? IME_OK : told(caption(kAutoArrange), e);
}

QString autoArrangeOff(qint32) {
  const OpenDiagram* d = current();
  if (!d) return QString();
  // Asked on every change: the first symbol free to move ends the look.
  bool any = false;
  for (const DiagramSymbol& s : d->document.symbols())
    if (!s.isLine()) {
      if (!positionLocked(s)) return QString();
      any = true;
    }
  return any ? QStringLiteral("Every symbol of the diagram is locked in place.")
             : QStringLiteral("The diagram has no symbols to arrange.");
}

constexpr EngineCommandRow kLineCommands[] = {
    // Routing of the selected lines.
    {kStraight, route, "diagram writable selection", routingOff, routingChecked},
    {kOrthogonal, route, "diagram writable selection", routingOff, routingChecked},
    {kCurved, route, "diagram writable selection", routingOff, routingChecked},
    {kReroute, reroute, "diagram writable selection", routingOff},
    {kAddBendPoint, addBendPoint, "diagram writable selection", routingOff},
    // Line jumps of the diagram: off, on for every line or for the lines selected when chosen;
    // which runs jump (horizontal, vertical, both or all, slanting ones too).
    {kJumpsOn, jumps, "diagram writable", jumpsOff, jumpsChecked},
    {kJumpsOff, jumps, "diagram writable", jumpsOff, jumpsChecked},
    {kJumpsSelectedOnly, jumps, "diagram writable selection", jumpsOff, jumpsChecked},
    {kJumpAllRuns, jumps, "diagram writable", jumpsOff, jumpsChecked},
    {kJumpHorizontal, jumps, "diagram writable", jumpsOff, jumpsChecked},
    {kJumpVertical, jumps, "diagram writable", jumpsOff, jumpsChecked},
    {kJumpBoth, jumps, "diagram writable", jumpsOff, jumpsChecked},
    // Placing symbols.
    {kTidy, tidy, "diagram writable selection", tidyOff},
    {kAutoArrange, autoArrange, "diagram writable", autoArrangeOff},
};

}  // namespace

}  // namespace linecommands

EngineCommandTable lineCommands() { return linecommands::kLineCommands; }

}  // namespace qx::engine

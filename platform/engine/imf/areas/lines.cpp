// IMF members: lines, their connections to nodes and their points ("segments", numbered
// from 1 along the line), with the DGX forms. Connections follow the metamodel's rules.
#include "platform/engine/imf/areas/DiagramAreaSupport.h"
#include "platform/engine/imf/generated/ImfEngine.h"

namespace qx::engine {

using namespace diagramarea;

namespace {

// The two relation codes for a line's ends. endOf accepts them from callers, and
// impl_QXGetConnectionSegment hands them back next to the list position.
constexpr qint32 kConnStart = 6, kConnEnd = 8;

// RELCONNSTART / RELCONNEND, or a list position (0 the start, 1 the end).
bool endOf(qint32 code, bool byPosition, bool* start) {
  // The two numberings are kept apart: 0 and 1 are refused when relation codes are expected, and 6
  // and 8 when positions are. *start is written just on success, so callers must test the result
  // before using it.
  if (byPosition) {
    if (code != 0 && code != 1) return false;
    *start = code == 0;
    return true;
  }
  if (code != kConnStart && code != kConnEnd) return false;
  *start = code == kConnStart;
  return true;
}

// BadType gets its own code so that a caller can tell a pairing of line and node that isn't
// allowed from other failures, which go through symbolResult with IME_ADDCONFAILED as the
// fallback.
qint32 connectResult(const Error& e) { return e.code == ErrorCode::BadType ? IME_WRONGCONNECTION : symbolResult(e, IME_ADDCONFAILED); }

// Joins one end of a line to a node. DiagramOps::connect works from the handles, so l and n are
// looked up just to have a bad handle reported before the connect code is judged.
qint32 connectEnd(qint32 h, qint32 code, bool byPosition, qint32 node, qint32 line) {
  QX_DIAGRAM_OR_RETURN(d, h);
  QX_SYMBOL_OR_RETURN(l, d, line);
  QX_SYMBOL_OR_RETURN(n, d, node);
  Q_UNUSED(l);
  Q_UNUSED(n);
  bool start = false;
  if (!endOf(code, byPosition, &start)) return IME_BADCONNECTCODE;
  Error e;
  return DiagramOps::connect(h, line, start, node, &e) ? IME_OK : connectResult(e);
}

// Detaches an end by connecting it to node 0. The node has to be the one now at that end,
// otherwise IME_NOCONNECTION comes back and the line is left as it was.
qint32 disconnectEnd(qint32 h, qint32 code, qint32 node, qint32 line) {
  QX_DIAGRAM_OR_RETURN(d, h);
  QX_SYMBOL_OR_RETURN(l, d, line);
  QX_SYMBOL_OR_RETURN(n, d, node);
  bool start = false;
  if (!endOf(code, false, &start)) return IME_BADCONNECTCODE;
  // fromSymbol and toSymbol hold the ddId of the node's symbol, not its handle, hence the
  // comparison with n->ddId().
  if ((start ? l->fromSymbol : l->toSymbol) != n->ddId()) return IME_NOCONNECTION;
  Error e;
  return DiagramOps::connect(h, line, start, 0, &e) ? IME_OK : symbolResult(e);
}

// Where the line meets the node it is connected to at that end: a point of the node's
// rectangle (its border included), kept as the line's anchor there, so that the end follows
// the node when it moves.
qint32 setConnectionPoint(qint32 h, qint32 code, bool byPosition, qint32 node, qint32 line, qint32 x, qint32 y) {
  QX_DIAGRAM_OR_RETURN(d, h);
  QX_SYMBOL_OR_RETURN(l, d, line);
  QX_SYMBOL_OR_RETURN(n, d, node);
  // The handles are not interchangeable: the first must be a line and the second must not be one,
  // since the anchor is measured from the node's rectangle.
  if (!l->isLine() || n->isLine()) return IME_SYMBADSIGNATURE;
  bool start = false;
  if (!endOf(code, byPosition, &start)) return IME_BADCONNECTCODE;
  if ((start ? l->fromSymbol : l->toSymbol) != n->ddId()) return IME_NOCONNECTION;
  const QRect r = symbolRect(n->data);
  // The far borders are taken as x + width and y + height, because QRect::right() and bottom() lie
  // one unit short of them. A node at x = 100 with width 50 accepts x from 100 to 150.
  if (x < r.x() || x > r.x() + r.width() || y < r.y() || y > r.y() + r.height()) return IME_INVALIDVALUE;
  Error e;
  const bool ok = DiagramOps::change(h, line, [&](DiagramSymbol& s, Error*) {
    // The anchor is stored as an offset from the node's top left corner, not as a diagram
    // position. For a node at (100, 200) and the point (130, 210) the field becomes "30 10".
    s.fields.insert(start ? kLineStartAnchorField : kLineEndAnchorField, QStringLiteral("%1 %2").arg(x - r.x()).arg(y - r.y()));
    while (s.points.size() < 2) s.points << LinePoint{x, y, 0};
    // A line with fewer than two points has just been filled up with copies of (x, y), so first()
    // and last() are different points here and moving one end leaves the other alone.
    LinePoint& end = start ? s.points.first() : s.points.last();
    end.x = x, end.y = y;
    return true;
  }, &e);
  if (!ok) return symbolResult(e);
  d->document.fitLine(line);  // the line's extent
  return IME_OK;
}

// Resolves a handle to a line symbol, telling an unknown handle from a symbol that isn't a line.
// Callers write "if (rc) return rc", which relies on IME_OK being zero, and *out is set just on
// success.
qint32 linePoints(OpenDiagram* d, qint32 line, DiagramSymbol** out) {
  DiagramSymbol* l = symbolOf(d, line);
  if (!l) return IME_SYMBADHANDLE;
  if (!l->isLine()) return IME_SYMBADSIGNATURE;
  *out = l;
  return IME_OK;
}

// Replaces the line's whole point list in one step. The insert, retype and reduce calls edit a
// copy of the points and hand it over here, so a call that fails earlier has changed nothing.
qint32 setPoints(qint32 h, qint32 line, const QList<LinePoint>& points) {
  Error e;
  return DiagramOps::setLinePoints(h, line, points, &e) ? IME_OK : symbolResult(e);
}

// Inserts (x, y) after the point at (xRef, yRef).
qint32 insertAfterPoint(qint32 h, qint32 line, qint32 xRef, qint32 yRef, qint32 x, qint32 y) {
  QX_DIAGRAM_OR_RETURN(d, h);
  DiagramSymbol* l = nullptr;
  if (const qint32 rc = linePoints(d, line, &l)) return rc;
  // Works on a copy, and the reference point must match exactly in both coordinates. If several
  // points share the position, the first one counts.
  QList<LinePoint> points = l->points;
  for (qsizetype i = 0; i < points.size(); ++i)
    if (points[i].x == xRef && points[i].y == yRef) {
      // After the end point it would be the end: it goes before it.
      points.insert(i + 1 < points.size() ? i + 1 : i, LinePoint{x, y, 0});
      return setPoints(h, line, points);
    }
  // No point lies at (xRef, yRef), so nothing was written.
  return IME_NOMATCHSEGMENT;
}

// The point after segment `previous` (0: the first point).
qint32 segmentLoc(qint32 h, qint32 line, qint32 previous, qint32& segment, qint32& x, qint32& y) {
  // Made for walking along the line: pass 0 first, then the number returned by the call before.
  // With three points, previous = 0, 1, 2 gives segments 1, 2, 3, and previous = 3 ends the walk
  // with segment 0 and IME_NOLASTSEGMENT.
  QX_DIAGRAM_OR_RETURN(d, h);
  DiagramSymbol* l = nullptr;
  if (const qint32 rc = linePoints(d, line, &l)) return rc;
  if (l->points.isEmpty()) return IME_NOFIRSTSEGMENT;
  if (previous < 0 || previous >= l->points.size()) {
    segment = 0;
    return IME_NOLASTSEGMENT;
  }
  // Numbers count from 1 and the list from 0, so the number of the previous point is also the
  // index of the next one.
  segment = previous + 1;
  x = l->points[previous].x;
  y = l->points[previous].y;
  return IME_OK;
}

// Rebuilds the point list without redundant points, comparing each candidate with the points kept
// so far rather than with its original neighbours, so a long straight run shrinks step by step.
qint32 reduce(qint32 h, qint32 line) {
  QX_DIAGRAM_OR_RETURN(d, h);
  DiagramSymbol* l = nullptr;
  if (const qint32 rc = linePoints(d, line, &l)) return rc;
  // Points that repeat the one before, or lie on the straight way between their neighbours.
  QList<LinePoint> points;
  for (const LinePoint& p : l->points) {
    if (!points.isEmpty() && points.last().x == p.x && points.last().y == p.y) continue;
    if (points.size() >= 2) {
      const LinePoint& a = points[points.size() - 2];
      const LinePoint& b = points.last();
      // The cross product is zero when a, b and p lie on one straight line, and then b is dropped.
      // For (0,0), (5,5), (10,10) both sides are 50. The products are taken in 64 bits because two
      // differences of 50000 already exceed 32 bits.
      if (qint64(b.x - a.x) * (p.y - a.y) == qint64(b.y - a.y) * (p.x - a.x)) points.removeLast();
    }
    points << p;
  }
  // A line whose points all coincide would shrink to a single point, so it is left unchanged and
  // the call still succeeds.
  if (points.size() < 2) return IME_OK;
  // Nothing is written when no point was dropped.
  return points == l->points ? IME_OK : setPoints(h, line, points);
}

}  // namespace

qint32 ImfEngine::impl_QXCreateLineSym(qint32& h, const QString& bsSymbolName, qint32 wSymbolType, qint32 wLineStyle,
                                       qint32& lphFromNodeSymbolHandle, qint32 wFromCard, qint32& lphToNodeSymbolHandle,
                                       qint32 wToCard, qint32& lphSymbolHandleRet) {
  // Cleared first, so that the caller sees 0 as the handle on each error return below.
  lphSymbolHandleRet = 0;
  QX_DIAGRAM_OR_RETURN(d, h);
  Q_UNUSED(d);
  Error e;
  const qint32 line = DiagramOps::createLine(h, wSymbolType, bsSymbolName, lphFromNodeSymbolHandle, lphToNodeSymbolHandle, &e);
  // As in connectResult, a pairing that isn't allowed gets its own code, but the fallback here is
  // IME_SYMCREATEFAILED.
  if (!line) return e.code == ErrorCode::BadType ? IME_WRONGCONNECTION : symbolResult(e, IME_SYMCREATEFAILED);
  // Style and cardinalities as asked, when given (0 keeps the type's).
  if (wLineStyle || wFromCard || wToCard)
    DiagramOps::change(h, line, [&](DiagramSymbol& s, Error*) {
    if (wLineStyle) s.data.lineStyle = wLineStyle;
    if (wFromCard) s.data.fromCardinality = wFromCard;
    if (wToCard) s.data.toCardinality = wToCard;
    return true;
  });
  lphSymbolHandleRet = line;
  return IME_OK;
}

// The connect, disconnect and connection point calls below come in several forms that share one
// helper each. The plain and DGX forms name the end by relation code, the DGX2 forms by list
// position.
qint32 ImfEngine::impl_QXConnectNodeSymToLineSym(qint32& h, qint32 rel, qint32& node, qint32& line) {
  return connectEnd(h, rel, false, node, line);
}
qint32 ImfEngine::impl_QXConnectNodeSymToLineSymDGX(qint32& h, qint32 rel, qint32& node, qint32& line) {
  return connectEnd(h, rel, false, node, line);
}
qint32 ImfEngine::impl_QXConnectNodeSymToLineSymDGX2(qint32& h, qint32 wListPosition, qint32& node, qint32& line) {
  return connectEnd(h, wListPosition, true, node, line);
}
qint32 ImfEngine::impl_QXDisconNodeSymFromLineSym(qint32& h, qint32 rel, qint32& node, qint32& line) {
  return disconnectEnd(h, rel, node, line);
}
qint32 ImfEngine::impl_QXDisconNodeSymFromLineSymDGX(qint32& h, qint32 rel, qint32& node, qint32& line) {
  return disconnectEnd(h, rel, node, line);
}

qint32 ImfEngine::impl_QXSetLineConnectionXY(qint32& h, qint32 rel, qint32& node, qint32& line, qint32 wx, qint32 wy) {
  return setConnectionPoint(h, rel, false, node, line, wx, wy);
}
qint32 ImfEngine::impl_QXSetLineConnectionXYDGX(qint32& h, qint32 rel, qint32& node, qint32& line, qint32 wx, qint32 wy) {
  return setConnectionPoint(h, rel, false, node, line, wx, wy);
}
qint32 ImfEngine::impl_QXSetLineConnectionXYDGX2(qint32& h, qint32 wListPosition, qint32& node, qint32& line, qint32 wx,
                                                 qint32 wy) {
  return setConnectionPoint(h, wListPosition, true, node, line, wx, wy);
}

qint32 ImfEngine::impl_QXInsertLinePointXY(qint32& h, qint32& line, qint32 wxRef, qint32 wyRef, qint32 wx, qint32 wy) {
  return insertAfterPoint(h, line, wxRef, wyRef, wx, wy);
}
qint32 ImfEngine::impl_QXInsertLinePointXYDGX(qint32& h, qint32& line, qint32 dwxRef, qint32 dwyRef, qint32 dwx, qint32 dwy) {
  return insertAfterPoint(h, line, dwxRef, dwyRef, dwx, dwy);
}

// Inserts the point after point PrevSeg (0: after the start); its number comes back.
qint32 ImfEngine::impl_QXInsertNextLinePointXYDGX(qint32& h, qint32& line, qint32 PrevSeg, qint32& xpSeg, qint32 dwx, qint32 dwy) {
  QX_DIAGRAM_OR_RETURN(d, h);
  DiagramSymbol* l = nullptr;
  if (const qint32 rc = linePoints(d, line, &l)) return rc;
  QList<LinePoint> points = l->points;
  // The previous point's number is the index at which to insert. The clamp keeps the new point
  // between the two ends: with five points, PrevSeg 0 and 1 both give index 1, 2 gives 2, and 5
  // gives 4, just before the end point.
  const qsizetype at = std::clamp<qsizetype>(PrevSeg <= 0 ? 1 : PrevSeg, 1, std::max<qsizetype>(points.size() - 1, 1));
  points.insert(at, LinePoint{dwx, dwy, 0});
  if (const qint32 rc = setPoints(h, line, points)) return rc;
  // Turns the index back into a number counted from 1, so index 2 is reported as segment 3. It is
  // set after the points are stored, so a failed call leaves xpSeg alone.
  xpSeg = qint32(at) + 1;
  return IME_OK;
}

qint32 ImfEngine::impl_QXGetLineSegmentLoc(qint32& h, qint32& line, qint32 PrevSeg, qint32& xpSeg, qint32& x, qint32& y) {
  return segmentLoc(h, line, PrevSeg, xpSeg, x, y);
}
qint32 ImfEngine::impl_QXGetLineSegmentLocDGX(qint32& h, qint32& line, qint32 PrevSeg, qint32& xpSeg, qint32& x, qint32& y) {
  return segmentLoc(h, line, PrevSeg, xpSeg, x, y);
}

qint32 ImfEngine::impl_QXGetLineSegmentTypeDGX(qint32& h, qint32& line, qint32 xpSeg, qint32& dwType) {
  QX_DIAGRAM_OR_RETURN(d, h);
  DiagramSymbol* l = nullptr;
  if (const qint32 rc = linePoints(d, line, &l)) return rc;
  if (xpSeg < 1 || xpSeg > l->points.size()) return IME_NOMATCHSEGMENT;
  dwType = l->points[xpSeg - 1].segmentType;
  return IME_OK;
}

// Overwrites the point's position along with its type, so a caller that wants to change just the
// type must pass the present coordinates again.
qint32 ImfEngine::impl_QXSetLineSegmentTypeDGX(qint32& h, qint32& line, qint32 xpSeg, qint32 dwx, qint32 dwy, qint32 dwType) {
  QX_DIAGRAM_OR_RETURN(d, h);
  DiagramSymbol* l = nullptr;
  if (const qint32 rc = linePoints(d, line, &l)) return rc;
  if (xpSeg < 1 || xpSeg > l->points.size()) return IME_NOMATCHSEGMENT;
  QList<LinePoint> points = l->points;
  points[xpSeg - 1] = LinePoint{dwx, dwy, dwType};
  return setPoints(h, line, points);
}

qint32 ImfEngine::impl_QXReduceSymLineSegments(qint32& h, qint32& line) { return reduce(h, line); }
qint32 ImfEngine::impl_QXReduceSymLineSegmentsDGX(qint32& h, qint32& line) { return reduce(h, line); }

// Connection 0 is the start (RELCONNSTART, list position 0), 1 the end (RELCONNEND, 1).
qint32 ImfEngine::impl_QXGetConnectionSegment(qint32& h, qint32& line, qint32 dwConnectPos, qint32& lpdwRelTypeRet,
                                              qint32& lpdwListPos) {
  QX_DIAGRAM_OR_RETURN(d, h);
  DiagramSymbol* l = nullptr;
  if (const qint32 rc = linePoints(d, line, &l)) return rc;
  if (dwConnectPos != 0 && dwConnectPos != 1) return IME_BADCONNECTCODE;
  // A zero symbol id means that nothing is connected at that end.
  if (!(dwConnectPos == 0 ? l->fromSymbol : l->toSymbol)) return IME_NOCONNECTION;
  lpdwRelTypeRet = dwConnectPos == 0 ? kConnStart : kConnEnd;
  lpdwListPos = dwConnectPos;
  return IME_OK;
}

// The metamodel has no associative lines.
qint32 ImfEngine::impl_QXIsThisAssociativeLineType(qint32& h, qint32& line, qint32& r_lngRet) {
  QX_DIAGRAM_OR_RETURN(d, h);
  DiagramSymbol* l = nullptr;
  if (const qint32 rc = linePoints(d, line, &l)) return rc;
  r_lngRet = 0;
  return IME_OK;
}

// Walks the line's ordinary points like the other segment calls. r_lngRet stays 0, in keeping with
// impl_QXIsThisAssociativeLineType.
qint32 ImfEngine::impl_QXGetAssociativeLineSegmentLocDGX(qint32& h, qint32& line, qint32 PrevSeg, qint32& xpSeg, qint32& x,
                                                         qint32& y, qint32& r_lngRet) {
  r_lngRet = 0;
  return segmentLoc(h, line, PrevSeg, xpSeg, x, y);
}

}  // namespace qx::engine

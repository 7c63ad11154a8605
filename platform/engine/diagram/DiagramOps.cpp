/*
 * Carries out edits, selection and view settings on open diagrams, which callers name by handle.
 * An edit finds the diagram, checks that it may be written and that the arguments fit, changes the
 * document, and then tells the shell through symbolEvent and the observers through tellChanged or
 * changedAll. OpenDiagram is the state they share: document, selection, draw tool, view flags and
 * observers. Shell and observers may close a diagram while they are told, which is why the
 * notifying loops look it up again by handle. Align, distribute and matchSize only work out target
 * rectangles; moveTo and changeSymbols apply them as one undo step.
 */
#include "platform/engine/diagram/DiagramOps.h"

#include "platform/engine/diagram/DiagramDrawing.h"
#include "platform/engine/diagram/SymbolFormat.h"
#include "platform/engine/diagram/DiagramLayers.h"
#include "platform/engine/diagram/DiagramModes.h"

#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace qx::engine {

namespace {

EngineState& state() { return EngineState::instance(); }

// One hook for all diagrams, null until it is set. It runs on a symbol just added, before its
// layer, ends and place are set, so what follows can overwrite what it did there.
DiagramOps::NewSymbolStyler g_newSymbolStyler = nullptr;

// Two separate refusals: a true EditOverride lifts the read-only opening but not the diagram's own
// lock. Selecting, choosing a draw tool and the grid flags do not ask this, so they work on a
// read-only diagram too.
bool writable(OpenDiagram* d, Error* err) {
  if (d->viewOnly && !d->view.value(QStringLiteral("EditOverride")).toBool())
    return fail(err, ErrorCode::ReadOnly, QStringLiteral("The diagram is open read-only."));
  if (DiagramLayers::diagramLocked(d->document))
    return fail(err, ErrorCode::ReadOnly, QStringLiteral("The diagram is locked: unlock it (Lock Diagram) to change it."));
  return true;
}

// The store stays the encyclopedia's. On nullptr the error is already filled in, so callers just
// return.
ModelStore* storeOf(Error* err) {
  Encyclopedia* e = state().encyclopedia();
  if (!e) fail(err, ErrorCode::NoEncyclopedia, QStringLiteral("No encyclopedia is open."));
  return e ? &e->store() : nullptr;
}

DiagramSymbol* symbolOf(OpenDiagram* d, qint32 handle, Error* err) {
  DiagramSymbol* s = d->document.symbol(handle);
  if (!s) fail(err, ErrorCode::InvalidValue, QStringLiteral("Symbol handle %1 is not on the diagram.").arg(handle));
  return s;
}

// Tells the shell about a symbol of a windowed diagram.
void symbolEvent(OpenDiagram* d, qint32 symbol, qint32 other, qint32 code) {
  // In connection events `other` is the node at the line's end; in the rest it is 0.
  if (!d->windowHandle) return;
  state().callHost(QStringLiteral("SymbolEvent"), {d->windowHandle, symbol, other, code, 0});
}

// Observers last: the change is complete and the shell has heard of it. The diagram may be
// closed by an observer, so it is looked up again for each.
void tellChanged(qint32 dgm, const QList<qint32>& handles) {
  OpenDiagram* d = state().diagram(dgm);
  if (!d || handles.isEmpty()) return;
  // Runs over a copy of the list, since an observer may add or remove observers while it is told.
  // One removed meanwhile is skipped by the check below; one added meanwhile first hears of the
  // next change.
  for (DiagramObserver* o : QList<DiagramObserver*>(d->observers)) {
    d = state().diagram(dgm);
    if (!d || !d->observers.contains(o)) continue;
    o->symbolsChanged(handles);
  }
}

void tellSelection(qint32 dgm) {
  OpenDiagram* d = state().diagram(dgm);
  if (!d) return;
  for (DiagramObserver* o : QList<DiagramObserver*>(d->observers)) {
    d = state().diagram(dgm);
    if (!d || !d->observers.contains(o)) continue;
    o->selectionChanged();
  }
  // The engine's own selection notice comes after the observers, and only if none of them closed
  // the diagram.
  if (state().diagram(dgm)) state().selectionChanged(dgm);
}

// A change recorded by an engine operation, handed to the observers as one undo step: the
// last observer takes it over, the others get their own copy.
void handOver(qint32 dgm, const QString& text, DiagramChange&& recorded) {
  OpenDiagram* d = state().diagram(dgm);
  if (!d || recorded.isEmpty()) return;
  const QList<DiagramObserver*> observers = d->observers;
  for (qsizetype i = 0; i < observers.size(); ++i) {
    d = state().diagram(dgm);
    if (!d || !d->observers.contains(observers[i])) continue;
    // With three observers the first two get copies and the third the original; with one, nothing
    // is copied. The move is left to the last index because the record is empty afterwards.
    if (i + 1 == observers.size()) observers[i]->changeRecorded(text, std::move(recorded));
    else observers[i]->changeRecorded(text, DiagramChange(recorded));
  }
}

// Whether a changed copy of a symbol differs from it in its drawing data alone, so that the
// undo record keeps only that data.
bool sameApartFromData(const DiagramSymbol& a, const DiagramSymbol& b) {
  // Must compare whatever a change function can alter besides the data: replaceSymbol keeps only
  // the data of a copy that passes here, so a difference this misses would be lost. A new member
  // of DiagramSymbol that can be edited belongs in this list.
  return a.handle == b.handle && a.fromSymbol == b.fromSymbol && a.toSymbol == b.toSymbol &&
         a.fromPosition == b.fromPosition && a.toPosition == b.toPosition && a.definitionId == b.definitionId &&
         a.childDiagramId == b.childDiagramId && a.record.item == b.record.item && a.fields == b.fields &&
         a.points == b.points && a.commentIds == b.commentIds && a.objectiveIds == b.objectiveIds &&
         a.record.properties == b.record.properties;
}

// Puts a changed copy of a symbol in its place, recorded for undo by what it changes.
DiagramSymbol* replaceSymbol(DiagramDocument& document, DiagramSymbol&& copy) {
  // Read first, because the copy is moved from below.
  const qint32 h = copy.handle;
  const DiagramSymbol* now = document.symbol(h);
  // A moved or resized node takes this short way, as its rectangle is part of the data. A renamed
  // symbol differs in its record and goes through edit() as a whole.
  if (now && sameApartFromData(*now, copy)) {
    *document.editData(h) = std::move(copy.data);
    return document.symbol(h);
  }
  DiagramSymbol* s = document.edit(h);
  *s = std::move(copy);
  s->dirty = true;  // the copy was taken before edit() marked the symbol: a stored symbol must be written again
  return s;
}

// A new symbol goes to the diagram's current layer (layer 1 needs no field).
void onCurrentLayer(const DiagramDocument& document, DiagramSymbol& symbol) {
  const qint32 layer = DiagramLayers::currentLayer(document);
  if (layer != 1) symbol.fields.insert(kSymbolLayerField, QString::number(layer));
}

// The numbers of the diagram's locked layers.
QSet<qint32> lockedLayers(const DiagramDocument& document) {
  QSet<qint32> out;
  // Without a layers field no layer counts as locked, and the layer list need not be built.
  if (!document.fields().contains(kDiagramLayersField)) return out;
  for (const DiagramLayer& l : DiagramLayers::layers(document))
    if (l.locked) out.insert(l.number);
  return out;
}

// Drops removed symbols from the selection (deselection events are not sent for symbols
// that are gone).
// Drops the symbols that are gone from the selection; the handles dropped.
QList<qint32> pruneSelection(OpenDiagram* d) {
  // Collected first and removed afterwards, so that the selection is not changed while it is
  // walked. The symbols that stay keep their order.
  QList<qint32> gone;
  for (qint32 h : std::as_const(d->selection))
    if (!d->document.symbol(h)) gone << h;
  for (qint32 h : std::as_const(gone)) d->selection.removeAll(h);
  return gone;
}

// Tells the shell that symbols which went with a change are no longer selected, as any other
// deselection: it keeps its own list of the window's selected symbols (for the panes).
void tellPruned(qint32 dgm, const QList<qint32>& gone) {
  for (qint32 h : gone) {
    OpenDiagram* d = state().diagram(dgm);
    if (!d) return;
    symbolEvent(d, h, 0, kSymEventDeselected);
  }
}

}  // namespace

OpenDiagram* DiagramOps::diagram(qint32 dgm, Error* err) {
  OpenDiagram* d = state().diagram(dgm);
  if (!d) fail(err, ErrorCode::InvalidValue, QStringLiteral("Diagram handle %1 is not open.").arg(dgm));
  return d;
}

// Lines do not count as content. With one node at (40, 40) of 200 x 100, whose right edge is 239
// and bottom edge 139, the spot is at (279, 40). If the new rectangle would reach past x = 1600
// there, it goes below everything instead, to (40, 179).
QRect DiagramOps::freeSpot(const DiagramDocument& document, const QSize& size) {
  QRect content;
  for (const DiagramSymbol& s : document.symbols())
    if (!s.isLine()) content = content.united(symbolRect(s.data));
  if (content.isEmpty()) return QRect(QPoint(40, 40), size);
  QRect r(QPoint(content.right() + 40, content.top()), size);
  if (r.right() > 1600) r.moveTopLeft(QPoint(40, content.bottom() + 40));
  return r;
}

qint32 DiagramOps::createSymbol(qint32 dgm, qint32 type, const QString& name, const QRect& rect, Error* err) {
  OpenDiagram* d = diagram(dgm, err);
  // The store is asked for only when the diagram was found, so that the error keeps the first
  // reason.
  ModelStore* store = d ? storeOf(err) : nullptr;
  if (!store || !writable(d, err)) return 0;
  const MetaType* t = store->metamodel().type(kSymbolClass, type);
  const bool line = t && t->isLine;
  // Where it goes, worked out before it is added (the free spot is among the others).
  QRect r = rect;
  if (line) {
    // A default QRect asks for a free spot. QRect(0, 0, 0, 0) compares equal to it, so an empty
    // rectangle at the origin is placed freely as well.
    if (r == QRect()) r = freeSpot(d->document, QSize(120, 0));
  } else {
    // At least 1 x 1, so that an unknown type or one without a drawing size still gives a
    // rectangle that is not empty. A given rectangle without a size keeps its corner and takes
    // this size.
    const QSize size(std::max(t ? t->drawing.width : 0, 1), std::max(t ? t->drawing.height : 0, 1));
    if (r == QRect()) r = freeSpot(d->document, size);
    else if (r.isEmpty()) r = QRect(r.topLeft(), size);
  }
  DiagramSymbol* s = d->document.addSymbol(*store, type, name, err);
  if (!s) return 0;
  if (g_newSymbolStyler) g_newSymbolStyler(*s);
  onCurrentLayer(d->document, *s);
  const qint32 h = s->handle;
  if (line) {
    // Runs from the top left corner to the bottom right, at least one unit across so that the two
    // ends never coincide. A free spot at (40, 40) with size 120 x 0 gives (40, 40) to (160, 40).
    s->points = {LinePoint{r.left(), r.top(), 0}, LinePoint{r.left() + std::max(r.width(), 1), r.top() + r.height(), 0}};
    d->document.fitLine(h);
  } else {
    setSymbolRect(s->data, r);
  }
  // The shell hears of the new symbol only once it has its layer and place, and before the
  // observers do.
  symbolEvent(d, h, 0, line ? kSymEventLineCreated : kSymEventNodeCreated);
  tellChanged(dgm, {h});
  return h;
}

// Either node may be 0, which leaves that end loose.
qint32 DiagramOps::createLine(qint32 dgm, qint32 type, const QString& name, qint32 fromNode, qint32 toNode, Error* err) {
  OpenDiagram* d = diagram(dgm, err);
  ModelStore* store = d ? storeOf(err) : nullptr;
  if (!store || !writable(d, err)) return 0;
  const Metamodel& mm = store->metamodel();
  if (!mm.isLineType(type)) {
    fail(err, ErrorCode::BadType, QStringLiteral("Symbol type %1 is not a line.").arg(type));
    return 0;
  }
  const DiagramSymbol* from = fromNode ? symbolOf(d, fromNode, err) : nullptr;
  const DiagramSymbol* to = toNode ? symbolOf(d, toNode, err) : nullptr;
  // A handle was given but not found; symbolOf has already set the error.
  if ((fromNode && !from) || (toNode && !to)) return 0;
  if ((from && from->isLine()) || (to && to->isLine())) {
    fail(err, ErrorCode::BadType, QStringLiteral("A line cannot end at another line."));
    return 0;
  }
  // Checked before anything is made, so that a refused line leaves no trace.
  if (from && to && !mm.canConnect(type, from->type(), to->type())) {
    // The message falls back to the type's number when the metamodel does not know the type.
    auto typeName = [&](qint32 t) {
      const MetaType* m = mm.type(kSymbolClass, t);
      return m ? m->name : QString::number(t);
    };
    fail(err, ErrorCode::BadType,
         QStringLiteral("A %1 cannot connect a %2 to a %3.").arg(typeName(type), typeName(from->type()), typeName(to->type())));
    return 0;
  }
  DiagramSymbol* line = d->document.addSymbol(*store, type, name, err);
  if (!line) return 0;
  if (g_newSymbolStyler) g_newSymbolStyler(*line);
  onCurrentLayer(d->document, *line);
  const qint32 h = line->handle;
  if ((fromNode && !d->document.connect(*store, h, true, fromNode, err)) ||
      (toNode && !d->document.connect(*store, h, false, toNode, err))) {
    // Nobody has been told of the line yet, so it can be taken away again without an event.
    d->document.removeSymbol(h);
    return 0;
  }
  // Fetched again by handle, as connecting works on the document and not through this pointer.
  line = d->document.symbol(h);
  // Only a line with a loose end gets its points here, with 120 units between the ends. From a
  // node centred at (100, 80) it runs to (220, 80); to a node centred at (300, 80) it starts at
  // (180, 80); without nodes it runs from (40, 40) to (160, 40).
  if (!from || !to) {
    const QPoint a = from ? symbolCentre(from->data) : (to ? symbolCentre(to->data) - QPoint(120, 0) : QPoint(40, 40));
    const QPoint b = to ? symbolCentre(to->data) : a + QPoint(120, 0);
    line->points = {LinePoint{a.x(), a.y(), 0}, LinePoint{b.x(), b.y(), 0}};
  }
  d->document.fitLine(h);
  symbolEvent(d, h, 0, kSymEventLineCreated);
  if (fromNode) symbolEvent(d, h, fromNode, kSymEventAddConnection);
  if (toNode) symbolEvent(d, h, toNode, kSymEventAddConnection);
  tellChanged(dgm, {h});
  return h;
}

bool DiagramOps::connect(qint32 dgm, qint32 line, bool start, qint32 node, Error* err) {
  OpenDiagram* d = diagram(dgm, err);
  ModelStore* store = d ? storeOf(err) : nullptr;
  if (!store || !writable(d, err)) return false;
  DiagramSymbol* l = symbolOf(d, line, err);
  if (!l) return false;
  // Read before the document changes the end, since the break event below must name the node that
  // was left. The line keeps symbol ids at its ends while events carry handles, hence the look-up.
  const qint32 previous = start ? l->fromSymbol : l->toSymbol;
  const DiagramSymbol* previousNode = previous ? d->document.symbolById(previous) : nullptr;
  const qint32 previousHandle = previousNode ? previousNode->handle : 0;
  if (!d->document.connect(*store, line, start, node, err)) return false;
  d->document.fitLine(line);
  // The low 16 bits of the argument are compared as the handle, so 0x30012 means node 0x12.
  // Connecting an end again to the node it already has sends no break event.
  if (previousHandle && previousHandle != (node & 0xFFFF)) symbolEvent(d, line, previousHandle, kSymEventBreakConnection);
  if (node) symbolEvent(d, line, node, kSymEventAddConnection);
  tellChanged(dgm, {line & 0xFFFF});
  return true;
}

bool DiagramOps::setRect(qint32 dgm, qint32 symbol, const QRect& rect, Error* err) {
  OpenDiagram* d = diagram(dgm, err);
  if (!d || !writable(d, err)) return false;
  DiagramSymbol* s = symbolOf(d, symbol, err);
  if (!s) return false;
  if (rect.width() < 0 || rect.height() < 0) return fail(err, ErrorCode::InvalidValue, QStringLiteral("A size cannot be negative."));
  const QRect before = symbolRect(s->data);
  // Comes before the lock check: giving a locked symbol the rectangle it already has succeeds,
  // without any event.
  if (before == rect) return true;
  if (DiagramLayers::positionLocked(d->document, *s))
    return fail(err, ErrorCode::NotPermitted, QStringLiteral("\"%1\" is locked in its position.").arg(s->record.item.name));
  const bool resized = before.size() != rect.size();
  // Sent before the change, so the shell can still read the old rectangle. A change of both place
  // and size counts as a resize.
  symbolEvent(d, s->handle, 0, resized ? kSymEventResizeStart : kSymEventMoveStart);
  s = d->document.edit(symbol);
  if (s->isLine()) {
    // A line moves with its points.
    const QPoint delta = rect.topLeft() - before.topLeft();
    // The points shift by the distance between the top left corners: from (40, 40) to (60, 35)
    // each gets (20, -5). A different size in the rectangle does not stretch them.
    for (LinePoint& p : s->points) p.x += delta.x(), p.y += delta.y();
    setSymbolRect(s->data, rect);
    d->document.fitLine(symbol);
    tellChanged(dgm, {s->handle});
    return true;
  }
  setSymbolRect(s->data, rect);
  QList<qint32> changed{s->handle};
  QList<qint32> lines;
  // The lines that went along with the node are collected so that the observers hear of them in
  // the same notice.
  d->document.followNode(symbol, &lines);
  changed += lines;
  tellChanged(dgm, changed);
  return true;
}

bool DiagramOps::moveBy(qint32 dgm, const QList<qint32>& symbols, const QPoint& delta, Error* err) {
  OpenDiagram* d = diagram(dgm, err);
  if (!d || !writable(d, err)) return false;
  // All handles are checked before the first move, so an unknown one leaves every symbol where it
  // was.
  for (qint32 h : symbols)
    if (!symbolOf(d, h, err)) return false;
  if (delta.isNull()) return true;
  // Symbols locked in position stay; the others move.
  QList<qint32> movable;
  for (qint32 h : symbols)
    if (!DiagramLayers::positionLocked(d->document, *d->document.symbol(h))) movable << h;
  // Refused only when all the symbols are locked. An empty list is no error and moves nothing.
  if (movable.isEmpty() && !symbols.isEmpty())
    return fail(err, ErrorCode::NotPermitted, QStringLiteral("The symbols are locked in their positions."));
  QSet<qint32> moved;
  QList<qint32> changed;
  for (qint32 h : std::as_const(movable)) {
    DiagramSymbol* s = d->document.edit(h);
    // A handle listed twice must not move its symbol twice.
    if (moved.contains(s->handle)) continue;
    moved.insert(s->handle);
    symbolEvent(d, s->handle, 0, kSymEventMoveStart);
    if (s->isLine()) {
      for (LinePoint& p : s->points) p.x += delta.x(), p.y += delta.y();
    } else {
      setSymbolRect(s->data, symbolRect(s->data).translated(delta));
    }
    changed << s->handle;
  }
  // Lines whose two nodes moved move whole (their bends too); others only change their ends.
  for (const DiagramSymbol& s : d->document.symbols()) {
    // Lines that were in the list have moved already; going on with them would shift them a second
    // time.
    if (!s.isLine() || moved.contains(s.handle)) continue;
    const DiagramSymbol* from = s.fromSymbol ? d->document.symbolById(s.fromSymbol) : nullptr;
    const DiagramSymbol* to = s.toSymbol ? d->document.symbolById(s.toSymbol) : nullptr;
    const bool fromMoved = from && moved.contains(from->handle), toMoved = to && moved.contains(to->handle);
    if (!fromMoved && !toMoved) continue;
    const qint32 h = s.handle;
    // When both nodes move by (10, 0), a bend at (200, 50) goes to (210, 50) and the line keeps
    // its shape. When one node moves, the bends stay and only the fitting below adapts the line.
    if (fromMoved && toMoved) {
      DiagramSymbol* l = d->document.edit(h);
      for (LinePoint& p : l->points) p.x += delta.x(), p.y += delta.y();
    }
    changed << h;
  }
  // Fitted last, when all nodes and bends are in their new places.
  for (qint32 h : std::as_const(changed))
    if (d->document.symbol(h)->isLine()) d->document.fitLine(h);
  tellChanged(dgm, changed);
  return true;
}

bool DiagramOps::setLinePoints(qint32 dgm, qint32 line, const QList<LinePoint>& points, Error* err) {
  OpenDiagram* d = diagram(dgm, err);
  if (!d || !writable(d, err)) return false;
  DiagramSymbol* l = symbolOf(d, line, err);
  if (!l) return false;
  if (!l->isLine()) return fail(err, ErrorCode::BadType, QStringLiteral("Symbol %1 is not a line.").arg(l->ddId()));
  if (points.size() < 2) return fail(err, ErrorCode::InvalidValue, QStringLiteral("A line needs two points."));
  // Replaces the whole list, ends included; the fitting that follows has the last word on where
  // the line lies.
  d->document.edit(line)->points = points;
  d->document.fitLine(line);
  symbolEvent(d, line & 0xFFFF, 0, kSymEventTransformed);
  tellChanged(dgm, {line & 0xFFFF});
  return true;
}

// Gives the first free number among the names of all symbols on the diagram, whatever their type:
// with "Process 1" and "Process 3" taken, "Process 2". Empty when the type needs no name, and also
// when there is no such diagram or type.
QString DiagramOps::newSymbolName(qint32 dgm, qint32 type) {
  OpenDiagram* d = diagram(dgm, nullptr);
  ModelStore* store = d ? storeOf(nullptr) : nullptr;
  const MetaType* t = store ? store->metamodel().type(kSymbolClass, type) : nullptr;
  if (!t || !t->nameRequired) return QString();
  QSet<QString> taken;
  for (const DiagramSymbol& s : d->document.symbols()) taken.insert(foldName(s.record.item.name));
  for (int n = 1;; ++n) {
    const QString name = QStringLiteral("%1 %2").arg(t->name).arg(n);
    if (!taken.contains(foldName(name))) return name;
  }
}

bool DiagramOps::rename(qint32 dgm, qint32 symbol, const QString& name, Error* err) {
  ModelStore* store = storeOf(err);
  if (!store) return false;
  // The name is checked inside the change, on the copy, so a refused name alters nothing. Only its
  // shape is checked here, not whether another symbol already has it.
  return change(
      dgm, symbol,
      [&](DiagramSymbol& s, Error* e) {
        if (!store->checkNameShape(kSymbolClass, s.type(), name, e)) return false;
        s.record.item.name = name;
        return true;
      },
      err);
}

// The function edits the symbol it is handed and returns whether to keep the result. When it
// refuses, it has to fill in the error itself, as nothing is added here.
bool DiagramOps::change(qint32 dgm, qint32 symbol, const std::function<bool(DiagramSymbol&, Error*)>& f, Error* err) {
  OpenDiagram* d = diagram(dgm, err);
  if (!d || !writable(d, err)) return false;
  DiagramSymbol* s = symbolOf(d, symbol, err);
  if (!s) return false;
  // The change works on a copy, so a refusal leaves the symbol (and the undo record) alone.
  DiagramSymbol copy = *s;
  if (!f(copy, err)) return false;
  s = replaceSymbol(d->document, std::move(copy));
  if (!s->isLine()) d->document.followNode(symbol);
  symbolEvent(d, s->handle, 0, kSymEventTransformed);
  tellChanged(dgm, {s->handle});
  return true;
}

// Calls the function once for each distinct symbol, in the order given. Unlike change(), it makes
// its own undo step, named by `text`, unless a recording is already running.
bool DiagramOps::changeSymbols(qint32 dgm, const QList<qint32>& symbols,
                               const std::function<bool(DiagramSymbol&, Error*)>& f, const QString& text, Error* err) {
  OpenDiagram* d = diagram(dgm, err);
  if (!d || !writable(d, err)) return false;
  // All copies are changed first, so that a refusal of any leaves every symbol alone.
  QList<DiagramSymbol> copies;
  copies.reserve(symbols.size());
  QSet<qint32> seen;
  for (qint32 h : symbols) {
    const DiagramSymbol* s = symbolOf(d, h, err);
    if (!s) return false;
    if (seen.contains(s->handle)) continue;
    seen.insert(s->handle);
    DiagramSymbol copy = *s;
    if (!f(copy, err)) return false;
    copies.append(std::move(copy));
  }
  if (copies.isEmpty()) return true;
  // Inside a running recording the changes simply become part of it, and whoever began it ends it
  // and hands it over.
  const bool outer = d->document.isRecording();
  if (!outer) d->document.beginRecording();
  QList<qint32> changed;
  for (DiagramSymbol& copy : copies) {
    const qint32 h = copy.handle;
    // Compared before replaceSymbol, which moves the copy's data away.
    const bool moved = symbolRect(d->document.symbol(h)->data) != symbolRect(copy.data);
    DiagramSymbol* s = replaceSymbol(d->document, std::move(copy));
    // Lines follow a node only when it moved or changed its size.
    if (!s->isLine() && moved) {
      QList<qint32> lines;
      d->document.followNode(h, &lines);
      changed += lines;
    }
    changed << h;
  }
  // The empty change of the nested case makes handOver below do nothing.
  DiagramChange recorded = outer ? DiagramChange() : d->document.endRecording(false);
  QList<qint32> transformed;
  // The shell is told in the document's order of symbols, not in the order of the caller's list.
  for (const DiagramSymbol& s : d->document.symbols())
    if (seen.contains(s.handle)) transformed << s.handle;
  // The shell may close the diagram while it hears of a symbol: looked up again for each.
  for (qint32 h : std::as_const(transformed)) {
    d = state().diagram(dgm);
    // Still a success: the changes were all made before the shell was told.
    if (!d) return true;
    symbolEvent(d, h, 0, kSymEventTransformed);
  }
  handOver(dgm, text, std::move(recorded));
  tellChanged(dgm, changed);
  return true;
}

bool DiagramOps::remove(qint32 dgm, qint32 symbol, Error* err) {
  OpenDiagram* d = diagram(dgm, err);
  if (!d || !writable(d, err)) return false;
  if (!symbolOf(d, symbol, err)) return false;
  QList<qint32> removed;
  // Told before it goes, so that the shell can still read the symbol.
  symbolEvent(d, symbol & 0xFFFF, 0, kSymEventDeleted);
  // Other symbols may go along with this one; the list gathers what went, so that each gets its
  // final event and the observers hear of all of them.
  d->document.removeSymbol(symbol, &removed);
  for (qint32 h : std::as_const(removed)) symbolEvent(d, h, 0, kSymEventDeletedFinal);
  // Done before the observers are told, so that they never find a removed handle in the selection.
  const QList<qint32> gone = pruneSelection(d);
  const bool selectionChanged = !gone.isEmpty();
  tellChanged(dgm, removed);
  tellPruned(dgm, gone);
  if (selectionChanged) tellSelection(dgm);
  return true;
}

bool DiagramOps::arrange(qint32 dgm, const QHash<qint32, QRect>& rects, const QHash<qint32, QList<LinePoint>>& lines,
                         Error* err) {
  OpenDiagram* d = diagram(dgm, err);
  if (!d || !writable(d, err)) return false;
  // Both maps are checked completely before anything changes, so one bad entry leaves the diagram
  // as it was. No undo step is handed over from here; a caller that wants one runs this inside
  // recorded().
  for (auto it = rects.cbegin(); it != rects.cend(); ++it)
    if (!symbolOf(d, it.key(), err)) return false;
  for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
    const DiagramSymbol* s = symbolOf(d, it.key(), err);
    if (!s) return false;
    if (!s->isLine() || it.value().size() < 2)
      return fail(err, ErrorCode::InvalidValue, QStringLiteral("Symbol %1 cannot take those points.").arg(s->ddId()));
  }
  QSet<qint32> changed;
  for (auto it = rects.cbegin(); it != rects.cend(); ++it) {
    DiagramSymbol* s = d->document.symbol(it.key());
    // Nodes already in place or locked are passed over and not counted as changed, so they cause
    // no refitting of their lines.
    if (symbolRect(s->data) == it.value() || s->isLine() || DiagramLayers::positionLocked(d->document, *s)) continue;
    setSymbolRect(d->document.edit(it.key())->data, it.value());
    changed.insert(s->handle);
  }
  for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
    DiagramSymbol* s = d->document.symbol(it.key());
    if (s->points != it.value() && !DiagramLayers::positionLocked(d->document, *s)) d->document.edit(it.key())->points = it.value();
  }
  // Every line whose node moved or whose points changed is fitted again.
  for (const DiagramSymbol& s : d->document.symbols()) {
    if (!s.isLine()) continue;
    const DiagramSymbol* from = s.fromSymbol ? d->document.symbolById(s.fromSymbol) : nullptr;
    const DiagramSymbol* to = s.toSymbol ? d->document.symbolById(s.toSymbol) : nullptr;
    // A line named by the caller counts as changed even if its points are the same.
    if (lines.contains(s.handle) || (from && changed.contains(from->handle)) || (to && changed.contains(to->handle)))
      changed.insert(s.handle);
  }
  for (qint32 h : std::as_const(changed))
    if (d->document.symbol(h)->isLine()) d->document.fitLine(h);
  for (qint32 h : std::as_const(changed)) symbolEvent(d, h, 0, kSymEventTransformed);
  // Observers get a full reset instead of a list of handles, as an arrangement can touch the whole
  // diagram.
  changedAll(dgm);
  return true;
}

void DiagramOps::setNewSymbolStyler(NewSymbolStyler styler) { g_newSymbolStyler = styler; }

void DiagramOps::changedAll(qint32 dgm) {
  OpenDiagram* d = state().diagram(dgm);
  if (!d) return;
  for (DiagramObserver* o : QList<DiagramObserver*>(d->observers)) {
    d = state().diagram(dgm);
    if (!d || !d->observers.contains(o)) continue;
    o->diagramReset();
  }
}

bool DiagramOps::select(qint32 dgm, qint32 symbol, bool selected, Error* err) {
  OpenDiagram* d = diagram(dgm, err);
  if (!d) return false;
  const DiagramSymbol* s = symbolOf(d, symbol, err);
  if (!s) return false;
  const qint32 h = s->handle;
  // A symbol of a group is selected and deselected with its whole group.
  if (drawing::groupOf(*s)) {
    // Works out the complete new selection and leaves the rest to setSelection, which sends the
    // events for the members that differ.
    QList<qint32> wanted = d->selection;
    for (qint32 member : drawing::withGroups(d->document, {h}))
      if (selected && !wanted.contains(member)) wanted << member;
      else if (!selected) wanted.removeAll(member);
    setSelection(dgm, wanted);
    return true;
  }
  if (d->selection.contains(h) == selected) return true;
  // Asking for a single symbol on a locked layer is an error here, whereas setSelection passes
  // over such symbols silently.
  if (selected && lockedLayers(d->document).contains(DiagramLayers::layerOf(*s)))
    return fail(err, ErrorCode::NotPermitted,
                QStringLiteral("Layer %1 is locked: its symbols cannot be selected.").arg(DiagramLayers::layerOf(*s)));
  if (selected) d->selection << h;
  else d->selection.removeAll(h);
  symbolEvent(d, h, 0, selected ? kSymEventSelected : kSymEventDeselected);
  if (selected && d->windowHandle) state().callHost(QStringLiteral("UpdateSelection"), {kSymbolClass, s->type(), s->ddId()});
  tellSelection(dgm);
  return true;
}

void DiagramOps::setSelection(qint32 dgm, const QList<qint32>& symbols) {
  OpenDiagram* d = state().diagram(dgm);
  if (!d) return;
  QList<qint32> wanted;
  // Symbols of locked layers cannot be selected.
  const QSet<qint32> locked = lockedLayers(d->document);
  // Unknown handles, repeats and symbols on locked layers drop out without an error.
  for (qint32 h : symbols)
    if (const DiagramSymbol* s = d->document.symbol(h);
        s && !wanted.contains(h & 0xFFFF) && (locked.isEmpty() || !locked.contains(DiagramLayers::layerOf(*s))))
      wanted << (h & 0xFFFF);
  wanted = drawing::withGroups(d->document, wanted);  // groups are selected whole
  // A copy, because the loop below takes handles out of the selection while it walks them.
  const QList<qint32> previous = d->selection;
  bool changed = false;
  for (qint32 h : previous)
    if (!wanted.contains(h)) {
      d->selection.removeAll(h);
      symbolEvent(d, h, 0, kSymEventDeselected);
      changed = true;
    }
  // Symbols that stay selected keep their place and new ones are appended: a selection of 3, 5
  // asked to become 9, 5 ends as 5, 9.
  for (qint32 h : std::as_const(wanted))
    if (!d->selection.contains(h)) {
      d->selection << h;
      const DiagramSymbol* s = d->document.symbol(h);
      symbolEvent(d, h, 0, kSymEventSelected);
      if (d->windowHandle) state().callHost(QStringLiteral("UpdateSelection"), {kSymbolClass, s->type(), s->ddId()});
      changed = true;
      d = state().diagram(dgm);  // the shell may have closed it
      if (!d) return;
    }
  // One notice for the whole change, however many symbols came or went, and none when the
  // selection is the same as before.
  if (changed) tellSelection(dgm);
}

void DiagramOps::clearSelection(qint32 dgm) { setSelection(dgm, {}); }

bool DiagramOps::isSelected(qint32 dgm, qint32 symbol) {
  OpenDiagram* d = state().diagram(dgm);
  return d && d->selection.contains(symbol & 0xFFFF);
}

void DiagramOps::applyChange(qint32 dgm, DiagramChange& change, bool undo) {
  OpenDiagram* d = state().diagram(dgm);
  if (!d || change.isEmpty()) return;
  // Has to come before apply, while the document still holds the state that the undo is about to
  // replace.
  if (undo) d->document.takeAfter(change);
  QList<qint32> handles;
  d->document.apply(change, undo, &handles);
  for (const DiagramChange::Entry& e : change.entries) {
    // The direction swaps the two sides. Undoing a creation finds a symbol that exists after but
    // not before, and so reports it as deleted; redoing it reports it as created.
    const bool was = undo ? e.existsAfter() : e.existsBefore();
    const bool is = undo ? e.existsBefore() : e.existsAfter();
    if (was && !is) symbolEvent(d, e.handle, 0, kSymEventDeletedFinal);
    else if (!was && is) symbolEvent(d, e.handle, 0, d->document.symbol(e.handle)->isLine() ? kSymEventLineCreated : kSymEventNodeCreated);
    else symbolEvent(d, e.handle, 0, kSymEventTransformed);
  }
  // These entries hold drawing data only: such symbols neither appear nor vanish, so they are
  // always reported as transformed.
  for (const DiagramChange::DataEntry& e : change.dataEntries) symbolEvent(d, e.handle, 0, kSymEventTransformed);
  const QList<qint32> gone = pruneSelection(d);
  const bool selectionChanged = !gone.isEmpty();
  tellChanged(dgm, handles);
  // The layers are kept in the diagram's own fields, so a change that recorded those may have
  // altered them.
  if (change.fieldsBefore) changedLayers(dgm);
  tellPruned(dgm, gone);
  if (selectionChanged) tellSelection(dgm);
}

void DiagramOps::changedLayers(qint32 dgm) {
  OpenDiagram* d = state().diagram(dgm);
  if (!d) return;
  for (DiagramObserver* o : QList<DiagramObserver*>(d->observers)) {
    d = state().diagram(dgm);
    if (!d || !d->observers.contains(o)) continue;
    o->layersChanged();
  }
}

bool DiagramOps::setDrawTool(qint32 dgm, qint32 symbolType, Error* err) {
  OpenDiagram* d = diagram(dgm, err);
  if (!d) return false;
  // Type 0 is the select tool, which any diagram has; it needs neither an encyclopedia nor a
  // check.
  if (symbolType) {
    ModelStore* store = storeOf(err);
    if (!store) return false;
    if (!store->metamodel().diagramHolds(d->document.type(), symbolType))
      return fail(err, ErrorCode::BadType, QStringLiteral("The diagram has no draw tool for symbol type %1.").arg(symbolType));
    const Metamodel& mm = store->metamodel();
    // A type the diagram can hold is still refused when its symbols would not be visible in the
    // current mode.
    if (!DiagramModes::shows(mm, d->document.type(), DiagramModes::modeOf(mm, d->document), symbolType))
      return fail(err, ErrorCode::BadType,
                  QStringLiteral("Symbol type %1 is not drawn in the diagram's mode.").arg(symbolType));
  }
  if (d->drawTool == symbolType) return true;
  d->drawTool = symbolType;
  for (DiagramObserver* o : QList<DiagramObserver*>(d->observers)) {
    d = state().diagram(dgm);
    if (!d || !d->observers.contains(o)) continue;
    o->drawToolChanged();
  }
  return true;
}

bool DiagramOps::executeDrawCommand(qint32 commandId, Error* err) {
  if (!isDrawCommand(commandId)) return fail(err, ErrorCode::InvalidValue, QStringLiteral("%1 is no draw command.").arg(commandId));
  const qint32 current = state().currentDiagram();
  if (!current) return fail(err, ErrorCode::NotPermitted, QStringLiteral("No diagram is active."));
  if (commandId == kSelectToolCommand) return setDrawTool(current, 0, err);
  // Line commands are numbered above kDrawLineCommandBase and node commands below them; the
  // distance from the base is the symbol type. kDrawLineCommandBase + 12 asks for line type 12.
  const bool line = commandId > kDrawLineCommandBase;
  const qint32 type = commandId - (line ? kDrawLineCommandBase : kDrawNodeCommandBase);
  ModelStore* store = storeOf(err);
  if (!store) return false;
  // The number range and the type must agree: a line type asked for through a node command is
  // refused, and the reverse too.
  if (store->metamodel().isLineType(type) != line)
    return fail(err, ErrorCode::BadType,
                QStringLiteral("Symbol type %1 is no %2.").arg(type).arg(line ? QStringLiteral("line") : QStringLiteral("node")));
  return setDrawTool(current, type, err);
}

void DiagramOps::addObserver(qint32 dgm, DiagramObserver* observer) {
  // The list holds plain pointers and owns none of them, so an observer must be removed before it
  // is destroyed. Adding one twice has no effect.
  if (OpenDiagram* d = state().diagram(dgm); d && !d->observers.contains(observer)) d->observers << observer;
}

void DiagramOps::removeObserver(qint32 dgm, DiagramObserver* observer) {
  if (OpenDiagram* d = state().diagram(dgm)) d->observers.removeAll(observer);
}

// ---- recorded changes, arranging and the grid ---------------------------------------------------

bool DiagramOps::recorded(qint32 dgm, const QString& text, const std::function<bool(Error*)>& change, Error* err) {
  OpenDiagram* d = diagram(dgm, err);
  if (!d || !writable(d, err)) return false;
  // Nested calls join the outer recording. A failure is passed up, and the outermost call undoes
  // everything if it fails in turn.
  if (d->document.isRecording()) return change(err);
  d->document.beginRecording();
  Error e;
  const bool ok = change(&e);
  d = state().diagram(dgm);
  if (!d) return ok;  // closed from inside a notification
  DiagramChange c = d->document.endRecording(false);
  if (!ok) {
    // Taken back through applyChange, so that the shell and the observers, who may have heard of
    // the changes already, hear of their return as well.
    if (!c.isEmpty()) applyChange(dgm, c, true);
    return fail(err, e);
  }
  handOver(dgm, text, std::move(c));
  return true;
}

bool DiagramOps::isPositionLocked(qint32 dgm, qint32 symbol) {
  const OpenDiagram* d = state().diagram(dgm);
  const DiagramSymbol* s = d ? d->document.symbol(symbol) : nullptr;
  return s && DiagramLayers::positionLocked(d->document, *s);
}

// Keeps the order given, which matchSize relies on: the first node is its model. Lines, unknown
// handles and repeats are left out.
QList<qint32> DiagramOps::nodesAmong(qint32 dgm, const QList<qint32>& symbols) {
  QList<qint32> nodes;
  const OpenDiagram* d = state().diagram(dgm);
  if (!d) return nodes;
  // A set for the repeats: a selection of thousands asks this for every menu entry's rule.
  QSet<qint32> seen;
  seen.reserve(symbols.size());
  for (qint32 h : symbols)
    if (const DiagramSymbol* s = d->document.symbol(h); s && !s->isLine() && !seen.contains(s->handle)) {
      seen.insert(s->handle);
      nodes << s->handle;
    }
  return nodes;
}

namespace {

// The nodes' rectangles, or an InvalidValue refusal when there are fewer than `least`.
bool nodeRects(qint32 dgm, const QList<qint32>& symbols, qsizetype least, QList<std::pair<qint32, QRect>>* rects, Error* err) {
  OpenDiagram* d = DiagramOps::diagram(dgm, err);
  if (!d) return false;
  for (qint32 h : DiagramOps::nodesAmong(dgm, symbols)) rects->append({h, symbolRect(d->document.symbol(h)->data)});
  // Counted after lines and repeats have dropped out, so two handles of the same node do not make
  // two symbols.
  if (rects->size() < least)
    return fail(err, ErrorCode::InvalidValue, QStringLiteral("Select at least %1 symbols.").arg(least));
  return true;
}

// Moves the nodes to their targets; nodes locked in position stay where they are.
bool moveTo(qint32 dgm, QHash<qint32, QRect> targets, const QString& text, Error* err) {
  // Tells "all of them were locked", which is refused, from "nothing was asked for", which is not.
  const qsizetype wanted = targets.size();
  // The map is taken by value, so dropping the locked nodes leaves the caller's alone. They are
  // not resized either, as matchSize comes through here too.
  targets.removeIf([dgm](const auto& it) { return DiagramOps::isPositionLocked(dgm, it.key()); });
  if (targets.isEmpty() && wanted > 0)
    return fail(err, ErrorCode::NotPermitted, QStringLiteral("The symbols to move are locked in their positions."));
  return DiagramOps::changeSymbols(
      dgm, targets.keys(),
      [&](DiagramSymbol& s, Error*) {
        setSymbolRect(s.data, targets.value(s.handle));
        return true;
      },
      text, err);
}

}  // namespace

bool DiagramOps::align(qint32 dgm, const QList<qint32>& symbols, Alignment how, const QString& text, Error* err) {
  QList<std::pair<qint32, QRect>> rects;
  if (!nodeRects(dgm, symbols, 2, &rects, err)) return false;
  // The box around them, with exclusive right and bottom edges.
  qint64 left = rects.first().second.left(), top = rects.first().second.top();
  qint64 right = left + rects.first().second.width(), bottom = top + rects.first().second.height();
  for (const auto& [h, r] : rects) {
    left = std::min<qint64>(left, r.left());
    top = std::min<qint64>(top, r.top());
    right = std::max<qint64>(right, qint64(r.left()) + r.width());
    bottom = std::max<qint64>(bottom, qint64(r.top()) + r.height());
  }
  QHash<qint32, QRect> targets;
  for (const auto& [h, r] : rects) {
    QRect t = r;
    switch (how) {
      case Alignment::Left: t.moveLeft(qint32(left)); break;
      case Alignment::Right: t.moveLeft(qint32(right - r.width())); break;
      // For nodes at 0 with width 100 and at 200 with width 50 the box runs from 0 to 250. They go
      // to 75 and 100, which puts both centres at 125.
      case Alignment::Centre: t.moveLeft(qint32((left + right - r.width()) / 2)); break;
      case Alignment::Top: t.moveTop(qint32(top)); break;
      case Alignment::Bottom: t.moveTop(qint32(bottom - r.height())); break;
      case Alignment::Middle: t.moveTop(qint32((top + bottom - r.height()) / 2)); break;
    }
    if (t != r) targets.insert(h, t);
  }
  // Nodes that are already aligned give no targets: that is a success, without a change or an undo
  // step.
  return targets.isEmpty() || moveTo(dgm, targets, text, err);
}

bool DiagramOps::distribute(qint32 dgm, const QList<qint32>& symbols, const QString& text, Error* err) {
  QList<std::pair<qint32, QRect>> rects;
  if (!nodeRects(dgm, symbols, 3, &rects, err)) return false;
  auto spread = [&](auto centre) {
    const auto [lo, hi] = std::minmax_element(rects.cbegin(), rects.cend(),
                                              [&](const auto& a, const auto& b) { return centre(a.second) < centre(b.second); });
    return qint64(centre(hi->second)) - centre(lo->second);
  };
  // Spreads along the axis on which the centres lie further apart; a tie goes to the horizontal
  // one.
  const bool across = spread([](const QRect& r) { return r.center().x(); }) >= spread([](const QRect& r) { return r.center().y(); });
  auto start = [across](const QRect& r) -> qint64 { return across ? r.left() : r.top(); };
  auto size = [across](const QRect& r) -> qint64 { return across ? r.width() : r.height(); };
  // Ordered by centre, not by near edge. Stable, so that nodes with equal centres keep the order
  // in which they were given.
  std::stable_sort(rects.begin(), rects.end(), [&](const auto& a, const auto& b) {
    return start(a.second) + size(a.second) / 2 < start(b.second) + size(b.second) / 2;
  });
  qint64 total = 0;
  for (const auto& [h, r] : rects) total += size(r);
  const QRect& first = rects.first().second;
  const QRect& last = rects.last().second;
  // Nodes at 0, 50 and 300 with widths 100, 40 and 100 span 400 and fill 240, so the gap is 160 /
  // 2 = 80 and the middle one goes to 180. The gap is negative when the nodes need more room than
  // there is: three of width 100 within 250 get -25 and overlap evenly, at 0, 75 and 150.
  const double gap = double(start(last) + size(last) - start(first) - total) / double(rects.size() - 1);
  QHash<qint32, QRect> targets;
  double at = double(start(first));
  for (const auto& [h, r] : rects) {
    QRect t = r;
    // Only the place is rounded, while the running position keeps its fraction, so rounding errors
    // do not add up along the row.
    const qint32 place = qint32(std::llround(at));
    if (across) t.moveLeft(place);
    else t.moveTop(place);
    if (t != r) targets.insert(h, t);
    at += double(size(r)) + gap;
  }
  return targets.isEmpty() || moveTo(dgm, targets, text, err);
}

bool DiagramOps::matchSize(qint32 dgm, const QList<qint32>& symbols, bool width, bool height, const QString& text,
                           Error* err) {
  QList<std::pair<qint32, QRect>> rects;
  if (!nodeRects(dgm, symbols, 2, &rects, err)) return false;
  const QSize model = rects.first().second.size();
  QHash<qint32, QRect> targets;
  for (const auto& [h, r] : rects) {
    QRect t(QPoint(), QSize(width ? model.width() : r.width(), height ? model.height() : r.height()));
    // Each node grows or shrinks about its own centre: one at 100 with width 100 that takes width
    // 60 goes to 120.
    t.moveCenter(r.center());
    if (t != r) targets.insert(h, t);
  }
  return targets.isEmpty() || moveTo(dgm, targets, text, err);
}

bool DiagramOps::restack(qint32 dgm, const QList<qint32>& symbols, bool toFront, const QString& text, Error* err,
                         bool oneStep) {
  OpenDiagram* d = diagram(dgm, err);
  if (!d || !writable(d, err)) return false;
  for (qint32 h : symbols)
    if (!symbolOf(d, h, err)) return false;
  bool moved = false;
  // The order is changed inside recorded() so that it can be undone; the document itself says
  // whether any symbol really changed its place.
  if (!recorded(dgm, text, [&](Error*) {
        moved = state().diagram(dgm)->document.restack(symbols, toFront, oneStep);
        return true;
      }, err))
    return false;
  // Nothing changed its place, so neither the shell nor the observers need to hear of it.
  if (!moved) return true;
  for (qint32 h : symbols)
    if ((d = state().diagram(dgm))) symbolEvent(d, h & 0xFFFF, 0, kSymEventTransformed);
  changedAll(dgm);
  return true;
}

namespace {
const QString kShowGrid = QStringLiteral("ShowGrid");
const QString kSnapToGrid = QStringLiteral("SnapToGrid");

// A diagram that is not open, and a flag that was never set, both read as off.
bool viewFlag(qint32 dgm, const QString& name) {
  const OpenDiagram* d = state().diagram(dgm);
  return d && d->view.value(name).toBool();
}

void setViewFlag(qint32 dgm, const QString& name, bool on) {
  OpenDiagram* d = state().diagram(dgm);
  // The flags belong to the open view and not to the document: switching them records nothing for
  // undo and does not mark the diagram as changed.
  if (!d || d->view.value(name).toBool() == on) return;
  d->view.insert(name, on);
  DiagramOps::changedAll(dgm);
}
}  // namespace

bool DiagramOps::gridShown(qint32 dgm) { return viewFlag(dgm, kShowGrid); }
bool DiagramOps::snapsToGrid(qint32 dgm) { return viewFlag(dgm, kSnapToGrid); }
void DiagramOps::setGridShown(qint32 dgm, bool shown) { setViewFlag(dgm, kShowGrid, shown); }
void DiagramOps::setSnapToGrid(qint32 dgm, bool snap) { setViewFlag(dgm, kSnapToGrid, snap); }

qint32 DiagramOps::gridSpacing(qint32 dgm) {
  const OpenDiagram* d = state().diagram(dgm);
  bool number = false;
  const qint32 spacing = d ? d->document.fields().value(kFmtFldGridSpacing).toInt(&number) : 0;
  // A missing field, text that is no number and a value out of range all fall back to the default
  // spacing.
  return number && spacing >= kMinGridSpacing && spacing <= kMaxGridSpacing ? spacing : kGridSize;
}

QPoint DiagramOps::snapped(const QPoint& point, qint32 spacing) {
  auto near = [spacing](qint32 v) {
    const qint64 g = std::max(spacing, 1);
    // Rounds to the nearest grid line, with halves going away from zero. Division cuts towards
    // zero, so the half step has to carry the sign of the value: with spacing 10, 14 gives 10, 15
    // gives 20 and -15 gives -20.
    const qint64 q = (qint64(v) + (v >= 0 ? g / 2 : -g / 2)) / g;
    return qint32(q * g);
  };
  return QPoint(near(point.x()), near(point.y()));
}

}  // namespace qx::engine

/*
 * Holds an open diagram in memory: its item record, its own fields and its symbols, in a deque
 * whose order is the drawing order from back to front. load or create fills it, edits happen in
 * memory, and save writes what changed in one transaction. Callers address a symbol by a small
 * handle, while lines, embedding and the store use its item id; both lookups share an index that
 * is rebuilt when stale. Between beginRecording and endRecording, editing methods such as edit and
 * connect first note a symbol's former state, and apply replays the resulting change backwards or
 * forwards.
 */
#include "platform/engine/DiagramDocument.h"

#include "platform/engine/DiagramPicture.h"
#include "platform/engine/EncyConnection.h"
#include "platform/engine/EncyTransaction.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/FileStore.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace qx::engine {

// x and y hold the right and bottom edge, not the top left corner: x 100, y 80, cx 30, cy 20 is
// the rectangle at 70, 60 of size 30 by 20.
QRect symbolRect(const SymbolData& d) { return QRect(d.x - d.cx, d.y - d.cy, d.cx, d.cy); }

// The inverse of symbolRect. It adds the width to x() because QRect::right() is one less than that
// sum, and the symbol would shift by one on each round trip.
void setSymbolRect(SymbolData& d, const QRect& r) {
  d.cx = r.width();
  d.cy = r.height();
  d.x = r.x() + r.width();
  d.y = r.y() + r.height();
}

// Everything is read into a local document that replaces this one only at the end, so a failed
// load leaves the open diagram as it was.
bool DiagramDocument::load(ModelStore& store, qint32 ddId, Error* err) {
  DiagramDocument d;
  if (!store.read(ddId, &d.record_, err)) return false;
  if (d.record_.item.itemClass != kDiagramClass)
    return fail(err, ErrorCode::BadType, QStringLiteral("Item %1 is not a diagram.").arg(ddId));
  if (!store.readFields(ModelStore::Fields::Diagram, ddId, &d.fields_, err)) return false;
  ModelStore::DiagramSymbolRows rows;
  if (!store.readDiagramSymbols(ddId, &rows, err)) return false;
  // The pointers stay valid while symbols are appended, because push_back on a deque does not move
  // existing elements. They serve only until the relations are spread over the symbols.
  QHash<qint32, DiagramSymbol*> byId;
  for (ItemRecord& rec : rows.items) {
    DiagramSymbol s;
    const qint32 id = rec.item.ddId;
    s.record = std::move(rec);
    s.data = rows.data.take(id);
    s.fields = rows.fields.take(id);
    s.points = rows.points.take(id);
    if (d.symbols_.size() >= size_t(kMostSymbolsOnADiagram)) return fail(err, ErrorCode::InvalidValue, QStringLiteral("Diagram %1 holds more symbols than can be open.").arg(ddId));
    // Handles are given in the order of the rows, starting at 1, so that 0 can mean no symbol.
    s.handle = qint32(d.symbols_.size()) + 1;
    // Remembers which symbols have a row in the store. eraseSymbol uses it to decide what a save
    // must delete, and restoreSymbol to get the version back.
    d.stored_.insert(id, s.record.item.version);
    d.symbols_.push_back(std::move(s));
    byId.insert(id, &d.symbols_.back());
  }
  // The direction differs by kind: for the ends of a line the line is id2 and the node is id1,
  // while in the other kinds the symbol is id1. Relations to symbols not on this diagram are
  // passed over.
  for (const auto& r : std::as_const(rows.relations)) {
    switch (r.type) {
      case kRelConnStart:
        if (DiagramSymbol* line = byId.value(r.id2)) line->fromSymbol = r.id1, line->fromPosition = r.connectPos;
        break;
      case kRelConnEnd:
        if (DiagramSymbol* line = byId.value(r.id2)) line->toSymbol = r.id1, line->toPosition = r.connectPos;
        break;
      case kRelDefinedBy:
        // A symbol has one definition, so the first relation read wins and later ones are ignored;
        // the same goes for the child diagram below.
        if (DiagramSymbol* s = byId.value(r.id1); s && !s->definitionId) s->definitionId = r.id2;
        break;
      case kRelShowTo:
        if (DiagramSymbol* s = byId.value(r.id1); s && !s->childDiagramId) s->childDiagramId = r.id2;
        break;
      case kRelExplainedBy:
        if (DiagramSymbol* s = byId.value(r.id1)) s->commentIds << r.id2;
        break;
      case kRelPartlyFulfils:
        if (DiagramSymbol* s = byId.value(r.id1)) s->objectiveIds << r.id2;
        break;
    }
  }
  // The symbols have taken 1 to n, so numbering goes on behind them: after three symbols the next
  // handle is 4.
  d.nextHandle_ = qint32(d.symbols_.size()) + 1;
  d.indexed_ = false;
  *this = std::move(d);
  return true;
}

bool DiagramDocument::create(ModelStore& store, qint32 type, const QString& name, Error* err) {
  DiagramDocument d;
  if (!store.prepareNew(kDiagramClass, type, name, &d.record_, err)) return false;
  d.dirty_ = true;
  *this = std::move(d);
  return true;
}

// Copies in two passes, because symbols refer to one another by id and each copy gets a new id.
// *out is assigned only when the whole copy has succeeded.
bool DiagramDocument::copyTo(ModelStore& store, qint32 type, const QString& name, DiagramDocument* out, Error* err) const {
  DiagramDocument copy;
  if (!copy.create(store, type, name, err)) return false;
  for (const PropertyBag::Entry& p : record_.properties.entries()) copy.record_.properties.set(p.name, p.value);
  copy.fields_ = fields_;
  QHash<qint32, qint32> newId;  // old symbol id -> new one
  for (const DiagramSymbol& s : symbols_) {
    DiagramSymbol* c = copy.addSymbol(store, s.type(), s.record.item.name, err);
    if (!c) return false;
    for (const PropertyBag::Entry& p : s.record.properties.entries()) c->record.properties.set(p.name, p.value);
    // Replaces the drawing defaults that addSymbol took from the metamodel with the look and place
    // of the original.
    c->data = s.data;
    c->fields = s.fields;
    c->points = s.points;
    c->definitionId = s.definitionId;
    c->childDiagramId = s.childDiagramId;
    c->commentIds = s.commentIds;
    c->objectiveIds = s.objectiveIds;
    c->fromPosition = s.fromPosition;
    c->toPosition = s.toPosition;
    newId.insert(s.ddId(), c->ddId());
  }
  // addSymbol appends, so index i is the same symbol in both documents. The references wait for
  // this pass because a line may stand before its nodes in the drawing order. An id of 0, or one
  // not on this diagram, maps to 0.
  for (size_t i = 0; i < symbols_.size(); ++i) {
    const DiagramSymbol& s = symbols_[i];
    DiagramSymbol& c = copy.symbols_[i];
    c.fromSymbol = newId.value(s.fromSymbol);
    c.toSymbol = newId.value(s.toSymbol);
    c.record.item.parentSymbol = newId.value(s.record.item.parentSymbol);
  }
  *out = std::move(copy);
  return true;
}

// Gives the next free handle, or 0 when the diagram is full. The counter moves on past freed
// handles and returns to 1 after kNoSymbolHandle - 1, so a handle just released is normally not
// given to another symbol at once.
qint32 DiagramDocument::allocateHandle() {
  if (symbols_.size() >= size_t(kMostSymbolsOnADiagram)) return 0;
  for (;;) {
    const qint32 h = nextHandle_;
    nextHandle_ = nextHandle_ >= kNoSymbolHandle - 1 ? 1 : nextHandle_ + 1;
    if (!symbol(h)) return h;
  }
}

// Rebuilds both lookups from the deque. Code that inserts, removes or reorders symbols must clear
// indexed_; the size comparison catches a change in number only, not a new order.
void DiagramDocument::reindex() const {
  if (indexed_ && byHandle_.size() == qsizetype(symbols_.size())) return;
  byHandle_.clear();
  byId_.clear();
  byHandle_.reserve(qsizetype(symbols_.size()));
  byId_.reserve(qsizetype(symbols_.size()));
  for (size_t i = 0; i < symbols_.size(); ++i) {
    byHandle_.insert(symbols_[i].handle, qint32(i));
    byId_.insert(symbols_[i].ddId(), qint32(i));
  }
  indexed_ = true;
}

// Only the low 16 bits count: 0xFFFF0003 finds handle 3. The pointer is good until symbols are
// removed, restored or restacked, or the document is replaced.
DiagramSymbol* DiagramDocument::symbol(qint32 handle) {
  // Callers may pass the handle with high bits set (cache keys OR 0xFFFF0000).
  reindex();
  const auto it = byHandle_.constFind(handle & 0xFFFF);
  return it == byHandle_.cend() ? nullptr : &symbols_[size_t(*it)];
}

const DiagramSymbol* DiagramDocument::symbol(qint32 handle) const {
  // Casting away const is harmless to the content here, since the lookup changes nothing but the
  // index.
  return const_cast<DiagramDocument*>(this)->symbol(handle);
}

DiagramSymbol* DiagramDocument::symbolById(qint32 ddId) {
  reindex();
  const auto it = byId_.constFind(ddId);
  return it == byId_.cend() ? nullptr : &symbols_[size_t(*it)];
}

const DiagramSymbol* DiagramDocument::symbolById(qint32 ddId) const {
  return const_cast<DiagramDocument*>(this)->symbolById(ddId);
}

// Makes a new symbol on top of the drawing order with the metamodel's default look. All checks
// come before the append, so a null result leaves the symbols unchanged.
DiagramSymbol* DiagramDocument::addSymbol(ModelStore& store, qint32 type, const QString& name, Error* err) {
  const Metamodel& mm = store.metamodel();
  const MetaType* t = mm.type(kSymbolClass, type);
  if (!t) {
    fail(err, ErrorCode::BadType, QStringLiteral("The metamodel has no symbol type %1.").arg(type));
    return nullptr;
  }
  if (!mm.diagramHolds(record_.item.type, type)) {
    const MetaType* dt = mm.type(kDiagramClass, record_.item.type);
    fail(err, ErrorCode::BadType,
         QStringLiteral("A %1 diagram does not hold %2 symbols.").arg(dt ? dt->name : QString::number(record_.item.type), t->name));
    return nullptr;
  }
  const qint32 handle = allocateHandle();
  if (!handle) {
    fail(err, ErrorCode::InvalidValue, QStringLiteral("The diagram holds as many symbols as it can."));
    return nullptr;
  }
  DiagramSymbol s;
  if (!store.prepareNew(kSymbolClass, type, name, &s.record, err)) return nullptr;
  s.handle = handle;
  // Ties the symbol to this diagram at once; save compares this id to see whether a symbol has to
  // be written.
  s.record.item.diagramId = record_.item.ddId;
  const MetaDrawing& d = t->drawing;
  s.data.cx = d.width;
  s.data.cy = d.height;
  s.data.natureFlags = t->isLine ? 1 : 0;
  s.data.fromArrow = d.arrowFrom;
  s.data.toArrow = d.arrowTo;
  s.data.fromCardinality = d.fromCardinality;
  s.data.toCardinality = d.toCardinality;
  s.data.lineStyle = d.lineStyle;
  s.data.penStyle = d.penStyle;
  s.data.pen = SymbolColour{d.penColorOn, d.penColor};
  s.data.fill = SymbolColour{d.fillColorOn, d.fillColor};
  s.data.font = SymbolColour{d.fontColorOn, d.fontColor};
  s.data.allFont = SymbolFont{d.fontFace, d.fontHeight, d.fontFlags};
  s.data.textStyle = d.textDrawFlags;
  s.dirty = true;
  // No former content and place -1 mean that the symbol did not exist before the change, so undo
  // removes it. A handle already recorded keeps its first state.
  if (recording_ && !recording_->before.contains(handle)) {
    recording_->order << handle;
    recording_->before.insert(handle, {std::nullopt, -1});
  }
  symbols_.push_back(std::move(s));
  // The index follows an append without being rebuilt (diagrams are filled one symbol at a time).
  if (indexed_ && byHandle_.size() == qsizetype(symbols_.size()) - 1) {
    // The position in the deque is the value of the index, so the appended symbol gets size - 1.
    byHandle_.insert(handle, qint32(symbols_.size()) - 1);
    byId_.insert(symbols_.back().ddId(), qint32(symbols_.size()) - 1);
  } else {
    indexed_ = false;
  }
  return &symbols_.back();
}

// Removes the symbol and all that depends on it, and reports the handles in drawing order. False
// means only that the handle is unknown.
bool DiagramDocument::removeSymbol(qint32 handle, QList<qint32>* removed) {
  DiagramSymbol* first = symbol(handle);
  if (!first) return false;
  QSet<qint32> gone{first->ddId()};
  // Lines ending at a removed symbol, and symbols embedded in one, go too.
  for (bool grew = true; grew;) {
    // Repeated until a pass finds nothing new, since a dependent symbol may stand before the one
    // it depends on. Removing a frame takes the box embedded in it, and then the lines that end at
    // the box.
    grew = false;
    for (const DiagramSymbol& s : symbols_) {
      if (gone.contains(s.ddId())) continue;
      if (gone.contains(s.fromSymbol) || gone.contains(s.toSymbol) || gone.contains(s.record.item.parentSymbol)) {
        gone.insert(s.ddId());
        grew = true;
      }
    }
  }
  // Collected before anything is erased, because erasing changes the deque that this loop walks.
  QList<qint32> handles;
  for (const DiagramSymbol& s : symbols_)
    if (gone.contains(s.ddId())) handles << s.handle;
  // Recorded where they stood before any of them goes, so that undo puts them back there.
  for (qint32 h : std::as_const(handles)) touch(*symbol(h));
  for (qint32 h : std::as_const(handles)) eraseSymbol(h);
  if (removed) *removed = handles;
  return true;
}

void DiagramDocument::eraseSymbol(qint32 handle) {
  const auto it = std::find_if(symbols_.begin(), symbols_.end(), [&](const DiagramSymbol& s) { return s.handle == (handle & 0xFFFF); });
  if (it == symbols_.end()) return;
  touch(*it);
  // Only a symbol with a row in the store has to be deleted there by the next save; one that was
  // never saved just disappears.
  if (stored_.contains(it->ddId()) && !removed_.contains(it->ddId())) removed_ << it->ddId();
  symbols_.erase(it);
  indexed_ = false;
  dirty_ = true;
}

// Attaches one end of a line to a node, or takes it off when nodeHandle is 0. Nothing is changed
// until every check has passed.
bool DiagramDocument::connect(ModelStore& store, qint32 lineHandle, bool start, qint32 nodeHandle, Error* err) {
  DiagramSymbol* line = symbol(lineHandle);
  DiagramSymbol* node = nodeHandle ? symbol(nodeHandle) : nullptr;
  if (!line || (nodeHandle && !node)) return fail(err, ErrorCode::InvalidValue, QStringLiteral("No such symbol on the diagram."));
  if (!line->isLine()) return fail(err, ErrorCode::BadType, QStringLiteral("Symbol %1 is not a line.").arg(line->ddId()));
  if (node && node->isLine()) return fail(err, ErrorCode::BadType, QStringLiteral("A line cannot end at another line."));
  // The two ends as they would be after the call: the end being set takes the new node's id or 0,
  // the other keeps what it has.
  const qint32 from = start ? (node ? node->ddId() : 0) : line->fromSymbol;
  const qint32 to = start ? line->toSymbol : (node ? node->ddId() : 0);
  if (node) {  // taking an end off is always allowed
    const Metamodel& mm = store.metamodel();
    // Type 0 stands for an end that is open or whose symbol is not on this diagram.
    const qint32 fromType = from && symbolById(from) ? symbolById(from)->type() : 0;
    const qint32 toType = to && symbolById(to) ? symbolById(to)->type() : 0;
    auto name = [&](qint32 t) {
      const MetaType* m = mm.type(kSymbolClass, t);
      return m ? m->name : QString::number(t);
    };
    // Each end is checked as it is set, also while the other one is still open.
    if (from && to && !mm.canConnect(line->type(), fromType, toType))
      return fail(err, ErrorCode::BadType,
                  QStringLiteral("A %1 cannot connect a %2 to a %3.").arg(name(line->type()), name(fromType), name(toType)));
    if (!(from && to) && !mm.canConnectEnd(line->type(), start, node->type()))
      return fail(err, ErrorCode::BadType,
                  QStringLiteral("A %1 cannot %2 at a %3.")
                      .arg(name(line->type()), start ? QStringLiteral("start") : QStringLiteral("end"), name(node->type())));
  }
  // Only now is the former state recorded and the symbol marked for saving, so a refused
  // connection leaves no trace in the undo record.
  line = edit(lineHandle);
  // The anchor is an offset inside the old node and means nothing in another one. Attaching the
  // end to the same node again keeps it.
  if (from != line->fromSymbol) line->fields.remove(kLineStartAnchorField);
  if (to != line->toSymbol) line->fields.remove(kLineEndAnchorField);
  line->fromSymbol = from;
  line->toSymbol = to;
  return true;
}

// Marks the symbol for saving without recording its former state, so undo does not learn of a
// change announced this way alone. Use edit or editData before a change that must be undone.
void DiagramDocument::markSymbolChanged(qint32 handle) {
  if (DiagramSymbol* s = symbol(handle)) s->dirty = true;
}

// Must be called before the change, since it copies the whole symbol as it stands into a running
// recording. Null when the handle is unknown.
DiagramSymbol* DiagramDocument::edit(qint32 handle) {
  DiagramSymbol* s = symbol(handle);
  if (!s) return nullptr;
  touch(*s);
  s->dirty = true;
  return s;
}

// The lighter form of edit for changes to place and look: a running recording keeps only the
// SymbolData, not the record, fields and points.
SymbolData* DiagramDocument::editData(qint32 handle) {
  DiagramSymbol* s = symbol(handle);
  if (!s) return nullptr;
  touchData(*s);
  s->dirty = true;
  return &s->data;
}

// The drawing order is the position in the deque, 0 being drawn first; -1 means that no such
// symbol exists.
qint32 DiagramDocument::zOrderOf(qint32 handle) const {
  reindex();
  return byHandle_.value(handle & 0xFFFF, -1);
}

// Moves the given symbols to the front or back, or one step that way. False when the order stays
// the same, in which case nothing is recorded or marked. Unknown handles are passed over.
bool DiagramDocument::restack(const QList<qint32>& handles, bool toFront, bool oneStep) {
  QSet<qint32> moving;
  for (qint32 h : handles)
    if (symbol(h)) moving.insert(h & 0xFFFF);
  std::vector<size_t> order;
  if (oneStep) {
    // Each moving symbol passes the one symbol next to it that stays; walked from the side it
    // moves to, so that neighbours moving together keep their order.
    order.resize(symbols_.size());
    for (size_t z = 0; z < order.size(); ++z) order[z] = z;
    auto moves = [&](size_t z) { return moving.contains(symbols_[order[z]].handle); };
    if (toFront) {
      // With A B C D and B, C moving to the front, C first passes D, giving A B D C, then B passes
      // D, giving A D B C. The size check keeps an empty diagram from counting down from a huge
      // number.
      for (size_t z = order.size() > 1 ? order.size() - 1 : 0; z-- > 0;)
        if (moves(z) && !moves(z + 1)) std::swap(order[z], order[z + 1]);
    } else {
      for (size_t z = 1; z < order.size(); ++z)
        if (moves(z) && !moves(z - 1)) std::swap(order[z], order[z - 1]);
    }
  } else {
    // The others, with the moving ones after (front) or before them.
    std::vector<size_t> kept, moved;
    // Both lists keep their own order, so A B C D with A and C brought to the front becomes B D A
    // C.
    for (size_t z = 0; z < symbols_.size(); ++z) (moving.contains(symbols_[z].handle) ? moved : kept).push_back(z);
    order = toFront ? kept : moved;
    for (size_t z : toFront ? moved : kept) order.push_back(z);
  }
  bool changed = false;
  for (size_t z = 0; z < order.size() && !changed; ++z) changed = order[z] != z;
  if (!changed) return false;
  // Recorded where they stood, before the order changes.
  for (qint32 h : std::as_const(moving)) touch(*symbol(h));
  std::deque<DiagramSymbol> restacked;
  // The order names each old position exactly once, so every symbol can be moved out instead of
  // copied.
  for (size_t z : order) restacked.push_back(std::move(symbols_[z]));
  symbols_ = std::move(restacked);
  indexed_ = false;
  dirty_ = true;
  return true;
}

// Records a symbol's state before its first change; later calls for the same handle do nothing, so
// undo goes back to the start of the change. The place must be read before the order changes.
void DiagramDocument::touch(const DiagramSymbol& s) {
  if (!recording_ || recording_->before.contains(s.handle)) return;
  // A symbol whose data alone was recorded so far is recorded whole from now on: as it is,
  // with the data and the place it had.
  if (const auto data = recording_->dataBefore.find(s.handle); data != recording_->dataBefore.end()) {
    DiagramSymbol whole = s;
    whole.data = std::move(data->first);
    // The place comes from the earlier record too, as the symbol may have moved since. The handle
    // is already in the order list and is not added twice.
    const qint32 z = data->second;
    recording_->dataBefore.erase(data);
    recording_->before.insert(s.handle, {std::move(whole), z});
    return;
  }
  recording_->order << s.handle;
  recording_->before.insert(s.handle, {s, zOrderOf(s.handle)});
}

// Does nothing when the symbol is already recorded, whole or by its data, since the earlier record
// holds the older state.
void DiagramDocument::touchData(const DiagramSymbol& s) {
  if (!recording_ || recording_->before.contains(s.handle) || recording_->dataBefore.contains(s.handle)) return;
  recording_->order << s.handle;
  recording_->dataBefore.insert(s.handle, {s.data, zOrderOf(s.handle)});
}

// Brings a line's end points onto its nodes and its rectangle around all its points. Points
// between the ends stay where they are, and an open end keeps its place.
void DiagramDocument::fitLine(qint32 lineHandle) {
  DiagramSymbol* line = symbol(lineHandle);
  if (!line || !line->isLine()) return;
  const DiagramSymbol* from = line->fromSymbol ? symbolById(line->fromSymbol) : nullptr;
  const DiagramSymbol* to = line->toSymbol ? symbolById(line->toSymbol) : nullptr;
  QList<LinePoint> points = line->points;
  // A line needs two points. Missing ones are taken from its rectangle, first the top left corner,
  // then the bottom right.
  while (points.size() < 2) points << (points.isEmpty() ? LinePoint{line->data.x - line->data.cx, line->data.y - line->data.cy, 0}
                                                        : LinePoint{line->data.x, line->data.y, 0});
  // The node's centre, or the anchor the line keeps for that end (inside the node).
  auto endAt = [line](const DiagramSymbol* node, qint32 anchorField) {
    // The anchor is stored as two numbers, the offset from the node's top left corner, and is kept
    // within the node: for a node at x 70 of width 30, an offset of 40 gives 110, which is brought
    // back to 100.
    const QRect r = symbolRect(node->data);
    const QStringList offset = line->fields.value(anchorField).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (offset.size() != 2) return r.center();
    return QPoint(std::clamp(r.x() + offset[0].toInt(), r.x(), r.x() + r.width()),
                  std::clamp(r.y() + offset[1].toInt(), r.y(), r.y() + r.height()));
  };
  if (from) {
    const QPoint c = endAt(from, kLineStartAnchorField);
    points.first().x = c.x(), points.first().y = c.y();
  }
  if (to) {
    const QPoint c = endAt(to, kLineEndAnchorField);
    points.last().x = c.x(), points.last().y = c.y();
  }
  // The smallest rectangle around all points. The right and bottom edges go into x and y, as
  // symbolRect expects.
  qint32 left = points.first().x, right = left, top = points.first().y, bottom = top;
  for (const LinePoint& p : std::as_const(points)) {
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
  SymbolData data = line->data;
  data.x = right, data.y = bottom, data.cx = right - left, data.cy = bottom - top;
  // Tested before edit, so a line that already fits is neither recorded nor marked for saving.
  if (points == line->points && data == line->data) return;
  line = edit(lineHandle);
  line->points = points;
  line->data = data;
}

// Refits each line that starts or ends at the node, so it has to be called after the node has been
// moved. The list receives all attached lines, also those that did not need to change.
void DiagramDocument::followNode(qint32 nodeHandle, QList<qint32>* lines) {
  const DiagramSymbol* node = symbol(nodeHandle);
  if (!node) return;
  const qint32 id = node->ddId();
  QList<qint32> handles;
  for (const DiagramSymbol& s : symbols_)
    if (s.isLine() && (s.fromSymbol == id || s.toSymbol == id)) handles << s.handle;
  for (qint32 h : std::as_const(handles)) fitLine(h);
  if (lines) *lines = handles;
}

// Replaces any recording still running. The diagram's own fields are copied whole here, while
// symbols are noted one by one as they are first touched.
void DiagramDocument::beginRecording() {
  recording_.emplace();
  recording_->fields = fields_;
}

// Marks the diagram for saving whether or not the caller changes a field. No touch is needed,
// since endRecording compares the fields with the copy made at the start.
QMap<qint32, QString>& DiagramDocument::editFields() {
  dirty_ = true;
  return fields_;
}

// Closes the recording and pairs each former state with the present one. Without copyAfter the
// later contents are left out, to be filled in by takeAfter if the change is undone. With no
// recording running the result is empty.
DiagramChange DiagramDocument::endRecording(bool copyAfter) {
  DiagramChange change;
  if (!recording_) return change;
  Recording r = std::move(*recording_);
  recording_.reset();
  if (r.fields != fields_) {
    change.fieldsBefore = std::move(r.fields);
    change.fieldsAfter = fields_;
  }
  change.entries.reserve(r.order.size());
  for (qint32 h : std::as_const(r.order)) {
    // Each recorded handle is in one of the two maps: data alone here, or the whole symbol below.
    if (const auto data = r.dataBefore.find(h); data != r.dataBefore.end()) {
      DiagramChange::DataEntry e{h, std::move(data->first), std::nullopt};
      if (const DiagramSymbol* s = copyAfter ? symbol(h) : nullptr) e.after = s->data;
      change.dataEntries << std::move(e);
      continue;
    }
    DiagramChange::Entry e;
    e.handle = h;
    // Taken over from the recording, not copied: a change may hold thousands of symbols.
    if (auto found = r.before.find(h); found != r.before.end()) {
      e.before = std::move(found->first);
      e.zBefore = found->second;
    }
    if (const DiagramSymbol* s = symbol(h)) {
      if (copyAfter) e.after = *s;
      // The place is set even when the content is not copied, so that takeAfter can tell a symbol
      // that still existed from one the change removed.
      e.zAfter = zOrderOf(h);
    }
    if (!e.existsBefore() && !e.existsAfter()) continue;  // made and removed within the change
    change.entries << std::move(e);
  }
  return change;
}

// Fills in the contents that endRecording left out, so it must run before the change is undone;
// afterwards the document no longer holds them. Entries that already have their content, or whose
// symbol was removed by the change, are skipped.
void DiagramDocument::takeAfter(DiagramChange& change) const {
  for (DiagramChange::Entry& e : change.entries) {
    if (e.after || e.zAfter < 0) continue;
    // Undo replays changes in reverse, so the document holds the symbol as the change left it;
    // one removed since without a record counts as removed by the change.
    const DiagramSymbol* s = symbol(e.handle);
    if (s) e.after = *s;
    e.zAfter = s ? zOrderOf(e.handle) : -1;
  }
  for (DiagramChange::DataEntry& e : change.dataEntries)
    if (const DiagramSymbol* s = e.after ? nullptr : symbol(e.handle)) e.after = s->data;
}

// Puts a recorded symbol back at place z. now is the symbol as it was just before, or null when it
// was not on the diagram.
void DiagramDocument::restoreSymbol(const DiagramSymbol& content, qint32 z, const DiagramSymbol* now) {
  DiagramSymbol s = content;
  s.dirty = true;
  const qint32 id = s.ddId();
  // Bookkeeping follows the store, not the copy: the symbol's row exists when it was read
  // or saved and not removed by a save since.
  if (now) {
    // A save may have raised the version, or a lock may have changed, since the copy was recorded.
    // The live values are kept so that undo does not bring back old ones.
    s.record.item.version = now->record.item.version;
    s.record.item.lockedBy = now->record.item.lockedBy;
  } else {
    // A symbol coming back after its removal takes the version of its stored row, or 0 when the
    // store has none.
    s.record.item.version = stored_.value(id, 0);
  }
  // The stored row may hold other values than the recorded copy, so all properties count as
  // changed and not just those altered before the recording.
  if (!s.record.item.isNew()) s.record.properties.markAllChanged();
  // The symbol is back, so a deletion waiting for the next save is withdrawn.
  removed_.removeAll(id);
  // A negative place, or one beyond the end, puts the symbol on top.
  const size_t at = z < 0 ? symbols_.size() : std::min(size_t(z), symbols_.size());
  symbols_.insert(symbols_.begin() + at, std::move(s));
  indexed_ = false;
  dirty_ = true;
}

// Brings the diagram to the state before the change, or after it when undo is false. It can itself
// run inside a recording, since each symbol is noted before it is altered.
void DiagramDocument::apply(const DiagramChange& change, bool undo, QList<qint32>* handles) {
  if (change.fieldsBefore && change.fieldsAfter) {
    fields_ = undo ? *change.fieldsBefore : *change.fieldsAfter;
    dirty_ = true;
  }
  QList<qint32> touched;
  // Removals first, then the symbols that stay, in their drawing order.
  for (const DiagramChange::Entry& e : change.entries) {
    touched << e.handle;
    // A symbol the target state does not have is removed; the call does nothing when it is already
    // gone.
    if (!(undo ? e.existsBefore() : e.existsAfter())) eraseSymbol(e.handle);
  }
  QList<const DiagramChange::Entry*> present;
  for (const DiagramChange::Entry& e : change.entries)
    if (undo ? e.existsBefore() : bool(e.after)) present << &e;  // an after never taken was never undone
  // Ascending places make each insertion land right. With A and D left, B at 1 and then C at 2
  // give A B C D; C first would give A D C, and then A B D C.
  std::sort(present.begin(), present.end(), [undo](const DiagramChange::Entry* a, const DiagramChange::Entry* b) {
    return (undo ? a->zBefore : a->zAfter) < (undo ? b->zBefore : b->zAfter);
  });
  QSet<qint32> putBack;
  for (const DiagramChange::Entry* e : std::as_const(present)) {
    putBack.insert(e->handle);
    // Noted while the symbols still stand in their old places. A symbol not on the diagram is
    // recorded as not existing before, so that undoing this step removes it again.
    if (const DiagramSymbol* s = symbol(e->handle)) touch(*s);
    else if (recording_ && !recording_->before.contains(e->handle)) {
      recording_->order << e->handle;
      recording_->before.insert(e->handle, {std::nullopt, -1});
    }
  }
  // Every symbol put back is taken out first, so that each lands exactly where the change had
  // it, also when several changed their place in the drawing order.
  QHash<qint32, DiagramSymbol> now;
  std::deque<DiagramSymbol> others;
  // The symbols taken out are kept by handle, because restoreSymbol needs their present version
  // and lock.
  for (DiagramSymbol& s : symbols_) {
    if (putBack.contains(s.handle)) now.insert(s.handle, std::move(s));
    else others.push_back(std::move(s));
  }
  symbols_ = std::move(others);
  indexed_ = false;
  for (const DiagramChange::Entry* e : std::as_const(present)) {
    const auto found = now.constFind(e->handle);
    restoreSymbol(undo ? *e->before : *e->after, undo ? e->zBefore : e->zAfter, found == now.cend() ? nullptr : &*found);
  }
  // Symbols whose data alone changed take it back where they stand.
  for (const DiagramChange::DataEntry& e : change.dataEntries) {
    touched << e.handle;
    const SymbolData* data = undo ? &e.before : (e.after ? &*e.after : nullptr);
    DiagramSymbol* s = symbol(e.handle);
    if (!data || !s) continue;
    touchData(*s);
    s->data = *data;
    s->dirty = true;
    dirty_ = true;
  }
  if (handles) *handles = touched;
}

// A change counts from the diagram's own marks, from removals still to be saved, and from any
// single symbol, because edit marks the symbol and not the diagram.
bool DiagramDocument::isDirty() const {
  if (dirty_ || record_.properties.isDirty() || !removed_.isEmpty() || record_.item.isNew()) return true;
  return std::any_of(symbols_.cbegin(), symbols_.cend(),
                     [](const DiagramSymbol& s) { return s.dirty || s.record.item.isNew() || s.record.properties.isDirty(); });
}

// Writes the diagram, its removed and changed symbols, their relations and the picture in one
// transaction. A failure returns before the commit and before any member is assigned, so the
// document stays dirty and can be saved again.
bool DiagramDocument::save(ModelStore& store, Error* err) {
  EncyConnection& c = store.connection();
  EncyTransaction tx(c);
  if (!tx.ok(err)) return false;
  if (!passFaultPoint("DiagramDocument.save", err)) return false;
  // Work on copies: the document changes only once everything is written.
  ItemRecord diagram = record_;
  std::deque<DiagramSymbol> symbols = symbols_;
  if (!diagram.item.isNew()) {
    if (!store.save(diagram, err)) return false;  // checks locks, freeze and the name
  } else if (!store.writeItem(diagram, true, err)) {
    return false;
  }
  const qint32 dgm = diagram.item.ddId;
  if (!store.writeFields(ModelStore::Fields::Diagram, dgm, fields_, err)) return false;
  for (qint32 id : removed_) {
    // A symbol already gone from the store is what the removal wanted, so that error is passed
    // over; any other ends the save.
    Error e;
    if (!store.removeItem(id, &e) && e.code != ErrorCode::NoSuchItem) return fail(err, e);
  }
  QList<DiagramSymbol*> written;
  for (size_t z = 0; z < symbols.size(); ++z) {
    DiagramSymbol& s = symbols[z];
    Item& item = s.record.item;
    // restack does not mark symbols, so a changed place is found by comparing with the stored
    // order. When A B C becomes C A B all three are written; a symbol added on top leaves those
    // below alone.
    const bool moved = item.diagramId != dgm || item.zOrder != qint32(z);
    if (!(s.dirty || moved || item.isNew() || s.record.properties.isDirty())) continue;
    if (!passFaultPoint("DiagramDocument.saveSymbol", err)) return false;
    item.diagramId = dgm;
    item.zOrder = qint32(z);
    if (!store.writeItem(s.record, true, err) || !store.writeSymbolData(s.ddId(), s.data, err) ||
        !store.writeFields(ModelStore::Fields::Symbol, s.ddId(), s.fields, err) || !store.writeLinePoints(s.ddId(), s.points, err))
      return false;
    written << &s;
  }
  // Relations after every symbol exists: they refer to one another.
  const qint32 wid = store.workspaceId();
  // Relations are deleted and written anew for the written symbols only. The two deletions cover
  // the kinds where the symbol stands first and those where it stands second; a kind added to the
  // rows below must be added there too, or its old rows remain.
  for (DiagramSymbol* s : std::as_const(written)) {
    const qint32 id = s->ddId();
    if (!c.exec(QStringLiteral("DELETE FROM Relationship WHERE WID = ? AND Id1 = ? AND RelType IN (4, 16, 18, 20)"), {wid, id}, err) ||
        !c.exec(QStringLiteral("DELETE FROM Relationship WHERE WID = ? AND Id2 = ? AND RelType IN (6, 8, 28)"), {wid, id}, err))
      return false;
    const struct {
      qint32 type, id1, id2, pos;
    } rows[] = {
        {kRelConnStart, s->fromSymbol, id, s->fromPosition}, {kRelConnEnd, s->toSymbol, id, s->toPosition},
        {kRelDefinedBy, id, s->definitionId, 0},             {kRelShowTo, id, s->childDiagramId, 0},
        {kRelEmbeds, s->record.item.parentSymbol, id, 0},
    };
    // An open line end, or a missing definition, child diagram or parent, has the id 0 and gets no
    // row.
    for (const auto& r : rows)
      if (r.id1 && r.id2 && !store.addRelation(r.type, r.id1, r.id2, err, r.pos)) return false;
    // A comment or objective deleted since it was attached is dropped rather than failing the save.
    for (const auto& [type, ids] : {std::pair{kRelExplainedBy, &s->commentIds}, std::pair{kRelPartlyFulfils, &s->objectiveIds}})
      for (qint32 other : QList<qint32>(*ids)) {
        // A local error keeps a tolerated failure out of err. The loop runs over a copy of the
        // list, because the dropped id is removed from the list itself.
        Error e;
        if (store.addRelation(type, id, other, &e)) continue;
        if (e.code != ErrorCode::NoSuchItem) return fail(err, e);
        ids->removeAll(other);
      }
  }
  // The diagram's picture, with the diagram: both are stored or neither.
  if (const DiagramPictureRenderer render = diagramPictureRenderer()) {
    const QByteArray picture = render(*this, store.metamodel());
    FileStore files(c, wid);
    // An empty picture is not written and does not fail the save; a picture that cannot be written
    // does.
    if (!picture.isEmpty() && !files.write(diagramPictureName(dgm), picture, err)) return false;
  }
  if (!tx.commit(err)) return false;
  // Nothing after the commit can refuse the save, so the members now take over the written copies
  // with their new versions.
  record_ = std::move(diagram);
  for (qint32 id : std::as_const(removed_)) stored_.remove(id);
  for (DiagramSymbol& s : symbols) {
    s.dirty = false;
    // From here on these symbols have a row, so removing one later puts it on the list for
    // deletion.
    stored_.insert(s.ddId(), s.record.item.version);
  }
  symbols_ = std::move(symbols);
  // The deque was replaced, so the index is rebuilt on the next lookup, and symbol pointers taken
  // before the save must not be used any more.
  indexed_ = false;
  removed_.clear();
  dirty_ = false;
  return true;
}

}  // namespace qx::engine

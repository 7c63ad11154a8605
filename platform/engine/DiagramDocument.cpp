#include "DiagramDocument.h"

#include "EncyConnection.h"
#include "EncyTransaction.h"
#include "FaultInjection.h"
#include "Metamodel.h"
#include "ModelStore.h"

#include <QSet>

#include <algorithm>

namespace qx::engine {

bool DiagramDocument::load(ModelStore& store, qint32 ddId, Error* err) {
  DiagramDocument d;
  if (!store.read(ddId, &d.record_, err)) return false;
  if (d.record_.item.itemClass != kDiagramClass)
    return fail(err, ErrorCode::BadType, QStringLiteral("Item %1 is not a diagram.").arg(ddId));
  if (!store.readFields(ModelStore::Fields::Diagram, ddId, &d.fields_, err)) return false;
  Error e;
  const QList<qint32> ids = store.symbolsOf(ddId, &e);
  if (e.code != ErrorCode::None) return fail(err, e);
  for (qint32 id : ids) {
    DiagramSymbol s;
    if (!store.read(id, &s.record, err) || !store.readSymbolData(id, &s.data, err) ||
        !store.readFields(ModelStore::Fields::Symbol, id, &s.fields, err) || !store.readLinePoints(id, &s.points, err))
      return false;
    s.fromSymbol = store.related(kRelStartAt, id, &e).value(0, 0);
    s.toSymbol = store.related(kRelEndAt, id, &e).value(0, 0);
    s.definitionId = store.related(kRelDefinedBy, id, &e).value(0, 0);
    s.childDiagramId = store.related(kRelShowTo, id, &e).value(0, 0);
    if (e.code != ErrorCode::None) return fail(err, e);
    s.handle = d.allocateHandle();
    d.symbols_.push_back(std::move(s));
  }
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

qint32 DiagramDocument::allocateHandle() {
  if (symbols_.size() >= size_t(kNoSymbolHandle - 1)) return 0;
  for (;;) {
    const qint32 h = nextHandle_;
    nextHandle_ = nextHandle_ >= kNoSymbolHandle - 1 ? 1 : nextHandle_ + 1;
    if (!symbol(h)) return h;
  }
}

DiagramSymbol* DiagramDocument::symbol(qint32 handle) {
  // Callers may pass the handle with high bits set (cache keys OR 0xFFFF0000).
  const qint32 h = handle & 0xFFFF;
  for (DiagramSymbol& s : symbols_)
    if (s.handle == h) return &s;
  return nullptr;
}

DiagramSymbol* DiagramDocument::symbolById(qint32 ddId) {
  for (DiagramSymbol& s : symbols_)
    if (s.ddId() == ddId) return &s;
  return nullptr;
}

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
  symbols_.push_back(std::move(s));
  return &symbols_.back();
}

bool DiagramDocument::removeSymbol(qint32 handle) {
  DiagramSymbol* first = symbol(handle);
  if (!first) return false;
  QSet<qint32> gone{first->ddId()};
  // Lines ending at a removed symbol, and symbols embedded in one, go too.
  for (bool grew = true; grew;) {
    grew = false;
    for (const DiagramSymbol& s : symbols_) {
      if (gone.contains(s.ddId())) continue;
      if (gone.contains(s.fromSymbol) || gone.contains(s.toSymbol) || gone.contains(s.record.item.parentSymbol)) {
        gone.insert(s.ddId());
        grew = true;
      }
    }
  }
  for (const DiagramSymbol& s : symbols_)
    if (gone.contains(s.ddId()) && !s.record.item.isNew()) removed_ << s.ddId();
  symbols_.erase(std::remove_if(symbols_.begin(), symbols_.end(), [&](const DiagramSymbol& s) { return gone.contains(s.ddId()); }),
                 symbols_.end());
  dirty_ = true;
  return true;
}

bool DiagramDocument::connect(ModelStore& store, qint32 lineHandle, bool start, qint32 nodeHandle, Error* err) {
  DiagramSymbol* line = symbol(lineHandle);
  DiagramSymbol* node = nodeHandle ? symbol(nodeHandle) : nullptr;
  if (!line || (nodeHandle && !node)) return fail(err, ErrorCode::InvalidValue, QStringLiteral("No such symbol on the diagram."));
  if (!line->isLine()) return fail(err, ErrorCode::BadType, QStringLiteral("Symbol %1 is not a line.").arg(line->ddId()));
  if (node && node->isLine()) return fail(err, ErrorCode::BadType, QStringLiteral("A line cannot end at another line."));
  const qint32 from = start ? (node ? node->ddId() : 0) : line->fromSymbol;
  const qint32 to = start ? line->toSymbol : (node ? node->ddId() : 0);
  if (from && to) {
    const Metamodel& mm = store.metamodel();
    const qint32 fromType = symbolById(from) ? symbolById(from)->type() : 0;
    const qint32 toType = symbolById(to) ? symbolById(to)->type() : 0;
    if (!mm.canConnect(line->type(), fromType, toType)) {
      auto name = [&](qint32 t) {
        const MetaType* m = mm.type(kSymbolClass, t);
        return m ? m->name : QString::number(t);
      };
      return fail(err, ErrorCode::BadType,
                  QStringLiteral("A %1 cannot connect a %2 to a %3.").arg(name(line->type()), name(fromType), name(toType)));
    }
  }
  line->fromSymbol = from;
  line->toSymbol = to;
  line->dirty = true;
  return true;
}

void DiagramDocument::markSymbolChanged(qint32 handle) {
  if (DiagramSymbol* s = symbol(handle)) s->dirty = true;
}

bool DiagramDocument::isDirty() const {
  if (dirty_ || record_.properties.isDirty() || !removed_.isEmpty() || record_.item.isNew()) return true;
  return std::any_of(symbols_.cbegin(), symbols_.cend(),
                     [](const DiagramSymbol& s) { return s.dirty || s.record.item.isNew() || s.record.properties.isDirty(); });
}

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
    Error e;
    if (!store.removeItem(id, &e) && e.code != ErrorCode::NoSuchItem) return fail(err, e);
  }
  QList<DiagramSymbol*> written;
  for (size_t z = 0; z < symbols.size(); ++z) {
    DiagramSymbol& s = symbols[z];
    Item& item = s.record.item;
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
  for (DiagramSymbol* s : std::as_const(written)) {
    const qint32 id = s->ddId();
    if (!c.exec(QStringLiteral("DELETE FROM Relationship WHERE WID = ? AND Id1 = ? AND RelType IN (4, 20)"), {wid, id}, err) ||
        !c.exec(QStringLiteral("DELETE FROM Relationship WHERE WID = ? AND Id2 = ? AND RelType IN (6, 8, 28)"), {wid, id}, err))
      return false;
    const struct {
      qint32 type, id1, id2, pos;
    } rows[] = {
        {kRelConnStart, s->fromSymbol, id, s->fromPosition}, {kRelConnEnd, s->toSymbol, id, s->toPosition},
        {kRelDefinedBy, id, s->definitionId, 0},             {kRelShowTo, id, s->childDiagramId, 0},
        {kRelEmbeds, s->record.item.parentSymbol, id, 0},
    };
    for (const auto& r : rows)
      if (r.id1 && r.id2 && !store.addRelation(r.type, r.id1, r.id2, err, r.pos)) return false;
  }
  if (!tx.commit(err)) return false;
  record_ = std::move(diagram);
  for (DiagramSymbol& s : symbols) s.dirty = false;
  symbols_ = std::move(symbols);
  removed_.clear();
  dirty_ = false;
  return true;
}

}  // namespace qx::engine

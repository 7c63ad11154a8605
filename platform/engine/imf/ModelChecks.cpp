/*
 * Finds places where stored items break the metamodel's rules, and mends or undoes one finding at
 * a time. checkItems reads the store item by item for given ids, while checkEncyclopedia loads a
 * whole workspace with a few queries and works over the loaded records. Both send what they read
 * through the same property, relation and symbol checks, which append findings. A finding with
 * repair text can go to applyRepair, which works in one transaction and notes in the ModelRepair
 * what undoRepair later needs to reverse it.
 */
#include "platform/engine/imf/ModelChecks.h"

#include "platform/engine/EncyConnection.h"
#include "platform/engine/EncyTransaction.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/PropertyText.h"

#include <QHash>
#include <QSet>

#include <functional>

namespace qx::engine {
namespace {

using Kind = ModelFinding::Kind;

// A type the metamodel lacks becomes "type 7" or the like, so items of unknown type can still be
// described in a finding.
QString typeName(const Metamodel& mm, qint32 itemClass, qint32 type) {
  const MetaType* t = mm.type(itemClass, type);
  return t ? t->name : QStringLiteral("type %1").arg(type);
}

// "Entity "Customer" (1234)"
QString described(const Metamodel& mm, const Item& item) {
  return QStringLiteral("%1 \"%2\" (%3)").arg(typeName(mm, item.itemClass, item.type), item.name).arg(item.ddId);
}

// The item class a relation of that type leads to (0: any). Types come in pairs: the even one
// read from its first item, the odd one from its second.
qint32 targetClassOfRelation(qint32 relationType) {
  // The two directions of a pair can lead to different classes: kRelShowTo leads to a diagram,
  // kRelShowTo + 1 back to a symbol. A type not listed gives 0, and checkRelation then skips the
  // class test.
  switch (relationType) {
    case kRelShowTo: return kDiagramClass;
    case kRelExplainedBy:
    case kRelPartlyFulfils:
    case kRelDefinedBy: return kDefinitionClass;
    case kRelShowTo + 1:
    case kRelConnStart:
    case kRelStartAt:
    case kRelConnEnd:
    case kRelEndAt:
    case kRelExplainedBy + 1:
    case kRelPartlyFulfils + 1:
    case kRelDefines:
    case kRelEmbeds:
    case kRelIsEmbeddedBy: return kSymbolClass;
    default: return 0;
  }
}

QString relationName(const Metamodel& mm, qint32 type) {
  const MetaRelationType* r = mm.relationType(type);
  return r ? r->name : QStringLiteral("%1").arg(type);
}

ModelFinding finding(Kind kind, const Metamodel& mm, const Item& item, const QString& text) {
  ModelFinding f;
  f.kind = kind;
  f.itemId = item.ddId;
  f.item = described(mm, item);
  f.text = text;
  return f;
}

// Reports required properties that are empty and references that resolve to no item. The record
// must already hold the values of these properties, which is why checkEncyclopedia loads them
// first.
void checkProperties(Encyclopedia& e, const ItemRecord& rec, const MetaType& t, QList<ModelFinding>* out) {
  const Metamodel& mm = e.metamodel();
  for (const MetaProperty& p : t.properties) {
    // Only what is required or names other items can be wrong.
    const bool relational = isRelational(p);
    if (!p.isRequired() && !relational) continue;
    QString value;
    e.store().propertyValue(rec, p.name, &value);
    if (p.isRequired() && value.trimmed().isEmpty()) {
      // Only a property with a default value gets repair text; without it applyRepair refuses the
      // finding.
      ModelFinding f = finding(Kind::RequiredEmpty, mm, rec.item,
                               QStringLiteral("%1: the required property \"%2\" is empty.").arg(described(mm, rec.item), p.name));
      f.property = p.name;
      if (!p.defaultValue.isEmpty())
        f.repair = QStringLiteral("Set \"%1\" to its default value \"%2\".").arg(p.name, p.defaultValue);
      *out << f;
    }
    // An empty value names nothing, so an optional relational property may stay empty.
    if (value.trimmed().isEmpty() || !relational) continue;
    for (const PropertyReference& r : propertyReferences(e, p, value))
      if (!r.reference.isEmpty() && !r.ddId) {
        // Each unresolved reference gives its own finding, so a list with two bad names can be
        // mended one name at a time. Where the property fixes no type, the message names the class
        // instead.
        ModelFinding f = finding(Kind::DanglingReference, mm, rec.item,
                                 QStringLiteral("%1: \"%2\" names \"%3\", which is no %4 of the encyclopedia.")
                                     .arg(described(mm, rec.item), p.name, r.reference,
                                          p.ofType ? typeName(mm, p.ofClass, p.ofType) : mm.className(p.ofClass)));
        f.property = p.name;
        f.reference = r.reference;
        f.repair = QStringLiteral("Take \"%1\" out of \"%2\".").arg(r.reference, p.name);
        *out << f;
      }
  }
}

// One relation of the item read from its side: the finding when it leads nowhere or to an
// item it may not. lookup answers the item at the other end (false: none).
template <typename Lookup>
void checkRelation(const Metamodel& mm, const Item& item, const MetaType& t, qint32 type, qint32 other, const Lookup& lookup,
                   QList<ModelFinding>* out) {
  Item target;
  if (!lookup(other, &target)) {
    const QString what = described(mm, item);
    ModelFinding f = finding(Kind::MissingTarget, mm, item,
                             QStringLiteral("%1: the relation \"%2\" leads to item %3, which does not exist.")
                                 .arg(what, relationName(mm, type))
                                 .arg(other));
    f.relationType = type;
    f.otherId = other;
    f.repair = QStringLiteral("Remove the relation \"%1\" to item %2.").arg(relationName(mm, type)).arg(other);
    *out << f;
    // With no item at the other end there is no class or type left to compare.
    return;
  }
  const qint32 wanted = targetClassOfRelation(type);
  const bool wrongClass = wanted && target.itemClass != wanted;
  // The class may be right and the type still wrong: a definition is refused when the item's type
  // asks for another definition type. A definedByType of 0 sets no such demand.
  const bool wrongDefinition = type == kRelDefinedBy && t.definedByType && target.type != t.definedByType;
  if (!wrongClass && !wrongDefinition) return;
  const QString what = described(mm, item);
  // No repair text is set here, so a wrong target is reported but cannot be mended by applyRepair.
  ModelFinding f = finding(Kind::WrongTarget, mm, item,
                           QStringLiteral("%1: the relation \"%2\" leads to %3, which it may not.")
                               .arg(what, relationName(mm, type), described(mm, target)));
  f.relationType = type;
  f.otherId = other;
  *out << f;
}

// A symbol that depicts definitions must have its own; definedBy: whether one is there.
void checkSymbolDefinition(const Metamodel& mm, const Item& diagram, const Item& symbol, bool definedBy,
                           QList<ModelFinding>* out) {
  const MetaType* st = mm.type(kSymbolClass, symbol.type);
  // An unknown symbol type, one without a definition type, and one that represents its definition
  // implicitly or not at all need no definition.
  if (!st || !st->definedByType || st->represents == kRepresentsImplicit || st->represents == kRepresentsNone) return;
  if (definedBy) return;
  const QString definitionType = typeName(mm, kDefinitionClass, st->definedByType);
  // The finding is filed under the diagram, with the symbol in otherId, where applyRepair looks
  // for it.
  ModelFinding f = finding(Kind::NoDefinition, mm, diagram,
                           QStringLiteral("%1: the symbol %2 has no %3 behind it.")
                               .arg(described(mm, diagram), described(mm, symbol), definitionType));
  f.otherId = symbol.ddId;
  // The repair names the definition after the symbol, so a symbol without a name gets none.
  if (!symbol.name.trimmed().isEmpty())
    f.repair = QStringLiteral("Make the %1 \"%2\" for the symbol.").arg(definitionType, symbol.name);
  *out << f;
}

}  // namespace

QList<ModelFinding> checkItems(Encyclopedia& e, const QList<qint32>& ids) {
  ModelStore& store = e.store();
  const Metamodel& mm = e.metamodel();
  QList<ModelFinding> out;
  const auto lookup = [&store](qint32 id, Item* item) { return store.read(id, item); };
  for (const qint32 id : ids) {
    ItemRecord rec;
    if (!store.read(id, &rec)) {
      // A missing item has no type or name to describe, so only its id and the text are filled in,
      // and the remaining ids are still checked.
      ModelFinding f;
      f.itemId = id;
      f.text = QStringLiteral("Item %1 does not exist.").arg(id);
      out << f;
      continue;
    }
    const MetaType* t = mm.type(rec.item.itemClass, rec.item.type);
    if (!t) {
      out << finding(Kind::NoSuchType, mm, rec.item,
                     QStringLiteral("%1: the metamodel has no such type.").arg(described(mm, rec.item)));
      continue;
    }
    checkProperties(e, rec, *t, &out);
    qint32 type = 0, other = 0;
    // The last type and other id form the cursor for the next relation, starting from 0 and 0.
    // After a relation of type 4 to item 20, the next call is given 4 and 20.
    for (qint32 previousType = 0, previous = 0; store.nextRelation(id, previousType, previous, &type, &other);
         previousType = type, previous = other)
      checkRelation(mm, rec.item, *t, type, other, lookup, &out);
    // Symbols are checked for definitions through their diagram, so passing only a symbol's id
    // does not report a missing definition.
    if (rec.item.itemClass != kDiagramClass) continue;
    for (const qint32 symbolId : store.symbolsOf(id)) {
      Item symbol;
      if (!store.read(symbolId, &symbol)) continue;
      bool defined = false;
      // A relation to a definition that no longer exists does not count as having one.
      for (const qint32 definition : store.related(kRelDefinedBy, symbolId)) defined = defined || store.exists(definition);
      checkSymbolDefinition(mm, rec.item, symbol, defined, &out);
    }
  }
  return out;
}

// Returns false with the error when a query fails. All these queries come before the first finding
// is appended, so out is then unchanged.
bool checkEncyclopedia(Encyclopedia& e, QList<ModelFinding>* out, Error* err) {
  ModelStore& store = e.store();
  const Metamodel& mm = e.metamodel();
  // The items with what the checks read of them: their kind, name and diagram.
  QList<ItemRecord> records;
  {
    SqlQuery q = store.connection().query(QStringLiteral("SELECT ddId, Class, Type, Name, DiagramId FROM Entity WHERE WID = ?"),
                                          {store.workspaceId()});
    while (q.next()) {
      ItemRecord rec;
      rec.item.ddId = q.int32(0);
      rec.item.workspaceId = store.workspaceId();
      rec.item.itemClass = q.int32(1);
      rec.item.type = q.int32(2);
      rec.item.name = q.text(3);
      rec.item.diagramId = q.int32(4);
      records << std::move(rec);
    }
    // The loop ends on the last row and on an error alike, so the query must be asked which it
    // was; otherwise a partial read would pass for the whole workspace.
    if (q.failed()) return fail(err, q.error());
  }
  // Maps an item id to its position in records. The list must not be reordered or shortened from
  // here on, since later steps index it through this map.
  QHash<qint32, qsizetype> at;
  at.reserve(records.size());
  for (qsizetype i = 0; i < records.size(); ++i) at.insert(records[i].item.ddId, i);
  // Only the properties the checks read: those of the types in use that are required or name
  // other items, read in one query by name.
  QSet<QString> checked;
  QSet<quint64> typesSeen;
  for (const ItemRecord& rec : std::as_const(records)) {
    // Packs class and type into one number: class 1 with type 5 gives 4294967301. The casts to
    // quint32 keep a negative type from spilling into the class half.
    const quint64 key = (quint64(quint32(rec.item.itemClass)) << 32) | quint32(rec.item.type);
    if (typesSeen.contains(key)) continue;
    typesSeen.insert(key);
    if (const MetaType* t = mm.type(rec.item.itemClass, rec.item.type))
      for (const MetaProperty& p : t->properties)
        if (p.isRequired() || isRelational(p)) checked.insert(p.name);
  }
  if (!checked.isEmpty()) {
    QString marks;
    // The workspace id fills the first placeholder and the names follow, one for each mark. Two
    // names give "?, ?" and three values.
    QList<SqlValue> values{store.workspaceId()};
    for (const QString& name : std::as_const(checked)) {
      marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
      values << name;
    }
    SqlQuery q = store.connection().query(
        QStringLiteral("SELECT ddId, Name, Value FROM Properties WHERE WID = ? AND Name IN (%1)").arg(marks), values);
    while (q.next()) {
      const qsizetype i = at.value(q.int32(0), -1);
      // Rows of items that were not loaded are skipped.
      if (i >= 0) records[i].properties.set(q.text(1), q.text(2));
    }
    if (q.failed()) return fail(err, q.error());
  }
  // Every relation of the workspace at once, each read from both of its items.
  QHash<qint32, QList<std::pair<qint32, qint32>>> relations;  // item -> (type as read from it, other)
  {
    SqlQuery q = store.connection().query(
        QStringLiteral("SELECT RelType, Id1, Id2 FROM Relationship WHERE WID = ?"), {store.workspaceId()});
    while (q.next()) {
      const qint32 type = q.int32(0), id1 = q.int32(1), id2 = q.int32(2);
      // One stored row becomes two entries. Type 4 from item 10 to item 20 is kept as (4, 20)
      // under 10 and as (5, 10) under 20, the form checkRelation expects.
      relations[id1].append({type, id2});
      relations[id2].append({type + 1, id1});
    }
    if (q.failed()) return fail(err, q.error());
  }
  // Looks only among the loaded records, so a relation to an item outside this workspace counts as
  // leading nowhere.
  const auto lookup = [&](qint32 id, Item* item) {
    const qsizetype i = at.value(id, -1);
    if (i < 0) return false;
    *item = records[i].item;
    return true;
  };
  QHash<qint32, QList<qint32>> symbolsOf;  // diagram -> its symbols
  for (const ItemRecord& rec : std::as_const(records))
    if (rec.item.itemClass == kSymbolClass && rec.item.diagramId) symbolsOf[rec.item.diagramId] << rec.item.ddId;
  for (const ItemRecord& rec : std::as_const(records)) {
    const MetaType* t = mm.type(rec.item.itemClass, rec.item.type);
    if (!t) {
      *out << finding(Kind::NoSuchType, mm, rec.item,
                      QStringLiteral("%1: the metamodel has no such type.").arg(described(mm, rec.item)));
      continue;
    }
    checkProperties(e, rec, *t, out);
    for (const auto& [type, other] : relations.value(rec.item.ddId))
      checkRelation(mm, rec.item, *t, type, other, lookup, out);
    if (rec.item.itemClass != kDiagramClass) continue;
    for (const qint32 symbolId : symbolsOf.value(rec.item.ddId)) {
      // The id was collected from records, so the map is sure to hold it.
      const Item& symbol = records[at.value(symbolId)].item;
      bool defined = false;
      // As in checkItems, the definition must exist as well as the relation; here that means being
      // among the loaded items.
      for (const auto& [type, other] : relations.value(symbolId)) defined = defined || (type == kRelDefinedBy && at.contains(other));
      checkSymbolDefinition(mm, rec.item, symbol, defined, out);
    }
  }
  return true;
}

// Carries out the repair that the finding's text offers. Each failure returns before the commit,
// and done is set only after it, so undoRepair acts only on a repair that was stored.
bool applyRepair(Encyclopedia& e, ModelRepair* r, Error* err) {
  ModelStore& store = e.store();
  const Metamodel& mm = e.metamodel();
  const ModelFinding& f = r->finding;
  if (f.repair.isEmpty()) return fail(err, ErrorCode::InvalidValue, QStringLiteral("This finding cannot be mended here."));
  EncyTransaction tx(store.connection());
  if (!tx.ok(err)) return false;
  switch (f.kind) {
    case Kind::RequiredEmpty:
    case Kind::DanglingReference: {
      ItemRecord rec;
      if (!store.read(f.itemId, &rec, err)) return false;
      r->before = rec;
      // The property is looked up again by the item's present type, which may no longer have it.
      const MetaProperty* p = mm.property(rec.item.itemClass, rec.item.type, f.property);
      if (!p) return fail(err, ErrorCode::NoSuchProperty, QStringLiteral("The type has no property \"%1\".").arg(f.property));
      QString value;
      store.propertyValue(rec, p->name, &value);
      QString mended;
      if (f.kind == Kind::RequiredEmpty) {
        mended = p->defaultValue;
      } else {
        QStringList kept;
        // The value is rebuilt from the references that remain: taking B out of A, B, C leaves "A,
        // C". If the same reference occurs twice, both go.
        for (const PropertyReference& ref : propertyReferences(e, *p, value))
          if (ref.reference != f.reference) kept << ref.reference;
        mended = kept.join(QStringLiteral(", "));
      }
      rec.properties.set(p->name, mended);
      if (!store.save(rec, err)) return false;
      break;
    }
    case Kind::MissingTarget: {
      // The relation as stored: an odd type was read from its second item.
      const bool reverse = f.relationType % 2 != 0;
      // Turns the relation back to its stored direction. A finding of type 5 on item 20 leading to
      // item 10 deletes type 4 from 10 to 20.
      const qint32 type = reverse ? f.relationType - 1 : f.relationType;
      const qint32 id1 = reverse ? f.otherId : f.itemId, id2 = reverse ? f.itemId : f.otherId;
      if (!store.deleteRelation(type, id1, id2, err)) return false;
      r->removedRelation[0] = type;
      r->removedRelation[1] = id1;
      r->removedRelation[2] = id2;
      break;
    }
    case Kind::NoDefinition: {
      Item symbol;
      if (!store.read(f.otherId, &symbol, err)) return false;
      const MetaType* st = mm.type(kSymbolClass, symbol.type);
      if (!st || !st->definedByType) return fail(err, ErrorCode::BadType, QStringLiteral("The symbol's type depicts no definition."));
      // A definition of the right type and name is used if there is one; otherwise one is made.
      qint32 id = store.findByName(kDefinitionClass, st->definedByType, symbol.name);
      if (!id) {
        ItemRecord made;
        if (!store.prepareNew(kDefinitionClass, st->definedByType, symbol.name, &made, err) || !store.save(made, err))
          return false;
        id = made.item.ddId;
        // Set only for a definition made here, so that undo does not remove one that was there
        // before.
        r->madeDefinition = id;
      }
      if (!store.addRelation(kRelDefinedBy, symbol.ddId, id, err)) return false;
      r->removedRelation[0] = -kRelDefinedBy;  // added, not removed: undo removes it
      r->removedRelation[1] = symbol.ddId;
      r->removedRelation[2] = id;
      break;
    }
    // Kinds without a case above, such as WrongTarget, end here even if they carry repair text.
    default: return fail(err, ErrorCode::InvalidValue, QStringLiteral("This finding cannot be mended here."));
  }
  if (!tx.commit(err)) return false;
  r->done = true;
  return true;
}

bool undoRepair(Encyclopedia& e, ModelRepair* r, Error* err) {
  // A repair that was not applied, or is already undone, counts as success and changes nothing.
  if (!r->done) return true;
  ModelStore& store = e.store();
  EncyTransaction tx(store.connection());
  if (!tx.ok(err)) return false;
  switch (r->finding.kind) {
    case ModelFinding::Kind::RequiredEmpty:
    case ModelFinding::Kind::DanglingReference: {
      ItemRecord now;
      // The item is read afresh and only the one property is put back, so other changes made since
      // the repair survive.
      if (!store.read(r->finding.itemId, &now, err)) return false;
      // Set again, so that the store writes it (a copied bag counts as unchanged).
      now.properties.set(r->finding.property, r->before.properties.value(r->finding.property));
      if (!store.save(now, err)) return false;
      break;
    }
    case ModelFinding::Kind::MissingTarget:
      // The three values were noted in stored direction, so they go back without another turn.
      if (!store.addRelation(r->removedRelation[0], r->removedRelation[1], r->removedRelation[2], err)) return false;
      break;
    case ModelFinding::Kind::NoDefinition:
      // The sign is turned back to get the real relation type. The relation is deleted before the
      // definition it leads to, and that definition goes only if the repair made it.
      if (!store.deleteRelation(-r->removedRelation[0], r->removedRelation[1], r->removedRelation[2], err)) return false;
      if (r->madeDefinition && !store.removeItem(r->madeDefinition, err)) return false;
      break;
    default: break;
  }
  if (!tx.commit(err)) return false;
  r->done = false;
  // Cleared so that the repair can be applied again. If that run found an existing definition, a
  // leftover id would make the next undo remove the wrong item.
  r->madeDefinition = 0;
  return true;
}

}  // namespace qx::engine

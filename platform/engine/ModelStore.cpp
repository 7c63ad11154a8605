/*
 * Reads and writes the items of a model, with their properties, relations, drawing data and
 * history, as database rows, for the most part within the current workspace. newId() hands out ids
 * from blocks that reserveIds() takes from a counter in the database, and prepareNew() builds a
 * record around one. save(), saveAll() and restore() then lead to writeItemOver(), which stamps
 * the record, raises its version and refuses an update when the stored version is no longer the
 * one that was read. These methods open a transaction and commit it last, while building blocks
 * such as writeItem(), removeItem() and the writers of drawing data rely on the caller for one.
 * Failures come back through err, together with a false, zero or empty result.
 */
#include "platform/engine/ModelStore.h"

#include "platform/engine/EncyTransaction.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineClock.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/Metamodel.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace qx::engine {
namespace {

// itemFromRow() reads these by position, from 0 for ddId to 16 for ZOrder. readDiagramSymbols()
// splits the text at each comma and blank to put an alias before the names, and counts on their
// number, so order, separators and readers have to change together.
const QString kItemColumns = QStringLiteral(
    "ddId, WID, Class, Type, Name, GUID, AuditId, UpdateDate, UpdateTime, Version, LockedBy, FrozenBy, CheckedOutBy, "
    "DiagramId, ParentSymbol, ChildDiagram, ZOrder");

Item itemFromRow(const SqlQuery& q) {
  Item i;
  i.ddId = q.int32(0);
  i.workspaceId = q.int32(1);
  i.itemClass = q.int32(2);
  i.type = q.int32(3);
  i.name = q.text(4);
  i.guid = q.text(5);
  i.auditId = q.text(6);
  i.updateDate = q.text(7);
  i.updateTime = q.text(8);
  i.version = q.int32(9);
  i.lockedBy = q.text(10);
  i.frozenBy = q.text(11);
  i.checkedOutBy = q.text(12);
  // An unset link is NULL in the table and 0 in an Item; idOrNull() makes the way back when
  // writing.
  i.diagramId = q.isNull(13) ? 0 : q.int32(13);
  i.parentSymbol = q.isNull(14) ? 0 : q.int32(14);
  i.childDiagram = q.isNull(15) ? 0 : q.int32(15);
  i.zOrder = q.isNull(16) ? 0 : q.int32(16);
  return i;
}

// The columns a listing shows, for long reads that leave the rest out.
const QString kListingColumns = QStringLiteral("ddId, Class, Type, Name, AuditId, UpdateDate");

// The positions differ from itemFromRow(), as the workspace is not selected but passed in.
// Version, GUID, locks and links keep the defaults of Item, so the result must not be taken for a
// complete item, for instance in a save.
Item listingFromRow(const SqlQuery& q, qint32 workspaceId) {
  Item i;
  i.ddId = q.int32(0);
  i.workspaceId = workspaceId;
  i.itemClass = q.int32(1);
  i.type = q.int32(2);
  i.name = q.text(3);
  i.auditId = q.text(4);
  i.updateDate = q.text(5);
  return i;
}

SqlValue idOrNull(qint32 id) { return id ? SqlValue(id) : SqlValue(); }

// Symbols may be unnamed, so messages then call the item by its number, as in: item 42.
QString describe(const Item& item) {
  return item.name.isEmpty() ? QStringLiteral("item %1").arg(item.ddId) : QStringLiteral("\"%1\"").arg(item.name);
}

// A name pattern ("*" = any run) as a LIKE pattern over folded names; '\' escapes.
QString likePattern(const QString& pattern) {
  // The pattern is folded because it is compared with NameKey, which holds folded names. "Net*_1"
  // becomes "net%\_1": the star matches any run, while the escaped underscore matches only itself.
  QString out;
  for (QChar c : foldName(pattern)) {
    if (c == QLatin1Char('*')) out += QLatin1Char('%');
    else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) out += QLatin1Char('\\') + QString(c);
    else out += c;
  }
  return out;
}

// The properties of an item as a history memo: "[[[name]]]" CR LF value CR LF per property.
QString memoOf(const PropertyBag& properties) {
  // propertiesOfMemo() reads this format back, so a change to the brackets or line breaks has to
  // be made in both.
  QString memo;
  for (const PropertyBag::Entry& e : properties.entries())
    memo += QStringLiteral("[[[") + e.name + QStringLiteral("]]]\r\n") + e.value + QStringLiteral("\r\n");
  return memo;
}

// These are columns of the item's own row and not rows of Properties. propertiesOfMemo() leaves
// them out for that reason.
const char* const kCommonItemProperties[] = {"Name", "Update Date", "Update Time", "Frozen by", "Checked out by"};

// "?, ?, ..." for n values bound as a list.
QString marks(qsizetype n) {
  // marks(3) gives "?, ?, ?". Callers must bind exactly as many values, in the same order.
  QString out;
  out.reserve(n * 3);
  for (qsizetype k = 0; k < n; ++k) out += k ? QStringLiteral(", ?") : QStringLiteral("?");
  return out;
}

// Values bound in one list of a batch's reads.
constexpr qsizetype kBatchRun = 200;

// A name as the unique name index of its class and type has it.
QString nameSlot(qint32 itemClass, qint32 type, const QString& nameKey) {
  // Class 3, type 5 and the key order give "3/5/order". The numbers come first and hold no slash,
  // so a slash in a name cannot make two slots alike.
  return QString::number(itemClass) + QLatin1Char('/') + QString::number(type) + QLatin1Char('/') + nameKey;
}

// Whether a stored row has the item's name in the unique name index already.
bool holdsName(const Item& row, const Item& item) {
  // Class and type belong to the slot, so a changed type means a new slot even under the same
  // name. A change that folding evens out keeps the slot. Comparing the plain names first spares
  // the folding in the common case.
  return row.itemClass == item.itemClass && row.type == item.type &&
         (row.name == item.name || foldName(row.name) == foldName(item.name));
}

// Ids are reserved in blocks that grow while they are used up quickly (batches).
constexpr qint32 kIdBlock = 64;
// Reached after eight doublings from 64. It bounds how many ids stay unused when a store goes away
// in the middle of a block.
constexpr qint32 kMaxIdBlock = 16384;

}  // namespace

// The store keeps only a reference, so the encyclopedia must outlive it.
ModelStore::ModelStore(Encyclopedia& encyclopedia) : ency_(encyclopedia) {}

EncyConnection& ModelStore::connection() { return ency_.connection(); }
const Metamodel& ModelStore::metamodel() const { return ency_.metamodel(); }
// Asked anew on each call and not remembered, so after a switch of workspace the same id is looked
// up in the new one.
qint32 ModelStore::workspaceId() const { return ency_.currentWorkspace(); }

// Called by the changing methods before they open a transaction, so that a refusal leaves none to
// undo.
bool ModelStore::checkWritable(Error* err) const {
  if (ency_.isReadOnly()) return fail(err, ErrorCode::ReadOnly, QStringLiteral("The encyclopedia is open read-only."));
  if (!ency_.isWorkspaceWritable())
    return fail(err, ErrorCode::ReadOnly, QStringLiteral("Workspace %1 is read-only.").arg(workspaceId()));
  return true;
}

// ---- reading --------------------------------------------------------------------------------

bool ModelStore::read(qint32 ddId, Item* item, Error* err) {
  // The workspace is part of the condition: an item that exists only in another workspace is
  // reported as missing.
  SqlQuery q = connection().query(QStringLiteral("SELECT ") + kItemColumns + QStringLiteral(" FROM Entity WHERE ddId = ? AND WID = ?"),
                                  {ddId, workspaceId()});
  if (q.next()) {
    // The target may be null when only the existence of the item is of interest, as for exists().
    if (item) *item = itemFromRow(q);
    return true;
  }
  // next() returns false both at the end and on an error. The error has to be ruled out first,
  // because callers such as restore() act on NoSuchItem as a fact.
  if (q.failed()) return fail(err, q.error());
  return fail(err, ErrorCode::NoSuchItem, QStringLiteral("There is no item %1 in workspace %2.").arg(ddId).arg(workspaceId()));
}

bool ModelStore::read(qint32 ddId, ItemRecord* record, Error* err) {
  ItemRecord r;
  // Both parts are read into a local record, so the caller's record is unchanged when either read
  // fails.
  if (!read(ddId, &r.item, err) || !readProperties(ddId, &r.properties, err)) return false;
  *record = std::move(r);
  return true;
}

bool ModelStore::readProperties(qint32 ddId, PropertyBag* properties, Error* err) {
  PropertyBag bag;
  // Name settles the order between equal Seq values, so the properties come in the same order at
  // each read.
  SqlQuery q = connection().query(QStringLiteral("SELECT Name, Value, Seq FROM Properties WHERE ddId = ? AND WID = ? ORDER BY Seq, Name"),
                                  {ddId, workspaceId()});
  while (q.next()) bag.load(q.text(0), q.text(1), q.int32(2));
  if (q.failed()) return fail(err, q.error());
  *properties = std::move(bag);
  return true;
}

// The cast picks the overload for Item, which a bare nullptr would leave ambiguous. A failed query
// also gives false, since no error is passed on.
bool ModelStore::exists(qint32 ddId) { return read(ddId, static_cast<Item*>(nullptr), nullptr); }

namespace {
// The WHERE clause of a filter (from constant fragments) and its parameters.
void filterClause(const ItemFilter& f, qint32 wid, QString* where, QList<SqlValue>* values, const QString& table = {}) {
  // Starts the clause and the values afresh, so variables used before can be passed again. Each
  // fragment is appended together with its value, because the marks are matched by position;
  // callers may add conditions only at the end. The table is an alias for joins: "e" gives "e.WID
  // = ?".
  const QString t = table.isEmpty() ? QString() : table + QLatin1Char('.');
  *where = t + QStringLiteral("WID = ?");
  *values = {wid};
  if (f.itemClass) {
    // The class goes in as a number of the text (an int, never outside text): a bound class
    // would make SQLite plan the statement again for every use, because the partial indexes
    // depend on it.
    *where += QStringLiteral(" AND ") + t + QStringLiteral("Class = ") + QString::number(f.itemClass);
  }
  if (f.type) {
    *where += QStringLiteral(" AND ") + t + QStringLiteral("Type = ?");
    *values << f.type;
  }
  if (f.diagramId) {
    *where += QStringLiteral(" AND ") + t + QStringLiteral("DiagramId = ?");
    *values << f.diagramId;
  }
  if (!f.name.isEmpty()) {
    // Only a star makes the name a pattern; percent signs and underscores in a plain name are
    // compared as they are. Both ways use the folded name.
    if (f.name.contains(QLatin1Char('*'))) {
      *where += QStringLiteral(" AND ") + t + QStringLiteral("NameKey LIKE ? ESCAPE '\\'");
      *values << likePattern(f.name);
    } else {
      *where += QStringLiteral(" AND ") + t + QStringLiteral("NameKey = ?");
      *values << foldName(f.name);
    }
  }
}
}  // namespace

// Steps through the items by id: start with 0, then pass the id returned last, until 0 comes back.
// As the place is kept as an id and not as a count, items deleted between two calls cause no skip
// or repeat. An error also gives 0, so err tells the two apart.
qint32 ModelStore::findNext(const ItemFilter& filter, qint32 previousId, Error* err) {
  QString where;
  QList<SqlValue> values;
  filterClause(filter, workspaceId(), &where, &values);
  // Goes in last, because its mark stands behind those of the filter.
  values << previousId;
  SqlQuery q = connection().query(QStringLiteral("SELECT ddId FROM Entity WHERE ") + where +
                                      QStringLiteral(" AND ddId > ? ORDER BY ddId LIMIT 1"),
                                  values);
  if (q.next()) return q.int32(0);
  if (q.failed()) fail(err, q.error());
  return 0;
}

// Reads one page of items in name order, starting behind the key and id of the last item of the
// page before.
bool ModelStore::namePage(qint32 itemClass, qint32 type, const QString& afterKey, qint32 afterId, qint32 limit,
                          QList<NamedItem>* items, Error* err) {
  QString where;
  QList<SqlValue> values;
  filterClause(ItemFilter{itemClass, type, {}, 0}, workspaceId(), &where, &values);
  // Symbols may share a name, so a key alone does not mark a place among them and the id has to
  // settle ties. COALESCE covers a first call with a null key: a comparison with NULL would select
  // no row at all.
  if (itemClass != 2) {
    // Diagrams and definitions are unique by folded name: the name index gives the page in
    // order (its condition Class <> 2 is spelled out so that the planner takes it).
    where += QStringLiteral(" AND Class <> 2 AND NameKey > COALESCE(?, '') ORDER BY NameKey LIMIT ?");
    // A negative LIMIT means no limit to SQLite, so it is raised to 0 first.
    values << afterKey << qMax(0, limit);
  } else {
    where += QStringLiteral(" AND (NameKey > COALESCE(?, '') OR (NameKey = COALESCE(?, '') AND ddId > ?)) "
                            "ORDER BY NameKey, ddId LIMIT ?");
    // The key is bound twice, for the names beyond it and for the tie. With two symbols keyed "a"
    // and the ids 4 and 9, a page that ends with 4 is followed by one that starts with 9.
    values << afterKey << afterKey << afterId << qMax(0, limit);
  }
  items->clear();
  items->reserve(qMax(0, limit));
  {
    SqlQuery q = connection().query(QStringLiteral("SELECT ddId, Name FROM Entity WHERE ") + where, values);
    while (q.next()) items->append(NamedItem{q.int32(0), q.text(1), {}});
    if (q.failed()) return fail(err, q.error());
  }
  // An empty page ends the paging and has no last item whose key could be read.
  if (items->isEmpty()) return true;
  // Only the last item's key is read (the others' stay empty): it is where the next page
  // starts, and a key per item costs as much again as the page.
  SqlQuery k = connection().query(QStringLiteral("SELECT NameKey FROM Entity WHERE ddId = ? AND WID = ?"),
                                  {items->last().ddId, workspaceId()});
  if (k.next()) items->last().key = k.text(0);
  if (k.failed()) return fail(err, k.error());
  return true;
}

// A failure part of the way returns the ids read until then, so an incomplete list can only be
// told by err.
QList<qint32> ModelStore::find(const ItemFilter& filter, Error* err) {
  QString where;
  QList<SqlValue> values;
  filterClause(filter, workspaceId(), &where, &values);
  QList<qint32> ids;
  SqlQuery q = connection().query(QStringLiteral("SELECT ddId FROM Entity WHERE ") + where + QStringLiteral(" ORDER BY ddId"), values);
  while (q.next()) ids << q.int32(0);
  if (q.failed()) fail(err, q.error());
  return ids;
}

// Takes two statements however many items match, one for the items and one for all their
// properties, instead of one property query per item.
bool ModelStore::readAll(const ItemFilter& filter, QList<ItemRecord>* records, Error* err) {
  QString where;
  QList<SqlValue> values;
  filterClause(filter, workspaceId(), &where, &values);
  QList<ItemRecord> out;
  // Leads from an id to its position in the list, so that the property rows of the second
  // statement find their item.
  QHash<qint32, qsizetype> at;
  {
    SqlQuery q = connection().query(QStringLiteral("SELECT ") + kItemColumns + QStringLiteral(" FROM Entity WHERE ") + where +
                                        QStringLiteral(" ORDER BY ddId"),
                                    values);
    while (q.next()) {
      ItemRecord r;
      r.item = itemFromRow(q);
      at.insert(r.item.ddId, out.size());
      out << std::move(r);
    }
    if (q.failed()) return fail(err, q.error());
  }
  // Built again with an alias, because the second statement joins two tables that both have a WID
  // column and the bare name would be ambiguous.
  filterClause(filter, workspaceId(), &where, &values, QStringLiteral("e"));
  SqlQuery q = connection().query(QStringLiteral("SELECT p.ddId, p.Name, p.Value, p.Seq FROM Properties p JOIN Entity e "
                                                 "ON e.ddId = p.ddId AND e.WID = p.WID WHERE ") +
                                      where + QStringLiteral(" ORDER BY p.ddId, p.Seq, p.Name"),
                                  values);
  while (q.next()) {
    const auto it = at.constFind(q.int32(0));
    // A property whose item the first statement did not return is passed over. The rows come in
    // Seq order, so each bag is filled in its own order.
    if (it != at.cend()) out[*it].properties.load(q.text(1), q.text(2), q.int32(3));
  }
  if (q.failed()) return fail(err, q.error());
  *records = std::move(out);
  return true;
}

bool ModelStore::readItems(const ItemFilter& filter, QList<Item>* items, Error* err) {
  QList<Item> out;
  // Collects into a local list through visitItems(), so that the caller's list changes only when
  // the whole read has succeeded.
  if (!visitItems(filter, ItemColumns::All, [&out](const Item& item) {
        out << item;
        return true;
      }, err))
    return false;
  *items = std::move(out);
  return true;
}

// Hands over the items one at a time without gathering them, so a long listing needs little
// memory. With the listing columns the item is only partly filled, as listingFromRow() describes.
bool ModelStore::visitItems(const ItemFilter& filter, ItemColumns columns, const std::function<bool(const Item&)>& visit,
                            Error* err) {
  QString where;
  QList<SqlValue> values;
  const qint32 wid = workspaceId();
  filterClause(filter, wid, &where, &values);
  const bool all = columns == ItemColumns::All;
  SqlQuery q = connection().query(QStringLiteral("SELECT ") + (all ? kItemColumns : kListingColumns) +
                                      QStringLiteral(" FROM Entity WHERE ") + where + QStringLiteral(" ORDER BY ddId"),
                                  values);
  // A false from the visitor ends the walk early and still counts as success, since the caller
  // asked for it.
  while (q.next())
    if (!visit(all ? itemFromRow(q) : listingFromRow(q, wid))) return true;
  if (q.failed()) return fail(err, q.error());
  return true;
}

qint32 ModelStore::findByName(qint32 itemClass, qint32 type, const QString& name, Error* err) {
  // Names of symbols need not be unique, so there is no single holder to return.
  if (itemClass == kSymbolClass) return 0;
  // The class is a number of the text, and the unique name index's own condition (Class <> 2,
  // symbols left out) is spelled out: SQLite takes a partial index only for a query that
  // states its condition, and would otherwise walk every item of the type through
  // Entity_Type, which makes an import of n items take n * n steps.
  SqlQuery q = connection().query(
      QStringLiteral("SELECT ddId FROM Entity WHERE WID = ? AND Class = %1 AND Class <> 2 AND Type = ? AND NameKey = ?")
          .arg(itemClass),
      {workspaceId(), type, foldName(name)});
  if (q.next()) return q.int32(0);
  // 0 stands for a free name as well as for a failed query. A caller that must tell them apart
  // passes an Error and looks at it, as checkName() does.
  if (q.failed()) fail(err, q.error());
  return 0;
}

bool ModelStore::isItemProperty(const QString& name) {
  for (const char* p : kCommonItemProperties)
    if (name.compare(QLatin1String(p), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Pads the id with zeros to eight digits: 42 gives "00000042.DGX". The width is a minimum, so a
// longer id is kept whole.
QString ModelStore::dgxFileName(qint32 ddId) { return QStringLiteral("%1.DGX").arg(ddId, 8, 10, QLatin1Char('0')); }

// Looks at the item's own columns first, then the drawing file name of a diagram, the stored
// properties and last the metamodel. A property the type has but the item does not store is an
// empty value and a success; only a name unknown to all of them is an error.
bool ModelStore::propertyValue(const ItemRecord& record, const QString& name, QString* value, Error* err) const {
  const Item& i = record.item;
  const QString key = foldName(name);
  QString v;
  if (key == QLatin1String("name")) v = i.name;
  else if (key == QLatin1String("update date")) v = i.updateDate;
  else if (key == QLatin1String("update time")) v = i.updateTime;
  else if (key == QLatin1String("frozen by")) v = i.frozenBy;
  else if (key == QLatin1String("checked out by")) v = i.checkedOutBy;
  else if (i.itemClass == kDiagramClass && key == foldName(QLatin1String(kDgxFileNameProperty))) v = dgxFileName(i.ddId);
  else if (record.properties.contains(name)) v = record.properties.value(name);
  else if (metamodel().property(i.itemClass, i.type, name)) v = QString();
  else return fail(err, ErrorCode::NoSuchProperty, QStringLiteral("%1 has no property \"%2\".").arg(describe(i), name));
  // Callers get an empty string and never a null one. The target may be null when only the
  // existence of the property is asked for.
  if (value) *value = v.isNull() ? QString(QLatin1String("")) : v;
  return true;
}

// ---- ids ------------------------------------------------------------------------------------

bool ModelStore::reserveIds(Error* err) {
  EncyConnection& c = connection();
  // Asked before the transaction below is opened, so that it tells about a bracket of the caller
  // only.
  const bool inBracket = c.transactionDepth() > 0;
  EncyTransaction tx(c);
  if (!tx.ok(err)) return false;
  // The suffix of the dialect is there to hold the counter row until the commit, where the
  // database has such a clause, so that two sessions do not read the same start.
  const QVariant next = c.value(QStringLiteral("SELECT Value FROM QXProperties WHERE Name = 'NextDdId'") + c.dialect().forUpdate(), {}, err);
  if (!next.isValid()) return false;
  bool ok = false;
  const qint64 first = next.toString().toLongLong(&ok);
  // Ids start at 1, since 0 means no item throughout the store.
  if (!ok || first < 1) return fail(err, ErrorCode::Database, QStringLiteral("The encyclopedia's id counter is damaged."));
  const QDateTime at = QDateTime::currentDateTimeUtc();
  // A reservation less than two seconds after the last one doubles the block, from 64 to 128, 256
  // and so on up to 16384, so that an import seldom has to come here. At a slower pace the size
  // falls back to 64.
  const qint32 block = lastReservation_.isValid() && lastReservation_.secsTo(at) < 2 ? std::min(blockSize_ * 2, kMaxIdBlock) : kIdBlock;
  // The sum is made in 64 bits, so it cannot wrap before it is compared with the largest 32-bit
  // id.
  if (first + block > qint64(INT32_MAX)) return fail(err, ErrorCode::InvalidValue, QStringLiteral("No item id is left."));
  // With the counter at 1000 and a block of 64, the counter moves to 1064 and the ids 1000 to 1063
  // belong to this store.
  if (!c.exec(QStringLiteral("UPDATE QXProperties SET Value = ? WHERE Name = 'NextDdId'"), {QString::number(first + block)}, err))
    return false;
  if (!tx.commit(err)) return false;
  // The members change only after the commit, so they never name ids that the database has not
  // granted. endId_ is one past the last id of the block.
  nextId_ = qint32(first);
  endId_ = qint32(first + block);
  blockSize_ = block;
  lastReservation_ = at;
  // Inside a caller's bracket the commit above is not final, and a rollback of the bracket sets
  // the counter back too. These two values let newId() notice that.
  reservedInBracket_ = inBracket;
  reservedAtRollbacks_ = c.rollbackCount();
  return true;
}

// Returns the next id of the reserved block, or 0 with err set when none can be had.
qint32 ModelStore::newId(Error* err) {
  if (!checkWritable(err)) return 0;
  // Ids reserved inside a bracket that has since been rolled back may be reserved again by
  // someone else: such a block is dropped.
  const bool stale = reservedInBracket_ && connection().rollbackCount() != reservedAtRollbacks_;
  if (nextId_ == 0 || nextId_ >= endId_ || stale) {
    if (!reserveIds(err)) {
      // Emptied so that the next call tries to reserve again and does not go on with the rest of a
      // dropped block.
      nextId_ = endId_ = 0;
      return 0;
    }
  }
  return nextId_++;
}

// ---- writing --------------------------------------------------------------------------------

bool ModelStore::checkName(qint32 itemClass, qint32 type, const QString& name, qint32 ignoreId, Error* err,
                           const qint32* holder) {
  // The length is checked for symbols too, before their looser rules on empty and shared names
  // apply. The message quotes only the first 40 characters.
  if (name.size() > kMaxItemNameLength)
    return fail(err, ErrorCode::NameTooLong,
                QStringLiteral("The name \"%1\" is longer than %2 characters.").arg(name.left(40) + QStringLiteral("...")).arg(kMaxItemNameLength));
  if (itemClass == kSymbolClass) {
    // Symbols share names; they may be unnamed unless their type requires a name.
    const MetaType* t = metamodel().type(itemClass, type);
    if (t && t->nameRequired && name.trimmed().isEmpty())
      return fail(err, ErrorCode::EmptyName, QStringLiteral("A %1 needs a name.").arg(t->name));
    return true;
  }
  if (name.trimmed().isEmpty()) return fail(err, ErrorCode::EmptyName, QStringLiteral("A diagram or definition needs a name."));
  Error e;
  // saveAll() has looked the names up in batches and passes the id it found, 0 for a free name;
  // otherwise the database is asked here.
  const qint32 other = holder ? *holder : findByName(itemClass, type, name, &e);
  // A failed lookup also returns 0, so the error must be tested before 0 is taken to mean a free
  // name.
  if (e.code != ErrorCode::None) return fail(err, e);
  // An item may keep the name it holds itself, hence ignoreId. For a new item it is 0, so that
  // each holder found counts as a duplicate.
  if (other && other != ignoreId) {
    const MetaType* t = metamodel().type(itemClass, type);
    return fail(err, ErrorCode::Duplicate,
                QStringLiteral("A %1 named \"%2\" exists already.").arg(t ? t->name : QStringLiteral("item"), name));
  }
  return true;
}

// Builds a new record in memory; apart from the reservation of ids, nothing reaches the database
// until it is saved. Another session can take the name in between, in which case the unique index
// refuses the row in writeItemOver().
bool ModelStore::prepareNew(qint32 itemClass, qint32 type, const QString& name, ItemRecord* record, Error* err) {
  if (!checkWritable(err)) return false;
  const MetaType* t = metamodel().type(itemClass, type);
  if (!t)
    return fail(err, ErrorCode::BadType, QStringLiteral("The metamodel has no type %1 in class %2.").arg(type).arg(itemClass));
  if (!checkName(itemClass, type, name, 0, err)) return false;
  // Taken after the checks, so that a refused type or name uses up no id.
  const qint32 id = newId(err);
  if (!id) return false;
  ItemRecord r;
  r.item.ddId = id;
  r.item.workspaceId = workspaceId();
  r.item.itemClass = itemClass;
  r.item.type = type;
  r.item.name = name;
  r.item.guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
  // Defaults become ordinary properties of the record and are stored with its first save, so a
  // default changed later in the metamodel does not alter existing items.
  for (const MetaProperty& p : t->properties)
    if (p.hasDefault()) r.properties.set(p.name, p.defaultValue);
  *record = std::move(r);
  return true;
}

bool ModelStore::checkValue(const MetaProperty& p, const QString& value, Error* err) const {
  auto refuse = [&](const QString& why) { return fail(err, ErrorCode::InvalidValue, why); };
  // The length is measured on the value as given, blanks included, while the tests below look at
  // the trimmed text. An editLength of 0 or less sets no limit.
  if (p.editLength > 0 && value.size() > p.editLength)
    return refuse(QStringLiteral("The value of \"%1\" is longer than %2 characters.").arg(p.name).arg(p.editLength));
  const QString v = value.trimmed();
  // An empty value passes for numbers and lists as well, so that a property can be cleared.
  if (v.isEmpty()) return true;
  if (p.editType == kEditNumeric || p.editType == kEditFloat) {
    bool ok = false;
    // The C locale makes the result the same on each machine, and a decimal comma is accepted:
    // "3,5" and "3.5" both pass. "1,234.5" turns into "1.234.5" and is refused. Only the check
    // uses this text; the value itself is left as it was typed.
    QLocale::c().toDouble(QString(v).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    if (!ok) return refuse(QStringLiteral("\"%1\" is not a number (property \"%2\").").arg(v.left(40), p.name));
  }
  const MetaValueList* list = p.valueList.isEmpty() ? nullptr : metamodel().valueList(p.valueList);
  // The list binds only when one of the two marks says so; without them its items are mere
  // suggestions. A list name that the metamodel does not know restricts nothing.
  if (list && ((p.editFlags & kEditFlagListOnly) || (p.metaFlags & 1))) {
    const bool listed = std::any_of(list->items.cbegin(), list->items.cend(),
                                    [&](const MetaValueItem& item) { return item.text.compare(v, Qt::CaseInsensitive) == 0; });
    if (!listed) return refuse(QStringLiteral("\"%1\" is not one of the choices of \"%2\".").arg(v.left(40), p.name));
  }
  return true;
}

// The part of checkName() that needs no database. checkRecord() applies it to each write, also to
// those that did not go through save().
bool ModelStore::checkNameShape(qint32 itemClass, qint32 type, const QString& name, Error* err) const {
  if (name.size() > kMaxItemNameLength)
    return fail(err, ErrorCode::NameTooLong, QStringLiteral("A name has at most %1 characters.").arg(kMaxItemNameLength));
  const MetaType* t = metamodel().type(itemClass, type);
  if (name.trimmed().isEmpty() && (itemClass != kSymbolClass || (t && t->nameRequired)))
    return fail(err, ErrorCode::EmptyName, QStringLiteral("A %1 needs a name.").arg(t ? t->name : QStringLiteral("item")));
  return true;
}

// The name and the changed values of a record as its type requires them.
bool ModelStore::checkRecord(const ItemRecord& record, Error* err) {
  const Item& i = record.item;
  const MetaType* t = metamodel().type(i.itemClass, i.type);
  if (!t) return true;  // the callers report a type the metamodel does not have
  Error nameErr;
  if (!checkNameShape(i.itemClass, i.type, i.name, &nameErr)) {
    // A symbol stored without a name before its type required one may still be saved (moved,
    // restyled) as it is: only taking a name away is refused.
    Item stored;
    // The read stands last in the chain, so the database is asked only in the rare case of an
    // existing symbol without a name.
    const bool legacy = nameErr.code == ErrorCode::EmptyName && i.itemClass == kSymbolClass && !i.isNew() &&
                        read(i.ddId, &stored, nullptr) && stored.name.trimmed().isEmpty();
    if (!legacy) return fail(err, nameErr);
  }
  for (const PropertyBag::Entry& e : record.properties.entries()) {
    // A new item has all its values checked, an existing one only the changed ones. Old values
    // that no longer suit the metamodel thus do not block a save that leaves them alone.
    if (!i.isNew() && !e.changed) continue;
    // A property that the metamodel does not know for this type is passed without a check.
    if (const MetaProperty* p = metamodel().property(i.itemClass, i.type, e.name); p && !checkValue(*p, e.value, err))
      return false;
  }
  return true;
}

// Refuses changes to an item that another session has locked, that is frozen, or that
// another user checked out, as the database has it now.
bool ModelStore::checkNotHeldByOthers(const Item& item, Error* err, std::optional<Item>* stored) {
  Item now;
  Error e;
  // An item that is gone passes here, because the write that follows reports it in better words.
  // Other read errors are returned.
  if (!read(item.ddId, &now, &e)) return e.code == ErrorCode::NoSuchItem ? true : fail(err, e);
  // Handing the row back spares writeItemOver() a second read and lets it leave unchanged columns
  // alone.
  if (stored) *stored = now;
  return checkNotHeld(now, err);
}

bool ModelStore::checkNotHeld(const Item& now, Error* err) const {
  // A lock counts only while its session is alive, so one left behind by a session that ended does
  // not block the item.
  if (!now.lockedBy.isEmpty() && now.lockedBy != ency_.sessionId() && ency_.isSessionAlive(now.lockedBy))
    return fail(err, ErrorCode::Locked,
                QStringLiteral("%1 is locked by %2.").arg(describe(now), ency_.sessionUser(now.lockedBy)));
  // Freezing binds everyone, including the user who did it, whereas a check-out below binds only
  // the others.
  if (!now.frozenBy.isEmpty())
    return fail(err, ErrorCode::ReadOnly, QStringLiteral("%1 is frozen by %2.").arg(describe(now), now.frozenBy));
  if (!now.checkedOutBy.isEmpty() && now.checkedOutBy.compare(ency_.userName(), Qt::CaseInsensitive) != 0)
    return fail(err, ErrorCode::Locked, QStringLiteral("%1 is checked out by %2.").arg(describe(now), now.checkedOutBy));
  return true;
}

// Saves one record in a transaction of its own. The state of the row is checked inside that
// transaction, against what the database has now and not against what the record remembers.
bool ModelStore::save(ItemRecord& record, Error* err) {
  if (!checkWritable(err)) return false;
  if (!metamodel().type(record.item.itemClass, record.item.type))
    return fail(err, ErrorCode::BadType,
                QStringLiteral("The metamodel has no type %1 in class %2.").arg(record.item.type).arg(record.item.itemClass));
  EncyTransaction tx(connection());
  if (!tx.ok(err)) return false;
  std::optional<Item> stored;
  // A new item has no row that others could hold. Its name is left to the unique index, which
  // writeItemOver() turns into a readable message.
  if (!record.item.isNew()) {
    if (!checkNotHeldByOthers(record.item, err, &stored)) return false;
    if (!checkName(record.item.itemClass, record.item.type, record.item.name, record.item.ddId, err)) return false;
  }
  if (!passFaultPoint("ModelStore.save", err)) return false;
  // writeItemOver() puts the new version, stamp and GUID into the record. If the commit then
  // failed, the record would claim a version the database does not have, and a later save would be
  // refused as changed.
  const Item before = record.item;
  if (!writeItemOver(record, true, stored ? &*stored : nullptr, err) || !tx.commit(err)) {
    record.item = before;  // the record stays as it was, unsaved
    return false;
  }
  return true;
}

// Writes the whole list or none of it, with the checks of save(), but reads the rows and names it
// needs in batches beforehand.
bool ModelStore::saveAll(QList<ItemRecord>& records, Error* err) {
  if (!checkWritable(err)) return false;
  EncyTransaction tx(connection());
  if (!tx.ok(err)) return false;
  QHash<qint32, Item> stored;
  QHash<QString, qint32> holders;
  // Fills stored with the present rows by id, and holders with the id that has each name about to
  // be taken, 0 for a free one. Both are then kept up to date by hand while the loop writes.
  if (!readBatchState(records, &stored, &holders, err)) return false;
  // The items as written; the records take them only when the whole change is committed.
  QList<Item> written(records.size());
  for (qsizetype k = 0; k < records.size(); ++k) {
    ItemRecord& record = records[k];
    const Item& i = record.item;
    if (!metamodel().type(i.itemClass, i.type))
      return fail(err, ErrorCode::BadType, QStringLiteral("The metamodel has no type %1 in class %2.").arg(i.type).arg(i.itemClass));
    // For a new item, and for one whose row is gone, the pointer to the row stays null; the write
    // below then has no stored state to compare with.
    const auto found = i.isNew() ? stored.end() : stored.find(i.ddId);
    Item* row = found == stored.end() ? nullptr : &*found;
    if (!i.isNew()) {
      // As save() checks them, against the rows read above (an item gone meanwhile is
      // reported by the write).
      if (row && !checkNotHeld(*row, err)) return false;
      // An item that already has the name is its own holder. Otherwise the answer comes from the
      // names looked up beforehand.
      const qint32 holder = row && holdsName(*row, i) ? i.ddId : holders.value(nameSlot(i.itemClass, i.type, foldName(i.name)));
      if (!checkName(i.itemClass, i.type, i.name, i.ddId, err, &holder)) return false;
    }
    // The result goes into written[k], so the record and its marks of changed properties stay
    // untouched until the commit.
    if (!passFaultPoint("ModelStore.save", err) || !writeItemOver(record, true, row, err, &written[k])) return false;
    // The names looked up for the records after this one follow this write.
    const Item& w = written[k];
    // Needed when names move within one batch. If the first record gives up A and the second takes
    // it, the slot of A is set to 0 here after the first write, and the check of the second finds
    // it free. Only slots that were looked up are in the map, and no others are asked for.
    if (!holders.isEmpty() && w.itemClass != kSymbolClass && !(row && holdsName(*row, w))) {
      if (row) {
        const auto h = holders.find(nameSlot(row->itemClass, row->type, foldName(row->name)));
        // The slot is freed only if it still names this item; another record may have been entered
        // there.
        if (h != holders.end() && *h == w.ddId) *h = 0;
      }
      const auto h = holders.find(nameSlot(w.itemClass, w.type, foldName(w.name)));
      if (h != holders.end()) *h = w.ddId;
    }
    // Comes last, because the lines above need the old name. It lets a later record with the same
    // id be compared with what has just been written.
    if (row) {
      row->type = w.type;
      row->name = w.name;
      row->guid = w.guid;
      row->version = w.version;
      row->diagramId = w.diagramId;
      row->parentSymbol = w.parentSymbol;
      row->childDiagram = w.childDiagram;
      row->zOrder = w.zOrder;
    }
  }
  if (!tx.commit(err)) return false;
  // Only after the commit do the records take their new versions and lose the marks of change.
  // After an earlier return they are as they were and can be saved again.
  for (qsizetype k = 0; k < records.size(); ++k) {
    records[k].item = std::move(written[k]);
    records[k].properties.markClean();
  }
  return true;
}

// Collects in a few statements what save() reads item by item: the stored rows of the existing
// items, then the holders of the names that change.
bool ModelStore::readBatchState(const QList<ItemRecord>& records, QHash<qint32, Item>* stored, QHash<QString, qint32>* holders,
                                Error* err) {
  const qint32 wid = workspaceId();
  QList<qint32> ids;
  ids.reserve(records.size());
  for (const ItemRecord& r : records)
    if (!r.item.isNew()) ids << r.item.ddId;
  stored->reserve(ids.size());
  // Runs of 200 keep the number of bound values in one statement limited: 450 ids are read in runs
  // of 200, 200 and 50.
  for (qsizetype from = 0; from < ids.size(); from += kBatchRun) {
    const qsizetype n = std::min(kBatchRun, ids.size() - from);
    QList<SqlValue> values;
    values.reserve(n + 1);
    // The workspace is bound first, as its mark stands before the list of ids.
    values << wid;
    for (qsizetype k = 0; k < n; ++k) values << ids[from + k];
    // What the checks and the write look at.
    SqlQuery q = connection().query(
        QStringLiteral("SELECT ") + kItemColumns + QStringLiteral(" FROM Entity WHERE WID = ? AND ddId IN (") +
            marks(n) + QLatin1Char(')'),
        values);
    while (q.next()) {
      Item i = itemFromRow(q);
      stored->insert(i.ddId, std::move(i));
    }
    if (q.failed()) return fail(err, q.error());
  }
  // A stored row holds its own name (the name index is unique): only the names that records
  // take anew are looked up.
  QMap<std::pair<qint32, qint32>, QStringList> names;  // (class, type): name keys
  for (const ItemRecord& r : records) {
    const Item& i = r.item;
    // New items are left to the unique index, as in save(), and symbols have no unique names.
    if (i.isNew() || i.itemClass == kSymbolClass) continue;
    const auto row = stored->constFind(i.ddId);
    if (row == stored->cend() || !holdsName(*row, i)) names[{i.itemClass, i.type}] << foldName(i.name);
  }
  // One group per class and type, since the class is part of the statement text and the type is a
  // single value in it.
  for (auto group = names.cbegin(); group != names.cend(); ++group) {
    const auto [itemClass, type] = group.key();
    for (qsizetype from = 0; from < group->size(); from += kBatchRun) {
      const qsizetype n = std::min(kBatchRun, group->size() - from);
      QList<SqlValue> values;
      values.reserve(n + 2);
      values << wid << type;
      for (qsizetype k = 0; k < n; ++k) {
        values << group->at(from + k);
        // Each name asked for gets a slot with 0 first, so that a name the query does not return
        // is known to be free. saveAll() later updates only slots that exist.
        holders->insert(nameSlot(itemClass, type, group->at(from + k)), 0);
      }
      // The unique name index's condition spelled out, as findByName() does.
      SqlQuery q = connection().query(
          QStringLiteral("SELECT ddId, NameKey FROM Entity WHERE WID = ? AND Class = %1 AND Class <> 2 AND Type = ? AND NameKey IN (")
                  .arg(itemClass) +
              marks(n) + QLatin1Char(')'),
          values);
      while (q.next()) holders->insert(nameSlot(itemClass, type, q.text(1)), q.int32(0));
      if (q.failed()) return fail(err, q.error());
    }
  }
  return true;
}

// Returns the date and time texts of a moment, formatting them only when the second changes, so
// the many rows of a batch share the work. The result refers to a member and is overwritten by a
// later call with another time.
const ModelStore::Stamp& ModelStore::stampOf(const QDateTime& when) {
  const qint64 second = when.toSecsSinceEpoch();
  const int offset = when.offsetFromUtc();
  // The offset is compared as well, because the same second reads differently after a change of
  // the local time offset.
  if (second != stamp_.second || offset != stamp_.offset) {
    stamp_.second = second;
    stamp_.offset = offset;
    stamp_.date = when.toString(QStringLiteral("yyyyMMdd"));
    stamp_.time = when.toString(QStringLiteral("HHmmss"));
    stamp_.full = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  }
  return stamp_;
}

// Without a stored row to compare with, an update writes all columns that the record can change.
bool ModelStore::writeItem(ItemRecord& record, bool history, Error* err) { return writeItemOver(record, history, nullptr, err); }

// Writes the row, then the properties, then the history if wanted, inside the transaction of the
// caller. With written given, the result goes there and the record is left alone; otherwise the
// record takes the new state and is marked clean. When it fails, the record has not been changed.
bool ModelStore::writeItemOver(ItemRecord& record, bool history, const Item* stored, Error* err, Item* written) {
  if (!passFaultPoint("ModelStore.writeItem", err)) return false;
  if (!checkRecord(record, err)) return false;
  EncyConnection& c = connection();
  Item& i = record.item;
  const qint32 wid = workspaceId();
  const bool isNew = i.isNew();
  // Taken once, so that the row and its history entry carry the same time.
  const QDateTime when = now();
  // All changes go into a copy, which makes the early returns below harmless to the record.
  Item next = i;
  if (next.name.isNull()) next.name = QString(QLatin1String(""));  // unnamed symbols: empty, not NULL
  next.workspaceId = wid;
  next.version = i.version + 1;
  next.auditId = ency_.userName();
  const Stamp& stamp = stampOf(when);
  next.updateDate = stamp.date;
  next.updateTime = stamp.time;
  if (next.guid.isEmpty()) next.guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
  Error e;
  bool ok;
  // A server gives up the whole change at a refused row; inside a savepoint of its own the
  // change stays usable, so that the name check below can still say why.
  std::optional<EncyTransaction> rowBracket;
  // Opened only where a refusal by the name index has to be survived: SQLite does not need it, and
  // symbols are not in that index.
  if (c.dialect().kind() != SqlDialect::SQLite && next.itemClass != kSymbolClass) rowBracket.emplace(c);
  if (isNew) {
    ok = c.exec(QStringLiteral("INSERT INTO Entity (ddId, WID, Class, Type, Name, NameKey, GUID, AuditId, UpdateDate, UpdateTime, "
                               "Version, DiagramId, ParentSymbol, ChildDiagram, ZOrder) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {next.ddId, wid, next.itemClass, next.type, next.name, foldName(next.name), next.guid, next.auditId,
                 next.updateDate, next.updateTime, next.version, idOrNull(next.diagramId), idOrNull(next.parentSymbol),
                 idOrNull(next.childDiagram), next.itemClass == kSymbolClass ? SqlValue(next.zOrder) : SqlValue()},
                &e);
  } else {
    // Only a row still at the version the record was read at is written: a save never undoes
    // what another save (another session, another handle, a rename by id) stored meanwhile.
    // Of the columns that the stored row has already (when the caller read it), only the
    // stamp is written: an index over an unchanged column is left alone.
    const qint32 zOrder = next.itemClass == kSymbolClass ? next.zOrder : 0;
    // The stamp and the version are set in each update, even if no other column differs.
    QString set = QStringLiteral("AuditId = ?, UpdateDate = ?, UpdateTime = ?, Version = ?");
    QList<SqlValue> values = {next.auditId, next.updateDate, next.updateTime, next.version};
    const auto column = [&](bool same, const char* name, const SqlValue& value) {
      // A column is left out only when the stored row is known and equal. Text and value are
      // appended together, which keeps the marks in step with the values.
      if (stored && same) return;
      set += QStringLiteral(", ") + QLatin1String(name) + QStringLiteral(" = ?");
      values << value;
    };
    column(stored && stored->type == next.type, "Type", next.type);
    // Name and NameKey share one test, because the key is derived from the name and must never be
    // written without it.
    const bool sameName = stored && stored->name == next.name;
    column(sameName, "Name", next.name);
    column(sameName, "NameKey", foldName(next.name));
    column(stored && stored->guid == next.guid, "GUID", next.guid);
    column(stored && stored->diagramId == next.diagramId, "DiagramId", idOrNull(next.diagramId));
    column(stored && stored->parentSymbol == next.parentSymbol, "ParentSymbol", idOrNull(next.parentSymbol));
    column(stored && stored->childDiagram == next.childDiagram, "ChildDiagram", idOrNull(next.childDiagram));
    column(stored && stored->zOrder == zOrder, "ZOrder", next.itemClass == kSymbolClass ? SqlValue(zOrder) : SqlValue());
    // These three serve the WHERE clause. It takes the version the record was read at, not the
    // raised one that is being written.
    values << next.ddId << wid << i.version;
    qint64 changed = 0;
    ok = c.exec(QStringLiteral("UPDATE Entity SET ") + set + QStringLiteral(" WHERE ddId = ? AND WID = ? AND Version = ?"), values,
                &e, &changed);
    // The statement ran but matched no row. If two sessions read version 4 and the first stores 5,
    // the second still looks for 4 and ends here. The read that follows tells a deleted item from
    // a changed one.
    if (ok && changed == 0) {
      Item now;
      Error readErr;
      if (!read(i.ddId, &now, &readErr))
        return readErr.code == ErrorCode::NoSuchItem
                   ? fail(err, ErrorCode::NoSuchItem, QStringLiteral("%1 was deleted meanwhile.").arg(describe(i)))
                   : fail(err, readErr);
      return fail(err, ErrorCode::Changed,
                  QStringLiteral("%1 was changed by %2 since it was read (version %3, now %4); reopen it to change it.")
                      .arg(describe(i), now.auditId.isEmpty() ? QStringLiteral("another user") : now.auditId)
                      .arg(i.version)
                      .arg(now.version));
    }
  }
  if (ok && rowBracket) ok = rowBracket->commit(&e);
  // An uncommitted bracket must be closed before checkName() queries below, so that only the
  // refused statement is given up and not the caller's change.
  rowBracket.reset();
  if (!ok) {
    // The unique name index guards against a name taken by another session meanwhile.
    if (e.code == ErrorCode::Constraint && next.itemClass != kSymbolClass) {
      Error dup;
      // Looks the name up again: if somebody has it, the clear message about the duplicate
      // replaces the bare constraint error. Otherwise the refusal had another cause, and the first
      // error is returned.
      if (!checkName(next.itemClass, next.type, next.name, next.ddId, &dup)) return fail(err, dup);
    }
    return fail(err, e);
  }

  PropertyBag& props = record.properties;
  // Deletions come before the inserts, so a name that stands in both lists ends up stored.
  for (const QString& name : props.removedNames())
    if (!c.exec(QStringLiteral("DELETE FROM Properties WHERE ddId = ? AND WID = ? AND Name = ?"), {next.ddId, wid, name}, err))
      return false;
  for (const PropertyBag::Entry& p : props.entries()) {
    // Unchanged properties of an existing item are already in the table. A new item has none there
    // and needs all of them written.
    if (!isNew && !p.changed) continue;
    // On a conflict only the value is replaced. Seq stays, so a changed property keeps its place
    // in the order.
    const QString sql = isNew ? QStringLiteral("INSERT INTO Properties (ddId, WID, Name, Value, Seq) VALUES (?, ?, ?, ?, ?)")
                              : QStringLiteral("INSERT INTO Properties (ddId, WID, Name, Value, Seq) VALUES (?, ?, ?, ?, ?) "
                                               "ON CONFLICT (ddId, WID, Name) DO UPDATE SET Value = excluded.Value");
    if (!c.exec(sql, {next.ddId, wid, p.name, p.value, p.seq}, err)) return false;
  }
  // The entry says A for an added item and C for a changed one. It gets the whole bag, not just
  // the changes, so each history row describes the item completely.
  if (history && !writeHistory(next, props, isNew ? QStringLiteral("A") : QStringLiteral("C"), when, err)) return false;
  if (written) {
    *written = std::move(next);
    return true;
  }
  i = next;
  props.markClean();
  return true;
}

bool ModelStore::writeHistory(const Item& item, const PropertyBag& properties, const QString& kind, const QDateTime& when,
                              Error* err) {
  // The change request in force in the encyclopedia is recorded with the row, next to the user.
  const ChangeRequest& cr = ency_.changeRequest();
  return connection().exec(
      QStringLiteral("INSERT INTO History (ddId, WID, Class, Type, Name, GUID, Version, ChangeKind, Date, AuditId, CR1, CR2, CR3, Memo) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      {item.ddId, workspaceId(), item.itemClass, item.type, item.name, item.guid, item.version, kind,
       stampOf(when).full, ency_.userName(), cr.cr1, cr.cr2, cr.cr3, memoOf(properties)},
      err);
}

// Removes one item without asking whether others hold it or depend on it; deleteDeep() settles
// that first and supplies the transaction.
bool ModelStore::removeItem(qint32 ddId, Error* err) {
  if (!passFaultPoint("ModelStore.removeItem", err)) return false;
  // Read in full before the deletion, because the history row of kind D keeps the last state of
  // the item and its properties.
  ItemRecord r;
  if (!read(ddId, &r, err)) return false;
  if (!writeHistory(r.item, r.properties, QStringLiteral("D"), now(), err)) return false;
  // The item's properties, drawing data, points and relations go with its row.
  if (!connection().exec(QStringLiteral("DELETE FROM Entity WHERE ddId = ? AND WID = ?"), {ddId, workspaceId()}, err))
    return false;
  // A diagram's stored drawing file (named by its id) goes with it, in the caller's transaction.
  if (r.item.itemClass != kDiagramClass) return true;
  const QString file = dgxFileName(ddId);
  Error e;
  // A diagram need not have a drawing file, so an error that none is stored counts as success.
  if (ency_.files().remove(file, &e) || e.code == ErrorCode::NotStored) return true;
  return fail(err, e);
}

// The reverse of memoOf(). In "[[[A]]]", CR LF, "1", CR LF, "[[[B]]]" the name ends at 4, the
// value starts at 9, and the next block at 12 puts the end at 10 after its line break is taken
// off, which leaves "1".
PropertyBag ModelStore::propertiesOfMemo(const QString& memo) {
  static const QString close = QStringLiteral("]]]"), lineBreak = QStringLiteral("\r\n");
  PropertyBag bag;
  qsizetype at = memo.indexOf(QStringLiteral("[[["));
  while (at >= 0) {
    const qsizetype nameEnd = memo.indexOf(close, at + 3);
    // A name without its closing brackets ends the reading; the properties found before it are
    // kept.
    if (nameEnd < 0) break;
    const QString name = memo.mid(at + 3, nameEnd - at - 3);
    qsizetype start = nameEnd + 3;
    if (memo.mid(start, 2) == lineBreak) start += 2;
    // A value runs to the line break before the next block ("[[[A]]]\r\n[[[B]]]": empty).
    const qsizetype next = memo.indexOf(QStringLiteral("[[["), start);
    qsizetype end = next < 0 ? memo.size() : next;
    // The first condition keeps the line break after the name from being taken off twice: for an
    // empty value start already lies behind it, and end minus 2 would fall before start.
    if (end - 2 >= start && memo.mid(end - 2, 2) == lineBreak) end -= 2;
    // Names that are columns of the item are skipped, as they must not turn up as property rows
    // too.
    if (!name.isEmpty() && !isItemProperty(name)) bag.set(name, memo.mid(start, std::max<qsizetype>(end - start, 0)));
    at = next;
  }
  return bag;
}

// Puts a deleted item back under its old id, with the name, memo and version the caller chose from
// its history.
bool ModelStore::restore(qint32 ddId, qint32 itemClass, qint32 type, const QString& name, const QString& memo,
                         qint32 version, Error* err) {
  if (!checkWritable(err)) return false;
  if (!metamodel().type(itemClass, type))
    return fail(err, ErrorCode::BadType, QStringLiteral("The metamodel has no type %1 in class %2.").arg(type).arg(itemClass));
  if (ddId <= 0) return fail(err, ErrorCode::NoSuchItem, QStringLiteral("Item %1 has no history.").arg(ddId));
  EncyTransaction tx(connection());
  if (!tx.ok(err)) return false;
  Error e;
  Item present;
  // Here a successful read is the refusal. Only NoSuchItem lets the work go on; after another
  // error it is not known whether the item exists.
  if (read(ddId, &present, &e))
    return fail(err, ErrorCode::Duplicate, QStringLiteral("%1 exists; only a deleted item can be put back.").arg(describe(present)));
  if (e.code != ErrorCode::NoSuchItem) return fail(err, e);
  // The id was given out once when the history knows it; its GUID is the one it last had.
  QString guid;
  {
    // The query is not limited to the workspace, and the newest row wins. Finding no row means the
    // id was never recorded, and it is then refused.
    SqlQuery q = connection().query(QStringLiteral("SELECT GUID FROM History WHERE ddId = ? ORDER BY HistId DESC LIMIT 1"), {ddId});
    const bool known = q.next();
    if (q.failed()) return fail(err, q.error());
    if (!known) return fail(err, ErrorCode::NoSuchItem, QStringLiteral("Item %1 has no history to be put back from.").arg(ddId));
    guid = q.value(0).text();
  }
  // The name may have gone to another item since the deletion.
  if (!checkName(itemClass, type, name, ddId, err)) return false;
  if (!passFaultPoint("ModelStore.restore", err)) return false;
  ItemRecord record;
  record.item.ddId = ddId;
  record.item.workspaceId = workspaceId();
  record.item.itemClass = itemClass;
  record.item.type = type;
  record.item.name = name;
  record.item.guid = guid;
  record.properties = propertiesOfMemo(memo);
  // Written as a new item (version 1), then given the version asked for and its history row.
  if (!writeItem(record, false, err)) return false;
  record.item.version = std::max(version, 1);
  // For version 7 the row is first stored as 1 and then set to 7, so that the history entry
  // written next says 7 as well. A requested version below 1 is raised to 1 and needs no second
  // statement.
  if (record.item.version != 1 &&
      !connection().exec(QStringLiteral("UPDATE Entity SET Version = ? WHERE ddId = ? AND WID = ?"),
                         {record.item.version, ddId, workspaceId()}, err))
    return false;
  if (!writeHistory(record.item, record.properties, QStringLiteral("A"), now(), err)) return false;
  return tx.commit(err);
}

// Deletes an item with all that depends on it, in three passes: collect the dependents, check that
// none of them is held, and only then remove them. A refusal thus comes before the first removal.
bool ModelStore::deleteDeep(qint32 ddId, Error* err) {
  if (!checkWritable(err)) return false;
  EncyTransaction tx(connection());
  if (!tx.ok(err)) return false;
  // Dependents first, each once, the item itself last.
  QList<qint32> order;
  QSet<qint32> seen;
  QHash<qint32, Item> items;
  Error e;
  // Walks in depth and appends an item after its dependents. A definition leads to the items it
  // defines, a diagram to its symbols, and a symbol to what starts, ends or is embedded at it.
  std::function<bool(qint32)> collect = [&](qint32 id) -> bool {
    // Stops circles, and keeps an item that is reached by two ways from being listed twice, such
    // as a line with both ends among the deleted symbols.
    if (seen.contains(id)) return true;
    seen.insert(id);
    Item it;
    if (!read(id, &it, &e)) return e.code == ErrorCode::NoSuchItem && id != ddId;
    items.insert(id, it);
    QList<qint32> dependents;
    if (it.itemClass == kDefinitionClass) {
      dependents = related(kRelDefines, id, &e);
    } else if (it.itemClass == kDiagramClass) {
      dependents = symbolsOf(id, &e);
    } else {
      dependents = related(kRelConnStart, id, &e) + related(kRelConnEnd, id, &e) + related(kRelEmbeds, id, &e);
    }
    if (e.code != ErrorCode::None) return false;
    for (qint32 d : dependents)
      if (!collect(d)) return false;
    order << id;
    return true;
  };
  if (!collect(ddId)) return fail(err, e);

  // The message names the item whose deletion was asked for; the reason given may concern one of
  // its dependents.
  auto refuse = [&](const QString& why) {
    return fail(err, ErrorCode::DeleteRefused,
                QStringLiteral("%1 cannot be deleted: %2").arg(describe(items.value(ddId)), why));
  };
  QSet<qint32> diagramsChecked;
  for (qint32 id : std::as_const(order)) {
    const Item& it = items[id];
    // The same three rules as in checkNotHeld(), worded as reasons why the whole deletion is
    // refused.
    if (!it.lockedBy.isEmpty() && it.lockedBy != ency_.sessionId() && ency_.isSessionAlive(it.lockedBy))
      return refuse(QStringLiteral("%1 is locked by %2.").arg(describe(it), ency_.sessionUser(it.lockedBy)));
    if (!it.frozenBy.isEmpty()) return refuse(QStringLiteral("%1 is frozen by %2.").arg(describe(it), it.frozenBy));
    if (!it.checkedOutBy.isEmpty() && it.checkedOutBy.compare(ency_.userName(), Qt::CaseInsensitive) != 0)
      return refuse(QStringLiteral("%1 is checked out by %2.").arg(describe(it), it.checkedOutBy));
    // Taking a symbol from a diagram that stays changes that diagram, so the lock on the diagram
    // counts too. A diagram in seen is being deleted itself and is checked as an item. The second
    // set spares reading a diagram again for each of its symbols.
    if (it.itemClass == kSymbolClass && it.diagramId && !seen.contains(it.diagramId) && !diagramsChecked.contains(it.diagramId)) {
      diagramsChecked.insert(it.diagramId);
      Item d;
      if (read(it.diagramId, &d, nullptr) && !d.lockedBy.isEmpty() && d.lockedBy != ency_.sessionId() &&
          ency_.isSessionAlive(d.lockedBy))
        return refuse(QStringLiteral("it is shown on diagram %1, which %2 is editing.").arg(describe(d), ency_.sessionUser(d.lockedBy)));
    }
  }
  // Each item is removed by its own call, so that each gets its own history row of kind D.
  for (qint32 id : std::as_const(order))
    if (!removeItem(id, err)) return false;
  return tx.commit(err);
}

// ---- relations ------------------------------------------------------------------------------

namespace {
// Rows keep the even type of each pair; the odd one reads the row from the other end.
void canonical(qint32& type, qint32& id1, qint32& id2) {
  // Types come in pairs that express one link from either end: (7, a, b) is turned into (6, b, a).
  // As only one form is stored, the conflict clause in addRelation() catches a link that is added
  // from both ends.
  if (type & 1) {
    type &= ~1;
    std::swap(id1, id2);
  }
}
}  // namespace

// Adds one relation; the type may be either of its pair. An item id of 0 or less is refused before
// the database is asked.
bool ModelStore::addRelation(qint32 type, qint32 id1, qint32 id2, Error* err, qint32 connectPos) {
  if (!checkWritable(err)) return false;
  if (type < 0 || id1 <= 0 || id2 <= 0) return fail(err, ErrorCode::InvalidValue, QStringLiteral("Bad relation %1 (%2, %3).").arg(type).arg(id1).arg(id2));
  // Has to precede the query for the sequence, which counts along the Id1 of the stored form.
  canonical(type, id1, id2);
  EncyTransaction tx(connection());
  if (!tx.ok(err)) return false;
  // The new relation goes to the end of the list of its first item: the highest Seq plus one, and
  // 1 for the first.
  const QVariant seq = connection().value(
      QStringLiteral("SELECT COALESCE(MAX(Seq), 0) + 1 FROM Relationship WHERE WID = ? AND RelType = ? AND Id1 = ?"),
      {workspaceId(), type, id1}, err);
  if (!seq.isValid()) return false;
  Error e;
  // A relation that exists already keeps its Seq and ConnectPos, and adding it again is a success.
  if (!connection().exec(QStringLiteral("INSERT INTO Relationship (WID, RelType, Id1, Id2, Seq, ConnectPos) VALUES (?, ?, ?, ?, ?, ?) "
                                        "ON CONFLICT (WID, RelType, Id1, Id2) DO NOTHING"),
                         {workspaceId(), type, id1, id2, seq.toLongLong(), connectPos}, &e)) {
    // The conflict clause has dealt with duplicates, so a constraint that still fails is reported
    // as an end that does not exist.
    if (e.code == ErrorCode::Constraint)
      return fail(err, ErrorCode::NoSuchItem, QStringLiteral("Relation %1 names an item that does not exist (%2, %3).").arg(type).arg(id1).arg(id2));
    return fail(err, e);
  }
  return tx.commit(err);
}

// Accepts either type of the pair. A relation that is not there counts as deleted, since the
// number of rows is not asked for.
bool ModelStore::deleteRelation(qint32 type, qint32 id1, qint32 id2, Error* err) {
  if (!checkWritable(err)) return false;
  canonical(type, id1, id2);
  EncyTransaction tx(connection());
  if (!tx.ok(err)) return false;
  if (!connection().exec(QStringLiteral("DELETE FROM Relationship WHERE WID = ? AND RelType = ? AND Id1 = ? AND Id2 = ?"),
                         {workspaceId(), type, id1, id2}, err))
    return false;
  return tx.commit(err);
}

QList<qint32> ModelStore::related(qint32 type, qint32 id1, Error* err) {
  QList<qint32> ids;
  // An odd type reads the rows of its even partner from the other end: for type 7 and item b it
  // selects Id1 where RelType is 6 and Id2 is b.
  const bool reverse = type & 1;
  const qint32 rowType = type & ~1;
  SqlQuery q = connection().query(
      reverse ? QStringLiteral("SELECT Id1 FROM Relationship WHERE WID = ? AND RelType = ? AND Id2 = ? ORDER BY Seq, Id1")
              : QStringLiteral("SELECT Id2 FROM Relationship WHERE WID = ? AND RelType = ? AND Id1 = ? ORDER BY Seq, Id2"),
      {workspaceId(), rowType, id1});
  while (q.next()) ids << q.int32(0);
  if (q.failed()) fail(err, q.error());
  return ids;
}

// Steps through related(): 0 starts, and 0 comes back at the end. With the ids 5, 9, 12, a
// previous 9 gives 12 and a previous 12 gives 0.
qint32 ModelStore::nextRelated(qint32 type, qint32 id1, qint32 previousId2, Error* err) {
  const QList<qint32> ids = related(type, id1, err);
  if (previousId2 == 0) return ids.value(0, 0);
  const qsizetype at = ids.indexOf(previousId2);
  // An id that is no longer in the list also gives 0, so a relation deleted during the walk ends
  // it.
  return at < 0 ? 0 : ids.value(at + 1, 0);
}

// Steps through the relations of an item in both directions and of all types, one per call; a
// previousId2 of 0 starts the walk.
bool ModelStore::nextRelation(qint32 id1, qint32 previousType, qint32 previousId2, qint32* type, qint32* id2, Error* err) {
  struct Rel {
    qint32 type, seq, id;
  };
  QList<Rel> all;
  {
    SqlQuery q = connection().query(QStringLiteral("SELECT RelType, Seq, Id2 FROM Relationship WHERE WID = ? AND Id1 = ?"),
                                    {workspaceId(), id1});
    while (q.next()) all << Rel{q.int32(0), q.int32(1), q.int32(2)};
    if (q.failed()) return fail(err, q.error());
  }
  {
    // Rows that name the item second are shown from its side, so they get the odd type of the
    // pair, which is RelType plus one.
    SqlQuery q = connection().query(QStringLiteral("SELECT RelType, Seq, Id1 FROM Relationship WHERE WID = ? AND Id2 = ?"),
                                    {workspaceId(), id1});
    while (q.next()) all << Rel{q.int32(0) + 1, q.int32(1), q.int32(2)};
    if (q.failed()) return fail(err, q.error());
  }
  // Each call reads the relations anew and finds its place by the last one returned, so the order
  // has to be the same each time. Type, sequence and id together settle it.
  std::sort(all.begin(), all.end(), [](const Rel& a, const Rel& b) {
    return std::tie(a.type, a.seq, a.id) < std::tie(b.type, b.seq, b.id);
  });
  qsizetype next = 0;
  if (previousId2 != 0) {
    auto it = std::find_if(all.cbegin(), all.cend(), [&](const Rel& r) { return r.type == previousType && r.id == previousId2; });
    // A relation that has vanished since gives false without an error, just as the end of the list
    // does.
    if (it == all.cend()) return false;
    next = (it - all.cbegin()) + 1;
  }
  if (next >= all.size()) return false;
  *type = all[next].type;
  *id2 = all[next].id;
  return true;
}

// ---- locks, freeze and check-out ------------------------------------------------------------

bool ModelStore::lock(qint32 ddId, Error* err) {
  // A lock is recorded under the id of a session, so without one there is nothing to record.
  if (ency_.sessionId().isEmpty())
    return fail(err, ErrorCode::ReadOnly, QStringLiteral("Items cannot be locked in an encyclopedia open read-only."));
  EncyConnection& c = connection();
  EncyTransaction tx(c);
  if (!tx.ok(err)) return false;
  Item it;
  if (!read(ddId, &it, err)) return false;
  // Locking again in the same session succeeds. Nothing has been written, so there is nothing to
  // commit.
  if (it.lockedBy == ency_.sessionId()) return true;
  // A lock of a session that has ended does not stop here; the update below takes it over.
  if (!it.lockedBy.isEmpty() && ency_.isSessionAlive(it.lockedBy))
    return fail(err, ErrorCode::Locked, QStringLiteral("%1 is locked by %2.").arg(describe(it), ency_.sessionUser(it.lockedBy)));
  if (!passFaultPoint("ModelStore.lock", err)) return false;
  // The count of rows is the real answer. The condition repeats the lock seen above, so if another
  // session has put its own there since, no row matches and the count stays 0.
  qint64 changed = 0;
  // The condition makes the take-over atomic against a session that locked meanwhile.
  if (!c.exec(QStringLiteral("UPDATE Entity SET LockedBy = ? WHERE ddId = ? AND WID = ? AND "
                             "(LockedBy IS NULL OR LockedBy = '' OR LockedBy = ?)"),
              {ency_.sessionId(), ddId, workspaceId(), it.lockedBy}, err, &changed))
    return false;
  if (changed == 0) return fail(err, ErrorCode::Locked, QStringLiteral("%1 was locked by another session meanwhile.").arg(describe(it)));
  return tx.commit(err);
}

// Clears the lock only if this session holds it. A lock of another session matches no row, and the
// call still succeeds.
bool ModelStore::unlock(qint32 ddId, Error* err) {
  if (ency_.sessionId().isEmpty()) return true;
  EncyTransaction tx(connection());
  if (!tx.ok(err)) return false;
  if (!connection().exec(QStringLiteral("UPDATE Entity SET LockedBy = NULL WHERE ddId = ? AND WID = ? AND LockedBy = ?"),
                         {ddId, workspaceId(), ency_.sessionId()}, err))
    return false;
  return tx.commit(err);
}

// Names the user of a live session that has the item locked, which can be this very session. An
// empty result means no lock, a lock left by an ended session, or a failed read, which err tells.
QString ModelStore::lockHolder(qint32 ddId, Error* err) {
  Item it;
  if (!read(ddId, &it, err)) return QString();
  if (it.lockedBy.isEmpty() || !ency_.isSessionAlive(it.lockedBy)) return QString();
  return ency_.sessionUser(it.lockedBy);
}

QString ModelStore::statusMessage(const Item& item) {
  // Freezing is named first when both apply. Locks are not mentioned here; lockHolder() answers
  // for them.
  if (!item.frozenBy.isEmpty()) return QStringLiteral("Frozen by %1").arg(item.frozenBy);
  if (!item.checkedOutBy.isEmpty()) return QStringLiteral("Checked out by %1").arg(item.checkedOutBy);
  return QString();
}

// Sets or clears one of the marks that keep an item from being changed. It neither raises the
// version nor adds history, so records read before are not refused as changed because of it.
bool ModelStore::freezeOrCheckOut(qint32 ddId, qint32 action, Error* err) {
  if (!checkWritable(err)) return false;
  EncyConnection& c = connection();
  EncyTransaction tx(c);
  if (!tx.ok(err)) return false;
  Item it;
  if (!read(ddId, &it, err)) return false;
  const QString me = ency_.userName();
  auto mine = [&](const QString& who) { return who.compare(me, Qt::CaseInsensitive) == 0; };
  const char* column = nullptr;
  // Stays NULL for the actions that clear a mark; only check-out and freeze put the user name in.
  // The switch merely picks the column and the value, and the one update at the end writes them.
  SqlValue value;
  switch (action) {
    case kActionCheckOut:
      if (!it.checkedOutBy.isEmpty() && !mine(it.checkedOutBy))
        return fail(err, ErrorCode::Locked, QStringLiteral("%1 is checked out by %2.").arg(describe(it), it.checkedOutBy));
      column = "CheckedOutBy";
      value = me;
      break;
    case kActionCheckIn:
      // Nothing is checked out, so there is nothing to do, and the call succeeds. Unfreeze and
      // unlock treat an unset mark the same way.
      if (it.checkedOutBy.isEmpty()) return tx.commit(err);
      if (!mine(it.checkedOutBy))
        return fail(err, ErrorCode::NotPermitted, QStringLiteral("%1 is checked out by %2, not by %3.").arg(describe(it), it.checkedOutBy, me));
      column = "CheckedOutBy";
      break;
    case kActionFreeze:
      if (!it.frozenBy.isEmpty() && !mine(it.frozenBy))
        return fail(err, ErrorCode::Locked, QStringLiteral("%1 is frozen by %2.").arg(describe(it), it.frozenBy));
      column = "FrozenBy";
      value = me;
      break;
    case kActionUnfreeze:
      if (it.frozenBy.isEmpty()) return tx.commit(err);
      if (!mine(it.frozenBy))
        return fail(err, ErrorCode::NotPermitted, QStringLiteral("%1 is frozen by %2, not by %3.").arg(describe(it), it.frozenBy, me));
      column = "FrozenBy";
      break;
    case kActionUnlock:
      // Releases a lock this user left: one of this session, of a session that ended, or
      // of another session of the same user.
      if (it.lockedBy.isEmpty()) return tx.commit(err);
      // Refuses only when all three hold: the lock is not of this session, its session is alive,
      // and that session belongs to another user.
      if (it.lockedBy != ency_.sessionId() && ency_.isSessionAlive(it.lockedBy) && !mine(ency_.sessionUser(it.lockedBy)))
        return fail(err, ErrorCode::Locked, QStringLiteral("%1 is locked by %2.").arg(describe(it), ency_.sessionUser(it.lockedBy)));
      column = "LockedBy";
      break;
    default:
      return fail(err, ErrorCode::InvalidValue, QStringLiteral("Unknown freeze or check-out action %1.").arg(action));
  }
  // A column name cannot be bound as a parameter. It goes into the text because it is one of the
  // literals set above and never comes from outside.
  if (!c.exec(QStringLiteral("UPDATE Entity SET %1 = ? WHERE ddId = ? AND WID = ?").arg(QLatin1String(column)),
              {value, ddId, workspaceId()}, err))
    return false;
  return tx.commit(err);
}

// ---- history and metrics --------------------------------------------------------------------

namespace {
// historyFromRow() reads these by position. visitHistory() writes out a list of its own in the
// same order, so all three have to change together.
const QString kHistoryColumns = QStringLiteral(
    "HistId, ddId, WID, Class, Type, Name, GUID, Version, ChangeKind, Date, AuditId, CR1, CR2, CR3, Memo");
HistoryEntry historyFromRow(const SqlQuery& q) {
  HistoryEntry h;
  h.historyId = q.integer(0);
  h.ddId = q.int32(1);
  h.workspaceId = q.int32(2);
  h.itemClass = q.int32(3);
  h.type = q.int32(4);
  h.name = q.text(5);
  h.guid = q.text(6);
  h.version = q.int32(7);
  h.changeKind = q.text(8);
  h.date = q.text(9);
  h.auditId = q.text(10);
  h.cr1 = q.text(11);
  h.cr2 = q.text(12);
  h.cr3 = q.text(13);
  h.memo = q.text(14);
  return h;
}
}  // namespace

// Returns the oldest entry first. It works for a deleted item too, since its history rows outlive
// the item.
QList<HistoryEntry> ModelStore::history(qint32 ddId, Error* err) {
  QList<HistoryEntry> out;
  SqlQuery q = connection().query(QStringLiteral("SELECT ") + kHistoryColumns +
                                      QStringLiteral(" FROM History WHERE ddId = ? AND WID = ? ORDER BY HistId"),
                                  {ddId, workspaceId()});
  while (q.next()) out << historyFromRow(q);
  if (q.failed()) fail(err, q.error());
  return out;
}

QList<HistoryEntry> ModelStore::historyByGuid(qint32 workspaceId, const QString& guid, Error* err, qint32 version) {
  QList<HistoryEntry> out;
  // The GUID is looked for as given, in upper and in lower case. This finds rows of either
  // spelling without applying a function to the column, which would keep an ordinary index on it
  // from being used.
  const QString select = QStringLiteral("SELECT ") + kHistoryColumns +
                         QStringLiteral(" FROM History WHERE WID = ? AND GUID IN (?, ?, ?)");
  // A version above 0 is compared as it is stored, so that the GUID and version index finds
  // its rows; version 0 also stands for rows without one.
  SqlQuery q = version > 0
                   ? connection().query(select + QStringLiteral(" AND Version = ? ORDER BY HistId"),
                                        {workspaceId, guid, guid.toUpper(), guid.toLower(), version})
               : version == 0
                   ? connection().query(select + QStringLiteral(" AND IFNULL(Version, 0) = ? ORDER BY HistId"),
                                        {workspaceId, guid, guid.toUpper(), guid.toLower(), version})
                   : connection().query(select + QStringLiteral(" ORDER BY HistId"),
                                        {workspaceId, guid, guid.toUpper(), guid.toLower()});
  while (q.next()) out << historyFromRow(q);
  if (q.failed()) fail(err, q.error());
  return out;
}

QList<HistoryEntry> ModelStore::allHistory(Error* err) {
  QList<HistoryEntry> out;
  // Not limited to a workspace, and the memos are included, so the result can be large;
  // visitHistory() goes row by row and leaves the memos out.
  SqlQuery q = connection().query(QStringLiteral("SELECT ") + kHistoryColumns + QStringLiteral(" FROM History ORDER BY HistId"));
  while (q.next()) out << historyFromRow(q);
  if (q.failed()) fail(err, q.error());
  return out;
}

bool ModelStore::visitHistory(const HistorySelection& selection, const std::function<bool(const HistoryEntry&)>& visit,
                              Error* err) {
  // The WHERE clause is made of constant fragments; the values go in as parameters.
  QString where = QStringLiteral("1 = 1");
  QList<SqlValue> values;
  // Appends a condition together with its values, so that marks and values stay in the same order.
  // A field left at zero or empty adds no condition.
  const auto add = [&](const char* fragment, std::initializer_list<SqlValue> bound) {
    where += QStringLiteral(" AND ") + QLatin1String(fragment);
    values << QList<SqlValue>(bound);
  };
  if (selection.itemClass) add("h.Class = ?", {selection.itemClass});
  if (selection.type) add("h.Type = ?", {selection.type});
  if (selection.ddId) add("h.ddId = ?", {selection.ddId});
  if (!selection.guid.isEmpty())
    add("h.GUID IN (?, ?, ?)", {selection.guid, selection.guid.toUpper(), selection.guid.toLower()});
  if (!selection.firstChangeRequest.isEmpty()) add("h.CR1 = ?", {selection.firstChangeRequest});
  // Matches in any of the three fields, whereas firstChangeRequest above looks only at the first.
  if (!selection.changeRequest.isEmpty())
    add("(h.CR1 = ? OR h.CR2 = ? OR h.CR3 = ?)", {selection.changeRequest, selection.changeRequest, selection.changeRequest});
  // Dates are compared as text, which gives the order in time because stampOf() writes year,
  // month, day and time at fixed widths. A bound without a time sorts before the entries of that
  // same day, so as an upper bound it leaves them out.
  if (!selection.from.isEmpty()) add("h.Date >= ?", {selection.from});
  if (!selection.to.isEmpty()) add("h.Date <= ?", {selection.to});
  if (selection.afterHistId) add("h.HistId > ?", {selection.afterHistId});
  if (selection.upToHistId) add("h.HistId <= ?", {selection.upToHistId});
  if (!selection.workspaces.isEmpty()) {
    QString marks;
    for (qint32 id : selection.workspaces) {
      marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
      // Bound before the fragment is added, which works because nothing else is appended in
      // between.
      values << id;
    }
    where += QStringLiteral(" AND h.WID IN (") + marks + QLatin1Char(')');
  }
  // A row is current while its item is still at that version in its workspace.
  static const QString current = QStringLiteral(
      "(h.ChangeKind <> 'D' AND EXISTS (SELECT 1 FROM Entity e WHERE e.ddId = h.ddId AND e.WID = h.WID "
      "AND e.Version = h.Version))");
  if (selection.dataSet == HistorySelection::DataSet::Current) where += QStringLiteral(" AND ") + current;
  // The negation of the condition for current rows, so entries of kind D always count as past.
  if (selection.dataSet == HistorySelection::DataSet::Past) where += QStringLiteral(" AND NOT ") + current;

  // The name is matched here, row by row, and not in the statement.
  const NamePattern name(selection.namePattern);
  // An empty text takes the place of Memo, so that historyFromRow() finds its columns where it
  // expects them without the long memos being read. Rows come newest first, and HistId settles
  // equal times.
  SqlQuery q = connection().query(
      QStringLiteral("SELECT h.HistId, h.ddId, h.WID, h.Class, h.Type, h.Name, h.GUID, h.Version, h.ChangeKind, h.Date, "
                     "h.AuditId, h.CR1, h.CR2, h.CR3, '' FROM History h WHERE ") +
          where + QStringLiteral(" ORDER BY h.Date DESC, h.HistId DESC"),
      values);
  while (q.next()) {
    const HistoryEntry h = historyFromRow(q);
    // A false from the visitor ends the walk, which still counts as a success.
    if (name.matches(h.name) && !visit(h)) return true;
  }
  if (q.failed()) return fail(err, q.error());
  return true;
}

QString ModelStore::metric(qint32 ddId, qint32 metricId, Error* err) {
  ItemRecord r;
  if (!read(ddId, &r, err)) return QString();
  // One line break joins name and description. Metric 12 takes it off again, while for the words
  // of metric 13 it keeps the last word of the name apart from the first of the description.
  const QString text = r.item.name + QLatin1Char('\n') + r.properties.value(QStringLiteral("Description"));
  switch (metricId) {
    case 11: {  // level number: 1 + the symbols or diagrams above the item
      qint32 level = 1;
      Item at = r.item;
      // The bound ends the climb if the links upward should form a circle.
      for (int guard = 0; guard < 64; ++guard) {
        qint32 up = 0;
        // A symbol climbs by its parent symbol. A diagram climbs to the first symbol that shows
        // it, found by reading the relation from its other end.
        if (at.itemClass == kSymbolClass) up = at.parentSymbol;
        else if (at.itemClass == kDiagramClass) up = related(kRelShowTo + 1, at.ddId, nullptr).value(0, 0);
        if (!up || !read(up, &at, nullptr)) break;
        // When the climb began at a diagram, the symbol is replaced by the diagram it stands on,
        // so that diagrams are counted. If C is shown by a symbol on B, and B by a symbol on A,
        // the level of C is 3.
        if (at.itemClass == kSymbolClass && r.item.itemClass == kDiagramClass && at.diagramId) read(at.diagramId, &at, nullptr);
        ++level;
      }
      return QString::number(level);
    }
    case 12: return QString::number(text.size() - 1);  // characters of name and description
    case 13: return QString::number(text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size());
    // Counts lines: one for the name, and one more than the line breaks in the description. A
    // description of two lines has one break and gives 3; without a description the answer is 1.
    case 14: return QString::number(r.properties.value(QStringLiteral("Description")).isEmpty()
                                        ? 1
                                        : r.properties.value(QStringLiteral("Description")).count(QLatin1Char('\n')) + 2);
    case 17: return r.item.itemClass == kSymbolClass && r.item.parentSymbol == 0 ? QStringLiteral("T") : QStringLiteral("F");
    case 18: return related(kRelEmbeds, ddId, nullptr).isEmpty() ? QStringLiteral("T") : QStringLiteral("F");
    case 31: {  // references: relations in which the item takes part
      // A relation is stored as a single row for both of its types, so it counts once, even if it
      // joins the item to itself.
      const QVariant n = connection().value(
          QStringLiteral("SELECT count(*) FROM Relationship WHERE WID = ? AND (Id1 = ? OR Id2 = ?)"), {workspaceId(), ddId, ddId}, err);
      return n.isValid() ? QString::number(n.toLongLong()) : QString();
    }
    // An unknown metric gives an empty string and no error, while a failed read gives a null one.
    default: return QString(QLatin1String(""));
  }
}

// ---- building blocks for diagrams -----------------------------------------------------------

QList<qint32> ModelStore::symbolsOf(qint32 diagramId, Error* err) {
  QList<qint32> ids;
  // Symbols with the same ZOrder follow their ids, so the order is the same at each read;
  // readDiagramSymbols() sorts by the same rule.
  SqlQuery q = connection().query(
      QStringLiteral("SELECT ddId FROM Entity WHERE WID = ? AND DiagramId = ? AND Class = 2 ORDER BY ZOrder, ddId"),
      {workspaceId(), diagramId});
  while (q.next()) ids << q.int32(0);
  if (q.failed()) fail(err, q.error());
  return ids;
}

namespace {
// symbolDataFromRow() and writeSymbolData() go by this order, so a new column has to be added in
// all three. readDiagramSymbols() uses the names without an alias in a join with Entity, so none
// of them may also be a column there.
const QString kSymbolDataSelect = QStringLiteral(
    "X, Y, CX, CY, NameX, NameY, NameCX, NameCY, DescX, DescY, DescCX, DescCY, NatureFlags, FromArrow, ToArrow, FromTunnel, "
    "ToTunnel, FromCardinality, ToCardinality, LineStyle, PenStyle, PenColor, PenColorOn, FillColor, FillColorOn, FontColor, "
    "FontColorOn, FontFace, FontHeight, FontFlags, NameFontFace, NameFontHeight, NameFontFlags, GCFontFace, GCFontHeight, "
    "GCFontFlags, OtherFontFace, OtherFontHeight, OtherFontFlags, TextStyle, TextDirection, HasDspMode, WDspMode, DwDspMode, "
    "DwDspMode2, Hidden");
}  // namespace

bool ModelStore::readSymbolData(qint32 ddId, SymbolData* d, Error* err) {
  SqlQuery q = connection().query(QStringLiteral("SELECT ") + kSymbolDataSelect + QStringLiteral(" FROM SymbolData WHERE ddId = ? AND WID = ?"),
                                  {ddId, workspaceId()});
  // A symbol without a row is no error: it gets a default SymbolData.
  if (!q.next()) {
    if (q.failed()) return fail(err, q.error());
    *d = SymbolData();
    return true;
  }
  *d = symbolDataFromRow(q, 0);
  return true;
}

// Reads the columns of kSymbolDataSelect, beginning at the given one, so that the same code serves
// a plain read and the wide join of readDiagramSymbols().
SymbolData ModelStore::symbolDataFromRow(const SqlQuery& q, int first) {
  int c = first;
  // Each of these helpers moves on by one column. The statements below must therefore keep the
  // order of the columns, and no two reads may share an expression whose order of evaluation is
  // left open.
  auto i = [&]() { return q.int32(c++); };
  auto b = [&]() { return q.integer(c++) != 0; };
  auto t = [&]() { return q.text(c++); };
  SymbolData s;
  s.x = i(); s.y = i(); s.cx = i(); s.cy = i();
  s.nameX = i(); s.nameY = i(); s.nameCx = i(); s.nameCy = i();
  s.descX = i(); s.descY = i(); s.descCx = i(); s.descCy = i();
  s.natureFlags = i();
  s.fromArrow = b(); s.toArrow = b(); s.fromTunnel = b(); s.toTunnel = b();
  s.fromCardinality = i(); s.toCardinality = i();
  s.lineStyle = i(); s.penStyle = i();
  s.pen.value = i(); s.pen.enabled = b();
  s.fill.value = i(); s.fill.enabled = b();
  s.font.value = i(); s.font.enabled = b();
  s.allFont.face = t(); s.allFont.height = i(); s.allFont.flags = i();
  s.nameFont.face = t(); s.nameFont.height = i(); s.nameFont.flags = i();
  s.gcFont.face = t(); s.gcFont.height = i(); s.gcFont.flags = i();
  s.otherFont.face = t(); s.otherFont.height = i(); s.otherFont.flags = i();
  s.textStyle = i(); s.textDirection = i();
  s.hasDisplayMode = b(); s.wDisplayMode = i(); s.dwDisplayMode = i(); s.dwDisplayMode2 = i();
  s.hidden = b();
  return s;
}

bool ModelStore::writeSymbolData(qint32 ddId, const SymbolData& s, Error* err) {
  // The order is ddId and WID, then that of kSymbolDataSelect. The marks are counted from this
  // list, so a value left out shows as a failed insert.
  const QList<SqlValue> values = {
      ddId, workspaceId(), s.x, s.y, s.cx, s.cy, s.nameX, s.nameY, s.nameCx, s.nameCy, s.descX, s.descY, s.descCx, s.descCy,
      s.natureFlags, s.fromArrow, s.toArrow, s.fromTunnel, s.toTunnel, s.fromCardinality, s.toCardinality, s.lineStyle,
      s.penStyle, s.pen.value, s.pen.enabled, s.fill.value, s.fill.enabled, s.font.value, s.font.enabled,
      s.allFont.face, s.allFont.height, s.allFont.flags, s.nameFont.face, s.nameFont.height, s.nameFont.flags,
      s.gcFont.face, s.gcFont.height, s.gcFont.flags, s.otherFont.face, s.otherFont.height, s.otherFont.flags,
      s.textStyle, s.textDirection, s.hasDisplayMode, s.wDisplayMode, s.dwDisplayMode, s.dwDisplayMode2, s.hidden};
  // Replaces the row by deleting and inserting it. The caller's transaction has to hold both, or a
  // failed insert would leave the symbol without its drawing data.
  return connection().exec(QStringLiteral("DELETE FROM SymbolData WHERE ddId = ? AND WID = ?"), {ddId, workspaceId()}, err) &&
         connection().exec(QStringLiteral("INSERT INTO SymbolData (ddId, WID, ") + kSymbolDataSelect +
                               QStringLiteral(") VALUES (") + marks(values.size()) + QLatin1Char(')'),
                           values, err);
}

namespace {
// The result becomes part of the SQL text, where a table name cannot be bound. It comes only from
// these two literals.
QString fieldTable(ModelStore::Fields kind) {
  return kind == ModelStore::Fields::Diagram ? QStringLiteral("DiagramData") : QStringLiteral("SymbolField");
}
}  // namespace

bool ModelStore::readFields(Fields kind, qint32 ddId, QMap<qint32, QString>* fields, Error* err) {
  // Emptied at the start, so on a failure the map holds only what was read until then and no
  // earlier content.
  fields->clear();
  SqlQuery q = connection().query(QStringLiteral("SELECT FieldId, Value FROM %1 WHERE ddId = ? AND WID = ?").arg(fieldTable(kind)),
                                  {ddId, workspaceId()});
  while (q.next()) fields->insert(q.int32(0), q.text(1));
  if (q.failed()) return fail(err, q.error());
  return true;
}

bool ModelStore::writeFields(Fields kind, qint32 ddId, const QMap<qint32, QString>& fields, Error* err) {
  const QString t = fieldTable(kind);
  // The stored set is replaced as a whole: fields missing from the map disappear, and an empty map
  // clears them all.
  if (!connection().exec(QStringLiteral("DELETE FROM %1 WHERE ddId = ? AND WID = ?").arg(t), {ddId, workspaceId()}, err)) return false;
  for (auto it = fields.cbegin(); it != fields.cend(); ++it)
    if (!connection().exec(QStringLiteral("INSERT INTO %1 (ddId, WID, FieldId, Value) VALUES (?, ?, ?, ?)").arg(t),
                           {ddId, workspaceId(), it.key(), it.value()}, err))
      return false;
  return true;
}

bool ModelStore::readLinePoints(qint32 ddId, QList<LinePoint>* points, Error* err) {
  points->clear();
  // The points are meaningless without their order, which Seq keeps.
  SqlQuery q = connection().query(QStringLiteral("SELECT X, Y, SegType FROM LinePoint WHERE ddId = ? AND WID = ? ORDER BY Seq"),
                                  {ddId, workspaceId()});
  while (q.next()) points->append(LinePoint{q.int32(0), q.int32(1), q.int32(2)});
  if (q.failed()) return fail(err, q.error());
  return true;
}

bool ModelStore::writeLinePoints(qint32 ddId, const QList<LinePoint>& points, Error* err) {
  if (!connection().exec(QStringLiteral("DELETE FROM LinePoint WHERE ddId = ? AND WID = ?"), {ddId, workspaceId()}, err)) return false;
  // Numbered anew from 0, so the order of the list becomes the order in which readLinePoints()
  // returns the points.
  qint32 seq = 0;
  for (const LinePoint& p : points)
    if (!connection().exec(QStringLiteral("INSERT INTO LinePoint (ddId, WID, Seq, X, Y, SegType) VALUES (?, ?, ?, ?, ?, ?)"),
                           {ddId, workspaceId(), seq++, p.x, p.y, p.segmentType}, err))
      return false;
  return true;
}

// Reads the symbols of a diagram with all that belongs to them in five statements, however many
// symbols there are. The results are gathered in a local, and the caller's rows change only when
// all five have succeeded.
bool ModelStore::readDiagramSymbols(qint32 diagramId, DiagramSymbolRows* rows, Error* err) {
  DiagramSymbolRows out;
  const qint32 wid = workspaceId();
  // One statement per kind of row, each walking the diagram's symbols through the diagram
  // index (Class is a number of the text, so that the partial index is planned once), so that
  // no statement scans a whole table.
  const QString symbols = QStringLiteral(" FROM Entity e %1 WHERE e.WID = ? AND e.DiagramId = ? AND e.Class = 2");
  // Made once. The alias is needed because Entity shares the names ddId and WID with the tables it
  // is joined to.
  static const QString itemColumns = [] {
    QStringList c = kItemColumns.split(QStringLiteral(", "));
    for (QString& name : c) name.prepend(QStringLiteral("e."));
    return c.join(QStringLiteral(", "));
  }();
  // SQLite takes CROSS JOIN as "the symbols first" and is told the indexes by symbol of the
  // relations; other engines plan these joins well by themselves.
  const bool sqlite = connection().dialect().kind() == SqlDialect::SQLite;
  const QString join = sqlite ? QStringLiteral("CROSS JOIN") : QStringLiteral("JOIN");
  // INDEXED BY makes SQLite fail the statement if there is no such index, so these two names must
  // match the schema of the encyclopedia.
  const QString reverseIndex = sqlite ? QStringLiteral(" INDEXED BY Relationship_Reverse") : QString();
  const QString fromIndex = sqlite ? QStringLiteral(" INDEXED BY Relationship_From") : QString();
  QHash<qint32, qsizetype> at;
  {
    // The symbols with their drawing data (none for a symbol without), put in drawing order
    // (by ZOrder, no ZOrder counting as 0, then by id) here: sorting the wide rows in the
    // statement costs more than the rest of reading them.
    SqlQuery q = connection().query(
        QStringLiteral("SELECT ") + itemColumns + QStringLiteral(", s.ddId, ") + kSymbolDataSelect +
            symbols.arg(QStringLiteral("LEFT JOIN SymbolData s ON s.ddId = e.ddId AND s.WID = e.WID")),
        {wid, diagramId});
    // The item takes the columns 0 to 16 and s.ddId takes 17, so the drawing data begins at 18; a
    // column added to kItemColumns shifts this number.
    const int dataColumn = 18;
    while (q.next()) {
      ItemRecord r;
      r.item = itemFromRow(q);
      // s.ddId is NULL when the left join found no drawing data. Such a symbol gets no entry in
      // data, rather than one full of zeros.
      if (!q.isNull(dataColumn - 1)) out.data.insert(r.item.ddId, symbolDataFromRow(q, dataColumn));
      out.items << std::move(r);
    }
    if (q.failed()) return fail(err, q.error());
    const auto drawnBefore = [](const ItemRecord& a, const ItemRecord& b) {
      return std::pair(a.item.zOrder, a.item.ddId) < std::pair(b.item.zOrder, b.item.ddId);
    };
    // The test spares the sort when the rows already come in drawing order.
    if (!std::is_sorted(out.items.cbegin(), out.items.cend(), drawnBefore)) std::sort(out.items.begin(), out.items.end(), drawnBefore);
    at.reserve(out.items.size());
    // The positions are noted only now, because sorting moves the records. After this the list
    // must keep its order, as the properties below are placed by these positions.
    for (qsizetype n = 0; n < out.items.size(); ++n) at.insert(out.items[n].item.ddId, n);
  }
  {
    SqlQuery q = connection().query(
        QStringLiteral("SELECT p.ddId, p.Name, p.Value, p.Seq") +
            symbols.arg(join + QStringLiteral(" Properties p ON p.ddId = e.ddId AND p.WID = e.WID")) +
            QStringLiteral(" ORDER BY p.ddId, p.Seq, p.Name"),
        {wid, diagramId});
    while (q.next()) {
      const auto it = at.constFind(q.int32(0));
      // Rows of a symbol that the first statement did not return are passed over.
      if (it != at.cend()) out.items[*it].properties.load(q.text(1), q.text(2), q.int32(3));
    }
    if (q.failed()) return fail(err, q.error());
  }
  {
    SqlQuery q = connection().query(
        QStringLiteral("SELECT f.ddId, f.FieldId, f.Value") +
            symbols.arg(join + QStringLiteral(" SymbolField f ON f.ddId = e.ddId AND f.WID = e.WID")),
        {wid, diagramId});
    while (q.next()) out.fields[q.int32(0)].insert(q.int32(1), q.text(2));
    if (q.failed()) return fail(err, q.error());
  }
  {
    SqlQuery q = connection().query(
        QStringLiteral("SELECT l.ddId, l.X, l.Y, l.SegType") +
            symbols.arg(join + QStringLiteral(" LinePoint l ON l.ddId = e.ddId AND l.WID = e.WID")) +
            QStringLiteral(" ORDER BY l.ddId, l.Seq"),
        {wid, diagramId});
    while (q.next()) out.points[q.int32(0)].append(LinePoint{q.int32(1), q.int32(2), q.int32(3)});
    if (q.failed()) return fail(err, q.error());
  }
  {
    // Line ends name the line second; definitions, child diagrams, comments and objectives
    // name the symbol first. Comments and objectives come in the order they were attached.
    // Each symbol's relations are found with one look into an index by symbol ("+RelType":
    // not one look per type).
    SqlQuery q = connection().query(
        QStringLiteral("SELECT r.RelType, r.Id1, r.Id2, r.ConnectPos, r.Seq") +
            symbols.arg(join + QStringLiteral(" Relationship r") + reverseIndex + QStringLiteral(" ON r.WID = e.WID AND r.Id2 = e.ddId AND +r.RelType IN (6, 8)")) +
            QStringLiteral(" UNION ALL SELECT r.RelType, r.Id1, r.Id2, r.ConnectPos, r.Seq") +
            symbols.arg(join + QStringLiteral(" Relationship r") + fromIndex +
                        QStringLiteral(" ON r.WID = e.WID AND r.Id1 = e.ddId AND +r.RelType IN (4, 20, 16, 18)")) +
            QStringLiteral(" ORDER BY 2, 1, 5"),
        {wid, diagramId, wid, diagramId});
    while (q.next()) out.relations.append({q.int32(0), q.int32(1), q.int32(2), q.isNull(3) ? 0 : q.int32(3)});
    if (q.failed()) return fail(err, q.error());
  }
  *rows = std::move(out);
  return true;
}

}  // namespace qx::engine

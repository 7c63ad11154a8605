/*
 * Answers relation questions with queries on the Relationship and Entity tables, limited to the
 * store's current workspace. Each public method first collects bare entries (id, relation, origin)
 * and then has describe fill in the rest and drop entries without a living entity. The caller's
 * list is assigned as the last step, so it keeps its old content when a method fails.
 */
#include "platform/engine/ItemRelations.h"

#include "platform/engine/EncyConnection.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/ModelTypes.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace qx::engine {
namespace {

// The items that use one item: the rows ending at it, each with the class and diagram of the
// row's start (so that a symbol's diagram comes with it), in one statement.
const QString kUsedBySql = QStringLiteral(
    "SELECT r.Id1, r.RelType, e.Class, e.DiagramId FROM Relationship r "
    "JOIN Entity e ON e.ddId = r.Id1 AND e.WID = r.WID AND e.Deleted = 0 WHERE r.WID = ? AND r.Id2 = ?");

}  // namespace

bool ItemRelations::usedBy(qint32 ddId, QList<RelatedItem>* items, Error* err) {
  QList<RelatedItem> out;
  SqlQuery q = store_.connection().query(kUsedBySql, {store_.workspaceId(), ddId});
  while (q.next()) {
    RelatedItem r;
    r.ddId = q.int32(0);
    // Stored types are even, so setting the lowest bit gives the reverse type: 4 becomes 5.
    r.relationType = q.int32(1) | 1;  // read from the item's end
    r.via = ddId;
    out << r;
  }
  if (q.failed()) return fail(err, q.error());
  // A symbol's own diagram uses it too.
  Item self;
  if (!store_.read(ddId, &self, err)) return false;
  // No relation row is needed for this use; the entry keeps relation type 0.
  if (self.itemClass == kSymbolClass && self.diagramId) {
    RelatedItem d;
    d.ddId = self.diagramId;
    d.via = ddId;
    out << d;
  }
  // An item that uses this one through several relations stays listed once per row; the order
  // among those entries is not fixed.
  std::sort(out.begin(), out.end(), [](const RelatedItem& a, const RelatedItem& b) { return a.ddId < b.ddId; });
  if (!describe(out, err)) return false;
  *items = std::move(out);
  return true;
}

bool ItemRelations::uses(qint32 ddId, QList<RelatedItem>* items, Error* err) {
  QList<RelatedItem> out;
  SqlQuery q = store_.connection().query(
      QStringLiteral("SELECT Id2, RelType FROM Relationship WHERE WID = ? AND Id1 = ? ORDER BY Id2, RelType"),
      {store_.workspaceId(), ddId});
  while (q.next()) {
    RelatedItem r;
    r.ddId = q.int32(0);
    r.relationType = q.int32(1);
    r.via = ddId;
    out << r;
  }
  if (q.failed()) return fail(err, q.error());
  if (!describe(out, err)) return false;
  *items = std::move(out);
  return true;
}

bool ItemRelations::impact(qint32 ddId, qint32 maxDepth, QList<RelatedItem>* items, Error* err) {
  // Refused before any query runs.
  if (maxDepth < 1 || maxDepth > kMaxImpactDepth)
    return fail(err, ErrorCode::InvalidValue,
                QStringLiteral("The depth of an impact analysis goes from 1 to %1.").arg(kMaxImpactDepth));
  QList<RelatedItem> out;
  // Starting with the item itself keeps it out of the result even when relations lead back to it.
  QSet<qint32> seen{ddId};
  // The start item's diagram, when it is a symbol.
  QHash<qint32, qint32> diagramOf;
  {
    Item self;
    if (!store_.read(ddId, &self, err)) return false;
    // Only the start needs this read; for symbols reached later the query brings the diagram
    // along.
    if (self.itemClass == kSymbolClass) diagramOf.insert(ddId, self.diagramId);
  }
  QList<qint32> frontier{ddId};
  const qint32 wid = store_.workspaceId();
  for (qint32 level = 1; level <= maxDepth && !frontier.isEmpty(); ++level) {
    QList<qint32> next;
    auto reach = [&](qint32 id, qint32 via, qint32 relation) {
      // The first arrival wins, so level and via describe a shortest path, and loops of relations
      // come to an end.
      if (!id || seen.contains(id)) return;
      seen.insert(id);
      RelatedItem r;
      r.ddId = id;
      r.level = level;
      r.via = via;
      r.relationType = relation;
      out << r;
      next << id;
    };
    for (const qint32 from : std::as_const(frontier)) {
      SqlQuery q = store_.connection().query(kUsedBySql, {wid, from});
      while (q.next()) {
        const qint32 id = q.int32(0);
        // Noted now and used one level later, when the symbol itself is in the frontier: a
        // definition reaches its symbol at level 1 and the symbol's diagram at level 2.
        if (q.int32(2) == kSymbolClass && !q.isNull(3)) diagramOf.insert(id, q.int32(3));
        reach(id, from, q.int32(1) | 1);
      }
      if (q.failed()) return fail(err, q.error());
      if (const qint32 diagram = diagramOf.value(from)) reach(diagram, from, 0);
    }
    frontier = std::move(next);
  }
  if (!describe(out, err)) return false;
  *items = std::move(out);
  return true;
}

bool ItemRelations::describe(QList<RelatedItem>& items, Error* err) {
  // Maps each id to all its positions, since an item can be listed more than once; it is then
  // queried once and every entry is filled.
  QHash<qint32, QList<qsizetype>> at;
  for (qsizetype i = 0; i < items.size(); ++i) at[items[i].ddId] << i;
  const QList<qint32> ids = at.keys();
  // Bounds the placeholders in one statement: 450 ids are read as 200, 200 and 50.
  constexpr qsizetype kChunk = 200;
  for (qsizetype start = 0; start < ids.size(); start += kChunk) {
    const qsizetype n = std::min(kChunk, ids.size() - start);
    QString sql = QStringLiteral("SELECT ddId, Class, Type, Name, DiagramId FROM Entity WHERE WID = ? AND Deleted = 0 AND ddId IN (");
    QList<SqlValue> values{store_.workspaceId()};
    for (qsizetype i = 0; i < n; ++i) {
      sql += i ? QStringLiteral(", ?") : QStringLiteral("?");
      values << ids[start + i];
    }
    sql += u')';
    SqlQuery q = store_.connection().query(sql, values);
    while (q.next())
      for (const qsizetype i : at.value(q.int32(0))) {
        RelatedItem& r = items[i];
        r.itemClass = q.int32(1);
        r.type = q.int32(2);
        r.name = q.text(3);
        r.diagramId = q.isNull(4) ? 0 : q.int32(4);
      }
    if (q.failed()) return fail(err, q.error());
  }
  // Rows of another workspace's items (not in this one) are left out.
  items.removeIf([](const RelatedItem& r) { return r.itemClass == 0; });
  return true;
}

}  // namespace qx::engine

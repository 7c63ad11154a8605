#pragma once
// What the relations of the current workspace say about one item: who uses it, what it depends
// on, and what a change of it reaches. Every stored relation row (Id1 -> Id2, by its even
// type) is an edge; a symbol also belongs to the diagram it lies on. "Used by" follows the rows
// that end at an item (Id2) back to their start (Id1) and from a symbol to its diagram: the
// symbols that depict a definition, the items that name it, the diagrams those symbols lie on.
// Impact follows that walk level by level up to a depth, each item listed once at the first
// level that reaches it.
#include "platform/engine/EngineError.h"

#include <QList>
#include <QString>

namespace qx::engine {

class ModelStore;

struct RelatedItem {
  qint32 ddId = 0;
  qint32 itemClass = 0, type = 0;
  QString name;
  qint32 level = 1;         // how many steps from the item the walk started at
  qint32 via = 0;           // the item it was reached from
  qint32 relationType = 0;  // the relation as read from `via` (the reverse type for a row that
                            // ends at `via`); 0 for a symbol's diagram
  qint32 diagramId = 0;     // symbols: the diagram they lie on
};

class ItemRelations {
 public:
  explicit ItemRelations(ModelStore& store) : store_(store) {}

  // The items that use the item (one step of the walk above), in id order.
  bool usedBy(qint32 ddId, QList<RelatedItem>* items, Error* err = nullptr);
  // The items the item's own rows point to (Id1 = the item), in id order.
  bool uses(qint32 ddId, QList<RelatedItem>* items, Error* err = nullptr);
  // Every item the "used by" walk reaches within maxDepth steps (1 .. kMaxImpactDepth), level
  // by level; the start item is not listed.
  bool impact(qint32 ddId, qint32 maxDepth, QList<RelatedItem>* items, Error* err = nullptr);
  static constexpr qint32 kMaxImpactDepth = 20;

 private:
  // Class, type, name and diagram of the items, read in a few statements.
  bool describe(QList<RelatedItem>& items, Error* err);
  ModelStore& store_;
};

}  // namespace qx::engine

#pragma once
// The checks of what items hold, shared by the browser's Verify (qxdesign) and the Tools
// menu's Check, Repair and verification report: required properties filled, the items the
// relational properties name there, each stored relation leading to an item of the kind it
// may, the symbols of a diagram with their definitions. A finding says what is wrong in the
// user's words; those a repair can mend carry what the repair does.
#include "platform/engine/Encyclopedia.h"

#include <QList>
#include <QString>

namespace qx::engine {

struct ModelFinding {
  enum class Kind {
    NoSuchItem,         // an id that names nothing
    NoSuchType,         // the metamodel has no type of the item
    RequiredEmpty,      // property: a required property without a value
    DanglingReference,  // property, reference: a relational property names no item
    MissingTarget,      // relationType, otherId: a stored relation to an item that is not there
    WrongTarget,        // relationType, otherId: a relation to an item of a kind it may not lead to
    NoDefinition,       // itemId is the diagram, otherId the symbol without its definition
  };
  Kind kind = Kind::NoSuchItem;
  qint32 itemId = 0;
  qint32 otherId = 0;
  qint32 relationType = 0;
  QString property, reference;
  QString item;    // the item described: Entity "Customer" (1234)
  QString text;    // the whole finding
  QString repair;  // what a repair does, "" when it cannot mend it
};

// The items of the list, each checked (a diagram with its symbols).
QList<ModelFinding> checkItems(Encyclopedia& ency, const QList<qint32>& ids);
// Every item of the current workspace, read in bulk: the same findings as checkItems over all.
// False with *err when the store cannot be read.
bool checkEncyclopedia(Encyclopedia& ency, QList<ModelFinding>* findings, Error* err);

// What a repair changed, to take it back: the item's record as it was, a relation removed,
// a definition made.
struct ModelRepair {
  ModelFinding finding;
  bool done = false;
  ItemRecord before;            // the item whose property was mended
  qint32 removedRelation[3]{};  // type, id1, id2 of a relation removed
  qint32 madeDefinition = 0;    // the definition made for a symbol
};
// Mends one finding (one store transaction); false with *err when it cannot.
bool applyRepair(Encyclopedia& ency, ModelRepair* repair, Error* err);
// Takes a repair back (one store transaction).
bool undoRepair(Encyclopedia& ency, ModelRepair* repair, Error* err);

}  // namespace qx::engine

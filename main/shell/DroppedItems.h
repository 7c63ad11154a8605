#pragma once
// The repository items dropped on the main window: a list of three digits of count, then per
// item ";" + id (10) + "," + class (2) + "," + type (4), each number read as VB's Val reads it.
#include <QList>
#include <QString>

namespace qx::main {

struct DroppedItem {
  qint32 id = 0;
  qint32 itemClass = 0;
  qint32 type = 0;
};

// The items of a list, up to its count or its end; false when the count or an item's number
// cannot be read (the items before it are kept in *items).
bool readDroppedItems(const QString& list, QList<DroppedItem>* items);

}  // namespace qx::main

#pragma once
// The property-history reader, created by class id: one stored version of an item (its name,
// class, type and properties as the history row of that save recorded them), read from the
// history rows of the encyclopedia behind a database control block (QXDBIO_GetControlBlock).
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::engine {

struct HistoryEntry;

class PropertyHistoryReader : public qx::com::Object {
  Q_OBJECT
 public:
  // Reads the version of the item named by Guid (or, when Guid is empty, by the item id
  // DdId) in workspace WorkspaceId (0: the encyclopedia's current workspace). Version 0 or
  // more names a stored version; a negative Version asks for the latest one and receives its
  // number. The result is non-zero when a version was read: then Name, PropertyText (the
  // "[[[name]]]" CR LF value CR LF blocks), ItemClass and ItemType are filled and Version
  // holds the version read. 0 when nothing was read (no open encyclopedia behind the control
  // block, no such item or version); the outputs are then left as they were.
  // Reserved is not used.
  Q_INVOKABLE qint32 PropertyHistoryVersion(const QVariant& ControlBlock, const QString& Reserved,
                                            qint32& WorkspaceId, const QVariant& DdId, const QString& Guid,
                                            qint32& Version, QString& Name, QString& PropertyText,
                                            qint32& ItemClass, qint32& ItemType);
  // The same read for the restore of an old version: DdId, by reference, is the item's id
  // when Guid is empty and receives the id of the version read. A version the item's history
  // lacks (or no history at all) turns Version negative (-1); the other outputs are then left
  // as they were.
  Q_INVOKABLE qint32 ReadVersion(const QVariant& ControlBlock, const QString& Reserved, qint32& WorkspaceId,
                                 qint32& DdId, const QString& Guid, qint32& Version, QString& Name,
                                 QString& PropertyText, qint32& ItemClass, qint32& ItemType);

 private:
  // The history row read: 0 when there is none (missing is set when the encyclopedia answered
  // and the history simply lacks that version).
  qint32 read(const QVariant& ControlBlock, qint32& WorkspaceId, const QVariant& DdId, const QString& Guid,
              qint32& Version, QString& Name, QString& PropertyText, qint32& ItemClass, qint32& ItemType,
              qint32* readId, bool* missing);
};

}  // namespace qx::engine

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
  // The same member under its other name.
  Q_INVOKABLE qint32 ReadVersion(const QVariant& ControlBlock, const QString& Reserved, qint32& WorkspaceId,
                                 const QVariant& DdId, const QString& Guid, qint32& Version, QString& Name,
                                 QString& PropertyText, qint32& ItemClass, qint32& ItemType);
};

}  // namespace qx::engine

#include "platform/engine/components/PropertyHistoryReader.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/ModelTypes.h"

#include <optional>

namespace qx::engine {

QX_REGISTER_CLASS(PropertyHistoryReader, "", "{5506F481-61D7-4D41-94E4-347C4DE4F911}")

namespace {

// A whole number from a Variant argument; nothing for anything else.
std::optional<qint32> wholeNumber(const QVariant& value) {
  bool ok = false;
  const qint32 n = value.toInt(&ok);
  if (!ok) return std::nullopt;
  return n;
}

// The history row of the version asked for: the last row of that version (a version saved
// and then deleted answers with its deletion row, which still holds the properties), or for
// a negative version the last row of all.
std::optional<HistoryEntry> pick(const QList<HistoryEntry>& rows, qint32 version) {
  for (qsizetype i = rows.size() - 1; i >= 0; --i)
    if (version < 0 || rows[i].version == version) return rows[i];
  return std::nullopt;
}

}  // namespace

qint32 PropertyHistoryReader::read(const QVariant& ControlBlock, qint32& WorkspaceId, const QVariant& DdId,
                                   const QString& Guid, qint32& Version, QString& Name, QString& PropertyText,
                                   qint32& ItemClass, qint32& ItemType, qint32* readId, bool* missing) {
  *missing = false;
  const std::optional<qint32> block = wholeNumber(ControlBlock);
  if (!block) return 0;
  Encyclopedia* ency = EngineState::instance().encyclopediaOf(*block);
  if (!ency) return 0;
  const qint32 workspace = WorkspaceId != 0 ? WorkspaceId : ency->currentWorkspace();
  ModelStore& store = ency->store();
  Error err;
  QList<HistoryEntry> rows;
  if (!Guid.isEmpty()) {
    // Only the rows of the version asked for are read: their memo texts are the large part.
    rows = store.historyByGuid(workspace, Guid, &err, Version);
  } else {
    const std::optional<qint32> id = wholeNumber(DdId);
    if (!id || *id == 0) return 0;
    if (workspace == ency->currentWorkspace()) {
      rows = store.history(*id, &err);
    } else {
      for (const HistoryEntry& h : store.allHistory(&err))
        if (h.ddId == *id && h.workspaceId == workspace) rows << h;
    }
  }
  if (err.code != ErrorCode::None) return 0;
  const std::optional<HistoryEntry> row = pick(rows, Version);
  if (!row) {
    *missing = true;
    return 0;
  }
  Name = row->name;
  PropertyText = row->memo;
  ItemClass = row->itemClass;
  ItemType = row->type;
  Version = row->version;
  *readId = row->ddId;
  return 1;
}

qint32 PropertyHistoryReader::PropertyHistoryVersion(const QVariant& ControlBlock, const QString&,
                                                     qint32& WorkspaceId, const QVariant& DdId, const QString& Guid,
                                                     qint32& Version, QString& Name, QString& PropertyText,
                                                     qint32& ItemClass, qint32& ItemType) {
  qint32 id = 0;
  bool missing = false;
  return read(ControlBlock, WorkspaceId, DdId, Guid, Version, Name, PropertyText, ItemClass, ItemType, &id, &missing);
}

qint32 PropertyHistoryReader::ReadVersion(const QVariant& ControlBlock, const QString&, qint32& WorkspaceId,
                                          qint32& DdId, const QString& Guid, qint32& Version, QString& Name,
                                          QString& PropertyText, qint32& ItemClass, qint32& ItemType) {
  qint32 id = 0;
  bool missing = false;
  const qint32 rc = read(ControlBlock, WorkspaceId, QVariant(DdId), Guid, Version, Name, PropertyText, ItemClass,
                         ItemType, &id, &missing);
  if (rc) DdId = id;
  else if (missing) Version = -1;
  return rc;
}

}  // namespace qx::engine

// The IMF engine object: definitions (and any item read as one) found, created, opened,
// read, changed, saved, renamed, deleted and closed.
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/ImfSupport.h"

#include "platform/engine/EncyTransaction.h"

#include <QRegularExpression>
#include <limits>
#include <QUuid>

namespace qx::engine {

using namespace imf;

namespace {

// Definition fields (DEFFLD).
enum DefinitionField : qint32 {
  kFieldIsUndefined = 0, kFieldClassNumber, kFieldIdentity4, kFieldAuditId, kFieldIdentity, kFieldLock,
  kFieldClassName, kFieldName, kFieldTypeName, kFieldTypeNumber, kFieldUpdateDate, kFieldUpdateTime,
  kFieldQualifiedName, kFieldLockedByMe
};

// System fields (QXGetDefinitionSystemField): the definition fields, and beyond them the
// engine's own columns that no definition field gives.
enum SystemField : qint32 {
  kSystemFieldGuid = 14,  // the item's GUID, "{...}", kept across workspaces and versions
};

QString truth(bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); }

// Whether this process holds the item's lock through any of its handles.
bool lockedByMe(qint32 ddId) {
  for (qint32 h : state().openDefinitions())
    if (const OpenDefinition* d = state().definition(h); d && d->locked && d->record.item.ddId == ddId) return true;
  return false;
}

qint32 fieldText(const OpenDefinition& d, qint32 field, QString* text) {
  const Item& i = d.record.item;
  const Metamodel* mm = metamodel();
  switch (field) {
    case kFieldIsUndefined: *text = truth(i.isNew()); break;
    case kFieldClassNumber: *text = QString::number(i.itemClass); break;
    case kFieldIdentity4:
    case kFieldIdentity: *text = QString::number(i.ddId); break;
    case kFieldAuditId: *text = i.auditId; break;
    // "T" while any session holds the item's lock, as the lock flag readers expect.
    case kFieldLock: *text = truth(!i.isNew() && ency() && !ency()->store().lockHolder(i.ddId).isEmpty()); break;
    case kFieldClassName: *text = mm ? mm->className(i.itemClass) : QString(); break;
    case kFieldName:
    case kFieldQualifiedName: *text = i.name; break;
    case kFieldTypeName: {
      const MetaType* t = mm ? mm->type(i.itemClass, i.type) : nullptr;
      *text = t ? t->name : QString();
      break;
    }
    case kFieldTypeNumber: *text = QString::number(i.type); break;
    case kFieldUpdateDate: *text = i.updateDate; break;
    case kFieldUpdateTime: *text = i.updateTime; break;
    case kFieldLockedByMe: *text = truth(d.locked || lockedByMe(i.ddId)); break;
    default: text->clear(); return IME_INVALIDVALUE;
  }
  return IME_OK;
}

// The checks of a new item name (empty, too long).
qint32 checkName(const QString& name) {
  if (name.trimmed().isEmpty()) return IME_CREATENULLNAME;
  if (name.size() > kMaxItemNameLength) return IME_NAMETOOLONG;
  return IME_OK;
}

qint32 findNext(qint32 itemClass, qint32 previous, const QString& name, qint32 type, qint32& found) {
  found = 0;
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  Error err;
  found = e->store().findNext(ItemFilter{itemClass, type, name, 0}, previous, &err);
  if (err.code != ErrorCode::None) return code(err);
  return found ? IME_OK : IME_DEFFINDFAILED;
}

// A definition name may arrive in the written form of qualified names, quoted ("a b"): the item
// takes it without its quotes, as a rename by id does.
qint32 createDefinition(const QString& name, qint32 type, qint32& handle) {
  handle = 0;
  if (!ency()) return kNoEncyclopedia;
  Error err;
  handle = state().createDefinition(unquoted(name), type, &err);
  return handle ? IME_OK : code(err, IME_DEFFINDFAILED, IME_DEFCREATEFAILED);
}

qint32 openLock(qint32 lock, qint32 ddId, qint32& handle, QString* message) {
  Error err;
  handle = ency() ? state().openDefinition(ddId, lock != 0, &err) : 0;
  if (!ency()) err = Error{ErrorCode::NoEncyclopedia, QStringLiteral("No encyclopedia is open."), 0};
  if (handle > 0) return IME_OK;
  handle = -1;  // callers test the handle, not the result
  if (message) *message = err.message;
  return code(err);
}

qint32 save(qint32 handle, qint32& ddId) {
  OpenDefinition* d = definitionOf(handle);
  if (!d) return IME_DEFBADHANDLE;
  const bool isNew = d->record.item.isNew();
  ddId = d->record.item.ddId;
  Error err;
  if (!state().saveDefinition(handle, &ddId, &err)) return code(err, IME_DEFFINDFAILED, IME_DEFSAVEFAILED);
  if (isNew) notifyNewObject(ddId);
  return IME_OK;
}

qint32 rename(qint32 ddId, const QString& name) {
  if (!ency()) return kNoEncyclopedia;
  if (const qint32 rc = checkName(name)) return rc;
  Error err;
  const qint32 h = state().openDefinition(ddId, true, &err);
  if (h <= 0) return code(err);
  state().definition(h)->record.item.name = name;
  qint32 id = ddId;
  const bool saved = state().saveDefinition(h, &id, &err);
  state().closeDefinition(h);
  if (!saved) return code(err, IME_DEFFINDFAILED, IME_RENAMEREKEYFAILED);
  notifyRekeyedObject(ddId, id);
  return IME_OK;
}

qint32 deleteDeep(qint32 handle, QString* message) {
  OpenDefinition* d = definitionOf(handle);
  if (!d) return IME_DEFBADHANDLE;
  const qint32 ddId = d->record.item.ddId;
  const bool stored = !d->record.item.isNew();
  Error err;
  if (!state().deleteDefinitionDeep(handle, &err)) {
    if (message) *message = err.message;
    return code(err, IME_DEFFINDFAILED, IME_DEFDELFAILED);
  }
  if (stored) notifyDeletedObject(ddId);
  return IME_OK;
}

}  // namespace

qint32 ImfEngine::impl_QXFindDefinition(qint32& lpidPrevDefinition, const QString& bsDefinitionName,
                                        qint32& lpwDefinitionType, qint32& lpidDefinitionRet) {
  return findNext(kDefinitionClass, lpidPrevDefinition, unquoted(bsDefinitionName), lpwDefinitionType,
                  lpidDefinitionRet);
}

qint32 ImfEngine::impl_QXFindObject(qint32 iClass, qint32& lpidPrevObject, const QString& bsObjectName,
                                    qint32& lpwObjectType, qint32& lpidObjectRet) {
  if (iClass < 0 || iClass > kDefinitionClass) {
    lpidObjectRet = 0;
    return IME_BADOBJECTCLASS;
  }
  return findNext(iClass, lpidPrevObject, bsObjectName, lpwObjectType, lpidObjectRet);
}

qint32 ImfEngine::impl_QXAccessDefinition(qint32& lpidPrevDefinition, const QString& bsDefinitionName,
                                          qint32& lpwDefinitionType, qint32 dwSaveMode, qint32& lpidDefinitionRet,
                                          qint32& lphDefHandleRet, qint32& lpwIsDefNew) {
  Q_UNUSED(dwSaveMode);
  lphDefHandleRet = 0;
  lpwIsDefNew = 0;
  qint32 found = 0;
  const qint32 rc = findNext(kDefinitionClass, lpidPrevDefinition, bsDefinitionName, lpwDefinitionType, found);
  lpidDefinitionRet = found;
  if (rc == IME_OK) return openLock(1, found, lphDefHandleRet, nullptr);
  if (rc != IME_DEFFINDFAILED) return rc;
  if (bsDefinitionName.contains(QLatin1Char('*'))) return IME_DEFFINDFAILED;  // a pattern names no new item
  const qint32 created = createDefinition(bsDefinitionName, lpwDefinitionType, lphDefHandleRet);
  if (created != IME_OK) return created;
  lpidDefinitionRet = definitionOf(lphDefHandleRet)->record.item.ddId;
  lpwIsDefNew = 1;
  return IME_OK;
}

qint32 ImfEngine::impl_QXCreateDefinition(const QString& bsDefinitionName, qint32 wDefinitionType,
                                          qint32& lphDefHandleRet) {
  return createDefinition(bsDefinitionName, wDefinitionType, lphDefHandleRet);
}

qint32 ImfEngine::impl_QXCreateDefinitionEx(const QString& bsDefinitionName, qint32 wDefinitionType, qint32 dwCreateMode,
                                            qint32& lphDefHandleRet) {
  Q_UNUSED(dwCreateMode);
  return createDefinition(bsDefinitionName, wDefinitionType, lphDefHandleRet);
}

qint32 ImfEngine::impl_QXOpenDefinition(qint32& lpidDefinition, qint32& lphDefHandleRet) {
  lphDefHandleRet = 0;
  if (!ency()) return kNoEncyclopedia;
  Error err;
  lphDefHandleRet = state().openDefinition(lpidDefinition, false, &err);
  if (lphDefHandleRet > 0) return IME_OK;
  lphDefHandleRet = 0;
  return code(err);
}

qint32 ImfEngine::impl_QXOpenLockDefinition(qint32 bLock, qint32& lpidDefinition, qint32& lphDefHandleRet) {
  return openLock(bLock, lpidDefinition, lphDefHandleRet, nullptr);
}

qint32 ImfEngine::impl_QXOpenLockDefinitionReturn(qint32 bLock, qint32& lpidDefinition, qint32& lphDefHandleRet,
                                                  QString& pbsMessageBuff, qint32 wMessageMax) {
  QString message;
  const qint32 rc = openLock(bLock, lpidDefinition, lphDefHandleRet, &message);
  setText(pbsMessageBuff, message, wMessageMax);
  return rc;
}

qint32 ImfEngine::impl_QXGetDefinitionField(qint32& lphDefHandle, qint32 wFieldId, QString& pbsValueRet,
                                            qint32 wValueMax) {
  OpenDefinition* d = definitionOf(lphDefHandle);
  QString text;
  const qint32 rc = d ? fieldText(*d, wFieldId, &text) : IME_DEFBADHANDLE;
  setText(pbsValueRet, text, wValueMax);
  return rc;
}

qint32 ImfEngine::impl_QXSetDefinitionField(qint32& lphDefHandle, qint32 wFieldId, const QString& bsDefValue) {
  OpenDefinition* d = definitionOf(lphDefHandle);
  if (!d) return IME_DEFBADHANDLE;
  if (d->readOnly) return IME_NOPERMISSION;  // opened without a lock
  if (wFieldId != kFieldName) return IME_DEFMODFAILED;  // the other fields are the engine's
  if (const qint32 rc = checkName(bsDefValue)) return rc;
  d->record.item.name = bsDefValue;
  return IME_OK;
}

qint32 ImfEngine::impl_QXGetDefinitionSystemField(qint32& lphDefHandle, qint32 wFieldId, QString& pbsValueRet,
                                                  qint32 wValueMax) {
  if (wFieldId != kSystemFieldGuid) return impl_QXGetDefinitionField(lphDefHandle, wFieldId, pbsValueRet, wValueMax);
  const OpenDefinition* d = definitionOf(lphDefHandle);
  setText(pbsValueRet, d ? d->record.item.guid : QString(), wValueMax);
  return d ? IME_OK : IME_DEFBADHANDLE;
}

qint32 ImfEngine::impl_QXGetDefinitionType(qint32& lphDefHandle, qint32& lpiType) {
  const OpenDefinition* d = definitionOf(lphDefHandle);
  lpiType = d ? d->record.item.type : 0;
  return d ? IME_OK : IME_DEFBADHANDLE;
}

qint32 ImfEngine::impl_QXGetDefinitionClass(qint32& lphDefHandle, qint32& lpiClass) {
  const OpenDefinition* d = definitionOf(lphDefHandle);
  lpiClass = d ? d->record.item.itemClass : 0;
  return d ? IME_OK : IME_DEFBADHANDLE;
}

qint32 ImfEngine::impl_QXGetDefinitionName(qint32& lphDefHandle, QString& pbsNameRet, qint32 cbNameMax) {
  const OpenDefinition* d = definitionOf(lphDefHandle);
  setText(pbsNameRet, d ? d->record.item.name : QString(), cbNameMax);
  return d ? IME_OK : IME_DEFBADHANDLE;
}

qint32 ImfEngine::impl_QXSetDefinitionName(qint32& lphDefHandle, const QString& bsDefinitionName) {
  return impl_QXSetDefinitionField(lphDefHandle, kFieldName, bsDefinitionName);
}

qint32 ImfEngine::impl_QXSaveDefinition(qint32& lphDefHandle, qint32& lpidDefinitionRet) {
  return save(lphDefHandle, lpidDefinitionRet);
}

qint32 ImfEngine::impl_QXSaveDefinitionEx(qint32& lphDefHandle, qint32 dwSaveMode, qint32& lpidDefinitionRet) {
  Q_UNUSED(dwSaveMode);
  return save(lphDefHandle, lpidDefinitionRet);
}

qint32 ImfEngine::impl_QXSaveDefinitionEx2(qint32& lphDefHandle, qint32& lpidDefinitionRet, qint32 bCleanUpDFXData) {
  Q_UNUSED(bCleanUpDFXData);
  return save(lphDefHandle, lpidDefinitionRet);
}

qint32 ImfEngine::impl_QXDeleteDefinition(qint32& lphDefHandle) {
  const OpenDefinition* d = definitionOf(lphDefHandle);
  if (!d) return IME_DEFBADHANDLE;
  if (!d->locked && !d->record.item.isNew()) return IME_DEFDELFAILED;  // opened for reading only
  return deleteDeep(lphDefHandle, nullptr);
}

qint32 ImfEngine::impl_QXDeleteDefinitionDeep(qint32& v_lngDefHandle, QString& r_strErrMsg, qint32 v_lngMaxErrMsg) {
  QString message;
  const qint32 rc = deleteDeep(v_lngDefHandle, &message);
  setText(r_strErrMsg, message, v_lngMaxErrMsg);
  return rc;
}

qint32 ImfEngine::impl_QXCloseDefinition(qint32& lphDefHandle) {
  return state().closeDefinition(lphDefHandle) ? IME_OK : IME_DEFBADHANDLE;
}

qint32 ImfEngine::impl_QXRenameDefinition(qint32 ddId, const QString& bsName) { return rename(ddId, bsName); }

qint32 ImfEngine::impl_QXRemoteRenameDefinition(qint32 ddId, const QString& bsName) {
  return rename(ddId, unquoted(bsName));
}

qint32 ImfEngine::impl_QXGetIdFromGuid(const QString& bsGuid, qint32& lpddIdRet) {
  lpddIdRet = 0;
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  SqlQuery q = e->connection().query(QStringLiteral("SELECT ddId FROM Entity WHERE GUID = ? AND WID = ? AND Deleted = 0"),
                                     {bsGuid.trimmed(), e->currentWorkspace()});
  if (q.next()) {
    lpddIdRet = q.int32(0);
    return IME_OK;
  }
  return q.failed() ? code(q.error()) : IME_DEFFINDFAILED;
}

qint32 ImfEngine::impl_QXGetStringGUID(QString& lpBuffer, qint32 wBufferLen) {
  setText(lpBuffer, QUuid::createUuid().toString(QUuid::WithBraces).toUpper(), wBufferLen);
  return wBufferLen >= 38 ? IME_OK : IME_FIELDTOOSHORT;
}

qint32 ImfEngine::impl_QXGetFQNameFromQXKey(qint32 wClass, qint32 wType, const QString& bsName, const QString& bsAttrs,
                                            QString& pbsFQNameRet, qint32 wValueMax) {
  Q_UNUSED(bsAttrs);  // items are keyed by class, type and name alone
  Encyclopedia* e = ency();
  QString name;
  qint32 rc = kNoEncyclopedia;
  if (e) {
    Error err;
    const qint32 id = e->store().findByName(wClass, wType, unquoted(bsName), &err);
    Item item;
    rc = id && e->store().read(id, &item, &err) ? IME_OK : IME_DEFFINDFAILED;
    if (rc == IME_OK) name = item.name;
  }
  setText(pbsFQNameRet, name, wValueMax);
  return rc;
}

qint32 ImfEngine::impl_QXScrubName(const QString& bsObjectNameIn, QString& pbsObjectNameOut, qint32 dwSize) {
  // A name as the store keeps it: no control characters, single blanks, no blanks at the
  // ends, at most the longest name.
  static const QRegularExpression controls(QStringLiteral("[\\x00-\\x1F\\x7F]"));
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  QString name = bsObjectNameIn;
  name.replace(controls, QStringLiteral(" "));
  name = name.replace(blanks, QStringLiteral(" ")).trimmed().left(kMaxItemNameLength);
  setText(pbsObjectNameOut, name, dwSize);
  return IME_OK;
}

qint32 ImfEngine::impl_QXCheckRelationNameExists(const QString& bsRelationName) {
  const Metamodel* mm = metamodel();
  if (!mm) return kNoEncyclopedia;
  for (qint32 r = 0; r <= mm->maxRelationType(); ++r)
    if (const MetaRelationType* t = mm->relationType(r))
      if (t->name.compare(bsRelationName, Qt::CaseInsensitive) == 0 ||
          (!t->alias.isEmpty() && t->alias.compare(bsRelationName, Qt::CaseInsensitive) == 0))
        return IME_OK;
  return IME_NORELATION;
}

qint32 ImfEngine::impl_QXEditDefinition(qint32 idDefinition, qint32 bReadOnly) {
  return editDefinition(idDefinition, bReadOnly != 0, 0);
}

qint32 ImfEngine::impl_QXEditDefinitionWithParentHwnd(qint32 hWndParent, qint32 idDefinition, qint32 bReadOnly) {
  return editDefinition(idDefinition, bReadOnly != 0, hWndParent);
}

qint32 ImfEngine::impl_QXGetEditObjectByddId(qint32 ddId, qint32 bLock, QString& pbsBufferOut, qint32 dwBufferOutMax,
                                             qint32& lplpObjRet) {
  // An edit object is a definition open under a handle.
  QString message;
  qint32 handle = 0;
  const qint32 rc = ency() ? openLock(bLock, ddId, handle, &message) : kNoEncyclopedia;
  lplpObjRet = rc == IME_OK ? handle : 0;
  setText(pbsBufferOut, message, dwBufferOutMax);
  return rc;
}

qint32 ImfEngine::impl_QXReleaseEditObjectByddId(qint32 ddId, qint32 lpObject, QString& pbsBufferOut,
                                                 qint32 dwBufferOutMax) {
  const OpenDefinition* d = definitionOf(lpObject);
  if (!d || d->record.item.ddId != ddId) {
    setText(pbsBufferOut, QStringLiteral("No edit object %1 is open for item %2.").arg(lpObject).arg(ddId), dwBufferOutMax);
    return IME_DEFBADHANDLE;
  }
  setText(pbsBufferOut, QString(), dwBufferOutMax);
  state().closeDefinition(lpObject);
  return IME_OK;
}

// ---- memo buffers, expansions, GUID forms and item walks -------------------------------------

namespace {

// A memo as the history keeps properties: "[[[name]]]" CR LF value CR LF per property.
QString memoText(const QList<std::pair<QString, QString>>& blocks) {
  QString memo;
  for (const auto& [name, value] : blocks) memo += QStringLiteral("[[[") + name + QStringLiteral("]]]\r\n") + value + QStringLiteral("\r\n");
  return memo;
}

// The blocks of a memo in their order (any name, the item's own columns too).
QList<std::pair<QString, QString>> memoBlocks(const QString& memo) {
  static const QString open = QStringLiteral("[[["), close = QStringLiteral("]]]"), lineBreak = QStringLiteral("\r\n");
  QList<std::pair<QString, QString>> blocks;
  qsizetype at = memo.indexOf(open);
  while (at >= 0) {
    const qsizetype nameEnd = memo.indexOf(close, at + 3);
    if (nameEnd < 0) break;
    qsizetype start = nameEnd + 3;
    if (memo.mid(start, 2) == lineBreak) start += 2;
    const qsizetype next = memo.indexOf(open, start);
    qsizetype end = next < 0 ? memo.size() : next;
    if (end - 2 >= start && memo.mid(end - 2, 2) == lineBreak) end -= 2;
    blocks.append({memo.mid(at + 3, nameEnd - at - 3), memo.mid(start, std::max<qsizetype>(end - start, 0))});
    at = next;
  }
  return blocks;
}

// An item walk over an open definition: its properties as they stood when the walk started.
struct ItemWalk {
  qint32 ddId = 0, type = 0;
  QList<std::pair<QString, QString>> items;
};

HandleTable<ItemWalk>& walks() {
  static HandleTable<ItemWalk> table{kEngineHandleBase + 0x14000000};
  return table;
}

ItemWalk walkOf(const OpenDefinition& d) {
  ItemWalk w{d.record.item.ddId, d.record.item.type, {}};
  for (const PropertyBag::Entry& e : d.record.properties.entries()) w.items.append({e.name, e.value});
  return w;
}

// Element nElement (from 1) of a walk: level 1, the definition, the element's number as its
// key, no flags or prefix, the property's name and its value.
qint32 walkElement(const ItemWalk& w, qint32 nElement, qint32& level, qint32& ddId, qint32& type, qint32& keyNo,
                   qint32& flags, QString& prefix, qint32 cbPrefix, QString& name, qint32 cbName, QString& attrs,
                   qint32 cbAttrs) {
  if (nElement < 1 || nElement > w.items.size()) return IME_DEFNOSUCHATTR;
  const auto& [itemName, value] = w.items.at(nElement - 1);
  level = 1;
  ddId = w.ddId;
  type = w.type;
  keyNo = nElement;
  flags = 0;
  setText(prefix, QString(), cbPrefix);
  setText(name, itemName, cbName);
  setText(attrs, value, cbAttrs);
  return cbName < itemName.size() || cbAttrs < value.size() ? IME_FIELDTOOSHORT : IME_OK;
}

}  // namespace

qint32 ImfEngine::impl_QXBuildMemoBuffer(const QString& lpBuffer, const QString& lpAttrName, const QString& lpAttrValue,
                                         QString& lpMemoRet, qint32 wMaxMemoRet) {
  const QString name = lpAttrName.trimmed();
  if (name.isEmpty() || name.contains(QLatin1String("]]]"))) return IME_BADPARAMETER;
  QList<std::pair<QString, QString>> blocks = memoBlocks(lpBuffer);
  bool replaced = false;
  for (auto& block : blocks)
    if (!replaced && block.first.compare(name, Qt::CaseInsensitive) == 0) {
      block.second = lpAttrValue;
      replaced = true;
    }
  if (!replaced) blocks.append({name, lpAttrValue});
  const QString memo = memoText(blocks);
  if (wMaxMemoRet < memo.size()) return IME_DEFSETATTROVERRUNSMEMO;  // the caller's buffer is left as it was
  setText(lpMemoRet, memo, wMaxMemoRet);
  return IME_OK;
}

qint32 ImfEngine::impl_QXExpandDefinition(qint32& lphDefinitionHandle, const QString& bsAttribute, QString& pbsExpRet,
                                          qint32 cbExpRet) {
  // Properties hold their text as it is shown: the expansion is the value as plain text.
  QString value;
  const qint32 rc = impl_QXGetAttribute(lphDefinitionHandle, bsAttribute, value, std::numeric_limits<qint32>::max());
  if (rc != IME_OK) return rc;
  setText(pbsExpRet, value, cbExpRet);
  return cbExpRet < value.size() ? IME_FIELDTOOSHORT : IME_OK;
}

qint32 ImfEngine::impl_QXConvertASGUID() {
  // Every item of the current workspace gets its GUID in the registry form the engine writes
  // ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case); an item without one gets a new one.
  // Texts that are no GUID are left as they are (history finds items by them).
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  if (!e->isWorkspaceWritable()) return IME_NOPERMISSION;
  EncyConnection& db = e->connection();
  const qint32 wid = e->currentWorkspace();
  QList<std::pair<qint32, QString>> changes;
  {
    SqlQuery q = db.query(QStringLiteral("SELECT ddId, GUID FROM Entity WHERE WID = ?"), {wid});
    while (q.next()) {
      const QString guid = q.isNull(1) ? QString() : q.text(1).trimmed();
      QString wanted;
      if (guid.isEmpty()) {
        wanted = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
      } else if (const QUuid id = QUuid::fromString(guid); !id.isNull()) {
        wanted = id.toString(QUuid::WithBraces).toUpper();
      } else {
        continue;
      }
      if (wanted != q.text(1)) changes.append({q.int32(0), wanted});
    }
    if (q.failed()) return IME_PLUGASGUIDFAILED;
  }
  if (changes.isEmpty()) return IME_OK;
  Error err;
  EncyTransaction tx(db);
  if (!tx.ok(&err)) return IME_PLUGASGUIDFAILED;
  for (const auto& [ddId, guid] : changes)
    if (!db.exec(QStringLiteral("UPDATE Entity SET GUID = ? WHERE ddId = ? AND WID = ?"), {guid, ddId, wid}, &err))
      return IME_PLUGASGUIDFAILED;
  return tx.commit(&err) ? IME_OK : IME_PLUGASGUIDFAILED;
}

qint32 ImfEngine::impl_QXStartGetItemFromDefinition(qint32& lphDefHandle, qint32& lphGIFDHandleRet) {
  lphGIFDHandleRet = 0;
  const OpenDefinition* d = definitionOf(lphDefHandle);
  if (!d) return IME_DEFBADHANDLE;
  lphGIFDHandleRet = walks().add(walkOf(*d));
  return IME_OK;
}

qint32 ImfEngine::impl_QXDoGetItemFromDefinition(qint32& lphGIFDHandle, qint32 nElement, qint32& lpwLevelRet,
                                                 qint32& lpidDefinitionRet, qint32& lpwTypeRet, qint32& lpwKeyNoRet,
                                                 qint32& lpwFlagsRet, QString& pbsPrefixRet, qint32 cbPrefixRet,
                                                 QString& pbsNameRet, qint32 cbNameRet, QString& pbsAttrsRet,
                                                 qint32 cbAttrsRet) {
  const ItemWalk* w = walks().find(lphGIFDHandle);
  if (!w) return IME_NULLHANDLE;
  return walkElement(*w, nElement, lpwLevelRet, lpidDefinitionRet, lpwTypeRet, lpwKeyNoRet, lpwFlagsRet, pbsPrefixRet,
                     cbPrefixRet, pbsNameRet, cbNameRet, pbsAttrsRet, cbAttrsRet);
}

qint32 ImfEngine::impl_QXCloseGetItemFromDefinition(qint32& lphGIFDHandle) {
  if (!walks().remove(lphGIFDHandle)) return IME_NULLHANDLE;
  lphGIFDHandle = 0;
  return IME_OK;
}

qint32 ImfEngine::impl_QXGetItemFromDefinition(qint32& lphDefinitionHandle, qint32 nElement, qint32& lpwLevelRet,
                                               qint32& lpidDefinitionRet, qint32& lpwTypeRet, qint32& lpwKeyNoRet,
                                               qint32& lpwFlagsRet, QString& pbsPrefixRet, qint32 cbPrefixRet,
                                               QString& pbsNameRet, qint32 cbNameRet, QString& pbsAttrsRet,
                                               qint32 cbAttrsRet) {
  const OpenDefinition* d = definitionOf(lphDefinitionHandle);
  if (!d) return IME_DEFBADHANDLE;
  return walkElement(walkOf(*d), nElement, lpwLevelRet, lpidDefinitionRet, lpwTypeRet, lpwKeyNoRet, lpwFlagsRet,
                     pbsPrefixRet, cbPrefixRet, pbsNameRet, cbNameRet, pbsAttrsRet, cbAttrsRet);
}

// ---- definition hierarchies -------------------------------------------------------------------
// A definition's hierarchy is the tree of definitions below it, kept as relations of the
// metamodel's hierarchy kinds: each child "Is Child Of" its parent, the first child of a parent
// "Is First Child Of" it, and each later child "Is Next Sibling" of the one before it. A
// definition stands under one parent in a hierarchy.

namespace {

constexpr qint32 kRelIsChildOf = 40;      // child -> parent (41 "Is Parent Of" reads it back)
constexpr qint32 kRelIsFirstChildOf = 42;  // first child -> parent (43 "Has First Child")
constexpr qint32 kRelIsNextSibling = 44;   // child -> the sibling before it (45 "Is Prior Sibling")

// The children of a parent in their order: the first child, then each next sibling, then any
// child that the sibling links do not reach (added by another tool), by id.
QList<qint32> childrenOf(ModelStore& st, qint32 parent) {
  const QList<qint32> all = st.related(kRelIsChildOf + 1, parent);
  QList<qint32> ordered;
  qint32 at = st.related(kRelIsFirstChildOf + 1, parent).value(0);
  while (at && all.contains(at) && !ordered.contains(at)) {
    ordered << at;
    qint32 next = 0;
    for (qint32 candidate : st.related(kRelIsNextSibling + 1, at))
      if (all.contains(candidate) && !ordered.contains(candidate)) next = candidate;
    at = next;
  }
  for (qint32 c : all)
    if (!ordered.contains(c)) ordered << c;
  return ordered;
}

// Every definition below root, root not included.
QList<qint32> descendantsOf(ModelStore& st, qint32 root) {
  QList<qint32> found;
  QList<qint32> todo{root};
  while (!todo.isEmpty()) {
    for (qint32 c : childrenOf(st, todo.takeFirst()))
      if (c != root && !found.contains(c)) {
        found << c;
        todo << c;
      }
  }
  return found;
}

// Writes the children of parent in the order given: drops the links of the children it had and
// adds those of the list.
bool writeChildren(ModelStore& st, qint32 parent, const QList<qint32>& children, Error* err) {
  for (qint32 old : childrenOf(st, parent)) {
    if (!children.contains(old) && !st.deleteRelation(kRelIsChildOf, old, parent, err)) return false;
    if (!st.deleteRelation(kRelIsFirstChildOf, old, parent, err)) return false;
    for (qint32 before : st.related(kRelIsNextSibling, old))
      if (!st.deleteRelation(kRelIsNextSibling, old, before, err)) return false;
  }
  for (qsizetype i = 0; i < children.size(); ++i) {
    if (!st.addRelation(kRelIsChildOf, children[i], parent, err)) return false;
    if (i == 0 ? !st.addRelation(kRelIsFirstChildOf, children[i], parent, err)
               : !st.addRelation(kRelIsNextSibling, children[i], children[i - 1], err))
      return false;
  }
  return true;
}

bool isDefinition(ModelStore& st, qint32 id) {
  Item item;
  return id > 0 && st.read(id, &item) && item.itemClass == kDefinitionClass;
}

// Puts child under parent in the hierarchy of the open definition, after sibling (0: first).
qint32 placeChild(qint32 handle, qint32 child, qint32 parent, qint32 sibling) {
  const OpenDefinition* d = definitionOf(handle);
  if (!d) return IME_DEFBADHANDLE;
  if (d->readOnly) return IME_NOPERMISSION;  // opened without a lock
  ModelStore& st = ency()->store();
  const qint32 root = d->record.item.ddId;
  const QList<qint32> below = descendantsOf(st, root);
  if (parent != root && !below.contains(parent)) return IME_NOTAPARENT;
  if (child == root || child == parent || !isDefinition(st, child)) return IME_NOTACHILD;
  // The child may not go below itself.
  if (below.contains(child) && descendantsOf(st, child).contains(parent)) return IME_NOTACHILD;
  QList<qint32> children = childrenOf(st, parent);
  children.removeAll(child);
  qsizetype at = 0;
  if (sibling) {
    at = children.indexOf(sibling);
    if (at < 0) return IME_NOTACHILD;
    ++at;
  }
  children.insert(at, child);
  EncyTransaction tx(st.connection());
  Error e;
  if (!tx.ok(&e)) return imfResult(e);
  // Out of the place it had in this hierarchy.
  for (qint32 old : st.related(kRelIsChildOf, child))
    if (old != parent && (old == root || below.contains(old))) {
      QList<qint32> rest = childrenOf(st, old);
      rest.removeAll(child);
      if (!writeChildren(st, old, rest, &e)) return imfResult(e);
    }
  if (!writeChildren(st, parent, children, &e) || !tx.commit(&e)) return imfResult(e);
  return IME_OK;
}

}  // namespace

qint32 ImfEngine::impl_QXMakeAsFirstChild(qint32& lphDefHandle, qint32& lpdwChildHandle, qint32& lpdwParentHandle) {
  return placeChild(lphDefHandle, lpdwChildHandle, lpdwParentHandle, 0);
}

qint32 ImfEngine::impl_QXMakeAsChildAfter(qint32& lphDefHandle, qint32& lpdwChildHandle, qint32& lpdwParentHandle,
                                          qint32& lpdwSiblingHandle) {
  if (lpdwSiblingHandle == 0) return IME_NOTACHILD;
  return placeChild(lphDefHandle, lpdwChildHandle, lpdwParentHandle, lpdwSiblingHandle);
}

// Puts the hierarchy of the open definition in order: children that are no longer definitions
// (deleted since) leave it, and every parent's children are linked again in their order.
// IME_NOTAHIERARCHY when the definition has no children.
qint32 ImfEngine::impl_QXArrangeHierarchies(qint32& lphDefHandle) {
  const OpenDefinition* d = definitionOf(lphDefHandle);
  if (!d) return IME_DEFBADHANDLE;
  if (d->readOnly) return IME_NOPERMISSION;
  ModelStore& st = ency()->store();
  const qint32 root = d->record.item.ddId;
  if (st.related(kRelIsChildOf + 1, root).isEmpty()) return IME_NOTAHIERARCHY;
  EncyTransaction tx(st.connection());
  Error e;
  if (!tx.ok(&e)) return imfResult(e);
  QList<qint32> todo{root}, seen{root};
  while (!todo.isEmpty()) {
    const qint32 parent = todo.takeFirst();
    QList<qint32> kept;
    for (qint32 c : childrenOf(st, parent))
      if (!seen.contains(c) && isDefinition(st, c)) kept << c;
    if (!writeChildren(st, parent, kept, &e)) return imfResult(e);
    seen << kept;
    todo << kept;
  }
  return tx.commit(&e) ? IME_OK : imfResult(e);
}

}  // namespace qx::engine

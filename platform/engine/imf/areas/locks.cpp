// The IMF engine object: encyclopedia locks, critical regions, freeze and check-out. Nothing
// here waits: locks held by this process are counts, and an item lock held by another
// session is answered at once (IME_DEFOPENFAILED).
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/ImfSupport.h"

#include <QDateTime>

namespace qx::engine {

using namespace imf;

namespace {

// Neither frozen nor checked out (QXFrozenOrCheckedOut answers 0 for "frozen or checked out").
constexpr qint32 kNotFrozenOrCheckedOut = 1;

qint32 lockBracket() {
  if (!ency()) return IME_ENCYLOCKFAILED;
  state().lockEncyclopedia();
  return IME_OK;
}

qint32 unlockBracket() {
  state().unlockEncyclopedia();  // an unmatched close is harmless
  return IME_OK;
}

}  // namespace

qint32 ImfEngine::impl_QXOpenLockEncyclopedia() { return lockBracket(); }

qint32 ImfEngine::impl_QXOpenLockEncyclopediaExt(qint32 iNetMode, qint32 iNetID) {
  Q_UNUSED(iNetMode);
  Q_UNUSED(iNetID);
  return lockBracket();
}

qint32 ImfEngine::impl_QXCloseUnlockEncyclopedia() { return unlockBracket(); }

qint32 ImfEngine::impl_QXCloseUnlockEncyclopediaExt(qint32 iNetMode, qint32 iNetID) {
  Q_UNUSED(iNetMode);
  Q_UNUSED(iNetID);
  return unlockBracket();
}

qint32 ImfEngine::impl_QXCloseUnlockCommitEncyclopedia(qint32 bCommit) {
  // Every change is committed when it is made: there is nothing left to commit here.
  Q_UNUSED(bCommit);
  return unlockBracket();
}

qint32 ImfEngine::impl_QXNetworkLock(const QString& bsPath, qint32 bLock, qint32 iNetMode, qint32 iNetID,
                                     const QString& bsAuditId, qint32& lplTimeRet, qint32& lpwErrorRet, qint32& lpWRet) {
  Q_UNUSED(iNetMode);
  Q_UNUSED(iNetID);
  Q_UNUSED(bsAuditId);
  lplTimeRet = qint32(QDateTime::currentSecsSinceEpoch());
  lpWRet = 0;
  // The lock of the open encyclopedia (the path names it, or is empty).
  Encyclopedia* e = ency();
  if (!e || (!bsPath.isEmpty() && bsPath != e->path())) {
    lpwErrorRet = IME_ENCYLOCKFAILED;
    return IME_ENCYLOCKFAILED;
  }
  lpwErrorRet = 0;
  return bLock ? lockBracket() : unlockBracket();
}

qint32 ImfEngine::impl_QXCriticalRegion(qint32 bLock, qint32 iNetID) {
  if (bLock)
    state().enterCriticalRegion(iNetID);
  else
    state().leaveCriticalRegion(iNetID);  // leaving a region not entered is harmless
  return IME_OK;
}

qint32 ImfEngine::impl_QXFreezeOrCheckOut(qint32& ddId, qint32 wAction) {
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  if (wAction < kActionCheckOut || wAction > kActionUnlock) return IME_INVALIDVALUE;
  Error err;
  if (!e->store().freezeOrCheckOut(ddId, wAction, &err)) return code(err);
  // Open handles of the item show the new marks.
  for (qint32 h : state().openDefinitions())
    if (OpenDefinition* d = state().definition(h); d && d->record.item.ddId == ddId) {
      Item fresh;
      if (e->store().read(ddId, &fresh)) {
        d->record.item.frozenBy = fresh.frozenBy;
        d->record.item.checkedOutBy = fresh.checkedOutBy;
      }
    }
  return IME_OK;
}

qint32 ImfEngine::impl_QXFrozenOrCheckedOut(qint32& lphDefHandle, QString& pbsMessageBuff, qint32 wMessageMax) {
  OpenDefinition* d = definitionOf(lphDefHandle);
  if (!d) {
    setText(pbsMessageBuff, QString(), wMessageMax);
    return IME_DEFBADHANDLE;
  }
  Item item = d->record.item;
  if (!item.isNew() && ency()) ency()->store().read(item.ddId, &item);  // the marks as stored now
  const QString message = ModelStore::statusMessage(item);
  setText(pbsMessageBuff, message, wMessageMax);
  return message.isEmpty() ? kNotFrozenOrCheckedOut : IME_OK;
}

}  // namespace qx::engine

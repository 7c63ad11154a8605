// The IMF engine object: lists of definitions read in one go (each entry handed out as an
// open definition), and the dependency list of an item for its XML extract.
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/imf/PropertyText.h"

#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace qx::engine {

using namespace imf;

namespace {

// The list could not be opened (callers raise their error 25 for it).
constexpr qint32 kListFailed = IME_DIAGSAVEFAILED;

// The types a list covers: the type, and with inheritance every type below it.
QList<qint32> typesOf(const Metamodel& mm, qint32 itemClass, qint32 type, bool inherit) {
  // Type 0 and classes other than definitions are passed on as they are, without looking for types
  // below them.
  QList<qint32> types{type};
  if (!inherit || type == 0 || itemClass != kDefinitionClass) return types;
  // The list grows while it is walked, so types found on the way are searched for their own
  // subtypes too. If 8 is below 5 and 9 below 8, asking for 5 gives 5, 8, 9. The contains check
  // keeps a type from being added twice and so ends the loop even if the types form a circle.
  for (qsizetype i = 0; i < types.size(); ++i)
    for (const MetaType* t : mm.types(itemClass))
      if (t->subTypeOf.contains(types[i]) && !types.contains(t->number)) types << t->number;
  return types;
}

// Builds the list and registers it with the session. With lock, the definitions are opened at
// once; without it, impl_QXExtractDefinitionListItem opens them when asked.
qint32 openList(QList<qint32> ids, bool lock, QString& message, qint32 messageMax, qint32& count, qint32& handle) {
  // The ids may come from several searches, one per type, so duplicates are removed. unique
  // compares neighbours only and needs the sort, which also puts the entries in ascending id
  // order.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  DefinitionList list;
  list.lock = lock;
  QStringList refused;
  for (qint32 id : ids) {
    DefinitionListEntry entry;
    entry.ddId = id;
    if (lock) {
      Error err;
      entry.handle = state().openDefinition(id, true, &err);
      if (entry.handle <= 0) {
        // -1 marks a refused lock, as opposed to 0 for a definition that isn't open yet. The entry
        // stays in the list and counts towards the total.
        entry.handle = -1;
        entry.message = err.message;
        refused << err.message;
      }
    }
    list.entries << entry;
  }
  // Must be read before the list is moved into the session.
  count = qint32(list.entries.size());
  handle = session().addList(std::move(list));
  setText(message, refused.join(QLatin1Char('\n')), messageMax);
  // Even when some locks were refused, the list exists and its handle is valid, so the caller
  // still has to close it.
  return refused.isEmpty() ? IME_OK : IME_UNABLETOLOCKALLITEMS;
}

// What an item needs with it in an extract: a diagram its symbols, a symbol its definition
// and child diagram, a definition the items its relational properties name; and so on.
QList<qint32> dependenciesOf(Encyclopedia& e, qint32 root) {
  // Walks outwards from the root, level by level. The root is put in seen at the start, so it
  // isn't part of the result, and items that refer to each other in a circle are visited once.
  ModelStore& store = e.store();
  QList<qint32> out;
  QSet<qint32> seen{root};
  QList<qint32> todo{root};
  auto add = [&](qint32 id) {
    if (id > 0 && !seen.contains(id)) {
      seen.insert(id);
      out << id;
      todo << id;
    }
  };
  while (!todo.isEmpty()) {
    const qint32 id = todo.takeFirst();
    ItemRecord rec;
    // An id that can't be read stays in the result, but nothing is followed from it.
    if (!store.read(id, &rec)) continue;
    if (rec.item.itemClass == kDiagramClass)
      for (qint32 s : store.symbolsOf(id)) add(s);
    if (rec.item.itemClass == kSymbolClass) {
      for (qint32 d : store.related(kRelDefinedBy, id)) add(d);
      for (qint32 d : store.related(kRelShowTo, id)) add(d);
    }
    // Applies to whatever class the item has, so diagrams and symbols also bring in the items that
    // their relational properties name.
    if (const MetaType* t = e.metamodel().type(rec.item.itemClass, rec.item.type))
      for (const MetaProperty& p : t->properties)
        if (isRelational(p))
          for (const PropertyReference& r : propertyReferences(e, p, rec.properties.value(p.name))) add(r.ddId);
  }
  return out;
}

qint32 writeDependencies(qint32 root, const QString& file, const QString& separator) {
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  if (!e->store().exists(root)) return IME_DEFFINDFAILED;
  if (file.trimmed().isEmpty()) return IME_INVALIDOUTPUTFILE;
  QStringList ids;
  for (qint32 id : dependenciesOf(*e, root)) ids << QString::number(id);
  // QSaveFile writes to a temporary file and replaces the target on commit, so a file already
  // there survives a failure. Ids 12 and 15 are written with the separator between them and none
  // after the last; an item without dependencies gives an empty file.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return IME_EXTRACTFILECANTCREATE;
  out.write(ids.join(separator).toUtf8());
  // commit() also fails when an earlier write did, so the result of write() needs no check of its
  // own.
  return out.commit() ? IME_OK : IME_EXTRACTFILECANTWRITETO;
}

}  // namespace

qint32 ImfEngine::impl_QXOpenDefinitionList(const QString& bsDefinitionName, qint32& lpwDefinitionClass,
                                            qint32& lpwDefinitionType, qint32 bLock, qint32 bInherit, qint32 bQuiet,
                                            QString& pbsMsgRet, qint32 wMsgMax, qint32& lpdwCount,
                                            qint32& lphDefList) {
  Q_UNUSED(bQuiet);  // the engine shows nothing either way: refusals come back in the message
  lpdwCount = 0;
  lphDefList = 0;
  Encyclopedia* e = ency();
  // The class must lie in the range from kDiagramClass to kDefinitionClass. Without an
  // encyclopedia the same error comes back, but with an empty message.
  if (!e || lpwDefinitionClass < kDiagramClass || lpwDefinitionClass > kDefinitionClass) {
    setText(pbsMsgRet, e ? QStringLiteral("No item class %1.").arg(lpwDefinitionClass) : QString(), wMsgMax);
    return kListFailed;
  }
  QList<qint32> ids;
  Error err;
  for (qint32 type : typesOf(e->metamodel(), lpwDefinitionClass, lpwDefinitionType, bInherit != 0)) {
    ids << e->store().find(ItemFilter{lpwDefinitionClass, type, bsDefinitionName, 0}, &err);
    // A failed search for one type abandons the whole list; no definition has been opened at this
    // point, so there is nothing to undo.
    if (err.code != ErrorCode::None) {
      setText(pbsMsgRet, err.message, wMsgMax);
      return kListFailed;
    }
  }
  return openList(ids, bLock != 0, pbsMsgRet, wMsgMax, lpdwCount, lphDefList);
}

qint32 ImfEngine::impl_QXOpenRelatedDefinitionList(qint32 ddId, qint32 RelType, qint32 bLock, qint32 bInherit,
                                                   qint32 bQuiet, QString& pbsMsgRet, qint32 wMsgMax,
                                                   qint32& lpdwCount, qint32& lphDefList) {
  Q_UNUSED(bInherit);
  Q_UNUSED(bQuiet);
  lpdwCount = 0;
  lphDefList = 0;
  Encyclopedia* e = ency();
  Error err;
  // Without an encyclopedia err stays empty, so the message below is empty as well.
  const QList<qint32> ids = e ? e->store().related(RelType, ddId, &err) : QList<qint32>();
  if (!e || err.code != ErrorCode::None) {
    setText(pbsMsgRet, err.message, wMsgMax);
    return kListFailed;
  }
  return openList(ids, bLock != 0, pbsMsgRet, wMsgMax, lpdwCount, lphDefList);
}

qint32 ImfEngine::impl_QXExtractDefinitionListItem(qint32& lphDefList, qint32 index, qint32& lpidDefinitionRet,
                                                   qint32& lphDefBlock) {
  // Index counts from 0. The id is filled in even if opening then fails, so the caller can tell
  // which item it was.
  lpidDefinitionRet = 0;
  lphDefBlock = 0;
  DefinitionList* list = session().list(lphDefList);
  if (!list) return IME_NULLHANDLE;
  if (index < 0 || index >= list->entries.size()) return IME_INVALIDVALUE;
  DefinitionListEntry& entry = list->entries[index];
  lpidDefinitionRet = entry.ddId;
  if (entry.handle < 0) {
    lphDefBlock = -1;
    return IME_DEFOPENFAILED;  // its lock was refused when the list was opened
  }
  // Opens the definition on first use, and again if the handle held here has been closed in the
  // meantime, with the lock setting the list was opened with.
  if (entry.handle == 0 || !state().definition(entry.handle)) {
    Error err;
    entry.handle = state().openDefinition(entry.ddId, list->lock, &err);
    if (entry.handle <= 0) {
      // Back to 0 rather than -1, so that a later call tries again instead of reporting a refused
      // lock.
      entry.handle = 0;
      return code(err);
    }
  }
  // From here on the caller owns the handle, and impl_QXCloseDefinitionList will leave it open.
  entry.handedOut = true;
  lphDefBlock = entry.handle;
  return IME_OK;
}

qint32 ImfEngine::impl_QXCloseDefinitionList(qint32& lphDefBlock) {
  DefinitionList* list = session().list(lphDefBlock);
  if (!list) return IME_NULLHANDLE;
  // Handles handed out stay open: their callers close them.
  for (const DefinitionListEntry& entry : list->entries)
    if (entry.handle > 0 && !entry.handedOut) state().closeDefinition(entry.handle);
  // Comes last, because the entries read above belong to the list being removed.
  session().removeList(lphDefBlock);
  return IME_OK;
}

qint32 ImfEngine::impl_QXGetDependencyListForXMLExtract(qint32 ddIdOfParent, const QString& bsNameOfOutputFile) {
  return writeDependencies(ddIdOfParent, bsNameOfOutputFile, QStringLiteral("\r\n"));
}

qint32 ImfEngine::impl_QXGetDependencyListForXMLExtractEx(qint32 ddIdOfParent, const QString& bsNameOfOutputFile,
                                                          const QString& v_strSeparator) {
  return writeDependencies(ddIdOfParent, bsNameOfOutputFile, v_strSeparator);
}

}  // namespace qx::engine

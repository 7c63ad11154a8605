// The IMF engine object: what a database synchronisation asks of a diagram: the definitions of
// a type its symbols depict (all of them, or those inside the symbols of one parent
// definition), and whether a symbol of a type and name is there, a line between two named
// symbols when such are named.
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/ImfSupport.h"

namespace qx::engine {

using namespace imf;

namespace {

bool sameName(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

// The symbols of the diagram of that name and type; IME_DIAGFINDFAILED when there is none.
qint32 diagramSymbols(ModelStore& store, const QString& name, qint32 type, QList<Item>* symbols) {
  Error err;
  const qint32 diagram = store.findByName(kDiagramClass, type, name.trimmed(), &err);
  if (err.code != ErrorCode::None) return code(err, IME_DIAGFINDFAILED);
  if (diagram == 0) return IME_DIAGFINDFAILED;
  const QList<qint32> ids = store.symbolsOf(diagram, &err);
  if (err.code != ErrorCode::None) return code(err);
  for (qint32 id : ids) {
    Item item;
    if (!store.read(id, &item, &err)) return code(err);
    symbols->append(item);
  }
  return IME_OK;
}

// The name of the symbol at one end of a line ("" for an open end).
QString endName(ModelStore& store, qint32 lineToNode, qint32 line, Error* err) {
  const qint32 node = store.nextRelated(lineToNode, line, 0, err);
  Item item;
  return node && store.read(node, &item, err) ? item.name : QString();
}

}  // namespace

qint32 ImfEngine::impl_QXGetddIdListForDBSync(const QString& bsDiagramName, qint32 wDiagramType, qint32 wDefTypeDesired,
                                              qint32 wDefTypeOfParent, qint32 ddIdOfParent, QString& pbsReturnString,
                                              qint32 wReturnStringMax) {
  setText(pbsReturnString, QString(), wReturnStringMax);
  if (!ency()) return kNoEncyclopedia;
  ModelStore& store = ency()->store();
  QList<Item> symbols;
  if (const qint32 rc = diagramSymbols(store, bsDiagramName, wDiagramType, &symbols); rc != IME_OK) return rc;
  Error err;
  const auto definitionOf = [&](qint32 symbol, Item* definition) {
    const qint32 id = store.nextRelated(kRelDefinedBy, symbol, 0, &err);
    return id != 0 && store.read(id, definition, &err);
  };
  QStringList ids;
  for (const Item& s : symbols) {
    Item definition;
    if (!definitionOf(s.ddId, &definition) || definition.type != wDefTypeDesired) continue;
    if (ddIdOfParent != 0) {
      // Inside a symbol of the parent definition.
      Item parent;
      const qint32 outer = s.parentSymbol;
      if (!outer || !definitionOf(outer, &parent) || parent.ddId != ddIdOfParent || parent.type != wDefTypeOfParent)
        continue;
    }
    const QString id = QString::number(definition.ddId);
    if (!ids.contains(id)) ids << id;
  }
  if (err.code != ErrorCode::None && err.code != ErrorCode::NoSuchItem) return code(err);
  const QString list = ids.join(u',');
  setText(pbsReturnString, list, wReturnStringMax);
  return list.size() > wReturnStringMax ? IME_FIELDTOOSHORT : IME_OK;
}

qint32 ImfEngine::impl_QXTestIfSymbolExistsForDBSync(const QString& bsDiagramName, qint32 wDiagramType, qint32 wSymbolType,
                                                     const QString& bsSymbolName, const QString& bsConnectedSymbolName1,
                                                     const QString& bsConnectedSymbolName2) {
  if (!ency()) return kNoEncyclopedia;
  ModelStore& store = ency()->store();
  QList<Item> symbols;
  if (const qint32 rc = diagramSymbols(store, bsDiagramName, wDiagramType, &symbols); rc != IME_OK) return rc;
  const bool connects = !bsConnectedSymbolName1.trimmed().isEmpty() || !bsConnectedSymbolName2.trimmed().isEmpty();
  Error err;
  for (const Item& s : symbols) {
    if (s.type != wSymbolType || !sameName(s.name, bsSymbolName)) continue;
    if (!connects) return IME_OK;
    // A line between the two named symbols, drawn either way; an empty name is any end.
    const QString from = endName(store, kRelStartAt, s.ddId, &err), to = endName(store, kRelEndAt, s.ddId, &err);
    const auto fits = [](const QString& end, const QString& wanted) { return wanted.trimmed().isEmpty() || sameName(end, wanted); };
    if ((fits(from, bsConnectedSymbolName1) && fits(to, bsConnectedSymbolName2)) ||
        (fits(to, bsConnectedSymbolName1) && fits(from, bsConnectedSymbolName2)))
      return IME_OK;
  }
  return IME_SYMFINDFAILED;
}

}  // namespace qx::engine

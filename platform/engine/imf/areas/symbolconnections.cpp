// The IMF engine object: the symbols a symbol reaches through the lines of its diagram, as the
// encyclopedia holds them. The caller names a block of its own by a number; the engine writes
// the ids found into it as values 0, 1, ... of that number, which QXPeekDWord reads.
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/ImfSupport.h"

#include <QSet>

namespace qx::engine {

using namespace imf;

namespace {

// Connection kinds: every line, the lines that start at a symbol, those that end at it.
constexpr qint32 kEveryLine = 0;
constexpr qint32 kLinesOut = 1;
constexpr qint32 kLinesIn = 2;

// The symbols at the far ends of a node's lines of that kind, in the order the lines were drawn.
bool neighbours(ModelStore& store, qint32 node, qint32 kind, QList<qint32>* found, Error* err) {
  const auto farEnds = [&](qint32 nodeToLine, qint32 lineToFarNode) {
    const QList<qint32> lines = store.related(nodeToLine, node, err);
    if (err->code != ErrorCode::None) return false;
    for (qint32 line : lines) {
      *found << store.related(lineToFarNode, line, err);
      if (err->code != ErrorCode::None) return false;
    }
    return true;
  };
  if (kind != kLinesIn && !farEnds(kRelConnStart, kRelEndAt)) return false;
  if (kind != kLinesOut && !farEnds(kRelConnEnd, kRelStartAt)) return false;
  return true;
}

}  // namespace

// Every symbol reached from ddRoot along lines of the kind, nearest first, each once and never
// the root itself. More than wCountMax found: the first wCountMax are written and the count says
// so, with IME_FIELDTOOSHORT.
qint32 ImfEngine::impl_QXFindSymbolsConnectedToSymbol(qint32 ddRoot, qint32 wConnectionKind, qint32 hgUserSymbolArray,
                                                     qint32 wCountMax, qint32& lpwSymbolCountRet) {
  lpwSymbolCountRet = 0;
  if (!ency()) return kNoEncyclopedia;
  if (hgUserSymbolArray == 0) return IME_NULLHANDLE;
  if (wConnectionKind < kEveryLine || wConnectionKind > kLinesIn || wCountMax < 0) return IME_INVALIDVALUE;
  ModelStore& store = ency()->store();
  Error err;
  Item root;
  if (!store.read(ddRoot, &root, &err)) return code(err, IME_SYMFINDFAILED);
  if (root.itemClass != kSymbolClass) return IME_SYMFINDFAILED;

  QList<qint32> reached;
  QSet<qint32> seen{ddRoot};
  QList<qint32> frontier{ddRoot};
  while (!frontier.isEmpty()) {
    QList<qint32> next;
    for (qint32 node : frontier) {
      QList<qint32> ends;
      if (!neighbours(store, node, wConnectionKind, &ends, &err)) return code(err);
      for (qint32 end : ends)
        if (!seen.contains(end)) {
          seen.insert(end);
          reached << end;
          next << end;
        }
    }
    frontier = next;
  }
  const qsizetype written = std::min<qsizetype>(reached.size(), wCountMax);
  for (qsizetype i = 0; i < written; ++i) session().pokedLongs.insert(pokeKey(hgUserSymbolArray, qint32(i)), reached[i]);
  lpwSymbolCountRet = qint32(written);
  return written < reached.size() ? IME_FIELDTOOSHORT : IME_OK;
}

}  // namespace qx::engine

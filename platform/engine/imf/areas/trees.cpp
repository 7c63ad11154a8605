// IMF members: trees of nodes. A tree is either built by hand (nodes inserted and given
// fields and properties), made from a diagram (the symbols of a diagram, or a symbol with
// the symbols connected to it by lines, each further symbol under the one it was reached
// from, the line that reached it kept with the node), parsed from a property (one node per
// item the property names, or per line of a plain text), or read from the store (the items
// of a class, a diagram's symbols under it). Nodes of symbols answer fields and properties
// from their symbol; nodes of stored items carry the item's definition fields and answer
// its properties. Trees and nodes have handles of their own; walks go in pre-order.
#include "platform/engine/imf/areas/DiagramAreaSupport.h"
#include "platform/engine/diagram/DiagramFields.h"
#include "platform/engine/EngineHandleTable.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/imf/PropertyText.h"

#include <algorithm>

namespace qx::engine {

using namespace diagramarea;

namespace {

struct TreeNode {
  qint32 tree = 0;
  qint32 parent = 0;
  QList<qint32> children;
  qint32 diagram = 0, symbol = 0, line = 0;  // for nodes made from a diagram
  qint32 item = 0;                            // for nodes of stored items (parsed or read)
  QMap<qint32, QString> fields;
  PropertyBag properties;
};

struct Tree {
  QList<qint32> roots;
};

struct Forest {
  HandleTable<Tree> trees{kEngineHandleBase + 0x0A000000};
  HandleTable<TreeNode> nodes{kEngineHandleBase + 0x0E000000};
};

Forest& forest() {
  static Forest f;
  return f;
}

Tree* treeOf(qint32 h) { return forest().trees.find(h); }
TreeNode* nodeOf(qint32 h) { return forest().nodes.find(h); }

QList<qint32>& siblingsOf(Tree& t, const TreeNode& n) { return n.parent ? nodeOf(n.parent)->children : t.roots; }

qint32 addNode(qint32 tree, qint32 parent, qint32 position = -1) {
  TreeNode n;
  n.tree = tree;
  n.parent = parent;
  const qint32 h = forest().nodes.add(n);
  QList<qint32>& list = parent ? nodeOf(parent)->children : treeOf(tree)->roots;
  list.insert(position < 0 || position > list.size() ? list.size() : position, h);
  return h;
}

void dropNode(qint32 h) {
  TreeNode* n = nodeOf(h);
  if (!n) return;
  for (qint32 c : QList<qint32>(n->children)) dropNode(c);
  forest().nodes.remove(h);
}

qint32 newTree(qint32& handle) {
  handle = forest().trees.add(Tree());
  return IME_OK;
}

// The symbol and the symbols connected to it, depth first, each reached once.
void growConnected(qint32 tree, qint32 parent, OpenDiagram* d, qint32 dgm, qint32 symbol, qint32 viaLine, QSet<qint32>& seen) {
  const DiagramSymbol* s = d->document.symbol(symbol);
  if (!s || seen.contains(s->handle)) return;
  seen.insert(s->handle);
  const qint32 node = addNode(tree, parent);
  TreeNode* n = nodeOf(node);
  n->diagram = dgm, n->symbol = s->handle, n->line = viaLine;
  const qint32 id = s->ddId();
  QList<QPair<qint32, qint32>> next;  // (line, other node)
  for (const DiagramSymbol& l : d->document.symbols()) {
    if (!l.isLine()) continue;
    const qint32 other = l.fromSymbol == id ? l.toSymbol : (l.toSymbol == id ? l.fromSymbol : 0);
    if (const DiagramSymbol* o = other ? d->document.symbolById(other) : nullptr) next << qMakePair(l.handle, o->handle);
  }
  for (const auto& [line, other] : std::as_const(next)) growConnected(tree, node, d, dgm, other, line, seen);
}

qint32 connectedTree(qint32 dgm, qint32 symbol, qint32& treeRet) {
  treeRet = 0;
  QX_DIAGRAM_OR_RETURN(d, dgm);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  newTree(treeRet);
  QSet<qint32> seen;
  growConnected(treeRet, 0, d, dgm, s->handle, 0, seen);
  return IME_OK;
}

// Definition fields (DEFFLD numbers) a node of a stored item carries.
constexpr qint32 kDefFieldClass = 1, kDefFieldIdentity = 4, kDefFieldName = 7, kDefFieldTypeName = 8, kDefFieldType = 9;

// Tree options: follow the parsed property into the items it names, each item once on a path.
constexpr qint32 kTreeFollowReferences = 1;

qint32 addItemNode(qint32 tree, qint32 parent, qint32 id, qint32 itemClass, qint32 type, const QString& name) {
  const qint32 h = addNode(tree, parent);
  TreeNode* n = nodeOf(h);
  n->item = id;
  n->fields.insert(kDefFieldClass, QString::number(itemClass));
  n->fields.insert(kDefFieldIdentity, QString::number(id));
  n->fields.insert(kDefFieldName, name);
  n->fields.insert(kDefFieldType, QString::number(type));
  const Metamodel* mm = metamodel();
  const MetaType* t = mm ? mm->type(itemClass, type) : nullptr;
  n->fields.insert(kDefFieldTypeName, t ? t->name : QString());
  return h;
}

// The nodes of one property of an item under parent: for a property that names items, one
// node per reference in its order (the item's id 0 when the reference names none); for any
// other, one node per non-blank line of its text.
qint32 parseProperty(qint32 tree, qint32 parent, const ItemRecord& record, const QString& name, qint32 flags, QList<qint32> path) {
  Encyclopedia* e = imf::ency();
  if (!e) return imf::kNoEncyclopedia;
  QString value;
  Error err;
  if (!e->store().propertyValue(record, name, &value, &err)) return imfResult(err, IME_DEFFINDFAILED, IME_ERROR);
  const MetaProperty* p = e->metamodel().property(record.item.itemClass, record.item.type, name);
  if (!p || !isRelational(*p)) {
    for (const QString& line : value.split(QLatin1Char('\n'))) {
      const QString text = line.trimmed();
      if (text.isEmpty()) continue;
      TreeNode* n = nodeOf(addNode(tree, parent));
      n->fields.insert(kDefFieldName, text);
    }
    return IME_OK;
  }
  path << record.item.ddId;
  for (const PropertyReference& ref : propertyReferences(*e, *p, value)) {
    ItemRecord target;
    const bool found = ref.ddId && e->store().read(ref.ddId, &target);
    const qint32 node = found ? addItemNode(tree, parent, ref.ddId, target.item.itemClass, target.item.type, ref.reference)
                              : addItemNode(tree, parent, 0, p->ofClass, p->ofType, ref.reference);
    if (found && (flags & kTreeFollowReferences) && !path.contains(ref.ddId)) {
      const qint32 rc = parseProperty(tree, node, target, name, flags, path);
      if (rc != IME_OK && rc != IME_DEFNOSUCHATTR) return rc;  // items of other types may lack the property
    }
  }
  return IME_OK;
}

// A new tree parsed from a property of a stored item (its record as read, or as open).
qint32 parsedTree(const ItemRecord& record, const QString& name, qint32 flags, qint32& treeRet) {
  newTree(treeRet);
  const qint32 rc = parseProperty(treeRet, 0, record, name, flags, {});
  if (rc != IME_OK) {
    for (qint32 r : QList<qint32>(treeOf(treeRet)->roots)) dropNode(r);
    forest().trees.remove(treeRet);
    treeRet = 0;
  }
  return rc;
}

// Pre-order neighbours.
qint32 lastDescendant(qint32 h) {
  for (TreeNode* n = nodeOf(h); n && !n->children.isEmpty(); n = nodeOf(h)) h = n->children.last();
  return h;
}

#define QX_TREE_OR_RETURN(t, h) \
  Tree* t = treeOf(h);          \
  if (!t) return IME_NULLHANDLE
#define QX_NODE_OR_RETURN(n, inTree, h)              \
  TreeNode* n = nodeOf(h);                           \
  if (!n || (inTree && n->tree != inTree)) return IME_NULLHANDLE

}  // namespace

qint32 ImfEngine::impl_QXCreateTree(qint32& lpTreeHandleRet) { return newTree(lpTreeHandleRet); }

qint32 ImfEngine::impl_QXCreateTreeSymbol(const QString& bsName, qint32& lpwType, qint32& lpdwDiagramHandle, qint32& lpTreeHandleRet) {
  lpTreeHandleRet = 0;
  QX_DIAGRAM_OR_RETURN(d, lpdwDiagramHandle);
  newTree(lpTreeHandleRet);
  for (const DiagramSymbol& s : d->document.symbols()) {
    if ((lpwType && s.type() != lpwType) || !nameMatches(bsName, s.record.item.name)) continue;
    TreeNode* n = nodeOf(addNode(lpTreeHandleRet, 0));
    n->diagram = lpdwDiagramHandle, n->symbol = s.handle;
  }
  return IME_OK;
}

qint32 ImfEngine::impl_QXCreateTreeSymbolConnected(qint32& dgm, qint32& symbol, qint32& lpTreeHandleRet) {
  return connectedTree(dgm, symbol, lpTreeHandleRet);
}
qint32 ImfEngine::impl_QXCreateTreeSymbolConnected2(qint32& dgm, qint32& symbol, qint32 wFlags, qint32& lpTreeHandleRet) {
  Q_UNUSED(wFlags);
  return connectedTree(dgm, symbol, lpTreeHandleRet);
}
qint32 ImfEngine::impl_QXCreateTreeNodeConnected2(qint32& lpNodeHandle, qint32 wFlags, qint32& lpTreeHandleRet) {
  Q_UNUSED(wFlags);
  lpTreeHandleRet = 0;
  QX_NODE_OR_RETURN(n, 0, lpNodeHandle);
  if (!n->symbol) return IME_NORELATION;
  return connectedTree(n->diagram, n->symbol, lpTreeHandleRet);
}

qint32 ImfEngine::impl_QXCreateTreeParseDef(qint32& lpdwDefHandle, const QString& bsPropertyName, qint32 wFlags,
                                            qint32& lpTreeHandleRet) {
  lpTreeHandleRet = 0;
  if (!imf::ency()) return imf::kNoEncyclopedia;
  const OpenDefinition* def = state().definition(lpdwDefHandle);
  if (!def) return IME_DEFBADHANDLE;
  return parsedTree(def->record, bsPropertyName, wFlags, lpTreeHandleRet);
}

// The property of what the node stands for: its stored item, the definition its symbol
// depicts, or for a node made by hand its own property.
qint32 ImfEngine::impl_QXCreateTreeParseNode(qint32& lpNodeHandle, const QString& bsPropertyName, qint32 wFlags,
                                             qint32& lpTreeHandleRet) {
  lpTreeHandleRet = 0;
  QX_NODE_OR_RETURN(n, 0, lpNodeHandle);
  Encyclopedia* e = imf::ency();
  qint32 id = n->item;
  if (n->symbol) {
    const DiagramSymbol* s = symbolOf(diagramOf(n->diagram), n->symbol);
    if (!s) return IME_SYMBADHANDLE;
    id = s->definitionId;
    if (!id) return IME_DEFFINDFAILED;
  }
  if (!id && !n->symbol) {
    const QString value = n->properties.value(bsPropertyName);
    if (value.isNull()) return IME_DEFNOSUCHATTR;
    newTree(lpTreeHandleRet);
    for (const QString& line : value.split(QLatin1Char('\n'))) {
      if (line.trimmed().isEmpty()) continue;
      nodeOf(addNode(lpTreeHandleRet, 0))->fields.insert(kDefFieldName, line.trimmed());
    }
    return IME_OK;
  }
  if (!e) return imf::kNoEncyclopedia;
  ItemRecord record;
  Error err;
  if (!e->store().read(id, &record, &err)) return imfResult(err, IME_DEFFINDFAILED, IME_ERROR);
  return parsedTree(record, bsPropertyName, wFlags, lpTreeHandleRet);
}

// The stored items of class wTreeType (1 diagrams, 2 symbols, 3 definitions) whose type is
// wType (0: any) and whose name matches bsName ("" all, "*" any run), in ascending id order;
// under each diagram its symbols in drawing order.
qint32 ImfEngine::impl_QXCreateTreeDBIO(const QString& bsName, qint32 wTreeType, qint32 wType, qint32& lpTreeHandleRet) {
  lpTreeHandleRet = 0;
  Encyclopedia* e = imf::ency();
  if (!e) return imf::kNoEncyclopedia;
  if (wTreeType < kDiagramClass || wTreeType > kDefinitionClass) return IME_INVALIDVALUE;
  ItemFilter filter;
  filter.itemClass = wTreeType;
  filter.type = wType;
  QList<ItemRecord> items;
  Error err;
  if (!e->store().readAll(filter, &items, &err)) return imfResult(err, IME_DEFFINDFAILED, IME_ERROR);
  newTree(lpTreeHandleRet);
  for (const ItemRecord& r : std::as_const(items)) {
    if (!nameMatches(bsName, r.item.name)) continue;
    const qint32 node = addItemNode(lpTreeHandleRet, 0, r.item.ddId, r.item.itemClass, r.item.type, r.item.name);
    if (r.item.itemClass != kDiagramClass) continue;
    ItemFilter ofDiagram;
    ofDiagram.itemClass = kSymbolClass;
    ofDiagram.diagramId = r.item.ddId;
    QList<ItemRecord> symbols;
    if (!e->store().readAll(ofDiagram, &symbols, &err)) {
      impl_QXDestroyTree(lpTreeHandleRet);
      return imfResult(err, IME_DEFFINDFAILED, IME_ERROR);
    }
    std::stable_sort(symbols.begin(), symbols.end(), [](const ItemRecord& a, const ItemRecord& b) { return a.item.zOrder < b.item.zOrder; });
    for (const ItemRecord& s : std::as_const(symbols)) addItemNode(lpTreeHandleRet, node, s.item.ddId, s.item.itemClass, s.item.type, s.item.name);
  }
  return IME_OK;
}

qint32 ImfEngine::impl_QXDestroyTree(qint32& lpTreeHandle) {
  QX_TREE_OR_RETURN(t, lpTreeHandle);
  for (qint32 r : QList<qint32>(t->roots)) dropNode(r);
  forest().trees.remove(lpTreeHandle);
  return IME_OK;
}
qint32 ImfEngine::impl_QXDeleteTree(qint32& lpTreeHandle) { return impl_QXDestroyTree(lpTreeHandle); }

qint32 ImfEngine::impl_QXGetNextTreeNode(qint32& lpTreeHandle, qint32& lpCurrentNodeHandle, qint32& lpNextNodeHandleRet) {
  lpNextNodeHandleRet = 0;
  QX_TREE_OR_RETURN(t, lpTreeHandle);
  if (!lpCurrentNodeHandle) {
    lpNextNodeHandleRet = t->roots.value(0, 0);
    return lpNextNodeHandleRet ? IME_OK : IME_NOTAPARENT;
  }
  QX_NODE_OR_RETURN(n, lpTreeHandle, lpCurrentNodeHandle);
  if (!n->children.isEmpty()) return lpNextNodeHandleRet = n->children.first(), IME_OK;
  for (qint32 h = lpCurrentNodeHandle; h;) {
    TreeNode* x = nodeOf(h);
    const QList<qint32>& siblings = siblingsOf(*t, *x);
    const qsizetype at = siblings.indexOf(h);
    if (at + 1 < siblings.size()) return lpNextNodeHandleRet = siblings[at + 1], IME_OK;
    h = x->parent;
  }
  return IME_NOTACHILD;
}

qint32 ImfEngine::impl_QXGetPrevTreeNode(qint32& lpTreeHandle, qint32& lpCurrentNodeHandle, qint32& lpPrevNodeHandleRet) {
  lpPrevNodeHandleRet = 0;
  QX_TREE_OR_RETURN(t, lpTreeHandle);
  QX_NODE_OR_RETURN(n, lpTreeHandle, lpCurrentNodeHandle);
  const QList<qint32>& siblings = siblingsOf(*t, *n);
  const qsizetype at = siblings.indexOf(lpCurrentNodeHandle);
  if (at > 0) lpPrevNodeHandleRet = lastDescendant(siblings[at - 1]);
  else lpPrevNodeHandleRet = n->parent;
  return lpPrevNodeHandleRet ? IME_OK : IME_NOTACHILD;
}

qint32 ImfEngine::impl_QXGetChildHead(qint32& lpTreeHandle, qint32& lpParentNodeHandle, qint32& lpChildHeadHandleRet) {
  lpChildHeadHandleRet = 0;
  QX_TREE_OR_RETURN(t, lpTreeHandle);
  if (lpParentNodeHandle) {
    QX_NODE_OR_RETURN(n, lpTreeHandle, lpParentNodeHandle);
    lpChildHeadHandleRet = n->children.value(0, 0);
  } else {
    lpChildHeadHandleRet = t->roots.value(0, 0);
  }
  return lpChildHeadHandleRet ? IME_OK : IME_NOTAPARENT;
}

qint32 ImfEngine::impl_QXGetChildTail(qint32& lpTreeHandle, qint32& lpParentNodeHandle, qint32& lpChildTailHandleRet) {
  lpChildTailHandleRet = 0;
  QX_TREE_OR_RETURN(t, lpTreeHandle);
  const QList<qint32>* list = &t->roots;
  if (lpParentNodeHandle) {
    QX_NODE_OR_RETURN(n, lpTreeHandle, lpParentNodeHandle);
    list = &n->children;
  }
  lpChildTailHandleRet = list->isEmpty() ? 0 : list->last();
  return lpChildTailHandleRet ? IME_OK : IME_NOTAPARENT;
}

qint32 ImfEngine::impl_QXGetParentNode(qint32& lpTreeHandle, qint32& lpAnyChildNodeHandle, qint32& lpParentHandleRet) {
  lpParentHandleRet = 0;
  QX_TREE_OR_RETURN(t, lpTreeHandle);
  Q_UNUSED(t);
  QX_NODE_OR_RETURN(n, lpTreeHandle, lpAnyChildNodeHandle);
  lpParentHandleRet = n->parent;
  return n->parent ? IME_OK : IME_NOTACHILD;
}

// A new node beside the given one (0: the first node of the tree's top level).
qint32 ImfEngine::impl_QXInsertAfterNode(qint32& lpTreeHandle, qint32& lpAfterNodeHandle, qint32& lpNewNodeHandleRet) {
  lpNewNodeHandleRet = 0;
  QX_TREE_OR_RETURN(t, lpTreeHandle);
  if (!lpAfterNodeHandle) return lpNewNodeHandleRet = addNode(lpTreeHandle, 0), IME_OK;
  QX_NODE_OR_RETURN(n, lpTreeHandle, lpAfterNodeHandle);
  lpNewNodeHandleRet = addNode(lpTreeHandle, n->parent, qint32(siblingsOf(*t, *n).indexOf(lpAfterNodeHandle)) + 1);
  return IME_OK;
}

qint32 ImfEngine::impl_QXInsertBeforeNode(qint32& lpTreeHandle, qint32& lpBeforeNodeHandle, qint32& lpNewNodeHandleRet) {
  lpNewNodeHandleRet = 0;
  QX_TREE_OR_RETURN(t, lpTreeHandle);
  if (!lpBeforeNodeHandle) return lpNewNodeHandleRet = addNode(lpTreeHandle, 0, 0), IME_OK;
  QX_NODE_OR_RETURN(n, lpTreeHandle, lpBeforeNodeHandle);
  lpNewNodeHandleRet = addNode(lpTreeHandle, n->parent, qint32(siblingsOf(*t, *n).indexOf(lpBeforeNodeHandle)));
  return IME_OK;
}

qint32 ImfEngine::impl_QXGetNodeField(qint32& lpTreeHandle, qint32& lpNodeHandle, qint32 wFieldId, QString& pbsValueRet,
                                      qint32 wValueMax) {
  QX_NODE_OR_RETURN(n, lpTreeHandle, lpNodeHandle);
  if (n->symbol) {
    QString value;
    qint32 dgm = n->diagram, sym = n->symbol;
    const qint32 rc = impl_QXGetSymbolField(dgm, sym, wFieldId, value, wValueMax);
    pbsValueRet = value;
    return rc;
  }
  putText(pbsValueRet, n->fields.value(wFieldId), wValueMax);
  return IME_OK;
}

qint32 ImfEngine::impl_QXSetNodeField(qint32& lpTreeHandle, qint32& lpNodeHandle, qint32 wFieldId, const QString& bsValue) {
  QX_NODE_OR_RETURN(n, lpTreeHandle, lpNodeHandle);
  if (n->symbol) {
    qint32 dgm = n->diagram, sym = n->symbol;
    return impl_QXSetSymbolField(dgm, sym, wFieldId, bsValue);
  }
  n->fields.insert(wFieldId, bsValue);
  return IME_OK;
}

qint32 ImfEngine::impl_QXGetNodeProperty(qint32& lpTreeHandle, qint32& lpNodeHandle, const QString& bsAttrName, QString& pbsAttrRet,
                                         qint32 cbAttrMax) {
  QX_NODE_OR_RETURN(n, lpTreeHandle, lpNodeHandle);
  if (n->symbol) {
    qint32 dgm = n->diagram, sym = n->symbol;
    return impl_QXGetSymAttribute(dgm, sym, bsAttrName, pbsAttrRet, cbAttrMax);
  }
  QString value = n->properties.value(bsAttrName);
  if (value.isNull() && n->item) {
    // A stored item's node answers the item's properties (values set on the node come first).
    Encyclopedia* e = imf::ency();
    ItemRecord record;
    Error err;
    if (!e || !e->store().read(n->item, &record, &err)) return e ? imfResult(err, IME_DEFFINDFAILED, IME_ERROR) : imf::kNoEncyclopedia;
    if (!e->store().propertyValue(record, bsAttrName, &value, &err)) return imfResult(err, IME_DEFFINDFAILED, IME_ERROR);
  }
  if (value.isNull()) return IME_DEFNOSUCHATTR;
  putText(pbsAttrRet, value, cbAttrMax);
  return IME_OK;
}

qint32 ImfEngine::impl_QXSetNodeProperty(qint32& lpTreeHandle, qint32& lpNodeHandle, const QString& bsAttrName, const QString& bsValue) {
  QX_NODE_OR_RETURN(n, lpTreeHandle, lpNodeHandle);
  if (n->symbol) {
    qint32 dgm = n->diagram, sym = n->symbol;
    return impl_QXSetSymAttribute(dgm, sym, bsAttrName, bsValue);
  }
  n->properties.set(bsAttrName, bsValue);
  return IME_OK;
}

// Numbers kept with a node, by offset: 0 its symbol's handle, 1 the handle of the line that
// reached it, 2 its depth (0 at the top), 3 its number of children.
qint32 ImfEngine::impl_QXGetNodeWord(qint32& lpTreeHandle, qint32& lpNodeHandle, qint32 iOffset, qint32& lpWRet) {
  return impl_QXGetNodeLong(lpTreeHandle, lpNodeHandle, iOffset, lpWRet);
}

qint32 ImfEngine::impl_QXGetNodeLong(qint32& lpTreeHandle, qint32& lpNodeHandle, qint32 iOffset, qint32& lpDWRet) {
  QX_NODE_OR_RETURN(n, lpTreeHandle, lpNodeHandle);
  switch (iOffset) {
    case 0: lpDWRet = n->symbol; return IME_OK;
    case 1: lpDWRet = n->line; return IME_OK;
    case 2: {
      qint32 depth = 0;
      for (TreeNode* p = nodeOf(n->parent); p; p = nodeOf(p->parent)) ++depth;
      lpDWRet = depth;
      return IME_OK;
    }
    case 3: lpDWRet = qint32(n->children.size()); return IME_OK;
    default: return IME_INVALIDVALUE;
  }
}

// Nodes stay in their tree until deleted: closing one lets go of nothing.
qint32 ImfEngine::impl_QXCloseNode(qint32& lpNodeHandle) { return nodeOf(lpNodeHandle) ? IME_OK : IME_NULLHANDLE; }

qint32 ImfEngine::impl_QXDeleteNode(qint32& lpTreeHandle, qint32& lpNodeHandle) {
  QX_TREE_OR_RETURN(t, lpTreeHandle);
  QX_NODE_OR_RETURN(n, lpTreeHandle, lpNodeHandle);
  siblingsOf(*t, *n).removeAll(lpNodeHandle);
  dropNode(lpNodeHandle);
  return IME_OK;
}

qint32 ImfEngine::impl_QXOpenConnectedLineNode(qint32 lpNode, qint32& lpqxhDgmRet, qint32& lpqxhSymLineRet) {
  QX_NODE_OR_RETURN(n, 0, lpNode);
  if (!n->line) return IME_NORELATION;
  lpqxhDgmRet = n->diagram;
  lpqxhSymLineRet = n->line;
  return IME_OK;
}

// The line that reached the node, the node's symbol and the line's cardinalities at the
// node's end and at the other; "connected to" is 1 when the line ends at the node.
qint32 ImfEngine::impl_QXOpenConnectedNodeNode(qint32 lpNode, qint32& lpqxhDgmRet, qint32& lpqxhSymLineRet, qint32& lpqxhSymNodeRet,
                                               qint32& lpwCardRet, qint32& lpwOtherCardRet, qint32& lpwSuperSubRet,
                                               qint32& lpwAccessRet, qint32& lpwConnToRet, qint32& lpwSubclassRet,
                                               qint32& lpwFirstRet, qint32& lpwNonExclusiveRet) {
  QX_NODE_OR_RETURN(n, 0, lpNode);
  if (!n->line) return IME_NORELATION;
  OpenDiagram* d = diagramOf(n->diagram);
  const DiagramSymbol* line = symbolOf(d, n->line);
  const DiagramSymbol* node = symbolOf(d, n->symbol);
  if (!line || !node) return IME_SYMBADHANDLE;
  const bool endsHere = line->toSymbol == node->ddId();
  lpqxhDgmRet = n->diagram;
  lpqxhSymLineRet = n->line;
  lpqxhSymNodeRet = n->symbol;
  lpwCardRet = endsHere ? line->data.toCardinality : line->data.fromCardinality;
  lpwOtherCardRet = endsHere ? line->data.fromCardinality : line->data.toCardinality;
  lpwSuperSubRet = lpwAccessRet = lpwSubclassRet = lpwNonExclusiveRet = 0;
  lpwConnToRet = endsHere ? 1 : 0;
  TreeNode* parent = nodeOf(n->parent);
  lpwFirstRet = parent && parent->children.value(0) == lpNode ? 1 : 0;
  return IME_OK;
}

qint32 ImfEngine::impl_QXOpenSymbolNode(qint32& lpNode, qint32& lpqxhDgmRet, qint32& lpqxhSymRet) {
  QX_NODE_OR_RETURN(n, 0, lpNode);
  if (!n->symbol) return IME_NORELATION;
  lpqxhDgmRet = n->diagram;
  lpqxhSymRet = n->symbol;
  return IME_OK;
}

qint32 ImfEngine::impl_QXCloseSymbolNode(qint32& lpNode) { return nodeOf(lpNode) ? IME_OK : IME_NULLHANDLE; }

}  // namespace qx::engine

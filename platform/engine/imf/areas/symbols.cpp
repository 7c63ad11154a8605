// IMF members: symbols of open diagrams (find, create, open, fields, delete, definitions,
// selection, child diagrams, related symbols, geometry and adjuncts) and their DGX forms.
// Symbols are open while their diagram is: "opening" one hands out its handle, which is
// unique in its low 16 bits on the diagram. Every change goes through DiagramOps.
#include "platform/engine/imf/areas/DiagramAreaSupport.h"
#include "platform/engine/diagram/DiagramFields.h"
#include "platform/engine/imf/generated/ImfEngine.h"

namespace qx::engine {

using namespace diagramarea;

namespace {

// The next symbol of the diagram after the one with id `previous` (0: from the first) in
// drawing order whose name and type match.
qint32 findSymbol(qint32 handle, qint32 previous, const QString& name, qint32 type, qint32& found) {
  // Cleared before the handle check, which can leave the function, so a failed call does not leave
  // an old id behind.
  found = 0;
  QX_DIAGRAM_OR_RETURN(d, handle);
  // The symbol with the previous id is itself skipped: with ids 11, 12, 13 and previous 12, the
  // first one tested is 13. If the previous symbol is no longer on the diagram, the walk does not
  // start and the answer is IME_SYMFINDFAILED.
  bool started = previous == 0;
  for (const DiagramSymbol& s : d->document.symbols()) {
    if (!started) {
      started = s.ddId() == previous;
      continue;
    }
    // Type 0 stands for every type; the name test applies in either case.
    if ((type == 0 || s.type() == type) && nameMatches(name, s.record.item.name)) {
      found = s.ddId();
      return IME_OK;
    }
  }
  return IME_SYMFINDFAILED;
}

qint32 createSymbol(qint32 handle, const QString& name, qint32 type, qint32& symbol) {
  symbol = 0;
  QX_DIAGRAM_OR_RETURN(d, handle);
  Q_UNUSED(d);
  Error e;
  // The empty rectangle says that the caller gave no place or size. A handle of 0 is the sign of
  // failure, with the reason in e.
  symbol = DiagramOps::createSymbol(handle, type, name, QRect(), &e);
  return symbol ? IME_OK : symbolResult(e, IME_SYMCREATEFAILED);
}

qint32 openSymbol(qint32 handle, qint32 id, qint32& symbol) {
  symbol = 0;
  QX_DIAGRAM_OR_RETURN(d, handle);
  // Looks among this diagram's symbols only, so the id of a symbol on another diagram fails here.
  // Nothing is marked as open: opening the same id twice gives the same handle.
  const DiagramSymbol* s = d->document.symbolById(id);
  if (!s) return IME_SYMOPENFAILED;
  symbol = s->handle;
  return IME_OK;
}

qint32 symbolGetField(qint32 handle, qint32 symbol, qint32 field, QString& value, qint32 max) {
  QX_DIAGRAM_OR_RETURN(d, handle);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  const Metamodel* mm = metamodel();
  QString text;
  Error e;
  // A missing metamodel and a field that cannot be read share this exit, and value is left
  // untouched by both.
  if (!mm || !symbolFieldText(d->document, *s, *mm, field, &text, &e)) return symbolResult(e, IME_INVALIDVALUE);
  putText(value, text, max);
  return IME_OK;
}

qint32 symbolSetField(qint32 handle, qint32 symbol, qint32 field, const QString& value) {
  QX_DIAGRAM_OR_RETURN(d, handle);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  Q_UNUSED(s);
  Error e;
  // field and value are captured by reference, so the callback has to run before this function
  // returns; the result is read from ok and e straight after.
  const bool ok = DiagramOps::change(
      handle, symbol, [&](DiagramSymbol& x, Error* err) { return setSymbolFieldText(x, field, value, err); }, &e);
  return ok ? IME_OK : symbolResult(e, IME_INVALIDVALUE);
}

qint32 saveSymbol(qint32 handle, qint32 symbol, qint32& id) {
  QX_DIAGRAM_OR_RETURN(d, handle);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  // Symbols are stored with their diagram; the id is theirs from the start.
  id = s->ddId();
  return IME_OK;
}

// Nothing is released. openSymbol gives each caller the symbol's own handle, so others who hold it
// can go on using it after one of them closes it. A bad handle is still reported.
qint32 closeSymbol(qint32 handle, qint32 symbol) {
  QX_DIAGRAM_OR_RETURN(d, handle);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  Q_UNUSED(s);
  return IME_OK;
}

qint32 deleteSymbol(qint32 handle, qint32 symbol) {
  QX_DIAGRAM_OR_RETURN(d, handle);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  Q_UNUSED(s);
  Error e;
  return DiagramOps::remove(handle, symbol, &e) ? IME_OK : symbolResult(e);
}

qint32 symbolDefinition(qint32 handle, qint32 symbol, qint32& id) {
  id = 0;
  QX_DIAGRAM_OR_RETURN(d, handle);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  id = s->definitionId;
  // A symbol without a definition is an error to the caller, not a success with id 0.
  return id ? IME_OK : IME_DEFFINDFAILED;
}

qint32 setChild(qint32 handle, qint32 symbol, qint32 childDiagram) {
  QX_DIAGRAM_OR_RETURN(d, handle);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  Q_UNUSED(s);
  // 0 takes the child away and needs no check; another id must be that of a diagram in the store,
  // or the symbol is left unchanged.
  if (childDiagram) {
    Item item;
    ModelStore* st = store();
    if (!st || !st->read(childDiagram, &item) || item.itemClass != kDiagramClass) return IME_DIAGFINDFAILED;
  }
  Error e;
  const bool ok = DiagramOps::change(
      handle, symbol,
      [&](DiagramSymbol& x, Error*) {
        // The link is held twice, on the symbol and in its stored record. Both are set in one
        // change, or the two would disagree.
        x.childDiagramId = childDiagram;
        x.record.item.childDiagram = childDiagram;
        return true;
      },
      &e);
  return ok ? IME_OK : symbolResult(e);
}

// Comments and objectives: definitions attached to a node symbol, kept with the symbol (one
// undoable change each) and stored with the diagram. Attaching one already attached changes
// nothing; detaching one that is not attached answers IME_NORELATION.
enum class Attachment { Comment, Objective };

// Serves attaching and detaching for both kinds. All refusals, and the case with nothing to do,
// come before DiagramOps::change, so they begin no change. Lines are refused for detaching as
// well.
qint32 attach(qint32 handle, qint32 symbol, qint32 id, Attachment kind, bool on) {
  QX_DIAGRAM_OR_RETURN(d, handle);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  if (s->isLine()) return IME_INVALIDVALUE;
  if (!id) return IME_NULLDDID;
  // Returns a reference, so the same choice of list serves the test on s and the edit on x. The
  // kind is captured by value; the reference is valid only as long as the symbol passed in.
  auto listOf = [kind](DiagramSymbol& x) -> QList<qint32>& { return kind == Attachment::Comment ? x.commentIds : x.objectiveIds; };
  const bool present = listOf(*s).contains(id);
  if (!on) {
    // The definition is not looked up for detaching, so one that has gone from the store can still
    // be detached.
    if (!present) return IME_NORELATION;
  } else {
    Item item;
    ModelStore* st = store();
    // Checked before the present test: attaching a definition that is already attached but no
    // longer stored answers IME_DEFFINDFAILED, not IME_OK.
    if (!st || !st->read(id, &item) || item.itemClass != kDefinitionClass) return IME_DEFFINDFAILED;
    if (present) return IME_OK;
  }
  Error e;
  const bool ok = DiagramOps::change(
      handle, symbol,
      [&](DiagramSymbol& x, Error*) {
        // append relies on the present test above to keep an id from being listed twice; removeAll
        // would clear repeated ids too.
        if (on) listOf(x).append(id);
        else listOf(x).removeAll(id);
        return true;
      },
      &e);
  return ok ? IME_OK : symbolResult(e);
}

// The type's own size for one node, where it stands.
qint32 resizeToType(qint32 handle, const DiagramSymbol* s) {
  const Metamodel* mm = metamodel();
  const MetaType* t = mm ? mm->type(kSymbolClass, s->type()) : nullptr;
  // Nothing to do counts as success: an unknown type, a line, or a type without a width of its own
  // leaves the symbol as it is. The height is not tested.
  if (!t || s->isLine() || t->drawing.width <= 0) return IME_OK;
  Error e;
  // The top left corner stays put and the symbol grows or shrinks to the right and down: a
  // rectangle at 100, 50 of 80 by 40 with a type size of 120 by 60 ends at 100, 50 with 120 by 60.
  return DiagramOps::setRect(handle, s->handle, QRect(symbolRect(s->data).topLeft(), QSize(t->drawing.width, t->drawing.height)), &e)
             ? IME_OK
             : symbolResult(e);
}

}  // namespace

// ---- find, create, open ------------------------------------------------------------------

qint32 ImfEngine::impl_QXFindSymbol(qint32& h, qint32& lpidPrevSymbol, const QString& bsSymbolName, qint32& lpwSymbolType,
                                    qint32& lpidSymbolRet) {
  return findSymbol(h, lpidPrevSymbol, bsSymbolName, lpwSymbolType, lpidSymbolRet);
}
qint32 ImfEngine::impl_QXFindSymbolDGX(qint32& h, qint32& lpidPrevSymbol, const QString& bsSymbolName, qint32& lpwSymbolType,
                                       qint32& lpidSymbolRet) {
  return findSymbol(h, lpidPrevSymbol, bsSymbolName, lpwSymbolType, lpidSymbolRet);
}

// Symbols of every diagram, in ascending id order.
qint32 ImfEngine::impl_QXFindSymbolId(qint32& lpidPrevSymbol, const QString& bsSymbolName, qint32& lpwSymbolType,
                                      qint32& lpidSymbolRet) {
  lpidSymbolRet = 0;
  ModelStore* s = store();
  if (!s) return IME_ENCYOPENFAILED;
  ItemFilter filter;
  filter.itemClass = kSymbolClass;
  filter.type = lpwSymbolType;
  filter.name = bsSymbolName;
  Error e;
  // Searches the store, where QXFindSymbol walks the document of one open diagram. The previous id
  // is the cursor, and the id returned is what the caller passes next time.
  lpidSymbolRet = s->findNext(filter, lpidPrevSymbol, &e);
  // The error is judged first, since an id of 0 alone means only that no further symbol matches.
  if (e.code != ErrorCode::None) return symbolResult(e);
  return lpidSymbolRet ? IME_OK : IME_SYMFINDFAILED;
}

qint32 ImfEngine::impl_QXCreateSymbol(qint32& h, const QString& bsSymbolName, qint32 wSymbolType, qint32& lphSymbolHandleRet) {
  return createSymbol(h, bsSymbolName, wSymbolType, lphSymbolHandleRet);
}
qint32 ImfEngine::impl_QXCreateSymbolDGX(qint32& h, const QString& bsSymbolName, qint32 wSymbolType, qint32& lphSymbolHandleRet) {
  return createSymbol(h, bsSymbolName, wSymbolType, lphSymbolHandleRet);
}
qint32 ImfEngine::impl_QXOpenSymbol(qint32& h, qint32& lpidSymbol, qint32& lphSymbolHandleRet) {
  return openSymbol(h, lpidSymbol, lphSymbolHandleRet);
}
qint32 ImfEngine::impl_QXOpenSymbolDGX(qint32& h, qint32& lpidSymbol, qint32& lphSymbolHandleRet) {
  return openSymbol(h, lpidSymbol, lphSymbolHandleRet);
}
qint32 ImfEngine::impl_QXOpenSymbolById(qint32& h, qint32& lpidSymbol, qint32& lphSymbolHandleRet) {
  // The same path as QXOpenSymbol, which also takes an id.
  return openSymbol(h, lpidSymbol, lphSymbolHandleRet);
}

// ---- fields, save, close, delete -----------------------------------------------------------

qint32 ImfEngine::impl_QXGetSymbolField(qint32& h, qint32& s, qint32 wFieldId, QString& pbsValueRet, qint32 wValueMax) {
  return symbolGetField(h, s, wFieldId, pbsValueRet, wValueMax);
}
qint32 ImfEngine::impl_QXGetSymbolFieldDGX(qint32& h, qint32& s, qint32 wFieldId, QString& pbsValueRet, qint32 wValueMax) {
  return symbolGetField(h, s, wFieldId, pbsValueRet, wValueMax);
}
qint32 ImfEngine::impl_QXSetSymbolField(qint32& h, qint32& s, qint32 wFieldId, const QString& bsSymbolValue) {
  return symbolSetField(h, s, wFieldId, bsSymbolValue);
}
qint32 ImfEngine::impl_QXSetSymbolFieldDGX(qint32& h, qint32& s, qint32 wFieldId, const QString& bsSymbolValue) {
  return symbolSetField(h, s, wFieldId, bsSymbolValue);
}
qint32 ImfEngine::impl_QXSaveSymbol(qint32& h, qint32& s, qint32& lpidSymbolRet) { return saveSymbol(h, s, lpidSymbolRet); }
qint32 ImfEngine::impl_QXSaveSymbolDGX(qint32& h, qint32& s, qint32& lpidSymbolRet) { return saveSymbol(h, s, lpidSymbolRet); }
qint32 ImfEngine::impl_QXCloseSymbol(qint32& h, qint32& s) { return closeSymbol(h, s); }
qint32 ImfEngine::impl_QXCloseSymbolDGX(qint32& h, qint32& s) { return closeSymbol(h, s); }
qint32 ImfEngine::impl_QXDeleteSymbol(qint32& h, qint32& s) { return deleteSymbol(h, s); }
qint32 ImfEngine::impl_QXDeleteSymbolDGX(qint32& h, qint32& s) { return deleteSymbol(h, s); }
// Goes the same way as QXDeleteSymbol; the two do not differ here.
qint32 ImfEngine::impl_QXDeleteSymbolNoMessage(qint32& h, qint32& s) { return deleteSymbol(h, s); }

// ---- definitions ----------------------------------------------------------------------------

qint32 ImfEngine::impl_QXGetSymbolDefinition(qint32& h, qint32& s, qint32& lpidDefinitionRet) {
  return symbolDefinition(h, s, lpidDefinitionRet);
}
qint32 ImfEngine::impl_QXGetSymbolDefinitionDGX(qint32& h, qint32& s, qint32& lpidDefinitionRet) {
  return symbolDefinition(h, s, lpidDefinitionRet);
}

// The definition the symbol depicts; with bCreate, the definition of the symbol's name and
// its type's definition type, found or made (and stored) and tied to the symbol. The lock
// flag is accepted: definitions are locked when opened for editing, not here.
qint32 ImfEngine::impl_QXFindOrCreateLockSymDef(qint32 bLock, qint32& h, qint32& symbol, qint32& lpidDefinitionRet, qint32 bCreate) {
  Q_UNUSED(bLock);
  lpidDefinitionRet = 0;
  QX_DIAGRAM_OR_RETURN(d, h);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  // A definition already tied wins over a search by name and is answered as it stands, without a
  // look in the store.
  if (s->definitionId) {
    lpidDefinitionRet = s->definitionId;
    return IME_OK;
  }
  // Without bCreate only an existing tie is answered: a definition of the same name that the
  // symbol is not tied to is not looked for.
  if (!bCreate) return IME_DEFFINDFAILED;
  ModelStore* st = store();
  const Metamodel* mm = metamodel();
  if (!st || !mm) return IME_ENCYOPENFAILED;
  // 0 means that symbols of this type depict no definition, so there is nothing to find or make.
  const qint32 type = mm->definitionTypeOfSymbol(s->type());
  if (!type) return IME_UNKNOWNOBJECT;
  Error e;
  // Looking by name first lets symbols with the same name and definition type share one definition
  // instead of each making its own.
  qint32 id = st->findByName(kDefinitionClass, type, s->record.item.name, &e);
  if (!id) {
    ItemRecord rec;
    // Two steps: prepareNew fills the record, save puts it in the store. If either fails, the
    // symbol is left without a tie.
    if (!st->prepareNew(kDefinitionClass, type, s->record.item.name, &rec, &e) || !st->save(rec, &e))
      return imfResult(e, IME_DEFFINDFAILED, IME_DEFCREATEFAILED);
    id = rec.item.ddId;
  }
  // The id is handed out only once the tie is made. If this change fails the answer stays 0, while
  // a definition saved just above remains in the store.
  if (!DiagramOps::change(h, symbol, [id](DiagramSymbol& x, Error*) { return x.definitionId = id, true; }, &e)) return symbolResult(e);
  lpidDefinitionRet = id;
  return IME_OK;
}

// ---- selection and visibility (windowed diagrams) --------------------------------------------

qint32 ImfEngine::impl_QXSetSymbolSelectState(qint32& h, qint32& symbol, qint32 wSelect) {
  QX_DIAGRAM_OR_RETURN(d, h);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  Q_UNUSED(s);
  // Selection belongs to a diagram shown in a window; for one opened without a window the diagram
  // handle is refused although the symbol exists.
  if (!d->windowHandle) return IME_DIAGBADHANDLE;
  return DiagramOps::select(h, symbol, wSelect != 0) ? IME_OK : IME_ERROR;
}

qint32 ImfEngine::impl_QXGetSymbolSelectState(qint32& h, qint32& symbol, qint32& lpwSelStateRet) {
  lpwSelStateRet = 0;
  QX_DIAGRAM_OR_RETURN(d, h);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  Q_UNUSED(s);
  if (!d->windowHandle) return IME_DIAGBADHANDLE;
  lpwSelStateRet = DiagramOps::isSelected(h, symbol) ? 1 : 0;
  return IME_OK;
}

qint32 ImfEngine::impl_QXMakeSymbolVisible(qint32& h, qint32& symbol) {
  QX_DIAGRAM_OR_RETURN(d, h);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  Q_UNUSED(s);
  if (!d->windowHandle) return IME_DIAGBADHANDLE;
  // The loop runs over a copy of the list, so an observer that is added or removed while
  // makeVisible runs cannot upset the iteration.
  for (DiagramObserver* o : QList<DiagramObserver*>(d->observers)) o->makeVisible(symbol);
  return IME_OK;
}

// ---- child diagrams, related symbols, tree position ----------------------------------------

qint32 ImfEngine::impl_QXSetSymbolChild(qint32& h, qint32& s, qint32& lpidChildDiagram) { return setChild(h, s, lpidChildDiagram); }
qint32 ImfEngine::impl_QXSetSymbolChildDGX(qint32& h, qint32& s, qint32& lpidChildDiagram) {
  return setChild(h, s, lpidChildDiagram);
}

// SYMRELCODES: 0 root (outermost embedding), 1 parent, 2 next sibling, 3 first child, 4 first
// symbol, 5 next symbol, 6 first selected, 7 next selected, 8 link (a line's start node; a
// node's first line).
qint32 ImfEngine::impl_QXGetRelatedSymbol(qint32& h, qint32& symbol, qint32 SYMRELCODE, qint32& lphSymbolHandleRet) {
  lphSymbolHandleRet = 0;
  QX_DIAGRAM_OR_RETURN(d, h);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  const DiagramDocument& doc = d->document;
  const auto& all = doc.symbols();
  // The symbol's place in all, from which the next sibling (2) and the next symbol (5) are
  // counted.
  const qint32 z = doc.zOrderOf(s->handle);
  const qint32 parent = s->record.item.parentSymbol;
  qint32 found = 0;
  switch (SYMRELCODE) {
    case 0: {
      const DiagramSymbol* top = s;
      // Climbs until a symbol has no parent or its parent is not on the diagram; one without a
      // parent is its own root. The guard ends the climb after 64 steps, should the parents form a
      // ring.
      for (int guard = 0; top->record.item.parentSymbol && guard < 64; ++guard) {
        const DiagramSymbol* up = doc.symbolById(top->record.item.parentSymbol);
        if (!up) break;
        top = up;
      }
      found = top->handle;
      break;
    }
    case 1:
      if (const DiagramSymbol* p = parent ? doc.symbolById(parent) : nullptr) found = p->handle;
      break;
    case 2:
      // Only symbols drawn later with the same parent count, and lines are passed over. With
      // parent 0 the siblings are the other nodes that are embedded in none.
      for (size_t i = size_t(z) + 1; i < all.size() && !found; ++i)
        if (all[i].record.item.parentSymbol == parent && !all[i].isLine()) found = all[i].handle;
      break;
    case 3:
      // Searches from the start and not from z, since a child may come before its parent in the
      // drawing order. Unlike the sibling search, this one accepts lines.
      for (size_t i = 0; i < all.size() && !found; ++i)
        if (all[i].record.item.parentSymbol == s->ddId()) found = all[i].handle;
      break;
    // The given symbol plays no part in the result for 4 and 6, but its handle must still be valid
    // to get this far.
    case 4: found = all.empty() ? 0 : all.front().handle; break;
    case 5: found = size_t(z) + 1 < all.size() ? all[size_t(z) + 1].handle : 0; break;
    // value with a default gives 0 for an empty selection, where plain indexing would be out of
    // range.
    case 6: found = d->selection.value(0, 0); break;
    case 7: {
      const qsizetype at = d->selection.indexOf(s->handle);
      // For a symbol that is not selected indexOf gives -1, and at + 1 would be the first selected
      // one; the test answers "none" instead, so a walk cannot start over by mistake.
      found = at >= 0 ? d->selection.value(at + 1, 0) : 0;
      break;
    }
    case 8:
      if (s->isLine()) {
        // fromSymbol is an id, so the node is looked up to give its handle; a line whose start is
        // not on the diagram finds nothing.
        if (const DiagramSymbol* n = doc.symbolById(s->fromSymbol)) found = n->handle;
      } else {
        // A line counts whichever of its ends is at the node; the earliest in drawing order is
        // taken.
        for (const DiagramSymbol& x : all)
          if (x.isLine() && (x.fromSymbol == s->ddId() || x.toSymbol == s->ddId())) {
            found = x.handle;
            break;
          }
      }
      break;
    default: return IME_INVALIDVALUE;
  }
  lphSymbolHandleRet = found;
  return found ? IME_OK : IME_SYMFINDFAILED;
}

// The child is embedded in the parent (0: in none); the prior sibling is accepted, the
// drawing order is kept.
qint32 ImfEngine::impl_QXInsertSymbolInTree(qint32& h, qint32& lphParentSymbolHandle, qint32& lphPriorSiblingSymbolHandle,
                                            qint32& lphChildSymbolHandle) {
  Q_UNUSED(lphPriorSiblingSymbolHandle);
  QX_DIAGRAM_OR_RETURN(d, h);
  QX_SYMBOL_OR_RETURN(child, d, lphChildSymbolHandle);
  Q_UNUSED(child);
  const DiagramSymbol* parent = lphParentSymbolHandle ? symbolOf(d, lphParentSymbolHandle) : nullptr;
  // Handle 0 asks for no parent, while any other handle that finds no symbol is an error and must
  // not be taken for 0, or the child would lose its place.
  if (lphParentSymbolHandle && !parent) return IME_SYMBADHANDLE;
  // Handles are told apart by their low 16 bits, so the child's is masked before comparing:
  // 0x00050012 and 0x0012 are the same symbol. Unmasked, a symbol could be put into itself.
  if (parent && (parent->isLine() || parent->handle == (lphChildSymbolHandle & 0xFFFF))) return IME_NOTAPARENT;
  const qint32 parentId = parent ? parent->ddId() : 0;
  Error e;
  // The parent is stored as an id and not as a handle, since QXGetRelatedSymbol compares
  // parentSymbol with ddId. Only this field changes.
  const bool ok = DiagramOps::change(
      h, lphChildSymbolHandle, [parentId](DiagramSymbol& x, Error*) { return x.record.item.parentSymbol = parentId, true; }, &e);
  return ok ? IME_OK : symbolResult(e);
}

// ---- geometry ---------------------------------------------------------------------------------

qint32 ImfEngine::impl_QXGetSymbolGeometry(qint32& h, qint32& symbol, qint32& lpLeft, qint32& lpTop, qint32& lpRight,
                                           qint32& lpBottom) {
  QX_DIAGRAM_OR_RETURN(d, h);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  // The stored point is the bottom right corner, so the size is subtracted to get the other one: x
  // 300 and cx 80 give left 220 and right 300.
  lpLeft = s->data.x - s->data.cx;
  lpTop = s->data.y - s->data.cy;
  lpRight = s->data.x;
  lpBottom = s->data.y;
  return IME_OK;
}

// Adjuncts: 1 the name label, 2 the description, each with its location (the bottom-right
// corner, as symbols) and size.
qint32 ImfEngine::impl_QXGetSymbolAdjunctGeometryDGX(qint32& h, qint32& symbol, qint32 dwPrevAdj, qint32& lpdwAdjRet,
                                                     qint32& lpdwNbrRet, qint32& lpdwLocX, qint32& lpdwLocY, qint32& lpdwSizeX,
                                                     qint32& lpdwSizeY) {
  QX_DIAGRAM_OR_RETURN(d, h);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  const qint32 next = dwPrevAdj + 1;
  // Starting from 0 the caller gets 1, then 2, then this end. A negative previous number ends here
  // as well, except -1 less than nothing: -1 gives 0, which is below 1. Only lpdwAdjRet is
  // cleared; the other outputs keep their old values.
  if (next < 1 || next > 2) {
    lpdwAdjRet = 0;
    return IME_SYMFINDFAILED;
  }
  const Metamodel* mm = metamodel();
  const MetaType* t = mm ? mm->type(kSymbolClass, s->type()) : nullptr;
  // Without a known type the name is taken to stand inside the symbol. The description's rectangle
  // is built from its bottom right corner by subtracting the size.
  const QRect r = next == 1 ? nameRect(*s, !t || t->drawing.nameInside)
                            : QRect(s->data.descX - s->data.descCx, s->data.descY - s->data.descCy, s->data.descCx, s->data.descCy);
  lpdwAdjRet = lpdwNbrRet = next;
  // Adds the width instead of using QRect::right(), which is one less: x 220 and width 80 give
  // 300, where right() gives 299. So the description's location comes back just as it was stored.
  lpdwLocX = r.x() + r.width();
  lpdwLocY = r.y() + r.height();
  lpdwSizeX = r.width();
  lpdwSizeY = r.height();
  return IME_OK;
}

qint32 ImfEngine::impl_QXSetSymbolAdjunctGeometryDGX(qint32& h, qint32& symbol, qint32 wAdjNbr, qint32 dwAdjLocX, qint32 dwAdjLocY,
                                                     qint32 dwAdjSizeX, qint32 dwAdjSizeY) {
  QX_DIAGRAM_OR_RETURN(d, h);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  Q_UNUSED(s);
  // A size of 0 is accepted and only negative ones are refused; the location may lie anywhere,
  // negative values included.
  if ((wAdjNbr != 1 && wAdjNbr != 2) || dwAdjSizeX < 0 || dwAdjSizeY < 0) return IME_INVALIDVALUE;
  Error e;
  const bool ok = DiagramOps::change(
      h, symbol,
      [&](DiagramSymbol& x, Error*) {
        SymbolData& dd = x.data;
        // The location is stored as given, without conversion, because these fields already hold
        // the bottom right corner. The commas make the four assignments one statement, so the if
        // and else need no braces.
        if (wAdjNbr == 1) dd.nameX = dwAdjLocX, dd.nameY = dwAdjLocY, dd.nameCx = dwAdjSizeX, dd.nameCy = dwAdjSizeY;
        else dd.descX = dwAdjLocX, dd.descY = dwAdjLocY, dd.descCx = dwAdjSizeX, dd.descCy = dwAdjSizeY;
        return true;
      },
      &e);
  return ok ? IME_OK : symbolResult(e);
}

qint32 ImfEngine::impl_QXResizeOneSymbolByDefddID(qint32& h, qint32& lpddId) {
  QX_DIAGRAM_OR_RETURN(d, h);
  // Only the first symbol in drawing order that depicts the definition is resized; others with the
  // same definition keep their size. Returning at once also means that the loop does not go on
  // over symbols that the resize may have changed.
  for (const DiagramSymbol& s : d->document.symbols())
    if (s.definitionId == lpddId) return resizeToType(h, &s);
  return IME_SYMFINDFAILED;
}

qint32 ImfEngine::impl_QXResizeOneSymbolByHandle(qint32& h, qint32& symbol) {
  QX_DIAGRAM_OR_RETURN(d, h);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  // The return code does not tell whether the size changed: a line, or a type without a width,
  // also answers IME_OK.
  return resizeToType(h, s);
}

qint32 ImfEngine::impl_QXAttachCommentToSymbol(qint32& h, qint32& s, qint32& lpidComment) {
  return attach(h, s, lpidComment, Attachment::Comment, true);
}
qint32 ImfEngine::impl_QXAttachCommentToSymbolDGX(qint32& h, qint32& s, qint32& lpidComment) {
  return attach(h, s, lpidComment, Attachment::Comment, true);
}
qint32 ImfEngine::impl_QXDetachCommentFromSymbol(qint32& h, qint32& s, qint32& lpidComment) {
  // Detaching checks only the symbol's own list, so an id from the objectives is not found here
  // and answers IME_NORELATION.
  return attach(h, s, lpidComment, Attachment::Comment, false);
}
qint32 ImfEngine::impl_QXAttachObjectiveToSymbol(qint32& h, qint32& s, qint32& lpidObjective) {
  return attach(h, s, lpidObjective, Attachment::Objective, true);
}
qint32 ImfEngine::impl_QXDetachObjectiveFromSymbol(qint32& h, qint32& s, qint32& lpidObjective) {
  return attach(h, s, lpidObjective, Attachment::Objective, false);
}

}  // namespace qx::engine

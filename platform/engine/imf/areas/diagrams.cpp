// IMF members: diagrams with a window (find, create, open, show, fields, attributes, save,
// save as, delete, close, the current diagram, placement and routing) and their DGX forms
// without a window. Opening, creating, closing and saving in a window go through
// DiagramWindows and EngineState, which tell the shell (DiagramOpen, DiagramClose,
// DiagramSave) whoever asked.
#include "platform/engine/imf/areas/DiagramAreaSupport.h"
#include "platform/engine/diagram/DiagramFields.h"
#include "platform/engine/diagram/DiagramServices.h"
#include "platform/engine/diagram/DiagramServicesImpl.h"
#include "platform/engine/diagram/DiagramWindows.h"
#include "platform/engine/imf/generated/ImfEngine.h"

namespace qx::engine {

using namespace diagramarea;

namespace diagramarea {

// Backs both the windowed and the DGX getters. value is written only once the field text has been
// found, so a failed call leaves the caller's string as it was.
qint32 getField(qint32 handle, qint32 field, QString& value, qint32 max) {
  QX_DIAGRAM_OR_RETURN(d, handle);
  const Metamodel* mm = metamodel();
  QString text;
  Error e;
  // With no encyclopedia metamodel the test stops before diagramFieldText, so e carries no error
  // of its own and the fallback code stands for the failure.
  if (!mm || !diagramFieldText(*d, *mm, field, &text, &e)) return diagramResult(e, IME_INVALIDVALUE);
  putText(value, text, max);
  return IME_OK;
}

qint32 setField(qint32 handle, qint32 field, const QString& value) {
  QX_DIAGRAM_OR_RETURN(d, handle);
  Error e;
  return setDiagramFieldText(*d, field, value, &e) ? IME_OK : diagramResult(e, IME_INVALIDVALUE);
}

// The store is asked with the open document's own record, the one setAttribute edits, and not by
// id; the lookup therefore starts from the diagram as it is open now.
qint32 getAttribute(qint32 handle, const QString& name, QString& value, qint32 max) {
  QX_DIAGRAM_OR_RETURN(d, handle);
  ModelStore* s = store();
  QString text;
  Error e;
  if (!s || !s->propertyValue(d->document.record(), name, &text, &e)) return diagramResult(e);
  putText(value, text, max);
  return IME_OK;
}

qint32 setAttribute(qint32 handle, const QString& name, const QString& value) {
  QX_DIAGRAM_OR_RETURN(d, handle);
  if (name.trimmed().isEmpty()) return IME_INVALIDVALUE;
  // Properties answered from the item itself: the name renames.
  if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) return setField(handle, kDiagFldQxName, value);
  // This test has to come after the one for Name, which is sent on to setField as a rename. The
  // remaining item properties cannot be changed as attributes.
  if (ModelStore::isItemProperty(name)) return IME_NOPERMISSION;
  // The drawing file's name is worked out from the diagram's id (see impl_QXDiagramAppendDGX), so
  // a value set by hand could disagree with the file in use.
  if (name.compare(QLatin1String(ModelStore::kDgxFileNameProperty), Qt::CaseInsensitive) == 0) return IME_NOPERMISSION;
  d->document.record().properties.set(name, value);
  // The value went straight into the record, so the document has to be told that it changed;
  // impl_QXCurrentDiagramIsClean answers from this mark.
  d->document.markDirty();
  return IME_OK;
}

qint32 save(qint32 handle, qint32& id) {
  QX_DIAGRAM_OR_RETURN(d, handle);
  Q_UNUSED(d);
  Error e;
  qint32 saved = 0;
  const bool ok = state().saveDiagram(handle, &saved, &e);
  // The id is passed on even when the save reports failure, as long as one was given; with 0 the
  // caller's id stays untouched.
  if (saved) id = saved;
  return ok ? IME_OK : diagramResult(e, IME_DIAGSAVEFAILED);
}

// A copy of the open diagram stored under a new type and name, then open like the original
// (in a window, or without one); it becomes the current diagram.
qint32 saveAs(qint32 handle, qint32 type, const QString& name, qint32& newHandle, qint32* newId) {
  QX_DIAGRAM_OR_RETURN(d, handle);
  ModelStore* s = store();
  if (!s) return IME_ENCYOPENFAILED;
  // Read before the copy is opened, while d is known to be good; d is not used again after the
  // open below.
  const bool windowed = d->windowHandle != 0;
  DiagramDocument copy;
  Error e;
  // The save runs only on a completed copy, and the id is read after it, because the copy is a new
  // item that gets stored here.
  if (!d->document.copyTo(*s, type, name, &copy, &e) || !copy.save(*s, &e)) return diagramResult(e, IME_DIAGSAVEFAILED);
  const qint32 id = copy.ddId();
  // Set before the open, so a caller that gets IME_DIAGOPENFAILED still learns the id of the copy
  // already stored. The DGX form passes no pointer and gets no id.
  if (newId) *newId = id;
  const qint32 h = windowed ? DiagramWindows::open(id, DiagramWindows::kEditable, 0, &e) : state().openDiagram(id, true, 0, &e);
  // A failed open puts 0 here, while a failed copy or save returns earlier and leaves newHandle
  // alone. The current diagram changes only after a good open.
  newHandle = h;
  if (!h) return diagramResult(e, IME_DIAGOPENFAILED);
  state().setCurrentDiagram(h);
  return IME_OK;
}

qint32 remove(qint32 handle) {
  QX_DIAGRAM_OR_RETURN(d, handle);
  // Both values are taken now because closing ends the life of the open diagram, and the host
  // still needs the id afterwards.
  const qint32 id = d->document.ddId();
  const bool stored = !d->document.record().item.isNew();
  Error e;
  // A diagram that was never stored has nothing to delete and is just closed. For a stored one the
  // delete comes first: if it fails, the function returns and the diagram stays open.
  if (stored) {
    ModelStore* s = store();
    if (!s || !s->deleteDeep(id, &e)) return e.code == ErrorCode::DeleteRefused ? IME_DEFDELFAILED : diagramResult(e, IME_DEFDELFAILED);
  }
  state().closeDiagram(handle);
  // The host is told last, when the item is gone and the diagram closed, and only for an item it
  // could have known by id.
  if (stored) state().callHost(QStringLiteral("AdjustForDeletedObject"), {id});
  return IME_OK;
}

// Any failure past the handle check gives the one code IME_DIAGCLOSEFAILED; the details in e are
// not passed on.
qint32 close(qint32 handle) {
  if (!diagramOf(handle)) return IME_DIAGBADHANDLE;
  Error e;
  return state().closeDiagram(handle, &e) ? IME_OK : IME_DIAGCLOSEFAILED;
}

}  // namespace diagramarea

namespace {

// Runs a layout in two steps: layout only reads the document and fills result, then DiagramOps
// applies the rectangles and lines. A layout that fails therefore leaves the diagram unchanged.
qint32 arrange(qint32 handle, const std::function<bool(const DiagramDocument&, DiagramArrangement*, Error*)>& layout) {
  QX_DIAGRAM_OR_RETURN(d, handle);
  // Services are installed on first need. The layouts passed in still test for null and fail with
  // NotPermitted if there are none.
  if (!diagramServices()) installDiagramServices();
  DiagramArrangement result;
  Error e;
  if (!layout(d->document, &result, &e)) return diagramResult(e, IME_ERROR);
  return DiagramOps::arrange(handle, result.rects, result.lines, &e) ? IME_OK : diagramResult(e);
}

}  // namespace

// ---- find, create, open, show --------------------------------------------------------------

qint32 ImfEngine::impl_QXFindDiagram(qint32& lpidPrevDiagram, const QString& bsDiagramName, qint32& lpwDiagramType,
                                     qint32& lpidDiagramRet) {
  // Cleared first so that each early return reports 0. The previous id is read after this, so the
  // caller must pass two different variables.
  lpidDiagramRet = 0;
  ModelStore* s = store();
  if (!s) return IME_ENCYOPENFAILED;
  ItemFilter filter;
  filter.itemClass = kDiagramClass;
  filter.type = lpwDiagramType;
  filter.name = bsDiagramName;
  Error e;
  lpidDiagramRet = s->findNext(filter, lpidPrevDiagram, &e);
  // findNext gives 0 both on an error and at the end of the matches; the error code tells them
  // apart, and only the plain end becomes IME_DIAGFINDFAILED.
  if (e.code != ErrorCode::None) return diagramResult(e);
  return lpidDiagramRet ? IME_OK : IME_DIAGFINDFAILED;
}

qint32 ImfEngine::impl_QXCreateDiagram(const QString& bsDiagramName, qint32 wDiagramType, qint32& lphDiagramHandleRet) {
  Error e;
  // Handle 0 means failure here and in the open below, so the returned handle doubles as the
  // success test.
  lphDiagramHandleRet = DiagramWindows::create(bsDiagramName, wDiagramType, 0, &e);
  return lphDiagramHandleRet ? IME_OK : diagramResult(e, IME_DIAGCREATEFAILED);
}

qint32 ImfEngine::impl_QXOpenDiagram(qint32& lpidDiagram, qint32& lphDiagramHandleRet) {
  Error e;
  lphDiagramHandleRet = DiagramWindows::open(lpidDiagram, DiagramWindows::kEditable, 0, &e);
  return lphDiagramHandleRet ? IME_OK : diagramResult(e, IME_DIAGOPENFAILED);
}

qint32 ImfEngine::impl_QXOpenOrActivateDiagram(qint32& lpidDiagram, qint32& lphDiagramHandleRet) {
  return impl_QXOpenDiagram(lpidDiagram, lphDiagramHandleRet);
}

qint32 ImfEngine::impl_QXShowDiagram(qint32& lphDiagramHandle, qint32 wShow) {
  // Checked apart so that a bad handle gets its own code and is not reported as a bad wShow.
  if (!diagramOf(lphDiagramHandle)) return IME_DIAGBADHANDLE;
  Error e;
  return DiagramWindows::show(lphDiagramHandle, wShow, &e) ? IME_OK : diagramResult(e, IME_INVALIDVALUE);
}

// ---- fields and attributes -------------------------------------------------------------------

qint32 ImfEngine::impl_QXGetDiagramField(qint32& h, qint32 wFieldId, QString& pbsValueRet, qint32 wValueMax) {
  return getField(h, wFieldId, pbsValueRet, wValueMax);
}
qint32 ImfEngine::impl_QXSetDiagramField(qint32& h, qint32 wFieldId, const QString& bsDiagramValue) {
  return setField(h, wFieldId, bsDiagramValue);
}
qint32 ImfEngine::impl_QXGetDiagramAttribute(qint32& h, const QString& bsAttrName, QString& pbsValueRet, qint32 cbAttrsRet) {
  return getAttribute(h, bsAttrName, pbsValueRet, cbAttrsRet);
}
qint32 ImfEngine::impl_QXSetDiagramAttribute(qint32& h, const QString& bsAttrName, const QString& bsAttrValue) {
  return setAttribute(h, bsAttrName, bsAttrValue);
}
// Formatted forms: the stand-in keeps every value as the text written.
qint32 ImfEngine::impl_QXGetDiagramAttributeFmtd(qint32& h, const QString& bsAttrName, QString& pbsValueRet, qint32 cbAttrsRet) {
  return getAttribute(h, bsAttrName, pbsValueRet, cbAttrsRet);
}
qint32 ImfEngine::impl_QXSetDiagramAttributeFmtd(qint32& h, const QString& bsAttrName, const QString& bsAttrValue) {
  return setAttribute(h, bsAttrName, bsAttrValue);
}

// ---- save, delete, close ---------------------------------------------------------------------

qint32 ImfEngine::impl_QXSaveDiagram(qint32& h, qint32& lpidDiagramRet) { return save(h, lpidDiagramRet); }

qint32 ImfEngine::impl_QXSaveDiagramAs(qint32& h, qint32 wDgmType, const QString& lpsDgmName, qint32& lphDiagramHandleRet,
                                       qint32& lpidDiagramRet) {
  return saveAs(h, wDgmType, lpsDgmName, lphDiagramHandleRet, &lpidDiagramRet);
}

qint32 ImfEngine::impl_QXDeleteDiagram(qint32& lphDiagram) { return remove(lphDiagram); }
qint32 ImfEngine::impl_QXCloseDiagram(qint32& lphDiagram) { return close(lphDiagram); }

// ---- the current diagram, windows ------------------------------------------------------------

qint32 ImfEngine::impl_QXGetCurrentDiagram(qint32& lphDiagramHandleRet) {
  lphDiagramHandleRet = state().currentDiagram();
  return lphDiagramHandleRet ? IME_OK : IME_DIAGNOCURRENT;
}

// 0: clean (also when no diagram is current: nothing is unsaved); 1: changed since saved.
qint32 ImfEngine::impl_QXCurrentDiagramIsClean() {
  OpenDiagram* d = diagramOf(state().currentDiagram());
  // The return value is the answer itself, not an IME_ result code as in the other members.
  return d && d->document.isDirty() ? 1 : 0;
}

qint32 ImfEngine::impl_QXSetDiagramDirty() {
  OpenDiagram* d = diagramOf(state().currentDiagram());
  if (!d) return IME_DIAGNOCURRENT;
  d->document.markDirty();
  return IME_OK;
}

qint32 ImfEngine::impl_QXFindWindowById(qint32 ddId, qint32& lpHwndRet) {
  lpHwndRet = state().findDiagramWindow(ddId);
  return lpHwndRet ? IME_OK : IME_DIAGFINDFAILED;
}

qint32 ImfEngine::impl_QXCloseAllWindows() {
  DiagramWindows::closeAll();
  return IME_OK;
}

// A symbol lies on one diagram: the walk has one step.
qint32 ImfEngine::impl_QXFindDiagramWithSymbolId(qint32& lpidPrevSymbol, qint32& lpidDiagramRet) {
  lpidDiagramRet = 0;
  ModelStore* s = store();
  if (!s) return IME_ENCYOPENFAILED;
  Item item;
  // An id that is unreadable, belongs to another class of item, or is a symbol without a diagram
  // is reported alike as not found.
  if (!s->read(lpidPrevSymbol, &item) || item.itemClass != kSymbolClass || !item.diagramId) return IME_SYMFINDFAILED;
  lpidDiagramRet = item.diagramId;
  return IME_OK;
}

qint32 ImfEngine::impl_QXDeleteDiagramSymbols(qint32& h) {
  QX_DIAGRAM_OR_RETURN(d, h);
  Error e;
  // Each removal changes the list, so the loop takes the front symbol anew until none is left
  // instead of iterating. If one removal fails, those already done are not put back here.
  while (!d->document.symbols().empty()) {
    if (!DiagramOps::remove(h, d->document.symbols().front().handle, &e)) return symbolResult(e);
    // The pointer is not carried over a removal but looked up again by handle; the loop stops if
    // the diagram is no longer open.
    d = diagramOf(h);
    if (!d) return IME_DIAGBADHANDLE;
  }
  return IME_OK;
}

// Every node back to its type's own size, where it stands.
qint32 ImfEngine::impl_QXResizeAllSymbols(qint32& lphDiagram) {
  QX_DIAGRAM_OR_RETURN(d, lphDiagram);
  const Metamodel* mm = metamodel();
  if (!mm) return IME_ENCYOPENFAILED;
  QHash<qint32, QRect> rects;
  for (const DiagramSymbol& s : d->document.symbols()) {
    const MetaType* t = mm->type(kSymbolClass, s.type());
    // Lines have no size of their own to restore, and a type without a positive width and height
    // gives none; such symbols keep their place and size.
    if (s.isLine() || !t || t->drawing.width <= 0 || t->drawing.height <= 0) continue;
    // A node at (40, 60) whose type is 100 by 50 gets the rectangle (40, 60, 100, 50), whatever
    // size it had.
    rects.insert(s.handle, QRect(symbolRect(s.data).topLeft(), QSize(t->drawing.width, t->drawing.height)));
  }
  Error e;
  // Applied in one call after the loop, so the symbol list is not changed while it is being
  // walked.
  return DiagramOps::arrange(lphDiagram, rects, {}, &e) ? IME_OK : diagramResult(e);
}

qint32 ImfEngine::impl_QXRouteDiagramLines(qint32& h) {
  return arrange(h, [](const DiagramDocument& doc, DiagramArrangement* r, Error* e) {
    return diagramServices() ? diagramServices()->route(doc, r, e) : fail(e, ErrorCode::NotPermitted, QStringLiteral("No layout."));
  });
}

qint32 ImfEngine::impl_QXPlaceDiagramNodes(qint32& h, qint32 wAlgorithm) {
  return arrange(h, [wAlgorithm](const DiagramDocument& doc, DiagramArrangement* r, Error* e) {
    return diagramServices() ? diagramServices()->place(doc, wAlgorithm, r, e)
                             : fail(e, ErrorCode::NotPermitted, QStringLiteral("No layout."));
  });
}

qint32 ImfEngine::impl_QXRefreshExplorerDiagram(qint32 ddId) {
  ModelStore* s = store();
  if (!s) return IME_ENCYOPENFAILED;
  Item item;
  if (!s->read(ddId, &item) || item.itemClass != kDiagramClass) return IME_DIAGFINDFAILED;
  // Asked only once the id has proved to be a stored diagram. The call carries no id, so it does
  // not say which entry changed.
  state().callHost(QStringLiteral("RefreshBrowser"));
  return IME_OK;
}

qint32 ImfEngine::impl_QXIsDiagramTypeSupported(qint32 iChartType, qint32& lpwIsSupRet) {
  const Metamodel* mm = metamodel();
  // The flag is 0 both for an unknown type and for a missing metamodel; the result code separates
  // them, since an unknown type still returns IME_OK.
  lpwIsSupRet = mm && mm->type(kDiagramClass, iChartType) ? 1 : 0;
  return mm ? IME_OK : IME_ENCYOPENFAILED;
}

}  // namespace qx::engine

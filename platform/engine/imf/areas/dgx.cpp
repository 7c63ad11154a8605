// IMF members: diagrams without a window (DGX forms), over the same open diagrams as the
// windowed members; nothing is reported to the shell for them.
#include "platform/engine/imf/areas/DiagramAreaSupport.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/ui/VoxDrawing.h"

#include <QFile>
#include <QHash>

namespace qx::engine {

using namespace diagramarea;

// ---- the same without a window (DGX) -----------------------------------------------------------

qint32 ImfEngine::impl_QXCreateDiagramDGX(const QString& bsDiagramName, qint32 wDiagramType, qint32& lphDiagramHandleRet) {
  Error e;
  lphDiagramHandleRet = state().createDiagram(bsDiagramName, wDiagramType, 0, &e);
  return lphDiagramHandleRet ? IME_OK : diagramResult(e, IME_DIAGCREATEFAILED);
}

qint32 ImfEngine::impl_QXOpenDiagramDGX(qint32& lpidDiagram, qint32& lphDiagramHandleRet) {
  return impl_QXOpenLockDiagramDGX(1, lpidDiagram, lphDiagramHandleRet);
}

qint32 ImfEngine::impl_QXOpenLockDiagramDGX(qint32 bLock, qint32& lpidDiagram, qint32& lphDiagramHandleRet) {
  Error e;
  lphDiagramHandleRet = state().openDiagram(lpidDiagram, bLock != 0, 0, &e);
  return lphDiagramHandleRet ? IME_OK : diagramResult(e, IME_DIAGOPENFAILED);
}

qint32 ImfEngine::impl_QXGetDiagramFieldDGX(qint32& h, qint32 wFieldId, QString& pbsValueRet, qint32 wValueMax) {
  return getField(h, wFieldId, pbsValueRet, wValueMax);
}
qint32 ImfEngine::impl_QXSetDiagramFieldDGX(qint32& h, qint32 wFieldId, const QString& bsDiagramValue) {
  return setField(h, wFieldId, bsDiagramValue);
}
qint32 ImfEngine::impl_QXGetDiagramAttributeDGX(qint32& h, const QString& bsAttrName, QString& pbsValueRet, qint32 cbAttrsRet) {
  return getAttribute(h, bsAttrName, pbsValueRet, cbAttrsRet);
}
qint32 ImfEngine::impl_QXSetDiagramAttributeDGX(qint32& h, const QString& bsAttrName, const QString& bsAttrValue) {
  return setAttribute(h, bsAttrName, bsAttrValue);
}
qint32 ImfEngine::impl_QXSaveDiagramDGX(qint32& h, qint32& lpidDiagramRet) { return save(h, lpidDiagramRet); }
qint32 ImfEngine::impl_QXSaveDiagramAsDGX(qint32& h, qint32 wDgmType, const QString& strDgmName, qint32& lphNewDiagramHandle) {
  return saveAs(h, wDgmType, strDgmName, lphNewDiagramHandle, nullptr);
}
qint32 ImfEngine::impl_QXCloseDiagramDGX(qint32& lphDiagram) { return close(lphDiagram); }
qint32 ImfEngine::impl_QXDeleteDiagramDGX(qint32& lphDiagram) { return remove(lphDiagram); }

// Appends the drawing in a DGX file (the drawing format of the external diagram types) to the
// drawing of the open diagram, which must be a stored diagram of such a type opened with its
// lock. The appended elements are numbered after the diagram's own (their connectors follow
// them); the drawing file is written at once, whole, and the diagram's symbols are untouched.
qint32 ImfEngine::impl_QXDiagramAppendDGX(qint32& lpdwDiagramHandle, const QString& lpszFileNameDGX) {
  QX_DIAGRAM_OR_RETURN(d, lpdwDiagramHandle);
  if (d->readOnly || d->viewOnly) return IME_NOPERMISSION;
  Encyclopedia* e = state().encyclopedia();
  if (!e) return IME_ENCYOPENFAILED;
  const ItemRecord& record = d->document.record();
  const MetaType* type = e->metamodel().type(record.item.itemClass, record.item.type);
  if (!type || !type->vox) return IME_BADOBJECTCLASS;
  if (record.item.ddId <= 0) return IME_DIAGNOCURRENT;  // not stored yet: no drawing file of its own
  QFile file(lpszFileNameDGX);
  if (lpszFileNameDGX.isEmpty() || !file.exists()) return IME_FILENOTFOUND;
  if (!file.open(QIODevice::ReadOnly)) return IME_FILENOTFOUND;
  qx::ui::VoxDrawing added;
  QString why;
  if (!qx::ui::readVoxDrawing(file.readAll(), &added, &why)) return IME_PARSEERROR;

  const QString stored = ModelStore::dgxFileName(record.item.ddId);
  qx::ui::VoxDrawing drawing;
  Error err;
  if (e->files().exists(stored)) {
    QByteArray data;
    if (!e->files().read(stored, &data, &err)) return imfResult(err, IME_FILENOTFOUND);
    if (!qx::ui::readVoxDrawing(data, &drawing, &why)) return IME_PARSEERROR;
  }
  const qint32 offset = drawing.nextId() - 1;
  QHash<qint32, qint32> ids;
  for (const qx::ui::VoxElement& el : added.elements) ids.insert(el.id, el.id + offset);
  for (qx::ui::VoxElement el : added.elements) {
    el.id = ids.value(el.id);
    if (el.isConnector()) {
      el.from = ids.value(el.from);
      el.to = ids.value(el.to);
    }
    drawing.elements << el;
  }
  return e->files().write(stored, qx::ui::writeVoxDrawing(drawing), &err) ? IME_OK : imfResult(err, IME_UNABLETOWRITEOUTPUT);
}

}  // namespace qx::engine

// IMF members: diagrams without a window (DGX forms), over the same open diagrams as the
// windowed members; nothing is reported to the shell for them.
#include "platform/engine/imf/areas/DiagramAreaSupport.h"
#include "platform/engine/imf/generated/ImfEngine.h"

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

}  // namespace qx::engine

// IMF members: the diagram's extent, bitmaps of an area, SVG documents, pictures in the
// recorded-picture format and metafile handles, drawn by the diagram drawing library (the
// DiagramServices seam).
#include "platform/engine/imf/areas/DiagramAreaSupport.h"
#include "platform/engine/diagram/DiagramServices.h"
#include "platform/engine/diagram/DiagramServicesImpl.h"
#include "platform/engine/HotspotMapFile.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/win/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QPicture>
#include <QTemporaryFile>
#include <QUuid>

namespace qx::engine {

using namespace diagramarea;

namespace {

DiagramServices* services() {
  if (!diagramServices()) installDiagramServices();
  return diagramServices();
}

// The hotspot map's reads made on this engine directly.
class EngineHotspotReader : public HotspotReader {
 public:
  explicit EngineHotspotReader(ImfEngine& e) : m_e(e) {}
  qint32 findSymbol(qint32 handle, qint32 previous, qint32& found) override {
    qint32 type = 0;
    return m_e.QXFindSymbol(handle, previous, QString(), type, found);
  }
  qint32 openSymbol(qint32 handle, qint32 id, qint32& symbol) override { return m_e.QXOpenSymbol(handle, id, symbol); }
  qint32 openSymbolById(qint32 handle, qint32 id, qint32& symbol) override {
    return m_e.QXOpenSymbolById(handle, id, symbol);
  }
  qint32 symbolField(qint32 handle, qint32 symbol, qint32 field, QString& value, qint32 max) override {
    return m_e.QXGetSymbolField(handle, symbol, field, value, max);
  }
  qint32 closeSymbol(qint32 handle, qint32 symbol) override { return m_e.QXCloseSymbol(handle, symbol); }
  qint32 findRelatedId(qint32 previous, qint32 relation, qint32 id, qint32& found) override {
    return m_e.QXFindRelatedId(previous, relation, id, found);
  }
  qint32 openDiagram(qint32 id, qint32& diagram) override { return m_e.QXOpenDiagram(id, diagram); }
  qint32 diagramField(qint32 diagram, qint32 field, QString& value, qint32 max) override {
    return m_e.QXGetDiagramField(diagram, field, value, max);
  }
  qint32 closeDiagram(qint32 diagram) override { return m_e.QXCloseDiagram(diagram); }

 private:
  ImfEngine& m_e;
};

qint32 svg(qint32 h, const QString& file) {
  QX_DIAGRAM_OR_RETURN(d, h);
  if (file.isEmpty()) return IME_INVALIDOUTPUTFILE;
  return services()->writeSvg(d->document, file);
}

// The stored diagram ddId recorded as a picture file (Qt's picture format) in the program's
// temporary folder, scaled to the percentage; the file's name and its header come back as text. The
// header is the bounding box of what the picture draws, "<left> <top> <right> <bottom>". Print flags,
// the size asked for and the border type draw nothing different here.
qint32 metaAndHeader(qint32 ddId, qint32 percent, QString& name, qint32 nameMax, QString& header, qint32 headerMax) {
  ModelStore* st = store();
  if (!st) return IME_ENCYOPENFAILED;
  DiagramDocument doc;
  Error e;
  if (!doc.load(*st, ddId, &e)) return diagramResult(e, IME_DIAGLOADFAILED);
  const QString folder = qx::win::GetTempPath();
  if (folder.isEmpty()) return IME_UNABLETOWRITEOUTPUT;
  QTemporaryFile file(folder + QStringLiteral("QX_XXXXXX.qpic"));
  file.setAutoRemove(false);
  if (!file.open()) return IME_UNABLETOWRITEOUTPUT;
  const QString path = file.fileName();
  file.close();
  if (path.size() > nameMax) {
    QFile::remove(path);
    return IME_RETURNFILENAMETOOLONG;
  }
  const qint32 rc = services()->writePicture(doc, percent, path);
  if (rc != IME_OK) {
    QFile::remove(path);
    return rc;
  }
  QPicture written;
  if (!written.load(path)) {
    QFile::remove(path);
    return IME_UNABLETOWRITEOUTPUT;
  }
  const QRect r = written.boundingRect();
  const QString box = QStringLiteral("%1 %2 %3 %4").arg(r.left()).arg(r.top()).arg(r.left() + r.width()).arg(r.top() + r.height());
  putText(name, path, nameMax);
  putText(header, box, headerMax);
  return IME_OK;
}

}  // namespace

qint32 ImfEngine::impl_QXGetDiagramGeometry(qint32& h, qint32& lpLeft, qint32& lpTop, qint32& lpRight, qint32& lpBottom) {
  QX_DIAGRAM_OR_RETURN(d, h);
  const QRect r = services()->extent(d->document);
  lpLeft = r.isEmpty() ? 0 : r.left();
  lpTop = r.isEmpty() ? 0 : r.top();
  lpRight = r.isEmpty() ? 0 : r.left() + r.width();
  lpBottom = r.isEmpty() ? 0 : r.top() + r.height();
  return IME_OK;
}

// The area (left, top, right, bottom in engine units) as a bitmap of width x height pixels;
// IME_BITMAPTOOBIG when that is too many pixels (the caller retries smaller).
qint32 ImfEngine::impl_QXCreateDiagramBitMap(qint32& h, qint32 wLeft, qint32 wTop, qint32 wRight, qint32 wBottom, qint32 wWidth,
                                             qint32 wHeight, const QString& bsFileName) {
  QX_DIAGRAM_OR_RETURN(d, h);
  if (bsFileName.isEmpty()) return IME_INVALIDOUTPUTFILE;
  return services()->writeImage(d->document, QRect(QPoint(wLeft, wTop), QPoint(wRight - 1, wBottom - 1)), QSize(wWidth, wHeight),
                                bsFileName, "BMP");
}

qint32 ImfEngine::impl_QXDiagramToSVG(qint32& h, const QString& bsSVGFileName) { return svg(h, bsSVGFileName); }
// The visualising forms colour nothing by property in this build: the plain drawing.
qint32 ImfEngine::impl_QXDiagramToSVGForVisualise(qint32& h, const QString& bsSVGFileName) { return svg(h, bsSVGFileName); }
qint32 ImfEngine::impl_QXDiagramToSVGForVisualiseEx(qint32& h, const QString& bsSVGFileName, const QVariant& bsPropName) {
  Q_UNUSED(bsPropName);
  return svg(h, bsSVGFileName);
}
qint32 ImfEngine::impl_QXDiagramToSVGForVisualiseExEx(qint32& h, const QString& bsSVGFileName, const QVariant& bsPropName,
                                                      const QVariant& bsPropStartName, const QVariant& bsPropEndName) {
  Q_UNUSED(bsPropName);
  Q_UNUSED(bsPropStartName);
  Q_UNUSED(bsPropEndName);
  return svg(h, bsSVGFileName);
}

// The diagram recorded as a picture file (Qt's picture format), scaled to the percentage.
qint32 ImfEngine::impl_QXDiagramToMetaFile(qint32& h, qint32 wPercent, const QString& bsMetaFileName) {
  QX_DIAGRAM_OR_RETURN(d, h);
  if (bsMetaFileName.isEmpty()) return IME_INVALIDOUTPUTFILE;
  return services()->writePicture(d->document, wPercent, bsMetaFileName);
}

qint32 ImfEngine::impl_QXDiagramToMetaAndHdr(qint32 ddId, qint32 wPrintFlags, qint32 wPercent, qint32 iWidth, qint32 wHeight,
                                            QString& pbsMFNameRet, qint32 cbMetaFile, QString& pbsMetaHdr, qint32 cbMetaHdr) {
  Q_UNUSED(wPrintFlags);
  Q_UNUSED(iWidth);
  Q_UNUSED(wHeight);
  return metaAndHeader(ddId, wPercent, pbsMFNameRet, cbMetaFile, pbsMetaHdr, cbMetaHdr);
}

qint32 ImfEngine::impl_QXDiagramToMetaAndHdrxqq(qint32 ddId, qint32 wPrintFlags, qint32 wPercent, qint32 iWidth, qint32 wHeight,
                                               qint32 wBorderType, QString& pbsMFNameRet, qint32 cbMetaFile, QString& pbsMetaHdr,
                                               qint32 cbMetaHdr) {
  Q_UNUSED(wBorderType);
  return impl_QXDiagramToMetaAndHdr(ddId, wPrintFlags, wPercent, iWidth, wHeight, pbsMFNameRet, cbMetaFile, pbsMetaHdr, cbMetaHdr);
}

// The picture of a stored diagram, open or not: a metafile handle of the gfx layer with its
// extents in HIMETRIC units.
qint32 ImfEngine::impl_QXGetDiagramMetaFile(qint32& lpidDiagram, qint32& hMetaFile, qint32& lpdwXExt, qint32& lpdwYExt) {
  ModelStore* st = store();
  if (!st) return IME_ENCYOPENFAILED;
  for (qint32 h : state().openDiagrams())
    if (OpenDiagram* d = diagramOf(h); d && d->document.ddId() == lpidDiagram)
      return services()->metafile(d->document, &hMetaFile, &lpdwXExt, &lpdwYExt);
  DiagramDocument doc;
  Error e;
  if (!doc.load(*st, lpidDiagram, &e)) return diagramResult(e, IME_DIAGLOADFAILED);
  return services()->metafile(doc, &hMetaFile, &lpdwXExt, &lpdwYExt);
}

// A name for a new picture file beside the encyclopedia: "QX" + eight hex digits + the
// extension, not used yet.
qint32 ImfEngine::impl_QXGeneratePictureFileName(const QString& lpPathEncyclopedia, const QString& lpExt, QString& lpFileName,
                                                 qint32 wFileNameMax) {
  const QString folder = QFileInfo(lpPathEncyclopedia).absolutePath();
  QString ext = lpExt.trimmed();
  if (ext.startsWith(QLatin1Char('.'))) ext = ext.mid(1);
  if (ext.isEmpty() || ext.contains(QLatin1Char('/')) || ext.contains(QLatin1Char('\\'))) return IME_INVALIDVALUE;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString name = QStringLiteral("QX%1.%2").arg(QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper(), ext);
    const QString path = QDir(folder).filePath(name);
    if (QFileInfo::exists(path)) continue;
    if (path.size() > wFileNameMax) return IME_RETURNFILENAMETOOLONG;
    putText(lpFileName, path, wFileNameMax);
    return IME_OK;
  }
  return IME_ERROR;
}

// The hotspot map of the open diagram for a bitmap of it rendered with the extent origin (left,
// top) and the scale, written here where the diagram is held: a caller in another process
// makes one call instead of several per symbol.
qint32 ImfEngine::impl_QXWriteHotspotMap(qint32& h, qint32 wLeft, qint32 wTop, const QVariant& dblScale,
                                         const QString& bsFileName) {
  QX_DIAGRAM_OR_RETURN(d, h);
  Q_UNUSED(d);
  if (bsFileName.isEmpty()) return IME_INVALIDOUTPUTFILE;
  bool numeric = false;
  const double scale = dblScale.toDouble(&numeric);
  if (!numeric) return IME_BADPARAMETER;
  EngineHotspotReader reader(*this);
  return writeHotspotMapFile(reader, h, wLeft, wTop, scale, bsFileName) ? IME_OK : IME_UNABLETOWRITEOUTPUT;
}

}  // namespace qx::engine

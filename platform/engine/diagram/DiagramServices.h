#pragma once
// What the engine calls need of the diagram drawing library (qxplatform_diagram: drawing,
// images and Graphviz layout), reached through one installable seam so that the store stays
// free of drawing. The drawing library installs its implementation when it is loaded
// (installDiagramServices() in DiagramServicesImpl.h does it explicitly); until then the
// calls that need it answer IME_ERROR.
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/EngineError.h"

#include <QHash>
#include <QRect>
#include <QSize>

namespace qx::engine {

// New rectangles of nodes and points of lines worked out by a layout (DiagramOps::arrange).
struct DiagramArrangement {
  QHash<qint32, QRect> rects;             // symbol handle -> new rectangle
  QHash<qint32, QList<LinePoint>> lines;  // line handle -> new points
};

class DiagramServices {
 public:
  virtual ~DiagramServices() = default;
  // The extent of the drawing in engine units, labels included (empty for an empty diagram).
  virtual QRect extent(const DiagramDocument& document) = 0;
  // Engine result codes: IME_OK, IME_BITMAPTOOBIG, IME_INVALIDVALUE, IME_UNABLETOWRITEOUTPUT.
  virtual qint32 writeImage(const DiagramDocument& document, const QRect& area, const QSize& size, const QString& file,
                            const QByteArray& format) = 0;
  virtual qint32 writeSvg(const DiagramDocument& document, const QString& file) = 0;
  virtual qint32 writePicture(const DiagramDocument& document, qint32 percent, const QString& file) = 0;
  virtual qint32 metafile(const DiagramDocument& document, qint32* handle, qint32* widthHimetric, qint32* heightHimetric) = 0;
  virtual bool place(const DiagramDocument& document, qint32 algorithm, DiagramArrangement* result, Error* err) = 0;
  virtual bool route(const DiagramDocument& document, DiagramArrangement* result, Error* err) = 0;
};

// Not owned; nullptr removes it.
void setDiagramServices(DiagramServices* services);
DiagramServices* diagramServices();

}  // namespace qx::engine

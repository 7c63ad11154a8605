/*
 * Holds one process-wide renderer pointer, swapped atomically, and derives a picture's stored name
 * from the diagram's file name.
 */
#include "platform/engine/DiagramPicture.h"

#include "platform/engine/ModelStore.h"

#include <atomic>

namespace qx::engine {
namespace {

std::atomic<DiagramPictureRenderer>& installed() {
  // Constructed on first call, so installing from another file's static initialization also works.
  static std::atomic<DiagramPictureRenderer> renderer{nullptr};
  return renderer;
}

}  // namespace

DiagramPictureRenderer setDiagramPictureRenderer(DiagramPictureRenderer renderer) {
  return installed().exchange(renderer);
}

DiagramPictureRenderer diagramPictureRenderer() { return installed().load(); }

QString diagramPictureName(qint32 ddId) {
  QString name = ModelStore::dgxFileName(ddId);
  name.replace(QStringLiteral(".DGX"), QStringLiteral(".WMF"), Qt::CaseInsensitive);
  return name;
}

}  // namespace qx::engine

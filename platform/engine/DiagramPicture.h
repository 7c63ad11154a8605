#pragma once
// The picture of a diagram, stored in the encyclopedia's file store each time the diagram is
// saved (DiagramDocument::save, in the same transaction): the diagram's "DGX File Name" with
// ".WMF", holding the drawing in the recorded-drawing format (a QPicture file) that the picture
// loader reads by content. The drawing is made by the diagram library (qxplatform_diagram),
// which installs its renderer when it is loaded; without a renderer no picture is written.
#include <QByteArray>
#include <QString>

namespace qx::engine {

class DiagramDocument;
class Metamodel;

// The picture's bytes; empty when there is nothing to write.
using DiagramPictureRenderer = QByteArray (*)(const DiagramDocument& document, const Metamodel& metamodel);

// Installs the renderer (null: none); returns the one installed before.
DiagramPictureRenderer setDiagramPictureRenderer(DiagramPictureRenderer renderer);
DiagramPictureRenderer diagramPictureRenderer();

// The stored name of a diagram's picture: "00000042.WMF" for the diagram 42.
QString diagramPictureName(qint32 ddId);

}  // namespace qx::engine

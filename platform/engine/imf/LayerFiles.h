#pragma once
// The layer files of Export Layers and Import Layers: a diagram's layer set as a small XML
// document of ours (docs/layers-files.md). A file from outside is read with care: at most
// kLargestLayerFile bytes, no DTD and no entities, every number and name checked; a file that
// breaks a rule is refused whole, with its reason.
#include "platform/engine/diagram/DiagramLayers.h"

#include <QList>
#include <QString>

namespace qx::engine {

inline constexpr qint64 kLargestLayerFile = 64 * 1024;

struct LayerFile {
  QList<DiagramLayer> layers;
  qint32 current = 0;  // the current layer the file names (0: none)
};

// The layers written to the file, replacing it only once all is written.
bool writeLayerFile(const QString& path, const QList<DiagramLayer>& layers, qint32 current, QString* why);
QByteArray layerFileText(const QList<DiagramLayer>& layers, qint32 current);
// Reads a layer file; false with the reason for one that cannot be taken.
bool readLayerFile(const QString& path, LayerFile* file, QString* why);
bool parseLayerFile(const QByteArray& text, LayerFile* file, QString* why);

}  // namespace qx::engine

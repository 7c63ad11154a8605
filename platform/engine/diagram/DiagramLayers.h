#pragma once
// Layers of a diagram, hidden symbols and position locks. A diagram has numbered layers with
// names (1 .. kMostLayers; layer 1 always exists), each shown or hidden, locked or not, printed
// or not; every symbol sits on one (layer 1 unless it says otherwise). All of it is kept as
// text among the diagram's and the symbols' fields, so that it is saved with the diagram and
// undone with its changes.
//
// What is drawn: a symbol that is not hidden itself, whose layer is shown and, for a line,
// whose two nodes are drawn (a line hides with the node it connects). ShownSymbols works that
// out once for a whole diagram; the view, the painter, the exports and printing ask it.
#include "platform/engine/DiagramDocument.h"

#include <QList>
#include <QSet>
#include <QString>

namespace qx::engine {

// Diagram fields.
inline constexpr qint32 kDiagramLayersField = 1300;        // the layer table (DiagramLayers::encode)
inline constexpr qint32 kDiagramCurrentLayerField = 1301;  // where new symbols go; "" is layer 1
inline constexpr qint32 kDiagramLockedField = 1302;        // "1": read-only until unlocked
// Symbol fields.
inline constexpr qint32 kSymbolLayerField = 1300;           // the layer number; "" is layer 1
inline constexpr qint32 kSymbolPositionLockedField = 1301;  // "1": not moved by drags or arranging

struct DiagramLayer {
  qint32 number = 1;
  QString name;
  bool shown = true;
  bool locked = false;
  bool printed = true;
  friend bool operator==(const DiagramLayer&, const DiagramLayer&) = default;
};

class DiagramLayers {
 public:
  static constexpr qint32 kMostLayers = 33;
  static constexpr qsizetype kLongestName = 64;

  // The diagram's layers by number; layer 1 ("Layer 1") when it has none of its own.
  static QList<DiagramLayer> layers(const DiagramDocument& document);
  static DiagramLayer layer(const DiagramDocument& document, qint32 number);
  static bool hasLayer(const DiagramDocument& document, qint32 number);
  // Writes the table (sorted by number; layer 1 added when missing) into the diagram's fields.
  static void setLayers(DiagramDocument& document, QList<DiagramLayer> layers);
  // The table as kept in the field: one line per layer, "number<TAB>shown locked printed as
  // 0/1<TAB>name". Lines that do not read are skipped.
  static QString encode(const QList<DiagramLayer>& layers);
  static QList<DiagramLayer> decode(const QString& text);
  // Why a layer name cannot be taken ("" when it can): empty, too long, control characters, or
  // the name of another layer (ignoring case).
  static QString nameProblem(const QList<DiagramLayer>& layers, const QString& name, qint32 exceptNumber = 0);
  // The lowest number not yet in use, 0 when all are.
  static qint32 freeNumber(const QList<DiagramLayer>& layers);

  static qint32 currentLayer(const DiagramDocument& document);
  static qint32 layerOf(const DiagramSymbol& symbol);
  static bool positionLocked(const DiagramSymbol& symbol);
  // Locked itself or on a locked layer.
  static bool positionLocked(const DiagramDocument& document, const DiagramSymbol& symbol);
  static bool diagramLocked(const DiagramDocument& document);
};

// Which symbols of a diagram are drawn: on the screen, or on paper (a layer that is not
// printed is left out there too). Made once for a drawing, then asked per symbol.
class ShownSymbols {
 public:
  enum class Purpose { Screen, Print };
  explicit ShownSymbols(const DiagramDocument& document, Purpose purpose = Purpose::Screen);
  bool shows(const DiagramSymbol& symbol) const;
  // Whether anything at all is left out.
  bool hidesAny() const { return hidesAny_; }

 private:
  QSet<qint32> hiddenHandles_;  // the symbols not drawn
  bool hidesAny_ = false;
};

}  // namespace qx::engine

#pragma once
// The modes in which a diagram is drawn. A diagram type has modes when one of its properties
// is marked as its mode property (a non-zero mode number) and takes its values from a value
// list: each value is a mode, and the value item's mode word (its text in lower case when it
// has none) names it to the symbol types. A symbol type with a mode word of its own is drawn,
// and offered as a draw tool, only in the modes of that word; one without is drawn in every
// mode. Diagrams of types without modes show everything.
//
// A diagram keeps its mode as the value of its mode property, stored with the diagram; a
// diagram without a valid value is in the property's default mode (the list's first value
// when the default is none of them).
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Metamodel.h"

#include <QString>
#include <QStringList>

namespace qx::engine {

class DiagramModes {
 public:
  // The mode property of a diagram type, nullptr when the type has no modes.
  static const MetaProperty* modeProperty(const Metamodel& mm, qint32 diagramType);
  // The modes of a diagram type in list order; empty when it has none.
  static QStringList modes(const Metamodel& mm, qint32 diagramType);
  // The mode a diagram is drawn in; empty for a type without modes.
  static QString modeOf(const Metamodel& mm, const DiagramDocument& diagram);
  // Whether symbols of the type are drawn (and drawn anew) in that mode of the diagram type.
  static bool shows(const Metamodel& mm, qint32 diagramType, const QString& mode, qint32 symbolType);
  // Puts an open diagram into one of its type's modes (kept as its mode property, saved with
  // the diagram): the diagram is marked changed and its view drawn again. InvalidValue for a
  // mode the type does not have; NotPermitted for a diagram opened read-only.
  static bool setMode(qint32 dgm, const QString& mode, Error* err = nullptr);
};

}  // namespace qx::engine

#pragma once
// Objects dropped on an open diagram: the drop list the shell sends (the drop member of the
// engine library, QXS_DgmDrop) and what the engine makes of it. The list is outside text and
// is read strictly: a header of at least three digits with the number of entries, then ";"
// for one object or "," for a list; each entry ddId (at least ten digits), class (at least
// two) and type (at least four), "," between all fields:
//   001;0000004711,03,0012
//   002,0000004711,03,0012,0000004712,03,0012
// A list whose count does not match its entries, or with a field that is not such a number,
// is refused whole and nothing is dropped.
//
// Each dropped definition becomes a node of the diagram's symbol type that depicts its
// definition type (or a parent of it), named as the definition and tied to it; ddId 0 drops a
// new, unnamed node of the symbol type that depicts that definition type. Diagrams and other
// classes are not placed. The point (x, y) is where the first symbol goes, each next one a
// little lower and further right; (-1, -1) places them at the diagram's next free spots.
#include "platform/engine/EngineError.h"

#include <QByteArray>
#include <QList>
#include <QPoint>

namespace qx::engine {

struct DropEntry {
  qint32 ddId = 0;
  qint32 itemClass = 0;
  qint32 type = 0;
  bool operator==(const DropEntry&) const = default;
};

// The entries of a drop list; false (with the reason in *why) for a list that is not one.
bool parseDropList(const QByteArray& text, QList<DropEntry>* entries, QString* why = nullptr);

// Drops the entries on the open diagram; the handles of the symbols made go to *made. False
// with nothing made when the diagram is not open, read-only or no entry can be placed; a
// failure after some symbols were made keeps them and reports the failure.
bool dropOnDiagram(qint32 dgm, const QList<DropEntry>& entries, QPoint point, QList<qint32>* made = nullptr,
                   Error* err = nullptr);

// The point that means "no point".
inline constexpr QPoint kNoDropPoint{-1, -1};

}  // namespace qx::engine

/*
 * Works out what the drawing commands keep in symbol fields and in an open diagram's view, and
 * picks the line type for a connecting drag. The group functions read membership through groupOf,
 * where a missing or non-numeric field becomes 0, so 0 means ungrouped throughout. Documents and
 * metamodels are only read here; setViewMode alone changes what it is given.
 */
#include "platform/engine/diagram/DiagramDrawing.h"

#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"

#include <QSet>

namespace qx::engine::drawing {

qint32 groupOf(const DiagramSymbol& symbol) { return symbol.fields.value(kGroupField).toInt(); }

// If no symbol given is in a group, the list comes back untouched, even with duplicates or unknown
// handles; otherwise both are dropped. With a and c in group 1 and b in none, {b, a} gives {b, a,
// c}.
QList<qint32> withGroups(const DiagramDocument& document, const QList<qint32>& symbols) {
  QSet<qint32> groups;
  for (qint32 h : symbols)
    if (const DiagramSymbol* s = document.symbol(h); s && groupOf(*s)) groups.insert(groupOf(*s));
  if (groups.isEmpty()) return symbols;
  QList<qint32> all;
  QSet<qint32> seen;
  for (qint32 h : symbols) {
    const DiagramSymbol* s = document.symbol(h);
    if (!s || seen.contains(s->handle)) continue;
    seen.insert(s->handle);
    all << s->handle;
    if (const qint32 g = groupOf(*s))
      for (const DiagramSymbol& other : document.symbols())
        if (groupOf(other) == g && !seen.contains(other.handle)) {
          seen.insert(other.handle);
          all << other.handle;
        }
  }
  return all;
}

// Starting from 0 makes the first group of a diagram number 1; with groups 2 and 5 in use the
// answer is 6.
qint32 newGroupNumber(const DiagramDocument& document) {
  qint32 most = 0;
  for (const DiagramSymbol& s : document.symbols()) most = std::max(most, groupOf(s));
  return most + 1;
}

const MetaDepiction* depictionOf(const Metamodel& metamodel, const DiagramSymbol& symbol) {
  const QString chosen = symbol.fields.value(kDepictionField);
  if (chosen.isEmpty()) return nullptr;
  const MetaType* t = metamodel.type(kSymbolClass, symbol.type());
  if (!t) return nullptr;
  // The result points into the metamodel, so it must not outlive it.
  for (const MetaDepiction& d : t->depictions)
    if (d.name.compare(chosen, Qt::CaseInsensitive) == 0) return &d;
  return nullptr;
}

namespace {
QString modeKey(ViewMode mode) {
  return mode == ViewMode::RubberBand ? QStringLiteral("DrawingRubberBand") : QStringLiteral("DrawingConnect");
}
}  // namespace

bool viewMode(const OpenDiagram& diagram, ViewMode mode) { return diagram.view.value(modeKey(mode)).toBool(); }

void setViewMode(OpenDiagram& diagram, ViewMode mode, bool on) {
  // Off is stored as a missing key, which viewMode reads as false.
  if (on) diagram.view.insert(modeKey(mode), true);
  else diagram.view.remove(modeKey(mode));
}

qint32 connectLineType(const Metamodel& metamodel, qint32 diagramType, qint32 fromType, qint32 toType) {
  if (const MetaType* d = metamodel.type(kDiagramClass, diagramType))
    for (const MetaDiagramSymbol& s : d->symbols)
      if (s.pass == 1 && metamodel.isLineType(s.symbolType) && metamodel.canConnect(s.symbolType, fromType, toType))
        return s.symbolType;
  // The free connector also has to pass both tests: the diagram type holds it and its rules allow
  // the pair.
  if (metamodel.diagramHolds(diagramType, kDrawnConnector) && metamodel.canConnect(kDrawnConnector, fromType, toType))
    return kDrawnConnector;
  return 0;
}

}  // namespace qx::engine::drawing

/*
 * Turns the shell's drop text into symbols on an open diagram, in two stages. parseDropList checks
 * the whole text and hands out entries only if all of it is well formed. dropOnDiagram then finds
 * a node type for each entry in the metamodel and makes the symbol through DiagramOps. An entry
 * with no fitting definition or node type is skipped, while a failed creation or change ends the
 * drop and leaves the earlier symbols in place.
 */
#include "platform/engine/diagram/DiagramDrop.h"

#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"

#include <QSet>

#include <limits>

namespace qx::engine {

namespace {

constexpr qsizetype kCountWidth = 3, kIdWidth = 10, kClassWidth = 2, kTypeWidth = 4;
// How far each further symbol of one drop goes from the one before (engine units).
constexpr int kDropStep = 24;

bool refuse(QString* why, const QString& text) {
  if (why) *why = text;
  return false;
}

// A field of decimal digits at least `width` long that fits in a 32-bit signed number.
bool number(const QByteArray& field, qsizetype width, qint32* value) {
  // The width is a minimum, so longer fields pass as long as their value fits. Signs and blanks
  // are refused, and *value is set only on success.
  if (field.size() < width) return false;
  qint64 n = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
    // Testing after each digit keeps n far inside 64 bits however long the field is; 2147483648 is
    // refused at its last digit.
    if (n > std::numeric_limits<qint32>::max()) return false;
  }
  *value = qint32(n);
  return true;
}

// The definition type and its parents, nearest first.
QList<qint32> withParents(const Metamodel& mm, qint32 definitionType) {
  QList<qint32> types{definitionType};
  // The list is also the work queue: parents are appended while it is walked, which is why the
  // loop uses an index and reads the size anew. The contains test keeps a type reached twice, or a
  // cycle of parents, from being queued again.
  for (qsizetype i = 0; i < types.size(); ++i)
    if (const MetaType* t = mm.type(kDefinitionClass, types[i]))
      for (qint32 parent : t->subTypeOf)
        if (!types.contains(parent)) types << parent;
  return types;
}

// The node type of the diagram type that depicts the definition type (or its nearest parent);
// the diagram's own tools before the others. 0 when it holds none.
qint32 nodeTypeFor(const Metamodel& mm, qint32 diagramType, qint32 definitionType) {
  const MetaType* dt = mm.type(kDiagramClass, diagramType);
  if (!dt) return 0;
  // Ancestry is the outer loop, so a symbol for the exact type wins even with pass 0 over a pass 1
  // symbol for a parent type. Line types do not count as nodes.
  for (qint32 wanted : withParents(mm, definitionType))
    for (qint32 pass : {1, 0})
      for (const MetaDiagramSymbol& s : dt->symbols) {
        if (s.pass != pass) continue;
        const MetaType* st = mm.type(kSymbolClass, s.symbolType);
        if (st && !st->isLine && st->definedByType == wanted) return st->number;
      }
  return 0;
}

}  // namespace

bool parseDropList(const QByteArray& text, QList<DropEntry>* entries, QString* why) {
  entries->clear();
  qsizetype headerEnd = 0;
  while (headerEnd < text.size() && text[headerEnd] >= '0' && text[headerEnd] <= '9') ++headerEnd;
  if (headerEnd >= text.size() || (text[headerEnd] != ';' && text[headerEnd] != ','))
    return refuse(why, QStringLiteral("The drop list has no header."));
  qint32 count = 0;
  if (!number(text.left(headerEnd), kCountWidth, &count) || count < 1)
    return refuse(why, QStringLiteral("The drop list's count is not a number of at least three digits above 0."));
  const bool single = text[headerEnd] == ';';
  if (single && count != 1) return refuse(why, QStringLiteral("A drop list with \";\" holds one object."));
  // split keeps empty parts, so a trailing comma adds a field and the list is refused. A count of
  // 002 needs exactly 6 fields.
  const QList<QByteArray> fields = text.mid(headerEnd + 1).split(',');
  if (fields.size() != qsizetype(count) * 3)
    return refuse(why, QStringLiteral("The drop list holds %1 fields for %2 entries.").arg(fields.size()).arg(count));
  // Entries gather in a local list, so a bad field halfway leaves the caller's list empty, as
  // cleared at the start.
  QList<DropEntry> read;
  read.reserve(count);
  for (qsizetype i = 0; i < fields.size(); i += 3) {
    DropEntry e;
    if (!number(fields[i], kIdWidth, &e.ddId) || !number(fields[i + 1], kClassWidth, &e.itemClass) ||
        !number(fields[i + 2], kTypeWidth, &e.type))
      return refuse(why, QStringLiteral("Entry %1 of the drop list is not id, class and type.").arg(i / 3 + 1));
    read << e;
  }
  *entries = read;
  return true;
}

bool dropOnDiagram(qint32 dgm, const QList<DropEntry>& entries, QPoint point, QList<qint32>* made, Error* err) {
  if (made) made->clear();
  OpenDiagram* d = DiagramOps::diagram(dgm, err);
  if (!d) return false;
  Encyclopedia* ency = EngineState::instance().encyclopedia();
  if (!ency) return fail(err, ErrorCode::NoEncyclopedia, QStringLiteral("No encyclopedia is open."));
  ModelStore& store = ency->store();
  const Metamodel& mm = store.metamodel();
  const qint32 diagramType = d->document.type();
  const bool placed = point != kNoDropPoint;
  qint32 index = 0;
  for (const DropEntry& e : entries) {
    if (e.itemClass != kDefinitionClass) continue;
    Item item;
    qint32 definitionType = e.type;
    // For an existing definition the stored type replaces the one in the list. A failed read goes
    // to a local error, so skipping the entry leaves the caller's error alone.
    if (e.ddId != 0) {
      Error readErr;
      if (!store.read(e.ddId, &item, &readErr) || item.itemClass != kDefinitionClass) continue;
      definitionType = item.type;
    }
    const qint32 symbolType = nodeTypeFor(mm, diagramType, definitionType);
    if (!symbolType) continue;
    const QString name = e.ddId != 0 ? item.name : DiagramOps::newSymbolName(dgm, symbolType);
    // index counts symbols made, not entries, so skipped ones leave no gap. A drop at (100, 50)
    // puts the first at (100, 50), the second at (124, 74) and the third at (148, 98).
    const QRect rect = placed ? QRect(point + QPoint(index, index) * kDropStep, QSize()) : QRect();
    const qint32 h = DiagramOps::createSymbol(dgm, symbolType, name, rect, err);
    if (!h) return false;
    if (e.ddId != 0) {
      const qint32 id = e.ddId;
      // The symbol must exist before it can be tied, so the definition's id is set by a second
      // operation on its handle.
      if (!DiagramOps::change(dgm, h, [id](DiagramSymbol& s, Error*) { return s.definitionId = id, true; }, err))
        return false;
    }
    if (made) *made << h;
    ++index;
  }
  return true;
}

}  // namespace qx::engine

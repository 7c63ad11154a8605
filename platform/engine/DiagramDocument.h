#pragma once
// One diagram held in memory while it is open: the diagram item with its properties and
// fields, and its symbols in drawing order, each with its item, drawing data, fields, line
// points and connections. Symbols carry handles unique per open diagram in 1 .. 65534, so
// that the low 16 bits of a handle name the symbol. Changes stay in memory until save(),
// which writes the whole diagram in one transaction: all of it or nothing.
#include "EngineError.h"
#include "ModelTypes.h"

#include <QMap>

#include <deque>

namespace qx::engine {

class ModelStore;

// The symbol handle that means "none" (the end of selection walks).
inline constexpr qint32 kNoSymbolHandle = 65535;

struct DiagramSymbol {
  qint32 handle = 0;
  ItemRecord record;              // item class 2; diagramId and zOrder are set on save
  SymbolData data;
  QMap<qint32, QString> fields;   // symbol fields kept as text (SymbolField)
  QList<LinePoint> points;        // lines
  qint32 fromSymbol = 0;          // lines: ids of the nodes they start and end at (0 = open)
  qint32 toSymbol = 0;
  qint32 fromPosition = 0, toPosition = 0;  // connection points
  qint32 definitionId = 0;        // the definition it depicts (0 = none)
  qint32 childDiagramId = 0;      // the diagram it opens (0 = none)
  bool dirty = false;             // changed since read (new symbols are always written)

  qint32 ddId() const { return record.item.ddId; }
  qint32 type() const { return record.item.type; }
  bool isLine() const { return data.natureFlags & 1; }
};

class DiagramDocument {
 public:
  // Reads a stored diagram with all its symbols.
  bool load(ModelStore& store, qint32 ddId, Error* err = nullptr);
  // A new, empty diagram (stored at the first save); refuses a name or type as
  // ModelStore::prepareNew does.
  bool create(ModelStore& store, qint32 type, const QString& name, Error* err = nullptr);
  // Writes the diagram, its changed and new symbols, and removes deleted ones, with history
  // rows, in one transaction. The document is unchanged when it fails.
  bool save(ModelStore& store, Error* err = nullptr);

  ItemRecord& record() { return record_; }
  const ItemRecord& record() const { return record_; }
  qint32 ddId() const { return record_.item.ddId; }
  qint32 type() const { return record_.item.type; }
  QMap<qint32, QString>& fields() { return fields_; }

  // Symbols in drawing order. References stay valid while symbols are added (not removed).
  const std::deque<DiagramSymbol>& symbols() const { return symbols_; }
  DiagramSymbol* symbol(qint32 handle);
  DiagramSymbol* symbolById(qint32 ddId);
  // A new symbol of the type (a node, or a line for line types) with the metamodel's look;
  // its id is assigned at once. BadType when the diagram type does not hold the symbol type.
  DiagramSymbol* addSymbol(ModelStore& store, qint32 type, const QString& name, Error* err = nullptr);
  // Removes a symbol, the lines connected to it and the symbols embedded in it.
  bool removeSymbol(qint32 handle);
  // Connects a line's start or end to a node (0 disconnects); refused (BadType) when the
  // metamodel's connection rules do not allow the pair once both ends are set.
  bool connect(ModelStore& store, qint32 lineHandle, bool start, qint32 nodeHandle, Error* err = nullptr);
  // Marks the diagram changed (symbol data or fields changed through the references above
  // need markSymbolChanged).
  void markSymbolChanged(qint32 handle);
  bool isDirty() const;
  void markDirty() { dirty_ = true; }

 private:
  qint32 allocateHandle();

  ItemRecord record_;
  QMap<qint32, QString> fields_;
  std::deque<DiagramSymbol> symbols_;
  QList<qint32> removed_;  // ids of stored symbols removed since the last save
  qint32 nextHandle_ = 1;
  bool dirty_ = false;
};

}  // namespace qx::engine

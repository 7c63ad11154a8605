#pragma once
// One diagram held in memory while it is open: the diagram item with its properties and
// fields, and its symbols in drawing order, each with its item, drawing data, fields, line
// points and connections. Symbols carry handles unique per open diagram in 1 .. 65534, so
// that the low 16 bits of a handle name the symbol. Changes stay in memory until save(),
// which writes the whole diagram in one transaction: all of it or nothing.
#include "platform/engine/EngineError.h"
#include "platform/engine/ModelTypes.h"

#include <QHash>
#include <QMap>
#include <QPoint>
#include <QRect>

#include <deque>
#include <optional>

namespace qx::engine {

class ModelStore;

// The symbol handle that means "none" (the end of selection walks).
inline constexpr qint32 kNoSymbolHandle = 65535;
// A diagram holds as many symbols as there are handles: 65,534.
inline constexpr qint32 kMostSymbolsOnADiagram = kNoSymbolHandle - 1;

// Where a line meets the node at its start or end when that is not the node's centre: "dx dy",
// the offset from the node's top-left corner, kept among the line's fields under numbers the
// field members do not reach. Connecting the end to another node drops it.
inline constexpr qint32 kLineStartAnchorField = 1000, kLineEndAnchorField = 1001;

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
  QList<qint32> commentIds;       // definitions attached as comments, in attaching order
  QList<qint32> objectiveIds;     // definitions attached as objectives
  bool dirty = false;             // changed since read (new symbols are always written)

  qint32 ddId() const { return record.item.ddId; }
  qint32 type() const { return record.item.type; }
  bool isLine() const { return data.natureFlags & 1; }
};

// What one change did to a diagram's symbols, so that it can be undone and redone: each
// symbol touched, as it was before the change and as it is after it (absent when the change
// created or removed it), with its place in the drawing order. The symbol after the change
// may be left in the document until the change is first undone (see
// DiagramDocument::endRecording); zAfter alone then says whether it is there.
struct DiagramChange {
  struct Entry {
    qint32 handle = 0;
    std::optional<DiagramSymbol> before, after;
    qint32 zBefore = -1, zAfter = -1;
    bool existsBefore() const { return before.has_value(); }
    bool existsAfter() const { return after.has_value() || zAfter >= 0; }
  };
  QList<Entry> entries;
  // A symbol whose drawing data alone the change touched (a style, a move): that data before
  // and after, not the whole symbol. The symbol stays in place throughout; after is taken as
  // an entry's after is (absent until the change is first undone, unless copied at its end).
  struct DataEntry {
    qint32 handle = 0;
    SymbolData before;
    std::optional<SymbolData> after;
  };
  QList<DataEntry> dataEntries;
  // The diagram's fields before and after the change, when it changed them (layers, locks).
  std::optional<QMap<qint32, QString>> fieldsBefore, fieldsAfter;
  bool isEmpty() const { return entries.isEmpty() && dataEntries.isEmpty() && !fieldsBefore; }
};

// The diagram's coordinate range: positions and sizes of symbols and the points of lines lie
// within -kDiagramCoordinateLimit .. kDiagramCoordinateLimit engine units. Inside it a box's
// far corner (position plus size), its centre and the drawing at the highest zoom (1000 %)
// stay within 32-bit integers; documents from outside that place anything beyond it are
// refused.
inline constexpr qint32 kDiagramCoordinateLimit = 10'000'000;
// Whether a coordinate or size lies in that range (never for NaN or an infinity).
inline bool inDiagramRange(double value) { return value >= -kDiagramCoordinateLimit && value <= kDiagramCoordinateLimit; }

// Geometry of symbols in engine units: a node spans x - cx .. x and y - cy .. y; a line's
// box is the box of its points, which run from the centre of the node it starts at to the
// centre of the node it ends at.
QRect symbolRect(const SymbolData& data);
void setSymbolRect(SymbolData& data, const QRect& rect);
inline QPoint symbolCentre(const SymbolData& data) { return symbolRect(data).center(); }

class DiagramDocument {
 public:
  // Reads a stored diagram with all its symbols.
  bool load(ModelStore& store, qint32 ddId, Error* err = nullptr);
  // A new, empty diagram (stored at the first save); refuses a name or type as
  // ModelStore::prepareNew does.
  bool create(ModelStore& store, qint32 type, const QString& name, Error* err = nullptr);
  // A new diagram of the type and name with copies of this one's properties, fields and
  // symbols (new ids; connections, embedding and definitions carried over), not stored yet.
  // BadType when the type does not hold one of the symbols.
  bool copyTo(ModelStore& store, qint32 type, const QString& name, DiagramDocument* copy, Error* err = nullptr) const;
  // Writes the diagram, its changed and new symbols, and removes deleted ones, with history
  // rows, in one transaction. The document is unchanged when it fails.
  bool save(ModelStore& store, Error* err = nullptr);

  ItemRecord& record() { return record_; }
  const ItemRecord& record() const { return record_; }
  qint32 ddId() const { return record_.item.ddId; }
  qint32 type() const { return record_.item.type; }
  QMap<qint32, QString>& fields() { return fields_; }
  const QMap<qint32, QString>& fields() const { return fields_; }
  // The diagram's fields about to be changed, the diagram marked changed (a recording holds
  // them as they were when it began).
  QMap<qint32, QString>& editFields();

  // Symbols in drawing order. References stay valid while symbols are added (not removed).
  const std::deque<DiagramSymbol>& symbols() const { return symbols_; }
  DiagramSymbol* symbol(qint32 handle);
  const DiagramSymbol* symbol(qint32 handle) const;
  DiagramSymbol* symbolById(qint32 ddId);
  const DiagramSymbol* symbolById(qint32 ddId) const;
  // A new symbol of the type (a node, or a line for line types) with the metamodel's look;
  // its id is assigned at once. BadType when the diagram type does not hold the symbol type.
  DiagramSymbol* addSymbol(ModelStore& store, qint32 type, const QString& name, Error* err = nullptr);
  // Removes a symbol, the lines connected to it and the symbols embedded in it; the handles
  // of all symbols removed go to *removed.
  bool removeSymbol(qint32 handle, QList<qint32>* removed = nullptr);
  // Connects a line's start or end to a node (0 disconnects); refused (BadType) when the
  // metamodel's connection rules do not allow the pair once both ends are set.
  bool connect(ModelStore& store, qint32 lineHandle, bool start, qint32 nodeHandle, Error* err = nullptr);
  // A symbol about to be changed: recorded for undo (while recording) and marked changed.
  // Change symbols through this rather than through symbol() so that undo sees the change.
  DiagramSymbol* edit(qint32 handle);
  // The drawing data of a symbol about to be changed, when nothing else of it changes: only
  // that data is recorded for undo (a later edit() in the same recording records the symbol
  // whole). Marked changed.
  SymbolData* editData(qint32 handle);
  // Marks the diagram changed (symbol data or fields changed through the references above
  // need markSymbolChanged).
  void markSymbolChanged(qint32 handle);
  // Position of a symbol in the drawing order, -1 when absent.
  qint32 zOrderOf(qint32 handle) const;
  // Moves the symbols to the front (drawn last) or the back of the drawing order, or with
  // oneStep past the next symbol that stays, keeping their order among themselves; recorded
  // for undo. False when none of them moved.
  bool restack(const QList<qint32>& handles, bool toFront, bool oneStep = false);

  // Moves the ends of the lines connected to the node onto its centre (after a move or a
  // resize); the handles of the lines changed go to *lines.
  void followNode(qint32 nodeHandle, QList<qint32>* lines = nullptr);
  // Puts a line's ends on the centres of its nodes (two points when it has fewer) and fits
  // its box to its points.
  void fitLine(qint32 lineHandle);

  // Undo recording: between begin and end, every symbol changed through edit(), addSymbol,
  // removeSymbol and connect is recorded once, as it was first; end gives the change. Without
  // copyAfter the symbols as they are now stay only in the document: takeAfter() copies them
  // into the change before it is first undone, so that an undo history holds each changed
  // symbol once rather than twice until then.
  void beginRecording();
  DiagramChange endRecording(bool copyAfter = true);
  void takeAfter(DiagramChange& change) const;
  bool isRecording() const { return recording_.has_value(); }
  // Puts the symbols of a change back as they were before it (undo) or after it (redo); the
  // handles touched go to *handles. Symbols keep their handles and ids.
  void apply(const DiagramChange& change, bool undo, QList<qint32>* handles = nullptr);
  bool isDirty() const;
  void markDirty() { dirty_ = true; }

 private:
  qint32 allocateHandle();
  void touch(const DiagramSymbol& s);
  void touchData(const DiagramSymbol& s);
  // Puts a symbol in at position z; now: the symbol as it was in the document (taken out).
  void restoreSymbol(const DiagramSymbol& content, qint32 z, const DiagramSymbol* now);
  void eraseSymbol(qint32 handle);

  ItemRecord record_;
  QMap<qint32, QString> fields_;
  std::deque<DiagramSymbol> symbols_;
  QList<qint32> removed_;  // ids of stored symbols removed since the last save
  QHash<qint32, qint32> stored_;  // id -> version of the symbols as last read or saved
  struct Recording {
    QList<qint32> order;  // handles in the order first touched
    QHash<qint32, std::pair<std::optional<DiagramSymbol>, qint32>> before;
    QHash<qint32, std::pair<SymbolData, qint32>> dataBefore;  // drawing data alone changed so far, and place
    QMap<qint32, QString> fields;  // the diagram's fields as the recording began
  };
  std::optional<Recording> recording_;
  // Positions of symbols by handle and by id, rebuilt after symbols are added or removed.
  void reindex() const;
  mutable QHash<qint32, qint32> byHandle_, byId_;
  mutable bool indexed_ = false;
  qint32 nextHandle_ = 1;
  bool dirty_ = false;
};

}  // namespace qx::engine

#pragma once
// The one road by which open diagrams change: the engine calls of macros and add-ins and the
// user's edits in the diagram control both come here. Each operation changes the diagram in
// memory (stored by saveDiagram), records the change for undo while the control records,
// tells the shell for a diagram in a window (QXUI.SymbolEvent with the SYMEVENTS codes,
// UpdateSelection) and tells the diagram's observers (its view) last.
//
//   qint32 task = DiagramOps::createSymbol(h, 23, "Check order", QRect(40, 40, 120, 80), &err);
//   qint32 flow = DiagramOps::createLine(h, 35, "", start, task, &err);  // rules of the metamodel
//   DiagramOps::setRect(h, task, QRect(200, 40, 120, 80), &err);          // the line follows
#include "platform/engine/EngineState.h"

#include <QPoint>
#include <QRect>

#include <functional>

namespace qx::engine {

// SYMEVENTS codes sent with QXUI.SymbolEvent.
enum SymbolEventCode : qint32 {
  kSymEventLineCreated = 9,
  kSymEventDeleted = 10,
  kSymEventDeletedFinal = 11,
  kSymEventNodeCreated = 12,
  kSymEventResizeStart = 13,
  kSymEventMoveStart = 14,
  kSymEventAddConnection = 64,
  kSymEventBreakConnection = 65,
  kSymEventTransformed = 66,
  kSymEventSelected = 256,
  kSymEventDeselected = 257,
};

class DiagramOps {
 public:
  // The open diagram of a handle; InvalidValue when none is open under it.
  static OpenDiagram* diagram(qint32 dgm, Error* err = nullptr);

  // A node (or free line) of the type; QRect() places it at the next free spot with the
  // metamodel's size, a rect with an empty size at its top-left corner. Returns the new
  // symbol's handle, 0 on failure (BadType when the diagram does not hold the type).
  static qint32 createSymbol(qint32 dgm, qint32 type, const QString& name, const QRect& rect, Error* err = nullptr);
  // A line from one node to another (either may be 0 for an open end). Refused, with nothing
  // made, when the metamodel's rules do not allow the pair.
  static qint32 createLine(qint32 dgm, qint32 type, const QString& name, qint32 fromNode, qint32 toNode,
                           Error* err = nullptr);
  // Connects a line's start or end to a node (0: disconnects that end).
  static bool connect(qint32 dgm, qint32 line, bool start, qint32 node, Error* err = nullptr);
  // Moves or resizes a node (left, top, width, height); the lines connected to it follow.
  static bool setRect(qint32 dgm, qint32 symbol, const QRect& rect, Error* err = nullptr);
  // Moves several symbols by the same distance as one change; lines between them move along.
  static bool moveBy(qint32 dgm, const QList<qint32>& symbols, const QPoint& delta, Error* err = nullptr);
  // Sets a line's points (the ends are put back on the nodes it connects).
  static bool setLinePoints(qint32 dgm, qint32 line, const QList<LinePoint>& points, Error* err = nullptr);
  static bool rename(qint32 dgm, qint32 symbol, const QString& name, Error* err = nullptr);
  // The name a symbol drawn by the user starts with: "" when its type needs none, else the
  // type's name and the first number no symbol of the diagram carries yet ("Task 3").
  static QString newSymbolName(qint32 dgm, qint32 type);
  // Removes the symbol with the lines connected to it and the symbols embedded in it.
  static bool remove(qint32 dgm, qint32 symbol, Error* err = nullptr);
  // Any other change of one symbol (fields, colours, fonts, properties): f changes the
  // symbol; the shell hears TRANSFORMED.
  static bool change(qint32 dgm, qint32 symbol, const std::function<bool(DiagramSymbol&, Error*)>& f,
                     Error* err = nullptr);
  // One change of several symbols (a style applied to the selection): f changes a copy of
  // each; when it refuses one, none is changed. The change is one undo step named text for
  // the window showing the diagram (unless a larger recorded change already holds it); the
  // shell hears TRANSFORMED for each symbol.
  static bool changeSymbols(qint32 dgm, const QList<qint32>& symbols,
                            const std::function<bool(DiagramSymbol&, Error*)>& f, const QString& text,
                            Error* err = nullptr);
  // New rectangles for nodes and points for lines (placement, routing) as one change; the
  // other lines connected to moved nodes follow. Observers hear diagramReset.
  static bool arrange(qint32 dgm, const QHash<qint32, QRect>& rects, const QHash<qint32, QList<LinePoint>>& lines,
                      Error* err = nullptr);
  // Tells observers that the whole diagram changed (placement and routing change everything).
  static void changedAll(qint32 dgm);
  // Tells observers that what is drawn changed without the symbols' drawing (layers shown or
  // hidden, locks, highlighting): DiagramObserver::layersChanged.
  static void changedLayers(qint32 dgm);

  // What a symbol made by createSymbol or createLine takes beyond the metamodel's look (the
  // default style the user gave its type); set by the engine's call surfaces, none before.
  using NewSymbolStyler = void (*)(DiagramSymbol& symbol);
  static void setNewSymbolStyler(NewSymbolStyler styler);
  // Runs a change of the diagram as one undo step named text: the observers (the window) get
  // it through changeRecorded, unless a larger recorded change already holds it. A refusal
  // half-way is taken back whole.
  static bool recorded(qint32 dgm, const QString& text, const std::function<bool(Error*)>& change, Error* err = nullptr);

  // Arranging the selected nodes (lines in the list are left to follow them), each one undo
  // step named text. Edges go to the outermost edge of the nodes, centres to the centre of
  // the box around them. InvalidValue with fewer than two nodes.
  enum class Alignment { Left, Centre, Right, Top, Middle, Bottom };
  static bool align(qint32 dgm, const QList<qint32>& symbols, Alignment how, const QString& text, Error* err = nullptr);
  // Equal gaps between the nodes along the direction they spread most in; the first and the
  // last stay. InvalidValue with fewer than three nodes.
  static bool distribute(qint32 dgm, const QList<qint32>& symbols, const QString& text, Error* err = nullptr);
  // The symbols drawn over (front) or under (back) all others, or with oneStep over or under
  // the next symbol, keeping their order among themselves. Nothing is recorded when none of
  // them moves.
  static bool restack(qint32 dgm, const QList<qint32>& symbols, bool toFront, const QString& text, Error* err = nullptr,
                      bool oneStep = false);
  // The selected nodes given the width, the height or both of the first of them, each keeping
  // its centre; InvalidValue with fewer than two nodes.
  static bool matchSize(qint32 dgm, const QList<qint32>& symbols, bool width, bool height, const QString& text,
                        Error* err = nullptr);
  // The nodes among the symbols, in the order given.
  static QList<qint32> nodesAmong(qint32 dgm, const QList<qint32>& symbols);

  // Whether a symbol stays where it is: its position is locked (Lock Position) or its layer
  // is locked (DiagramLayers.h). setRect refuses to move it (NotPermitted); moveBy, align,
  // distribute, matchSize and arrange leave it in place and move the others; arranging
  // commands (tidying, auto-arranging) keep it too.
  static bool isPositionLocked(qint32 dgm, qint32 symbol);

  // The grid of a diagram's view: shown or not, and whether moved, resized and drawn nodes
  // snap to it; kept with the open diagram's view parameters. Observers hear diagramReset.
  static constexpr qint32 kGridSize = 20;
  static bool gridShown(qint32 dgm);
  static bool snapsToGrid(qint32 dgm);
  static void setGridShown(qint32 dgm, bool shown);
  static void setSnapToGrid(qint32 dgm, bool snap);
  // The grid point nearest to a point (on a grid of that spacing).
  static QPoint snapped(const QPoint& point, qint32 spacing = kGridSize);
  // The diagram's grid spacing in engine units (Grid Settings, kept with the diagram), from
  // kMinGridSpacing to kMaxGridSpacing; kGridSize when it has none.
  static constexpr qint32 kMinGridSpacing = 4, kMaxGridSpacing = 200;
  static qint32 gridSpacing(qint32 dgm);

  // Selection (windowed diagrams report each change to the shell).
  static bool select(qint32 dgm, qint32 symbol, bool selected, Error* err = nullptr);
  static void setSelection(qint32 dgm, const QList<qint32>& symbols);
  static void clearSelection(qint32 dgm);
  static bool isSelected(qint32 dgm, qint32 symbol);

  // Draw tools: the symbol type the next drawing in the diagram's window creates (0: back to
  // selecting). BadType when the diagram does not hold the type.
  static bool setDrawTool(qint32 dgm, qint32 symbolType, Error* err = nullptr);
  // Draw-tool commands of the menus and command bars, in the id ranges the shell places in its
  // draw bands: kSelectToolCommand goes back to selecting, kDrawNodeCommandBase + type draws a
  // node of that type, kDrawLineCommandBase + type a line. A command chooses the tool in the
  // current diagram; false for other commands, a type of the wrong kind or without a current
  // diagram.
  static constexpr qint32 kSelectToolCommand = 299;
  static constexpr qint32 kDrawNodeCommandBase = 11000;
  static constexpr qint32 kDrawLineCommandBase = 14000;
  static constexpr qint32 kDrawCommandSpan = 2999;  // types 1 to 2998
  static qint32 drawCommand(qint32 symbolType, bool line) {
    return (line ? kDrawLineCommandBase : kDrawNodeCommandBase) + symbolType;
  }
  static bool isDrawCommand(qint32 commandId) {
    return commandId == kSelectToolCommand ||
           (commandId > kDrawNodeCommandBase && commandId < kDrawNodeCommandBase + kDrawCommandSpan) ||
           (commandId > kDrawLineCommandBase && commandId < kDrawLineCommandBase + kDrawCommandSpan);
  }
  static bool executeDrawCommand(qint32 commandId, Error* err = nullptr);

  // Undo and redo of a recorded change (DiagramDocument::beginRecording / endRecording).
  static void applyChange(qint32 dgm, DiagramChange& change, bool undo);

  static void addObserver(qint32 dgm, DiagramObserver* observer);
  static void removeObserver(qint32 dgm, DiagramObserver* observer);

  // The next free spot for a new node of that size: right of the rightmost node on the top
  // row of the diagram's content, wrapping below it past a width of 1600.
  static QRect freeSpot(const DiagramDocument& document, const QSize& size);
};

}  // namespace qx::engine

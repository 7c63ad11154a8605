#pragma once
// The diagram control (QXDgmCtl1): a QGraphicsView that shows one open diagram and lets the
// user edit it. Its window handle (platform/ui registry) is the diagram's engine handle: the
// shell's diagram window puts a DiagramView in itself and answers the engine's
// OpenDiagramWindowCallback with handleOf(view); the engine then opens the diagram under
// that handle and the view attaches to it by itself.
//
// The user selects (click, Ctrl+click, rubber band), moves and resizes nodes, draws symbols
// with the draw tool (DiagramOps::setDrawTool, or its draw command),
// connects lines by dragging from one node to another (refusals go to the status line),
// renames in place (double click or F2), deletes (Del), zooms (10 to 1000 %) and undoes and
// redoes (Ctrl+Z, Ctrl+Y) what was done in this window. Cut, copy and paste of symbols (the
// engine's Edit commands) go through the program's clipboard: pasting works in any diagram of
// the type copied from, while the clipboard still holds that copy. Every change goes through
// DiagramOps, the road the engine calls take, and the view follows the store's changes,
// whoever made them.
#include "platform/engine/diagram/DiagramPainter.h"
#include "platform/engine/EngineState.h"

#include <QGraphicsView>
#include <QHash>
#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <memory>

class QGraphicsScene;
class QUndoStack;
class QTimer;

namespace qx::engine {

class DiagramItem;

class DiagramView : public QGraphicsView, public DiagramObserver {
  Q_OBJECT
  Q_PROPERTY(qint32 hWnd READ hWnd)

 public:
  explicit DiagramView(QWidget* parent = nullptr);
  ~DiagramView() override;

  // The control showing an open diagram (by the diagram's handle); null for a windowless one.
  static DiagramView* ofDiagram(qint32 diagramHandle);

  // The control's window handle: the engine handle of the diagram it shows.
  qint32 hWnd();
  Q_INVOKABLE void SetFocus() { setFocus(Qt::OtherFocusReason); }
  // Activates the control again (after its window was restored).
  Q_INVOKABLE void DgmActivate(qint32 hwnd, qint32 flag);
  // Messages sent to the view's window handle. 0x402 (a symbol now represents a definition:
  // wParam the definition type, lParam the symbol's NUL-terminated name) redraws the symbols
  // of that name, so that their name labels show the new text. 1 when handled.
  Q_INVOKABLE qint64 windowMessage(quint32 message, qint64 wParam, qint64 lParam);

  // Shows the open diagram of that handle (done by itself when the engine opens a diagram
  // under this control's handle); 0 detaches.
  void attach(qint32 diagramHandle);
  qint32 diagramHandle() const { return diagram_; }
  OpenDiagram* diagram() const;

  // Zoom in percent, 10 .. 1000; the shell hears DiagramViewChanged.
  qint32 zoom() const { return zoom_; }
  bool setZoom(qint32 percent);
  // The zoom that fits the whole drawing, its width, its height or the selected symbols (the
  // whole drawing when none is selected) into the window, within 10 .. 1000.
  enum class Fit { Page, Width, Height, Selection };
  qint32 fittedZoom(Fit fit) const;
  // Zooms to what the fit names and scrolls it into the middle of the window.
  void zoomToFit(Fit fit);

  QUndoStack* undoStack() const { return undo_; }
  void undo();
  void redo();

  // The text last shown in the status line (a refused connection says why there).
  QString statusMessage() const { return status_; }

  // Renaming in place of a symbol (the editor is open until committed or cancelled).
  bool beginRename(qint32 symbol);
  bool commitRename();
  void cancelRename();
  QLineEdit* renameEditor() const { return editor_; }

  // Deletes the selected symbols as one change.
  bool deleteSelection();
  void selectAll();
  // Puts the selected symbols (with the lines between them) on the clipboard, with their
  // picture and their names for other programs. Cut then deletes them as one change.
  bool copySelection();
  bool cutSelection();
  // Whether the clipboard holds symbols this diagram can take (copied from a diagram of its
  // type, in this encyclopedia), and their paste as one change: each copy keeps its look and
  // the definition it depicts, placed a little lower and further right, and is selected.
  bool canPaste() const;
  bool paste();
  // The paste as one change named text, with finish run on the new symbols inside it (the
  // paste is taken back whole when it refuses); paste() is pasteAs("Paste", {}).
  bool pasteAs(const QString& text, const std::function<bool(const QList<qint32>&, Error*)>& finish);
  // What a copy of the selection takes: the selected nodes in drawing order, then the selected
  // lines whose connected ends are all among them.
  static QList<DiagramSymbol> symbolsToCopy(const DiagramDocument& document, const QList<qint32>& selection);
  // New symbols made from the copies (look, fields and what they depict kept; lines connected
  // to the copies of their nodes), moved by offset: their handles, none when one was refused.
  // Callers run it inside a recorded change.
  static QList<qint32> placeCopies(qint32 dgm, const QList<DiagramSymbol>& symbols, const QPoint& offset, Error* err);
  // Forgets the symbols copied (their encyclopedia closes).
  static void forgetCopiedSymbols();

  // Pan: while on, dragging moves the view over the diagram instead of selecting or moving.
  bool isPanning() const { return panning_; }
  void setPanning(bool on);
  // The symbols highlighted now because the pointer rests over a symbol (the diagram's
  // highlighting mode, DiagramLayers.h), and that highlighting for a symbol (0: none).
  QList<qint32> highlightedSymbols() const;
  void highlightAround(qint32 symbol);

  // Where a symbol is drawn, in the view's pixels (for tests and hover help).
  QRect symbolViewRect(qint32 symbol) const;
  // The symbol drawn at a point of the view (topmost; nodes before lines), or 0.
  qint32 symbolAt(const QPoint& viewPoint) const;
  // The item showing a symbol (nullptr when none).
  const DiagramItem* item(qint32 symbol) const { return items_.value(symbol & 0xFFFF); }
  QList<qint32> shownSymbols() const { return items_.keys(); }

  // DiagramObserver
  void symbolsChanged(const QList<qint32>& handles) override;
  void diagramReset() override;
  void selectionChanged() override;
  void diagramClosing() override;
  bool showWindow(qint32 code) override;
  bool makeVisible(qint32 symbol) override;
  void drawToolChanged() override;
  void changeRecorded(const QString& text, DiagramChange&& change) override;
  void layersChanged() override;

 signals:
  // Raised once after the diagram was drawn following an attach (the control's event 0:
  // ends a timed open in the shell).
  void DiagramDrawn();
  // What the Edit commands can do changed (the selection, the undo history).
  void editStatesChanged();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void drawForeground(QPainter* painter, const QRectF& rect) override;
  // The diagram's grid, when it is shown (DiagramOps::gridShown).
  void drawBackground(QPainter* painter, const QRectF& rect) override;
  void focusInEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  // Repository items dropped from a browser (the QXCFObjects format) are placed through the
  // engine's drop (DiagramViewDrop.cpp).
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 public:
  // The engine's drop list of a QXCFObjects text ("NNN;id,cc,tttt;..."): "001;" + the entry for
  // one item, else the count + "," + the entries joined by ","; "" when the text holds no item.
  static QByteArray dropListFromItems(const QString& items);

 private:
  enum class Drag { None, Move, Resize, Rubber, DrawNode, DrawLine, Bend };

  void rebuild();
  // Shows the items of the symbols drawn now (modes, layers, hidden symbols) and hides the others.
  void updateVisibility();
  void showNameInWindowCaption();
  void sync(qint32 handle);
  void restack();
  // A point moved onto the grid when the diagram snaps to it (DiagramOps::snapsToGrid).
  QPointF onGrid(const QPointF& scenePoint) const;
  // Puts the names the diagram's label layout places where it places them, as in the exports.
  void placeLabels();
  void updateSelectionMarks();
  DiagramItem* itemAt(const QPointF& scenePoint, bool nodesOnly = false) const;
  // Runs one user change recorded for undo; false (with the reason in the status line) when
  // refused.
  bool record(const QString& text, const std::function<bool(Error*)>& change);
  void showStatus(const QString& text);
  void updateCursor();
  // The mouse rested on a symbol: the shell may show the symbol's link hover (QXUI.ShowOSLCHover).
  void hoverRested();
  int resizeHandleAt(const QPointF& scenePoint, qint32* symbol) const;
  // The bend point of a selected line under the point: its index among the line's points, or
  // -1. Dragging it moves the bend, a double click removes it.
  int bendHandleAt(const QPointF& scenePoint, qint32* line) const;
  bool moveBend(qint32 line, int index, const QPointF& to);
  bool removeBend(qint32 line, int index);
  // Where each line jumps over others, as the painter finds them for the exports too.
  void placeJumps();

  qint32 diagram_ = 0;
  QTimer* hoverTimer_ = nullptr;  // restarted by every move without a button; fires once at rest
  QPoint hoverPoint_;
  std::unique_ptr<DiagramPainter> painter_;  // items draw with it; made at each attach
  QString mode_;  // the diagram's mode as last drawn (DiagramModes): hides the symbols it does not show
  QGraphicsScene* scene_ = nullptr;
  QHash<qint32, DiagramItem*> items_;
  QUndoStack* undo_ = nullptr;
  qint32 zoom_ = 100;
  QString status_;
  bool drawnSignalPending_ = false;
  bool statesSignalPending_ = false;  // editStatesChanged due once the changes of this turn are in

  Drag drag_ = Drag::None;
  QPointF pressScene_, currentScene_;
  qint32 pressSymbol_ = 0;
  int resizeHandle_ = -1;
  int bendIndex_ = -1;
  bool ctrlPress_ = false;

  QPointer<QLineEdit> editor_;
  qint32 renaming_ = 0;

  bool panning_ = false;
  qint32 highlightedAround_ = 0;  // the symbol whose neighbourhood is highlighted, 0 for none
};

}  // namespace qx::engine

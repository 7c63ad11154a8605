/*
 * Shows one open diagram as a scene of DiagramItems and turns mouse and keys into changes of it.
 * attach binds the view to a diagram handle and registers it as an observer; most edits run
 * through record, which lets DiagramOps change the document and puts the result on the undo stack,
 * while symbolsChanged, diagramReset and selectionChanged bring the items back in line with the
 * document. A drag starts in mousePressEvent, is previewed by mouseMoveEvent and drawForeground,
 * and takes effect in mouseReleaseEvent. Items hold a reference to painter_, so the scene is
 * cleared before the painter goes.
 */
#include "platform/engine/diagramview/DiagramView.h"

#include "platform/engine/diagram/DiagramDrawing.h"

#include "platform/engine/diagramview/DiagramItem.h"
#include "platform/engine/diagram/DiagramLayers.h"
#include "platform/engine/diagram/DiagramModes.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/Metamodel.h"
#include "platform/gfx/ShownText.h"
#include "platform/ui/WindowHandles.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QUndoStack>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>

namespace qx::engine {

namespace {

EngineState& state() { return EngineState::instance(); }

// Attaches a view to the diagram that the engine opened under the view's handle.
class ViewBinder : public EngineStateListener {
 public:
  // The handle is read as a window handle; one that belongs to no DiagramView gives null from the
  // cast and is ignored.
  void diagramOpened(qint32 handle) override {
    if (auto* view = qobject_cast<DiagramView*>(qx::ui::windowFromHandle(qx::ui::HWND(handle)))) view->attach(handle);
  }
};
// One listener serves all views: it keeps no view itself but finds it anew from the handle.
ViewBinder binder;

// One user change in the window, done already when pushed; undo and redo replay it.
class ChangeCommand : public QUndoCommand {
 public:
  ChangeCommand(DiagramView* view, const QString& text, DiagramChange change)
      : QUndoCommand(text), view_(view), change_(std::move(change)) {}
  // QUndoStack::push calls redo at once, when the change is already in the document, so the first
  // call just clears the flag. Without it each change would be applied twice.
  void redo() override {
    if (first_) {
      first_ = false;
      return;
    }
    if (view_->diagramHandle()) DiagramOps::applyChange(view_->diagramHandle(), change_, false);
  }
  void undo() override {
    if (view_->diagramHandle()) DiagramOps::applyChange(view_->diagramHandle(), change_, true);
  }

 private:
  // Not owned. The stack that holds the command belongs to the view and is emptied in attach and
  // diagramClosing, so a change is replayed on the diagram it was recorded on.
  DiagramView* view_;
  DiagramChange change_;
  bool first_ = true;
};

// Measured in scene units, not pixels: at 200% zoom a drag counts from 6 pixels on.
constexpr qreal kDragThreshold = 3;
constexpr int kHoverRestMs = 700;  // how long the mouse rests on a symbol before its hover

}  // namespace

DiagramView::DiagramView(QWidget* parent) : QGraphicsView(parent) {
  scene_ = new QGraphicsScene(this);
  scene_->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
  setScene(scene_);
  setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setBackgroundBrush(Qt::white);
  // Without tracking, moves arrive only while a button is down, and neither the hover timer nor
  // the highlighting would work.
  setMouseTracking(true);
  hoverTimer_ = new QTimer(this);
  hoverTimer_->setSingleShot(true);
  hoverTimer_->setInterval(kHoverRestMs);
  connect(hoverTimer_, &QTimer::timeout, this, &DiagramView::hoverRested);
  setFocusPolicy(Qt::StrongFocus);
  setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
  undo_ = new QUndoStack(this);
  // QUndoStack takes a limit only while it is empty, so it is set before any change can be pushed.
  undo_->setUndoLimit(200);
  // The history emptied as the diagram goes (closing, another attach) is no state to tell.
  connect(undo_, &QUndoStack::indexChanged, this, [this] {
    if (diagram_) emit editStatesChanged();
  });
  setAcceptDrops(true);
  state().addListener(&binder);
}

DiagramView::~DiagramView() {
  // The undo stack is a child, cleared as QWidget deletes it after this view is gone: its
  // index signal must not reach this view then.
  QObject::disconnect(undo_, nullptr, this, nullptr);
  // The engine must not notify a view that is being destroyed.
  if (diagram_) DiagramOps::removeObserver(diagram_, this);
  // Deletes the items, which items_ still points to and which refer to painter_; hence this order
  // of the three calls.
  scene_->clear();
  items_.clear();
  painter_.reset();
}

qint32 DiagramView::hWnd() { return qint32(qx::ui::handleOf(this)); }

void DiagramView::DgmActivate(qint32, qint32) {
  setFocus(Qt::OtherFocusReason);
  if (diagram_) state().setCurrentDiagram(diagram_);
}

// Asks the engine each time and returns null once the diagram is gone. The pointer should not be
// kept across calls that can close the diagram; fetch it again, as record and mousePressEvent do.
OpenDiagram* DiagramView::diagram() const { return diagram_ ? state().diagram(diagram_) : nullptr; }

// Binds the view to another diagram, or to none for handle 0 or when the engine does not know the
// handle. Attaching the diagram already shown does nothing, so its undo history stays.
void DiagramView::attach(qint32 handle) {
  if (diagram_ == handle && handle) return;
  cancelRename();
  if (diagram_) DiagramOps::removeObserver(diagram_, this);
  // Zeroed before the undo stack is cleared: the handler of indexChanged checks it and stays quiet
  // while the old history goes.
  diagram_ = 0;
  undo_->clear();
  scene_->clear();
  items_.clear();
  painter_.reset();
  OpenDiagram* d = handle ? state().diagram(handle) : nullptr;
  Encyclopedia* ency = state().encyclopedia();
  if (!d || !ency) {
    viewport()->update();
    return;
  }
  diagram_ = handle;
  painter_ = std::make_unique<DiagramPainter>(ency->metamodel());
  DiagramOps::addObserver(handle, this);
  // A missing value reads as 0 and falls back to 100, as does any other outside 10 to 1000; a
  // stored 150 is taken as it is.
  const qint32 stored = d->view.value(QStringLiteral("ViewPercentage")).toInt();
  zoom_ = stored >= 10 && stored <= 1000 ? stored : 100;
  setTransform(QTransform::fromScale(zoom_ / 100.0, zoom_ / 100.0));
  rebuild();
  showNameInWindowCaption();
  // paintEvent emits DiagramDrawn after the first paint that follows, not here, where nothing is
  // on the screen yet.
  drawnSignalPending_ = true;
  updateCursor();
  viewport()->update();
}

void DiagramView::showNameInWindowCaption() {
  // The diagram window is the form the shell hosts in a child window of its workspace: it
  // carries the diagram's name, as the child window's caption shows its form's title.
  const OpenDiagram* d = diagram();
  if (!d) return;
  // Climbs to the widget directly inside the MDI child window and titles that one. A view hosted
  // elsewhere finds none and sets no title.
  for (QWidget* w = this; w && w->parentWidget(); w = w->parentWidget()) {
    if (qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
      const QString name = qx::gfx::shownText(d->document.record().item.name);
      w->setWindowTitle(DiagramLayers::diagramLocked(d->document) ? tr("%1 [Locked]").arg(name) : name);
      return;
    }
  }
}

// Makes every item anew from the document. Items are refreshed first, as the steps after the loop
// read their look and whether they are lines.
void DiagramView::rebuild() {
  scene_->clear();
  items_.clear();
  OpenDiagram* d = diagram();
  if (!d) return;
  const DiagramPainter& painter = *painter_;
  const Metamodel& mm = state().encyclopedia()->metamodel();
  mode_ = DiagramModes::modeOf(mm, d->document);
  // Filled without its index, which is built once afterwards.
  scene_->setItemIndexMethod(QGraphicsScene::NoIndex);
  items_.reserve(qsizetype(d->document.symbols().size()));
  // Stacks in the document's order: the first symbol lies at the bottom. symbolsChanged compares
  // against the same numbers to notice a changed order.
  qreal z = 0;
  for (const DiagramSymbol& s : d->document.symbols()) {
    auto* item = new DiagramItem(painter, s.handle);
    item->refresh(d->document, s);
    item->setZValue(z++);
    scene_->addItem(item);
    items_.insert(s.handle, item);
  }
  // Needed after the loop, because refresh sets the visibility from the symbol's hidden flag
  // alone.
  updateVisibility();
  placeLabels();
  placeJumps();
  scene_->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
  updateSelectionMarks();
  const QRectF content = scene_->itemsBoundingRect();
  // The scene starts at the origin and leaves 200 units free beyond the content: a drawing that
  // ends at (900, 600) gives a scene of 1100 by 800.
  scene_->setSceneRect(QRectF(QPointF(0, 0), content.bottomRight() + QPointF(200, 200)));
}

// Answers a single message, whose lParam carries the address of a zero-terminated UTF-8 name; it
// must be valid in this process during the call. Symbols of exactly that name are refreshed.
// Returns 1 once the message is handled, even if no name matched, and 0 for anything else.
qint64 DiagramView::windowMessage(quint32 message, qint64 wParam, qint64 lParam) {
  Q_UNUSED(wParam);
  constexpr quint32 kSymbolRepresents = 0x402;
  OpenDiagram* d = diagram();
  if (message != kSymbolRepresents || !d || lParam == 0) return 0;
  const QString name = QString::fromUtf8(reinterpret_cast<const char*>(lParam));
  QList<qint32> handles;
  for (const DiagramSymbol& sym : d->document.symbols()) {
    if (sym.record.item.name == name) handles << sym.handle;
  }
  for (qint32 h : handles) sync(h);
  placeLabels();
  viewport()->update();
  return 1;
}

// Makes one item agree with the document: deletes it when its symbol is gone, creates it when the
// symbol is new, refreshes it otherwise. Stacking, name places, jumps and selection marks are left
// to the caller.
void DiagramView::sync(qint32 handle) {
  OpenDiagram* d = diagram();
  const DiagramSymbol* s = d ? d->document.symbol(handle) : nullptr;
  DiagramItem* item = items_.value(handle);
  if (!s) {
    if (item) {
      // Taken out of the map before the delete so that no dangling pointer stays there; the item's
      // destructor removes it from the scene.
      items_.remove(handle);
      delete item;
    }
    return;
  }
  if (!item) {
    item = new DiagramItem(*painter_, handle);
    scene_->addItem(item);
    items_.insert(handle, item);
  }
  item->refresh(d->document, *s);
}

// Shows a symbol when the document's ShownSymbols does and, if the diagram has a mode, when that
// mode shows the symbol's type. An empty mode_ filters nothing. mode_ is read in rebuild, so a
// change of mode needs a rebuild to take effect.
void DiagramView::updateVisibility() {
  OpenDiagram* d = diagram();
  const Encyclopedia* ency = state().encyclopedia();
  if (!d || !ency) return;
  const Metamodel& mm = ency->metamodel();
  const ShownSymbols shown(d->document);
  const bool modes = !mode_.isEmpty();
  for (const DiagramSymbol& s : d->document.symbols()) {
    DiagramItem* item = items_.value(s.handle);
    if (!item) continue;
    const bool visible = shown.shows(s) && (!modes || DiagramModes::shows(mm, d->document.type(), mode_, s.type()));
    if (item->isVisible() != visible) item->setVisible(visible);
  }
}

void DiagramView::layersChanged() {
  updateVisibility();
  // Run again from the same centre, so that the highlighting is worked out from the current state
  // of the diagram.
  highlightAround(highlightedAround_);
  // The caption tells whether the diagram is locked, which DiagramLayers decides.
  showNameInWindowCaption();
  viewport()->update();
}

// The base class does the scrolling in ScrollHandDrag mode; mousePressEvent passes presses on to
// it as long as panning_ is set.
void DiagramView::setPanning(bool on) {
  panning_ = on;
  setDragMode(on ? QGraphicsView::ScrollHandDrag : QGraphicsView::NoDrag);
  updateCursor();
  emit editStatesChanged();
}

QList<qint32> DiagramView::highlightedSymbols() const {
  QList<qint32> out;
  for (auto it = items_.cbegin(); it != items_.cend(); ++it)
    if (it.value()->isHighlighted()) out << it.key();
  // Sorted so that the result does not depend on the order in which the map is walked.
  std::sort(out.begin(), out.end());
  return out;
}

// Lights a node with the lines that end at it, or a line by itself; in "connected" mode the nodes
// at the ends of those lines too. With A joined to B by a line, the pointer on A lights A and the
// line, and B as well in that mode. Without a mode, or for a symbol the document does not have,
// all highlighting goes out.
void DiagramView::highlightAround(qint32 symbol) {
  OpenDiagram* d = diagram();
  const QString mode = d ? d->view.value(QStringLiteral("Highlight")).toString() : QString();
  const DiagramSymbol* centre = d && !mode.isEmpty() ? d->document.symbol(symbol) : nullptr;
  // Remembered so that mouseMoveEvent works the highlighting out again only when the pointer
  // reaches another symbol.
  highlightedAround_ = centre ? centre->handle : 0;
  QSet<qint32> lit;
  if (centre) {
    const bool nodesToo = mode == QLatin1String("connected");
    lit.insert(centre->handle);
    for (const DiagramSymbol& s : d->document.symbols()) {
      if (!s.isLine()) continue;
      const bool touches = centre->isLine() ? s.handle == centre->handle
                                            : s.fromSymbol == centre->ddId() || s.toSymbol == centre->ddId();
      if (!touches) continue;
      lit.insert(s.handle);
      if (!nodesToo) continue;
      // Lines name their ends by id while items are found by handle, hence symbolById. An id of 0
      // is an end with no symbol.
      for (const qint32 end : {s.fromSymbol, s.toSymbol})
        if (const DiagramSymbol* n = end ? d->document.symbolById(end) : nullptr) lit.insert(n->handle);
    }
  }
  for (auto it = items_.cbegin(); it != items_.cend(); ++it) it.value()->setHighlighted(lit.contains(it.key()));
}

// Lays out all names together, since the place of one depends on the others. Run it after the
// items are refreshed: hasFreeLabel is asked with each item's current look. A name without a place
// of its own gets null and goes back to its symbol's own rectangle.
void DiagramView::placeLabels() {
  OpenDiagram* d = diagram();
  if (!d || !painter_) return;
  const QHash<qint32, QRectF> places = painter_->labelLayout(d->document);
  for (auto it = items_.cbegin(); it != items_.cend(); ++it) {
    const DiagramSymbol* s = d->document.symbol(it.key());
    const auto at = places.constFind(it.key());
    const bool placed = s && at != places.cend() && painter_->hasFreeLabel(*s, it.value()->look());
    it.value()->setLabelPlace(placed ? &*at : nullptr);
  }
}

// Sets the jumps of every line, not just of the changed ones, as moving one line changes where
// others cross it. A line missing from the result gets an empty list, which clears its old jumps.
void DiagramView::placeJumps() {
  OpenDiagram* d = diagram();
  if (!d || !painter_) return;
  const QHash<qint32, QList<QPointF>> jumps = painter_->lineJumpsOf(d->document);
  for (auto it = items_.cbegin(); it != items_.cend(); ++it)
    if (it.value()->isLine()) it.value()->setJumps(jumps.value(it.key()));
}

// Looks at the selected lines only, as only marked lines show handles. Returns the bend's index
// among the line's points, which is at least 1, or -1 for none; callers therefore test for > 0.
// With the slack of 2 a point up to 5 units from the bend counts in each direction.
int DiagramView::bendHandleAt(const QPointF& p, qint32* line) const {
  OpenDiagram* d = diagram();
  if (!d) return -1;
  for (qint32 h : d->selection) {
    const DiagramItem* item = items_.value(h);
    if (!item || !item->isLine()) continue;
    for (const auto& [index, bend] : item->bends())
      if (item->bendRect(bend).adjusted(-2, -2, 2, 2).contains(p)) {
        *line = item->handle();
        return index;
      }
  }
  return -1;
}

bool DiagramView::moveBend(qint32 line, int index, const QPointF& to) {
  OpenDiagram* d = diagram();
  const DiagramSymbol* s = d ? d->document.symbol(line) : nullptr;
  // The first and last points are the line's ends and are not bends: of four points, 1 and 2 pass.
  // The test also catches an index that has become too large because the line changed in the
  // meantime.
  if (!s || index <= 0 || index + 1 >= s->points.size()) return false;
  // Works on a copy; the document itself is changed by DiagramOps inside record, which is what
  // makes the step undoable.
  QList<LinePoint> points = s->points;
  const QPoint at = onGrid(to).toPoint();
  points[index].x = at.x();
  points[index].y = at.y();
  const qint32 dgm = diagram_;
  return record(tr("Move Bend Point"), [&](Error* e) { return DiagramOps::setLinePoints(dgm, line, points, e); });
}

bool DiagramView::removeBend(qint32 line, int index) {
  OpenDiagram* d = diagram();
  const DiagramSymbol* s = d ? d->document.symbol(line) : nullptr;
  // The same rule as in moveBend, so a line keeps at least its two ends.
  if (!s || index <= 0 || index + 1 >= s->points.size()) return false;
  QList<LinePoint> points = s->points;
  points.removeAt(index);
  const qint32 dgm = diagram_;
  return record(tr("Remove Bend Point"), [&](Error* e) { return DiagramOps::setLinePoints(dgm, line, points, e); });
}

void DiagramView::restack() {
  OpenDiagram* d = diagram();
  if (!d) return;
  qreal z = 0;
  for (const DiagramSymbol& s : d->document.symbols())
    if (DiagramItem* item = items_.value(s.handle)) item->setZValue(z++);
}

// Brings the items in line after the document has changed, whoever changed it. The items are
// synchronised first; stacking, visibility, names, jumps and marks then build on the refreshed
// items.
void DiagramView::symbolsChanged(const QList<qint32>& handles) {
  const qsizetype before = items_.size();
  bool added = false;
  for (qint32 h : handles) {
    // Asked before sync, which would add the item. The map is searched by the low 16 bits of a
    // handle.
    added = added || !items_.contains(h & 0xFFFF);
    sync(h & 0xFFFF);
  }
  // A symbol put back at another place of the drawing order (undo of a restack) restacks too.
  const OpenDiagram* d = diagram();
  const bool reordered = d && std::any_of(handles.cbegin(), handles.cend(), [&](qint32 h) {
    const DiagramItem* item = items_.value(h & 0xFFFF);
    return item && item->zValue() != qreal(d->document.zOrderOf(h));
  });
  // A different count reveals removed symbols, which leave a gap in the stacking numbers.
  if (added || reordered || items_.size() != before) restack();
  updateVisibility();
  placeLabels();
  placeJumps();
  updateSelectionMarks();
  const QRectF content = scene_->itemsBoundingRect();
  // United with the present scene rectangle, so the area grows during editing but does not shrink,
  // which could scroll the drawing under the user's pointer. rebuild sets it afresh.
  scene_->setSceneRect(QRectF(QPointF(0, 0), content.bottomRight() + QPointF(200, 200)).united(sceneRect()));
  // A change made outside the undo history (a drop, an automation call) leaves unsaved changes
  // too: the commands that follow them are told once for all the changes of this turn.
  if (!statesSignalPending_) {
    statesSignalPending_ = true;
    QTimer::singleShot(0, this, [this] {
      statesSignalPending_ = false;
      // Checked again, because the diagram may have been closed before the timer fired.
      if (diagram_) emit editStatesChanged();
    });
  }
}

void DiagramView::diagramReset() { rebuild(); }

void DiagramView::selectionChanged() {
  updateSelectionMarks();
  emit editStatesChanged();
}

void DiagramView::updateSelectionMarks() {
  OpenDiagram* d = diagram();
  for (auto it = items_.cbegin(); it != items_.cend(); ++it) it.value()->setMarked(d && d->selection.contains(it.key()));
}

void DiagramView::diagramClosing() {
  cancelRename();
  // Zeroed first, as in attach, so that clearing the history emits no signal.
  diagram_ = 0;
  undo_->clear();
  scene_->clear();
  items_.clear();
  painter_.reset();
  viewport()->update();
  // The engine closed the diagram (the encyclopedia closed, a close of every window): the
  // window the shell gave it goes too, as when its user closes it. The close runs once the
  // engine's own close has ended; a window already closing ignores it.
  QWidget* frame = nullptr;
  // Stops at the nearest MDI child window or, outside an MDI area, at the top-level window.
  for (QWidget* w = parentWidget(); w && !frame; w = w->parentWidget())
    if (qobject_cast<QMdiSubWindow*>(w) || w->isWindow()) frame = w;
  if (frame) {
    // The window may be deleted or hidden by its user before the queued call runs.
    QPointer<QWidget> guard(frame);
    QMetaObject::invokeMethod(
        frame, [guard] { if (guard && guard->isVisible()) guard->close(); }, Qt::QueuedConnection);
  }
}

// Acts on the top-level window that holds the view, not on the view. A code without a case of its
// own just shows the window, and the result is true for every code.
bool DiagramView::showWindow(qint32 code) {
  QWidget* w = window();
  switch (code) {
    case 0: w->hide(); break;
    case 2: case 6: case 7: case 11: w->showMinimized(); break;
    case 3: w->showMaximized(); break;
    case 9: w->showNormal(); break;
    default: w->show(); break;
  }
  return true;
}

// Scrolls just as far as needed to bring the symbol into view with 20 pixels to spare. False means
// that no item has this handle.
bool DiagramView::makeVisible(qint32 symbol) {
  DiagramItem* item = items_.value(symbol & 0xFFFF);
  if (!item) return false;
  ensureVisible(item->rect(), 20, 20);
  return true;
}

void DiagramView::drawToolChanged() { updateCursor(); }

// Panning wins over a chosen draw tool, as it does in mousePressEvent.
void DiagramView::updateCursor() {
  OpenDiagram* d = diagram();
  if (panning_) viewport()->setCursor(Qt::OpenHandCursor);
  else viewport()->setCursor(d && d->drawTool ? Qt::CrossCursor : Qt::ArrowCursor);
}

namespace {
// What a fit fits, in scene coordinates: the drawing, or the selected symbols (the drawing when
// none is selected).
QRectF fittedArea(const DiagramView& view, DiagramView::Fit fit) {
  QRectF area = view.scene() ? view.scene()->itemsBoundingRect() : QRectF();
  if (fit == DiagramView::Fit::Selection) {
    QRectF selected;
    if (const OpenDiagram* d = view.diagram())
      for (const qint32 symbol : d->selection)
        if (const DiagramItem* it = view.item(symbol)) selected |= it->sceneBoundingRect();
    if (!selected.isEmpty()) area = selected;
  }
  return area;
}
}  // namespace

void DiagramView::zoomToFit(Fit fit) {
  const qint32 percent = fittedZoom(fit);
  // The zoom is set before centring, as the new scale decides what the centre shows. An unchanged
  // zoom is skipped, which also spares the host a call.
  if (percent != zoom_) setZoom(percent);
  const QRectF area = fittedArea(*this, fit);
  if (!area.isEmpty()) centerOn(area.center());
}

// Works out the zoom without setting it. In a viewport of 816 by 616 the margins leave 800 by 600;
// a drawing of 1000 by 500 then gives 80 by width and 120 by height, and a fit of the whole takes
// the smaller, 80. An empty area gives 100.
qint32 DiagramView::fittedZoom(Fit fit) const {
  constexpr qreal kFitMargin = 8;  // pixels left free around what is fitted
  const QRectF area = fittedArea(*this, fit);
  if (area.isEmpty()) return 100;
  const QSizeF room = QSizeF(viewport()->size()) - QSizeF(2 * kFitMargin, 2 * kFitMargin);
  const qreal byWidth = room.width() / area.width();
  const qreal byHeight = room.height() / area.height();
  const qreal scale = fit == Fit::Width ? byWidth : fit == Fit::Height ? byHeight : std::min(byWidth, byHeight);
  // Rounded down so that the result does not overshoot the room. The clamp also catches a viewport
  // smaller than its margins, where the scale is negative.
  return std::clamp(qint32(std::floor(scale * 100)), 10, 1000);
}

// Refuses values outside 10 to 1000 instead of clamping them, so callers that step the zoom clamp
// first. The percentage is kept in the diagram's view settings, where attach reads it when the
// diagram is shown again.
bool DiagramView::setZoom(qint32 percent) {
  if (percent < 10 || percent > 1000) return false;
  zoom_ = percent;
  setTransform(QTransform::fromScale(percent / 100.0, percent / 100.0));
  if (OpenDiagram* d = diagram()) {
    d->view.insert(QStringLiteral("ViewPercentage"), percent);
    if (d->windowHandle) state().callHost(QStringLiteral("DiagramViewChanged"), {d->windowHandle});
  }
  return true;
}

void DiagramView::undo() {
  // Dropped rather than committed: a commit would push a rename, and the undo would then take back
  // that one instead of the last change.
  cancelRename();
  undo_->undo();
}

void DiagramView::redo() {
  cancelRename();
  undo_->redo();
}

void DiagramView::changeRecorded(const QString& text, DiagramChange&& change) {
  // Already made: the command's first redo does nothing.
  undo_->push(new ChangeCommand(this, text, std::move(change)));
}

void DiagramView::hoverRested() {
  if (drag_ != Drag::None || !diagram()) return;
  // Looked up when the timer fires, not when the mouse stopped, so that scrolling or zooming in
  // between is taken into account.
  const qint32 symbol = symbolAt(hoverPoint_);
  if (symbol == 0) return;
  const QPoint screen = viewport()->mapToGlobal(hoverPoint_);
  state().callHost(QStringLiteral("ShowOSLCHover"), {diagram_, symbol, screen.x(), screen.y()});
}

void DiagramView::showStatus(const QString& text) {
  status_ = text;
  state().callHost(QStringLiteral("StatusTextCallback"), {1, text});
}

// Every undoable edit started in the view goes through here. The change runs while the document
// records; if it succeeds, what was recorded becomes one undo step, and if it fails, that is
// reversed and the error's message shown. True means that the change was accepted, even if it
// altered nothing.
bool DiagramView::record(const QString& text, const std::function<bool(Error*)>& change) {
  OpenDiagram* d = diagram();
  if (!d) return false;
  const qint32 handle = diagram_;
  d->document.beginRecording();
  Error e;
  const bool ok = change(&e);
  // Fetched again because the change notifies observers and hosts, which may have closed the
  // diagram and left the old pointer dangling.
  d = state().diagram(handle);
  if (!d) return ok;  // closed from inside a notification
  DiagramChange c = d->document.endRecording(false);
  if (!ok) {
    // A refusal half-way is taken back whole.
    if (!c.isEmpty()) DiagramOps::applyChange(handle, c, true);
    showStatus(e.message);
    return false;
  }
  // An edit that changed nothing leaves no empty step in the history.
  if (!c.isEmpty()) undo_->push(new ChangeCommand(this, text, std::move(c)));
  return true;
}

// Finds the symbol at a scene point. The small box picks candidates by their bounds, topmost
// first, and hits decides. A line wins only if it lies above every node hit there; otherwise the
// topmost node does. With nodesOnly lines are passed over, as for the ends of a new line.
DiagramItem* DiagramView::itemAt(const QPointF& p, bool nodesOnly) const {
  const QList<QGraphicsItem*> found = scene_->items(QRectF(p.x() - 5, p.y() - 5, 10, 10), Qt::IntersectsItemBoundingRect,
                                                    Qt::DescendingOrder);
  DiagramItem* node = nullptr;
  for (QGraphicsItem* g : found) {
    // The cast holds because rebuild and sync put nothing but DiagramItems into the scene.
    auto* item = static_cast<DiagramItem*>(g);
    if (!item->hits(p)) continue;
    if (!item->isLine()) {
      // The innermost node: the one on top among those hit (pools lie under their lanes).
      if (!node) node = item;
      if (nodesOnly) break;
      continue;
    }
    if (!nodesOnly && !node) return item;
  }
  return node;
}

// Takes viewport coordinates and gives 0 where there is no symbol.
qint32 DiagramView::symbolAt(const QPoint& viewPoint) const {
  DiagramItem* item = itemAt(mapToScene(viewPoint));
  return item ? item->handle() : 0;
}

QRect DiagramView::symbolViewRect(qint32 symbol) const {
  DiagramItem* item = items_.value(symbol & 0xFFFF);
  return item ? mapFromScene(item->rect()).boundingRect() : QRect();
}

// Works with exactly one symbol selected, and that a node. Corners count from 0, so callers test
// for >= 0, unlike with bendHandleAt; -1 means no handle.
int DiagramView::resizeHandleAt(const QPointF& p, qint32* symbol) const {
  OpenDiagram* d = diagram();
  if (!d || d->selection.size() != 1) return -1;
  DiagramItem* item = items_.value(d->selection.first());
  if (!item || item->isLine()) return -1;
  for (int c = 0; c < 4; ++c)
    if (item->handleRect(c).adjusted(-2, -2, 2, 2).contains(p)) {
      *symbol = item->handle();
      return c;
    }
  return -1;
}

// Decides what the drag will be, in this order: draw tool, the view's modes, bend handle, resize
// handle, symbol, empty ground. Apart from the selection, the drag changes the diagram only on
// release, which finds here the press point, the symbol and the handle.
void DiagramView::mousePressEvent(QMouseEvent* event) {
  OpenDiagram* d = diagram();
  if (!d || event->button() != Qt::LeftButton || panning_) {
    QGraphicsView::mousePressEvent(event);
    return;
  }
  if (editor_) commitRename();
  // Committing the name edits the document and notifies others, so the pointer from above may no
  // longer hold.
  d = diagram();
  if (!d) return;
  setFocus(Qt::MouseFocusReason);
  // Both points start out equal, so that drawForeground shows no rectangle left from an earlier
  // drag.
  pressScene_ = currentScene_ = mapToScene(event->position().toPoint());
  ctrlPress_ = event->modifiers() & Qt::ControlModifier;
  pressSymbol_ = 0;
  const qint32 tool = d->drawTool;
  Encyclopedia* ency = state().encyclopedia();
  if (tool && ency) {
    if (ency->metamodel().isLineType(tool)) {
      // Asks for nodes only: a line cannot start at another line.
      DiagramItem* from = itemAt(pressScene_, true);
      if (!from) {
        showStatus(tr("A line starts at a symbol."));
        drag_ = Drag::None;
        return;
      }
      pressSymbol_ = from->handle();
      drag_ = Drag::DrawLine;
    } else {
      drag_ = Drag::DrawNode;
    }
    return;
  }
  // The view's modes beside the draw tool (DiagramDrawing.h): a selection band from anywhere,
  // or a connection dragged from one node to another.
  if (drawing::viewMode(*d, drawing::ViewMode::RubberBand)) {
    if (!ctrlPress_) DiagramOps::clearSelection(diagram_);
    drag_ = Drag::Rubber;
    return;
  }
  // In this mode a press beside every node falls through to the usual handling, so selecting still
  // works there.
  if (drawing::viewMode(*d, drawing::ViewMode::Connect))
    if (DiagramItem* from = itemAt(pressScene_, true)) {
      pressSymbol_ = from->handle();
      drag_ = Drag::DrawLine;
      return;
    }
  // Handles are tried before symbols, since they lie on top of the symbol they belong to and would
  // otherwise start a move.
  qint32 bent = 0;
  if (const int bend = bendHandleAt(pressScene_, &bent); bend > 0) {
    drag_ = Drag::Bend;
    bendIndex_ = bend;
    pressSymbol_ = bent;
    return;
  }
  qint32 resized = 0;
  const int corner = resizeHandleAt(pressScene_, &resized);
  if (corner >= 0) {
    drag_ = Drag::Resize;
    resizeHandle_ = corner;
    pressSymbol_ = resized;
    return;
  }
  DiagramItem* hit = itemAt(pressScene_);
  if (!hit) {
    if (!ctrlPress_) DiagramOps::clearSelection(diagram_);
    drag_ = Drag::Rubber;
    return;
  }
  pressSymbol_ = hit->handle();
  if (ctrlPress_) {
    // With Ctrl a click toggles the symbol in the selection and starts no drag.
    DiagramOps::select(diagram_, pressSymbol_, !DiagramOps::isSelected(diagram_, pressSymbol_));
    drag_ = Drag::None;
    return;
  }
  // A symbol already selected keeps the whole selection, so that all of it moves together.
  if (!DiagramOps::isSelected(diagram_, pressSymbol_)) DiagramOps::setSelection(diagram_, {pressSymbol_});
  drag_ = Drag::Move;
}

void DiagramView::mouseMoveEvent(QMouseEvent* event) {
  if (drag_ == Drag::None) {
    hoverPoint_ = event->position().toPoint();
    // start restarts a running timer, so it fires only after the mouse has been still for the full
    // interval.
    if (event->buttons() == Qt::NoButton) hoverTimer_->start();
    else hoverTimer_->stop();
    if (const OpenDiagram* d = diagram(); d && d->view.contains(QStringLiteral("Highlight"))) {
      // With a button down nothing counts as under the pointer, which puts the highlighting out.
      const qint32 over = event->buttons() == Qt::NoButton ? symbolAt(hoverPoint_) : 0;
      if (over != highlightedAround_) highlightAround(over);
    }
    QGraphicsView::mouseMoveEvent(event);
    return;
  }
  currentScene_ = mapToScene(event->position().toPoint());
  // Previews the move by shifting the items alone; the document stays as it is. An item's usual
  // position is (0, 0), so the shift is simply the distance dragged, and it returns to zero when
  // the pointer comes back within the threshold.
  if (drag_ == Drag::Move) {
    OpenDiagram* d = diagram();
    const QPointF delta = currentScene_ - pressScene_;
    const bool moving = delta.manhattanLength() >= kDragThreshold;
    if (d)
      for (qint32 h : d->selection)
        if (DiagramItem* item = items_.value(h)) item->setPos(moving ? delta.toPoint() : QPoint());
  }
  viewport()->update();
}

void DiagramView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || drag_ == Drag::None) {
    QGraphicsView::mouseReleaseEvent(event);
    return;
  }
  currentScene_ = mapToScene(event->position().toPoint());
  const Drag drag = drag_;
  // Reset before the edit, so that whatever the edit sets off finds no drag under way.
  drag_ = Drag::None;
  OpenDiagram* d = diagram();
  if (!d) return;
  const qint32 dgm = diagram_;
  const QPointF delta = currentScene_ - pressScene_;
  switch (drag) {
    case Drag::Move: {
      // A copy, as the calls below can change the diagram's own list.
      const QList<qint32> selection = d->selection;
      // Shifts the items back first: after the edit they are refreshed with the new coordinates,
      // and a shift left in place would count the move twice.
      for (qint32 h : selection)
        if (DiagramItem* item = items_.value(h)) item->setPos(0, 0);
      // On a snapping grid the symbol taken by the mouse lands on a grid point; the others keep their distance to it.
      QPointF step = delta;
      if (const DiagramItem* held = items_.value(pressSymbol_); held && !held->isLine())
        step = onGrid(held->rect().topLeft() + delta) - held->rect().topLeft();
      if (delta.manhattanLength() >= kDragThreshold && !step.isNull())
        record(tr("Move"), [&](Error* e) { return DiagramOps::moveBy(dgm, selection, step.toPoint(), e); });
      // A plain click (no drag) on one of several selected symbols selects that one alone: the
      // press kept the others only for a drag of them all.
      if (delta.manhattanLength() < kDragThreshold && selection.size() > 1 && selection.contains(pressSymbol_))
        DiagramOps::setSelection(dgm, {pressSymbol_});
      break;
    }
    case Drag::Bend:
      if (delta.manhattanLength() >= kDragThreshold) moveBend(pressSymbol_, bendIndex_, currentScene_);
      break;
    case Drag::Resize: {
      DiagramItem* item = items_.value(pressSymbol_);
      if (!item || delta.manhattanLength() < kDragThreshold) break;
      QRectF r = item->rect();
      switch (resizeHandle_) {
        case 0: r.setTopLeft(r.topLeft() + delta); break;
        case 1: r.setTopRight(r.topRight() + delta); break;
        case 2: r.setBottomRight(r.bottomRight() + delta); break;
        default: r.setBottomLeft(r.bottomLeft() + delta); break;
      }
      // A corner dragged past its opposite gives a negative size: with a left edge moved to 120
      // and the right one at 100, this turns the rectangle into 100 to 120.
      r = r.normalized();
      const QRect target = QRectF(onGrid(r.topLeft()), onGrid(r.bottomRight())).toRect();
      // Snapping can bring both edges on one grid line; such a resize is dropped.
      if (target.isEmpty()) break;
      const qint32 symbol = pressSymbol_;
      record(tr("Resize"), [&](Error* e) { return DiagramOps::setRect(dgm, symbol, target, e); });
      break;
    }
    case Drag::Rubber: {
      const QRectF band = QRectF(pressScene_, currentScene_).normalized();
      // Small in both directions is a click on empty ground, for which the press has already
      // cleared the selection.
      if (band.width() < kDragThreshold && band.height() < kDragThreshold) break;
      // With Ctrl the band adds to the selection. Only visible symbols that lie wholly inside the
      // band are taken.
      QList<qint32> chosen = ctrlPress_ ? d->selection : QList<qint32>();
      for (const DiagramSymbol& s : d->document.symbols()) {
        DiagramItem* item = items_.value(s.handle);
        if (item && item->isVisible() && band.contains(item->rect()) && !chosen.contains(s.handle)) chosen << s.handle;
      }
      DiagramOps::setSelection(dgm, chosen);
      break;
    }
    case Drag::DrawNode: {
      const qint32 type = d->drawTool;
      QRect r = QRectF(onGrid(pressScene_), onGrid(currentScene_)).normalized().toRect();
      if (r.width() < 8 && r.height() < 8) r = QRect(onGrid(pressScene_).toPoint(), QSize(0, 0));  // the type's own size there
      // Set from within the recorded change; it stays 0 when the engine refuses, and then the
      // selection is left alone.
      qint32 made = 0;
      record(tr("Draw"), [&](Error* e) {
        made = DiagramOps::createSymbol(dgm, type, DiagramOps::newSymbolName(dgm, type), r, e);
        return made != 0;
      });
      if (made) DiagramOps::setSelection(dgm, {made});
      break;
    }
    case Drag::DrawLine: {
      DiagramItem* to = itemAt(currentScene_, true);
      if (!to) {
        showStatus(tr("A line ends at a symbol."));
        break;
      }
      const qint32 from = pressSymbol_, target = to->handle();
      qint32 type = d->drawTool;
      if (!type) {  // Connect mode: the line the diagram draws between the two
        const DiagramSymbol* a = d->document.symbol(from);
        const DiagramSymbol* b = d->document.symbol(target);
        Encyclopedia* ency = state().encyclopedia();
        type = a && b && ency ? drawing::connectLineType(ency->metamodel(), d->document.type(), a->type(), b->type()) : 0;
        if (!type) {
          showStatus(tr("The diagram has no line that connects these symbols."));
          break;
        }
      }
      qint32 made = 0;
      record(tr("Connect"), [&](Error* e) {
        made = DiagramOps::createLine(dgm, type, QString(), from, target, e);
        return made != 0;
      });
      if (made) DiagramOps::setSelection(dgm, {made});
      break;
    }
    case Drag::None: break;
  }
  viewport()->update();
}

void DiagramView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && diagram()) {
    qint32 bent = 0;
    // The bend handle comes first: it lies on its line, so a double click there would otherwise
    // open the rename.
    if (const int bend = bendHandleAt(mapToScene(event->position().toPoint()), &bent); bend > 0) {
      drag_ = Drag::None;
      removeBend(bent, bend);
      return;
    }
    if (DiagramItem* item = itemAt(mapToScene(event->position().toPoint()))) {
      beginRename(item->handle());
      return;
    }
  }
  QGraphicsView::mouseDoubleClickEvent(event);
}

// Puts a text box over the symbol's name. Enter or the loss of focus commits it, Escape drops it.
// False means that the symbol or its item does not exist.
bool DiagramView::beginRename(qint32 symbol) {
  OpenDiagram* d = diagram();
  const DiagramSymbol* s = d ? d->document.symbol(symbol) : nullptr;
  DiagramItem* item = items_.value(symbol & 0xFFFF);
  if (!s || !item) return false;
  cancelRename();
  renaming_ = s->handle;
  editor_ = new QLineEdit(viewport());
  editor_->setText(s->record.item.name);
  editor_->setMaxLength(80);
  // A line gets a box of 160 by 24 units round the middle of its bounds, whereas a node's box
  // follows its name rectangle.
  QRectF where = item->isLine() ? QRectF(item->rect().center() - QPointF(80, 12), QSizeF(160, 24)) : item->labelRect();
  QRect r = mapFromScene(where).boundingRect();
  r.setHeight(std::max(r.height(), editor_->sizeHint().height()));
  // A tall name rectangle would stretch the single-line box, so it is cut to the box's own height
  // and centred. With a natural height of 24, a rectangle from 0 to 100 has its centre at 49 and
  // gives a box from 37 on.
  if (r.height() > editor_->sizeHint().height() * 2) r.setTop(r.center().y() - editor_->sizeHint().height() / 2), r.setHeight(editor_->sizeHint().height());
  r.setWidth(std::max(r.width(), 80));
  editor_->setGeometry(r);
  editor_->selectAll();
  editor_->show();
  editor_->setFocus(Qt::OtherFocusReason);
  connect(editor_, &QLineEdit::returnPressed, this, [this] { commitRename(); });
  editor_->installEventFilter(this);
  return true;
}

// Closes the text box and renames the symbol. An unchanged name returns true without an undo step;
// a symbol that has gone in the meantime returns false.
bool DiagramView::commitRename() {
  if (!editor_) return false;
  const QString name = editor_->text();
  const qint32 symbol = renaming_;
  QLineEdit* editor = editor_;
  // Forgotten before it is hidden: hiding takes its focus and so queues another commit, which then
  // finds no editor and does nothing.
  editor_ = nullptr;
  renaming_ = 0;
  editor->hide();
  // Deleted later, because this can run inside the text box's own returnPressed signal.
  editor->deleteLater();
  setFocus(Qt::OtherFocusReason);
  OpenDiagram* d = diagram();
  const DiagramSymbol* s = d ? d->document.symbol(symbol) : nullptr;
  if (!s || s->record.item.name == name) return s != nullptr;
  const qint32 dgm = diagram_;
  return record(tr("Rename"), [&](Error* e) { return DiagramOps::rename(dgm, symbol, name, e); });
}

// Drops the typed text. It detaches the text box before hiding it, for the same reason as
// commitRename.
void DiagramView::cancelRename() {
  if (!editor_) return;
  QLineEdit* editor = editor_;
  editor_ = nullptr;
  renaming_ = 0;
  editor->hide();
  editor->deleteLater();
}

// Deletes the whole selection as one undo step; if one symbol is refused, record brings back those
// deleted before it.
bool DiagramView::deleteSelection() {
  OpenDiagram* d = diagram();
  if (!d || d->selection.isEmpty()) return false;
  // Copied, since removing symbols can change the selection while the loop runs.
  const QList<qint32> selection = d->selection;
  const qint32 dgm = diagram_;
  return record(tr("Delete"), [&](Error* e) {
    for (qint32 h : selection) {
      OpenDiagram* now = state().diagram(dgm);
      // A symbol may be gone with one deleted before it (a line of a deleted node).
      if (now && now->document.symbol(h) && !DiagramOps::remove(dgm, h, e)) return false;
    }
    return true;
  });
}

// The keys handled here have to agree with the list in event, which claims them before window-wide
// shortcuts can take them.
void DiagramView::keyPressEvent(QKeyEvent* event) {
  OpenDiagram* d = diagram();
  if (!d) {
    QGraphicsView::keyPressEvent(event);
    return;
  }
  if (editor_ && event->key() == Qt::Key_Escape) {
    cancelRename();
    return;
  }
  if (event->matches(QKeySequence::Undo)) return undo();
  if (event->matches(QKeySequence::Redo) ||
      (event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier))
    return redo();
  if (event->matches(QKeySequence::SelectAll)) return selectAll();
  if (event->matches(QKeySequence::ZoomIn)) {
    // Clamped because setZoom refuses values out of range: from 995 this goes to 1000 instead of
    // staying put.
    setZoom(std::min(1000, zoom_ + 10));
    return;
  }
  if (event->matches(QKeySequence::ZoomOut)) {
    setZoom(std::max(10, zoom_ - 10));
    return;
  }
  switch (event->key()) {
    case Qt::Key_Delete: deleteSelection(); return;
    case Qt::Key_F2:
      if (d->selection.size() == 1) beginRename(d->selection.first());
      return;
    case Qt::Key_Escape:
      // Escape ends one thing at a time: a running drag first, and the draw tool only when there
      // is none. With drag_ reset, the release that follows does no edit.
      if (drag_ != Drag::None) {
        drag_ = Drag::None;
        for (DiagramItem* item : std::as_const(items_)) item->setPos(0, 0);
        viewport()->update();
      } else if (d->drawTool) {
        DiagramOps::setDrawTool(diagram_, 0);
      }
      return;
    default: break;
  }
  QGraphicsView::keyPressEvent(event);
}

void DiagramView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    // One notch of a usual wheel is 120, so a delta of 240 changes the zoom by 20.
    const int steps = event->angleDelta().y() / 120;
    if (steps) setZoom(std::clamp(zoom_ + steps * 10, 10, 1000));
    return;
  }
  QGraphicsView::wheelEvent(event);
}

void DiagramView::contextMenuEvent(QContextMenuEvent* event) {
  if (!diagram()) return;
  DiagramItem* item = itemAt(mapToScene(event->pos()));
  // A right click on an unselected symbol selects it alone, while one inside the selection keeps
  // it, so the menu applies to what the user sees marked.
  if (item && !DiagramOps::isSelected(diagram_, item->handle())) DiagramOps::setSelection(diagram_, {item->handle()});
  state().callHost(QStringLiteral("ShowContextMenuProc"),
                   {item ? QStringLiteral("id_SYMCONTEXT") : QStringLiteral("id_DGMCONTEXT"), event->globalPos().x(),
                    event->globalPos().y(), 0});
}

// The keys the view acts on itself (keyPressEvent) are its own while it has the focus: the main
// window binds some of them (Ctrl+Z, Delete, Ctrl+A) to its commands as window-wide shortcuts,
// which would otherwise take them before the view sees them, as a text box keeps its editing
// keys.
bool DiagramView::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && diagram()) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool own = key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
                     (key->key() == Qt::Key_Y && key->modifiers() == Qt::ControlModifier) ||
                     key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::ZoomIn) ||
                     key->matches(QKeySequence::ZoomOut) ||
                     (key->modifiers() == Qt::NoModifier &&
                      (key->key() == Qt::Key_Delete || key->key() == Qt::Key_F2 || key->key() == Qt::Key_Escape));
    if (own) {
      // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead of
      // triggering the shortcut.
      event->accept();
      return true;
    }
  }
  return QGraphicsView::event(event);
}

// Watches the rename box, which has the keyboard focus while it is open, so its Escape does not
// come to keyPressEvent first.
bool DiagramView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      cancelRename();
      setFocus(Qt::OtherFocusReason);
      return true;
    }
    // Queued, so that the box is not hidden and given up in the middle of its own focus event. If
    // Enter or Escape has closed it by then, commitRename does nothing.
    if (event->type() == QEvent::FocusOut) QMetaObject::invokeMethod(this, [this] { commitRename(); }, Qt::QueuedConnection);
  }
  return QGraphicsView::eventFilter(watched, event);
}

void DiagramView::focusInEvent(QFocusEvent* event) {
  QGraphicsView::focusInEvent(event);
  if (diagram_ && diagram() && diagram()->windowHandle) state().setCurrentDiagram(diagram_);
}

void DiagramView::paintEvent(QPaintEvent* event) {
  QGraphicsView::paintEvent(event);
  if (drawnSignalPending_ && diagram_) {
    // Cleared before the signal, so that a paint set off by a receiver does not emit it again.
    drawnSignalPending_ = false;
    emit DiagramDrawn();
  }
}

// Returns the point unchanged when the diagram does not snap. With snapping it is rounded to whole
// units first.
QPointF DiagramView::onGrid(const QPointF& p) const {
  return diagram_ && DiagramOps::snapsToGrid(diagram_) ? QPointF(DiagramOps::snapped(p.toPoint(), DiagramOps::gridSpacing(diagram_))) : p;
}

void DiagramView::drawBackground(QPainter* p, const QRectF& rect) {
  QGraphicsView::drawBackground(p, rect);
  if (const OpenDiagram* d = diagram_ ? state().diagram(diagram_) : nullptr)
    DiagramPainter::paintBackground(*p, rect, d->document);
  if (!diagram_ || !DiagramOps::gridShown(diagram_)) return;
  const qreal g = DiagramOps::gridSpacing(diagram_);
  // Too dense to help below 4 pixels between the lines.
  if (g * transform().m11() < 4) return;
  p->save();
  // Width 0 makes a cosmetic pen, one pixel wide at any zoom.
  p->setPen(QPen(QColor(220, 224, 232), 0));
  QList<QLineF> lines;
  // Starts at the multiple of the spacing at or before the exposed edge: 23 with a spacing of 10
  // starts at 20. Partial repaints therefore meet the same grid lines.
  for (qreal x = std::floor(rect.left() / g) * g; x <= rect.right(); x += g) lines << QLineF(x, rect.top(), x, rect.bottom());
  for (qreal y = std::floor(rect.top() / g) * g; y <= rect.bottom(); y += g) lines << QLineF(rect.left(), y, rect.right(), y);
  p->drawLines(lines);
  p->restore();
}

// Draws the outline of the drag under way over the symbols, from the press point and the current
// one; the document is not touched. A move has no case here, as mouseMoveEvent shifts its items.
void DiagramView::drawForeground(QPainter* p, const QRectF&) {
  const QRectF r = QRectF(pressScene_, currentScene_).normalized();
  switch (drag_) {
    case Drag::Rubber:
    case Drag::DrawNode:
      p->setPen(QPen(QColor(0, 120, 255), 0, Qt::DashLine));
      p->setBrush(QColor(0, 120, 255, 30));
      p->drawRect(r);
      break;
    case Drag::Resize: {
      DiagramItem* item = items_.value(pressSymbol_);
      if (!item) break;
      QRectF target = item->rect();
      const QPointF delta = currentScene_ - pressScene_;
      // The same corners as in mouseReleaseEvent; a change to one belongs in the other too.
      switch (resizeHandle_) {
        case 0: target.setTopLeft(target.topLeft() + delta); break;
        case 1: target.setTopRight(target.topRight() + delta); break;
        case 2: target.setBottomRight(target.bottomRight() + delta); break;
        default: target.setBottomLeft(target.bottomLeft() + delta); break;
      }
      p->setPen(QPen(QColor(0, 120, 255), 0, Qt::DashLine));
      p->setBrush(Qt::NoBrush);
      p->drawRect(target.normalized());
      break;
    }
    case Drag::DrawLine: {
      DiagramItem* from = items_.value(pressSymbol_);
      if (!from) break;
      p->setPen(QPen(QColor(0, 120, 255), 0, Qt::DashLine));
      p->drawLine(from->rect().center(), currentScene_);
      break;
    }
    case Drag::Bend: {
      // The two runs at the bend as they will be.
      const OpenDiagram* d = diagram();
      const DiagramSymbol* s = d ? d->document.symbol(pressSymbol_) : nullptr;
      // Checked at each paint, because the line may have been changed or removed since the press.
      if (!s || bendIndex_ <= 0 || bendIndex_ + 1 >= s->points.size()) break;
      const LinePoint a = s->points[bendIndex_ - 1], b = s->points[bendIndex_ + 1];
      p->setPen(QPen(QColor(0, 120, 255), 0, Qt::DashLine));
      p->drawPolyline(QPolygonF{QPointF(a.x, a.y), onGrid(currentScene_), QPointF(b.x, b.y)});
      break;
    }
    default: break;
  }
}

}  // namespace qx::engine

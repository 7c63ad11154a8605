/*
 * Shows one stored drawing in a graphics scene and lets the user edit it with undo, a clipboard
 * format and a lock on the stored diagram. An edit copies drawing_, alters the copy and hands it
 * to change(), which pushes a snapshot; the push runs show(), which replaces drawing_ and builds
 * the scene again. The scene is thus a picture of drawing_, and items_ is valid just until the
 * next rebuild. Only mouse moves go the other way, read back by finishDrag. Editing needs loaded_
 * set and readOnly_ clear, which OpenQXDiagramEx decides.
 */
#include "platform/ui/VoxEditor.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/ui/StandInControls.h"
#include "platform/ui/WindowHandles.h"
#include "platform/win/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QKeyEvent>
#include <QMimeData>
#include <QPen>
#include <QSet>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

#include <utility>

namespace qx::ui {
namespace {

// The data under this format is the same XML as a stored drawing.
constexpr const char* kClipboardFormat = "application/x-qxmodeler-drawing";
// The item data slot in which rebuild() keeps the element's id.
constexpr int kIdKey = 0;
constexpr qreal kPasteOffset = 20;
const QSizeF kNewShapeSize(140, 70);

// Empty until a factory is set, so callers test it before they ask for a store.
VoxDrawingStoreFactory& storeFactory() {
  static VoxDrawingStoreFactory factory;
  return factory;
}

// A label is a child item without an id, so a hit on it climbs to its shape or connector. The
// answer is 0, which no element has, for empty ground or the drag outline.
qint32 idOf(const QGraphicsItem* item) {
  while (item && !item->data(kIdKey).isValid()) item = item->parentItem();
  return item ? item->data(kIdKey).toInt() : 0;
}

// Uses the item as drawn, because the rect of a text element has no size.
QPointF centreOf(const QGraphicsItem* item) { return item->sceneBoundingRect().center(); }

// A label centred in its parent's rectangle (or at a point).
QGraphicsSimpleTextItem* label(const QString& text, QGraphicsItem* parent, const QPointF& centre) {
  auto* t = new QGraphicsSimpleTextItem(text, parent);
  t->setPos(centre - t->boundingRect().center());
  // Lets a press on the label reach the shape below it, which is then selected or moved.
  t->setAcceptedMouseButtons(Qt::NoButton);
  return t;
}

}  // namespace

// Hands back the replaced factory, so that a caller can put it back later.
VoxDrawingStoreFactory setVoxDrawingStoreFactory(VoxDrawingStoreFactory factory) {
  return std::exchange(storeFactory(), std::move(factory));
}

// One undo step: the drawing before and after a change.
class VoxSnapshot : public QUndoCommand {
 public:
  // Holds two whole drawings, so neither direction has to work out a difference. Pushing the
  // command runs redo() at once, which is how a new change first gets on screen.
  VoxSnapshot(VoxEditor* editor, const QString& text, VoxDrawing before, VoxDrawing after)
      : QUndoCommand(text), editor_(editor), before_(std::move(before)), after_(std::move(after)) {}
  void undo() override { editor_->show(before_); }
  void redo() override { editor_->show(after_); }

 private:
  // Not owned; the stack that owns the command is deleted in the editor's destructor.
  VoxEditor* editor_;
  VoxDrawing before_, after_;
};

// ---- the view ----------------------------------------------------------------------------------

VoxView::VoxView(QGraphicsScene* scene, VoxEditor* editor) : QGraphicsView(scene, editor), editor_(editor) {
  setObjectName(QStringLiteral("voxView"));
  // Qt would centre a scene smaller than the view, and the drawing would shift as it grows.
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setRenderHint(QPainter::Antialiasing);
  setDragMode(QGraphicsView::RubberBandDrag);
}

// With a shape tool chosen, a drag with the left button draws the shape; otherwise the view
// selects and moves as usual.
void VoxView::mousePressEvent(QMouseEvent* event) {
  if (editor_->armedShape() && event->button() == Qt::LeftButton) {
    editor_->beginShapeDrag(mapToScene(event->position().toPoint()));
    return;
  }
  QGraphicsView::mousePressEvent(event);
}

void VoxView::mouseMoveEvent(QMouseEvent* event) {
  // Moves are held back from the base class as long as a tool is chosen, even before the press;
  // followShapeDrag ignores those.
  if (editor_->armedShape()) {
    editor_->followShapeDrag(mapToScene(event->position().toPoint()));
    return;
  }
  QGraphicsView::mouseMoveEvent(event);
}

void VoxView::mouseReleaseEvent(QMouseEvent* event) {
  if (editor_->armedShape() && event->button() == Qt::LeftButton) {
    editor_->endShapeDrag(mapToScene(event->position().toPoint()));
    return;
  }
  QGraphicsView::mouseReleaseEvent(event);
  // After the base class, which ends the move of the items. It also runs after a plain click,
  // where change() finds nothing new.
  editor_->finishDrag();
}

void VoxView::mouseDoubleClickEvent(QMouseEvent* event) {
  editor_->editTextAt(mapToScene(event->position().toPoint()));
}

void VoxView::keyPressEvent(QKeyEvent* event) {
  // With nothing to delete, the key goes on to the base class.
  if (event->key() == Qt::Key_Delete && editor_->IsNamedCommandEnabled(QStringLiteral("Delete"))) {
    editor_->ExecuteNamedCommand(QStringLiteral("Delete"));
    return;
  }
  QGraphicsView::keyPressEvent(event);
}

// ---- the editor --------------------------------------------------------------------------------

VoxEditor::VoxEditor(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("VoxEditor"));
  scene_ = new QGraphicsScene(this);
  undo_ = new QUndoStack(this);
  tools_ = new QToolBar(this);
  tools_->setObjectName(QStringLiteral("voxTools"));
  view_ = new VoxView(scene_, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tools_);
  layout->addWidget(view_);

  const auto tool = [this](const QString& text, const QString& name, auto&& run) {
    QAction* a = tools_->addAction(text, this, run);
    a->setObjectName(name);
    return a;
  };
  // The order counts: arm() checks the rectangle's button as entry 0 and the ellipse's as entry 1.
  drawActions_ << tool(tr("Rectangle"), QStringLiteral("voxRectangle"), [this] { drawFromTool(VoxElement::Rectangle); });
  drawActions_ << tool(tr("Ellipse"), QStringLiteral("voxEllipse"), [this] { drawFromTool(VoxElement::Ellipse); });
  drawActions_ << tool(tr("Text"), QStringLiteral("voxText"), [this] { drawFromTool(VoxElement::Text); });
  drawActions_[0]->setCheckable(true);
  drawActions_[1]->setCheckable(true);
  connectAction_ = tool(tr("Connect"), QStringLiteral("voxConnect"), [this] { connectSelection(); });

  const auto changed = [this] {
    updateActions();
    emit UpdateMenus();
  };
  // Silent while items are rebuilt or selected in code; select() reports once at the end instead.
  connect(scene_, &QGraphicsScene::selectionChanged, this, [this, changed] {
    if (!rebuilding_) changed();
  });
  // Keeps the connectors on their shapes while these are being dragged, before drawing_ knows of
  // the move.
  connect(scene_, &QGraphicsScene::changed, this, [this] { followDrag(); });
  connect(undo_, &QUndoStack::indexChanged, this, changed);
  connect(undo_, &QUndoStack::cleanChanged, this, changed);
  // What another program copies decides whether Paste is enabled.
  if (QClipboard* clipboard = QApplication::clipboard()) connect(clipboard, &QClipboard::dataChanged, this, changed);
  view_->installEventFilter(this);
  updateActions();
}

bool VoxEditor::eventFilter(QObject* watched, QEvent* event) {
  // The user works in this drawing: its window becomes the host's active diagram window, so
  // that the host's edit commands reach this editor.
  if (watched == view_ && event->type() == QEvent::FocusIn && parentWidget()) {
    try {
      if (const qx::com::Ptr<qx::com::Object> ui = qx::com::tryCreateObject(QStringLiteral("qxmodeler.QXUI")))
        qx::com::call(ui, "SetActiveDiagramWindow", {qint32(handleOf(parentWidget()))});
    } catch (const qx::com::ComError&) {
      // a host without diagram windows: nothing to tell
    }
  }
  // The focus event is only observed and goes on to the view.
  return QWidget::eventFilter(watched, event);
}

VoxEditor::~VoxEditor() {
  releaseLock();
  // The scene and the stack reach back into this editor while they go: they go first.
  scene_->disconnect(this);
  // These are bare pointers to items the scene deletes.
  items_.clear();
  delete scene_;
  scene_ = nullptr;
  undo_->disconnect(this);
  delete undo_;
  undo_ = nullptr;
}

QString VoxEditor::progId() const { return QLatin1String(kVoxEditorsProgId); }

// Undoing back to the saved step makes the drawing clean again, since the stack remembers that
// position.
bool VoxEditor::isDirty() const { return loaded_ && !readOnly_ && !undo_->isClean(); }

QString VoxEditor::title() const { return name_.isEmpty() ? tr("Drawing") : name_; }

void VoxEditor::showError(const QString& text) { qx::win::MsgBox(text, qx::win::vbExclamation, title()); }

// Opens the diagram with the id in ddId. On success readOnly is set to how it was really opened,
// which may be read-only although editing was asked for. On failure the editor stays empty and not
// editable.
bool VoxEditor::OpenQXDiagramEx(const QVariant&, QVariant& ddId, QVariant& readOnly) {
  // Before ddId_ changes, because the lock to give back is that of the diagram open until now.
  releaseLock();
  ddId_ = ddId.toInt();
  // Start from a closed state, so that each failure below leaves nothing that could be edited or
  // saved. The old undo steps go too, as they hold the former drawing.
  readOnly_ = true;
  loaded_ = false;
  undo_->clear();
  show({});
  QString error;
  std::unique_ptr<VoxDrawingStore> store = storeFactory() ? storeFactory()() : nullptr;
  QByteArray data;
  // The lock before the read, so that what is read is what no one else changes meanwhile.
  bool editable = !readOnly.toBool();
  QString lockError;
  if (store && editable) {
    // A refused lock does not fail the opening; the drawing is shown read-only and the reason is
    // told afterwards.
    editable = store->lock(ddId_, &lockError);
    locked_ = editable;
  }
  if (!store) {
    error = tr("No encyclopedia can be reached for drawings.");
  } else if (store->read(ddId_, &data, &name_, &error)) {
    VoxDrawing drawing;
    if (readVoxDrawing(data, &drawing, &error)) {
      // Both flags come before show(), because rebuild() makes items movable and updateActions()
      // enables the tools by them.
      readOnly_ = !editable;
      loaded_ = true;
      show(drawing);
      undo_->setClean();
      updateActions();
      emit UpdateMenus();
      readOnly = readOnly_;  // the host's title follows a drawing opened read-only after all
      if (!lockError.isEmpty())
        showError(tr("The diagram is locked by another user. \"%1\" is opened read-only.\n%2").arg(title(), lockError));
      return true;
    }
    // Shown empty and read-only: a save could only overwrite what is stored.
    error = tr("The drawing of \"%1\" cannot be read, and is opened read-only so that it is kept as stored.\n%2")
                .arg(title(), error);
  }
  // Nothing can be edited now, so the lock taken above must not keep others out.
  releaseLock();
  updateActions();
  emit UpdateMenus();
  showError(error);
  return false;
}

void VoxEditor::releaseLock() {
  if (!locked_) return;
  // Cleared first, so that a second call does nothing. The store is a new one; the diagram's id
  // tells it which lock is meant.
  locked_ = false;
  if (std::unique_ptr<VoxDrawingStore> store = storeFactory() ? storeFactory()() : nullptr) store->unlock(ddId_);
}

// True lets the host close. Yes closes only if the save succeeds, No drops the changes, and Cancel
// keeps the drawing open.
bool VoxEditor::QueryCloseQXDiagram(const QString&) {
  if (!isDirty()) return true;
  const int answer = qx::win::MsgBox(tr("Save the changes to \"%1\"?").arg(title()),
                                     qx::win::vbYesNoCancel | qx::win::vbQuestion, title());
  if (answer == qx::win::vbYes) return SaveQXDiagram();
  return answer == qx::win::vbNo;
}

bool VoxEditor::SaveQXDiagram() {
  if (!loaded_ || readOnly_) return false;
  std::unique_ptr<VoxDrawingStore> store = storeFactory() ? storeFactory()() : nullptr;
  // Preset for the case without a store; a failed write can put its own reason here.
  QString error = tr("No encyclopedia can be reached for drawings.");
  if (!store || !store->write(ddId_, writeVoxDrawing(drawing_), &error)) {
    showError(tr("The drawing of \"%1\" could not be saved.\n%2").arg(title(), error));
    return false;
  }
  // Marks this step as the saved one without dropping the undo history.
  undo_->setClean();
  return true;
}

// Copy and SelectAll change nothing and so work in a read-only drawing as well. An unknown name is
// just disabled here, while ExecuteNamedCommand raises an error for it.
bool VoxEditor::IsNamedCommandEnabled(const QString& name) const {
  const bool editable = loaded_ && !readOnly_;
  const bool selection = !selectedIds().isEmpty();
  if (name == u"Cut" || name == u"Delete") return editable && selection;
  if (name == u"Copy") return selection;
  if (name == u"Paste") {
    const QClipboard* clipboard = QApplication::clipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    return editable && mime && mime->hasFormat(QLatin1String(kClipboardFormat));
  }
  if (name == u"SelectAll") return !drawing_.elements.isEmpty();
  if (name == u"Undo") return editable && undo_->canUndo();
  if (name == u"Redo") return editable && undo_->canRedo();
  return false;
}

void VoxEditor::ExecuteNamedCommand(const QString& name) {
  static const QSet<QString> known{QStringLiteral("Cut"),  QStringLiteral("Copy"), QStringLiteral("Paste"),
                                   QStringLiteral("Delete"), QStringLiteral("SelectAll"), QStringLiteral("Undo"),
                                   QStringLiteral("Redo")};
  if (!known.contains(name))
    qx::com::raiseError(qx::com::InvalidProcedureCall, tr("The drawing has no command \"%1\".").arg(name), progId());
  // A known command that is disabled is passed over silently. The commands below rely on this
  // test; deleteSelection and paste do not check readOnly_ themselves.
  if (!IsNamedCommandEnabled(name)) return;
  if (name == u"Cut") {
    // Copy first: deleting leaves no selection to copy.
    copySelection();
    deleteSelection();
  } else if (name == u"Copy") {
    copySelection();
  } else if (name == u"Paste") {
    paste();
  } else if (name == u"Delete") {
    deleteSelection();
  } else if (name == u"SelectAll") {
    QList<qint32> all;
    for (const VoxElement& e : drawing_.elements) all << e.id;
    select(all);
  } else if (name == u"Undo") {
    undo_->undo();
  } else if (name == u"Redo") {
    undo_->redo();
  }
}

// ---- changes -------------------------------------------------------------------------------------

void VoxEditor::change(const QString& text, const VoxDrawing& after) {
  // An edit without effect adds no undo step and leaves the drawing clean.
  if (after == drawing_) return;
  // The push calls redo(), so drawing_ and the scene are already the new ones when this returns.
  undo_->push(new VoxSnapshot(this, text, drawing_, after));
}

// Answers the new element's id, or 0 when the drawing cannot be edited, the kind is no shape or
// the rectangle has no area.
qint32 VoxEditor::addShape(VoxElement::Kind kind, const QRectF& rect, const QString& text) {
  if (!loaded_ || readOnly_ || (kind != VoxElement::Rectangle && kind != VoxElement::Ellipse) || rect.isEmpty())
    return 0;
  VoxDrawing after = drawing_;
  VoxElement e;
  e.kind = kind;
  e.id = after.nextId();
  e.rect = rect;
  e.text = text;
  after.elements << e;
  change(tr("Draw shape"), after);
  // Only after change(), since the item to select is made by its rebuild.
  select({e.id});
  return e.id;
}

qint32 VoxEditor::addText(const QPointF& at, const QString& text) {
  // An empty text would leave an element that nobody can see or click.
  if (!loaded_ || readOnly_ || text.isEmpty()) return 0;
  VoxDrawing after = drawing_;
  VoxElement e;
  e.kind = VoxElement::Text;
  e.id = after.nextId();
  e.rect = QRectF(at.x(), at.y(), 0, 0);
  e.text = text;
  after.elements << e;
  change(tr("Write text"), after);
  select({e.id});
  return e.id;
}

// Refuses a connector from an element to itself, to an unknown id or to another connector, the
// last two of which readVoxDrawing would reject in the stored file. Several connectors between the
// same two elements are allowed.
qint32 VoxEditor::addConnector(qint32 from, qint32 to, const QString& text) {
  if (!loaded_ || readOnly_ || from == to) return 0;
  const VoxElement* a = drawing_.find(from);
  const VoxElement* b = drawing_.find(to);
  if (!a || !b || a->isConnector() || b->isConnector()) return 0;
  VoxDrawing after = drawing_;
  VoxElement e;
  e.kind = VoxElement::Connector;
  e.id = after.nextId();
  e.from = from;
  e.to = to;
  e.text = text;
  after.elements << e;
  change(tr("Connect"), after);
  select({e.id});
  return e.id;
}

bool VoxEditor::setText(qint32 id, const QString& text) {
  if (!loaded_ || readOnly_ || !drawing_.find(id)) return false;
  VoxDrawing after = drawing_;
  VoxElement* e = after.find(id);
  // A free text emptied by the user is removed, along with its connectors; a shape or connector
  // merely loses its label.
  if (e->kind == VoxElement::Text && text.isEmpty()) after.remove({id});
  else e->text = text;
  change(tr("Change text"), after);
  return true;
}

// Unknown ids and connectors are skipped, as connectors follow their ends. An id listed twice
// moves twice.
bool VoxEditor::moveBy(const QList<qint32>& ids, const QPointF& offset) {
  if (!loaded_ || readOnly_) return false;
  VoxDrawing after = drawing_;
  for (qint32 id : ids)
    if (VoxElement* e = after.find(id); e && !e->isConnector()) e->rect.translate(offset);
  // Compared before change(), after which drawing_ equals the new drawing in any case.
  const bool moved = after != drawing_;
  change(tr("Move"), after);
  return moved;
}

void VoxEditor::deleteSelection() {
  VoxDrawing after = drawing_;
  after.remove(selectedIds());
  change(tr("Delete"), after);
}

// Unselected connectors are copied too when both their ends are, and a connector selected alone is
// not: readVoxDrawing would refuse it on pasting. Other programs get the labels as plain text, one
// per line.
void VoxEditor::copySelection() {
  const QList<qint32> ids = selectedIds();
  const QSet<qint32> chosen(ids.begin(), ids.end());
  VoxDrawing copy;
  QStringList texts;
  for (const VoxElement& e : drawing_.elements) {
    // A connector goes along only with both of its ends.
    const bool taken = e.isConnector() ? chosen.contains(e.from) && chosen.contains(e.to) : chosen.contains(e.id);
    if (!taken) continue;
    copy.elements << e;
    if (!e.text.isEmpty()) texts << e.text;
  }
  auto* mime = new QMimeData;
  mime->setData(QLatin1String(kClipboardFormat), writeVoxDrawing(copy));
  mime->setText(texts.join(QLatin1Char('\n')));
  // The next paste starts again one step from the original.
  pasteCount_ = 0;
  // The clipboard takes ownership of the data.
  QApplication::clipboard()->setMimeData(mime);
}

void VoxEditor::paste() {
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  VoxDrawing copied;
  QString error;
  if (!mime || !readVoxDrawing(mime->data(QLatin1String(kClipboardFormat)), &copied, &error)) {
    showError(tr("What the clipboard holds cannot be pasted.\n%1").arg(error));
    return;
  }
  // Fresh ids, and each paste a step further from the copied place.
  ++pasteCount_;
  VoxDrawing after = drawing_;
  QHash<qint32, qint32> ids;
  qint32 next = after.nextId();
  // All ids are mapped before the elements are copied, as a connector may come before its ends.
  // With 5 as the highest id here, copied 1, 2 and 4 become 6, 7 and 8, and a connector from 1 to
  // 2 then runs from 6 to 7.
  for (const VoxElement& e : copied.elements) ids.insert(e.id, next++);
  QList<qint32> pasted;
  for (VoxElement e : copied.elements) {
    e.id = ids.value(e.id);
    if (e.isConnector()) {
      e.from = ids.value(e.from);
      e.to = ids.value(e.to);
    } else {
      // The first paste lands 20 units right and down, the third 60. Connectors have no place of
      // their own to shift.
      e.rect.translate(kPasteOffset * pasteCount_, kPasteOffset * pasteCount_);
    }
    after.elements << e;
    pasted << e.id;
  }
  change(tr("Paste"), after);
  select(pasted);
}

void VoxEditor::drawFromTool(VoxElement::Kind kind) {
  if (kind != VoxElement::Text) {
    // The shape is drawn where the user drags next; choosing the chosen tool again puts it down.
    arm(armed_ == kind ? std::nullopt : std::optional(kind));
    return;
  }
  // Puts a chosen shape tool down before the prompt asks for the text.
  arm(std::nullopt);
  PromptRequest request;
  request.caption = title();
  request.prompt = tr("Text:");
  const PromptAnswer answer = PromptService::show(request);
  if (answer.confirmed && !answer.text.isEmpty()) addText(freePlace(), answer.text);
}

// Chooses a shape tool, or puts it down with nullopt, and drops a drag under way. Anything passed
// while the drawing cannot be edited counts as nullopt.
void VoxEditor::arm(std::optional<VoxElement::Kind> kind) {
  armed_ = loaded_ && !readOnly_ ? kind : std::nullopt;
  dragFrom_.reset();
  delete dragOutline_;
  dragOutline_ = nullptr;
  // The rubber band would otherwise start on the same drag that draws the shape.
  view_->setDragMode(armed_ ? QGraphicsView::NoDrag : QGraphicsView::RubberBandDrag);
  view_->viewport()->setCursor(armed_ ? Qt::CrossCursor : Qt::ArrowCursor);
  // Sets the buttons to the real state, as a click toggles them on its own. This does not trigger
  // the actions again.
  drawActions_.value(0)->setChecked(armed_ == VoxElement::Rectangle);
  drawActions_.value(1)->setChecked(armed_ == VoxElement::Ellipse);
}

void VoxEditor::beginShapeDrag(const QPointF& at) {
  if (!armed_) return;
  dragFrom_ = at;
  delete dragOutline_;
  // The outline gets no id and no entry in items_, so it never counts as an element.
  dragOutline_ = scene_->addRect(QRectF(at, at), QPen(Qt::DashLine));
}

void VoxEditor::followShapeDrag(const QPointF& at) {
  // Normalized, so that dragging up or to the left works too.
  if (dragFrom_ && dragOutline_) dragOutline_->setRect(QRectF(*dragFrom_, at).normalized());
}

void VoxEditor::endShapeDrag(const QPointF& at) {
  if (!armed_ || !dragFrom_) return;
  // Kind and rectangle are taken now, because arm() below clears both armed_ and dragFrom_.
  const VoxElement::Kind kind = *armed_;
  QRectF rect = QRectF(*dragFrom_, at).normalized();
  // A click, or a drag too small to see: the shape in its usual size from the pressed point.
  if (rect.width() < 4 || rect.height() < 4) rect = QRectF(*dragFrom_, kNewShapeSize);
  arm(std::nullopt);
  addShape(kind, rect, QString());
}

// Other than exactly two shapes or texts, nothing happens; selected connectors are not counted.
// The connector starts at the end that comes first in the drawing, not the one selected first.
void VoxEditor::connectSelection() {
  QList<qint32> ends;
  for (qint32 id : selectedIds())
    if (const VoxElement* e = drawing_.find(id); e && !e->isConnector()) ends << id;
  if (ends.size() == 2) addConnector(ends[0], ends[1]);
}

void VoxEditor::editTextAt(const QPointF& scenePos) {
  if (!loaded_ || readOnly_) return;
  const qint32 id = idOf(scene_->itemAt(scenePos, view_->transform()));
  const VoxElement* e = drawing_.find(id);
  if (!e) return;
  PromptRequest request;
  request.caption = title();
  request.prompt = tr("Text:");
  request.initial = e->text;
  const PromptAnswer answer = PromptService::show(request);
  // Passes the id, not the element found before the prompt, so setText looks it up again.
  if (answer.confirmed) setText(id, answer.text);
}

QPointF VoxEditor::freePlace() const {
  const QPointF origin = view_->mapToScene(QPoint(0, 0));
  // Steps 30 units down and right by the number of elements and starts over after eight, so that
  // new texts seldom cover each other. With 9 elements the step is 1: 70 units in from the view's
  // corner.
  const int step = int(drawing_.elements.size() % 8);
  return origin + QPointF(40 + 30 * step, 40 + 30 * step);
}

// Takes the places of the items over into the drawing. All items dragged together make one undo
// step; untouched ones still stand at their rect's corner and compare equal.
void VoxEditor::finishDrag() {
  if (!loaded_ || readOnly_) return;
  VoxDrawing after = drawing_;
  for (VoxElement& e : after.elements) {
    const QGraphicsItem* item = items_.value(e.id);
    if (item && !e.isConnector()) e.rect.moveTopLeft(item->pos());
  }
  change(tr("Move"), after);
}

// ---- showing -------------------------------------------------------------------------------------

QList<qint32> VoxEditor::selectedIds() const {
  QList<qint32> ids;
  // Goes through drawing_ rather than the scene, so the ids come in the drawing's order, which
  // connectSelection uses to tell the ends apart.
  for (const VoxElement& e : drawing_.elements)
    if (const QGraphicsItem* item = items_.value(e.id); item && item->isSelected()) ids << e.id;
  return ids;
}

void VoxEditor::select(const QList<qint32>& ids) {
  const QSet<qint32> chosen(ids.begin(), ids.end());
  // Keeps the scene's signal for each item quiet; the menus are told once, below.
  rebuilding_ = true;
  for (auto it = items_.cbegin(); it != items_.cend(); ++it) it.value()->setSelected(chosen.contains(it.key()));
  rebuilding_ = false;
  updateActions();
  emit UpdateMenus();
}

void VoxEditor::show(const VoxDrawing& drawing) {
  // Read before the items are gone. Ids that the new drawing lacks simply drop out of the
  // selection.
  const QList<qint32> selected = selectedIds();
  drawing_ = drawing;
  rebuild();
  select(selected);
}

void VoxEditor::rebuild() {
  rebuilding_ = true;
  // Emptied before the scene deletes the items, so that no lookup on the way finds a deleted one.
  items_.clear();
  dragOutline_ = nullptr;  // the scene deletes it with the rest
  dragFrom_.reset();
  scene_->clear();
  const QGraphicsItem::GraphicsItemFlags flags =
      QGraphicsItem::ItemIsSelectable | (readOnly_ ? QGraphicsItem::GraphicsItemFlags() : QGraphicsItem::ItemIsMovable);
  for (const VoxElement& e : drawing_.elements) {
    QGraphicsItem* item = nullptr;
    if (e.kind == VoxElement::Rectangle || e.kind == VoxElement::Ellipse) {
      // The shape starts at its own origin and its place is in pos(), the value finishDrag reads
      // back.
      const QRectF local(QPointF(), e.rect.size());
      QAbstractGraphicsShapeItem* shape = e.kind == VoxElement::Rectangle
                                              ? static_cast<QAbstractGraphicsShapeItem*>(new QGraphicsRectItem(local))
                                              : new QGraphicsEllipseItem(local);
      shape->setBrush(QColor(0xDA, 0xE8, 0xFC));
      shape->setPen(QPen(QColor(0x33, 0x55, 0x88), 1.5));
      if (!e.text.isEmpty()) label(e.text, shape, local.center());
      item = shape;
      item->setPos(e.rect.topLeft());
      // Connectors lie at 0, shapes at 1 and texts at 2, so a line drawn to a shape's centre is
      // hidden inside it.
      item->setZValue(1);
    } else if (e.kind == VoxElement::Text) {
      item = new QGraphicsSimpleTextItem(e.text);
      item->setPos(e.rect.topLeft());
      item->setZValue(2);
    }
    // Connectors are left for the second loop.
    if (!item) continue;
    item->setFlags(flags);
    item->setData(kIdKey, e.id);
    scene_->addItem(item);
    items_.insert(e.id, item);
  }
  for (const VoxElement& e : drawing_.elements) {
    if (!e.isConnector()) continue;
    auto* line = new QGraphicsLineItem;
    line->setPen(QPen(QColor(0x33, 0x33, 0x33), 1.5));
    // Selectable but never movable, since the ends decide where the line runs.
    line->setFlags(QGraphicsItem::ItemIsSelectable);
    line->setData(kIdKey, e.id);
    line->setZValue(0);
    scene_->addItem(line);
    items_.insert(e.id, line);
  }
  rebuilding_ = false;
  // The lines were made without a length; this gives them their ends and labels.
  followDrag();
}

void VoxEditor::followDrag() {
  for (const VoxElement& e : drawing_.elements) {
    if (!e.isConnector()) continue;
    auto* line = static_cast<QGraphicsLineItem*>(items_.value(e.id));
    const QGraphicsItem* a = items_.value(e.from);
    const QGraphicsItem* b = items_.value(e.to);
    if (!line || !a || !b) continue;
    // A 140 by 70 shape at 40,40 and a 120 by 70 one at 260,40 give a line from 110,75 to 320,75,
    // with its label centred at 215,75.
    const QLineF to(centreOf(a), centreOf(b));
    // Also ends the cycle: setting a line makes the scene report a change, which calls this method
    // again.
    if (line->line() == to) continue;
    line->setLine(to);
    // The label is made anew at the middle of the moved line.
    const QList<QGraphicsItem*> children = line->childItems();
    qDeleteAll(children);
    if (!e.text.isEmpty()) label(e.text, line, to.center());
  }
}

void VoxEditor::updateActions() {
  const bool editable = loaded_ && !readOnly_;
  for (QAction* a : drawActions_) a->setEnabled(editable);
  // A tool chosen earlier must not go on drawing in a drawing that can no longer be edited.
  if (!editable && armed_) arm(std::nullopt);
  qsizetype ends = 0;
  for (qint32 id : selectedIds())
    if (const VoxElement* e = drawing_.find(id); e && !e->isConnector()) ++ends;
  // The same count that connectSelection asks for, so the button is enabled just when it would do
  // something.
  connectAction_->setEnabled(editable && ends == 2);
}

}  // namespace qx::ui

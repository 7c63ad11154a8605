#pragma once
// The external diagram editor (Vantorin.VoxEditorsActiveXCtrl.1v3): a free-form drawing of
// rectangles, ellipses, texts and connectors on a graphics view, hosted by the external
// diagram windows and driven by name: OpenQXDiagramEx loads a diagram's drawing, the edit tools
// ask IsDirty and IsNamedCommandEnabled and run ExecuteNamedCommand and SaveQXDiagram, the
// window asks QueryCloseQXDiagram before it closes; UpdateMenus tells the host that those
// answers may have changed.
//
// The drawing (VoxDrawing.h) is read and stored through a VoxDrawingStore that the engine's
// control library installs (setVoxDrawingStoreFactory). A drawing that cannot be read is
// reported and the editor stays read-only, so that the stored file is never overwritten by an
// empty or partial drawing. An editable open locks the diagram until the editor goes or opens
// another one; a diagram that another session holds opens read-only, with a notice. Every change is one undo step; the editor is dirty while the undo
// stack is away from the last save.
#include "platform/ui/VoxDrawing.h"

#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QHash>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QGraphicsItem;
class QGraphicsScene;
class QToolBar;
class QUndoStack;

namespace qx::ui {

// Where the editor reads and stores drawings. Each call answers false with the reason for the
// user in error.
class VoxDrawingStore {
 public:
  virtual ~VoxDrawingStore() = default;
  // The stored drawing of the diagram (empty data when it has none yet) and its name.
  virtual bool read(qint32 ddId, QByteArray* data, QString* name, QString* error) = 0;
  virtual bool write(qint32 ddId, const QByteArray& data, QString* error) = 0;
  // Reserves the diagram for this editor while it edits (false with the reason when another
  // session holds it); unlock gives back what lock took.
  virtual bool lock(qint32 ddId, QString* error) {
    Q_UNUSED(ddId);
    Q_UNUSED(error);
    return true;
  }
  virtual void unlock(qint32 ddId) { Q_UNUSED(ddId); }
};
using VoxDrawingStoreFactory = std::function<std::unique_ptr<VoxDrawingStore>()>;
// Installs the factory (null: none); returns the one installed before.
VoxDrawingStoreFactory setVoxDrawingStoreFactory(VoxDrawingStoreFactory factory);

class VoxEditor;

// The view: hands finished drags, double clicks and the Delete key to the editor.
class VoxView : public QGraphicsView {
  Q_OBJECT

 public:
  VoxView(QGraphicsScene* scene, VoxEditor* editor);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  VoxEditor* editor_;
};

class VoxEditor : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString ProgID READ progId)
  Q_PROPERTY(bool IsDirty READ isDirty)

 public:
  explicit VoxEditor(QWidget* parent = nullptr);
  ~VoxEditor() override;

  // Loads the drawing of the diagram; False (with the reason shown to the user) when it
  // cannot be read. readOnly refuses every change; it comes back true when the drawing could
  // not be locked for editing and opened read-only.
  Q_INVOKABLE bool OpenQXDiagramEx(const QVariant& encyclopedia, QVariant& ddId, QVariant& readOnly);
  // True when the window may close: nothing unsaved, or the user saved or dropped the changes.
  Q_INVOKABLE bool QueryCloseQXDiagram(const QString& ddIdText);
  Q_INVOKABLE bool IsNamedCommandEnabled(const QString& name) const;
  // "Cut", "Copy", "Paste", "Delete", "SelectAll", "Undo", "Redo"; another name raises error 5.
  Q_INVOKABLE void ExecuteNamedCommand(const QString& name);
  // Stores the drawing; False (with the reason shown) when it could not be stored.
  Q_INVOKABLE bool SaveQXDiagram();

  QString progId() const;
  bool isDirty() const;
  bool isReadOnly() const { return readOnly_; }
  qint32 diagramId() const { return ddId_; }
  const VoxDrawing& drawing() const { return drawing_; }

  // Drawing, as the tools do it (each one undo step; ignored while read-only). The new
  // element's id, 0 when nothing was drawn.
  qint32 addShape(VoxElement::Kind kind, const QRectF& rect, const QString& label);
  qint32 addText(const QPointF& at, const QString& text);
  qint32 addConnector(qint32 from, qint32 to, const QString& label = QString());
  bool setText(qint32 id, const QString& text);
  bool moveBy(const QList<qint32>& ids, const QPointF& offset);

  QList<qint32> selectedIds() const;
  void select(const QList<qint32>& ids);
  QGraphicsScene* scene() const { return scene_; }
  VoxView* view() const { return view_; }
  QToolBar* toolBar() const { return tools_; }
  // The scene item that shows an element (null when none).
  QGraphicsItem* itemOf(qint32 id) const { return items_.value(id); }

  // The shape the Rectangle or Ellipse tool draws at the user's next drag in the view (none
  // while no such tool is chosen).
  std::optional<VoxElement::Kind> armedShape() const { return armed_; }

  // Called by the view.
  // A drag with a shape tool chosen: started, followed and ended at these scene points. The
  // end draws the shape over the dragged rectangle (a click without a drag: the shape's usual
  // size from that point) and puts the tool down.
  void beginShapeDrag(const QPointF& at);
  void followShapeDrag(const QPointF& at);
  void endShapeDrag(const QPointF& at);
  void finishDrag();
  void editTextAt(const QPointF& scenePos);
  // Keeps the connectors on their ends while shapes are dragged.
  void followDrag();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  // The answers of IsDirty and IsNamedCommandEnabled may have changed.
  void UpdateMenus();

 private:
  // Replaces the drawing as one undo step named by text.
  void change(const QString& text, const VoxDrawing& after);
  // Shows the drawing (after a load, an undo or a redo), keeping the selection.
  void show(const VoxDrawing& drawing);
  void rebuild();
  QPointF freePlace() const;
  void showError(const QString& text);
  void copySelection();
  void paste();
  void deleteSelection();
  void drawFromTool(VoxElement::Kind kind);
  // Chooses (or, with none, puts down) the shape tool of the next drag.
  void arm(std::optional<VoxElement::Kind> kind);
  void connectSelection();
  void updateActions();
  QString title() const;
  // Gives back the lock this editor took on its diagram, if any.
  void releaseLock();

  friend class VoxSnapshot;

  QGraphicsScene* scene_ = nullptr;
  VoxView* view_ = nullptr;
  QToolBar* tools_ = nullptr;
  QAction* connectAction_ = nullptr;
  QList<QAction*> drawActions_;
  std::optional<VoxElement::Kind> armed_;
  std::optional<QPointF> dragFrom_;
  QGraphicsRectItem* dragOutline_ = nullptr;
  QUndoStack* undo_ = nullptr;
  VoxDrawing drawing_;
  QHash<qint32, QGraphicsItem*> items_;
  qint32 ddId_ = 0;
  QString name_;
  bool readOnly_ = true;
  bool loaded_ = false;
  bool locked_ = false;
  bool rebuilding_ = false;
  int pasteCount_ = 0;
};

}  // namespace qx::ui

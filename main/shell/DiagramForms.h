#pragma once
// The two kinds of diagram window the engine asks for (DiagramWindowCallbacks.h): FQXDgmWnd,
// an MDI child of the main window, and FQXDgmWnd2, a floating window owned by the main window
// whose position is kept in the setting "Wizard" / "ExtDgmWnd" ("left,top,width,height,state").
// Each holds the diagram control QXDgmCtl1, whose window handle the engine opens the diagram
// under. Both delete themselves when closed.
#include <QWidget>

namespace qx::engine {
class DiagramView;
}

namespace qx::main {

class FQXDgmWnd : public QWidget {
  Q_OBJECT
  Q_PROPERTY(qint32 tbType MEMBER tbType)
  Q_PROPERTY(qint32 tbIndex MEMBER tbIndex)

 public:
  explicit FQXDgmWnd(QWidget* parent = nullptr);

  qx::engine::DiagramView* QXDgmCtl1() const { return m_control; }
  qint32 tbType = 0;   // the diagram type the engine gave
  qint32 tbIndex = 0;  // the window's number among those made since the start

 private:
  qx::engine::DiagramView* m_control;
};

class FQXDgmWnd2 : public QWidget {
  Q_OBJECT
  Q_PROPERTY(qint32 tbType MEMBER tbType)
  Q_PROPERTY(qint32 tbIndex MEMBER tbIndex)
  Q_PROPERTY(bool bSaveWindowPos MEMBER bSaveWindowPos)

 public:
  // owner: the main window (the window stays a top-level window above it).
  explicit FQXDgmWnd2(QWidget* owner = nullptr);
  ~FQXDgmWnd2() override;

  qx::engine::DiagramView* QXDgmCtl1() const { return m_control; }
  qint32 tbType = 0;
  qint32 tbIndex = 0;
  // While true, moves and resizes are written to the setting.
  bool bSaveWindowPos = false;

  // Moves the window to the saved position; False when there is none. Saving is off meanwhile.
  Q_INVOKABLE bool bRestoreSavedPosition();
  // A move of the window (screen coordinates of its corner): saved while bSaveWindowPos is set.
  Q_INVOKABLE void HandlePotentialFormMovement_Move(qint32 x, qint32 y);
  // Writes the window rectangle and state, while bSaveWindowPos is set.
  void SaveWindowPos();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  qx::engine::DiagramView* m_control;
};

// The value of "Wizard" / "ExtDgmWnd"; empty when absent.
QString SavedDiagramWindowPosition();

}  // namespace qx::main

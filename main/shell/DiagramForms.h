#pragma once
// The two kinds of diagram window the engine asks for (DiagramWindowCallbacks.h): FQXDgmWnd,
// an MDI child of the main window, and FQXDgmWnd2, a floating tool window owned by the main
// window whose position is kept in the setting "Wizard" / "ExtDgmWnd"
// ("left,top,width,height,state", screen pixels). Each holds the diagram control QXDgmCtl1,
// whose window handle the engine opens the diagram under, and keeps it filling its inner area.
//
// A window counts itself into the main window's NumberOfVisibleDiagrams when it is made and
// out when it closes. Before it closes it asks the engine (QueryDiagramWindowClose with the
// control's handle and the window's user data, -1 for none): a refusal keeps it open and counted
// and sets gCloseRefused; otherwise the main window's active diagram form is cleared, and when
// it was the last diagram window the dock layout is recalculated and the preview and detail
// panes are cleared. Loading, closing and every handled resize mark the menus dirty. The
// control's first drawing after an open ends a timed open (ReportTiming with string 133 while
// gOpenTiming is set, else 132). Both delete themselves when closed.
//
// The floating window also keeps its position: moves and restores to normal are saved, a
// maximise rewrites only the state field, the engine library hears when it is maximised and
// back to normal (RegisterDiagramMaximized) and after each handled move or resize
// (SaveUndoStateInINIFile); a maximised tool window is kept within the screen's bounds.
#include "main/infrastructure/DiagramWindowSelection.h"
#include "platform/com/Collection.h"

#include <QWidget>

namespace qx::engine {
class DiagramView;
}

namespace qx::main {

class FQXDgmWnd : public QWidget, public DiagramWindowSelection {
  Q_OBJECT
  Q_PROPERTY(qint32 tbType MEMBER tbType)
  Q_PROPERTY(qint32 tbIndex MEMBER tbIndex)
  Q_PROPERTY(qint16 LastWindowState MEMBER LastWindowState)
  Q_PROPERTY(QVariant colSelectedSyms READ selectedSymbols)

 public:
  explicit FQXDgmWnd(QWidget* parent = nullptr);
  ~FQXDgmWnd() override;

  qx::engine::DiagramView* QXDgmCtl1() const { return m_control; }
  qint32 tbType = 0;   // the diagram type the engine gave
  qint32 tbIndex = 0;  // the window's number among those made since the start
  qint16 LastWindowState = 0;  // the window state at the last handled resize
  // The diagram's selected symbols (kept by the command handlers); released at the close.
  qx::com::Ptr<qx::com::Collection> colSelectedSyms;
  QVariant selectedSymbols() const override;

  Q_INVOKABLE void FQXDgmWnd_ConfigureForLocalisation() {}
  Q_INVOKABLE void Form_Activate();
  void Form_Resize();
  // The close question and, unless refused, the close; true when refused.
  bool Form_Unload();
  // 0 normal, 1 minimised, 2 maximised (of its MDI frame).
  qint16 WindowState() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  qx::engine::DiagramView* m_control;
  bool m_unloaded = false;
};

class FQXDgmWnd2 : public QWidget, public DiagramWindowSelection {
  Q_OBJECT
  Q_PROPERTY(qint32 tbType MEMBER tbType)
  Q_PROPERTY(qint32 tbIndex MEMBER tbIndex)
  Q_PROPERTY(qint16 LastWindowState MEMBER LastWindowState)
  Q_PROPERTY(bool bSaveWindowPos MEMBER bSaveWindowPos)
  Q_PROPERTY(QVariant colSelectedSyms READ selectedSymbols)

 public:
  // owner: the main window (the window stays a top-level window above it).
  explicit FQXDgmWnd2(QWidget* owner = nullptr);
  ~FQXDgmWnd2() override;

  qx::engine::DiagramView* QXDgmCtl1() const { return m_control; }
  qint32 tbType = 0;
  qint32 tbIndex = 0;
  qint16 LastWindowState = 0;
  // While true, moves and restores are written to the setting.
  bool bSaveWindowPos = false;
  qx::com::Ptr<qx::com::Collection> colSelectedSyms;
  QVariant selectedSymbols() const override;

  Q_INVOKABLE void FQXDgmWnd2_ConfigureForLocalisation() {}
  // Applies the saved position; True when a saved value was applied in full (five fields).
  // Without one the current corner is recorded and False returned.
  Q_INVOKABLE bool bRestoreSavedPosition();
  // Writes the window rectangle and state, while bSaveWindowPos is set.
  Q_INVOKABLE void SaveWindowPos();
  // Records the top-left corner (in the normal state only).
  Q_INVOKABLE void HandlePotentialFormMovement_RecordTL();
  // A move of the window: in the normal state, a corner that changed is saved.
  Q_INVOKABLE void HandlePotentialFormMovement_Move(qint32 x, qint32 y);
  Q_INVOKABLE void Form_Activate();
  void Form_Resize();
  bool Form_Unload();
  qint16 WindowState() const;
  void setWindowStateNumber(qint16 state);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  qx::engine::DiagramView* m_control;
  bool m_positionKnown = false;
  QPoint m_recordedCorner;
  bool m_toolWindowChecked = false;
  bool m_isToolWindow = false;
  qx::com::Ptr<qx::com::Object> m_placement;  // the dialog component, made at the first maximise
  bool m_unloaded = false;
};

// The value of "Wizard" / "ExtDgmWnd"; empty when absent.
QString SavedDiagramWindowPosition();

// The extended window style the creator gives a floating diagram window (application window,
// tool window, window edge), kept in the window's property "qxExtendedStyle".
inline constexpr qint32 kFloatingDiagramExStyle = 0x40180;
inline constexpr qint32 kToolWindowExStyle = 0x80;

// The diagram control of a diagram window (FQXDgmWnd or FQXDgmWnd2); null for any other window.
qx::engine::DiagramView* DiagramControlOf(QWidget* form);

}  // namespace qx::main

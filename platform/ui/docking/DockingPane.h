#pragma once
// One pane of a docking control: a place in the main window's docking layout that hosts
// one window (by handle from the window-handle registry), with a title, an icon, the
// program's id and tag, and its states (closed, auto-hidden, floating, selected tab).
// A pane that hosts no window (handle 0) still keeps its place: the program parks a pane
// this way and docks a window into it later. Panes are made and destroyed by their
// DockingControl; a pane whose control destroyed it keeps its values and ignores operations.
//
// Property writes change a state quietly; the operations Hide, Close and Select act as the
// user would and raise the control's Action event (see DockingControl.h).
#include "platform/com/Object.h"

#include <QPointer>
#include <QString>

#include <QWidget>

namespace qx::ui {

class DockingControl;
class DockNode;

// Width and height limits in pixels (0 = no limit).
class DockingPaneSize : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(int Width READ Width WRITE setWidth)
  Q_PROPERTY(int Height READ Height WRITE setHeight)

 public:
  explicit DockingPaneSize(DockingControl* control = nullptr);

  Q_INVOKABLE void SetSize(int Width, int Height);
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  void setWidth(int width);
  void setHeight(int height);

 private:
  QPointer<DockingControl> m_control;
  int m_width = 0;
  int m_height = 0;
};

class DockingPane : public qx::com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Handle")
  Q_PROPERTY(int Handle READ Handle WRITE setHandle)
  Q_PROPERTY(QString Title READ Title WRITE setTitle)
  Q_PROPERTY(int Id READ Id WRITE setId)
  Q_PROPERTY(int IconId READ IconId WRITE setIconId)
  Q_PROPERTY(bool AutoHidden READ AutoHidden WRITE setAutoHidden)
  Q_PROPERTY(bool Closed READ Closed WRITE setClosed)
  Q_PROPERTY(bool Selected READ Selected)
  Q_PROPERTY(int Options READ Options WRITE setOptions)
  Q_PROPERTY(bool Floating READ Floating)
  Q_PROPERTY(int Tag READ Tag WRITE setTag)
  Q_PROPERTY(qx::com::ObjectRef MaxTrackSize READ MaxTrackSize)

 public:
  // Option flags: what the user may do with the pane in the view.
  enum OptionFlag { NoCloseButton = 1, NoAutoHide = 2, NoFloat = 4, NoCaption = 8 };

  ~DockingPane() override;

  // The hosted window's handle; 0 when the pane is empty (also once that window is gone).
  int Handle() const;
  // Hosts the window of the handle (raises 5 for a handle that names no window); 0 parks.
  void setHandle(int handle);
  // Parks the pane (0) or hosts a window, as setting Handle does.
  Q_INVOKABLE void Park(int Handle);

  QString Title() const { return m_title; }
  void setTitle(const QString& title);
  int Id() const { return m_id; }
  void setId(int id) { m_id = id; }
  int IconId() const { return m_iconId; }
  void setIconId(int iconId);
  int Tag() const { return m_tag; }
  void setTag(int tag) { m_tag = tag; }
  int Options() const { return m_options; }
  void setOptions(int options);

  bool Closed() const { return m_closed; }
  // Opens or closes the pane quietly (no Action event, no question).
  void setClosed(bool closed);
  bool AutoHidden() const { return m_autoHidden; }
  // Pins the pane to its side bar or docks it back quietly; a floating pane stays as it is.
  void setAutoHidden(bool autoHidden);
  // The open pane that is the shown tab of its group.
  bool Selected() const;
  // The pane sits in a floating frame.
  bool Floating() const;
  qx::com::ObjectRef MaxTrackSize() const { return qx::com::ObjectRef(m_maxTrackSize.get()); }

  // Sets the preferred size of the pane's tab group, in pixels (a side of 0 keeps its value);
  // a docked group takes it in the view at once. Nothing for a pane no longer in the layout.
  void setSize(int width, int height);
  // The preferred size of the pane's tab group in pixels (empty once destroyed).
  QSize size() const;

  // Auto-hides the pane into the side bar of its edge, as the user's pin button does.
  Q_INVOKABLE void Hide();
  // Asks (Action 2, which may cancel) and closes the pane (Action 3), as its close button does.
  Q_INVOKABLE void Close();
  // Makes the pane the shown tab of its group and the active pane (Action 14).
  Q_INVOKABLE void Select();

  // C++ side.
  DockingControl* control() const { return m_control.data(); }
  QWidget* window() const { return m_window.data(); }
  DockNode* group() const { return m_group; }
  const DockingPaneSize* maxTrackSize() const { return m_maxTrackSize.get(); }

 private:
  friend class DockingControl;
  explicit DockingPane(DockingControl* control, int id);
  void changed() const;

  QPointer<DockingControl> m_control;
  DockNode* m_group = nullptr;  // the tab group holding the pane; null once destroyed
  int m_id = 0;
  int m_handle = 0;
  QPointer<QWidget> m_window;
  QString m_title;
  int m_iconId = 0;
  int m_tag = 0;
  int m_options = 0;
  bool m_closed = false;
  bool m_autoHidden = false;
  bool m_windowAsked = false;  // the attach request was raised since the pane was last shown
  qx::com::Ptr<DockingPaneSize> m_maxTrackSize;
};

}  // namespace qx::ui

#pragma once
// The heat-map manager's host (frmHMHost): the form docked in the main window's heat-map pane.
// A docking control of its own holds the manager form on top (pane 1: no close button, no
// auto-hide, no float, no caption) and the activity pane below (pane 2: no close button, no
// float), 3000 twips high while docked; pinned to its side bar the manager takes all the height.
#include "main/commandbars/PaneForm.h"

#include <QPointer>
#include <QWidget>

#include "platform/ui/docking/DockingControl.h"
#include "platform/ui/docking/DockingPane.h"

class QMainWindow;

namespace qx::main::heatmaps {

class frmHMHost : public QWidget, public ChildFramesHost {
  Q_OBJECT

 public:
  explicit frmHMHost(QWidget* parent = nullptr);
  ~frmHMHost() override;

  // Lays the two panes out over the main window's inner height.
  Q_INVOKABLE void ResizeChildFrames() override;

  qx::ui::DockingControl* DockingPane1() const { return m_dock; }
  qx::ui::DockingPane* managerPane() const { return m_objManagerPane; }
  qx::ui::DockingPane* activityPane() const { return m_objActivityPane; }
  bool activityDocked() const { return m_bActivityDocked; }
  // The height in twips the panes are laid out over (the main window's inner height).
  static double innerHeightTwips();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreatePanes();
  void onAction(int action);
  void setManagerHeight(double twips);

  QMainWindow* m_inner = nullptr;
  QPointer<qx::ui::DockingControl> m_dock;
  QPointer<qx::ui::DockingPane> m_objManagerPane;
  QPointer<qx::ui::DockingPane> m_objActivityPane;
  bool m_bActivityDocked = false;
  // The forms this host made: it deletes these, not whatever forms the manager's state names
  // (a host let go late must not take the forms of the host that replaced it).
  QPointer<QWidget> m_managerForm;
  QPointer<QWidget> m_activityForm;
};

}  // namespace qx::main::heatmaps

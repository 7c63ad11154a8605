#pragma once
// Forms hosted in docking panes: the browsers, the properties, preview and output panes, the
// heat-map host and the user controls. A pane form is a QWidget that its opener makes and hands
// to QXDockSystem::Dock; the opener owns it. What the docking system uses of a form:
//   - its window handle (qx::ui::handleOf), under which the pane hosts it and finds it again;
//   - its caption (windowTitle), which becomes the pane's title when it is docked (the form's
//     own caption is then cleared), and its size in pixels, the size of a new pane;
//   - QueryUnload, called by name before its pane closes:
//       Q_INVOKABLE void QueryUnload(QVariant& Cancel, QVariant& UnloadMode);
//     a form that sets Cancel to a non-zero value keeps its pane open; a form without the
//     member lets it close;
//   - unloading: when its pane is destroyed or parked the form is closed (QWidget::close).
//     Its closeEvent is its unload handler; a form made with Qt::WA_DeleteOnClose goes away;
//   - members that some pane forms publish: SetFocusToBrowserTree (views explorer, when its
//     pane becomes active) and the classic explorer's browser control ctlBrowse, through the
//     pane interfaces (infrastructure/PaneInterfaces.h), the browser control's CheckMenu (when
//     the properties pane closes), and ResizeChildFrames (heat-map host, after the main window
//     resized) through ChildFramesHost below.
#include <QString>

class QWidget;

namespace qx::main {

// A pane form whose child frames follow the main window's size (the heat-map host), reached
// through paneOf<ChildFramesHost>(form) (infrastructure/PaneInterfaces.h).
class ChildFramesHost {
 public:
  virtual ~ChildFramesHost() = default;
  virtual void ResizeChildFrames() = 0;
};

// The key of a form in the keyed collections of windows: its decimal window handle followed
// by "hWnd" ("1234hWnd"); "0hWnd" for no form.
QString WindowKey(QWidget* form);
QString WindowKey(qint32 hWnd);

// Calls the form's QueryUnload by name with Cancel 0 and the unload mode; true when the form
// set Cancel. Errors (a form without the member) count as no refusal.
bool FormRefusesUnload(QWidget* form, qint32 unloadMode);

// Unloads the form (closes it). Nothing for no form.
void UnloadForm(QWidget* form);

}  // namespace qx::main

#pragma once
// The engine's two window callbacks, registered with the services engine at start-up (and
// reached through QXUI.CreateDiagramWindow / ActivateDiagramWindow): a new diagram window, and
// a window to bring forward. Window handles are those of the platform/ui registry.
#include <QList>
#include <QtGlobal>

class QWidget;

namespace qx::main {

inline constexpr qint32 kFloatingDiagramWindow = 2;  // flag value: the floating kind

// Makes a diagram window: an FQXDgmWnd in the main window's MDI area, or with the flag value 2
// an FQXDgmWnd2 owned by the main window, placed on the rectangle of the first MDI diagram (or
// generic MDI) window, or of a short-lived empty MDI child, unless a position is saved. Shows
// it (a failure is reported with message 30 and the call goes on), answers the handle of its
// diagram control in *hwnd, sets tbType and numbers it (tbIndex = gDiagramWindowCount after
// counting it). Always 0.
qint32 OpenDiagramWindowCallback(qint32* hwnd, qint32 diagramType, qint32 flags);
// The loaded form with that window handle (or whose diagram control has it: the engine knows
// its windows by the handles the callback above answered): focused when enabled (then the pending tool updates
// and pending events run), made the main window's active diagram form either way. Always 0.
qint32 FindWindowCallback(qint32 hwnd);

// A floating diagram window reports its moves (HandlePotentialFormMovement_Move) once its
// position has changed; the form calls these when it loads and unloads.
void SubclassDiagramWindow(QWidget* form);
void UnsubclassDiagramWindow(QWidget* form);

// The program's loaded forms, in order: the main window, its MDI children, the other
// top-level windows, then the forms docked in the main window's panes.
QList<QWidget*> LoadedForms();
// True for an FQXDgmWnd or FQXDgmWnd2 (by window class).
bool IsDiagramForm(const QWidget* form);
bool IsFloatingDiagramForm(const QWidget* form);
// The handle of a diagram form's control QXDgmCtl1; 0 for other windows.
qint32 DiagramControlHandle(QWidget* form);

}  // namespace qx::main

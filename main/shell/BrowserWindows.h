#pragma once
// Small operations on the main program's windows for the automation classes, the browser
// panes and the command dispatcher: bring a generic window forward by its title, find and focus
// the window of an external diagram (tag "VOX<id>"), refresh or configure every views
// explorer, rebuild the main window's caption, and ask whether the open encyclopedia has
// workspaces.
#include <QString>
#include <QtGlobal>

class QWidget;

namespace qx::main {

// The first generic window (FGeneric, FGenericMDI) whose caption or Title equals the title
// (case-sensitive): its pane shown when it is docked, else the window shown and focused. False
// when none is found or on an error.
bool ShowBrowserCollection(const QString& title);
// The first loaded form whose Tag is "VOX" followed by the decimal id; null when none.
QWidget* FindExternalDiagramWindow(qint32 diagramId);
// That window focused and redrawn; False when there is none.
bool FocusExternalDiagramWindow(qint32 diagramId);
// The main window's caption from string 586: product title, the engine's encyclopedia text
// (with ": " and the global-configuration title when that context is active), the title.
// Nothing without a main window; errors pass to the caller.
void UpdateMainCaption();
// RefreshViewBrowser on every views explorer; the first error ends the walk.
void RefreshViewBrowsers();
// Selector 1: the views explorers' ReadOnlyMode becomes the value. Errors are skipped.
void UpdateBrowserForms(qint32 selector, bool value);
// The open encyclopedia's IsEncyWorkspaceEnabled; False without one. Errors pass on.
bool IsWorkspaceEnabled();

}  // namespace qx::main

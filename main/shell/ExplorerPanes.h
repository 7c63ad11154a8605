#pragma once
// The special panes of the main window: the classic explorer, up to 20 views explorers, the
// properties, referenced-by and preview panes and the picture browser. They are opened,
// selected and closed here through the main window's docking system (QXDockSystem), which finds
// them again by pane type each time; no pane is held here. The forms come from
// PaneNeighbours.h.
//
// An open asked for while the main window is minimised sets gClassicExplorerOpenPending /
// gViewsExplorerOpenPending; one refused with error 401 while user-interface updates are held
// back sets gClassicExplorerRetry / gViewsExplorerRetry (and further opens are refused while
// set). The main window's periodic tick clears those flags and opens the pane again.
#include <QtGlobal>

class QWidget;

namespace qx::main {

// The most views explorers open at a time.
inline constexpr qint32 kMaxViewsExplorers = 20;

// The views explorer then the classic explorer (the encyclopedia open's panes); clears
// gOpeningEncyclopedia. An error is shown (messages 31/32) and leaves the flag as it was.
void ShowBrowserPanes();
// force: open even when gShowClassicExplorer is clear (gEnableClassicExplorer must be set).
void OpenClassicExplorer(bool force);
// paneId 0: the first closed views-explorer pane, or a new one.
void OpenViewsExplorer(qint32 paneId);
void SelectViewsExplorer(QWidget* form);
void SelectClassicExplorer();
void OpenPropertiesPane();
void SelectPropertiesPane();
void OpenReferencedByPane();
void OpenPreviewPane();
void OpenPictureBrowser();
void CloseClassicExplorer();
void CloseViewsExplorers();
void CloseExplorers();
void ClosePropertiesPane();
void CloseReferencedByPane();

}  // namespace qx::main

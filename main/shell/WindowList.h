#pragma once
// Window > Open Windows: one entry per child window of the main window's MDI area, in the order
// they were opened, the active one checked; choosing an entry brings its window to the front.
#include <QString>

class QMdiArea;

namespace qx::main {

class QXToolbar;
class QXToolbarBand;

inline constexpr char kWindowMenuBand[] = "id_Window";
inline constexpr char kWindowListBand[] = "id_WindowList";

// Refills the band (the Open Windows popup) as the Window menu opens: the entries of the windows shown before
// go, one comes for each window open now.
void FillWindowList(QXToolbar* toolbar, QXToolbarBand* band, QMdiArea* area);
// For an entry of the list: brings its window to the front (when it is still open) and answers
// True; False for any other tool.
bool ActivateListedWindow(const QString& toolName);

}  // namespace qx::main

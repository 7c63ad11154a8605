#pragma once
// Centring of the library's dialogs: a one-shot watcher put on a dialog just before it is shown.
// When the dialog first shows it is moved so that its centre lies on the centre of its owner
// window or of the primary screen, and the watcher removes itself.
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace qx::utils {

// The top-left corner that centres a window of the given size on the area: left + width / 2 -
// windowWidth / 2 (and the same down), the halves taken exactly and the sum rounded to the
// nearest integer, halves to even.
QPoint centredTopLeft(const QRect& area, const QSize& window);

// Installs the watcher. overOwner: centre over the owner's window; without an owner window, or
// with overOwner false, centre on the primary screen.
void installCentringHook(QWidget* dialog, QWidget* owner, bool overOwner);

}  // namespace qx::utils

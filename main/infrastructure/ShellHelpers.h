#pragma once
// Helpers the windows of the main program share: the screen's colour depth, the top-level
// window of a child window, pictures made from metafile handles and from the program's picture
// resources, refreshing every open browser, counting tool use for the usage report, and
// opening mail drafts, documents and web addresses with the desktop's handler.
//
// Picture resources are files of the registered program folder, data/resources/<name>.bmp
// (bitmaps) and data/resources/<name>.ico (icons), the name in lower case. They come in two
// sets: under the plain number ("1000", the "ORG" set) and under the set's name and the number
// ("blu1000", the "BLU" set); the icon set in use is gIconBase (setting "IconBase").
//
// Opening goes through the desktop's handler with the target as one argument (never a shell
// command line). Only local documents and folders, and http, https and mailto addresses, are
// opened; an address with a port must give it as a number.
#include "platform/com/Object.h"
#include "platform/win/WinTypes.h"

#include <QString>

namespace qx::main {

// Bits per pixel of the primary screen; 0 when there is none.
qint32 GetScreenColourDepth();
// Tests: the depth GetScreenColourDepth answers instead of the screen's (0: the screen's).
void setScreenColourDepthOverride(qint32 bitsPerPixel);

// The top-level window that holds the window: the window itself when it is top-level, 0 for 0.
// A handle that names no window is given back as it is.
qx::win::HWND GetTopLevelWindow(qx::win::HWND window);

// A picture that takes over the metafile (a drawing handle of the gfx layer): the handle is
// released when the picture is made. With `plainMetafile` the picture's size is the given
// extents (in HIMETRIC, hundredths of a millimetre); otherwise the drawing's own bounds.
// Nothing for handle 0 or when no picture can be made (the handle is then left alone).
qx::com::ObjectRef CreatePictureFromHandle(quint32 metafile, qint32 width, qint32 height, bool plainMetafile);

// The picture resource `number` of kind 0 (bitmap) or 1 (icon) from the icon set in use: the
// set's own picture first, then the plain number; with the set "ORG" only the plain number.
// Nothing when neither exists; failures are ignored.
qx::com::ObjectRef LoadIconSetPicture(qint32 number, qint32 kind);

// Refreshes every loaded browser: FBrowse windows (RefreshAllTabs), FViewBrowser windows
// (RefreshViewBrowser) and FGeneric / FGenericMDI windows whose hosted control (ctlUser) is a
// QXBrowser (Refresh). Members are called by name; their errors reach the caller.
void RefreshAllBrowsers();

// Adds one to the usage counter `key` (section "ToolUsage" of the per-user application
// settings of string 55898), unless the usage programme is switched off. Failures are ignored,
// so a counter that holds no number stays as it is.
void CountToolUsage(const QString& key);

// Opens a mail draft: "mailto:" (unless the address starts with it, any case), the address,
// then "?subject=" and the subject and "&body=" (or "?body=") and the body when they are not
// empty; subject and body are put in as they are. True when the desktop's handler took it.
bool OpenMailTo(const QString& address, const QString& subject, const QString& body);

// Opens a document, folder or address with the desktop's handler; true when it took it.
bool ShellOpen(const QString& target);

// True for what ShellOpen and OpenMailTo may open: a text without a scheme (a local path), or
// an http, https or mailto address; http and https need a host, and a port given as a number.
bool IsOpenableTarget(const QString& target);

}  // namespace qx::main

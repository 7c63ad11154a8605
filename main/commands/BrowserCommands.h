#pragma once
// The browser commands of the command bars and the browser windows' popup menu.
//
// Some tools "QXIDM_<n>" of the main window are commands of the repository browser: the
// dispatcher asks IsBrowserCommandID about n and hands it to RunBrowserCommand, which sends the
// browser command code of that tool to the classic explorer's browser pane (MenuActivated).
//
// The browser windows (the classic explorer and the framework browser pane) prepare their
// popup with SetBrowserMenuState each time the pane asks for it, and show it only when it
// answers True. The entries of the popup are reached through BrowserMenuEntries, so that the
// menu itself stays with the browser windows.
#include <QString>
#include <QtGlobal>

class QObject;

namespace qx::main {

// One entry of a browser popup; a caption of "-" makes it a separator.
struct BrowserMenuEntry {
  QString Caption;
  bool Visible = false;
  bool Enabled = true;
  bool Checked = false;
};

// An array of popup entries (the ordinary entries, or those of the requirements sub-menu):
// Entry(k) gives entry k, made on first use and kept for the life of the menu; it raises when
// the entry cannot be made. Entry kBrowserMenuPlaceholder is the placeholder that stays
// visible while the entries are updated, so that the menu is never without a visible entry.
class BrowserMenuEntries {
 public:
  virtual ~BrowserMenuEntries() = default;
  virtual BrowserMenuEntry& Entry(qint32 index) = 0;
};

inline constexpr qint32 kBrowserMenuPlaceholder = 1000;
// The codes of the requirements sub-menu: entry j of its array shows code 41 + j.
inline constexpr qint32 kFirstRequirementsCode = 41;
inline constexpr qint32 kLastRequirementsCode = 49;
// The highest code the popup shows.
inline constexpr qint32 kLastPopupCode = 49;
// String 404: the start of the message when the pane cannot say whether a command is shown.
inline constexpr qint32 kMenuVisibleFailedText = 404;

// True exactly for the tool numbers of the browser commands.
bool IsBrowserCommandID(qint32 id);
// The browser command code a browser command tool sends (-1 for the tools that have none, and
// for numbers that are no browser command tool).
qint32 BrowserCommandCodeOfTool(qint32 id);
// Whether the classic explorer's tree carries out the tool's browser command: the codes its
// popup offers (open read-only, properties, refresh, expand all, show node, referenced by,
// configure tabs,
// the third switch); it ignores the others.
bool IsBrowserCommandCarriedOut(qint32 id);
// Sends the tool's browser command code to the classic explorer's pane when the classic
// explorer is open and visible; does nothing otherwise. Errors of the pane reach the caller.
void RunBrowserCommand(qint32 id);
// Whether the classic explorer is open and visible, so that RunBrowserCommand reaches its tree.
bool ClassicExplorerShown();
// Whether a click on the tool of that number goes to the classic explorer's tree rather than to
// the engine. The tree's table shares numbers with the engine's layer commands of the diagram
// tool bars (Move to Layer, Show Layer, Show All Layers): a number the tree does not carry out
// is the engine's; one it carries out (Expand All, Show Node Events) goes to the tree while the
// classic explorer is shown, else to the engine (Show Layer 3, Show Layer 8).
bool BrowserTakesTool(qint32 id);

// Prepares a browser popup from the pane's MenuVisible, MenuText, MenuEnabled and MenuChecked
// (called by name) and the program's own switches for commands 7, 8, 19 and 39 (39 is always
// hidden). submenu and submenuEntries are null when the popup has no requirements sub-menu;
// its codes are then skipped. busy is the caller's re-entry guard: while it is set the answer
// is False at once. True when the popup has a visible, captioned entry and may be shown.
//
// A pane that fails twice to answer MenuVisible for a code shows message 404 followed by the
// code and gives False. Other failures of the pane reach the caller. The screen's mouse pointer
// and busy are restored on every way out.
bool SetBrowserMenuState(QObject* pane, bool& busy, BrowserMenuEntries& entries, BrowserMenuEntry* submenu,
                         BrowserMenuEntries* submenuEntries);

}  // namespace qx::main

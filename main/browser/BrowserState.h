#pragma once
// The browser panes' program-wide state: the browser-tab files and the tab dialog's document,
// the selection refresh run, the application-wide pane forms and the explorers' flags. One
// instance per process, reached through browserState(); it is put back to empty with the
// program state (resetProgramState).
#include "platform/xml/Document.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QtGlobal>

class QWidget;

namespace qx::main {

// What a selection refresh run keeps between calls: its busy and repeat flags, the selection
// of the last request that asked for a repeat and the tick count at which the run started.
struct SelectionRefreshRun {
  bool busy = false;
  bool repeat = false;
  qint32 lastMajor = 0;
  qint32 lastMinor = 0;
  qint32 lastId = 0;
  qint64 startTick = 0;
};

struct BrowserState {
  // ---- browser tabs (BrowserTabFiles.h), reset by the encyclopedia open
  bool gEncyTabsLookedUp = false;    // the open encyclopedia's browser-tab file was looked for
  bool gEncyTabsExist = false;       // ... and found
  bool gBrowserTabsChanged = false;  // the browser reopens the classic explorer after a tab change
  // The browser-tab configuration document being edited, applied or saved (empty: none), the
  // file it was loaded from, and whether the tab dialog's model was edited since (FBrowserTabConfig)
  qx::xml::Document gBrowserTabsDoc;
  QString gBrowserTabsFile;
  bool gBrowserTabsEdited = false;
  qint32 gCurrentBrowserTab = 0;  // the tab of the main browser pane selected last

  // ---- explorers and panes
  bool gViewsExplorerFocused = false;   // a views explorer's tree has the focus
  bool gCloseExplorersRequest = false;  // close both explorers
  SelectionRefreshRun selectionRefresh;
  bool gDetailEditable = false;  // the properties pane may save and apply
  // Application-wide instances of the pane forms (FDetail, FIsReferencedBy, frmDgmPreview), by
  // form class; see PaneNeighbours.h.
  QHash<QString, QPointer<QWidget>> defaultForms;
};

// The one instance.
BrowserState& browserState();

}  // namespace qx::main

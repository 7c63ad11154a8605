#pragma once
// The program-wide state of the main program: the main module's application-wide objects,
// run-wide values, start-up and shutdown flags, help state and one field per command-line
// option; the start-up settings kept in memory; the menu module's update flags; and the
// private state of the timing helpers. There is one instance per process, reached through
// state(); every part of the program reads and writes the globals there and keeps no copy of
// its own. Code of the ground floor and the areas that owns a further program-wide global adds
// it here, in its own section; an object of a class of a higher floor is kept by that floor.
//
// Flags are plain bools (the automation layer turns them into -1/0 where they cross it).
// Everything starts cleared, empty or null; start-up sets the start values it is told to.
// Tests call resetProgramState() to begin from that state again.
#include "platform/com/Collection.h"
#include "platform/com/Object.h"
#include "platform/xml/Document.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QWidget;

namespace qx::main {

class Application;
class FQXMain;
class MissingToolChecker;
class RollingLog;

// Left, top, width, height and window state (0 normal, 1 minimised, 2 maximised) of the
// main window, as the settings keep them.
struct WindowPlacement {
  qint32 left = 0;
  qint32 top = 0;
  qint32 width = 0;
  qint32 height = 0;
  qint32 windowState = 0;
};

// A form seen earlier, compared by identity later on: a form that has closed since is
// different from every form and from none.
struct SeenForm {
  QPointer<QWidget> form;
  bool held = false;
  void set(QWidget* w);
  QWidget* get() const;
  bool same(const QWidget* w) const;
};

// The modifier keys held when help was asked for.
struct HelpModifiers {
  bool ctrl = false;
  bool ctrlShift = false;
  bool shift = false;
};

// The credentials taken out of the working command line as soon as it is made (see
// CommandLine.h); kept in memory only until the option pass copies them.
struct CommandLineCredentials {
  bool userGiven = false;
  QString user;
  bool passwordGiven = false;
  QString password;
  // The first "-Encyclopedia" value as given, and as the working command line holds it (without
  // the password items of its connection string).
  bool encyclopediaGiven = false;
  QString encyclopedia;
  QString encyclopediaInLine;
};

// State of the timing helpers (Timing.h): counter readings and seconds in ten-thousandths.
struct TimingState {
  qint64 frequency = 0;  // counts per second; 0 until the process clock starts
  bool processClockStarted = false;
  qint64 processStartCount = 0;
  qint64 processSeconds = 0;
  qint64 operationStartCount = 0;
  qint64 pausedTotal = 0;
  qint64 pauseStartCount = 0;
  qint64 operationSeconds = 0;
  qint64 pauseSeconds = 0;
};

// One client Application instance in the client registry: its identity number and an
// uncounted reference (null once the instance has gone or is ending).
struct ClientEntry {
  QString key;        // the decimal text of the identity number
  quint32 identity = 0;
  qx::com::WeakPtr<Application> instance;  // a client Application (main/objectmodel)
};

// The latest selection recorded for the panes that follow it, and the referenced-by request.
struct PendingSelection {
  qint32 Major = 0;  // 1 a diagram, 2 a symbol, other kinds as the engine reports them
  qint32 Minor = 0;  // type number within the kind; negative when not given
  qint32 Id = 0;     // item id; -1: no single item
  bool SelectionPending = false;
  qint32 RefById = 0;
  bool RefByPending = false;
};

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

// The same for the referenced-by refresh: busy, repeat and the id to show.
struct RefByRefreshRun {
  bool busy = false;
  bool repeat = false;
  qint32 id = 0;
};

struct ProgramState {
  // ---- application-wide objects (created by start-up, released by the end routine)
  QPointer<FQXMain> gMainForm;              // the main window; its toolbar is its ATB
  qx::com::Ptr<qx::com::Object> gImfEngine;        // the IMF engine object
  qx::com::Ptr<qx::com::Object> gServicesEngine;   // the services engine object

  // ---- run-wide values
  QString gVersionText;        // version text of every log line
  QString gCommandLine;        // the working command line
  bool gQuietMode = false;     // no user interface
  bool gAppLogging = false;    // logging forced on
  QString gQXZWProfilePath;    // quiet mode: profile path handed to the settings store
  QString gFolderGUID;         // quiet mode: folder GUID handed to the settings store
  qint32 gNextMacroToolId = 0; // next free macro tool id (start-up: 31000)
  QString gShellVerb;          // verb of the set-up wizard launch
  qint32 gEngineMainMenu = 0;  // the engine's main-menu handle
  bool InterceptMessages = false;       // the command router handles window commands
  std::array<qint32, 6> gHookHandles{};  // the six thread hooks
  QString appPathCache;        // GetAppPath's cache of the registered program folder

  // ---- start-up and shutdown
  bool gHoldBackUI = false;
  bool gCreatingMainApplication = false;
  qint64 gInitiatorRef = 0;  // identity of the client that started the process; 0: a user
  bool gAppRunning = false;
  bool gStartupDone = false;
  bool gFullyStarted = false;
  bool gPendingEncyclopediaOpen = false;
  bool gShutdownRequested = false;
  bool gShutdownDuringStartup = false;
  bool gStartupAborted = false;
  bool gHooksInstalled = false;

  // ---- help state (keyboard hooks, command router, main window timer, command routine)
  qint32 gHelpContext = 0;
  QString gHelpToolName;
  QString gHelpToolCaption;
  HelpModifiers gHelpModifiers;
  qint32 gHelpCountdown = 0;
  qint32 gPendingToolId = 0;  // tool run by the main window's timer on its next tick
  bool gSwallowKeyUp = false;

  // ---- start values that start-up gives to state of other parts
  bool gShowExplorerSetting = false;
  bool gShowExplorer = false;
  bool gShowDrawToolbox = false;  // Draw toolbox band shown
  bool gDrawBandsCreated = false; // draw bands built
  QString gDrawToolbarBand;       // "Draw"
  QString gDrawMenuBand;          // "id_Draw" or "id_Draw" + type + mode
  QString gMainMenuBandName;      // text of string 55910
  bool gDetailKnownOnly = false;  // the detail pane asks only for known attributes
  bool gDetailFormatted = false;  // ... and for formatted values

  // ---- command-line options (CommandLine.h)
  bool gNoOMStatusChecks = false;
  bool gToolCheck = false;
  bool gExportMacro = false;
  bool gQAReporting = false;
  bool gWorkspacesOn = false;
  bool gRWQXMacros = false;
  bool gVTQTesting = false;
  QString gEncyclopediaOption;
  qint16 gWorkspaceIDOption = 0;
  bool gNoEngineMessages = false;
  bool gTiming = false;
  bool gRunBatchFile = false;
  QString gBatchFile;
  bool gMacroGen = false;
  bool gDDLGen = false;
  bool gAllowDBase = false;
  bool gOracle2 = false;
  bool gOracle2Version = false;
  bool gMenuTest = false;
  bool gAutoLoadGen = false;
  bool gPermMapGen = false;
  bool gLSExport = false;
  bool gLSImport = false;
  QString gLSProfile;
  bool gLSAutomation = false;
  QString gLSUser;
  QString gLSPassword;  // memory only: never logged, stored or put back into a command line
  bool gUniformSelection = false;
  bool gOldPropertyGrid = false;
  bool gMinimalStart = false;
  bool gNoVBA = false;
  bool gNoExtProjects = false;
  QString gStartupMacro;
  QString gStartupMacroArg;
  CommandLineCredentials commandLineCredentials;

  // ---- start-up settings (StartupSettings.h)
  QString gIconBase;
  bool gBrowserUserFilters = false;
  bool gEnableClassicExplorer = false;
  bool gShowPicturesInOpenDialog = false;
  bool gCheckEncyLocks = false;
  qint16 gSystemResourcesExit = 0;
  qint16 gSystemResourcesCritical = 0;
  qint16 gSystemResourcesLow = 0;
  WindowPlacement gInitialWindowPos;
  QString gLastMacroPath;
  bool gOpenMacrosReadOnly = false;
  bool gQTEnabled = false;
  qint32 gQTNextLine = 0;
  bool gIncludeJPEGinKestor = false;
  QString gBPMNTempFolder;
  bool gOSLCHoverEnabled = false;
  // Symbol Style commands: selections of this many symbols or more are not inspected.
  qint32 gMaxSymbolSelectStyle = 0;

  // ---- menu module: pending tool updates
  bool gMenusDirty = false;
  bool gMenusDue = false;
  bool gMenusDelayed = false;
  bool gEngineInDiagramLogic = false;
  bool gMenuUpdateBusy = false;
  bool gSymbolStyleRefreshDue = false;
  qint32 gActivatedChildKind = 0;  // 0 none, 1 diagram, 2 matrix, 3 other child with commands
  bool gContextMenuShowing = false;

  // ---- timing helpers
  TimingState timing;

  // ---- object-model conventions (ObjMdl.h)
  qint32 quotingMode = 0;  // QuoteNameIfNeeded: 0 not yet read, 1 new rule, 2 old rule
  // The connection rules of diagram types, keyed "<type>_" (MetaItem.GetXmlOfConnTuples);
  // made on first use, dropped when the encyclopedia closes. The prefix of its progress text.
  qx::com::Ptr<qx::com::Collection> gConnTuplesCache;
  QString gConnTuplesPrefix;

  // ---- crash safety net (EceptionHandling.h)
  std::shared_ptr<RollingLog> gRollingLog;  // none until the net is installed
  qint32 gTraceMask = 0;                    // trace levels the rolling log keeps; -1: every level

  // ---- docking panes and status bar (QXDockSystem.h, QXStatusBar.h): the pane forms and the
  // flags the pane openers set and the docking system clears when their panes close
  bool gCancelRequested = false;            // the user asked to cancel the running engine operation
  QPointer<QWidget> gLastActivatedForm;     // the form activated last (child window or pane)
  bool gShowClassicExplorerSetting = false; // "ShowClassicExplorer" as read on restore
  bool gShowClassicExplorer = false;        // the classic explorer is wanted
  bool gClassicExplorerLoaded = false;      // its form is loaded
  QPointer<QWidget> gClassicExplorerForm;   // its FBrowse form, while its pane is open
  // The open views-explorer forms (FViewBrowser), key: window handle followed by "hWnd".
  qx::com::Ptr<qx::com::Collection> gViewsExplorers = qx::com::makePtr<qx::com::Collection>();
  bool gPropertiesPaneOpen = false;      // pane type 1
  bool gReferencedByPaneOpen = false;    // pane type 14
  bool gObjectHistoryPaneOpen = false;   // pane type 11
  bool bDVMOpen = false;                 // the heat-map host pane (type 12) is open
  bool g_bHMPaneHide = false;            // the heat-map host pane is being hidden (auto-hide)
  QPointer<QWidget> g_frmHMHost;         // the heat-map host form frmHMHost

  // ---- encyclopedia open (EncyOpen.h) and the browser-tab state it resets
  bool gOpeningEncyclopedia = false;  // an open is working on a chosen location
  bool gEncyTabsLookedUp = false;     // the open encyclopedia's browser-tab file was looked for
  bool gEncyTabsExist = false;        // ... and found
  QString gEncyTabsTempFile;          // its temporary copy ("" when none); the main window's close deletes it
  bool gBrowserTabsChanged = false;   // the browser reopens the classic explorer after a tab change
  // The browser-tab configuration document being edited, applied or saved (empty: none), the
  // file it was loaded from, and whether the tab dialog's model was edited since (FBrowserTabConfig)
  qx::xml::Document gBrowserTabsDoc;
  QString gBrowserTabsFile;
  bool gBrowserTabsEdited = false;
  // ---- process entry and end routine (ProcessEntry.h, Shutdown.h)
  bool processEnding = false;  // EndProcess was called: the entry ends with processExitCode
  int processExitCode = 0;
  // The exit code EndMain ends the process with: 0 unless the run noted that it did not do
  // what it was started for (ExitCode of Shutdown.h; the first note counts).
  int endExitCode = 0;

  // ---- command bars (QXToolbar.h): what the toolbar's notifications record for the menu
  // module, and the colour table of the colour pickers and the colour commands
  QString gCurrentMenuPopupName;   // outermost shell pop-up above the control selected last
  QString gExecutedMenuPopupName;  // gCurrentMenuPopupName at the last execution
  QString gExecutedToolName;       // tool name of the control executed last
  // Fifteen colours (red + 256 x green + 65536 x blue), filled by the first toolbar load.
  std::array<qint32, 15> gColorTable{};

  // ---- tips of the day and tool check (QTips.h, MissingToolChecker.h)
  qint32 gTipCount = 0;  // tips in the tips file, counted once at start-up
  std::shared_ptr<MissingToolChecker> gToolChecker;  // the tool check of this run; none while it is off

  // ---- diagram windows made for the engine (DiagramWindowCallbacks.h)
  qint32 gDiagramWindowCount = 0;  // windows made since the start; only grows
  // ---- planning-tool integration (LodestarIntegration.h): the credentials the planning-tool
  // component ended its last operation with; memory only, never logged or written to the settings
  QString gLodestarLoginId;
  QString gLodestarPassword;
  // ---- command dispatcher (FQXMain::ATB_Click) and the requests its commands leave for the
  // menu timer
  bool gAuditIDSeen = false;  // the engine has reported the user's audit id (macro commands)
  QSet<QString> AppendedTools;  // tools appended by the engine's menu callbacks, by name
  bool gShowClassicExplorerRequest = false;
  bool gShowViewsExplorerRequest = false;
  bool gShowPropertiesRequest = false;

  // ---- special panes, selection refresh, closing windows, tool states, browser actions
  // (SpecialPanes.h, PendingSelection.h, CloseWindows.h, EncyToolStates.h, BrowserActions.h)
  // Explorer opens left for the tick: asked for while the main window was minimised (open once
  // it is not), or refused with 401 while the user interface was held back (open once no
  // command runs).
  bool gClassicExplorerOpenPending = false;
  bool gViewsExplorerOpenPending = false;
  bool gClassicExplorerRetry = false;
  bool gViewsExplorerRetry = false;
  bool gPreviewPaneOpen = false;             // pane type 13
  bool gViewsExplorerFocused = false;        // a views explorer's tree has the focus
  qint32 gExplorerFocusWindow = 0;           // an explorer pane waiting for the focus (0: none)
  bool gHMManagerLoaded = false;             // the heat-map manager has been loaded
  bool g_bRunningAnalytic = false;           // a heat-map analytic runs its macro
  QString g_sHMErrText;                      // the run text of the last analytic macro run
  PendingSelection gPendingSelection;
  SelectionRefreshRun selectionRefresh;
  RefByRefreshRun refByRefresh;
  bool gDetailFromActivation = false;  // the selection refresh was caused by child activation
  bool gDetailEditable = false;        // the properties pane may save and apply
  bool gCloseRefused = false;          // a child window refused to close
  bool gOpenTiming = false;            // a timed diagram opening is under way
  bool gOpenReadOnly = false;          // browsers open items read-only
  bool gShowNodeEvents = false;        // browser command 19: the browsers raise ShowNode
  bool gBrowserCommand39State = false; // browser command 39: its check mark
  qint32 gCurrentBrowserTab = 0;       // the tab of the main browser pane selected last
  QString gEncyDisplayName;            // display name of the open encyclopedia ("" when none)
  // Application-wide instances of the pane forms (FDetail, FIsReferencedBy, frmDgmPreview), by
  // form class; see PaneNeighbours.h.
  QHash<QString, QPointer<QWidget>> defaultForms;
  // ---- the main window's periodic tick, child activation and child windows (FQXMain's
  // MenuTimer, MDIChild_ActivateDeactivateTests, the diagram windows and FGenericMDI)
  bool gCreatingHostedWindow = false;       // a hosted window is being made: the tick is skipped
  bool gCloseExplorersRequest = false;      // close both explorers
  bool gProcessingObjModelDgmOpen = false;  // the engine opens a diagram for the object model
  bool gProcessingGenericOpen = false;      // a generic child window is being opened
  SeenForm gPrevActiveChild;                // the active MDI child the activation check saw last
  SeenForm gPrevActiveDiagramForm;          // the active diagram form it saw last
  QPointer<QObject> gActiveMatrixForm;      // matrix editor of the active generic child
  QPointer<QObject> gActiveEditorChild;     // Vox editor of the active generic child
  qint32 gActiveEditorDdId = 0;             // the diagram in the active Vox editor window

  // ---- object model (main/objectmodel): the client registry and the asset-manager credentials
  // The client Application instances in the order they registered (never the main one); see
  // ClientRegistry.h. An entry holds no count and is removed when its instance ends.
  QList<ClientEntry> gClients;
  // The Kestor asset-manager credentials a client set (setKestorCredentials): memory only,
  // never logged, traced, written or shown; the end routine clears them.
  QString gKestorServerURL;
  QString gKestorUserID;
  QString gKestorPassword;
  // ---- application events and the engine's busy notifications (ApplicationEvents.cpp, QXUI.h)
  bool gEventsSuppressed = false;         // QXIsBusy 5 .. 6: no Application event is raised
  bool gProcessingObjectHistory = false;  // QXIsBusy 10 .. 11: no workspace or ency-change event
  bool g_bDiagramEdited = false;          // the model changed since the last diagram save
  bool gCacheDrawMenus = false;           // the menu module caches each diagram type's draw menu
};

// The one instance.
ProgramState& state();

// Back to the cleared state (tests). Objects held are released.
void resetProgramState();

// The floors above keep their own program-wide objects by their types, each in a state of its
// own (main/objectmodel/ObjectModelState.h, main/macros/MacroState.h); they add here how that
// state is put back to empty, which resetProgramState does after clearing this one.
void addStateReset(void (*reset)());

}  // namespace qx::main

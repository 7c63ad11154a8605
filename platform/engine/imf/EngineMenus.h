#pragma once
// The engine's own menus and command states. The menus come from the metamodel (the open
// encyclopedia's, or the program's default one): a main menu of popups (File, Edit, View,
// Draw, Tools, Window, Help, Edit Dialogs, Recent External Links, Reports) and the context popups
// SYMCONTEXT and DGMCONTEXT. They live in the menu table of platform/win, where the shell
// reads them, and every change is reported to the shell through its menu callbacks
// (InsertMenuProc, AppendMenuProc, EnableMenuProc, ...): inserts, appends and state changes
// after the change is made, removes and deletes before it (the shell reads the item).
//
// Command states: an engine command is shown (0x20) and enabled (0x40) when what its state
// rule needs holds (an open encyclopedia, a writable workspace, a current diagram, a
// selection); commands the engine does not own answer 0x60, macros may run (0x80).
// Commands are run by the handler registered for them, else by the row of their id in the
// engine's command tables (EngineCommandTable.h, one per concern), else by the menus' own
// ranges (edit dialogs, reports, recent links, draw tools); an engine command without any
// answers IME_NOTAVAILABLE.
#include "platform/engine/EngineHandleTable.h"
#include "platform/engine/EngineState.h"
#include "platform/win/Menus.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

namespace qx::engine {

inline constexpr qint32 kCommandShown = 0x20;
inline constexpr qint32 kCommandEnabled = 0x40;
inline constexpr qint32 kCommandMacroMayRun = 0x80;
// In the answers for many commands at once (QueryCommandStates): a toggle that is on now.
inline constexpr qint32 kCommandChecked = 0x100;

// Engine command ids the engine itself serves.
inline constexpr qint32 kCommandAbout = 1;
inline constexpr qint32 kCommandOpenEncyclopedia = 164;
inline constexpr qint32 kCommandLayoutDiagram = 77;
inline constexpr qint32 kCommandRedraw = 310;
// Shows the depictions analytics left on the active diagram: the diagram is drawn again.
inline constexpr qint32 kCommandShowAnalyticDepiction = 308;
inline constexpr qint32 kCommandSaveDiagram = 157;
inline constexpr qint32 kCommandSaveAll = 328;
inline constexpr qint32 kCommandCloseEncyclopedia = 155;
// Editing the active diagram (the undo history and the selection of its window).
inline constexpr qint32 kCommandUndo = 111;
inline constexpr qint32 kCommandRedo = 232;
inline constexpr qint32 kCommandCut = 83;
inline constexpr qint32 kCommandCopy = 84;
inline constexpr qint32 kCommandPaste = 85;
inline constexpr qint32 kCommandDelete = 86;
inline constexpr qint32 kCommandSelectAll = 82;
// end of the diagram editing commands
inline constexpr qint32 kFirstEditDialogCommand = 600;
inline constexpr qint32 kLastEditDialogCommand = 699;
// The Reports popup: one command per named report of the open encyclopedia.
inline constexpr qint32 kFirstReportCommand = 4200;
inline constexpr qint32 kLastReportCommand = 4299;
// The Recent External Links popup: one command per recent lifecycle link the shell lists, by
// position; choosing one hands the position to the shell (CreateRecentOSLCMenuTitleAtIndex), for
// the current diagram's selected symbols or, when none is selected, for the diagram.
inline constexpr qint32 kFirstRecentLinkCommand = 4300;
inline constexpr qint32 kLastRecentLinkCommand = 4349;
// Arranging, printing and managing diagrams (the current diagram and its selection).
inline constexpr qint32 kCommandAlignLeft = 290;     // .. 295: centre, right, top, middle, bottom
inline constexpr qint32 kCommandAlignBottom = 295;
inline constexpr qint32 kCommandDistribute = 397;
inline constexpr qint32 kCommandBringToFront = 87;
inline constexpr qint32 kCommandSendToBack = 96;
inline constexpr qint32 kCommandShowGrid = 128;
inline constexpr qint32 kCommandSnapToGrid = 399;
inline constexpr qint32 kCommandPrint = 6;
inline constexpr qint32 kCommandPrintPreview = 5;
inline constexpr qint32 kCommandPrintSetup = 149;
inline constexpr qint32 kCommandPageSetup = 67;
inline constexpr qint32 kCommandDeleteDiagram = 146;
inline constexpr qint32 kCommandRename = 113;
inline constexpr qint32 kCommandSymbolProperties = 150;
inline constexpr qint32 kCommandBringForward = 101;
inline constexpr qint32 kCommandSendBackward = 194;
inline constexpr qint32 kCommandSameWidth = 394;
inline constexpr qint32 kCommandSameHeight = 395;
inline constexpr qint32 kCommandSameSize = 396;
// The view of the current diagram: zoom in and out (each twice in the shipped toolbar file),
// actual size, the whole diagram, the selection, a zoom the user types.
inline constexpr qint32 kCommandZoomIn = 62;
inline constexpr qint32 kCommandZoomOut = 63;
inline constexpr qint32 kCommandZoomInToolbar = 267;
inline constexpr qint32 kCommandZoomOutToolbar = 268;
inline constexpr qint32 kCommandActualSize = 66;
inline constexpr qint32 kCommandWholeDiagram = 71;
inline constexpr qint32 kCommandFitToWindow = 271;
inline constexpr qint32 kCommandZoomToSelection = 186;
inline constexpr qint32 kCommandZoomDialog = 75;
inline constexpr qint32 kCommandZoomDialogToolbar = 64;
// Selecting in the current diagram.
inline constexpr qint32 kCommandSelectAllSymbols = 29;
inline constexpr qint32 kCommandSelectAllLines = 30;
inline constexpr qint32 kCommandClearSelection = 100;
inline constexpr qint32 kCommandSelectSymbols = 551;  // .. 556: symbols, lines, same type,
inline constexpr qint32 kCommandSelectNone = 556;     // connected symbols, invert, none
// Flag of the shell's append callback: the item belongs to the draw popups of the active
// diagram type (not a flag of the menu itself).
inline constexpr qint32 kDrawPopupItem = 0x10000;
// Flag of the shell's insert and remove callbacks: leave the items below the popup alone.
inline constexpr qint32 kKeepItemsFlag = 0x20000;
// The stereotype mark of a draw command (the high word of the reported id).
inline constexpr qint32 kStereotypeVariant = 0x10000;

class EngineMenus : public EngineStateListener {
 public:
  static EngineMenus& instance();

  // Builds the main menu and reports it to the shell: each top-level popup (filled first) with
  // InsertMenuProc into the main menu, so that the shell's first insert adopts the main menu;
  // the Draw popup starts empty. Then LoadMainMenu, LoadToolsMenu, LoadMethodMenu,
  // LoadReportsMenu, SynchronizeMainMenu.
  // A menu built before is destroyed first. Returns the main menu's handle.
  qx::win::HMENU build();
  // Destroys the menus (the engine ends).
  void destroy();
  qx::win::HMENU mainMenu() const { return main_; }
  // The popup of that name ("Draw", "DrawLine", "EditDialogs", "SYMCONTEXT", ...), or 0.
  qx::win::HMENU popup(const QString& name) const { return popups_.value(name.toCaseFolded()); }

  // Whether the engine owns the command (its menus name it, or a handler serves it).
  bool ownsCommand(qint32 command) const;
  // Whether execute has something to run for the command (a handler, or one of the engine's
  // own commands); a command the menus name that it cannot run is shown disabled.
  bool carriesOut(qint32 command) const;
  // The QueryCommandState bits of a command id.
  qint32 commandState(qint32 command) const;
  bool isEnabled(qint32 command) const { return commandState(command) & kCommandEnabled; }
  // Why a command of the engine is disabled now ("" while it is enabled or not the engine's).
  QString disabledReason(qint32 command) const;
  // Whether a toggle command (the grid shown, snapping to it) is on for the current diagram.
  bool isChecked(qint32 command) const;
  // One command's answers, as commandState, carriesOut, isChecked and disabledReason give them.
  struct CommandAnswer {
    qint32 state = 0;
    bool carriedOut = false;
    bool checked = false;
    QString reason;
  };
  // The answers for many commands at once, in their order (a pass over the shell's tools asks
  // them together): what the state rules look at (the encyclopedia, the current diagram, its
  // selection and undo history, the clipboard) is looked at once for the whole list, each need
  // of a rule once, and each command's rule once.
  QList<CommandAnswer> commandStates(const QList<qint32>& commands) const;
  // GetMenuState of the engine's main menu by command: -1 when not there, 1 when grayed.
  qint32 menuState(qx::win::HMENU menu, qint32 command) const;

  // Runs a command: IME_OK, IME_NOPERMISSION when it is disabled now, IME_INVALIDVALUE for a
  // command the engine does not own, IME_NOTAVAILABLE for one without a handler.
  qint32 execute(qint32 command);
  using Handler = std::function<qint32()>;
  // Registers (or with an empty handler removes) the handler of a command; `rule` is its
  // state rule ("diagram", "writable diagram", ...) for commands the menus do not name.
  void setHandler(qint32 command, Handler handler, const QString& rule = {});

  // Re-reads the enabled and checked state of every engine command and reports each change
  // (EnableMenuProc, CheckMenuProc); the shell then asks the command states again.
  void updateStates();
  // Refills the Edit Dialogs popup (commands 600 to 699: one per creatable definition type).
  void updateEditDialogs();
  // The definition types that have an edit dialog, in command order (at most 100).
  static QList<const MetaType*> editDialogTypes(const Metamodel& mm);
  // Refills the Reports popup (commands 4200 to 4299: one per named report the report source
  // lists, by name); a report command hands its name to the source's run.
  void updateReports();
  // The Recent External Links popup: emptied (each item reported before it goes), and one
  // entry appended with that caption (reported after); false when there is no such popup or
  // it is full.
  void clearRecentLinks();
  bool addRecentLink(const QString& caption);
  // The named reports the Reports popup lists and the run of one of them by name (the
  // services engine sets them before it builds the menus); without a source the popup stays
  // empty.
  struct ReportSource {
    std::function<QStringList()> names;
    std::function<qint32(const QString&)> run;
  };
  void setReportSource(ReportSource source) { reportSource_ = std::move(source); }
  // The Draw popup of the main menu follows the open diagram's type: on a change of type the
  // current popup is taken out of the main menu (RemoveMenuProc with kKeepItemsFlag, before
  // the change; a popup the shell keeps is never destroyed here). The shell is asked for a
  // draw menu it keeps (RestoreDrawMenuForDiagram(type, 0, 0)); a kept one is put back into
  // the main menu (InsertMenuProc with kKeepItemsFlag) and the shell is asked again with its
  // handle to swap its bands in. Otherwise a new popup is put in (InsertMenuProc) and filled,
  // each item reported after it is added (AppendMenuProc, flagged kDrawPopupItem): the select
  // command, the node types (a node type sharing its definition type with the node before it
  // is a stereotype variant: 1 in the id's high word), and the line types as a draw popup
  // "Draw Line"; then the popup and the type's diagram-type XML go to
  // StoreDrawMenuForDiagram(type, menu, xml). When the shell keeps them it owns both (it
  // destroys the menu and releases the XML through ReleaseDiagramTypeXML); when it refuses,
  // the engine drops the XML at once and the menu when it is taken out. Nothing when the popup
  // shows that type already. popup("DrawNode") is the Draw popup, popup("DrawLine") its line
  // popup.
  void updateDrawMenus(qint32 diagramHandle);
  // The open diagram's mode changed (DiagramModes): its Draw popup is made again with the draw
  // tools of the new mode, whatever type the popup showed.
  void diagramModeChanged(qint32 diagramHandle);

  // The diagram-type XML of a diagram type: its draw commands, nodes then lines, as
  // <QXDiagramType Number Name><QXDrawCommand Id SymbolType Name Line/>...</QXDiagramType>;
  // empty for a number that names no diagram type.
  QString diagramTypeXml(qint32 diagramType) const;
  // Handles of diagram-type XML handed out with a kept draw menu: the text of one, and its
  // release (false for an unknown or already released handle).
  const QString* diagramTypeXmlText(qint32 handle) const { return xmlHandles_.find(handle); }
  bool releaseDiagramTypeXml(qint32 handle) { return xmlHandles_.remove(handle); }

  void reset();

  // EngineStateListener: command states follow the session.
  // Around opening and closing, the shell sets its tools' states itself: every disabled entry's
  // reason is told again at the next update.
  // What the states keep of the settings is read again as an encyclopedia opens or closes.
  void encyclopediaOpened() override;
  void encyclopediaClosing() override;
  void encyclopediaClosed() override;
  void workspaceChanged() override { updateReports(); }
  void diagramOpened(qint32 handle) override;
  void diagramClosed(qint32) override {
    toldOffReasons_.clear();
    updateStates();
  }
  // The current diagram's selection decides what arranging and renaming can work on.
  void selectionChanged(qint32 handle) override;
  void diagramSaved(qint32 handle) override;

 private:
  EngineMenus();
  qx::win::HMENU buildPopup(int id, const QList<MetaMenuItem>& items);
  void fillEditDialogs(qx::win::HMENU menu);
  void fillReports(qx::win::HMENU menu);
  // Deletes every item of a popup (each reported before it goes).
  void clearPopup(qx::win::HMENU menu);
  // The engine's commands of fixed ids that no menu item carries (tools of the shell's bars
  // only): the shell hears each one whose state (enabled, checked) changed since last told.
  // Whether each need of the state rules holds now, each looked at when first asked: one for a
  // single question, one for a whole list of commands or a pass over the menus (EngineMenus.cpp).
  class Needs;
  // inMenu: the menu's command ids, sorted (their tools mirror the menu's entries).
  void updateBarStates(Needs& needs, const std::vector<qint32>& inMenu);
  struct BarState {
    bool checked = false;
    QString reason;  // "" while enabled
    bool operator==(const BarState&) const = default;
  };
  QHash<qint32, BarState> barStates_;  // command -> checked and the reason it is off, as last told
  int statesHeld_ = 0;  // commands of the tables running: their states are told as they end
  // The state rule of a command: the menus' own, else its command row's.
  QStringList ruleOf(qint32 command) const;
  // Why the command cannot run now: its rule's first unmet need, else its row's own reason; "".
  QString offReason(qint32 command) const;
  QString offReason(qint32 command, Needs& needs) const;
  bool isRecentLinkCommand(qint32 command) const;
  // The first need of the rule that does not hold now; "" when all hold.
  QString unmetNeed(const QStringList& rule, Needs& needs) const;
  void append(qx::win::HMENU menu, qx::win::UINT flags, qx::win::UINT id, const QString& text, qint32 reportFlags = 0);
  void setDrawRules(qint32 diagramType, const QList<qint32>& commands);
  // The main menu's popup reported after it was put in at the position.
  void insertTop(int position, qx::win::HMENU sub, const QString& caption, qint32 reportFlags = 0);
  // Takes the Draw popup out of the main menu (reported first); destroys it unless the shell
  // keeps it. The position it had, -1 when there is none.
  int takeOutDrawPopup();
  void setDrawPopup(qx::win::HMENU popup, bool keptByShell);
  void fillDrawPopup(qint32 diagramType, qx::win::HMENU popup);
  // The draw tool chosen in the current diagram checked in the draw popups (CheckMenuProc).
  void checkDrawTool(qint32 command);
  // Editing the active diagram (its commands: EngineEditCommands.cpp): a window's selection,
  // undo history and the clipboard change their states.
  static bool diagramEditRuleHolds(const QString& need);
  void watchDiagramEditStates(qint32 diagramHandle);
  // end of the diagram editing commands

  qx::win::HMENU main_ = 0;
  qint32 drawMenuType_ = 0;                   // diagram type the draw popups show
  QString drawMenuMode_;                      // and the mode of that type they show
  qx::win::HMENU drawPopup_ = 0;              // the main menu's Draw popup
  bool drawKept_ = false;                     // the shell keeps (and destroys) drawPopup_
  QString drawCaption_;
  qint32 checkedDrawCommand_ = 0;
  // Why each command was off when last told (a disabled entry whose reason changes is told again).
  QHash<qint32, QString> toldOffReasons_;
  QHash<QString, qx::win::HMENU> popups_;   // folded popup name -> menu
  QHash<qint32, QStringList> rules_;          // command -> what it needs
  QHash<qint32, Handler> handlers_;
  QHash<qint32, qint32> editDialogTypes_;     // command 600.. -> definition type
  QHash<qint32, QString> reportNames_;         // command 4200.. -> report name
  qint32 recentLinks_ = 0;                     // entries of the recent links popup (4300..)
  // Why each grayed item was off when the shell was last told: a new reason is told again.
  ReportSource reportSource_;
  HandleTable<QString> xmlHandles_{kEngineHandleBase + 0x0F000000};  // diagram-type XML handed to the shell
};

}  // namespace qx::engine

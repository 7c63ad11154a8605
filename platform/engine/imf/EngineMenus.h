#pragma once
// The engine's own menus and command states. The menus come from the metamodel (the open
// encyclopedia's, or the program's default one): a main menu of popups (File, Edit, View,
// Draw with Draw Node and Draw Line, Tools, Window, Help, Edit Dialogs, Recent External
// Links) and the context popups SYMCONTEXT and DGMCONTEXT. They live in the menu table of
// platform/win, where the shell reads them, and every change is reported to the shell
// through its menu callbacks (AppendMenuProc, EnableMenuProc, ...), after the change is made.
//
// Command states: an engine command is shown (0x20) and enabled (0x40) when what its state
// rule needs holds (an open encyclopedia, a writable workspace, a current diagram, a
// selection); commands the engine does not own answer 0x60, macros may run (0x80).
// Commands are run by the handler registered for them (the diagram work registers its own);
// an engine command without a handler answers IME_NOTAVAILABLE.
#include "platform/engine/EngineHandleTable.h"
#include "platform/engine/EngineState.h"
#include "platform/win/Menus.h"

#include <QHash>
#include <QString>

#include <functional>

namespace qx::engine {

inline constexpr qint32 kCommandShown = 0x20;
inline constexpr qint32 kCommandEnabled = 0x40;
inline constexpr qint32 kCommandMacroMayRun = 0x80;

// Engine command ids the engine itself serves.
inline constexpr qint32 kCommandAbout = 1;
inline constexpr qint32 kCommandOpenEncyclopedia = 164;
inline constexpr qint32 kCommandLayoutDiagram = 77;
inline constexpr qint32 kCommandRedraw = 310;
inline constexpr qint32 kCommandSaveDiagram = 157;
inline constexpr qint32 kCommandSaveAll = 328;
inline constexpr qint32 kCommandCloseEncyclopedia = 155;
inline constexpr qint32 kFirstEditDialogCommand = 600;
inline constexpr qint32 kLastEditDialogCommand = 699;
// Flag of the shell's append callback: the item belongs to the draw popups of the active
// diagram type (not a flag of the menu itself).
inline constexpr qint32 kDrawPopupItem = 0x10000;

class EngineMenus : public EngineStateListener {
 public:
  static EngineMenus& instance();

  // Builds the main menu and reports it to the shell (each popup's items before the popup,
  // then LoadMainMenu, LoadToolsMenu, LoadMethodMenu, LoadReportsMenu, SynchronizeMainMenu).
  // A menu built before is destroyed first. Returns the main menu's handle.
  qx::win::HMENU build();
  // Destroys the menus (the engine ends).
  void destroy();
  qx::win::HMENU mainMenu() const { return main_; }
  // The popup of that name ("Draw", "DrawLine", "EditDialogs", "SYMCONTEXT", ...), or 0.
  qx::win::HMENU popup(const QString& name) const { return popups_.value(name.toCaseFolded()); }

  // Whether the engine owns the command (its menus name it, or a handler serves it).
  bool ownsCommand(qint32 command) const;
  // The QueryCommandState bits of a command id.
  qint32 commandState(qint32 command) const;
  bool isEnabled(qint32 command) const { return commandState(command) & kCommandEnabled; }
  // GetMenuState of the engine's main menu by command: -1 when not there, 1 when grayed.
  qint32 menuState(qx::win::HMENU menu, qint32 command) const;

  // Runs a command: IME_OK, IME_NOPERMISSION when it is disabled now, IME_INVALIDVALUE for a
  // command the engine does not own, IME_NOTAVAILABLE for one without a handler.
  qint32 execute(qint32 command);
  using Handler = std::function<qint32()>;
  // Registers (or with an empty handler removes) the handler of a command; `rule` is its
  // state rule ("diagram", "writable diagram", ...) for commands the menus do not name.
  void setHandler(qint32 command, Handler handler, const QString& rule = {});

  // Re-reads the enabled state of every engine command and reports each change
  // (EnableMenuProc); the shell then asks the command states again.
  void updateStates();
  // Refills the Edit Dialogs popup (commands 600 to 699: one per creatable definition type).
  void updateEditDialogs();
  // Fills the Draw Node and Draw Line popups with the draw commands of the open diagram's
  // type (the select command first, then one per symbol type the diagram type holds); nothing
  // when they already show that type. The shell may keep a draw menu per diagram type: it is
  // asked first (RestoreDrawMenuForDiagram(type, 0, 0)); when it keeps one it is told to put
  // its bands back (the same call with the kept menu) and the popups take their items from
  // the kept menu without being reported again. Otherwise they are filled and reported (draw
  // items flagged kDrawPopupItem), and a copy of them (a popup of two popups, nodes and lines)
  // with the type's diagram-type XML goes to StoreDrawMenuForDiagram(type, menu, xml). When
  // the shell keeps them it owns both (it destroys the menu and releases the XML through
  // ReleaseDiagramTypeXML); when it refuses the engine drops them at once.
  void updateDrawMenus(qint32 diagramHandle);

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
  void encyclopediaOpened() override { updateStates(); }
  void encyclopediaClosed() override { updateStates(); }
  void workspaceChanged() override { updateStates(); }
  void diagramOpened(qint32 handle) override;
  void diagramClosed(qint32) override { updateStates(); }

 private:
  EngineMenus();
  qx::win::HMENU buildPopup(int id, const QList<MetaMenuItem>& items);
  void fillEditDialogs(qx::win::HMENU menu);
  bool ruleHolds(const QStringList& rule) const;
  void append(qx::win::HMENU menu, qx::win::UINT flags, qx::win::UINT id, const QString& text, qint32 reportFlags = 0);
  void setDrawRules(qint32 diagramType, const QList<qint32>& commands);
  bool adoptDrawMenus(qint32 diagramType, qx::win::HMENU kept);
  void keepDrawMenus(qint32 diagramType, qx::win::HMENU nodes, qx::win::HMENU lines);

  qx::win::HMENU main_ = 0;
  qint32 drawMenuType_ = 0;                   // diagram type the draw popups show
  QHash<QString, qx::win::HMENU> popups_;   // folded popup name -> menu
  QHash<qint32, QStringList> rules_;          // command -> what it needs
  QHash<qint32, Handler> handlers_;
  QHash<qint32, qint32> editDialogTypes_;     // command 600.. -> definition type
  HandleTable<QString> xmlHandles_{kEngineHandleBase + 0x0F000000};  // diagram-type XML handed to the shell
};

}  // namespace qx::engine

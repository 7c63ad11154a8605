#pragma once
// Tool states are marked, not set: whoever wants a tool of the main window's command bars
// enabled, shown or checked (or the opposite) calls EnableTool, ShowTool or CheckTool, which ask
// the services engine for the state of the command behind the tool, record the wish as pending
// bits in the tool's UpdateFlags and raise gMenusDirty. The pending-update pass of the menu
// building (PendingToolUpdates.h) carries the bits to the controls on a later tick of the main
// window's timer. EnableToolNow and SetToolSeparatorFlag act at once.
//
// The engine answers a command query (QueryCommandState) with these bits; a failing engine call
// reaches the caller.
#include "platform/com/Object.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace qx::main {

class QXToolbar;
class QXToolbarTool;

// The bits of a tool's UpdateFlags.
inline constexpr qint32 kToolSeparatorBefore = 0x1;
inline constexpr qint32 kToolDisablePending = 0x2;
inline constexpr qint32 kToolEnablePending = 0x4;
inline constexpr qint32 kToolHidePending = 0x8;
inline constexpr qint32 kToolShowPending = 0x10;
inline constexpr qint32 kToolVerifyPending = 0x20;
inline constexpr qint32 kToolPlacedInBand = 0x40;
inline constexpr qint32 kToolSeparatorAfter = 0x80;
inline constexpr qint32 kToolShownInLayout = 0x100;
inline constexpr qint32 kToolCheckPending = 0x400;
inline constexpr qint32 kToolUncheckPending = 0x800;
// The bits the pending-update pass acts on and clears.
inline constexpr qint32 kToolPendingBits = 0xC3E;

// The bits of a command-state answer.
inline constexpr qint32 kCommandStateShown = 0x20;
inline constexpr qint32 kCommandStateEnabled = 0x40;
inline constexpr qint32 kCommandStateMacroEnabled = 0x80;
// In the engine's answers for many commands at once (QueryCommandStates): a toggle that is on.
inline constexpr qint32 kCommandStateChecked = 0x100;

// The engine's answer for a command it does not carry out (its result, not a flag).
inline constexpr qint32 kEngineNotAvailable = 999;
// Why a command is off: nothing open it can work on now; not built.
inline constexpr qint32 kStringCommandNotNow = 57010;
inline constexpr qint32 kStringCommandNotBuilt = 57011;

// Query kinds: a command id in decimal or a macro tool's key; a macro name.
inline constexpr qint32 kQueryCommand = 0;
inline constexpr qint32 kQueryMacro = 4;

// Asks the services engine for the state of one command (flags receive the answer) and applies
// the read-only rules of the current workspace. A command that cannot run here is shown but not
// enabled, with the result kEngineNotAvailable: one whose tool's click ends in the engine, which
// does not carry it out, one that starts an outside component that is not installed, and a
// browser command the explorer's tree does not carry out (the engine's word on the shell's own
// commands is dropped). Then the read-only rules: with workspaces on and a read-only workspace, a
// tool of ROState 1 loses the enabled bit, one of ROState 2 the shown bit. The tool is the one
// given, or for kind 0 the main window's tool "QXIDM_" + text. The engine's result code.
qint32 GetCommandState(qint32 kind, const QString& text, qint32& flags, QXToolbarTool* tool);

// GetCommandState of the tool's own key (ToolQueryKey); the key of a numbered tool is not made
// when a ToolStateWalk holds the engine's answer for its number.
qint32 GetToolCommandState(QXToolbarTool* tool, qint32& flags);

// The key a tool is asked by: a macro tool's name without "MAC_POPUP_" or "MAC_"; otherwise its
// id in decimal.
QString ToolQueryKey(const QXToolbarTool* tool);

// The text that says why a command is off, by the result of its GetCommandState: not built
// (kEngineNotAvailable), otherwise nothing open it can work on now.
QString CommandOffReason(qint32 result);
// Why the tool is off, by the result of its GetCommandState: the engine's own word on a command
// it carries out but not now, else CommandOffReason.
QString ToolOffReason(QXToolbarTool* tool, qint32 result);

// While one lives (the pending-update pass holds one over its walk through the tools), what
// stays the same for the whole walk is worked out once instead of per tool: which tools start
// an outside component that is not installed (MainToolbarCalls::MissingComponents), whether the
// read-only rules of workspaces apply and the texts of CommandOffReason. The engine is asked
// about every tool, about many at once with askEngine. An inner one changes nothing.
class ToolStateWalk {
 public:
  ToolStateWalk();
  ~ToolStateWalk();
  // Asks the engine about these commands in one call (QueryCommandStates: each one's state,
  // result and off reason): for the rest of the walk, the state and off reason of a command
  // asked by its number are read from those answers, not asked again one at a time. An engine
  // without that member (or that answers nothing) is asked one at a time as before.
  void askEngine(const QList<qint32>& commands);
  // The walk is at the command of that position of askEngine's list (-1: none): its answer is
  // read there, without looking the command up.
  void useAnswer(qsizetype position);
  // GetToolCommandState of a numbered (not a macro's) tool of the main toolbar's main collection
  // whose command number is id, read at the answer useAnswer points at. browserOff: id is a
  // browser command's that the browser does not carry out (what the caller keeps per tool).
  static qint32 mainToolState(QXToolbarTool* tool, qint32 id, bool browserOff, qint32& flags);
  ToolStateWalk(const ToolStateWalk&) = delete;
  ToolStateWalk& operator=(const ToolStateWalk&) = delete;

 private:
  bool outer_ = false;
};

// Marks the tool for enabling (when the engine reports the command shown and enabled) or
// disabling; a command not shown is also marked for hiding. The tool's disabled reason becomes
// why: the given reason, else what the engine's answer says (CommandOffReason). False for no
// tool and when enabling found the command not shown; otherwise the wish.
bool EnableTool(QXToolbarTool* tool, bool enable, const QString& reason = QString());
// Marks the tool (or the tool of that name in the toolbar's main collection) for showing (only
// when the engine reports the command shown) or hiding. A name not found changes nothing.
void ShowTool(QXToolbar* toolbar, const QVariant& toolOrName, bool show);
void ShowTool(QXToolbar* toolbar, QXToolbarTool* tool, bool show);
// Marks the tool for checking (only when the command is shown and enabled: True) or unchecking
// (True). False otherwise and for no tool.
bool CheckTool(QXToolbarTool* tool, bool check);
// Marks the tool for enabling or disabling as asked, without asking the engine: for the tools
// whose commands a hosted editor control answers for (EditCommands.h). Raises gMenusDirty.
void MarkToolEnabled(QXToolbarTool* tool, bool enable);
// EnableTool, and the new state set on the main window's tool of that name at once. False.
bool EnableToolNow(QXToolbarTool* tool, bool enable);
// Sets or clears the mark that a separator stands before the tool. gMenusDirty is not raised.
void SetToolSeparatorFlag(QXToolbarTool* tool, bool hasSeparator);

// The main window's toolbar (null while there is none) and its tool of that name (null when
// there is none).
QXToolbar* MainToolbar();
qx::com::Ptr<QXToolbarTool> MainTool(const QString& name);

}  // namespace qx::main

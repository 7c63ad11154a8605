#pragma once
// Numbered commands and the window messages of the main window and the floating diagram
// windows. ExecuteMenuCommand runs a command: 251 ends the program, 173 opens the help for
// the help state the keyboard handling left (ShellState's gHelp* members), every other id
// is an engine command (services engine ExecuteCommand; the main window has no minimise box
// while it runs). RouteWmCommand is the shell's handling of one window message.
//
// Window messages travel on the shell's message channel: SendWindowMessage (handled at once)
// and PostWindowMessage (handled when the event loop next runs). They reach RouteWmCommand
// through the installed thread hooks (ThreadHooks.h), for the main window and the floating
// diagram windows only; the window-message numbers are declared there.
#include "main/shell/ThreadHooks.h"

#include <QtGlobal>

namespace qx::main {

inline constexpr qint32 kHelpCommand = 173;
inline constexpr qint32 kHighestMenuCommand = 15000;

// Runs a command (the id is not changed). Before start-up is done only 251 runs (and records
// the shutdown request). Engine and window errors reach the caller; the main window's
// minimise box comes back whether the engine command succeeds or raises. An engine command
// that does not run says why in the status line; one that opens or closes the encyclopedia
// updates the encyclopedia's tool states.
void ExecuteMenuCommand(qint32& commandId);

// The shell's handling of a routed message; 0 unless the message says otherwise (1 for a
// menu command run here and for WM_SETREDRAW; the engine's answer for its own messages).
qint32 RouteWmCommand(qint32 hwnd, quint32 message, qint32 wParam, qint32 lParam);

// The message channel.
qint32 SendWindowMessage(qint32 hwnd, quint32 message, qint32 wParam, qint32 lParam);
void PostWindowMessage(qint32 hwnd, quint32 message, qint32 wParam, qint32 lParam);

}  // namespace qx::main

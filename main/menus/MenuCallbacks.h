#pragma once
// The engine's menu callbacks: every change the engine makes to its menus (insert, append,
// modify, remove, delete, check, enable, show an item) arrives through the QXUI members of the
// same names and is mirrored at once on the main window's command bars (MenuMirror.h names
// the bands and tools). The engine reports inserts and appends after the change and removes
// and deletes before it, so the item is still there to be read.
//
// Arguments as the engine passes them: hMenu the menu's handle; uPosition a 0-based position
// with MF_BYPOSITION (0x400) in uFlags, else a command id; uIDNewItem the command id in the low
// word (a non-zero high word on a command item marks a stereotype variant) or, with MF_POPUP,
// the popup's own menu; text the item text ("&" marks, a Tab before the shortcut). The engine's
// own flag bits: 0x10000 (append: a draw popup or draw command of the active diagram type) and
// 0x20000 (insert, remove, delete: leave the items below a popup alone).
//
// Results: insert, append, remove, delete, check and show 0; modify and enable uFlags, with bit
// 0x1 added when an item to be enabled has no tool or its command is reported not shown.
// Errors never reach the engine: each failing step writes one log line that begins with the
// callback's name and " ERROR " and the callback goes on. While a callback changes tools the
// main window ignores tool clicks (SQXtbUpdating), cleared on every way out.
#include <QString>
#include <QtGlobal>

#include <functional>

namespace qx::main {

qint32 Insert_Menu_Proc(qint32 hMenu, qint32 uPosition, qint32 uFlags, qint32 uIDNewItem, const QString& text);
qint32 Append_Menu_Proc(qint32 hMenu, qint32 uFlags, qint32 uIDNewItem, const QString& text);
qint32 Modify_Menu_Proc(qint32 hMenu, qint32 uPosition, qint32 uFlags, qint32 uIDNewItem, const QString& text);
qint32 Remove_Menu_Proc(qint32 hMenu, qint32 uPosition, qint32 uFlags);
qint32 Delete_Menu_Proc(qint32 hMenu, qint32 uPosition, qint32 uFlags);
qint32 Check_Menu_Proc(qint32 hMenu, qint32 uPosition, qint32 uFlags);
qint32 Enable_Menu_Proc(qint32 hMenu, qint32 uPosition, qint32 uFlags);
// uPosition is a command id; any non-zero bShow shows.
qint32 Show_Menu_Proc(qint32 hMenu, qint32 uPosition, qint32 bShow);

// What QXUI calls for insert, append, remove and delete in a -menutest run: nothing happens,
// the engine gets 0.
qint32 NullInsertMenuProc(qint32 hMenu, qint32 uPosition, qint32 uFlags, qint32 uIDNewItem, const QString& text);
qint32 NullAppendMenuProc(qint32 hMenu, qint32 uFlags, qint32 uIDNewItem, const QString& text);
qint32 NullRemoveMenuProc(qint32 hMenu, qint32 uPosition, qint32 uFlags);

// Mirrors the engine's whole main menu again onto the main-menu band (the draw bands put back
// first when built), then raiseMenuEvents (the caller's: MainMenuUpdate, ToolsMenuUpdate,
// MethodMenuUpdate, ReportsMenuUpdate to the automation clients), then lays the bars out.
// Errors reach the caller.
void ResyncMainMenu(const std::function<void()>& raiseMenuEvents);
// Shows a context band ("id_SYMCONTEXT", "id_DGMCONTEXT") as a popup after applying every
// pending tool state: -1 when shown, 0 otherwise (any other name: nothing at all). x, y and
// flags are not used. gContextMenuShowing is True only during the call, also when it fails;
// errors reach the caller.
qint32 ShowContextMenu(const QString& popupName, qint32 x, qint32 y, qint32 flags);

}  // namespace qx::main

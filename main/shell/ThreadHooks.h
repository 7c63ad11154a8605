#pragma once
// The shell's view of the input and window messages of its own thread: one application event
// filter in place of the six thread hooks (dialog and menu keys, sent and queued window
// messages, keyboard, window activation, mouse). Each hook keeps a non-zero handle in its slot
// of gHookHandles while installed (slot 0 message filter, 1 sent messages, 2 queued messages,
// 3 keyboard, 4 activation, 5 mouse); the end routine removes them one by one through the
// remover installed with the hooks.
//
// The procedures take the hook's code and message in Windows terms, so that the event filter
// and the message channel (CommandRouting.h) feed them alike. A procedure answering 1 discards
// the input.
#include <QtGlobal>
#include <qnamespace.h>

namespace qx::main {

// Window-message numbers of the message channel.
inline constexpr quint32 WM_SIZE = 0x0005;
inline constexpr quint32 WM_SETFOCUS = 0x0007;
inline constexpr quint32 WM_SETREDRAW = 0x000B;
inline constexpr quint32 WM_KEYDOWN = 0x0100;
inline constexpr quint32 WM_SYSKEYDOWN = 0x0104;
inline constexpr quint32 WM_SYSKEYUP = 0x0105;
inline constexpr quint32 WM_COMMAND = 0x0111;
inline constexpr quint32 WM_SYSCOMMAND = 0x0112;
inline constexpr quint32 WM_MENUSELECT = 0x011F;
inline constexpr quint32 WM_LBUTTONDOWN = 0x0201;
inline constexpr quint32 WM_RBUTTONDOWN = 0x0204;
inline constexpr quint32 WM_USER = 0x0400;

inline constexpr qint32 kHookCodeAction = 0;      // HC_ACTION; a dialog's message (message filter)
inline constexpr qint32 kHookCodeMenu = 2;        // the message filter's menu code
inline constexpr qint32 kHookCodeNoRemove = 3;    // keyboard: the message is only looked at
inline constexpr qint32 kHookCodeActivate = 5;    // activation: a window is being activated
inline constexpr quint32 kKeyReleased = 0x80000000u;  // keyboard flags: the key is released
inline constexpr quint32 kAltHeld = 0x20000000u;      // keyboard flags: Alt is held

// Windows virtual-key numbers of the keys the hooks look at.
inline constexpr qint32 VK_BACK = 0x08;
inline constexpr qint32 VK_RETURN = 0x0D;
inline constexpr qint32 VK_LEFT = 0x25;
inline constexpr qint32 VK_RIGHT = 0x27;
inline constexpr qint32 VK_INSERT = 0x2D;
inline constexpr qint32 VK_F1 = 0x70;
inline constexpr qint32 VK_F4 = 0x73;

// Installs the filter and fills gHookHandles in the order of installation; sets
// gHooksInstalled. Also installs the remover the end routine uses.
void InstallThreadHooks();
// Removes everything at once (tests); the slots are cleared.
void RemoveThreadHooks();

// A Qt key as a virtual-key number; 0 for keys without one.
qint32 VirtualKeyOf(int qtKey);
// The Ctrl and Shift keys held, as the keyboard handling saw them last.
Qt::KeyboardModifiers HeldModifiers();

qint32 MsgFilterHookProc(qint32 code, quint32 message, qint32 virtualKey, qint32 hwnd);
qint32 KeyboardHookProc(qint32 code, qint32 virtualKey, quint32 flags);
qint32 CbtHookProc(qint32 code, qint32 activatedHwnd);
qint32 MouseHookProc(qint32 code, quint32 message, qint32 hwnd);
qint32 GetMessageHookProc(qint32 code, qint32 removed, qint32 hwnd, quint32 message, qint32 wParam, qint32 lParam);
qint32 CallWndProcHookProc(qint32 code, qint32 hwnd, quint32 message, qint32 wParam, qint32 lParam);

// Where the hook procedures hand the window messages of the main window and the floating
// diagram windows: the command routing registers its handler (RouteWmCommand) here, so that the
// hooks need not know it. Without one the messages are only looked at.
using WindowMessageRouter = qint32 (*)(qint32 hwnd, quint32 message, qint32 wParam, qint32 lParam);
void setWindowMessageRouter(WindowMessageRouter router);

}  // namespace qx::main

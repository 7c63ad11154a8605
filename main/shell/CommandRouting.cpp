#include "main/shell/CommandRouting.h"

#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/HelpCalls.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/EncyToolStates.h"
#include "main/shell/FQXMain.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/ShellVariant.h"
#include "main/infrastructure/Statline.h"
#include "main/macros/MacroInterrupts.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commands/ToolStates.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/menus/MenusState.h"
#include "main/infrastructure/Shutdown.h"
#include "main/shell/ShellState.h"
#include "main/shell/ThreadHooks.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/Beep.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/WindowStyle.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace qx::main {
namespace {

constexpr qint32 kHelpContextCommand = 15;
// The engine's answer for a command that is disabled now (kEngineNotAvailable: not built).
constexpr qint32 kEngineNoPermission = 107;
constexpr qint32 kStringCommandFailed = 57012;

FQXMain* mainForm() { return state().gMainForm.data(); }

qint32 mainHandle() { return qint32(qx::ui::handleOf(mainForm())); }

// The main window's minimise box, taken away for the life of the guard.
class NoMinimiseBox {
 public:
  NoMinimiseBox() : m_handle(qx::ui::handleOf(mainForm())), m_style(qx::ui::windowStyle(m_handle)) {
    if (m_handle) qx::ui::setWindowStyle(m_handle, m_style & ~qx::ui::WS_MINIMIZEBOX);
  }
  ~NoMinimiseBox() {
    if (m_handle) qx::ui::setWindowStyle(m_handle, m_style);
  }
  NoMinimiseBox(const NoMinimiseBox&) = delete;
  NoMinimiseBox& operator=(const NoMinimiseBox&) = delete;

 private:
  qx::ui::HWND m_handle;
  quint32 m_style;
};

// Whether the engine has an encyclopedia open (its display name is not empty).
bool encyclopediaOpen() {
  ProgramState& s = state();
  if (!s.gImfEngine) return false;
  try {
    QVariantList args{QString(), 1024};
    qx::com::call(s.gImfEngine, "QXGetEncyclopediaDisplayName", args);
    return !args.value(0).toString().isEmpty();
  } catch (const qx::com::ComError&) {
    return false;
  }
}

// The status line's word on an engine command that did not run: one the engine does not allow
// now (nothing to work on), one not built, or the engine's code.
void tellRefused(qint32 rc) {
  QString text;
  if (rc == kEngineNoPermission)
    text = LocalString(kStringCommandNotNow);
  else if (rc == kEngineNotAvailable)
    text = LocalString(kStringCommandNotBuilt);
  else
    text = FormatLocalString(LocalString(kStringCommandFailed), {rc});
  try {
    SetStatusPanelText(1, text);
  } catch (const qx::com::ComError&) {
    // Without a status bar the log keeps the refusal.
  }
}

void showHelp() {
  WriteLog(QStringLiteral("Send Help - Context %1").arg(objectModelState().gHelpContext));
  HelpModifiers& m = shellState().gHelpModifiers;
  if (objectModelState().gHelpContext == 0) {
    if (FQXMain* main = mainForm(); main && main->ATB())
      if (QXToolbarTool* tool = main->ATB()->ActiveTool()) {
        const QString name = tool->name();
        objectModelState().gHelpContext =
            name.startsWith(QLatin1String("MAC_")) ? tool->HelpContextID() : tool->toolID();
        shellState().gHelpToolName = name;
        // The reduced shell's help text stays empty.
        if (!reducedShell()) shellState().gHelpToolCaption = toolCalls().GetToolCaption(name, true);
      }
    m = HelpModifiers{};
    // The main program takes the keys its key hooks saw last; the reduced shell has no key hooks
    // and asks the keyboard.
    const Qt::KeyboardModifiers held = reducedShell() ? qx::ui::heldKeys() : HeldModifiers();
    const bool ctrl = held.testFlag(Qt::ControlModifier), shift = held.testFlag(Qt::ShiftModifier);
    m.ctrlShift = ctrl && shift;
    m.ctrl = ctrl && !shift;
    m.shift = shift && !ctrl;
  }
  auto inform = [](qint32 stringId, const QString& what) {
    ShowMessage(LocalString(stringId) + what, qx::win::vbInformation, QString());
  };
  if (m.ctrl) {
    m.ctrl = false;
    if (objectModelState().gHelpContext != 0)
      inform(29, QString::number(objectModelState().gHelpContext));
    else
      qx::ui::beep();
  } else if (m.ctrlShift) {
    m.ctrlShift = false;
    if (!shellState().gHelpToolName.isEmpty())
      inform(345, shellState().gHelpToolName);
    else
      qx::ui::beep();
  } else if (m.shift) {
    m.shift = false;
    if (!shellState().gHelpToolCaption.isEmpty())
      inform(346, shellState().gHelpToolCaption);
    else
      qx::ui::beep();
  } else if (!reducedShell()) {
    // The reduced shell has no help file.
    const qint32 context = objectModelState().gHelpContext;
    helpCalls().QXWinHelp(mainHandle(), QString(), context ? kHelpContextCommand : 0, context);
  }
  objectModelState().gHelpContext = 0;
  shellState().gHelpToolName.clear();
  shellState().gHelpToolCaption.clear();
  m.ctrl = false;
  m.ctrlShift = false;
}

}  // namespace

void ExecuteMenuCommand(qint32& commandId) {
  ProgramState& s = state();
  WriteLog(QStringLiteral("Calling ExecuteMenuCommand %1").arg(commandId));
  if (!s.gStartupDone) {
    if (commandId != kExitCommand) return;
    objectModelState().gShutdownDuringStartup = true;
  }
  if (commandId == kExitCommand) {
    // A running macro is the user's work: Exit asks first. Stopped, it ends for good, and the
    // close follows once it has returned (the tick takes the request then).
    if (macros::AnyMacroRunning()) {
      if (macros::MacroEndAsked() || macros::ConfirmCloseWhileMacroRuns()) s.gShutdownRequested = true;
      return;
    }
    UnloadMainForm();
    return;
  }
  if (commandId == kHelpCommand) {
    showHelp();
    return;
  }
  // The reduced shell has no engine: no other command runs.
  if (reducedShell()) {
    const NoMinimiseBox guard;
    return;
  }
  const bool openBefore = encyclopediaOpen();
  qint32 rc = 0;
  {
    const NoMinimiseBox guard;
    rc = qx::com::call(s.gServicesEngine, "ExecuteCommand", {commandId}).toInt();
  }
  if (rc != 0) {
    WriteLog(QStringLiteral("ExecuteMenuCommand %1 - engine answered %2").arg(commandId).arg(rc));
    tellRefused(rc);
  }
  // An engine command that opened or closed the encyclopedia changes what can work now.
  if (encyclopediaOpen() != openBefore) UpdateEncyclopediaToolStates();
}

qint32 RouteWmCommand(qint32 hwnd, quint32 message, qint32 wParam, qint32 lParam) {
  ProgramState& s = state();
  if (message == WM_SYSCOMMAND) return 0;
  if (message == WM_SIZE) {
    if (wParam == 1) startupSettings().gInitialWindowPos.windowState = 1;
    return 0;
  }
  if (message == WM_SETREDRAW) return 1;
  if (message == WM_COMMAND) {
    WriteLog(QStringLiteral("WM_COMMAND %1, %2").arg(wParam).arg(lParam));
    if (!shellState().InterceptMessages) return 0;
    qint32 id = wParam & 0xFFFF;
    if (id > kHighestMenuCommand) {
      WriteLog(QStringLiteral("WM_COMMAND - Not handled"));
      return 0;
    }
    FQXMain* main = mainForm();
    const bool isTool = main && main->ATB() && main->ATB()->IsTool(id);
    if (!isTool) {
      ExecuteMenuCommand(id);
      return 1;
    }
    shellState().gPendingToolId = id;
    WriteLog(QStringLiteral("WM_COMMAND - Is toolbar tool so should be handled by ATB - unless it is from a diagram popup"));
    return 0;
  }
  if (message >= WM_USER || message == WM_MENUSELECT) {
    if (message >= WM_USER && commandLineOptions().gNoEngineMessages) return 0;
    return qx::com::call(s.gServicesEngine, "HandleWindowMessage", {hwnd, qint32(message), wParam, lParam}).toInt();
  }
  // WM_SYSKEYDOWN / WM_SYSKEYUP: the main window's menu keys reach its command bars through
  // Qt's own key handling; nothing is forwarded here.
  return 0;
}

qint32 SendWindowMessage(qint32 hwnd, quint32 message, qint32 wParam, qint32 lParam) {
  CallWndProcHookProc(0, hwnd, message, wParam, lParam);
  return 0;
}

void PostWindowMessage(qint32 hwnd, quint32 message, qint32 wParam, qint32 lParam) {
  QTimer::singleShot(0, qApp, [=] { GetMessageHookProc(0, 1, hwnd, message, wParam, lParam); });
}

}  // namespace qx::main

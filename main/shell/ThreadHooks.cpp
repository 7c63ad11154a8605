/*
 * Watches the application's Qt events through one filter and translates them into calls of the
 * hook procedures, which can also be called directly with Windows-style codes and messages. For
 * keys and mouse presses, an answer of 1 becomes true from the filter, which stops Qt from
 * delivering the event. The procedures share shellState(): the swallow flag ties a key press to
 * its release, while the help countdown and pending tool id leave work for a later timer tick.
 * InstallThreadHooks must have run before the two window-message procedures route anything, and
 * the filter is destroyed when the last hook handle is removed.
 */
#include "main/shell/ThreadHooks.h"

#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/DiagramWindowCallbacks.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/HelpCalls.h"
#include "main/shell/FQXMain.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commands/SearchCommand.h"
#include "main/infrastructure/Shutdown.h"
#include "main/shell/ShellState.h"

#include "platform/com/ComError.h"
#include "platform/ui/WindowHandles.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

#include <memory>

namespace qx::main {
namespace {

constexpr quint32 kMsgActivateDiagram1 = 0x47E;
constexpr quint32 kMsgActivateDiagram2 = 0x4FA;
constexpr qint32 kFirstHookHandle = 0x4B000001;

FQXMain* mainForm() { return state().gMainForm.data(); }
QXToolbar* toolbar() {
  FQXMain* main = mainForm();
  return main ? main->ATB() : nullptr;
}

// Written by the filter on each key event it handles, before the hook procedures run, because they
// receive only a key number and flags and look up Ctrl and Shift here.
Qt::KeyboardModifiers& heldModifiers() {
  static Qt::KeyboardModifiers held;
  return held;
}

QWidget* formOf(qint32 hwnd) {
  QWidget* w = qx::ui::windowFromHandle(qx::ui::HWND(hwnd));
  return w;
}

// The diagram form a widget belongs to: the form itself or one of its parents (its diagram
// control and the control's viewport).
QWidget* diagramFormAround(QWidget* w) {
  for (; w; w = w->parentWidget())
    if (IsDiagramForm(w)) return w;
  return nullptr;
}

void makeActiveDiagramForm(QWidget* form) {
  if (FQXMain* main = mainForm()) main->setActiveDiagramForm(form);
}

// Help for the toolbar's active tool; false when there is none.
bool takeActiveToolHelp() {
  QXToolbar* atb = toolbar();
  QXToolbarTool* tool = atb ? atb->ActiveTool() : nullptr;
  if (!tool) return false;
  const QString name = tool->name();
  // The help context is the tool's own HelpContextID for names starting with "MAC_" and the tool
  // id for the others.
  objectModelState().gHelpContext = name.startsWith(QLatin1String("MAC_")) ? tool->HelpContextID() : tool->toolID();
  shellState().gHelpToolName = name;
  shellState().gHelpToolCaption = toolCalls().GetToolCaption(name, true);
  return true;
}

// At most one of the three flags is set: Ctrl with Shift sets ctrlShift alone, and with neither
// key held all three are cleared.
void setModifierFlags() {
  HelpModifiers& m = shellState().gHelpModifiers;
  const Qt::KeyboardModifiers held = HeldModifiers();
  const bool ctrl = held.testFlag(Qt::ControlModifier), shift = held.testFlag(Qt::ShiftModifier);
  m.ctrlShift = ctrl && shift;
  m.ctrl = ctrl && !shift;
  m.shift = shift && !ctrl;
}

bool isTextToolType(qint32 type) { return type == 2 || type == 3 || type == 8; }

// The hooks as one application event filter.
class HookFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        // Qt delivers a key first to the native window and then to the focus widget. Reacting only
        // to the window object keeps one press from running the hooks twice; the mouse case below
        // does the same.
        if (watched->isWindowType()) return key(static_cast<QWindow*>(watched), static_cast<QKeyEvent*>(event));
        break;
      case QEvent::MouseButtonPress:
        if (watched->isWindowType())
          return mouse(static_cast<QWindow*>(watched), static_cast<QMouseEvent*>(event));
        break;
      case QEvent::WindowActivate:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
          CbtHookProc(kHookCodeActivate, qint32(qx::ui::handleOf(static_cast<QWidget*>(watched))));
        break;
      // Only minimising is passed on; restoring or maximising a window produces no call.
      case QEvent::WindowStateChange:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
            static_cast<QWidget*>(watched)->isMinimized())
          CallWndProcHookProc(0, qint32(qx::ui::handleOf(static_cast<QWidget*>(watched))), WM_SIZE, 1, 0);
        break;
      default:
        break;
    }
    return false;
  }

  // MDI children are not top-level windows, so the WindowActivate case does not report them and
  // this signal does. The comparison with m_mdi prevents a second connection to the same area, and
  // using the filter as context ends the connection when the filter is destroyed.
  void watchMdiArea() {
    FQXMain* main = mainForm();
    if (!main || !main->mdiArea() || m_mdi == main->mdiArea()) return;
    m_mdi = main->mdiArea();
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* sub) {
      // Qt emits the signal with null when no sub-window is active any more; the active diagram
      // form is then left as it was.
      if (sub && sub->widget()) CbtHookProc(kHookCodeActivate, qint32(qx::ui::handleOf(sub->widget())));
    });
  }

 private:
  static QWidget* widgetOf(QWindow* window) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowHandle() == window) return w;
    return nullptr;
  }

  bool key(QWindow* window, QKeyEvent* e) {
    heldModifiers() = e->modifiers();
    const qint32 vk = VirtualKeyOf(e->key());
    const bool released = e->type() == QEvent::KeyRelease;
    if (!released) {
      // The message filter runs on presses only and its answer is not used, so the same key still
      // goes on to KeyboardHookProc below.
      QWidget* top = widgetOf(window);
      if (qobject_cast<QMenu*>(top))
        MsgFilterHookProc(kHookCodeMenu, WM_KEYDOWN, vk, qint32(qx::ui::handleOf(top)));
      else if (qobject_cast<QDialog*>(top)) {
        QWidget* focus = QApplication::focusWidget();
        MsgFilterHookProc(kHookCodeAction, WM_KEYDOWN, vk, qint32(qx::ui::handleOf(focus ? focus : top)));
      }
    }
    // An open pop-up menu handles its own keys (arrows, Enter, Escape, mnemonics): only F1 is
    // the hook's there, for the menu's help.
    if (QApplication::activePopupWidget() && vk != VK_F1) {
      // Forgets an earlier discarded press, so that the next release is not discarded on its
      // account.
      shellState().gSwallowKeyUp = false;
      return false;
    }
    quint32 flags = released ? kKeyReleased : 0;
    if (e->modifiers().testFlag(Qt::AltModifier)) flags |= kAltHeld;
    return KeyboardHookProc(kHookCodeAction, vk, flags) == 1;
  }

  bool mouse(QWindow* window, QMouseEvent* e) {
    quint32 message = 0;
    if (e->button() == Qt::LeftButton) message = WM_LBUTTONDOWN;
    if (e->button() == Qt::RightButton) message = WM_RBUTTONDOWN;
    if (!message) return false;
    QWidget* top = widgetOf(window);
    if (!top) return false;
    // The event position is relative to the native window, which matches the top-level widget.
    // childAt gives null over the widget's bare surface, and the top-level widget then stands in.
    QWidget* target = top->childAt(e->position().toPoint());
    return MouseHookProc(kHookCodeAction, message, qint32(qx::ui::handleOf(target ? target : top))) == 1;
  }

  // Becomes null by itself when the area is destroyed, so a new area is connected afterwards.
  QPointer<QMdiArea> m_mdi;
};

std::unique_ptr<HookFilter>& filter() {
  static std::unique_ptr<HookFilter> f;
  return f;
}

// The handles of the hooks still installed.
QList<qint32>& liveHooks() {
  // Held outside ShellState: a state reset empties gHookHandles and gHooksInstalled, but leaves
  // this list and the filter in place.
  static QList<qint32> live;
  return live;
}

// The filter goes with the last hook; the slots of gHookHandles are the end routine's.
void removeHook(qint32 handle) {
  liveHooks().removeAll(handle);
  if (liveHooks().isEmpty() && filter()) {
    // The application object may already be gone during shutdown; the filter is then only
    // destroyed.
    if (qApp) qApp->removeEventFilter(filter().get());
    filter().reset();
  }
}

}  // namespace

Qt::KeyboardModifiers HeldModifiers() { return heldModifiers(); }

// Letters, digits and function keys are consecutive in both numberings, so an offset is enough: C
// is 0x41 + 2 = 0x43 and F4 is 0x70 + 3 = 0x73. Keys that give 0 pass through KeyboardHookProc
// untouched.
qint32 VirtualKeyOf(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 0x41 + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x30 + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
  }
}

void InstallThreadHooks() {
  ShellState& s = shellState();
  if (!filter()) {
    filter() = std::make_unique<HookFilter>();
    qApp->installEventFilter(filter().get());
  }
  // Runs on repeated installs too, so an MDI area that was created or replaced since is picked up.
  filter()->watchMdiArea();
  // Installation order: message filter, queued messages, sent messages, keyboard, activation,
  // mouse.
  constexpr int order[] = {0, 2, 1, 3, 4, 5};
  // Handles count up in installation order while slots follow the table: step 1 puts 0x4B000002 in
  // slot 2 and step 2 puts 0x4B000003 in slot 1. A repeated install writes the same handles and
  // adds no duplicates to the live list.
  for (int i = 0; i < 6; ++i) {
    s.gHookHandles[order[i]] = kFirstHookHandle + i;
    if (!liveHooks().contains(kFirstHookHandle + i)) liveHooks() << kFirstHookHandle + i;
  }
  s.gHooksInstalled = true;
  setThreadHookRemover(removeHook);
}

void RemoveThreadHooks() {
  ShellState& s = shellState();
  // Iterates over a copy because removeHook changes the live list; the last pass also destroys the
  // filter.
  for (qint32 h : QList<qint32>(liveHooks())) removeHook(h);
  s.gHookHandles = {};
  s.gHooksInstalled = false;
}

qint32 MsgFilterHookProc(qint32 code, quint32 message, qint32 virtualKey, qint32 hwnd) {
  if (code < 0 || message != WM_KEYDOWN || virtualKey != VK_F1) return 0;
  qint32 id = 0;
  if (code == kHookCodeAction) {
    QWidget* w = formOf(hwnd);
    QWidget* top = w ? w->window() : nullptr;
    id = helpCalls().GetDialogHelpID(qint32(qx::ui::handleOf(top)));
  } else if (code == kHookCodeMenu) {
    id = helpCalls().GetActiveSubMenuHelpID();
  }
  // An id of 0 leaves the earlier help context and countdown alone. Otherwise the help is only
  // scheduled here, and F1 itself is not discarded.
  if (id != 0) {
    objectModelState().gHelpContext = id;
    shellState().gHelpCountdown = 1;
  }
  return 0;
}

qint32 KeyboardHookProc(qint32 code, qint32 virtualKey, quint32 flags) {
  if (code < 0) return 0;
  if (code == kHookCodeNoRemove) return 0;
  ShellState& s = shellState();
  const bool released = flags & kKeyReleased;
  QXToolbar* atb = toolbar();
  const bool eating = atb && atb->IsEatingKeypresses();
  qint32 result = 0;
  // F1 acts on its release, and only while the toolbar is eating keys; the press and other F1
  // releases pass through.
  if (virtualKey == VK_F1) {
    if (released && eating) {
      takeActiveToolHelp();
      setModifierFlags();
      s.gHelpCountdown = 1;
      result = 1;
    }
  } else if ((flags & kAltHeld) && virtualKey == VK_F4) {
    // The press passes through; the release leaves the exit command for the timer, so the program
    // is not closed from inside event delivery.
    if (released) {
      s.gPendingToolId = kExitCommand;
      result = 1;
    }
  } else if (virtualKey == 0) {
  } else if (released) {
    // Completes a discarded press: Enter in QXIDM_10055 sets the flag and answers 1, then its
    // release answers 1 here and clears the flag.
    if (s.gSwallowKeyUp) {
      s.gSwallowKeyUp = false;
      result = 1;
    }
  } else if (eating) {
    result = 1;
    s.gSwallowKeyUp = true;
  } else {
    const qint32 type = atb ? atb->GetCurrentSelectedToolType() : -1;
    // A missing toolbar also gives -1, so this return is what guarantees a non-null atb further
    // down.
    if (type == -1) {
      s.gSwallowKeyUp = false;
      return 0;
    }
    if (isTextToolType(type)) {
      // Shift adds Insert to the editing keys: Shift+Insert is discarded here, while Insert alone
      // passes.
      const bool shift = HeldModifiers().testFlag(Qt::ShiftModifier);
      const bool editing = shift ? (virtualKey == VK_INSERT || virtualKey == VK_BACK || virtualKey == VK_LEFT ||
                                    virtualKey == VK_RIGHT)
                                 : (virtualKey == VK_BACK || virtualKey == VK_LEFT || virtualKey == VK_RIGHT);
      if (editing) {
        result = 1;
        s.gSwallowKeyUp = true;
      } else {
        s.gSwallowKeyUp = false;
      }
    } else {
      s.gSwallowKeyUp = false;
    }
    if (QXToolbarTool* tool = atb->GetCurrentSelectedTool()) {
      // The search box's key filter never takes the key; the work-reference box keeps Enter.
      if (tool->name() == QLatin1String("QXIDM_10036")) {
        try {
          // Joins the modifiers of the last key event with those the platform reports now, so a
          // key known to either source counts.
          SearchComboKeyDown(virtualKey, tool, HeldModifiers() | QGuiApplication::queryKeyboardModifiers());
        } catch (const qx::com::ComError&) {
          // A key typed before the history was loaded: nothing to enable.
        }
      }
      if (tool->name() == QLatin1String("QXIDM_10055") && virtualKey == VK_RETURN) {
        result = 1;
        s.gSwallowKeyUp = true;
      }
    }
  }
  return result;
}

qint32 CbtHookProc(qint32 code, qint32 activatedHwnd) {
  if (code != kHookCodeActivate) return 0;
  // The first form with this handle ends the search; if it is no diagram, the active diagram form
  // stays unchanged.
  for (QWidget* form : LoadedForms()) {
    if (qint32(qx::ui::handleOf(form)) != activatedHwnd) continue;
    if (IsDiagramForm(form)) makeActiveDiagramForm(form);
    break;
  }
  return 0;
}

qint32 MouseHookProc(qint32 code, quint32 message, qint32 hwnd) {
  FQXMain* main = mainForm();
  if (code != kHookCodeAction || !main || !main->ActiveDiagramForm()) return 0;
  if (message != WM_LBUTTONDOWN && message != WM_RBUTTONDOWN) return 0;
  QWidget* form = diagramFormAround(formOf(hwnd));
  // A click inside the diagram that is already active passes through. Only a click that switches
  // diagrams is discarded, so it activates the form without also acting on its content.
  if (!form || form == main->ActiveDiagramForm()) return 0;
  main->setActiveDiagramForm(form);
  // A docked diagram is activated through its MDI area and a floating one as a window of its own.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()); sub && sub->mdiArea())
    sub->mdiArea()->setActiveSubWindow(sub);
  else
    form->activateWindow();
  form->setFocus(Qt::MouseFocusReason);
  return 1;
}

namespace {
WindowMessageRouter& messageRouter() {
  static WindowMessageRouter router = nullptr;
  return router;
}

void routeMessage(qint32 hwnd, quint32 message, qint32 wParam, qint32 lParam) {
  // The router's answer is dropped; the message hooks return 0 whatever it says.
  if (WindowMessageRouter router = messageRouter()) router(hwnd, message, wParam, lParam);
}
}  // namespace

void setWindowMessageRouter(WindowMessageRouter router) { messageRouter() = router; }

qint32 GetMessageHookProc(qint32 code, qint32 removed, qint32 hwnd, quint32 message, qint32 wParam, qint32 lParam) {
  if (code < 0 || !shellState().gHooksInstalled) return 0;
  FQXMain* main = mainForm();
  QWidget* w = formOf(hwnd);
  if (main && w == main) {
    // A queued message that is only peeked at turns up again when it is taken out, so the main
    // window routes it just for removed == 1. Floating diagrams are routed for either value.
    if (removed == 1) routeMessage(hwnd, message, wParam, lParam);
  } else if (IsFloatingDiagramForm(w)) {
    routeMessage(hwnd, message, wParam, lParam);
  }
  return 0;
}

qint32 CallWndProcHookProc(qint32 code, qint32 hwnd, quint32 message, qint32 wParam, qint32 lParam) {
  if (code < 0 || !shellState().gHooksInstalled) return 0;
  FQXMain* main = mainForm();
  QWidget* w = formOf(hwnd);
  if (main && w == main) {
    routeMessage(hwnd, message, wParam, lParam);
  } else if (IsFloatingDiagramForm(w)) {
    // The form becomes active before the message is routed, so the handler already sees it as the
    // active diagram.
    if (message == kMsgActivateDiagram1 || message == kMsgActivateDiagram2) makeActiveDiagramForm(w);
    routeMessage(hwnd, message, wParam, lParam);
  }
  return 0;
}

}  // namespace qx::main

/*
 * Keeps a set of dockable panes, the tab groups they sit in and the docked or floating frames
 * around those groups, and turns the arrangement into text and back. The capitalised methods
 * taking QVariants check their arguments and pass them to lower-case ones, which change the panes
 * and m_layout and report through changed() to an optional observer. Panes stand at the same index
 * in m_panes, which keeps them alive, and in m_rawPanes, and a placed pane is listed by the one
 * group its m_group names. Event handlers can call back into the control, so pane and group are
 * checked again after an event before they are used.
 */
#include "platform/ui/docking/DockingControl.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/WindowHandles.h"

#include <QHash>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <map>

namespace qx::ui {

using qx::com::ObjectRef;
using qx::com::Ptr;

namespace {

const QString kSource = QStringLiteral("DockingControl");

// Does not return, so callers may use the checked value straight after the call.
[[noreturn]] void invalidArgument(const QString& what) {
  qx::com::raiseError(qx::com::InvalidProcedureCall, what, kSource);
}

// A caller can say "no pane" in four ways: Empty, a missing argument, Nothing or Null. All four
// count as the same here.
bool isNoObject(const QVariant& v) {
  return qx::com::isEmpty(v) || qx::com::isMissing(v) || qx::com::isNothing(v) || qx::com::isNull(v);
}

int intArg(const QVariant& v) { return qx::com::convertTo(v, QMetaType::fromType<int>()).toInt(); }

}  // namespace

DockingControl::DockingControl(QObject* parent)
    : Object(parent),
      m_options(qx::com::makePtr<DockingOptions>()),
      m_panelSettings(qx::com::makePtr<NumberedSettings>()),
      m_tipSettings(qx::com::makePtr<NumberedSettings>()) {
  // Any change to the options counts as a change of the control, whichever option number is
  // reported.
  m_options->setOnChange([this](int) { changed(); });
}

DockingControl::~DockingControl() {
  // The observer hears it first: nothing it does while the panes go may reach them.
  if (m_observer) m_observer->dockingDestroyed();
  // References held elsewhere can keep a pane alive longer than the control. This clears their
  // pointers back to it.
  removeAllPanes();
}

void DockingControl::changed() {
  if (m_observer) m_observer->dockingChanged();
}

// --- arguments ---

void DockingControl::checkPane(const DockingPane* pane) const {
  if (!pane) invalidArgument(QStringLiteral("No pane was given"));
  // A destroyed pane that a caller still holds has no m_control and is refused here, as is a pane
  // belonging to another control.
  if (pane->m_control != this || !pane->m_group) invalidArgument(QStringLiteral("The pane is not a pane of this control"));
}

// Turns a variant into a pane that is known to belong to this control. With nothingAllowed, used
// for the neighbour of a new pane, "no object" gives null; otherwise it raises an error. A value
// that is no object, or an object of another class, is a type mismatch.
DockingPane* DockingControl::paneArg(const QVariant& value, const char* what, bool nothingAllowed) const {
  if (isNoObject(value)) {
    if (nothingAllowed) return nullptr;
    invalidArgument(QStringLiteral("The %1 pane is missing").arg(QLatin1String(what)));
  }
  if (!qx::com::isObject(value)) qx::com::raiseError(qx::com::TypeMismatch, {}, kSource);
  auto* pane = qx::com::toObjectRef(value).as<DockingPane>();
  if (!pane) qx::com::raiseError(qx::com::TypeMismatch, {}, kSource);
  checkPane(pane);
  return pane;
}

ObjectRef DockingControl::Item(int Index) const {
  DockingPane* p = pane(Index);
  if (!p) qx::com::raiseError(qx::com::SubscriptOutOfRange, {}, kSource);
  return ObjectRef(p);
}

// Indexes start at 1: index 1 reads position 0, while 0 and anything past the end give null.
// Item() turns that null into an error.
DockingPane* DockingControl::pane(int index) const {
  return index >= 1 && index <= m_rawPanes.size() ? m_rawPanes.at(index - 1) : nullptr;
}

// createPane does not compare ids, so when two panes share one, the earlier in control order is
// found.
DockingPane* DockingControl::paneById(int id) const {
  for (DockingPane* p : m_rawPanes)
    if (p->m_id == id) return p;
  return nullptr;
}

ObjectRef DockingControl::CreatePane(QVariant& Id, int Width, int Height, QVariant& Direction,
                                     const QVariant& Neighbour) {
  const int id = intArg(Id);
  const int direction = intArg(Direction);
  // Checked before the cast, so that a number outside 0 to 3 never becomes a DockSide. createPane
  // checks again for callers that reach it directly.
  if (direction < 0 || direction > 3) invalidArgument(QStringLiteral("The direction must be 0 to 3"));
  DockingPane* neighbour = paneArg(Neighbour, "neighbour", true);
  return ObjectRef(createPane(id, Width, Height, DockSide(direction), neighbour));
}

void DockingControl::AttachPane(const QVariant& Pane, const QVariant& Target) {
  attachPane(paneArg(Pane, "attached"), paneArg(Target, "target"));
}

void DockingControl::HidePane(const QVariant& Pane) { hidePane(paneArg(Pane, "hidden")); }

// An unknown id raises no error; the result is then built from a null pane.
ObjectRef DockingControl::ShowPane(QVariant& Id) { return ObjectRef(showPane(intArg(Id))); }

void DockingControl::DestroyPane(const QVariant& Pane) { destroyPane(paneArg(Pane, "destroyed")); }

void DockingControl::FloatPane(const QVariant& Pane, int Left, int Top, int Right, int Bottom) {
  DockingPane* pane = paneArg(Pane, "floated");
  if (Right <= Left || Bottom <= Top) invalidArgument(QStringLiteral("The floating rectangle is empty"));
  // The caller gives edges, QRect wants a width and a height: 10, 20, 110, 70 becomes a rectangle
  // 100 wide and 50 high at (10, 20).
  floatPane(pane, QRect(Left, Top, Right - Left, Bottom - Top));
}

void DockingControl::setTheme(int theme) {
  if (theme == m_theme) return;
  m_theme = theme;
  changed();
}

// Unlike the theme, the icons are not compared with the old ones, so each assignment notifies the
// observer.
void DockingControl::setIcons(const ObjectRef& icons) {
  m_icons = icons;
  changed();
}

// --- groups and states ---

bool DockingControl::isShown(const DockingPane* pane) const {
  if (pane->m_closed || !pane->m_group) return false;
  // An auto-hidden pane is seen only while it is slid out, whatever tab its group has selected.
  // Any other pane is seen when it is the selected tab.
  return pane->m_autoHidden ? m_slidOut == pane : pane->m_group->selected == pane;
}

// Repairs the selection of a group after a pane in it was closed, hidden or removed. A selected
// pane that can still be shown is kept.
void DockingControl::reselect(DockNode* group) {
  auto visible = [](const DockingPane* p) { return !p->m_closed && !p->m_autoHidden; };
  DockingPane* current = group->selected;
  if (current && group->panes.contains(current) && visible(current)) return;
  // The nearest shown tab after the one that went, else the first shown one.
  const qsizetype from = current ? group->panes.indexOf(current) : -1;
  // Without a current pane in the list "from" is -1 and this loop covers the whole group. With
  // tabs A, B, C and B just hidden it tries C first, and the second loop then finds A.
  for (qsizetype i = from + 1; i < group->panes.size(); ++i)
    if (visible(group->panes.at(i))) {
      group->selected = group->panes.at(i);
      return;
    }
  for (DockingPane* p : group->panes)
    if (visible(p)) {
      group->selected = p;
      return;
    }
  // No tab can be shown. The selection stays on a member of the group even though that pane is
  // closed or auto-hidden, so a selected pane is not necessarily a visible one. Null is left only
  // for an empty group.
  if (!group->panes.contains(current)) group->selected = group->panes.isEmpty() ? nullptr : group->panes.front();
}

// Call this after the closed or auto-hidden flag has been set, because reselect() reads those
// flags. Clearing m_windowAsked lets the pane ask for a window again the next time it is shown.
void DockingControl::paneHidden(DockingPane* pane) {
  if (m_active == pane) m_active = nullptr;
  if (m_slidOut == pane) m_slidOut = nullptr;
  pane->m_windowAsked = false;
  if (pane->m_group) reselect(pane->m_group);
}

// Sets both ends of the link but neither leaves the old group nor selects the pane. Callers detach
// first and choose the tab themselves.
void DockingControl::addToGroup(DockingPane* pane, DockNode* group) {
  group->panes.append(pane);
  pane->m_group = group;
}

// Takes the pane out of its group and keeps the pane itself alive. The group may be deleted here,
// so a pointer to it must not be used after the call.
void DockingControl::detach(DockingPane* pane) {
  DockNode* group = pane->m_group;
  if (!group) return;
  pane->m_group = nullptr;
  if (group->panes.size() == 1) {
    group->panes.clear();
    m_layout.take(group);  // the group goes with its last pane
    return;
  }
  if (group->selected == pane) {
    // Hand the tab on before the pane leaves the group.
    const qsizetype i = group->panes.indexOf(pane);
    // After the removal, position i holds the pane that followed. With A, B, C and B leaving, i is
    // 1 and the list A, C gives C. If nothing from there on can be shown, the selection is still
    // null and reselect() searches from the start.
    group->selected = nullptr;
    group->panes.removeAt(i);
    for (qsizetype k = i; k < group->panes.size() && !group->selected; ++k)
      if (!group->panes.at(k)->m_closed && !group->panes.at(k)->m_autoHidden) group->selected = group->panes.at(k);
    reselect(group);
  } else {
    group->panes.removeOne(pane);
  }
}

void DockingControl::setPaneClosed(DockingPane* pane, bool closed) {
  if (pane->m_closed == closed) return;
  pane->m_closed = closed;
  if (closed) {
    paneHidden(pane);
  } else if (!pane->m_autoHidden) {
    // A reopened pane takes the tab only when the selected one cannot be shown; otherwise it waits
    // behind it. Callers that want it in front use showPane.
    DockingPane* sel = pane->m_group->selected;
    if (!sel || sel->m_closed || sel->m_autoHidden) pane->m_group->selected = pane;
  }
  changed();
}

void DockingControl::setPaneAutoHidden(DockingPane* pane, bool autoHidden) {
  if (pane->m_autoHidden == autoHidden) return;
  const DockFrame* frame = m_layout.frameOf(pane->m_group);
  if (autoHidden && frame && frame->floating) return;  // floating panes have no side bar
  // The flag has to change before paneHidden(), which would otherwise find the pane still visible
  // and leave it selected.
  pane->m_autoHidden = autoHidden;
  if (autoHidden) {
    paneHidden(pane);
  } else {
    if (m_slidOut == pane) m_slidOut = nullptr;
    // A pane coming back from the side bar takes the front tab of its group, unless it is closed.
    if (!pane->m_closed) pane->m_group->selected = pane;
  }
  changed();
}

void DockingControl::setWindow(DockingPane* pane, int handle) {
  if (handle == 0) {
    // Parked: the pane is asked for a window again when it is next shown.
    pane->m_windowAsked = false;
    if (!pane->m_handle && !pane->m_window) return;
    pane->m_handle = 0;
    pane->m_window = nullptr;
    changed();
    return;
  }
  // Negative handles are not looked up and end in the same error as a handle for which no window
  // is found.
  QWidget* window = handle > 0 ? windowFromHandle(HWND(handle)) : nullptr;
  if (!window) invalidArgument(QStringLiteral("The handle %1 names no window").arg(handle));
  if (pane->m_window == window && pane->m_handle == handle) return;
  // A window lives in one pane at a time.
  for (DockingPane* other : m_rawPanes)
    if (other != pane && other->m_window == window) {
      // The pane that had the window loses both its handle and its pointer, so that two panes
      // never lay claim to one widget.
      other->m_handle = 0;
      other->m_window = nullptr;
    }
  pane->m_handle = handle;
  pane->m_window = window;
  changed();
}

// --- events ---

bool DockingControl::raiseAction(int code, DockingPane* pane, bool cancellable) {
  QVariant cancel = false;
  emit Action(code, ObjectRef(pane), cancel);
  if (!cancellable) return false;
  bool ok = false;
  // Handlers may answer with a number, a Boolean or text. -1 cancels and 0 does not, while the
  // text "True" is no number and is decided by toBool().
  const double n = cancel.toDouble(&ok);
  return ok ? n != 0 : cancel.toBool();
}

void DockingControl::askForWindow(DockingPane* pane, bool always) {
  // Only a visible pane without a window asks for one. It asks once per showing unless "always" is
  // set, which showPane uses to ask again.
  if (pane->Handle() != 0 || !isShown(pane)) return;
  if (pane->m_windowAsked && !always) return;
  // Set before the signal goes out, so that a handler which causes another ordinary request does
  // not start the same one again.
  pane->m_windowAsked = true;
  emit AttachRequest(ObjectRef(pane));
}

// --- operations ---

DockingPane* DockingControl::createPane(int id, int width, int height, DockSide side, DockingPane* neighbour) {
  if (width < 0 || height < 0) invalidArgument(QStringLiteral("A pane's size cannot be negative"));
  if (int(side) < 0 || int(side) > 3) invalidArgument(QStringLiteral("The direction must be 0 to 3"));
  if (neighbour) checkPane(neighbour);
  // A new pane starts in a group of its own, placed next to the neighbour's group or at the edge
  // of the layout. To make it a tab of an existing group, attachPane is called afterwards.
  auto group = m_layout.makeGroup(QSize(width, height));
  DockNode* placed = neighbour ? m_layout.dockBeside(std::move(group), neighbour->m_group, side)
                               : m_layout.dockAtSide(std::move(group), side);
  Ptr<DockingPane> pane(new DockingPane(this, id));
  // Both lists must be extended together, because destroyPane removes by one common index.
  m_panes.append(pane);
  m_rawPanes.append(pane.get());
  addToGroup(pane.get(), placed);
  placed->selected = pane.get();
  changed();
  return pane.get();
}

void DockingControl::attachPane(DockingPane* pane, DockingPane* target) {
  checkPane(pane);
  checkPane(target);
  // Besides skipping needless work, this protects the target: as the groups differ, detach()
  // cannot delete the one the pane is about to join.
  if (pane == target || pane->m_group == target->m_group) return;
  detach(pane);
  addToGroup(pane, target->m_group);
  pane->m_autoHidden = false;
  if (m_slidOut == pane) m_slidOut = nullptr;
  if (!pane->m_closed) target->m_group->selected = pane;
  changed();
}

void DockingControl::hidePane(DockingPane* pane) {
  checkPane(pane);
  const DockFrame* frame = m_layout.frameOf(pane->m_group);
  if (frame && frame->floating) return;
  // Already in the side bar and open, so no events are raised for it.
  if (pane->m_autoHidden && !pane->m_closed) return;
  Ptr<DockingPane> keep(pane);
  if (raiseAction(DockingActionPinning, pane, true) || pane->m_control != this) return;
  // A closed pane opens into the side bar.
  pane->m_closed = false;
  // Cleared so that the next call sees a change. For a pane both closed and auto-hidden,
  // setPaneAutoHidden would otherwise return at once and skip the notification.
  pane->m_autoHidden = false;
  setPaneAutoHidden(pane, true);
  raiseAction(DockingActionPinned, pane, false);
}

void DockingControl::closePane(DockingPane* pane) {
  if (!pane || pane->m_control != this || pane->m_closed) return;
  Ptr<DockingPane> keep(pane);
  // The handler may have destroyed or closed the pane itself. Checking again avoids a second
  // Closed event for the same closing.
  if (raiseAction(DockingActionClosing, pane, true) || pane->m_control != this || pane->m_closed) return;
  setPaneClosed(pane, true);
  raiseAction(DockingActionClosed, pane, false);
}

void DockingControl::selectPane(DockingPane* pane) {
  if (!pane || pane->m_control != this || pane->m_closed) return;
  Ptr<DockingPane> keep(pane);
  if (pane->m_autoHidden) {
    // Sliding out leaves the group's selected tab alone, so the docked tabs look the same once the
    // pane slides back.
    m_slidOut = pane;
  } else {
    pane->m_group->selected = pane;
    if (m_slidOut && m_slidOut != pane) m_slidOut = nullptr;
  }
  changed();
  askForWindow(pane, false);
  if (m_active == pane || pane->m_control != this) return;
  DockingPane* previous = m_active;
  // The new active pane is stored before either event is raised, so a handler that asks or calls
  // back meets the new state. The previous pane is kept alive for its own event.
  m_active = pane;
  Ptr<DockingPane> keepPrevious(previous);
  if (previous) raiseAction(DockingActionDeactivated, previous, false);
  // A handler of the Deactivated event may have activated another pane or destroyed this one. Then
  // no Activated event is raised for it.
  if (pane->m_control == this && m_active == pane) raiseAction(DockingActionActivated, pane, false);
}

// Differs from selectPane in three ways: it also opens a closed pane, it asks for a window on each
// call while there is none, and it neither changes the active pane nor raises activation events.
DockingPane* DockingControl::showPane(int id) {
  DockingPane* pane = paneById(id);
  if (!pane) return nullptr;
  Ptr<DockingPane> keep(pane);
  pane->m_closed = false;
  if (pane->m_autoHidden) {
    m_slidOut = pane;
  } else {
    pane->m_group->selected = pane;
    if (m_slidOut && m_slidOut != pane) m_slidOut = nullptr;
  }
  changed();
  askForWindow(pane, true);
  // A handler of the window request may have destroyed the pane, and null tells the caller so.
  return pane->m_control == this ? pane : nullptr;
}

void DockingControl::destroyPane(DockingPane* pane) {
  checkPane(pane);
  // The list may hold the last reference, and the pane is still used while it is being taken out.
  Ptr<DockingPane> keep(pane);
  detach(pane);
  if (m_active == pane) m_active = nullptr;
  if (m_slidOut == pane) m_slidOut = nullptr;
  pane->m_handle = 0;
  pane->m_window = nullptr;
  // From here on checkPane() refuses the pane, even if a caller still holds a reference to it.
  pane->m_control = nullptr;
  const qsizetype i = m_rawPanes.indexOf(pane);
  m_rawPanes.removeAt(i);
  m_panes.removeAt(i);
  changed();
}

void DockingControl::floatPane(DockingPane* pane, const QRect& rect) {
  checkPane(pane);
  if (!rect.isValid() || rect.isEmpty()) invalidArgument(QStringLiteral("The floating rectangle is empty"));
  DockNode* group = pane->m_group;
  DockFrame* frame = m_layout.frameOf(group);
  // A pane already alone in a floating frame is just moved, so its frame and group stay the same
  // objects. In all other cases it leaves its tab group behind and gets a new frame.
  if (frame && frame->floating && frame->node.get() == group && group->panes.size() == 1) {
    frame->rect = rect;
    group->size = rect.size();
    changed();
    return;
  }
  detach(pane);
  DockNode* placed = m_layout.addFloating(m_layout.makeGroup(rect.size()), rect);
  addToGroup(pane, placed);
  placed->selected = pane;
  pane->m_autoHidden = false;
  if (m_slidOut == pane) m_slidOut = nullptr;
  changed();
}

void DockingControl::requestWindows() {
  // A copy, because handlers of the request may create or destroy panes while the loop runs. Those
  // destroyed in the meantime are recognised by their m_control and skipped.
  const QList<Ptr<DockingPane>> panes = m_panes;
  for (const Ptr<DockingPane>& p : panes)
    if (p->m_control == this) askForWindow(p.get(), false);
}

void DockingControl::refresh() {
  // Windows are requested first, so that those handed over by the handlers are in place when the
  // observer refreshes.
  requestWindows();
  if (m_observer) m_observer->dockingRefresh();
}

// Raises no events and does not call changed(); loadState does that itself, and in the destructor
// the observer has already been told. The pointers in the panes are cleared before the groups they
// name are deleted.
void DockingControl::removeAllPanes() {
  for (const Ptr<DockingPane>& p : m_panes) {
    p->m_control = nullptr;
    p->m_group = nullptr;
    p->m_handle = 0;
    p->m_window = nullptr;
  }
  m_active = nullptr;
  m_slidOut = nullptr;
  m_layout.clear();
  m_rawPanes.clear();
  m_panes.clear();
}

// --- what the user did in a view ---

void DockingControl::userUnpin(DockingPane* pane) {
  if (!pane || pane->m_control != this || !pane->m_autoHidden) return;
  Ptr<DockingPane> keep(pane);
  if (raiseAction(DockingActionDocking, pane, true) || pane->m_control != this) return;
  setPaneAutoHidden(pane, false);
  raiseAction(DockingActionDocked, pane, false);
}

void DockingControl::userSlideIn() {
  if (!m_slidOut) return;
  m_slidOut = nullptr;
  changed();
}

namespace {

// Compares addresses without following the pointer, so it also works for a group that was deleted
// since the view last saw it.
bool inLayout(const DockingLayout& layout, const DockNode* group) { return layout.groups().contains(group); }

// Events are raised for a pane, not for a group, so the selected tab speaks for the whole group,
// or the first one if none is selected.
DockingPane* representative(const DockNode* group) {
  return group->selected ? group->selected : (group->panes.isEmpty() ? nullptr : group->panes.front());
}

}  // namespace

void DockingControl::userFloatGroup(DockNode* group, const QRect& rect) {
  if (!inLayout(m_layout, group) || rect.isEmpty()) return;
  Ptr<DockingPane> pane(representative(group));
  if (!pane) return;
  if (raiseAction(DockingActionFloating, pane.get(), true)) {
    changed();  // the view puts the group back
    return;
  }
  // The handler may have destroyed the group's panes, and the group with them, so the pointer is
  // tested again before use.
  if (!inLayout(m_layout, group)) return;
  DockFrame* frame = m_layout.frameOf(group);
  if (frame->floating && frame->node.get() == group) {
    frame->rect = rect;
  } else {
    // The same node moves to its new frame, so the m_group pointers of its panes stay right. All
    // tabs go along, whereas floatPane takes out a single one.
    std::unique_ptr<DockNode> node = m_layout.take(group);
    node->size = rect.size();
    for (DockingPane* p : node->panes) p->m_autoHidden = false;
    m_layout.addFloating(std::move(node), rect);
  }
  changed();
  if (pane->m_control == this) raiseAction(DockingActionFloated, pane.get(), false);
}

void DockingControl::userDockGroup(DockNode* group, DockSide side) {
  if (!inLayout(m_layout, group)) return;
  const DockFrame* frame = m_layout.frameOf(group);
  // Dropped on the side where it already is: nothing changes and no event is raised.
  if (!frame->floating && frame->side == side) return;
  Ptr<DockingPane> pane(representative(group));
  if (!pane) return;
  if (raiseAction(DockingActionDocking, pane.get(), true)) {
    changed();
    return;
  }
  if (!inLayout(m_layout, group)) return;
  m_layout.dockAtSide(m_layout.take(group), side);
  changed();
  if (pane->m_control == this) raiseAction(DockingActionDocked, pane.get(), false);
}

// Stores what the view has already done and does not call changed(), so the observer is not called
// back for its own resize. Zero is accepted, negative sizes are not.
void DockingControl::userResizedGroup(DockNode* group, const QSize& size) {
  if (inLayout(m_layout, group) && size.isValid()) group->size = size;
}

void DockingControl::userMovedFloatingFrame(DockNode* group, const QRect& rect) {
  if (!inLayout(m_layout, group) || rect.isEmpty()) return;
  DockFrame* frame = m_layout.frameOf(group);
  // The position belongs to the frame as a whole, so it is accepted only from the group that fills
  // the frame by itself.
  if (frame->floating && frame->node.get() == group) frame->rect = rect;
}

// --- layout text ---
//
//   QXDockLayout version=1;
//   pane n=1 id=3 tag=65538 icon=30005 options=0 closed=0 autohidden=0 title=Classic%20explorer;
//   frame n=1 side=right;
//   split n=2 parent=1 orientation=v;
//   group n=3 parent=2 size=300,400 panes=1,2 selected=2;
//   frame n=4 float=700,250,950,430;
//   group n=5 parent=4 size=250,180 panes=3 selected=3;
//   end;
//
// Panes come first, so a text cut short keeps every pane it still names; a parent record
// comes before its children. Titles are percent-encoded UTF-8, so the text is printable ASCII
// without spaces inside values and without the characters XML text would have to escape.

namespace {

const QString kHeader = QStringLiteral("QXDockLayout");
// The position in this table is the numeric value of DockSide, used in both directions. Changing
// the order or the words changes the meaning of layouts saved before.
const char* const kSides[] = {"left", "right", "top", "bottom"};

QString sizeText(const QSize& s) { return QStringLiteral("%1,%2").arg(s.width()).arg(s.height()); }

// One line of the text, split but not yet interpreted. Values stay text until they are used, and a
// key given twice keeps its last value.
struct Record {
  int line = 0;
  QString kind;
  QHash<QString, QString> fields;
};

// Succeeds only with exactly the wanted number of integers: "300,400" passes for 2, while "300"
// and "300,x" fail. After a failure "out" may be partly filled and must not be used.
bool parseInts(const QString& text, int count, QList<int>& out) {
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != count) return false;
  out.clear();
  for (const QString& p : parts) {
    bool ok = false;
    out.append(p.toInt(&ok));
    if (!ok) return false;
  }
  return true;
}

}  // namespace

QString DockingControl::saveState() {
  // The observer comes first, so that whatever it still writes into the layout, such as current
  // sizes, is part of the text.
  if (m_observer) m_observer->dockingCapture();
  QStringList lines;
  lines << kHeader + QStringLiteral(" version=1;");
  // Groups refer to panes by their place in control order, from 1, and not by id, since ids may
  // repeat.
  QHash<const DockingPane*, int> paneNo;
  for (qsizetype i = 0; i < m_rawPanes.size(); ++i) {
    const DockingPane* p = m_rawPanes.at(i);
    paneNo.insert(p, int(i + 1));
    // The title has to be the last argument: encoded it can contain sequences like %20, which a
    // later arg() would take for a place to fill. The encoding also removes spaces, semicolons and
    // line breaks, on which the loader splits.
    lines << QStringLiteral("pane n=%1 id=%2 tag=%3 icon=%4 options=%5 closed=%6 autohidden=%7 title=%8;")
                 .arg(i + 1)
                 .arg(p->m_id)
                 .arg(p->m_tag)
                 .arg(p->m_iconId)
                 .arg(p->m_options)
                 .arg(p->m_closed ? 1 : 0)
                 .arg(p->m_autoHidden ? 1 : 0)
                 .arg(QString::fromLatin1(QUrl::toPercentEncoding(p->m_title)));
  }
  int next = 1;
  std::function<void(const DockNode*, int)> writeNode = [&](const DockNode* node, int parent) {
    // Frames, splits and groups share one counter. The number is taken before going down to the
    // children, which puts a parent both earlier in the text and lower in number.
    const int n = next++;
    if (node->split) {
      lines << QStringLiteral("split n=%1 parent=%2 orientation=%3;")
                   .arg(n)
                   .arg(parent)
                   .arg(node->orientation == Qt::Horizontal ? QLatin1Char('h') : QLatin1Char('v'));
      for (const auto& c : node->children) writeNode(c.get(), n);
      return;
    }
    QStringList members;
    for (const DockingPane* p : node->panes) members << QString::number(paneNo.value(p));
    lines << QStringLiteral("group n=%1 parent=%2 size=%3 panes=%4 selected=%5;")
                 .arg(n)
                 .arg(parent)
                 .arg(sizeText(node->size))
                 .arg(members.join(QLatin1Char(',')))
                 .arg(paneNo.value(node->selected, 0));
  };
  for (const auto& f : m_layout.frames()) {
    const int n = next++;
    if (f->floating) {
      const QRect& r = f->rect;
      // The right and bottom edges are computed because QRect::right() is one less than left plus
      // width. A rectangle at (700, 250) sized 250 by 180 is written as 700,250,950,430, and the
      // loader subtracts to get the size back.
      lines << QStringLiteral("frame n=%1 float=%2,%3,%4,%5;")
                   .arg(n)
                   .arg(r.left())
                   .arg(r.top())
                   .arg(r.left() + r.width())
                   .arg(r.top() + r.height());
    } else {
      lines << QStringLiteral("frame n=%1 side=%2;").arg(n).arg(QLatin1String(kSides[int(f->side)]));
    }
    writeNode(f->node.get(), n);
  }
  lines << QStringLiteral("end;");
  return lines.join(QLatin1Char('\n'));
}

// Returns true only for a complete text without problems. After false the layout may still have
// been replaced by what could be read; it is untouched only if the header was missing or wrong.
bool DockingControl::loadState(const QString& text) {
  m_loadProblems.clear();
  auto problem = [this](int line, const QString& what) {
    m_loadProblems << (line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(what) : what);
  };
  auto finish = [this](bool whole) {
    for (const QString& p : m_loadProblems) qWarning("qx::ui: docking layout: %s", qPrintable(p));
    return whole && m_loadProblems.isEmpty();
  };

  // Records: one a line, each ending in ';'.
  const QStringList lines = text.split(QLatin1Char('\n'));
  QList<Record> records;
  bool header = false, ended = false;
  for (qsizetype i = 0; i < lines.size() && !ended; ++i) {
    // Trimming also removes the carriage return of texts with Windows line ends, which would
    // otherwise hide the closing semicolon.
    const QString line = lines.at(i).trimmed();
    const int lineNo = int(i + 1);
    if (line.isEmpty()) continue;
    if (!header) {
      const QStringList words = line.chopped(line.endsWith(QLatin1Char(';')) ? 1 : 0).split(QLatin1Char(' '));
      if (words.value(0) != kHeader || !line.endsWith(QLatin1Char(';'))) {
        problem(lineNo, QStringLiteral("the text is not a docking layout; the layout is unchanged"));
        return finish(false);
      }
      header = true;
      continue;
    }
    if (!line.endsWith(QLatin1Char(';'))) {
      problem(lineNo, QStringLiteral("the record is cut short and was skipped"));
      continue;
    }
    Record r;
    r.line = lineNo;
    const QStringList words = line.chopped(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    r.kind = words.value(0);
    for (qsizetype w = 1; w < words.size(); ++w) {
      // Splits at the first equals sign. A word without one, or without a name before it, is
      // ignored, so one stray word does not cost the whole record.
      const qsizetype eq = words.at(w).indexOf(QLatin1Char('='));
      if (eq > 0) r.fields.insert(words.at(w).left(eq), words.at(w).mid(eq + 1));
    }
    if (r.kind == QLatin1String("end")) {
      ended = true;
      continue;
    }
    records.append(r);
  }
  if (!header) {
    problem(0, QStringLiteral("the text is empty; the layout is unchanged"));
    return finish(false);
  }
  // Reported, but loading goes on with the records that were read.
  if (!ended) problem(0, QStringLiteral("the text ends before its end record"));

  // The old layout goes only now that the text is known to be a layout. The notification follows
  // at once, so the observer does not hold on to deleted groups while the new ones are built.
  removeAllPanes();
  changed();

  // A missing field reads as empty text, fails the conversion and gives the fallback. The optional
  // flag tells that apart from a value that really is the fallback.
  auto intField = [](const Record& r, const char* key, int fallback, bool* ok = nullptr) {
    bool good = false;
    const QString v = r.fields.value(QLatin1String(key));
    const int n = v.toInt(&good);
    if (ok) *ok = good;
    return good ? n : fallback;
  };

  // Panes first, in control order.
  QHash<int, DockingPane*> paneByNo;
  for (const Record& r : records) {
    if (r.kind != QLatin1String("pane")) continue;
    bool okN = false, okId = false;
    const int n = intField(r, "n", 0, &okN);
    const int id = intField(r, "id", 0, &okId);
    if (!okN || !okId || paneByNo.contains(n)) {
      problem(r.line, QStringLiteral("a pane record without a number or an id was skipped"));
      continue;
    }
    // The flags are written directly instead of through the setters, because the pane has no group
    // yet and no notification is wanted for each field.
    Ptr<DockingPane> pane(new DockingPane(this, id));
    pane->m_tag = intField(r, "tag", 0);
    pane->m_iconId = intField(r, "icon", 0);
    pane->m_options = intField(r, "options", 0);
    pane->m_closed = intField(r, "closed", 0) != 0;
    pane->m_autoHidden = intField(r, "autohidden", 0) != 0;
    pane->m_title = QUrl::fromPercentEncoding(r.fields.value(QStringLiteral("title")).toLatin1());
    m_panes.append(pane);
    m_rawPanes.append(pane.get());
    paneByNo.insert(n, pane.get());
  }

  // Then the frames, splits and groups; a parent always comes before its children.
  struct Built {
    DockFrame* frame = nullptr;  // a frame record
    DockNode* split = nullptr;   // a split record
  };
  // Holds the records that can be parents; groups are not entered, as nothing goes below them. It
  // has to be a map whose iterators survive insertion: parentIt is found first, a split then
  // inserts its own entry, and parentIt is used again after that.
  std::map<int, Built> built;
  for (const Record& r : records) {
    if (r.kind == QLatin1String("pane")) continue;
    bool okN = false;
    const int n = intField(r, "n", 0, &okN);
    if (!okN || built.count(n)) {
      problem(r.line, QStringLiteral("a %1 record without its own number was skipped").arg(r.kind));
      continue;
    }
    if (r.kind == QLatin1String("frame")) {
      QList<int> rect;
      if (r.fields.contains(QStringLiteral("float"))) {
        // The numbers are looked at only if all four were read. 700,250,700,430 has no width and
        // is skipped, and its groups then find no parent.
        if (!parseInts(r.fields.value(QStringLiteral("float")), 4, rect) || rect[2] <= rect[0] || rect[3] <= rect[1]) {
          problem(r.line, QStringLiteral("a floating frame without a proper rectangle was skipped"));
          continue;
        }
        built[n].frame = m_layout.addEmptyFrame(true, DockSide::Left,
                                                QRect(rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]));
        continue;
      }
      const QString side = r.fields.value(QStringLiteral("side"));
      int s = 0;
      while (s < 4 && side != QLatin1String(kSides[s])) ++s;
      // The unknown side is tested first, so the value 4 is never turned into a DockSide. Each
      // edge can have one frame only.
      if (s == 4 || m_layout.sideFrame(DockSide(s))) {
        problem(r.line, QStringLiteral("a frame with an unknown or repeated side was skipped"));
        continue;
      }
      built[n].frame = m_layout.addEmptyFrame(false, DockSide(s), QRect());
      continue;
    }
    if (r.kind != QLatin1String("split") && r.kind != QLatin1String("group")) {
      problem(r.line, QStringLiteral("an unknown record \"%1\" was skipped").arg(r.kind));
      continue;
    }
    const auto parentIt = built.find(intField(r, "parent", 0));
    // A split takes any number of children, a frame just one root node. A second node for the same
    // frame is therefore skipped.
    const bool parentOk = parentIt != built.end() &&
                          (parentIt->second.split || (parentIt->second.frame && !parentIt->second.frame->node));
    if (!parentOk) {
      problem(r.line, QStringLiteral("a %1 record without a place for it was skipped").arg(r.kind));
      continue;
    }
    std::unique_ptr<DockNode> node;
    if (r.kind == QLatin1String("split")) {
      const QString o = r.fields.value(QStringLiteral("orientation"));
      node = m_layout.makeSplit(o == QLatin1String("v") ? Qt::Vertical : Qt::Horizontal);
      // The plain pointer stays right when the node is handed to its parent below, since only the
      // ownership moves.
      built[n].split = node.get();
    } else {
      QList<int> size;
      // A size that is missing, unreadable or negative becomes 200 by 200, so a bad size does not
      // cost the group its panes.
      node = m_layout.makeGroup(parseInts(r.fields.value(QStringLiteral("size")), 2, size) && size[0] >= 0 && size[1] >= 0
                                    ? QSize(size[0], size[1])
                                    : QSize(200, 200));
      const QStringList members = r.fields.value(QStringLiteral("panes")).split(QLatin1Char(','), Qt::SkipEmptyParts);
      for (const QString& m : members) {
        DockingPane* p = paneByNo.value(m.toInt());
        // A pane gets its m_group when first named, so a second mention is recognised here. This
        // keeps each pane in one group, however often the text names it.
        if (!p || p->m_group) {
          problem(r.line, QStringLiteral("a tab group names a pane %1 that is missing or placed already").arg(m));
          continue;
        }
        addToGroup(p, node.get());
      }
      if (node->panes.isEmpty()) {
        problem(r.line, QStringLiteral("a tab group without panes was skipped"));
        continue;
      }
      DockingPane* sel = paneByNo.value(intField(r, "selected", 0));
      // The saved selection counts only if that pane really ended up in this group; otherwise the
      // first tab is taken.
      node->selected = node->panes.contains(sel) ? sel : node->panes.front();
    }
    Built& parent = parentIt->second;
    if (parent.split) {
      m_layout.addChild(parent.split, std::move(node));
    } else {
      node->parent = nullptr;
      parent.frame->node = std::move(node);
    }
  }
  // Done after the last record, because until then an empty frame or split may simply be waiting
  // for its children.
  m_layout.prune();

  // Panes floating have no side bar; panes that lost their place dock at the right.
  for (DockingPane* p : m_rawPanes) {
    if (!p->m_group) {
      problem(0, QStringLiteral("pane %1 had no place in the layout and was docked at the right").arg(p->m_id));
      // No pane is lost with a damaged group record: each one left over gets a group of its own at
      // the right edge.
      addToGroup(p, m_layout.dockAtSide(m_layout.makeGroup(QSize(200, 200)), DockSide::Right));
      p->m_group->selected = p;
    }
    const DockFrame* frame = m_layout.frameOf(p->m_group);
    if (frame && frame->floating) p->m_autoHidden = false;
  }
  // The text may name a selected tab that is also marked closed or auto-hidden. This moves the
  // selection to a tab that can be shown, if the group has one.
  for (DockNode* g : m_layout.groups()) reselect(g);
  changed();
  return finish(ended);
}

}  // namespace qx::ui

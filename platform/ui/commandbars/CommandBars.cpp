/*
 * Manages a set of command bars with their ids, pictures, options and open pop-ups, and raises the
 * events through which the owner reacts to them. Changes are made on these objects first and then
 * reported to the frame, if one is attached; a nominal layout gives bars their rectangles without
 * one. A timer starts update passes, which raise Update for the controls of visible bars and open
 * pop-ups. Running a control ends in raiseExecute, which handles bar toggles and built-in commands
 * itself and raises Execute for other controls that have something to run.
 */
#include "platform/ui/commandbars/CommandBars.h"

#include "platform/ui/commandbars/CommandBarsFrame.h"
#include "platform/ui/commandbars/CustomizeDialog.h"
#include "platform/ui/commandbars/DesignerState.h"

#include "platform/ui/ModalDialogs.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowHandles.h"

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"

#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenu>

#include <algorithm>

namespace qx::ui {

using qx::com::ComError;
using qx::com::ObjectRef;
using qx::com::Ptr;

namespace {

bool given(const QVariant& v) { return v.isValid() && !qx::com::isMissing(v); }

// One queue for the whole process, shared by all CommandBars objects and created on first use.
// Handlers are appended at the end and taken from the front, so each serves once, in the order
// they were added.
QList<std::function<void(QMenu*)>>& popupHandlers() {
  static QList<std::function<void(QMenu*)>> h;
  return h;
}

// Nominal sizes of the layout without a view.
constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 768;
constexpr int kMenuBarHeight = 20;
constexpr int kGripper = 8;
constexpr int kSeparator = 6;

}  // namespace

CommandBars::CommandBars()
    : m_keyBindings(new qx::ui::KeyBindings(this)),
      m_options(new CommandBarsOptions(this)),
      m_persist(new qx::ui::PersistOptions),
      m_statusBar(new qx::ui::StatusBar),
      m_workspace(new qx::ui::TabWorkspace) {
  // Appended before any other bar, so the menu bar starts out as Item(1).
  m_menuBar = Ptr<CommandBar>(new CommandBar(this, BarMenuBar, QStringLiteral("Menu Bar")));
  m_menuBar->m_listed = true;
  m_menuBar->m_closeable = false;
  m_bars.append(m_menuBar);
  // The catalogue is never put into m_bars, so Item and FindControl do not reach it; code that
  // needs a designed control has to search m_catalogue itself, as executeCommand does.
  m_catalogue = Ptr<CommandBar>(new CommandBar(this, BarPopup, QStringLiteral("Controls")));
  m_catalogue->m_catalogue = true;
  m_catalogue->m_visible = false;
  setIcons(nullptr);
  m_updateTimer = new Timer(this);
  connect(m_updateTimer, &Timer::timeout, this, [this] { runUpdatePass(); });
  m_updateTimer->start(m_options->UpdatePeriod());
}

CommandBars::~CommandBars() {
  // The frame goes first, while the bars it shows still exist.
  detach();
  // The loop walks a copy, so changes to m_barsById during it do no harm.
  const auto all = m_barsById;
  for (CommandBar* bar : all) bar->detachFromRoot();
  m_barsById.clear();
  // A pop-up bar can hold, through a copy of its own pop-up control, a reference to itself
  // (directly or around a loop of menus); with the command bars gone nothing can reach such a
  // loop any more, so the controls let go of their pop-up bars and the loops are freed.
  QList<qx::com::Ptr<CommandBar>> keep;
  // Every bar is referenced before the first one lets go of its pop-ups. Releasing one bar's
  // pop-ups can drop the last other reference to a bar later in the list, whose plain pointer
  // would then dangle.
  for (CommandBar* bar : all) keep.append(qx::com::Ptr<CommandBar>(bar));
  for (const auto& bar : keep) bar->releasePopups();
}

// ---- bars -------------------------------------------------------------------------------

void CommandBars::registerBar(CommandBar* bar) {
  // A bar keeps the id it brings if that is positive and not held by another bar; otherwise it
  // gets a free one.
  if (bar->m_barId <= 0 || (m_barsById.contains(bar->m_barId) && m_barsById.value(bar->m_barId) != bar))
    bar->m_barId = nextBarId();
  m_barsById.insert(bar->m_barId, bar);
  // Keeps new ids above those already registered: after a bar with id 7 the next one is at least
  // 8.
  m_nextBarId = std::max(m_nextBarId, bar->m_barId + 1);
}

void CommandBars::unregisterBar(CommandBar* bar) {
  // The entry is removed only if it is this bar's own, so a bar whose id is registered for another
  // leaves that one in place.
  if (m_barsById.value(bar->m_barId) == bar) m_barsById.remove(bar->m_barId);
}

qint32 CommandBars::nextBarId() {
  while (m_barsById.contains(m_nextBarId)) ++m_nextBarId;
  return m_nextBarId++;
}

CommandBarControls* CommandBars::DesignerControls() const { return m_catalogue->Controls(); }

CommandBar* CommandBars::Item(qint32 index) const {
  if (index < 1 || index > m_bars.size()) throw ComError(qx::com::SubscriptOutOfRange);
  return m_bars[index - 1].get();
}

Ptr<CommandBar> CommandBars::createPopupBar(const QString& title) {
  return Ptr<CommandBar>(new CommandBar(this, BarPopup, title));
}

CommandBar* CommandBars::Add(const QString& title, const QVariant& position) {
  const int pos = given(position) ? position.toInt() : PositionTop;
  Ptr<CommandBar> bar;
  if (pos == PositionPopup) {
    bar = createPopupBar(title);
  } else {
    bar = Ptr<CommandBar>(new CommandBar(this, BarNormal, title));
    const int area = (pos >= PositionTop && pos <= PositionFloating) ? pos : PositionTop;
    // A new toolbar gets a row of its own after the last one in its area. Hidden bars count too,
    // so their rows stay reserved. Rows 0 and 1 in use give row 2; an empty area gives -1 + 1 = 0.
    int row = -1;
    for (const auto& b : m_bars)
      if (b->m_type == BarNormal && b->m_position == area) row = std::max(row, b->m_row);
    bar->m_position = area;
    bar->m_row = row + 1;
  }
  bar->m_listed = true;
  m_bars.append(bar);
  layoutChanged();
  return bar.get();
}

void CommandBars::removeListedBar(CommandBar* bar) {
  // Holds the bar until the notifications are over, since the list may have had the last
  // reference. The flags are set before them, so receivers already find the bar unlisted and
  // deleted.
  Ptr<CommandBar> keep(bar);
  m_bars.removeAll(keep);
  bar->m_listed = false;
  bar->m_deleted = true;
  if (m_trackingBar.get() == bar) setTrackingBar(nullptr);
  bar->notify(detail::BarDeleted);
  layoutChanged();
}

CommandBarControl* CommandBars::FindControl(const QVariant& type, const QVariant& id, const QVariant& visible,
                                            const QVariant& recursive) const {
  QList<const CommandBar*> bars;
  for (const auto& b : m_bars) bars << b.get();
  return findControlIn(bars, type, id, visible, recursive);
}

// ---- layout ----------------------------------------------------------------------------

namespace {

// Estimates a control's width without font metrics: 7 pixels a character plus 10. With 16-pixel
// icons, "Open" in style 3 takes 16 + 7 + 38 = 61, and in style 0 or 2 only 23.
int controlExtent(const CommandBarControl* c, int iconSize) {
  switch (c->Type()) {
    case ControlComboBox:
    case ControlEdit:
      return c->Width() > 0 ? c->Width() : 100;
    default:
      break;
  }
  const bool picture = c->Style() == 2 || c->Style() == 3 || c->Style() == 0;
  const int text = int(c->Caption().size()) * 7 + 10;
  if (c->Style() == 1) return text;
  if (c->Style() == 3) return iconSize + 7 + text;
  return picture ? iconSize + 7 : text;
}

// Adds up the visible controls after the gripper. A separator counts only when something visible
// stands before it: two 23-pixel buttons, the second beginning a group, give 8 + 23 + 6 + 23 = 60.
// An empty bar still gets 24.
int barExtent(const CommandBar* bar, int iconSize) {
  int extent = kGripper;
  for (const auto& c : bar->controls()) {
    if (!c->Visible()) continue;
    if (c->BeginGroup() && extent > kGripper) extent += kSeparator;
    extent += controlExtent(c.get(), iconSize);
  }
  return std::max(extent, kGripper + 16);
}

}  // namespace

// Places the bars in a nominal window of 1024 by 768. The order matters: the menu bar fixes where
// the top rows start, and the top rows fix where the side columns start.
void CommandBars::layoutWithoutView() {
  const int icon = m_options->currentToolBarIconSize();
  const int thickness = icon + 10;
  int topY = 0;
  if (m_menuBar->Visible()) {
    m_menuBar->setLayoutRect(QRect(0, 0, kWindowWidth, kMenuBarHeight));
    topY = kMenuBarHeight;
  }
  // Bars per area, in row order then offset order.
  QList<CommandBar*> areaBars[5];
  for (const auto& b : m_bars)
    if (b->m_type == BarNormal && b->Visible() && b->m_position >= PositionTop && b->m_position <= PositionFloating)
      areaBars[b->m_position] << b.get();
  // The sort is stable, so bars with equal row and offset keep their order in m_bars.
  for (auto& list : areaBars)
    std::stable_sort(list.begin(), list.end(), [](const CommandBar* a, const CommandBar* b) {
      return a->m_row != b->m_row ? a->m_row < b->m_row : a->m_offset < b->m_offset;
    });

  // Lays one area's sorted bars into rows, or columns when not horizontal, and returns the edge
  // behind the last one. The list must be sorted by row, because a new row starts wherever the
  // number changes.
  auto layRows = [&](const QList<CommandBar*>& list, bool horizontal, int start, int direction, int across) {
    // start: the first row's edge; direction +1 grows down/right, -1 up/left.
    int edge = start;
    int pos = 0;
    int currentRow = INT_MIN;
    for (CommandBar* b : list) {
      if (b->m_row != currentRow) {
        // Only the change of number counts, not its size: rows 0 and 5 lie next to each other
        // without a gap.
        if (currentRow != INT_MIN) edge += direction * thickness;
        currentRow = b->m_row;
        pos = 0;
      }
      const int extent = barExtent(b, icon);
      // A bar stands at its offset unless the one before it in the row reaches further; then it is
      // pushed behind that. Offsets count from the window's edge, so across is taken off here and
      // added again for side bars: offset 100 with across 46 gives at = 54 and a top of 100.
      const int at = std::max(pos, std::max(0, b->m_offset - across));
      // A rectangle needs its top or left side, but with direction -1 edge is the far side. The
      // first bottom row, 26 thick, runs from 742 to 768.
      const int rowEdge = direction > 0 ? edge : edge - thickness;
      b->setLayoutRect(horizontal ? QRect(at, rowEdge, extent, thickness) : QRect(rowEdge, at + across, thickness, extent));
      pos = at + extent;
    }
    // edge moves only when a further row begins, so the last row's thickness is still to be added.
    // A top row of 26 under the 20-pixel menu bar returns 46; an empty area returns start.
    return list.isEmpty() ? start : edge + direction * thickness;
  };
  const int topEnd = layRows(areaBars[PositionTop], true, topY, +1, 0);
  const int bottomEnd = layRows(areaBars[PositionBottom], true, kWindowHeight, -1, 0);
  layRows(areaBars[PositionLeft], false, 0, +1, topEnd);
  layRows(areaBars[PositionRight], false, kWindowWidth, -1, topEnd);
  Q_UNUSED(bottomEnd);
  // Floating bars are stacked downwards whatever their row; the step exceeds their height by 8
  // pixels, which keeps them apart.
  int floatY = 100;
  for (CommandBar* b : areaBars[PositionFloating]) {
    b->setLayoutRect(QRect(100 + b->m_offset, floatY, barExtent(b, icon), thickness + 16));
    floatY += thickness + 24;
  }
}

void CommandBars::RecalcLayout() {
  layoutWithoutView();
  if (m_frame) m_frame->recalcLayout();
}

void CommandBars::DockToolBar(CommandBar* bar, qint32 x, qint32 y, qint32 position) {
  if (!bar) throw ComError(qx::com::ObjectVariableNotSet);
  if (bar->m_type != BarNormal) return;
  if (position < PositionTop || position > PositionFloating) position = PositionTop;
  // The row is found from the bars' rectangles, so placements are first taken over from the view
  // and the nominal layout is then recomputed from them.
  if (m_frame) m_frame->syncFromView();
  layoutWithoutView();
  const bool horizontal = position == PositionTop || position == PositionBottom;
  int row = INT_MIN;
  int maxRow = -1;
  for (const auto& b : m_bars) {
    if (b.get() == bar || b->m_type != BarNormal || b->m_position != position || !b->Visible()) continue;
    maxRow = std::max(maxRow, b->m_row);
    QVariant l, t, r, bt;
    b->GetWindowRect(l, t, r, bt);
    // For horizontal areas only y decides, for side areas only x. The far edge is excluded, so a
    // point on the border of two rows belongs to the second.
    const bool inRow = horizontal ? (y >= t.toInt() && y < bt.toInt()) : (x >= l.toInt() && x < r.toInt());
    if (inRow) row = b->m_row;
  }
  // No row under the point: the bar opens a new one after the last visible row, or row 0 when the
  // area shows no other bar.
  if (row == INT_MIN) row = maxRow + 1;
  bar->setPlacement(position, row, horizontal ? x : y);
  layoutChanged();
  // Recomputed so that the rectangles already match the new placement when the call returns.
  layoutWithoutView();
}

void CommandBars::layoutChanged() {
  if (m_frame) m_frame->layoutChanged();
}

// ---- settings ---------------------------------------------------------------------------

void CommandBars::setIcons(ImageManagerIcons* icons) {
  // Null is replaced by a new, empty set, so m_icons can be used without a check. The final call
  // passes -1 in place of a picture id, because the set as a whole has changed.
  m_icons = icons ? Ptr<ImageManagerIcons>(icons) : Ptr<ImageManagerIcons>(new ImageManagerIcons);
  m_icons->addListener(this, [this](qint32 id) { iconsChanged(id); });
  iconsChanged(-1);
}

void CommandBars::setVisualTheme(qint32 theme) {
  m_theme = theme;
  optionsChanged();
}

void CommandBars::iconsChanged(qint32 id) {
  if (m_frame) m_frame->iconsChanged(id);
}

void CommandBars::updatePeriodChanged() {
  if (m_updateTimer && m_updateTimer->interval() != m_options->UpdatePeriod())
    m_updateTimer->setInterval(m_options->UpdatePeriod());
}

void CommandBars::optionsChanged() {
  // The timer follows a new period at once, even inside a batch; only the report to the frame is
  // put off.
  updatePeriodChanged();
  if (m_optionsBatch > 0) {
    m_optionsPending = true;
    return;
  }
  if (m_frame) m_frame->optionsChanged();
}

void CommandBars::endOptionsBatch() {
  // m_optionsBatch counts nested batches, and only the end of the outermost reports. At depth 2
  // with three changes, the first end returns with 1 left and the second sends a single report.
  // Without pending changes nothing is sent.
  if (m_optionsBatch == 0 || --m_optionsBatch > 0 || !m_optionsPending) return;
  m_optionsPending = false;
  if (m_frame) m_frame->optionsChanged();
}

void CommandBars::bindingsChanged() {
  if (m_frame) m_frame->bindingsChanged();
}

TabWorkspace* CommandBars::ShowTabWorkspace(bool show) {
  // The same workspace object is returned whether it is switched on or off.
  m_workspace->setEnabled(show);
  if (m_frame) m_frame->workspaceModeChanged();
  return m_workspace.get();
}

// ---- state ------------------------------------------------------------------------------

void CommandBars::addLoadProblem(const QString& text) {
  m_loadProblems << text;
  qWarning("Command bars: %s", qPrintable(text));
}

bool CommandBars::LoadDesignerBars(const QString& path) {
  m_loadProblems.clear();
  QString p = path;
  // Qt takes forward slashes on every platform. The messages below still show the path as the
  // caller wrote it.
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  QFile f(p);
  if (!f.open(QIODevice::ReadOnly)) {
    addLoadProblem(QStringLiteral("The designer file %1 cannot be read: %2").arg(path, f.errorString()));
    return false;
  }
  const QString text = QString::fromUtf8(f.readAll());
  try {
    // Fresh options instead of m_persist, so what the owner set for saved states does not affect
    // reading the designer file.
    qx::com::Ptr<qx::ui::PersistOptions> all(new qx::ui::PersistOptions);
    DesignerState::load(this, text, QString(), *all);
  } catch (const ComError& e) {
    // A ComError from the loader becomes a load problem and a False result; the layout is then not
    // reported as changed.
    addLoadProblem(QStringLiteral("The designer file %1 is not a designer state: %2").arg(path, e.description()));
    return false;
  }
  layoutChanged();
  return true;
}

QString CommandBars::SaveStateToXMLString(const QString& profile, const QVariant& options) {
  const auto opts = qx::com::toPtr<qx::ui::PersistOptions>(options);
  // Brings the bars up to date with the view before they are written.
  if (m_frame) m_frame->syncFromView();
  return DesignerState::save(this, profile, opts ? *opts : *m_persist);
}

void CommandBars::LoadStateFromXMLString(const QString& xml, const QString& profile, const QVariant& options) {
  const auto opts = qx::com::toPtr<qx::ui::PersistOptions>(options);
  m_loadProblems.clear();
  // Unlike in LoadDesignerBars, a ComError goes on to the caller, and the layout report and
  // UpdateRequest below are then skipped.
  DesignerState::load(this, xml, profile, opts ? *opts : *m_persist);
  layoutChanged();
  raiseUpdateRequest();
}

// ---- notifications ----------------------------------------------------------------------

void CommandBars::runUpdatePass() {
  // An Update handler that runs an event loop, as a message box does, lets the timer fire again;
  // that inner pass is dropped.
  if (m_inUpdatePass) return;
  m_inUpdatePass = true;
  try {
    const auto bars = m_bars;  // a handler may add or delete bars
    for (const auto& bar : bars)
      if (bar->Visible() && bar->m_type != BarPopup) updateBar(bar.get());
    // Pop-ups are left out above and updated only while open. The list is copied because a handler
    // may open or close menus, and entries that have become null are skipped.
    const auto open = m_openPopups;
    for (const auto& popup : open)
      if (popup) updateBar(popup.data());
  } catch (...) {
    // Without this reset one failing handler would block every later pass.
    m_inUpdatePass = false;
    throw;
  }
  m_inUpdatePass = false;
}

void CommandBars::updateBar(CommandBar* bar) {
  const auto controls = bar->controls();  // shares the list; changes during the pass detach it
  for (const auto& c : controls) emit Update(ObjectRef(c));
}

void CommandBars::updatePopup(CommandBar* popup) {
  // Not held back by m_inUpdatePass, so the pop-up gets its Update events even while a pass is
  // running.
  if (popup) updateBar(popup);
}

void CommandBars::raiseExecute(CommandBarControl* control) {
  if (!control) return;
  // A handler may delete the control or its bar, so a reference is held until the event is over.
  Ptr<CommandBarControl> keep(control);
  if (control->isBarToggle()) {
    // An entry of the toolbar pop-up: shows or hides its bar.
    if (CommandBar* bar = control->toggledBar()) {
      bar->setVisible(!bar->Visible());
      // Update passes skip hidden bars, so the controls of a bar just shown may have outdated
      // states.
      if (bar->Visible()) raiseUpdateRequest();
    }
    return;
  }
  switch (control->Id()) {
    case CustomizeCommandId:
      ShowCustomizeDialog();
      return;
    case CloseWorkspaceWindowId:
      if (TabWorkspaceItem* item = m_workspace->selectedItem()) {
        if (QWidget* w = windowFromHandle(HWND(item->Handle()))) {
          // A page inside an MDI sub-window is closed through that sub-window, any other window
          // directly. close() asks the window, which can refuse.
          auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
          (sub ? static_cast<QWidget*>(sub) : w)->close();
        }
      }
      return;
    default:
      break;
  }
  // Split buttons are not in this list: their button part is a command of its own, so they raise
  // Execute.
  if (control->Type() == ControlPopup || control->Type() == ControlButtonPopup) return;
  emit Execute(ObjectRef(keep));
}

bool CommandBars::executeCommand(qint32 id) {
  // The catalogue comes first, so a designed command runs even if no bar carries it; then the
  // listed bars are searched, pop-ups included. The first control found decides: if it is
  // disabled, nothing runs and the result is false.
  CommandBarControl* c = m_catalogue->FindControl(ControlAny, id);
  if (!c) c = FindControl(ControlAny, id, QVariant(), true);
  if (!c || !c->Enabled()) return false;
  raiseExecute(c);
  return true;
}

void CommandBars::raiseControlSelected(CommandBarControl* control) {
  if (!control) return;
  // Set before the event, so a handler can already read the selection from the bar.
  if (CommandBar* bar = control->parentBar()) bar->setSelectedControl(control);
  emit ControlSelected(ObjectRef(Ptr<CommandBarControl>(control)));
}

void CommandBars::raiseInitCommandsPopup(CommandBar* popup) {
  emit InitCommandsPopup(ObjectRef(Ptr<CommandBar>(popup)));
}

void CommandBars::raiseKeyDown(qint32 keyCode, qint32 shift) { emit KeyDown(keyCode, shift); }

void CommandBars::raiseToolBarVisibleChanged(CommandBar* bar) {
  emit ToolBarVisibleChanged(ObjectRef(Ptr<CommandBar>(bar)));
}

void CommandBars::barVisibilityChanged(CommandBar* bar) {
  // Only listed bars other than pop-ups raise the event, but the layout is reported as changed in
  // every case.
  if (bar->m_listed && bar->m_type != BarPopup) raiseToolBarVisibleChanged(bar);
  layoutChanged();
}

void CommandBars::raiseUpdateRequest() { emit UpdateRequest(); }

void CommandBars::setTrackingBar(CommandBar* bar) {
  Ptr<CommandBar> old(m_trackingBar.get());
  // Setting the same bar again raises nothing. Otherwise m_trackingBar changes before the events,
  // the old bar is told of its end first, and the reference in old keeps it alive meanwhile.
  if (old.get() == bar) return;
  m_trackingBar = bar;
  if (old) emit TrackingModeChanged(ObjectRef(old), false);
  if (bar) emit TrackingModeChanged(ObjectRef(Ptr<CommandBar>(bar)), true);
}

void CommandBars::popupOpened(CommandBar* popup) {
  m_openPopups.removeAll(nullptr);
  // The list serves as a stack: the pop-up opened last is at the end and is the one tracked.
  m_openPopups.append(popup);
  setTrackingBar(popup);
}

void CommandBars::popupClosed(CommandBar* popup) {
  m_openPopups.removeAll(popup);
  m_openPopups.removeAll(nullptr);
  if (popup) popup->setSelectedControl(nullptr);
  // Closing a sub-menu hands tracking back to the menu opened before it, and closing the last one
  // ends tracking. If another bar is being tracked, it stays so.
  if (m_trackingBar.get() == popup) setTrackingBar(m_openPopups.isEmpty() ? nullptr : m_openPopups.last().data());
}

Ptr<CommandBar> CommandBars::buildContextPopup(CommandBarControl* control) {
  // Set before the event, so handlers of ContextMenu find the clicked control there. They fill the
  // empty pop-up; if none adds a control, the result is null.
  m_currentControl = control;
  Ptr<CommandBar> popup = createPopupBar(QStringLiteral("Context"));
  Ptr<ContextMenuInfo> info(new ContextMenuInfo(popup.get(), control));
  emit ContextMenu(ObjectRef(info));
  return popup->controls().isEmpty() ? Ptr<CommandBar>() : popup;
}

Ptr<CommandBar> CommandBars::buildToolbarPopup(CommandBar* clickedBar) {
  Ptr<CommandBar> popup = createPopupBar(QStringLiteral("Toolbars"));
  for (const auto& bar : m_bars) {
    if (bar->m_type != BarNormal || !bar->Customizable()) continue;
    CommandBarControl* entry = popup->Controls()->Add(ControlButton, 0, bar->Title());
    entry->setChecked(bar->Visible());
    // A visible bar that is not closeable cannot be switched off here, but once hidden it can be
    // brought back.
    entry->setEnabled(bar->Closeable() || !bar->Visible());
    // This link makes raiseExecute show or hide the bar instead of raising Execute, so the entry
    // needs no command id.
    entry->setToggledBar(bar.get());
  }
  CommandBarControl* customize = nullptr;
  // A designed Customize control is copied with its look. Copies have their own states, so making
  // this one visible and enabled leaves the catalogue's control as it was.
  if (CommandBarControl* designed = m_catalogue->FindControl(ControlAny, CustomizeCommandId))
    customize = designed->Copy(popup.get());
  else
    customize = popup->Controls()->Add(ControlButton, CustomizeCommandId, tr("&Customize..."));
  customize->setVisible(true);
  customize->setEnabled(true);
  // The entry is already counted here, so a size above 1 means that bar entries stand before it
  // and a separator makes sense.
  customize->setBeginGroup(!popup->controls().isEmpty() && popup->controls().size() > 1);
  emit CustomizePopupBuilt(ObjectRef(Ptr<CommandBar>(clickedBar)), ObjectRef(popup));
  return popup;
}

// ---- pop-ups and dialogs ----------------------------------------------------------------

void CommandBars::onNextPopupMenu(std::function<void(QMenu*)> handler) { popupHandlers().append(std::move(handler)); }

int CommandBars::pendingPopupHandlers() { return int(popupHandlers().size()); }

std::function<void(QMenu*)> CommandBars::takePopupHandler() {
  return popupHandlers().isEmpty() ? std::function<void(QMenu*)>() : popupHandlers().takeFirst();
}

void CommandBars::execPopup(CommandBar* popup, const QPoint& at) {
  // Menus are widgets and need a QApplication; with a plain QCoreApplication, or none, the call
  // does nothing.
  if (!popup || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  CommandBarsFrame::execPopupMenu(this, popup, at, m_frame ? m_frame->window() : nullptr);
}

void CommandBars::ShowCustomizeDialog() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  CustomizeDialog dialog(this, m_frame ? m_frame->window() : nullptr);
  showModal(&dialog, m_frame ? m_frame->window() : nullptr);
  raiseUpdateRequest();
}

// ---- views ------------------------------------------------------------------------------

CommandBarsFrame* CommandBars::attach(QMainWindow* window, bool viewsWhenShown) {
  // A former frame is removed first, so at most one exists; a null window therefore just detaches.
  detach();
  if (!window) return nullptr;
  // The frame is also the context of the connection below. Deleting it ends the connection, so the
  // end of a former window cannot remove a later frame.
  m_frame = new CommandBarsFrame(this, window, viewsWhenShown);
  // The views end with the window: its widgets are gone by the time it reports its end.
  connect(window, &QObject::destroyed, m_frame.data(), [this] {
    // The window reports its end before its widgets go: leave them to it.
    if (m_frame) m_frame->releaseWindow();
    detach();
  });
  return m_frame.data();
}

CommandBarsFrame* CommandBars::frame() const { return m_frame.data(); }

// Deleting null does nothing, so this may be called with no frame attached.
void CommandBars::detach() { delete m_frame.data(); }

}  // namespace qx::ui

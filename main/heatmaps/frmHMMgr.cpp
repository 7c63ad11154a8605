/*
 * Builds the manager form, with its toolbar, popup menu, task panel and message box, and carries
 * each command from a click to its routine. One table supplies ids, captions and icons to both
 * toolbar and popup, and m_commands remembers the control registered for each id.
 * SetStateofMenuAndCommandbar turns the form's flags into enabled states, and OnCommandExecute
 * checks these again before it acts. Progress goes two ways: to the heat-map log, and to the
 * activity pane while that is open.
 */
#include "main/heatmaps/frmHMMgr.h"

#include "main/heatmaps/HeatMapLog.h"
#include "main/heatmaps/HeatMapManager.h"
#include "main/heatmaps/frmActivity.h"

#include "main/infrastructure/MainStrings.h"
#include "main/macros/MacroState.h"

#include "platform/com/ComError.h"
#include "platform/com/Err.h"
#include "platform/ui/commandbars/CommandBar.h"
#include "platform/ui/commandbars/CommandBarControl.h"
#include "platform/ui/commandbars/CommandBarControls.h"
#include "platform/ui/commandbars/CommandBarTypes.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/ImageManager.h"
#include "platform/ui/grid/Grid.h"
#include "platform/ui/grid/GridView.h"
#include "platform/ui/taskpanel/TaskPanel.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace qx::main::heatmaps {
namespace {

// One command's id with its string ids and icons. An icon of 0 means none is set; the rows stand
// in the order in which the controls are added.
struct CommandTexts {
  qint32 id, toolbarCaption, popupCaption, tooltip, toolbarIcon, popupIcon;
};
// Caption and tooltip string ids; 0 for the tooltip of id 8, which is a fixed English text.
constexpr CommandTexts kCommands[] = {
    {1, 548, 595, 562, 0, 0},  {2, 549, 596, 563, 0, 0}, {3, 550, 630, 564, 0, 0}, {8, 863, 863, 0, 0, 0},
    {4, 551, 629, 565, 5, 5},  {6, 786, 810, 787, 7, 0}, {5, 808, 811, 809, 6, 6},
};

}  // namespace

// Shares a width in twips out over the columns: the first gets one equal share, the second three,
// the others at most 300, and column 4 keeps -1. For 6000 twips and 5 columns the share is 1200,
// giving 1200, 3600, 300, 300, -1. Zero or negative column counts give an empty list, before the
// division.
QList<qint32> ResultsGridColumnWidths(qint32 widthTwips, qint32 columns) {
  QList<qint32> widths(std::max(columns, 0), -1);
  if (columns <= 0) return widths;
  const qint32 u = widthTwips / columns;
  // A share below 300 is used as it is: 1000 twips over 5 columns make the narrow ones 200.
  const qint32 narrow = std::min(u, 300);
  for (qint32 c = 0; c < columns; ++c) {
    if (c == 0) widths[c] = u;
    else if (c == 1) widths[c] = 3 * u;
    else if (c != 4) widths[c] = narrow;
  }
  return widths;
}

// Lists the same ids in the same order as kCommands. SetStateofMenuAndCommandbar walks this list
// for its handler check, so a new row in the table needs its id here too.
const QList<qint32>& frmHMMgr::commandOrder() {
  static const QList<qint32> order{1, 2, 3, 8, 4, 6, 5};
  return order;
}

// Sets the form up in dependent steps: icons first, because task panel and command bars share
// them; then the widgets; then grid 0 and the event connections; last the load steps, which fill
// the form and build its toolbar.
frmHMMgr::frmHMMgr(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmHMMgr"));
  m_images = qx::com::makePtr<qx::ui::ImageManager>();
  // The form's icons: apply-wizard (5), remove (6), edit-wizard (7).
  QStyle* style = QApplication::style();
  m_images->Icons()->addImage(5, style->standardIcon(QStyle::SP_FileDialogNewFolder).pixmap(16).toImage());
  m_images->Icons()->addImage(6, style->standardIcon(QStyle::SP_DialogDiscardButton).pixmap(16).toImage());
  m_images->Icons()->addImage(7, style->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(16).toImage());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_bars = qx::com::makePtr<qx::ui::CommandBars>();
  m_barsHost = new QMainWindow(this);
  m_barsHost->setWindowFlags(Qt::Widget);  // a QMainWindow is made a window of its own otherwise
  m_client = new QWidget;
  m_barsHost->setCentralWidget(m_client);
  layout->addWidget(m_barsHost);
  m_taskPanel = new qx::ui::TaskPanel(this);
  m_taskPanelView = new qx::ui::TaskPanelView(m_taskPanel, m_client);
  m_taskPanelView->setObjectName(QStringLiteral("TaskPanel1"));
  // The panel shares the form's icons; its context-menu key (Apps, 93) opens the manager popup.
  m_taskPanel->setIcons(m_images->Icons());
  connect(m_taskPanel, &qx::ui::TaskPanel::keyDown, this, [this](int key, int) {
    if (key == 93) ShowManagerPopup();
  });
  m_txtMsg = new QPlainTextEdit(m_client);
  m_txtMsg->setObjectName(QStringLiteral("txtMsg"));
  m_txtMsg->setReadOnly(true);
  m_txtMsg->hide();

  // Element 0 of the results grids and their frames; the panel's and grids' events.
  loadGrid(0);
  connectTaskPanel();

  // The form's load.
  ApplyLocalisedFont(this);
  // The form starts out as having no heat maps, which keeps commands 1 and 2 disabled for as long
  // as the flag stays set.
  bNoHeatMaps = true;
  macroState().gHMManagerLoaded = true;
  // Opened before RefreshUI and CreateCommandBars, so that what they log can reach the file.
  OpenHeatMapLog();
  RefreshUI();
  // Comes after RefreshUI because it ends by setting the buttons' states from the form's flags.
  CreateCommandBars();
  m_strSelectedItemTag.clear();
  if (!IsThisDgmInCollection()) RememberSelection();
}

frmHMMgr::~frmHMMgr() {
  // The grid frames, shown in the task panel or kept spare, go with the form: the panel's view
  // hands shown controls back without deleting them.
  for (QFrame* frame : m_frames + m_spareFrames)
    if (frame) frame->setParent(m_client);
  // A form an apply run replaced leaves the manager's state to the form that replaced it.
  if (!m_retired) {
    // The loaded flag and the log file exist once for the whole program. Resetting them from a
    // retired form would mark its successor as not loaded and cut off the successor's log.
    macroState().gHMManagerLoaded = false;
    CloseHeatMapLog();
  }
  m_bars->detach();
}

// Builds the toolbar from kCommands. A ComError ends the work quietly where it stands: the
// controls registered by then stay in m_commands, and the steps after it are skipped.
void frmHMMgr::CreateCommandBars() {
  try {
    m_bars->setIcons(m_images->Icons());
    m_bars->attach(m_barsHost);
    if (qx::ui::CommandBar* menu = m_bars->ActiveMenuBar()) menu->setVisible(false);
    m_toolbar = m_bars->Add(QStringLiteral("First"), qx::ui::PositionTop);
    qx::ui::CommandBarControls* controls = m_toolbar->Controls();
    m_commands.clear();
    for (const CommandTexts& c : kCommands) {
      qx::ui::CommandBarControl* button = controls->Add(qx::ui::ControlButton, c.id, LocalString(c.toolbarCaption));
      // Command 8 has tooltip id 0 and takes the fixed text; the others load theirs by id.
      button->setTooltipText(c.tooltip ? LocalString(c.tooltip) : QStringLiteral("Refresh from Diagram Legend"));
      if (c.toolbarIcon) button->setIconId(c.toolbarIcon);
      setCommand(c.id, button);
    }
    // Connected to the command bars as a whole and not to single buttons; the popup is added to
    // the same object and its items carry the same ids, so one handler can serve both.
    qx::com::connectEvent(m_bars.get(), &qx::ui::CommandBars::Execute, this, [this](qx::com::ObjectRef control) {
      if (auto* c = qobject_cast<qx::ui::CommandBarControl*>(control.get())) OnCommandExecute(c->Id());
    });
    SetStateofMenuAndCommandbar();
    WriteHeatMapLog(QStringLiteral("Create Command Bars finished"));
  } catch (const qx::com::ComError&) {
  }
}

// Keeps one entry per id: a control registered later takes the place of the earlier one, as popup
// items do with toolbar buttons.
void frmHMMgr::setCommand(qint32 id, qx::ui::CommandBarControl* control) {
  for (auto& entry : m_commands)
    if (entry.first == id) {
      entry.second = control;
      return;
    }
  m_commands.append({id, control});
}

// Null for an id that was never registered, so callers test the result before using it.
qx::ui::CommandBarControl* frmHMMgr::command(qint32 id) const {
  for (const auto& entry : m_commands)
    if (entry.first == id) return entry.second.data();
  return nullptr;
}

// Makes a fresh popup at each call, with its own captions and icons, and sets the states of its
// items before it is shown.
qx::ui::CommandBar* frmHMMgr::buildManagerPopup() {
  qx::ui::CommandBar* popup = m_bars->Add(QStringLiteral("Popup"), qx::ui::BarPopup + 3);
  qx::ui::CommandBarControls* controls = popup->Controls();
  for (const CommandTexts& c : kCommands) {
    qx::ui::CommandBarControl* item = controls->Add(qx::ui::ControlButton, c.id, LocalString(c.popupCaption));
    if (c.popupIcon) item->setIconId(c.popupIcon);
    setCommand(c.id, item);
  }
  SetStateofMenuAndCommandbar();
  return popup;
}

void frmHMMgr::ShowManagerPopup() {
  qx::ui::CommandBar* popup = nullptr;
  // If building fails the assignment never happens, popup stays null and no menu is shown.
  qx::com::ignoreComError([&] { popup = buildManagerPopup(); });
  if (popup) {
    const QPoint at = QCursor::pos();
    qx::com::ignoreComError([&] { popup->ShowPopup(QVariant(), at.x(), at.y()); });
  }
}

void frmHMMgr::EnableAllCommands() {
  for (const auto& entry : m_commands)
    if (entry.second) entry.second->setEnabled(true);
}

// Enables everything first and then only takes away, so the order of the rules does not matter: a
// command ends up enabled when no rule speaks against it. Each call starts afresh, so nothing
// lingers from an earlier state.
void frmHMMgr::SetStateofMenuAndCommandbar() {
  EnableAllCommands();
  // Ids without a control are skipped, so this also works while m_commands is empty or half
  // filled.
  auto disable = [this](std::initializer_list<qint32> ids) {
    for (qint32 id : ids)
      if (qx::ui::CommandBarControl* c = command(id)) c->setEnabled(false);
  };
  if (bNoHeatMaps) disable({1, 2});
  // Without a diagram only command 5 is left, as it is the one id missing from this list.
  if (bNoDiagram) disable({4, 1, 2, 3, 8, 6});
  if (!bHasDepiction) disable({1});
  for (qint32 id : commandOrder())
    if (!HandlerAvailable(id)) disable({id});
}

void frmHMMgr::OnCommandExecute(qint32 id) {
  qx::ui::CommandBarControl* control = command(id);
  // Checked again here, so that a disabled command does nothing however the event came about. A
  // command without a registered control counts as enabled.
  if (!HandlerAvailable(id) || (control && !control->Enabled())) return;
  switch (id) {
    case CmdApply: ApplyCheckedAnalytics(); return;
    case CmdReopen: ReopenDiagram(); return;
    case CmdWizard: RunWizard(0); return;
    case CmdWizardEdit: RunWizard(1); return;
    case CmdRemove: RemoveFromHeatMap(); return;
    case CmdRefresh:
    case CmdLegendRefresh:
      // The two refreshes differ in order. The plain one remembers the selection before RefreshUI;
      // the legend one first takes the diagram out of the collection and remembers the selection
      // after RefreshUI, so that what is stored is the refreshed state.
      if (id == CmdRefresh) RememberSelection();
      else RemoveThisDgmFromCollection(m_lngDiagramId);
      RefreshUI();
      if (id == CmdLegendRefresh) RememberSelection();
      // Comes last because the steps before it may have changed the flags it reads.
      SetStateofMenuAndCommandbar();
      return;
    default: return;
  }
}

// Every command of the manager's toolbar has its handler: apply and reopen in frmHMMgrApply.cpp,
// the others in frmHMMgrActive.cpp.
bool frmHMMgr::HandlerAvailable(qint32 id) const {
  // An id not named here is disabled by SetStateofMenuAndCommandbar and ignored by
  // OnCommandExecute. A new command therefore needs an entry here as well as a case in the switch.
  return id == CmdApply || id == CmdReopen || id == CmdRefresh || id == CmdLegendRefresh || id == CmdWizard ||
         id == CmdWizardEdit || id == CmdRemove;
}

void frmHMMgr::UpdateActivityLog(const QString& text) {
  HeatMapManagerState& s = heatMapManagerState();
  // The form pointer is a QPointer and turns null when the form is destroyed; the flag also covers
  // a form that is still there but closed for writing. In both cases the text is dropped.
  if (!s.gActivityForm || s.bActClosed) return;
  WriteHeatMapLog(QStringLiteral("bActClosed ==False"));
  s.gActivityForm->SetMessage(text);
}

void frmHMMgr::WriteActivityBanner() {
  HeatMapManagerState& s = heatMapManagerState();
  if (!s.gActivityForm || s.bActClosed) return;
  const QString rule(60, u'-');
  const QString when = FormatLocalString(LocalString(815), {FormatActivityTime(QDateTime::currentDateTime())});
  // Sent as one message, so that the two rules of 60 dashes and the dated line between them stay
  // together.
  s.gActivityForm->SetMessage(rule + QStringLiteral("\r\n") + when + QStringLiteral("\r\n") + rule);
}

// The text names what is applied or displayed; the block written is the dated banner alone.
void frmHMMgr::WriteActivityBanner(const QString&) { WriteActivityBanner(); }

void frmHMMgr::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ResizeControls();
}

void frmHMMgr::ResizeControls() {
  WriteHeatMapLog(QStringLiteral("In Resize"));
  // The task panel and the message box fill the area under the toolbar.
  const QRect client = m_client->rect();
  m_taskPanelView->setGeometry(client);
  // While hidden, the message box keeps its old geometry; code that shows it must have it sized,
  // for example by calling this routine afterwards.
  if (m_txtMsg->isVisible()) m_txtMsg->setGeometry(client);
  WriteHeatMapLog(QStringLiteral("Finished Resizing"));
}

}  // namespace qx::main::heatmaps

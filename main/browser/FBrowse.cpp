/*
 * Hosts the browser pane control in a window and passes traffic both ways. Loading creates the
 * control, connects its events and initialises it; unloading runs once, whether a close or the
 * destructor comes first. Program calls go down through pane(), while the control's events arrive
 * at the ctlBrowse_ handlers and go on to the browser, dock and tool calls or the log. A focus
 * change stores the selected keys, which the two refresh methods hand over as pending selections.
 * A chosen menu command travels through m_intPendingCommand to executeBrowserCommand, which treats
 * four codes itself and gives the others to the pane.
 */
#include "main/browser/FBrowse.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/browser/BrowserCalls.h"
#include "main/browser/MainBrowsePane.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/dialogs/ProductImages.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/EncyStateCalls.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/ShellHelpers.h"
#include "main/infrastructure/Timing.h"
#include "main/objectmodel/Application.h"

#include "platform/ui/Beep.h"
#include "platform/com/Err.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UserControls.h"
#include "platform/ui/WindowHandles.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace qx::main {
namespace {

// Ids for LocalString: the window title and the caption of the menu item mnuQUILL.
constexpr qint32 kCaptionString = 12;
constexpr qint32 kQuillCaptionString = 228;
// Codes of the popup menu's items, compared with what m_popup.Show returns. kCommandDetails has no
// case in executeBrowserCommand: choosing it goes to the pane, and ctlBrowse_Details uses the code
// to set the item's check mark.
constexpr qint32 kCommandReadOnly = 7;
constexpr qint32 kCommandDetails = 8;
constexpr qint32 kCommandShowNode = 19;
constexpr qint32 kCommand39 = 39;
constexpr qint32 kCommandClose = 51;
constexpr qint32 kTraceBefore = 258;
constexpr qint32 kTraceAfter = 514;
// With 15 twips to a pixel (96 dpi) a window needs 9 pixels of width (135 twips) and 29 of height
// (435) to pass these limits.
constexpr double kMinimumWidth = 130;   // twips
constexpr double kMinimumHeight = 430;  // twips
const char* const kRefreshTool = "QXIDM_10007";

// The refresh tool marked for enabling, with tool clicks ignored meanwhile.
void enableRefreshTool() {
  ToolCalls& calls = toolCalls();
  calls.SetToolbarUpdating(true);
  // The flag has to come down on the failing path too, or tool clicks would stay ignored after an
  // error.
  try {
    calls.EnableTool(QLatin1String(kRefreshTool), true);
  } catch (...) {
    calls.SetToolbarUpdating(false);
    throw;
  }
  calls.SetToolbarUpdating(false);
}

}  // namespace

FBrowse::FBrowse(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FBrowse"));
  setProperty(qx::ui::kWindowClassProperty, QStringLiteral("FBrowse"));
  // Qt deletes the window after an accepted close, so Form_Unload runs from closeEvent first and
  // the destructor's call then returns at m_unloaded.
  setAttribute(Qt::WA_DeleteOnClose);
}

FBrowse::~FBrowse() {
  // A destroyed window unloads as a closed one does; errors cannot leave a destructor.
  try {
    // The hosted control still exists at this point, because Qt deletes child widgets in the base
    // class destructor, which runs after this body. Terminate can therefore still reach it.
    Form_Unload();
  } catch (const qx::com::ComError& e) {
    WriteLog(QStringLiteral("Browser unload: ") + e.description());
  }
}

void FBrowse::Form_Load() {
  SetFormIcon(this, QStringLiteral("QX"), true);
  try {
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                  {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  } catch (const qx::com::ComError&) {
    // The localised font is a nicety; the window works without it.
  }
  m_ctlBrowse = qx::ui::addUserControl(this, QLatin1String(kMainBrowseProgId), QStringLiteral("ctlBrowse"));
  // The prefix ties an event to the invokable method of the same name, so OpenMenu arrives at
  // ctlBrowse_OpenMenu. Renaming a handler cuts it off from its event.
  qx::com::connectEvents(m_ctlBrowse, this, QStringLiteral("ctlBrowse_"));
  FBrowse_ConfigureForLocalisation();

  m_blnUnloading = false;
  m_blnBuildingMenu = false;
  // A case-sensitive search for the text anywhere in the command line, so a longer switch that
  // begins with it counts as well. The pane is told before Init runs.
  m_blnNoAutoLoad = state().gCommandLine.contains(QLatin1String("-noau"));
  pane().setNoAutoLoad(m_blnNoAutoLoad);
  pane().Init();
  m_ctlBrowse->show();

  enableRefreshTool();
  // Set after Init has returned: Form_Unload calls Terminate under this flag, so a load that
  // raised earlier does not set it.
  state().gClassicExplorerLoaded = true;
  WriteLog(QStringLiteral("Browser Initialized!"));
  // Resize events that came before the control existed were dropped by Form_Resize, so the first
  // layout is done here.
  Form_Resize();
}

void FBrowse::Form_Unload() {
  if (m_unloaded) return;
  // Set before the first step, so that a second call finds the work taken, even one made while the
  // unload is still running.
  m_unloaded = true;
  ProgramState& s = state();
  if (s.gClassicExplorerLoaded) {
    WriteLog(QStringLiteral("Browser unload"));
    // Makes Form_Resize return at once, so the pane is not laid out while it terminates.
    m_blnUnloading = true;
    if (m_ctlBrowse) pane().Terminate();
  }
  // The refresh tool is disabled and the tool states follow, with tool clicks ignored meanwhile.
  // Without a main window there is no tool to change: the window still unloads.
  ToolCalls& tools = toolCalls();
  // Each step ignores its own error, so one that raises does not keep the later ones from running;
  // above all the updating flag still comes down at the end.
  qx::com::ignoreComError([&] { tools.SetToolbarUpdating(true); });
  qx::com::ignoreComError([&] { tools.EnableTool(QLatin1String(kRefreshTool), false); });
  s.gClassicExplorerLoaded = false;
  qx::com::ignoreComError([&] { encyStateCalls().UpdateEncyclopediaToolStates(); });
  qx::com::ignoreComError([&] { tools.SetToolbarUpdating(false); });
  // The global pointer is cleared just when it points to this window; one that already refers to
  // another window is kept.
  if (s.gClassicExplorerForm == this) s.gClassicExplorerForm = nullptr;
}

void FBrowse::Form_Resize() {
  if (m_blnUnloading || !m_ctlBrowse) return;
  // A minimised window, here or the main one, has no useful client size; the pane keeps its last
  // geometry until a later resize.
  if (isMinimized() || browserCalls().MainWindowMinimised()) return;
  if (qx::ui::twipsX(width()) < kMinimumWidth || qx::ui::twipsY(height()) < kMinimumHeight) return;
  m_ctlBrowse->setGeometry(rect());
}

void FBrowse::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

void FBrowse::closeEvent(QCloseEvent* event) {
  Form_Unload();
  event->accept();
}

void FBrowse::FBrowse_ConfigureForLocalisation() {
  setWindowTitle(LocalString(kCaptionString));
  m_popup.mnuQUILL().Caption = LocalString(kQuillCaptionString);
}

MainBrowsePane& FBrowse::pane() const {
  // The cast gives null both when the control is gone (m_ctlBrowse is a QPointer and empties
  // itself) and when it is of another class, so both cases raise the same error instead of
  // crashing.
  auto* pane = dynamic_cast<MainBrowsePane*>(m_ctlBrowse.data());
  if (!pane) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *pane;
}

void FBrowse::ShowQXClassTab(qint32& tab) { pane().setQXClass(tab); }

void FBrowse::NewRequested(qint32& request) { pane().NewRequested(request); }

// The pane's changes to the keys stay with the pane.
void FBrowse::AdjustForDeletedObject(qint32& key) {
  qint32 k = key;
  pane().AdjustForDeletedObject(k);
}

void FBrowse::AdjustForRekeyedObject(qint32& oldKey, qint32& newKey) {
  qint32 o = oldKey, n = newKey;
  pane().AdjustForRekeyedObject(o, n);
}

void FBrowse::AdjustForNewObject(qint32& key) {
  qint32 k = key;
  pane().AdjustForNewObject(k);
}

void FBrowse::OpenCloseNode(qint32& controlBlock, qint32& lineage, qint32& openNode) {
  qint32 a = controlBlock, b = lineage, c = openNode;
  pane().OpenCloseNode(a, b, c);
}

void FBrowse::RefreshDetail() {
  // A call made while a refresh runs, for example from code that ProcessPendingSelection reaches,
  // does not nest. It asks the outer loop for another round, which reads the selection members
  // afresh; three such calls in one round cost one extra round.
  if (m_blnRefreshingDetail) {
    m_detailAgain = true;
    return;
  }
  m_blnRefreshingDetail = true;
  m_detailAgain = true;
  try {
    while (m_detailAgain) {
      m_detailAgain = false;
      if (m_lngSelId <= 0) continue;
      browserCalls().SetPendingSelection(m_lngSelMajor, m_lngSelMinor, m_lngSelId);
      // While another selection refresh is busy the selection is left pending and is not processed
      // from here.
      if (state().selectionRefresh.busy) continue;
      try {
        browserCalls().ProcessPendingSelection();
      } catch (const qx::com::ComError&) {
        // Errors of the immediate refresh are ignored: the next tick shows the selection again.
      }
    }
  } catch (...) {
    // Without this reset every later call would stop at the guard above and the detail would no
    // longer refresh.
    m_blnRefreshingDetail = false;
    throw;
  }
  m_blnRefreshingDetail = false;
}

void FBrowse::RefreshReferencedByBrowser() {
  m_refByAgain = true;
  while (m_refByAgain) {
    m_refByAgain = false;
    // An id of zero or less sets no new request.
    if (m_lngRefById > 0) browserCalls().SetPendingRefBy(m_lngRefById);
  }
}

void FBrowse::RefreshAllTabs() { pane().RefreshAllTabs(); }
void FBrowse::RefreshFromTool() {
  pane().LoadCurrentTab();
  pane().RefreshAllTabs();
}
void FBrowse::ExpandAll() { pane().ExpandAll(); }
void FBrowse::BrowserCloseUnlockEncy() { pane().BrowserCloseUnlockEncy(); }

// ---- events of ctlBrowse ----------------------------------------------------------------------

void FBrowse::ctlBrowse_OpenMenu() {
  // Both processEvents and the menu's own loop can run code that closes and deletes this window.
  // The pointer then becomes null, and no member may be touched after that.
  QPointer<FBrowse> self(this);
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  if (!self) return;
  if (!browserCalls().SetBrowserMenuState(m_ctlBrowse, m_blnBuildingMenu, m_popup)) {
    qx::ui::beep();
    return;
  }
  // -1 stands for no command. A negative result from Show leaves it so, and executeBrowserCommand
  // then returns without tracing or counting anything.
  m_intPendingCommand = -1;
  const qint32 chosen = m_popup.Show(this);
  if (!self) return;
  if (chosen >= 0) m_intPendingCommand = chosen;
  executeBrowserCommand();
  m_intPendingCommand = -1;

  ProgramState& s = state();
  if (s.gBrowserTabsChanged) {
    // Cleared before the reopen is queued, so the next use of the menu does not queue it a second
    // time.
    s.gBrowserTabsChanged = false;
    // Closing the explorer destroys this window: the close and the reopen run once this
    // handler has returned, never under it.
    QMetaObject::invokeMethod(
        qApp,
        [] {
          // This runs with qApp as its context and captures nothing, since the window that queued
          // it is gone after the first call. An error in one step skips the steps after it.
          try {
            browserCalls().CloseClassicExplorer();
            browserCalls().OpenClassicExplorer(false);
            browserCalls().FinishTabConfigChange();
          } catch (const qx::com::ComError& e) {
            WriteLog(QStringLiteral("Browser reopen after tab change: ") + e.description());
          }
        },
        Qt::QueuedConnection);
  }
}

void FBrowse::executeBrowserCommand() {
  if (m_intPendingCommand == -1 || m_blnBuildingMenu) return;
  const qint32 code = m_intPendingCommand;
  BrowserPopupMenu::Item& item = m_popup.itemOfCode(code);
  TraceCommand(QStringLiteral("Browser command ") + item.Caption, kTraceBefore);
  // The usage key is built from the code: command 51 is counted as "Exp51".
  CountToolUsage(QStringLiteral("Exp") + QString::number(code));
  ProgramState& s = state();
  switch (code) {
    case kCommandReadOnly:
      // The menu item holds the state: it is flipped first and the global then copies it, so both
      // agree afterwards.
      item.Checked = !item.Checked;
      s.gOpenReadOnly = item.Checked;
      browserCalls().UpdateBrowserForms(1, s.gOpenReadOnly);
      break;
    case kCommandShowNode:
      item.Checked = !item.Checked;
      s.gShowNodeEvents = item.Checked;
      pane().RefreshAllTabs();
      break;
    case kCommand39:
      item.Checked = !item.Checked;
      s.gBrowserCommand39State = item.Checked;
      break;
    case kCommandClose:
      // Closing is just requested here, so the window and its menu still exist for the trace after
      // the switch.
      s.gCloseExplorersRequest = true;
      break;
    default:
      pane().MenuActivated(qint16(code));
  }
  TraceCommand(QStringLiteral("Return from browser command ") + m_popup.itemOfCode(code).Caption, kTraceAfter);
}

void FBrowse::ctlBrowse_OpenObject(qint32 a, qint32 b, qint32 id, bool& opened, bool readOnly) {
  opened = browserCalls().OpenItemFromBrowser(a, b, id, true, false, readOnly ? 2 : 0);
}

void FBrowse::ctlBrowse_CopyObject(qint32 a, qint32 b, qint32 c, bool&) {
  // A first key of zero means there is nothing to act on; the delete and new-object handlers below
  // test it in the same way.
  if (a != 0) browserCalls().BrowserEngineAction1(a, b, c);
}

void FBrowse::ctlBrowse_DeleteObject(qint32 a, qint32 b, qint32 c, const QString& name, bool&) {
  qint32 flags = 0;
  if (a != 0) browserCalls().DeleteEntity(a, b, c, name, flags);
}

void FBrowse::ctlBrowse_GeneralNotice(const QString& text) { WriteLog(QStringLiteral("ctlBrowse_GeneralNotice ") + text); }

void FBrowse::ctlBrowse_NewObject(qint32 a, qint32 b, const QString& name) {
  if (a != 0) browserCalls().OpenDiagramTimed(a, b, name);
}

void FBrowse::ctlBrowse_FocusChange(qint32 major, qint32 minor, qint32 id) {
  // The keys are stored before the refreshes because both read them from the members and not from
  // arguments.
  m_lngSelMajor = major;
  m_lngSelMinor = minor;
  m_lngSelId = id;
  m_lngRefById = id;
  // The property grid work-around (FitHostedControl) has nothing to settle with these controls.
  RefreshDetail();
  RefreshReferencedByBrowser();
}

void FBrowse::ctlBrowse_Details(bool show, bool) {
  if (show) {
    browserCalls().OpenPropertiesPane();
    browserCalls().SelectPropertiesPane();
  } else {
    QXDockSystem* dock = mainWindowCalls().MainDock();
    if (!dock) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    // Hiding needs the dock itself, so a missing dock raises an error before the check mark below
    // is changed.
    dock->ClosePane(dock->FindLastPaneByType(PaneTypeProperties));
  }
  // CheckMenu is given named variables in place of the constant and the parameter, and the item's
  // mark follows the state just applied.
  qint16 command = kCommandDetails;
  bool checked = show;
  pane().CheckMenu(command, checked);
  RefreshDetail();
}

void FBrowse::ctlBrowse_QXClassChanged() { encyStateCalls().UpdateEncyclopediaToolStates(); }

void FBrowse::ctlBrowse_ShowNode(qint16 TabIndex, const QString& TabName, qint32 ddId, qint32 Major, qint32 Minor,
                                 const QString& Name, const QString& Memo, qint32 LockFlags, qint32& RetCode) {
  // Without an application object nobody is told, and RetCode keeps the value it came with.
  if (auto* app = objectModelState().gApplication.get())
    app->RaiseShowNode(TabIndex, TabName, ddId, Major, Minor, Name, Memo, LockFlags, RetCode);
}

void FBrowse::ctlBrowse_PublishAssets(const QVariant& items, bool& flag) { browserCalls().PublishToKestor(items, flag); }

void FBrowse::ctlBrowse_Exportxml(const QVariant& items, bool& flag, bool option) {
  browserCalls().ExportSelectionToXml(items, flag, option);
}

void FBrowse::ctlBrowse_GenerateUserProp(const QVariant& items, bool& flag) {
  browserCalls().ImportPropertySet(items, flag);
}

void FBrowse::ctlBrowse_ImportAssets() { browserCalls().ImportFromKestor(); }

void FBrowse::ctlBrowse_MatrixViewer(const QVariant& items, bool& flag) { browserCalls().CollectBrowserItems(items, flag); }

void FBrowse::ctlBrowse_ConfigureTabs() { browserCalls().ShowBrowserTabConfig(); }

}  // namespace qx::main

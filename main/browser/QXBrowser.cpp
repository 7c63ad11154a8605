/*
 * Hosts a late-bound tree control and stands between it and the rest of the program: calls from
 * outside are passed to the tree by member name, and the tree's notifications are turned into
 * item, pane and asset operations. Init must run first, since it stores the collection's names,
 * writes the loaded marker and loads the tree; Terminate undoes this. The marker on the tree
 * decides whether object changes and refreshes are forwarded or dropped. Menu commands travel from
 * the popup through a pending command code to one dispatcher, which handles a few itself and gives
 * the others to the tree.
 */
#include "main/browser/QXBrowser.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/browser/BrowserCalls.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/Timing.h"
#include "main/objectmodel/Application.h"

#include "platform/ui/Beep.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UserControls.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/win/MessageBox.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

namespace qx::main {
namespace {

constexpr qint32 kLabelString = 362;
constexpr qint32 kQuillCaptionString = 363;
constexpr qint32 kTreeFailedString = 364;
constexpr qint32 kCommandReadOnly = 7;
constexpr qint32 kCommandDetails = 8;
constexpr qint32 kCommandRefresh = 11;
constexpr qint32 kCommandHidden = 12;
constexpr qint32 kCommandShowNode = 19;
constexpr qint32 kCommand39 = 39;
// Tree commands whose notifications (copy, tab configuration, matrix viewer) this pane does not
// act on: not offered here, so that no entry does nothing.
constexpr qint32 kCommandsNotHandled[] = {13, 31, 33};
constexpr qint32 kCommandClose = 51;
constexpr qint32 kTraceBefore = 258;
constexpr qint32 kTraceAfter = 514;
constexpr double kMinimumWidth = 148;  // twips
constexpr double kMinimumHeight = 60;  // twips

// Closes the window that hosts the pane: its docking pane when it has one, else the window.
void unloadHost(QWidget* host) {
  // The close command reaches this through a queued call, so the host may already be gone and
  // arrive here as null.
  if (!host) return;
  qint32 paneId = 0;
  try {
    if (QXDockSystem* dock = mainWindowCalls().MainDock())
      if (qx::ui::DockingPane* pane = dock->GetPaneByhWnd(qint32(qx::ui::handleOf(host)))) paneId = pane->Id();
  } catch (const qx::com::ComError&) {
    // No main window: the host is not docked.
  }
  // An id of 0 means that no docking pane was found, and the window is closed directly. Destroying
  // the pane happens outside the try block, so an error from it reaches the caller instead of
  // being taken for an undocked host.
  if (paneId != 0) {
    mainWindowCalls().MainDock()->DestroyPaneByID(paneId);
    return;
  }
  host->close();
}

}  // namespace

QXBrowser::QXBrowser(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("QXBrowser"));
  setProperty(qx::ui::kWindowClassProperty, QStringLiteral("QXBrowser"));
  m_tree = qx::ui::addUserControl(this, QLatin1String(kTreeBrowserProgId), QStringLiteral("ctlQXTreenav"));
  m_tree->setProperty("Tag", QStringLiteral("0"));
  // The prefix pairs the tree's events with the ctlQXTreenav_ handlers, so those handler names
  // must keep it.
  qx::com::connectEvents(m_tree, this, QStringLiteral("ctlQXTreenav_"));
  m_label = new QLabel(this);
  m_label->setObjectName(QStringLiteral("browserLabel"));
  m_label->setAlignment(Qt::AlignCenter);
  m_label->hide();
}

QXBrowser::~QXBrowser() = default;

QObject* QXBrowser::browserLabel() const { return m_label; }

QString QXBrowser::marker() const { return m_tree ? m_tree->property("Tag").toString() : QStringLiteral("0"); }

void QXBrowser::setMarker(const QString& text) {
  if (m_tree) m_tree->setProperty("Tag", text);
}

// Text that is no number counts as not loaded, just as 0 does: "5" gives true, "0" and "abc" give
// false. The && makes sure ok is read only after the conversion has set it.
bool QXBrowser::treeLoaded() const {
  bool ok = false;
  return marker().toDouble(&ok) != 0 && ok;
}

void QXBrowser::Terminate() {
  if (!m_blnInitialised) return;
  if (treeLoaded()) {
    // The marker is reset before the release, so a refresh or object change arriving while the
    // tree lets go of its content is already dropped.
    setMarker(QStringLiteral("0"));
    qx::com::call(m_tree.data(), "ReleaseTree");
  }
  m_blnInitialising = false;
  m_blnInitialised = false;
}

// Looks the collection up and loads its tree; a lookup result of 0 leaves the stored names alone
// and shows the label in place of the tree.
void QXBrowser::Init(qint32 collection) {
  Qxbrowser_ConfigureForLocalisation();
  m_blnInitialising = true;
  QString longName, shortName;
  const qint32 found = browserCalls().Slct5GetCollectionData(collection, longName, shortName);
  if (found != 0) {
    m_blnHasDiagrams = browserCalls().Slct5CollectionHasDiagrams(collection) != 0;
    m_strLongName = longName;
    m_strShortName = shortName;
    try {
      QVariant testing = state().gVTQTesting;
      qx::com::put(m_tree.data(), "TestingMode", testing);
      setMarker(QStringLiteral("0"));
      m_tree->show();
    } catch (const qx::com::ComError&) {
      ShowMessage(LocalString(kTreeFailedString), qx::win::vbCritical);
    }
  }
  m_blnInitialising = false;
  // Must be set before the branch below, because Layout and HideTree both return at once while it
  // is false.
  m_blnInitialised = true;
  if (found != 0) {
    Layout();
    // Written before LoadTree so that QXClass already gives the collection id if the tree raises
    // notifications during loading, as the node-showing handler passes it on.
    setMarker(QString::number(collection));
    // Processing events can run code that destroys this pane; the guarded pointer detects that,
    // and no member may be touched afterwards.
    QPointer<QXBrowser> self(this);
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    if (!self) return;
    qx::com::call(m_tree.data(), "LoadTree", {qint16(collection)});
  } else {
    HideTree();
  }
}

void QXBrowser::Layout() {
  if (!m_blnInitialised || !m_tree) return;
  // Below the minimum size the children keep their last geometry. At 96 dpi a pixel is 15 twips,
  // so a width of 9 pixels (135) is skipped and 10 pixels (150) is laid out; for the height, 4
  // pixels (60) is just enough.
  if (qx::ui::twipsX(width()) < kMinimumWidth || qx::ui::twipsY(height()) < kMinimumHeight) return;
  m_tree->setGeometry(rect());
  m_label->setGeometry(rect());
}

void QXBrowser::HideTree() {
  if (!m_blnInitialised) return;
  if (m_tree) m_tree->hide();
  m_label->setGeometry(rect());
  m_label->show();
}

void QXBrowser::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void QXBrowser::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  try {
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                  {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  } catch (const qx::com::ComError&) {
    // The localised font is a nicety; the pane works without it.
  }
}

// A right click that reaches the pane itself opens the same menu as the tree's own request.
void QXBrowser::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::RightButton) ctlQXTreenav_ContextMenuRequest();
}

// The request goes by reference in a variant because the tree may change it; the result is copied
// back to the caller, and a value that cannot be converted becomes 0.
void QXBrowser::NewRequested(qint32& request) {
  QVariant r = request;
  qx::com::call(m_tree.data(), "NewRequested", {qx::com::byRef(r)});
  request = r.toInt();
}

// Commands ruled out here are answered without asking the tree: 13 gives false at once, and the
// show-node command depends on gBrowserUserFilters first. The tree decides the remaining ones.
bool QXBrowser::MenuVisible(qint32 command) {
  if (command == kCommandHidden) return false;
  for (qint32 code : kCommandsNotHandled)
    if (command == code) return false;
  if (command == kCommandShowNode && !state().gBrowserUserFilters) return false;
  return qx::com::call(m_tree.data(), "IsMenuVisible", {qint16(command)}).toBool();
}

bool QXBrowser::MenuEnabled(qint32 command) { return qx::com::call(m_tree.data(), "IsMenuEnabled", {qint16(command)}).toBool(); }
bool QXBrowser::MenuChecked(qint32 command) { return qx::com::call(m_tree.data(), "IsMenuChecked", {qint16(command)}).toBool(); }
QString QXBrowser::MenuText(qint32 command) { return qx::com::call(m_tree.data(), "GetMenuText", {qint16(command)}).toString(); }

// Sends the same RunCommand that the dispatcher sends for a refresh chosen from the menu, but only
// to a loaded tree.
void QXBrowser::Refresh() {
  if (treeLoaded()) qx::com::call(m_tree.data(), "RunCommand", {qint16(kCommandRefresh)});
}

// Changes reported before loading or after Terminate are dropped, not queued; the neighbouring
// update members follow the same rule.
void QXBrowser::AdjustForDeletedObject(qint32& key) {
  if (treeLoaded()) qx::com::call(m_tree.data(), "ObjectDeleted", {key});
}

void QXBrowser::AdjustForRekeyedObject(qint32& oldKey, qint32& newKey) {
  if (treeLoaded()) qx::com::call(m_tree.data(), "ObjectRekeyed", {oldKey, newKey});
}

void QXBrowser::AdjustForNewObject(qint32& key) {
  if (treeLoaded()) qx::com::call(m_tree.data(), "ObjectAdded", {key});
}

void QXBrowser::OpenCloseNode(qint32& controlBlock, qint32& lineage, qint32& openNode) {
  if (treeLoaded()) qx::com::call(m_tree.data(), "OpenCloseNode", {controlBlock, lineage, openNode});
}

void QXBrowser::BrowserCloseUnlockEncy() {
  if (treeLoaded()) qx::com::call(m_tree.data(), "CloseUnlockEncy");
}

// Reads the collection id back from the marker, so it is 0 whenever no tree is loaded.
qint32 QXBrowser::QXClass() const {
  bool ok = false;
  const double value = marker().toDouble(&ok);
  return ok ? qint32(value) : 0;
}

void QXBrowser::ExpandAll() { qx::com::call(m_tree.data(), "ExpandAll"); }

void QXBrowser::Qxbrowser_ConfigureForLocalisation() {
  m_label->setText(LocalString(kLabelString));
  m_popup.mnuQUILL().Caption = LocalString(kQuillCaptionString);
}

void QXBrowser::CheckMenu(qint32 command, bool state) { qx::com::call(m_tree.data(), "CheckMenu", {qint16(command), state}); }

void QXBrowser::Force_FocusChangeEvent() {
  try {
    qx::com::call(m_tree.data(), "RaiseFocusChange");
  } catch (const qx::com::ComError&) {
    // Asking the tree again is a courtesy; a tree that cannot answer leaves the panes as they are.
  }
}

// ---- the tree's notifications ---------------------------------------------------------------

void QXBrowser::ctlQXTreenav_OpenObject(qint32 a, qint32 b, qint32 id, bool& opened, bool readOnly) {
  // The tree's read-only wish is passed on as option 2, otherwise 0, and the outcome returns to
  // the tree through opened.
  opened = browserCalls().OpenItemFromBrowser(a, b, id, true, false, readOnly ? 2 : 0);
}

void QXBrowser::ctlQXTreenav_DeleteObject(qint32 a, qint32 b, qint32 c, const QString& name, bool&) {
  qint32 flags = 0;
  // A first value of 0 marks a node with nothing to delete here, so the notification is ignored.
  if (a != 0) browserCalls().DeleteEntity(a, b, c, name, flags);
}

void QXBrowser::ctlQXTreenav_GeneralNotice(const QString& text) {
  WriteLog(QStringLiteral("ctlBrowse_GeneralNotice ") + text);
}

void QXBrowser::ctlQXTreenav_NewObject(qint32 a, qint32 b, const QString& name) {
  if (a != 0) browserCalls().OpenDiagramTimed(a, b, name);
}

void QXBrowser::ctlQXTreenav_NodeFocusChange(qint32 major, qint32 minor, qint32 id) {
  // An all-zero node leaves the pending selection as it was, yet the referenced-by target is still
  // set, to 0 in that case.
  if (!(major == 0 && minor == 0 && id == 0)) browserCalls().SetPendingSelection(major, minor, id);
  browserCalls().SetPendingRefBy(id);
}

void QXBrowser::ctlQXTreenav_Details(bool show, bool) {
  if (show) {
    browserCalls().OpenPropertiesPane();
    browserCalls().SelectPropertiesPane();
  } else {
    QXDockSystem* dock = mainWindowCalls().MainDock();
    // Raising here also skips the CheckMenu call below, so the menu's tick keeps its state when no
    // pane could be closed.
    if (!dock) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    dock->ClosePane(dock->FindLastPaneByType(PaneTypeProperties));
  }
  CheckMenu(kCommandDetails, show);
}

void QXBrowser::ctlQXTreenav_TreeFocusReceived() { qx::com::call(m_tree.data(), "FocusReceived"); }

// The tree's root is captioned with the collection's long name.
void QXBrowser::ctlQXTreenav_CaptionRequest(QString& caption) { caption = m_strLongName; }

void QXBrowser::ctlQXTreenav_NodeShowing(qint32 ddId, qint32 Major, qint32 Minor, const QString& Name,
                                         const QString& Memo, qint32 LockFlags, qint32& RetCode) {
  // With the events switched off, or without an application object, RetCode keeps the value the
  // tree passed in.
  if (!state().gShowNodeEvents) return;
  if (auto* app = objectModelState().gApplication.get())
    app->RaiseShowNode(qint16(QXClass()), m_strLongName, ddId, Major, Minor, Name, Memo, LockFlags, RetCode);
}

void QXBrowser::ctlQXTreenav_PublishAssets(const QVariant& items, bool& flag) { browserCalls().PublishToKestor(items, flag); }

void QXBrowser::ctlQXTreenav_Exportxml(const QVariant& items, bool& flag, bool option) {
  browserCalls().ExportSelectionToXml(items, flag, option);
}

void QXBrowser::ctlQXTreenav_GenerateUserProp(const QVariant& items, bool& flag) {
  browserCalls().ImportPropertySet(items, flag);
}

void QXBrowser::ctlQXTreenav_ImportAssets() { browserCalls().ImportFromKestor(); }

void QXBrowser::ctlQXTreenav_ContextMenuRequest() {
  // A request arriving while the menu is still open is dropped, so popups never nest and the
  // pending command is not overwritten.
  if (m_menuBusy) return;
  m_menuBusy = true;
  QPointer<QXBrowser> self(this);
  try {
    if (!browserCalls().SetBrowserMenuState(this, m_blnBuildingMenu, m_popup)) {
      qx::ui::beep();
    } else {
      m_intPendingCommand = -1;
      const qint32 chosen = m_popup.Show(this);
      // The pane may have been destroyed while the popup was showing, so members are used only if
      // it still exists.
      if (self) {
        // A negative result means nothing was chosen; the pending code stays -1 and the dispatcher
        // returns without acting.
        if (chosen >= 0) m_intPendingCommand = chosen;
        executeFrameworkBrowserCommand();
        m_intPendingCommand = -1;
      }
    }
  } catch (...) {
    // Without this reset an error would leave the flag set, and the menu could not be opened
    // again.
    if (self) m_menuBusy = false;
    throw;
  }
  if (self) m_menuBusy = false;
}

void QXBrowser::executeFrameworkBrowserCommand() {
  if (m_intPendingCommand == -1 || m_blnBuildingMenu) return;
  const qint32 code = m_intPendingCommand;
  BrowserPopupMenu::Item& item = m_popup.itemOfCode(code);
  TraceCommand(QStringLiteral("Framework browser command ") + item.Caption, kTraceBefore);
  ProgramState& s = state();
  switch (code) {
    case kCommandReadOnly:
      // The toggles flip the menu item's tick first and then copy it to the program state, which
      // keeps the two equal.
      item.Checked = !item.Checked;
      s.gOpenReadOnly = item.Checked;
      break;
    case kCommandShowNode:
      item.Checked = !item.Checked;
      s.gShowNodeEvents = item.Checked;
      // Reruns the tree's refresh under the new setting; it does nothing when no tree is loaded.
      Refresh();
      break;
    case kCommand39:
      item.Checked = !item.Checked;
      s.gBrowserCommand39State = item.Checked;
      break;
    case kCommandClose: {
      // Unloading the host destroys this pane: it runs once the popup's handler has returned.
      QPointer<QWidget> host(parentWidget());
      // The application object is the context because a queued call bound to this pane would be
      // discarded if the pane were destroyed first. The lambda captures only the guarded host
      // pointer, not the pane.
      QMetaObject::invokeMethod(
          qApp, [host] { unloadHost(host.data()); }, Qt::QueuedConnection);
      break;
    }
    default:
      qx::com::call(m_tree.data(), "RunCommand", {qint16(code)});
  }
  TraceCommand(QStringLiteral("return from framework browser command ") + m_popup.itemOfCode(code).Caption, kTraceAfter);
}

}  // namespace qx::main

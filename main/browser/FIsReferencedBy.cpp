/*
 * Runs the pane that shows what refers to one definition, as a tree or a grid drawn by a hosted
 * control, with a read-only text box in its place when there is nothing to list.
 * ChangeReferencedBy takes the id, reads the definition's name and type and starts a build; the
 * count that comes back goes through outcome, which picks list or text. Toolbar buttons and popup
 * items both end in CommandBars1_Execute, which rebuilds from the stored m_lngDDID or passes a
 * command to the control. The form registers itself as the control's event receiver. The control
 * may be missing, so m_ctl and m_list are tested or an error is raised before they are used.
 */
#include "main/browser/FIsReferencedBy.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/browser/BrowserCalls.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/WrapperOf.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/gfx/ShownText.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolBar>

#include <functional>

namespace qx::main {
namespace {

constexpr char kFormClass[] = "FIsReferencedBy";
constexpr qint32 kToolbarHeight = 24;  // 360 twips
constexpr qint32 kStringNoReferences = 284;
constexpr qint32 kStringBuildFailed = 40678;
constexpr qint32 kStringPaneTitle = 281;
constexpr qint32 kStringErrorNumber = 314;

// Raises ObjectVariableNotSet when there is no dock, so a caller that must go on without one has
// to do its own lookup, as ClearRefBy does. The pane itself may still be null.
qx::ui::DockingPane* referencedByPane() {
  QXDockSystem* dock = mainWindowCalls().MainDock();
  if (!dock) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return dock->GetPaneByID(dock->FindLastPaneByType(PaneTypeReferencedBy));
}

// The command id travels in the action's data, where the toolbar's signal handler and showPopup
// read it back. The action is a child of the bar and is deleted with it. QWidget has no
// addSeparator, hence the two casts.
QAction* addItem(QWidget* bar, qint32 id, const QString& caption, bool beginGroup) {
  if (beginGroup) {
    if (auto* menu = qobject_cast<QMenu*>(bar)) menu->addSeparator();
    else if (auto* tools = qobject_cast<QToolBar*>(bar)) tools->addSeparator();
  }
  auto* action = new QAction(caption, bar);
  action->setData(id);
  bar->addAction(action);
  return action;
}

}  // namespace

FIsReferencedBy::FIsReferencedBy(QWidget* parent) : FIsReferencedBy(nullptr, parent) {}

// Uses the control handed in, or else creates one by ProgID and keeps it alive through
// m_ctlObject. A failed creation, or an object that is not a MenuCtrl, leaves m_ctl null and the
// form still loads, with just its toolbar and text box.
FIsReferencedBy::FIsReferencedBy(qx::engine::MenuCtrl* control, QWidget* parent)
    : QWidget(parent), m_rtf(new QPlainTextEdit(this)), m_toolbar(new QToolBar(this)), m_ctl(control) {
  setProperty(qx::ui::kWindowClassProperty, QString::fromLatin1(kFormClass));
  m_rtf->setObjectName(QStringLiteral("ctlRTF"));
  m_rtf->setReadOnly(true);
  m_rtf->hide();
  m_toolbar->setObjectName(QStringLiteral("CommandBars1"));
  if (!m_ctl) {
    qx::com::ignoreComError([this] {
      m_ctlObject = qx::com::createObject(QStringLiteral("QXViewBrowser.uctMenuCtrl"));
      m_ctl = dynamic_cast<qx::engine::MenuCtrl*>(m_ctlObject.get());
    });
  }
  if (m_ctl) {
    m_list = m_ctl->controlWidget();
    // From here the control's window belongs to the form, also when the control was passed in by
    // the caller; the destructor deletes it.
    m_list->setParent(this);
    m_list->setObjectName(QStringLiteral("ViewTreeBrowser"));
    m_ctl->setEvents(this);
  }
  connect(m_toolbar, &QToolBar::actionTriggered, this,
          [this](QAction* action) { CommandBars1_Execute(action->data().toInt()); });
  // Comes last because loading sets the control's build mode and fills the toolbar made above.
  Form_Load();
}

FIsReferencedBy::~FIsReferencedBy() {
  // Covers a form that is deleted without being closed; after a close, m_unloaded makes this call
  // do nothing.
  Form_Unload();
  // Detached before the window goes, so that the control cannot report events to a form that is
  // being destroyed.
  if (m_ctl) m_ctl->setEvents(nullptr);
  // The control's window is ours; the control object goes with m_ctlObject.
  delete m_list.data();
}

QWidget* NewReferencedByForm() { return new FIsReferencedBy; }

QObject* FIsReferencedBy::ctlRTF() const { return m_rtf; }

// Compares this form with the one registered under the class name. With none registered the lookup
// gives null and the answer is false. A further pane gets false too, which keeps it from changing
// the main pane's title or open flag.
bool FIsReferencedBy::isDefaultInstance() const {
  return state().defaultForms.value(QString::fromLatin1(kFormClass)).data() == this;
}

void FIsReferencedBy::Form_Load() {
  qx::com::ignoreComError([this] {
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                  {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  });
  FIsReferencedBy_ConfigureForLocalisation();
  m_blnTreeView = true;
  // The mode is handed over once, at load, while the builds below read the setting again each
  // time.
  if (m_ctl) m_ctl->setBuildMode(UseOptimizedRefBy() ? -1 : 0);
  try {
    struct Tool {
      qint32 id, caption, tooltip;
      bool group;
    };
    // Each row holds the command id, the string numbers of caption and tooltip, and whether a
    // separator goes before it: the three grid tools form a second group.
    for (const Tool& t : {Tool{CmdTreeBuild, 713, 714, false}, Tool{CmdGridBuild, 715, 716, false},
                          Tool{CmdGridTool1, 717, 720, true}, Tool{CmdGridTool2, 718, 721, false},
                          Tool{CmdGridTool53, 719, 722, false}}) {
      QAction* action = addItem(m_toolbar, t.id, LocalString(t.caption), t.group);
      action->setToolTip(LocalString(t.tooltip));
      m_tools.insert(t.id, action);
    }
    for (QAction* action : std::as_const(m_tools)) CommandBars1_Update(action);
  } catch (const qx::com::ComError& e) {
    ShowMessage(QStringLiteral("Error in qxmodeler ViewTreeBrowser_FormLoad:") + e.description());
  }
}

void FIsReferencedBy::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (isMinimized()) return;
  m_toolbar->setGeometry(0, 0, width(), kToolbarHeight);
  // List and text box share one area, as they take turns. qMax stops a negative height: a window
  // 20 high gives 0, not -4.
  const QRect area(0, kToolbarHeight, width(), qMax(0, height() - kToolbarHeight));
  if (m_list) m_list->setGeometry(area);
  m_rtf->setGeometry(area);
}

void FIsReferencedBy::closeEvent(QCloseEvent* event) {
  Form_Unload();
  QWidget::closeEvent(event);
}

// Reached from both closeEvent and the destructor; the flag lets the steps run once.
void FIsReferencedBy::Form_Unload() {
  if (m_unloaded) return;
  m_unloaded = true;
  // Only the pane that follows the selection is the one the main module refreshes; closing a
  // further pane leaves it running.
  ProgramState& s = state();
  if (s.gReferencedByPaneOpen && isDefaultInstance()) s.gReferencedByPaneOpen = false;
}

bool FIsReferencedBy::UseOptimizedRefBy() {
  const QString value = qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_ReadSetting",
                                      {QString(), QStringLiteral("OptimizedRefBy"), QStringLiteral("UseOptimized"),
                                       QStringLiteral("T")})
                            .toString();
  // An exact, case-sensitive match: "t" or "True" counts as off.
  return value == u"T";
}

void FIsReferencedBy::showList(bool list) {
  if (m_list) m_list->setVisible(list);
  m_rtf->setVisible(!list);
}

// Turns a build's count into what the user sees and a result code. A count of 5 shows the list and
// returns 0; 0 shows the "no references" text and -1 the "build failed" text, both returning 1.
qint32 FIsReferencedBy::outcome(qint32 count) {
  if (count > 0) {
    showList(true);
    return 0;
  }
  m_rtf->setPlainText(LocalString(count == 0 ? kStringNoReferences : kStringBuildFailed));
  showList(false);
  return 1;
}

// Ids 0, -1 and -2 are signals, not definitions: each clears the panes in its own way and returns
// before any lookup. The id is stored first, since the toolbar's rebuild commands work from
// m_lngDDID.
void FIsReferencedBy::ChangeReferencedBy(qint32 lngDDID) {
  m_lngDDID = lngDDID;
  BrowserCalls& calls = browserCalls();
  if (lngDDID == 0) {
    calls.SetPendingRefBy(0);
    calls.ClearPanesNotice1();
    return;
  }
  if (lngDDID == -1) {
    calls.SetPendingRefBy(-1);
    calls.ClearPanesNotice2();
    return;
  }
  if (lngDDID == -2) {
    calls.ClearPanesForDeletedObject();
    return;
  }
  ProgramState& s = state();
  Encyclopedia& ency = requireOpenEncyclopedia();
  // Remembered so that the lookup can run with the read-only setting on and then put back the
  // user's value. The pane is fetched before the setting changes, so a missing dock raises its
  // error with nothing to undo.
  const bool wasReadOnly = ency.openObjectsAsReadOnly();
  qx::ui::DockingPane* pane = referencedByPane();

  qx::com::ignoreComError([&] { ency.setOpenObjectsAsReadOnly(true); });
  qx::com::ObjectRef definition;
  qx::com::ignoreComError([&] {
    // A copy is passed, so lngDDID keeps its value for the build whatever the call does with its
    // argument.
    qint32 id = lngDDID;
    definition = ency.GetDefinitionById(id);
  });
  // Must stay ahead of the early return below. Errors from the lookup are swallowed above, so this
  // line is reached after a failed lookup too.
  qx::com::ignoreComError([&] { ency.setOpenObjectsAsReadOnly(wasReadOnly); });
  if (definition.isNothing()) {
    // Deleted or never there: the pane is cleared as for a deleted item.
    ChangeReferencedBy(-2);
    return;
  }
  QString name;
  // A name that cannot be read stays empty and the build still goes ahead.
  qx::com::ignoreComError([&] { name = wrapperOf<Definition>(definition).GetField(DEFNFLD_QXNAME); });
  qx::com::ignoreComError([&] {
    const qint32 bidirectional = qxdesign().bIsBiDirectionalLanguageVersion();
    if (!bidirectional) return;
    QByteArray text = name.toUtf8();
    // The terminator is added to the array itself, so the size passed on counts it: "Abc" gives 4.
    text.append('\0');
    const qint32 rtl = qxdesign().bIsRightToLeftTextDir(text.data(), qint32(text.size()), 0);
    if (rtl) {
      requireMainApplication().ConvertFromLeftToRight(name);
    }
  });
  m_strItemName = name;
  QString type;
  qx::com::ignoreComError([&] { type = wrapperOf<Definition>(definition).GetField(DEFNFLD_QXTYPE); });
  // Only the pane that follows the selection is retitled; a further pane keeps the caption it was
  // docked with. A name "Order" of type "Entity" gives "Order (Entity)  - " and the pane's name.
  if (isDefaultInstance() && pane)
    qx::com::ignoreComError([&] {
      // The name is cut before the title takes it: the type and the pane's name stay in view.
      pane->setTitle(qx::gfx::shownText(name) + QStringLiteral(" (") + type + QStringLiteral(") ") + QStringLiteral(" - ") +
                     LocalString(kStringPaneTitle));
    });
  bool optimized = false;
  qx::com::ignoreComError([&] { optimized = UseOptimizedRefBy(); });
  if (optimized) {
    qx::com::ignoreComError([&] {
      if (m_blnTreeView) {
        // Set before the build, so that the flag fits the chosen view even if the build raises an
        // error, which is ignored here.
        m_blnGridView = false;
        BuildTree(lngDDID);
      } else {
        m_blnGridView = true;
        BuildGrid(lngDDID);
      }
    });
    // Kept apart from the build above, so the root item is set even when the build raised an
    // error.
    qx::com::ignoreComError([&] {
      if (!m_ctl) return;
      qint32 id = lngDDID;
      m_ctl->SetRootItem(id);
    });
  } else {
    m_blnGridView = !m_blnTreeView;
    qx::com::ignoreComError([&] { InitializeRevTreeDDID(lngDDID, true, m_blnTreeView); });
  }
}

// An id of 0 or less builds nothing: the panes get their notice, the grid flag is dropped and 0 is
// returned. Otherwise the view flags are set after the build, whether or not it found anything.
qint32 FIsReferencedBy::BuildTree(qint32 lngDDID) {
  m_blnAllowOpen = true;
  if (lngDDID <= 0) {
    browserCalls().SetPendingRefBy(0);
    browserCalls().ClearPanesNotice1();
    m_blnGridView = false;
    return 0;
  }
  // The list is put on view before the build starts; outcome swaps in the text box if the count is
  // not above zero.
  showList(true);
  if (!m_ctl) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  qint32 id = lngDDID;
  const qint32 result = outcome(m_ctl->BuildReverseTree(id));
  m_blnGridView = false;
  m_blnTreeView = true;
  return result;
}

// The grid twin of BuildTree, except that it leaves m_blnAllowOpen as it was and does not show the
// list until the count is known.
qint32 FIsReferencedBy::BuildGrid(qint32 lngDDID) {
  if (lngDDID <= 0) {
    browserCalls().SetPendingRefBy(0);
    browserCalls().ClearPanesNotice1();
    m_blnGridView = false;
    return 0;
  }
  if (!m_ctl) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  qint32 id = lngDDID;
  const qint32 result = outcome(m_ctl->BuildReverseGrid(id));
  m_blnGridView = true;
  m_blnTreeView = false;
  return result;
}

// Used when the optimized setting is off; one call serves both views, chosen by treeView. A
// non-zero return from the control gives 1 at once and leaves the list and text box as they were;
// otherwise count decides through outcome.
qint32 FIsReferencedBy::InitializeRevTreeDDID(qint32 lngDDID, bool allowOpen, bool treeView) {
  m_blnAllowOpen = allowOpen;
  if (!m_ctl) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  qint32 id = lngDDID;
  qint32 count = 0;
  bool tree = treeView;
  if (m_ctl->InitializeReverseTree(id, count, tree) != 0) return 1;
  return outcome(count);
}

void FIsReferencedBy::ClearRefBy(const QString& message) {
  try {
    if (m_list) m_list->hide();
    QXDockSystem* dock = mainWindowCalls().MainDock();
    // A missing dock is no error here: the title is skipped and the message still appears.
    if (dock) {
      if (qx::ui::DockingPane* pane = dock->GetPaneByID(dock->FindLastPaneByType(PaneTypeReferencedBy)))
        pane->setTitle(LocalString(kStringPaneTitle));
    }
    m_rtf->setPlainText(message);
    m_rtf->show();
  } catch (const qx::com::ComError&) {
  }
}

void FIsReferencedBy::ViewTreeBrowser_OpenObject(qint32 itemClass, qint32 type, qint32 id, bool& opened, qint32 fifth) {
  // With opening disallowed, opened keeps the value the caller gave it.
  if (!m_blnAllowOpen) return;
  try {
    opened = browserCalls().OpenItemFromBrowser(itemClass, type, id, true, false, fifth);
  } catch (const qx::com::ComError& e) {
    ShowMessage(QStringLiteral("Error in qxmodeler ViewTreeBrowser_OpenObject:") + e.description());
  }
}

// Carries out a command from the toolbar or a popup. Errors end in a message box, and the toolbar
// is brought up to date afterwards either way.
void FIsReferencedBy::CommandBars1_Execute(qint32 id) {
  try {
    if (!m_ctl) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    m_ctl->setHostMenuClosed(true);
    // Builds the list anew from m_lngDDID in the wanted view. The result codes can be dropped
    // because outcome has already shown the right box.
    const auto rebuild = [this](bool tree) {
      m_blnTreeView = tree;
      m_blnGridView = !tree;
      if (UseOptimizedRefBy()) {
        if (tree) BuildTree(m_lngDDID);
        else BuildGrid(m_lngDDID);
      } else {
        InitializeRevTreeDDID(m_lngDDID, true, m_blnTreeView);
      }
    };
    // Switches how the control shows what it already holds, without a new build.
    const auto display = [this](bool tree) {
      m_blnTreeView = tree;
      m_blnGridView = !tree;
      bool flag = m_blnTreeView;
      m_ctl->SetTreeDisplay(flag);
    };
    switch (id) {
      case CmdOpen: m_ctl->ExecuteCommand(0); break;
      case CmdRefresh: m_ctl->ExecuteCommand(20); break;
      case CmdTreeBuild: rebuild(true); break;
      case CmdGridBuild: rebuild(false); break;
      case CmdGridTool1: m_ctl->GridToolAction1(); break;
      case CmdGridTool2: m_ctl->GridToolAction2(); break;
      case CmdGridTool53:
      case CmdGrid53:
        m_ctl->ExecuteCommand(53);
        // Reached only if the command raised no error. The flag is set by the 51 and 52 commands
        // below, cleared here, and decides whether the grid popup enables its own 53 item.
        m_blnGridCommandActive = false;
        break;
      case CmdGrid51:
        m_ctl->ExecuteCommand(51);
        m_blnGridCommandActive = true;
        break;
      case CmdGrid52:
        m_ctl->ExecuteCommand(52);
        m_blnGridCommandActive = true;
        break;
      case CmdShowTree: display(true); break;
      case CmdShowGrid: display(false); break;
      case CmdExpand: m_ctl->ExecuteCommand(56); break;
      case CmdCollapse: m_ctl->ExecuteCommand(55); break;
      case CmdFurtherPane: m_ctl->ExecuteCommand(1); break;
      default: break;
    }
  } catch (const qx::com::ComError& e) {
    ShowMessage(e.description() + QStringLiteral("\r\n\r\n") + LocalString(kStringErrorNumber) + QString::number(e.number()),
                qx::win::vbCritical, QString());
  }
  for (QAction* action : std::as_const(m_tools)) CommandBars1_Update(action);
}

void FIsReferencedBy::CommandBars1_Update(QAction* action) {
  const qint32 id = action->data().toInt();
  if (id == CmdGridTool1 || id == CmdGridTool2 || id == CmdGridTool53) action->setVisible(m_blnGridView);
  if (id == CmdGridTool53 || id == CmdGrid53) {
    // Starts as false, so a missing control or a failing query leaves the button disabled.
    bool enabled = false;
    qx::com::ignoreComError([&] { enabled = m_ctl && m_ctl->command53Available() != 0; });
    action->setEnabled(enabled);
  }
}

QMenu* FIsReferencedBy::BuildTreePopup() {
  auto* menu = new QMenu(QStringLiteral("TreePopup"), this);
  // The item's name as a menu shows it: cut before the menu lays it out.
  const QString format850 = FormatLocalString(LocalString(850), {qx::gfx::shownText(m_strItemName)});
  const QString format851 = FormatLocalString(LocalString(851), {qx::gfx::shownText(m_strItemName)});
  QAction* open = addItem(menu, CmdOpen, LocalString(282), false);
  QAction* further = addItem(menu, CmdFurtherPane, LocalString(40702), false);
  QAction* refresh = addItem(menu, CmdRefresh, LocalString(420), false);
  QAction* expand = addItem(menu, CmdExpand, format850, false);
  QAction* collapse = addItem(menu, CmdCollapse, format851, false);
  addItem(menu, CmdShowGrid, LocalString(715), true);
  // With opening disallowed, switching to the grid is the one item left usable, and the control is
  // not asked about the others.
  if (!m_blnAllowOpen) {
    for (QAction* a : {open, refresh, expand, collapse}) a->setEnabled(false);
    further->setVisible(false);
    further->setEnabled(false);
    return menu;
  }
  // Each query has its own guard: one that raises an error leaves its action as created, enabled
  // and visible, and the rest still run. Without a control the answer is false.
  qx::com::ignoreComError([&] { open->setEnabled(m_ctl && m_ctl->IsCommandEnabled(0)); });
  qx::com::ignoreComError([&] { further->setEnabled(m_ctl && m_ctl->IsCommandEnabled(1)); });
  qx::com::ignoreComError([&] { further->setVisible(m_ctl && m_ctl->IsCommandVisible(1)); });
  qx::com::ignoreComError([&] { refresh->setEnabled(m_ctl && m_ctl->IsCommandEnabled(20)); });
  // Expand and collapse have no query of their own; they follow the state just set for open.
  expand->setEnabled(open->isEnabled());
  collapse->setEnabled(open->isEnabled());
  return menu;
}

QMenu* FIsReferencedBy::BuildGridPopup() {
  auto* menu = new QMenu(QStringLiteral("GridPopup"), this);
  addItem(menu, CmdGrid51, LocalString(717), false);
  addItem(menu, CmdGrid52, LocalString(718), false);
  QAction* restore = addItem(menu, CmdGrid53, LocalString(719), false);
  addItem(menu, CmdOpen, LocalString(282), true);
  QAction* further = addItem(menu, CmdFurtherPane, LocalString(40702), false);
  addItem(menu, CmdRefresh, LocalString(420), false);
  addItem(menu, CmdExpand, FormatLocalString(LocalString(850), {qx::gfx::shownText(m_strItemName)}), false);
  addItem(menu, CmdCollapse, FormatLocalString(LocalString(851), {qx::gfx::shownText(m_strItemName)}), false);
  addItem(menu, CmdShowTree, LocalString(713), true);
  restore->setEnabled(m_blnGridCommandActive);
  qx::com::ignoreComError([&] { further->setEnabled(m_ctl && m_ctl->IsCommandEnabled(1)); });
  qx::com::ignoreComError([&] { further->setVisible(m_ctl && m_ctl->IsCommandVisible(1)); });
  return menu;
}

// Blocks in exec until the menu closes; a dismissed menu gives null and so id 0, which means no
// command ids may be 0. The id is read before the delete because the action dies with its menu,
// and the command runs after the control has been told that the menu is closed.
void FIsReferencedBy::showPopup(QMenu* menu) {
  if (m_ctl) m_ctl->setHostMenuClosed(false);
  QAction* chosen = menu->exec(QCursor::pos());
  if (m_ctl) m_ctl->setHostMenuClosed(true);
  const qint32 id = chosen ? chosen->data().toInt() : 0;
  delete menu;
  if (id) CommandBars1_Execute(id);
}

void FIsReferencedBy::PopupRequest() {
  QMenu* menu = nullptr;
  // An error while building leaves menu null, and no popup appears.
  qx::com::ignoreComError([&] { menu = m_blnTreeView ? BuildTreePopup() : BuildGridPopup(); });
  if (menu) showPopup(menu);
}

void FIsReferencedBy::SelectionChange(qint32 major, qint32 minor, qint32 id) {
  qx::com::ignoreComError([&] { browserCalls().SetPendingSelection(major, minor, id); });
}

void FIsReferencedBy::NewPaneRequest(qint32, qint32, qint32 id, const QString& caption, qint32, qint32) {
  try {
    QXDockSystem* dock = mainWindowCalls().MainDock();
    if (!dock) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    // Created after the dock test, so no form is left over when there is no dock. It is docked and
    // shown first and filled last.
    auto* form = new FIsReferencedBy;
    dock->Dock(form, QXDOCKState_Right, PaneTypeFurtherReferencedBy, caption, nullptr, true, true, 0);
    dock->ShowPane(dock->FindLastPaneByType(PaneTypeFurtherReferencedBy));
    form->ChangeReferencedBy(id);
  } catch (const qx::com::ComError& e) {
    ShowMessage(e.description() + QStringLiteral("\r\n\r\n") + LocalString(kStringErrorNumber) + QString::number(e.number()),
                qx::win::vbCritical, QString());
  }
}

}  // namespace qx::main

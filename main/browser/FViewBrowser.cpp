/*
 * Hosts the view-browser control in a pane and stands between it and the program: the control's
 * events arrive as method calls, item lists are turned into selection or id collections where
 * needed, and the work goes on to viewsExplorerCalls and browserCalls. Form_Load makes or takes
 * the control, fits its widget into the window and sets the event target before InitBrowser. Steps
 * run through guarded end a ComError in a message box, ignoreComError drops it, and handlers with
 * neither let it travel on. Focus is shared with the program through state(), and the unload work
 * is done once, whether the window is closed or destroyed.
 */
#include "main/browser/FViewBrowser.h"
#include "main/diagram/Diagram.h"
#include "main/diagram/Symbol.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXObjects.h"

#include "main/browser/BrowserCalls.h"
#include "main/browser/QXTreenavConsts.h"
#include "main/browser/ViewsExplorerCalls.h"
#include "main/dialogs/ProductImages.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/MainModuleCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/WrapperOf.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/ui/WindowHandles.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>

namespace qx::main {
namespace {

constexpr char kFormClass[] = "FViewBrowser";
constexpr char kSelectionClass[] = "{4CE0EAE9-BCA9-4264-99AB-9E780ACE8DCF}";
constexpr qint32 kStringCaption = 448;
constexpr qint32 kStringErrorTitle = 55481;
constexpr qint32 kStringPackageLocked = 40677;
constexpr qint32 kStringPackageEmpty = 40676;
constexpr qint32 kRelatedPackageObjects = 190;
constexpr qint32 kShownBit = 0x20;
constexpr qint32 kEnabledBit = 0x40;

// The engine's tree-refresh callback: every views explorer reads its tree again. The engine
// calls it from C, so nothing may leave it.
void refreshViewBrowsersCallback() {
  try {
    mainModuleCalls().RefreshViewBrowsers();
  } catch (...) {
  }
}

// CommandStateFlags packs both states in one number: 0x60 means shown and enabled, 0x20 shown but
// greyed, 0x40 enabled yet hidden.
bool shown(qint32 id) { return (viewsExplorerCalls().CommandStateFlags(id) & kShownBit) != 0; }
bool enabledId(qint32 id) { return (viewsExplorerCalls().CommandStateFlags(id) & kEnabledBit) != 0; }

QVariant selectionVariant(const qx::com::Ptr<qx::com::Object>& sel) { return qx::com::toVariant(sel); }

// An item as a selection holds it: name, ddId, class and type.
struct SelectionItem {
  QString name;
  qint32 id = 0, itemClass = 0, type = 0;
};

// Adds the item under its selection key: name, ddId, class and type as decimal text, then "~".
void addToSelection(const qx::com::Ptr<qx::com::Object>& sel, const SelectionItem& item) {
  // For the name Order, ddId 120, class 3 and type 7 the key is Order12037~.
  const QString key = item.name + QString::number(item.id) + QString::number(item.itemClass) +
                      QString::number(item.type) + QLatin1Char('~');
  qx::com::call(sel, "Add", {item.name, item.id, item.itemClass, item.type, key});
}

// An item of the control's own (made by the view-browser control, read by name).
SelectionItem controlItem(const QVariant& item) {
  SelectionItem read;
  read.name = qx::vb::CStr(qx::com::get(item, "Name"));
  read.id = qx::vb::CLng(qx::com::get(item, "ddId"));
  read.itemClass = qx::vb::CLng(qx::com::get(item, "QXClass"));
  read.type = qx::vb::CLng(qx::com::get(item, "QXType"));
  return read;
}

// An item of the encyclopedia's lists: a definition, a diagram or a symbol; 91 for Nothing, 438
// for anything else.
SelectionItem encyclopediaItem(const qx::com::ObjectRef& item) {
  if (item.isNothing()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  const auto read = [](auto& wrapper) {
    SelectionItem out;
    out.name = wrapper.name();
    out.id = wrapper.ddId();
    out.itemClass = wrapper.QXClass();
    out.type = wrapper.QXType();
    return out;
  };
  if (auto* definition = qobject_cast<Definition*>(item.get())) return read(*definition);
  if (auto* diagram = qobject_cast<Diagram*>(item.get())) return read(*diagram);
  return read(wrapperOf<Symbol>(item));
}

}  // namespace

FViewBrowser::FViewBrowser(QWidget* parent) : FViewBrowser(nullptr, nullptr, parent) {}

FViewBrowser::FViewBrowser(qx::engine::ViewBrowser* control, QObject* controlObject, QWidget* parent)
    : QWidget(parent), m_ctlObject(controlObject), m_ctl(control) {
  setProperty(qx::ui::kWindowClassProperty, QString::fromLatin1(kFormClass));
  // Closing deletes the window, so the destructor follows closeEvent and Form_Unload is entered
  // twice; m_unloaded keeps the second call from doing anything.
  setAttribute(Qt::WA_DeleteOnClose);
  // Form_Load shows its own ComError failures and returns, so the window exists even when the
  // control could not be made. m_ctl is then null, which is why the methods below test it before
  // use.
  Form_Load();
}

FViewBrowser::~FViewBrowser() {
  // A destroyed window unloads as a closed one does; errors cannot leave a destructor.
  try {
    Form_Unload();
  } catch (const qx::com::ComError& e) {
    WriteLog(QStringLiteral("Views explorer unload: ") + e.description());
  }
  // Form_Terminate
  state().gExplorerFocusWindow = 0;
  // Comes after Form_Unload, so the control still has its event target while it terminates. A
  // control handed in by the caller can outlive this window and must not keep pointing to it.
  if (m_ctl) m_ctl->setEvents(nullptr);
  delete m_tree.data();
}

QWidget* NewViewsExplorerForm() { return new FViewBrowser; }

void FViewBrowser::guarded(const std::function<void()>& step) {
  // The failure ends here: the caller gets no exception, and an output argument that the step had
  // not yet assigned keeps the value it came with.
  try {
    step();
  } catch (const qx::com::ComError& e) {
    ShowMessage(e.description(), qx::win::vbExclamation, LocalString(kStringErrorTitle));
  }
}

void FViewBrowser::Form_Load() {
  guarded([this] {
    SetFormIcon(this, QStringLiteral("QX"), true);
    // A failed language set-up must not stop the load, so it is dropped here instead of reaching
    // the guard around the whole routine, which would skip the control.
    qx::com::ignoreComError([this] {
      qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                    {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
    });
    FViewBrowser_ConfigureForLocalisation();
    if (!m_ctl) {
      m_ctlObjectOwned = qx::com::createObject(QStringLiteral("QXViewBrowser.uctViewBrowser"));
      m_ctl = dynamic_cast<qx::engine::ViewBrowser*>(m_ctlObjectOwned.get());
      if (!m_ctl) qx::com::raiseError(qx::com::TypeMismatch, {}, QStringLiteral("QXViewBrowser.uctViewBrowser"));
      m_ctlObject = m_ctlObjectOwned.get();
    }
    m_tree = m_ctl->controlWidget();
    if (m_tree) {
      m_tree->setParent(this);
      m_tree->setObjectName(QStringLiteral("uctViewBrowserctl"));
      m_tree->show();
      setFocusProxy(m_tree);
    }
    // The event target is set and the widget sized before InitBrowser, so events raised while the
    // browser starts already arrive here.
    m_ctl->setEvents(this);
    if (m_tree) m_tree->setGeometry(rect());
    m_ctl->InitBrowser();
    // A plain function without an instance is registered, so it reaches the explorers through
    // mainModuleCalls. A failure in an earlier step leaves this line out, and no callback is set.
    qxdesign().SetRefreshTreeViewCallBack(&refreshViewBrowsersCallback);
  });
}

void FViewBrowser::Form_Activate() {
  WriteLog(QStringLiteral("FViewBrowser:Form_Activate"));
  state().gLastActivatedForm = this;
  SetFocusToBrowserTree();
}

void FViewBrowser::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_tree) m_tree->setGeometry(rect());
}

void FViewBrowser::closeEvent(QCloseEvent* event) {
  Form_Unload();
  event->accept();
}

void FViewBrowser::Form_Unload() {
  if (m_unloaded) return;
  // Set before the work, so a TerminateBrowser that raises is not called again by the destructor.
  m_unloaded = true;
  WriteLog(QStringLiteral("Exiting from Views Explorer"));
  if (m_ctl) m_ctl->TerminateBrowser();
  QWidget* active = viewsExplorerCalls().ActivePaneForm();
  const bool viewsExplorerInFront = active && qx::ui::windowClassName(qx::ui::handleOf(active)) == u"FViewBrowser";
  ProgramState& s = state();
  // The tool stays as it is while a views explorer is the active pane or the classic explorer is
  // loaded. Only when neither holds are the tool and the focus flag switched off.
  if (!viewsExplorerInFront && !s.gClassicExplorerLoaded) {
    toolCalls().SetToolbarUpdating(true);
    toolCalls().EnableTool(QStringLiteral("QXIDM_10007"), false);
    s.gViewsExplorerFocused = false;
    toolCalls().SetToolbarUpdating(false);
  }
}

// ---- public operations ----------------------------------------------------------------------

void FViewBrowser::SetFocusToBrowserTree() {
  // Each outside call is shielded on its own, so a ComError in one does not keep the focus window,
  // the focus flag or the later toolbar calls from being set.
  qx::com::ignoreComError([this] {
    if (m_ctl) m_ctl->SetFocusToTree();
  });
  state().gExplorerFocusWindow = qint32(qx::ui::handleOf(this));
  qx::com::ignoreComError([] { toolCalls().SetToolbarUpdating(true); });
  qx::com::ignoreComError([] { toolCalls().EnableTool(QStringLiteral("QXIDM_10007"), true); });
  state().gViewsExplorerFocused = true;
  qx::com::ignoreComError([] { toolCalls().SetToolbarUpdating(false); });
}

void FViewBrowser::FViewBrowser_ConfigureForLocalisation() {
  qx::com::ignoreComError([this] { setWindowTitle(LocalString(kStringCaption)); });
}

// This and the next four methods do nothing when the load left no control.
void FViewBrowser::RefreshViewBrowser() {
  guarded([this] {
    if (m_ctl) m_ctl->RefreshBrowser();
  });
}

void FViewBrowser::AutoRefreshViewBrowser() {
  guarded([this] {
    if (m_ctl) m_ctl->AutoRefreshBrowser();
  });
}

void FViewBrowser::BrowserCloseUnlockEncy() {
  guarded([this] {
    if (m_ctl) m_ctl->CloseUnlockEncy();
  });
}

void FViewBrowser::NewRequested(qint32 request) {
  guarded([&] {
    if (m_ctl) m_ctl->NewRequested(request);
  });
}

void FViewBrowser::Force_FocusChangeEvent() {
  guarded([this] {
    if (m_ctl) m_ctl->FireFocusChange();
  });
}

// ---- selection collections ------------------------------------------------------------------

qx::com::Ptr<qx::com::Object> FViewBrowser::SelectionFrom(const Items& items) {
  // The collection is made even for Nothing, so callers get an empty selection and not a null one;
  // PackageAssets starts from that.
  qx::com::Ptr<qx::com::Object> sel = qx::com::createObject(QString::fromLatin1(kSelectionClass));
  if (!items.isNothing())
    for (const QVariant& item : qx::com::enumerate(qx::com::toVariant(items))) addToSelection(sel, controlItem(item));
  return sel;
}

qx::com::ObjectRef FViewBrowser::IdListFrom(const Items& items) {
  auto ids = qx::com::makePtr<qx::com::Collection>();
  if (!items.isNothing())
    for (const QVariant& item : qx::com::enumerate(qx::com::toVariant(items)))
      ids->Add(qx::vb::CLng(qx::com::get(item, "ddId")));
  return qx::com::ObjectRef(ids);
}

// ---- the control's events -------------------------------------------------------------------

void FViewBrowser::createDefinition(qint32 type, qint32 parentId) {
  guarded([&] {
    const qint32 ddId = viewsExplorerCalls().QXCreateEditDefinition(type, QString());
    // 0 means there is no definition to insert, and the tree stays as it is.
    if (ddId == 0) return;
    qx::com::ObjectRef definition;
    // A definition that cannot be found is simply not inserted.
    qx::com::ignoreComError([&] {
      const qx::com::Ptr<Encyclopedia> ency = requireMainApplication().encyclopedia().ptr<Encyclopedia>();
      if (!ency) qx::com::raiseError(qx::com::ObjectVariableNotSet);
      qint32 id = ddId;
      definition = ency->GetDefinitionById(id);
    });
    if (definition.isNothing() || !m_ctl) return;
    // Type 1047 has its own insertion; any other type passed in takes the 1048 one.
    if (type == 1047) m_ctl->AddNewDefinition1047(definition, parentId);
    else m_ctl->AddNewDefinition1048(definition, parentId);
  });
}

void FViewBrowser::NewObject(qint32 itemClass, qint32 type, const QString& name) {
  guarded([&] {
    qint32 id = viewsExplorerCalls().OpenDiagramFromViewBrowser(itemClass, type, name, true);
    // Only a positive id is selected; 0 or a negative answer leaves the tree's selection alone.
    if (id > 0 && m_ctl) m_ctl->SelectNewObject(id);
  });
}

void FViewBrowser::OpenObject(qint32 itemClass, qint32 type, qint32 ddId, bool& opened, qint32 extra) {
  guarded([&] { opened = browserCalls().OpenItemFromBrowser(itemClass, type, ddId, true, false, extra); });
}

void FViewBrowser::CopyObject(qint32 first, qint32 second, qint32 third, qint32) {
  guarded([&] {
    // A first argument of 0 is ignored without a message, as in the other handlers that test it.
    if (first != 0) browserCalls().BrowserEngineAction1(first, second, third);
  });
}

void FViewBrowser::EditObject(qint32 itemClass, qint32 type, qint32 ddId, bool& opened) {
  guarded([&] { opened = viewsExplorerCalls().OpenItemFromViewBrowser(itemClass, type, ddId); });
}

void FViewBrowser::CreateInstanceOfObject(qint32 first, qint32 second, const QString& name, qint32 fourth, qint32) {
  guarded([&] {
    if (first != 0) viewsExplorerCalls().BrowserEngineAction3(first, second, name, fourth);
  });
}

void FViewBrowser::EngineObjectAction(qint32 first, qint32 second, qint32 third, qint32) {
  guarded([&] {
    if (first != 0) viewsExplorerCalls().BrowserEngineAction2(first, second, third);
  });
}

void FViewBrowser::ActivatePane(qint32) {
  // Events already queued are handled before the pane is activated. Handlers that run here can
  // call back into this form.
  QCoreApplication::processEvents();
  viewsExplorerCalls().ActivateViewsExplorerPane(this);
}

void FViewBrowser::ReadOnlyModeChanged(qint16 readOnly) {
  // Any nonzero value counts as true, so the -1 of a COM Boolean works as well as 1.
  state().gOpenReadOnly = readOnly != 0;
  browserCalls().UpdateBrowserForms(1, readOnly != 0);
}

void FViewBrowser::PublishAssets(const Items& items, bool& result) {
  guarded([&] {
    // The call works on a copy, so result changes only when it returns normally; after a failure
    // the control sees the value it passed in. The other handlers with a local r do the same.
    bool r = result;
    viewsExplorerCalls().PublishToKestor(selectionVariant(SelectionFrom(items)), r, QVariant(), false);
    result = r;
  });
}

bool FViewBrowser::ExportSelected(bool bpmn) {
  if (!m_ctl) return false;
  const Items items = m_ctl->selectedItems();
  if (!items || qx::com::get(qx::com::toVariant(items), "Count").toInt() == 0) return false;
  bool result = false;
  if (bpmn) PublishAssets2(items, result);
  else PublishAssets(items, result);
  // True tells that there was a selection to export, not that publishing worked: the handler's
  // result is dropped, and a ComError has already been shown by its guard.
  return true;
}

void FViewBrowser::ImportAssets() {
  guarded([] { viewsExplorerCalls().ImportFromKestor(QVariant(), false); });
}

void FViewBrowser::PublishAssets2(const Items& items, bool& result) {
  guarded([&] {
    bool r = result;
    viewsExplorerCalls().PublishToKestor(selectionVariant(SelectionFrom(items)), r, QVariant(), true);
    result = r;
  });
}

void FViewBrowser::ImportAssets2() {
  guarded([] { viewsExplorerCalls().ImportFromKestor(QVariant(), true); });
}

void FViewBrowser::Exportxml(const Items& items, bool& result, qint32 option) {
  guarded([&] {
    bool r = result;
    browserCalls().ExportSelectionToXml(selectionVariant(SelectionFrom(items)), r, option != 0);
    result = r;
  });
}

void FViewBrowser::MatrixViewer(const Items& items, bool& result) {
  guarded([&] {
    bool r = result;
    browserCalls().CollectBrowserItems(selectionVariant(SelectionFrom(items)), r);
    result = r;
  });
}

void FViewBrowser::GenerateUserProp(const Items& items, bool& result) {
  guarded([&] {
    bool r = result;
    browserCalls().ImportPropertySet(selectionVariant(SelectionFrom(items)), r);
    result = r;
  });
}

void FViewBrowser::FocusChange(qint32 itemClass, qint32 type, qint32 ddId) {
  browserCalls().SetPendingSelection(itemClass, type, ddId);
  browserCalls().SetPendingRefBy(ddId);
  SetFocusToBrowserTree();
}

void FViewBrowser::ObjectDeleted() { browserCalls().ClearPanesForDeletedObject(); }

void FViewBrowser::ClearNotice2() {
  // The -1 here and the 0 in ClearNotice1 replace the id that FocusChange last noted, before the
  // panes are cleared, so the old item does not stay pending behind the notice.
  browserCalls().SetPendingRefBy(-1);
  browserCalls().ClearPanesNotice2();
}

void FViewBrowser::ClearNotice1() {
  browserCalls().SetPendingRefBy(0);
  browserCalls().ClearPanesNotice1();
}

void FViewBrowser::ShowReferencedBy(qint32, qint32, qint32) {
  guarded([] { viewsExplorerCalls().OpenReferencedByPane(); });
}

void FViewBrowser::LodestarIntegration(qint32, qint32, qint32 third, qint32 fourth) {
  // The hourglass while the exchange runs, the default pointer after it.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Restores the cursor on an exception too; this handler has no guard, so a failure travels on to
  // the control.
  struct Restore {
    ~Restore() { QApplication::restoreOverrideCursor(); }
  } restore;
  viewsExplorerCalls().ShowLodestarIntegration(false, third, fourth != 0);
}

void FViewBrowser::PackageAssets(const Items& items, qint16 mode, bool& result) {
  const qx::com::Ptr<Encyclopedia> ency = objectModelState().gEncyclopedia;
  bool answer = false;
  guarded([&] {
    // Raised inside the guard, so a missing encyclopedia becomes a message and result keeps its
    // value.
    if (!ency) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    const bool readOnlyBefore = ency->openObjectsAsReadOnly();
    ency->setOpenObjectsAsReadOnly(true);
    // The remembered value comes back however the loop ends.
    struct Restore {
      Encyclopedia& ency;
      bool value;
      ~Restore() {
        qx::com::ignoreComError([&] { ency.setOpenObjectsAsReadOnly(value); });
      }
    } restore{*ency, readOnlyBefore};
    const QVariantList all = items.isNothing() ? QVariantList() : qx::com::enumerate(qx::com::toVariant(items));
    for (const QVariant& item : all) {
      qint32 id = qx::vb::CLng(qx::com::get(item, "ddId"));
      const qx::com::ObjectRef found = ency->GetDefinitionById(id);
      Definition& definition = wrapperOf<Definition>(found);
      // A locked definition ends the whole run, not just its own turn. In mode 1, with three items
      // and the second locked, the first goes out, the message names the second, the third is not
      // reached, and result gets the answer of the first.
      if (definition.Locked()) {
        const QString auditId = viewsExplorerCalls().CurrentAuditId();
        ShowMessage(FormatLocalString(LocalString(kStringPackageLocked), {definition.TypeName(), definition.name(), auditId}),
                    qx::win::vbInformation, LocalString(kStringErrorTitle));
        break;
      }
      const qx::com::ObjectRef relatedList = definition.GetRelatedObjects(kRelatedPackageObjects);
      QXObjects& related = wrapperOf<QXObjects>(relatedList);
      // Reads the list in before Count and Item are used; Item counts from 1, hence the loop
      // bounds below.
      related.ReadAll();
      // Each package goes out with its own related objects: a fresh selection per definition.
      const qx::com::Ptr<qx::com::Object> sel = SelectionFrom(Items());
      const qint32 count = related.Count();
      for (qint32 i = 1; i <= count; ++i) {
        addToSelection(sel, encyclopediaItem(related.Item(i)));
      }
      // Only publishing (mode 1) needs related objects: an empty package is reported and the loop
      // goes on with the next item. Mode 2 hands over just the definition, so an empty list does
      // not matter there, and any other mode passes nothing on.
      if (count == 0 && mode == 1) {
        ShowMessage(FormatLocalString(LocalString(kStringPackageEmpty), {definition.name()}),
                    qx::win::vbInformation, LocalString(kStringErrorTitle));
        continue;
      }
      if (mode == 1) viewsExplorerCalls().PublishToKestor(selectionVariant(sel), answer, qx::com::toVariant(found), false);
      else if (mode == 2) viewsExplorerCalls().ImportFromKestor(qx::com::toVariant(found), false);
    }
    // Reached after a normal end or the break, not after an error. The answer began as false, so a
    // run that published nothing sets result to false whatever it held before.
    result = answer;
  });
}

void FViewBrowser::InsertMenuItem(const Items& items, qint32& menuId, QString& menuName, qint32& flags) {
  // Without an application object there is nobody to ask, and the menu outputs stay as the control
  // passed them.
  if (!objectModelState().gApplication) return;
  const qx::com::ObjectRef ids = IdListFrom(items);
  viewsExplorerCalls().RaiseInsertBrowserMenuItem(qx::com::toVariant(ids), menuId, menuName, flags);
}

void FViewBrowser::GetRecentLinks(qx::com::ObjectRef& list) {
  guarded([&] {
    ViewsExplorerCalls& calls = viewsExplorerCalls();
    const qint32 count = calls.RecentOSLCLinkCount();
    for (qint32 n = 0; n < count; ++n) {
      QString title, domain, bitmapFile;
      calls.GetRecentOSLCLinkItem(n, title, domain, bitmapFile);
      // Links without a title are left out, so three recent links with one untitled give a list of
      // two.
      if (!title.isEmpty()) qx::com::call(list, "Add", {title, domain, bitmapFile});
    }
  });
}

void FViewBrowser::LinkFromRecent(const qx::com::ObjectRef& item, qint32 index) {
  guarded([&] { viewsExplorerCalls().CreateExplorerOSLCLinkFromRecent(qx::com::toVariant(item), index); });
}

void FViewBrowser::UserMenuItem(const Items& items, qint32 menuId) {
  if (!objectModelState().gApplication) return;
  viewsExplorerCalls().RaiseUserBrowserMenuItem(qx::com::toVariant(IdListFrom(items)), menuId);
}

void FViewBrowser::CreateAMLinks(const Items& items) {
  // The control's own items go through unconverted here and in the next two methods, unlike the
  // handlers that build a selection.
  guarded([&] { viewsExplorerCalls().CreateExplorerAMLinks(qx::com::toVariant(items)); });
}

void FViewBrowser::CreateCMLinks(const Items& items) {
  guarded([&] { viewsExplorerCalls().CreateExplorerCMLinks(qx::com::toVariant(items)); });
}

void FViewBrowser::CreateRMLinks(const Items& items) {
  guarded([&] { viewsExplorerCalls().CreateExplorerRMLinks(qx::com::toVariant(items)); });
}

void FViewBrowser::ShowIncomingLinks(qint32 first, qint32 second, qint32 third) {
  guarded([&] {
    if (first != 0) viewsExplorerCalls().ShowExplorerIncomingOSLCLinks(first, second, third);
  });
}

void FViewBrowser::LinkHoverForItem(qint32 first, qint32 second, qint32 third) {
  viewsExplorerCalls().ShowHoverWindow();
  viewsExplorerCalls().ShowOSLCLinkHoverForExplorerItem(first, second, third);
}

void FViewBrowser::LinkHoverForIdentifier(qint32 first, qint32 second, qint32 third) {
  viewsExplorerCalls().ShowHoverWindow();
  viewsExplorerCalls().ShowOSLCLinkHoverForIdentifier(first, second, third);
}

void FViewBrowser::RemoveLinks(qint32 first, qint32, qint32 third) {
  guarded([&] {
    if (first != 0) viewsExplorerCalls().RemoveExplorerOSLCLinks(third);
  });
}

void FViewBrowser::VerifyItems(const Items& items, qint16 option, bool& result) {
  guarded([&] {
    bool r = result;
    viewsExplorerCalls().VerifySelectedItems(selectionVariant(SelectionFrom(items)), option, r);
    result = r;
  });
}

void FViewBrowser::AssertRelations(const Items& items, bool& result) {
  guarded([&] {
    bool r = result;
    viewsExplorerCalls().AssertRelsForSelectedItems(selectionVariant(SelectionFrom(items)), r);
    result = r;
  });
}

void FViewBrowser::RunMacro(const Items& items, bool& result) {
  guarded([&] {
    bool r = result;
    viewsExplorerCalls().RunExplorerMacro(selectionVariant(SelectionFrom(items)), r);
    result = r;
  });
}

void FViewBrowser::ExportCSV(const Items& items, bool& result) {
  guarded([&] {
    bool r = result;
    viewsExplorerCalls().ExportCSVForSelectedItems(selectionVariant(SelectionFrom(items)), r);
    result = r;
  });
}

void FViewBrowser::ConfigureTabs() { browserCalls().ShowBrowserTabConfig(); }

void FViewBrowser::ShowNode(qint32 ddId, qint32 itemClass, qint32 type, const QString& name, const QString& memo,
                            qint32 lockFlags, qint32& retCode) {
  // With node events off in the control, nothing is raised and retCode keeps its value.
  if (!m_ctl || !m_ctl->showNodeEvents()) return;
  viewsExplorerCalls().RaiseShowNode(ddId, itemClass, type, name, memo, lockFlags, retCode);
}

void FViewBrowser::MenuVisible(qint16 command, bool& visible) {
  // Visible is the starting answer, so a command for which BrowserCommandToMenuID gives a negative
  // id stays in the menu.
  visible = true;
  // With user filters off, command 19 is hidden at once; with them on it still has to pass the
  // default case below.
  if (command == 19) {
    visible = state().gBrowserUserFilters;
    if (!visible) return;
  }
  ViewsExplorerCalls& calls = viewsExplorerCalls();
  switch (command) {
    // Commands 36 and 37 cover several menu ids and need all of them: 36 disappears if either 739
    // or 740 is not shown.
    case 36: visible = shown(739) && shown(740); break;
    case 37: visible = shown(740) && shown(742) && shown(743); break;
    // The provider is checked first, so without one the command is hidden whatever the flags of
    // its menu id say.
    case 51: visible = calls.IsOSLCCMProviderPresent() && shown(827); break;
    case 52: visible = calls.IsOSLCAMProviderPresent() && shown(829); break;
    case 56: visible = calls.IsOSLCRMProviderPresent() && shown(832); break;
    case 57:
      visible = calls.IsAnyOSLCProviderConfigured() && shown(834);
      // An encyclopedia on exactly OraOLEDB.Oracle.1 hides the command even with a provider
      // configured and 834 shown. The name is fetched only when those two conditions hold.
      if (visible) {
        // Case-sensitive, as the provider names itself.
        if (calls.EncyclopediaProvider() == QLatin1String("OraOLEDB.Oracle.1")) visible = false;
      }
      break;
    case 58: visible = shown(837); break;
    case 59: visible = calls.RecentOSLCLinkCount() > 0 && shown(900); break;
    default: {
      const qint32 id = BrowserCommandToMenuID(command);
      if (id >= 0) visible = shown(id);
      break;
    }
  }
}

void FViewBrowser::MenuEnabled(qint16 command, bool& enabled) {
  // Enabling goes by the command flags alone. The provider, user-filter and recent-link conditions
  // of MenuVisible are not repeated, so a command can be enabled here while hidden there.
  enabled = true;
  if (command == 36) {
    enabled = enabledId(739) && enabledId(740);
  } else if (command == 37) {
    enabled = enabledId(740) && enabledId(742) && enabledId(743);
  } else {
    const qint32 id = BrowserCommandToMenuID(command);
    if (id >= 0) enabled = enabledId(id);
  }
}

}  // namespace qx::main

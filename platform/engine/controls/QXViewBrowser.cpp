#include "platform/engine/controls/QXViewBrowser.h"

#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace qx::engine {

QX_REGISTER_CLASS(QXViewBrowser, "QXViewBrowser.uctViewBrowser")

namespace {

constexpr qint32 kViewType = 1047;
constexpr qint32 kViewFolderType = 1048;

enum Command : qint16 {
  kOpen = 0, kReadOnly = 7, kEdit = 5, kRefresh = 11, kNewView = 14, kNewViewFolder = 15, kNodeEvents = 19,
  kReferencedBy = 22, kExportXml = 28, kVerify = 36, kAssert = 37, kRunMacro = 38,
  // Export CSV is none of the engine's browser commands (no menu id): its host always shows it.
  kExportCsv = 63,
  // Nor are the export and import of the selected items, as files (XML or BPMN) or an asset.
  kPublish = 53, kImport = 54, kExportBpmn = 55, kImportBpmn = 64,
  // Copy, the matrix viewer, property sets and packages name no tool either.
  kCopy = 4, kMatrixViewer = 65, kPropertySet = 66, kPublishPackage = 68, kImportPackage = 69,
  kConfigureTabs = 31,
  // The lifecycle links of the selected items (the host shows them only while a provider of the
  // kind is configured).
  kCMLinks = 51, kAMLinks = 52, kRMLinks = 56, kIncomingLinks = 57, kRemoveLinks = 58, kRecentLinks = 59,
};

struct MenuEntry {
  qint16 command;
  const char* caption;
  bool needsItem;  // offered only on an item row
};
constexpr MenuEntry kMenu[] = {
    {kOpen, "Open", true},
    {kEdit, "Edit", true},
    {kReferencedBy, "Referenced By", true},
    {kExportXml, "Export XML", true},
    {kVerify, "Verify", true},
    {kAssert, "Assert Relations", true},
    {kCopy, "Copy", true},
    {kRunMacro, "Run Macro", true},
    {kExportCsv, "Export CSV", true},
    {kPublish, "Export or Publish...", true},
    {kExportBpmn, "Export BPMN...", true},
    {kMatrixViewer, "Matrix Viewer", true},
    {kPropertySet, "Generate Property Set...", true},
    {kPublishPackage, "Publish Package...", true},
    {kImportPackage, "Import Package...", true},
    {kAMLinks, "Link to Asset...", true},
    {kCMLinks, "Link to Change Request...", true},
    {kRMLinks, "Link to Requirement...", true},
    {kRecentLinks, "Link to Recent", true},
    {kIncomingLinks, "Show Incoming Links", true},
    {kRemoveLinks, "Remove Links", true},
    {kImport, "Import...", false},
    {kImportBpmn, "Import BPMN...", false},
    {kNewView, "New View", false},
    {kNewViewFolder, "New View Folder", false},
    {kRefresh, "Refresh", false},
    {kConfigureTabs, "Configure Tabs...", false},
    {kReadOnly, "Read Only", false},
    {kNodeEvents, "Node Events", false},
};

// Properties of the pop-up's entries that run no browser command.
constexpr const char* kRecentIndex = "qxRecentLink";
constexpr const char* kUserMenuId = "qxUserMenuId";

}  // namespace

qx::com::ObjectRef makeViewBrowserItems(const QList<ViewBrowserItemData>& items) {
  auto all = qx::com::makePtr<qx::com::Collection>();
  for (const ViewBrowserItemData& i : items)
    all->Add(qx::com::toVariant(qx::com::Ptr<ViewBrowserItem>(new ViewBrowserItem(i.name, i.ddId, i.itemClass, i.type))));
  return qx::com::ObjectRef(all);
}

QXViewBrowser::QXViewBrowser() = default;

QXViewBrowser::~QXViewBrowser() { delete m_widget.data(); }

QWidget* QXViewBrowser::controlWidget() {
  if (m_widget) return m_widget;
  auto* w = new QWidget;
  m_widget = w;
  m_view = new QTreeView(w);
  m_model = new TreeBrowserModel(m_view);
  m_view->setModel(m_model);
  fillAsShown(m_view, m_model);
  m_view->setHeaderHidden(true);
  m_view->setUniformRowHeights(true);
  m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_view->setDragEnabled(true);
  m_view->setDragDropMode(QAbstractItemView::DragOnly);
  m_view->setContextMenuPolicy(Qt::DefaultContextMenu);
  m_view->installEventFilter(this);
  m_view->viewport()->installEventFilter(this);
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_view);
  w->setFocusProxy(m_view);

  // Items read into the tree are announced while node events are on; a non-zero answer keeps
  // the item out of the tree.
  m_model->setShowFilter([this](const TreeBrowserModel::Node& n) {
    if (!m_showNodeEvents || !m_events) return true;
    qint32 ret = 0;
    m_events->ShowNode(n.ddId, n.itemClass, n.type, n.name, QString(), 0, ret);
    return ret == 0;
  });
  QObject::connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                   [this] { FireFocusChange(); });
  // A row added to the selection (Ctrl+click) changes the current row first, then the selection.
  QObject::connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (m_view->selectionModel()->selectedRows().size() > 1) FireFocusChange();
  });
  QObject::connect(m_view, &QTreeView::doubleClicked, this, [this] { openSelected(); });
  return w;
}

void QXViewBrowser::InitBrowser() {
  controlWidget();
  m_model->loadViews();
}

void QXViewBrowser::TerminateBrowser() {
  if (m_model) m_model->release();
}

void QXViewBrowser::SetFocusToTree() {
  if (m_view) m_view->setFocus(Qt::OtherFocusReason);
}

// A row's identity across a reload: its kind, class, type, id and name, with its parents'.
QString QXViewBrowser::rowKey(const QModelIndex& at) const {
  QString key;
  for (QModelIndex i = at; i.isValid(); i = m_model->parent(i)) {
    const TreeBrowserModel::Node* n = m_model->node(i);
    key.prepend(QStringLiteral("/%1.%2.%3.%4.%5").arg(n->kind).arg(n->itemClass).arg(n->type).arg(n->ddId).arg(n->name));
  }
  return key;
}

void QXViewBrowser::collectExpanded(const QModelIndex& parent, QSet<QString>& keys) const {
  for (int r = 0; r < m_model->rowCount(parent); ++r) {
    const QModelIndex at = m_model->index(r, 0, parent);
    if (!m_view->isExpanded(at)) continue;
    keys.insert(rowKey(at));
    collectExpanded(at, keys);
  }
}

void QXViewBrowser::restoreExpanded(const QModelIndex& parent, const QSet<QString>& keys) {
  for (int r = 0; r < m_model->rowCount(parent); ++r) {
    const QModelIndex at = m_model->index(r, 0, parent);
    if (!keys.contains(rowKey(at))) continue;
    // Rows that were shown are read again, as far as they were read before.
    while (m_model->canFetchMore(at)) m_model->fetchMore(at);
    m_view->expand(at);
    restoreExpanded(at, keys);
  }
}

void QXViewBrowser::RefreshBrowser() {
  if (!isInitialised()) return;
  // Keep what was open open, and the selected rows selected when they are read again.
  const TreeBrowserModel::Node* n = currentNode();
  const qint32 current = n && n->kind == TreeBrowserModel::Item ? n->ddId : 0;
  QSet<QString> expanded, selected;
  collectExpanded(QModelIndex(), expanded);
  for (const QModelIndex& i : m_view->selectionModel()->selectedRows()) selected.insert(rowKey(i));
  m_model->reload();
  restoreExpanded(QModelIndex(), expanded);
  if (current) {
    const QModelIndex at = m_model->itemIndex(current);
    if (at.isValid()) {
      m_view->setCurrentIndex(at);
    } else if (m_events && !itemStored(current)) {
      // The item the user had selected was deleted: the panes that showed it say so.
      m_events->ObjectDeleted();
    }
  }
  if (selected.isEmpty()) return;
  QItemSelection again;
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
    for (int r = 0; r < m_model->rowCount(parent); ++r) {
      const QModelIndex at = m_model->index(r, 0, parent);
      if (selected.contains(rowKey(at))) again.select(at, at);
      if (m_view->isExpanded(at)) walk(at);
    }
  };
  walk(QModelIndex());
  m_view->selectionModel()->select(again, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void QXViewBrowser::AutoRefreshBrowser() { RefreshBrowser(); }

void QXViewBrowser::CloseUnlockEncy() { TerminateBrowser(); }

void QXViewBrowser::FireFocusChange() {
  if (!m_events) return;
  // Several selected rows show no single item: the panes say so.
  if (m_view && m_view->selectionModel()->selectedRows().size() > 1) {
    m_events->ClearNotice2();
    return;
  }
  const TreeBrowserModel::Node* n = currentNode();
  if (!n || n->kind != TreeBrowserModel::Item) {
    m_events->ClearNotice1();
    return;
  }
  m_events->FocusChange(n->itemClass, n->type, n->ddId);
}

bool QXViewBrowser::itemStored(qint32 ddId) {
  Encyclopedia* ency = EngineState::instance().encyclopedia();
  return ency && ency->store().exists(ddId);
}

void QXViewBrowser::NewRequested(qint32& request) {
  // As the tree browser: a diagram or definition request leaves the type to the host.
  if ((request == kDiagramClass || request == kDefinitionClass) && m_events) {
    m_events->NewObject(request, 0, QString());
    return;
  }
  const TreeBrowserModel::Node* n = currentNode();
  if (n && n->kind != TreeBrowserModel::Collection && m_events) m_events->NewObject(n->itemClass, n->type, QString());
}

void QXViewBrowser::addNewDefinition(const qx::com::ObjectRef& definition, qint32) {
  if (definition.isNothing() || !m_model) return;
  const qint32 type = qx::vb::CLng(qx::com::get(definition, "TypeNumber"));
  m_model->itemAdded(kDefinitionClass, type);
  // A new view shows under the folder that names it once the folder is read again.
  if (type == kViewType) m_model->itemAdded(kDefinitionClass, kViewFolderType);
  qint32 id = qx::vb::CLng(qx::com::get(definition, "ddId"));
  SelectNewObject(id);
}

void QXViewBrowser::AddNewDefinition1047(const qx::com::ObjectRef& definition, qint32& parentId) {
  addNewDefinition(definition, parentId);
}

void QXViewBrowser::AddNewDefinition1048(const qx::com::ObjectRef& definition, qint32& parentId) {
  addNewDefinition(definition, parentId);
}

void QXViewBrowser::SelectNewObject(qint32& id) {
  if (!m_model) return;
  const QModelIndex at = m_model->itemIndex(id);
  if (at.isValid()) m_view->setCurrentIndex(at);
}

void QXViewBrowser::select(const QModelIndex& index) {
  m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

const TreeBrowserModel::Node* QXViewBrowser::currentNode() const {
  return m_view ? m_model->node(m_view->currentIndex()) : nullptr;
}

void QXViewBrowser::openSelected() {
  const TreeBrowserModel::Node* n = currentNode();
  if (!n || n->kind != TreeBrowserModel::Item || !m_events) return;
  bool opened = false;
  m_events->OpenObject(n->itemClass, n->type, n->ddId, opened, 0);
}

qx::com::ObjectRef QXViewBrowser::selectedItems() const {
  QList<ViewBrowserItemData> items;
  if (m_view) {
    for (const QModelIndex& i : m_view->selectionModel()->selectedRows()) {
      const TreeBrowserModel::Node* n = m_model->node(i);
      if (n && n->kind == TreeBrowserModel::Item) items.append({n->name, n->ddId, n->itemClass, n->type});
    }
  }
  return makeViewBrowserItems(items);
}

QMenu* QXViewBrowser::buildContextMenu() {
  auto menu = std::make_unique<QMenu>();
  const TreeBrowserModel::Node* n = currentNode();
  const bool onItem = n && n->kind == TreeBrowserModel::Item;
  for (const MenuEntry& e : kMenu) {
    if (e.needsItem && !onItem) continue;
    // A package is a definition with the objects related to it.
    if ((e.command == kPublishPackage || e.command == kImportPackage) && n->itemClass != kDefinitionClass) continue;
    bool visible = true, enabled = true;
    if (m_events) {
      m_events->MenuVisible(e.command, visible);
      if (!visible) continue;
      m_events->MenuEnabled(e.command, enabled);
    }
    if (e.command == kRecentLinks) {
      // The recent links as the host lists them; choosing one links the selection to it.
      auto recent = qx::com::makePtr<ViewBrowserRecentLinks>();
      qx::com::ObjectRef list(recent);
      if (m_events) m_events->GetRecentLinks(list);
      if (recent->titles().isEmpty()) continue;
      QMenu* sub = menu->addMenu(QString::fromLatin1(e.caption));
      sub->setEnabled(enabled);
      for (qsizetype i = 0; i < recent->titles().size(); ++i)
        sub->addAction(recent->titles().at(i))->setProperty(kRecentIndex, qint32(i));
      continue;
    }
    QAction* action = menu->addAction(QString::fromLatin1(e.caption));
    action->setData(e.command);
    action->setEnabled(enabled);
    if (e.command == kReadOnly || e.command == kNodeEvents) {
      action->setCheckable(true);
      action->setChecked(e.command == kReadOnly ? m_readOnly : m_showNodeEvents);
    }
  }
  // An add-in may add an entry of its own for the selected items.
  if (onItem && m_events) {
    qint32 menuId = 0, flags = 0;
    QString name;
    m_events->InsertMenuItem(selectedItems(), menuId, name, flags);
    if (!name.isEmpty()) {
      menu->addSeparator();
      menu->addAction(name)->setProperty(kUserMenuId, menuId);
    }
  }
  if (menu->isEmpty()) return nullptr;
  // Entries of the recent-links submenu come here too.
  QObject::connect(menu.get(), &QMenu::triggered, this, [this](QAction* a) {
    if (!m_events) return;
    if (const QVariant index = a->property(kRecentIndex); index.isValid())
      m_events->LinkFromRecent(selectedItems(), index.toInt());
    else if (const QVariant id = a->property(kUserMenuId); id.isValid())
      m_events->UserMenuItem(selectedItems(), id.toInt());
    else
      runCommand(qint16(a->data().toInt()));
  });
  return menu.release();
}

void ViewBrowserRecentLinks::Add(const QString& title, const QString& domain, const QString& bitmapFile) {
  Q_UNUSED(domain);
  Q_UNUSED(bitmapFile);
  m_titles << title;
}

void QXViewBrowser::runCommand(qint16 command) {
  if (!m_events) return;
  const TreeBrowserModel::Node* n = currentNode();
  const bool onItem = n && n->kind == TreeBrowserModel::Item;
  bool result = false;
  switch (command) {
    case kOpen:
      openSelected();
      break;
    case kEdit:
      if (onItem) {
        bool opened = false;
        m_events->EditObject(n->itemClass, n->type, n->ddId, opened);
      }
      break;
    case kReferencedBy:
      if (onItem) m_events->ShowReferencedBy(n->itemClass, n->type, n->ddId);
      break;
    case kExportXml:
      m_events->Exportxml(selectedItems(), result, 0);
      break;
    case kVerify:
      m_events->VerifyItems(selectedItems(), 0, result);
      break;
    case kAssert:
      m_events->AssertRelations(selectedItems(), result);
      break;
    case kRunMacro:
      m_events->RunMacro(selectedItems(), result);
      break;
    case kExportCsv:
      m_events->ExportCSV(selectedItems(), result);
      break;
    case kPublish:
      m_events->PublishAssets(selectedItems(), result);
      break;
    case kExportBpmn:
      m_events->PublishAssets2(selectedItems(), result);
      break;
    case kImport:
      m_events->ImportAssets();
      break;
    case kImportBpmn:
      m_events->ImportAssets2();
      break;
    case kCopy:
      if (onItem) {
        bool cancel = false;
        m_events->CopyObject(n->itemClass, n->type, n->ddId, cancel);
      }
      break;
    case kMatrixViewer:
      m_events->MatrixViewer(selectedItems(), result);
      break;
    case kPropertySet:
      m_events->GenerateUserProp(selectedItems(), result);
      break;
    case kPublishPackage:
    case kImportPackage:
      m_events->PackageAssets(selectedItems(), command == kPublishPackage ? 1 : 2, result);
      break;
    case kAMLinks:
      m_events->CreateAMLinks(selectedItems());
      break;
    case kCMLinks:
      m_events->CreateCMLinks(selectedItems());
      break;
    case kRMLinks:
      m_events->CreateRMLinks(selectedItems());
      break;
    case kIncomingLinks:
      if (onItem) m_events->ShowIncomingLinks(n->itemClass, n->type, n->ddId);
      break;
    case kRemoveLinks:
      if (onItem) m_events->RemoveLinks(n->itemClass, n->type, n->ddId);
      break;
    case kConfigureTabs:
      m_events->ConfigureTabs();
      break;
    case kNewView:
    case kNewViewFolder: {
      // A new view goes under the selected folder; a folder under nothing.
      const qint32 parent = command == kNewView && onItem && n->type == kViewFolderType ? n->ddId : 0;
      if (command == kNewView) m_events->CreateDefinition1047(parent);
      else m_events->CreateDefinition1048(parent);
      break;
    }
    case kRefresh:
      RefreshBrowser();
      break;
    case kReadOnly:
      m_readOnly = !m_readOnly;
      m_events->ReadOnlyModeChanged(m_readOnly ? -1 : 0);
      break;
    case kNodeEvents:
      m_showNodeEvents = !m_showNodeEvents;
      break;
    default:
      break;
  }
}

bool QXViewBrowser::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ContextMenu && watched == m_view->viewport()) {
    auto* e = static_cast<QContextMenuEvent*>(event);
    // A right click on a row of the selection keeps the selection (the commands work on all of
    // it); on any other row it selects that row alone.
    const QModelIndex at = m_view->indexAt(e->pos());
    if (at.isValid() && !m_view->selectionModel()->isSelected(at)) select(at);
    else if (at.isValid()) m_view->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    std::unique_ptr<QMenu> menu(buildContextMenu());
    if (menu) menu->exec(e->globalPos());
    return true;
  }
  if (event->type() == QEvent::KeyPress && watched == m_view) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      openSelected();
      return true;
    }
    if (key->matches(QKeySequence::Copy)) {
      runCommand(kCopy);
      return true;
    }
  }
  // Hovering over an item shows its lifecycle links (the host decides whether hovers are on).
  if (event->type() == QEvent::ToolTip && watched == m_view->viewport() && m_events) {
    auto* help = static_cast<QHelpEvent*>(event);
    const TreeBrowserModel::Node* hovered = m_model->node(m_view->indexAt(help->pos()));
    if (hovered && hovered->kind == TreeBrowserModel::Item)
      m_events->LinkHoverForItem(hovered->ddId, help->globalPos().x(), help->globalPos().y());
  }
  if (event->type() == QEvent::FocusIn && watched == m_view && m_events) m_events->ActivatePane(0);
  return qx::com::Object::eventFilter(watched, event);
}

}  // namespace qx::engine

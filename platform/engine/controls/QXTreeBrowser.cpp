/*
 * Puts a tree view over a lazily read model and turns clicks, keys and numeric commands into
 * signals, leaving opening, copying, deleting and exporting to the host. LoadTree fills the model;
 * after that, eventFilter and RunCommand look up the current node or the selected rows and emit
 * the matching signal. Several signals carry reference arguments that the host fills in, so they
 * need direct connections. Renaming is different: it is stored here through an engine handle and
 * then announced to the host. The switches live in checked_ and detailsShown_, which the menu
 * queries, RunCommand and CheckMenu share.
 */
#include "platform/engine/controls/QXTreeBrowser.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/components/BrowserSelection.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/ui/UserControls.h"
#include "platform/win/MessageBox.h"
#include "platform/ui/commandbars/KeyBindings.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeView>
#include <QVBoxLayout>

namespace qx::engine {
namespace {

// Hosts that make the tree by its name (the framework browser pane) get this control.
const bool g_registered = (qx::ui::registerUserControl(QStringLiteral("treenav.QXTreeBrowser"),
                                                       [](QWidget* parent) -> QWidget* { return new QXTreeBrowser(parent); }),
                           true);

// Browser command codes the control itself knows.
constexpr qint16 kCommandReadOnly = 7;
constexpr qint16 kCommandDetails = 8;
constexpr qint16 kCommandRefresh = 11;
constexpr qint16 kCommandShowNode = 19;
constexpr qint16 kCommandThirdSwitch = 39;
constexpr qint16 kCommandConfigureTabs = 31;
constexpr qint16 kCommandExpandAll = 12;
// The item commands: codes of the hosts' pop-up (codes 0 to 49) that name no tool, so that the
// control's own answer decides whether they are offered and enabled.
constexpr qint16 kCommandNew = 4;
constexpr qint16 kCommandDelete = 6;
constexpr qint16 kCommandCopy = 13;
constexpr qint16 kCommandRename = 21;
constexpr qint16 kCommandExportXml = 27;
constexpr qint16 kCommandMatrixViewer = 33;
constexpr qint16 kCommandExport = 35;  // export or publish the selected items
constexpr qint16 kCommandImport = 38;  // import files or an asset
constexpr qint16 kCommandPropertySet = 40;

// The popup entries the control offers, in code order: its commands with their texts, and
// separators ("-") between the groups. Other codes are not offered.
QString commandText(qint16 command) {
  // An empty text is what makes IsMenuVisible hide a code. Code 39 has no case here, so it is not
  // offered, although RunCommand still toggles it.
  switch (command) {
    case kCommandNew: return QStringLiteral("New...");
    case kCommandDelete: return QStringLiteral("Delete");
    case kCommandReadOnly: return QStringLiteral("Open Read-Only");
    case kCommandDetails: return QStringLiteral("Properties");
    case 10: return QStringLiteral("-");
    case kCommandRefresh: return QStringLiteral("Refresh");
    case kCommandExpandAll: return QStringLiteral("Expand All");
    case kCommandCopy: return QStringLiteral("Copy");
    case kCommandShowNode: return QStringLiteral("Show Node Events");
    case kCommandRename: return QStringLiteral("Rename...");
    case kCommandExportXml: return QStringLiteral("Export XML...");
    case 30: return QStringLiteral("-");
    case kCommandConfigureTabs: return QStringLiteral("Configure Tabs...");
    case kCommandMatrixViewer: return QStringLiteral("Matrix Viewer");
    case kCommandExport: return QStringLiteral("Export or Publish...");
    case kCommandImport: return QStringLiteral("Import...");
    case kCommandPropertySet: return QStringLiteral("Generate Property Set...");
    default: return {};
  }
}

// The key code of a key event (Backtab, as Shift+Tab comes, is the Tab key).
qint16 keyCodeOf(const QKeyEvent* event) {
  if (event->key() == Qt::Key_Backtab) return 9;
  return qint16(qx::ui::virtualKeyFromQtKey(event->key()));
}

// Packs the modifiers into bits: Shift is 1, Control 2 and Alt 4, so Ctrl+Shift gives 3 and all
// three together give 7.
qint16 shiftOf(Qt::KeyboardModifiers m) {
  return qint16((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0));
}

}  // namespace

QXTreeBrowser::QXTreeBrowser(QWidget* parent) : QWidget(parent) {
  view_ = new QTreeView(this);
  model_ = new TreeBrowserModel(this);
  view_->setModel(model_);
  fillAsShown(view_, model_);
  view_->setHeaderHidden(true);
  // The view measures one row and uses that height throughout, which keeps long lists fast but
  // requires rows of equal height.
  view_->setUniformRowHeights(true);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->setDragEnabled(true);
  view_->setDragDropMode(QAbstractItemView::DragOnly);
  // Keys and focus changes arrive at the view itself, mouse events at its viewport, so eventFilter
  // has to be installed on both.
  view_->installEventFilter(this);
  view_->viewport()->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  setFocusProxy(view_);

  // The listener answers through ret: any non-zero value keeps the item out of the tree. With no
  // listener ret stays 0 and the item is shown.
  model_->setShowFilter([this](const TreeBrowserModel::Node& n) {
    qint32 ret = 0;
    emit NodeShowing(n.ddId, n.itemClass, n.type, n.name, QString(), 0, ret);
    return ret == 0;
  });
  connect(model_, &TreeBrowserModel::readFailed, this, [this](const QString& message) { emit GeneralNotice(message); });
  // setModel gives the view a new selection model, so this connection must come after it.
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { RaiseFocusChange(); });
  connect(view_, &QTreeView::doubleClicked, this, [this] { openCurrent(); });
}

QXTreeBrowser::~QXTreeBrowser() = default;

// The caption is requested before the load because load takes it as an argument; if nobody answers
// the signal it stays empty.
void QXTreeBrowser::LoadTree(qint16& collection) {
  QString caption;
  emit CaptionRequest(caption);
  model_->load(collection, caption);
  view_->expand(model_->rootIndex());
}

void QXTreeBrowser::ReleaseTree() { model_->release(); }

// Collects from the selected rows, not from the current one, so the export commands can work on
// several items at once.
qx::com::Ptr<qx::com::Object> QXTreeBrowser::selectedItems() const {
  // The selected items as the hosts' commands take them: a browser selection collection.
  const qx::com::Ptr<qx::com::Object> items = qx::com::createObject(QString::fromLatin1(kBrowserSelectionClsid));
  for (const QModelIndex& at : view_->selectionModel()->selectedRows()) {
    const TreeBrowserModel::Node* n = model_->node(at);
    if (!n || n->kind != TreeBrowserModel::Item) continue;
    // The parts are joined without separators and closed with a tilde: "Order" with id 42, class 3
    // and type 7 gives "Order4237~".
    const QString key = n->name + QString::number(n->ddId) + QString::number(n->itemClass) + QString::number(n->type) + u'~';
    qx::com::call(items, "Add", {n->name, n->ddId, n->itemClass, n->type, key});
  }
  // An empty selection gives a null pointer instead of an empty collection, and RunCommand tests
  // for that before it emits.
  return qx::com::get(items, "Count").toInt() > 0 ? items : qx::com::Ptr<qx::com::Object>();
}

bool QXTreeBrowser::IsMenuVisible(qint16& command) { return isLoaded() && !commandText(command).isEmpty(); }

bool QXTreeBrowser::IsMenuEnabled(qint16& command) {
  if (!isLoaded()) return false;
  // Refresh, expand and the switches work on any node; the rest needs an item.
  switch (command) {
    case kCommandReadOnly: case kCommandDetails: case kCommandRefresh: case kCommandShowNode:
    case kCommandThirdSwitch: case kCommandConfigureTabs: case kCommandExpandAll: case kCommandImport:
      return true;
    case kCommandNew: {
      // A new item of the selected type (or of the selected item's type).
      const TreeBrowserModel::Node* n = currentNode();
      // A type row is enough here, since a new item needs just a class and a type; the collection
      // row names no single type.
      return n && n->kind != TreeBrowserModel::Collection;
    }
    case kCommandRename: {
      // Definitions are renamed here; diagrams and symbols keep the names their windows give.
      const TreeBrowserModel::Node* n = currentNode();
      return n && n->kind == TreeBrowserModel::Item && n->itemClass == kDefinitionClass;
    }
    // Codes the control does not know land here too, so a true answer does not mean that the
    // command is offered; IsMenuVisible tells that.
    default: {
      const TreeBrowserModel::Node* n = currentNode();
      return n && n->kind == TreeBrowserModel::Item;
    }
  }
}

// The Details state has its own member; the other codes are looked up in checked_ and count as
// unchecked until they are first set.
bool QXTreeBrowser::IsMenuChecked(qint16& command) {
  if (command == kCommandDetails) return detailsShown_;
  return checked_.value(command, false);
}

QString QXTreeBrowser::GetMenuText(qint16& command) { return commandText(command); }

// IsMenuEnabled is not consulted here. The item commands check for a suitable node or selection
// themselves and do nothing without one.
void QXTreeBrowser::RunCommand(qint16& command) {
  switch (command) {
    case kCommandRefresh:
      model_->reload();
      // Loading is checked again because the reload may have failed. Only the root is reopened
      // here.
      if (model_->isLoaded()) view_->expand(model_->rootIndex());
      break;
    case kCommandExpandAll:
      ExpandAll();
      break;
    case kCommandDetails:
      // Flipped before the signal, so a listener that calls IsMenuChecked already gets the new
      // state.
      detailsShown_ = !detailsShown_;
      emit Details(detailsShown_, true);
      break;
    case kCommandConfigureTabs:
      emit ConfigureTabs();
      break;
    case kCommandExport: {
      const qx::com::Ptr<qx::com::Object> items = selectedItems();
      bool flag = false;
      if (items) emit PublishAssets(items.get(), flag);
      break;
    }
    case kCommandExportXml: {
      const qx::com::Ptr<qx::com::Object> items = selectedItems();
      bool flag = false;
      if (items) emit Exportxml(items.get(), flag, false);
      break;
    }
    case kCommandMatrixViewer: {
      const qx::com::Ptr<qx::com::Object> items = selectedItems();
      bool flag = false;
      if (items) emit MatrixViewer(items.get(), flag);
      break;
    }
    case kCommandPropertySet: {
      const qx::com::Ptr<qx::com::Object> items = selectedItems();
      bool flag = false;
      if (items) emit GenerateUserProp(items.get(), flag);
      break;
    }
    case kCommandNew: {
      // Zero is neither the diagram class nor the definition class, so NewRequested falls back to
      // the class and type of the selected node.
      qint32 request = 0;
      NewRequested(request);
      break;
    }
    case kCommandDelete:
      deleteCurrent();
      break;
    case kCommandCopy:
      copyCurrent();
      break;
    case kCommandRename:
      renameCurrent();
      break;
    case kCommandImport:
      emit ImportAssets();
      break;
    case kCommandReadOnly: case kCommandShowNode: case kCommandThirdSwitch:
      // The read-only switch takes effect later, when openCurrent passes it along with OpenObject.
      checked_[command] = !checked_.value(command, false);
      break;
    default:
      break;
  }
}

void QXTreeBrowser::NewRequested(qint32& request) {
  // A request names the class of the new item (a diagram or a definition): its type is the
  // host's to ask (NewObject with type 0), whatever is selected in the tree.
  if (request == kDiagramClass || request == kDefinitionClass) {
    emit NewObject(request, 0, QString());
    return;
  }
  const TreeBrowserModel::Node* n = currentNode();
  if (n && n->kind != TreeBrowserModel::Collection) emit NewObject(n->itemClass, n->type, QString());
}

void QXTreeBrowser::ObjectDeleted(qint32& key) { model_->removeItem(key); }

// Drops the old row and reports its class and type to the model, which is not given the new key. A
// key the tree does not hold is ignored.
void QXTreeBrowser::ObjectRekeyed(qint32& oldKey, qint32& newKey) {
  const QModelIndex at = model_->itemIndex(oldKey);
  if (!at.isValid()) return;
  const TreeBrowserModel::Node* n = model_->node(at);
  // Copied out before removeItem, because n points at the model's node and may not outlive the
  // removal.
  const qint32 itemClass = n->itemClass, type = n->type;
  model_->removeItem(oldKey);
  Q_UNUSED(newKey);
  model_->itemAdded(itemClass, type);
}

// The host passes just the id, so class and type are read from the store. Without an open
// encyclopedia, or if the read fails, the tree stays as it is.
void QXTreeBrowser::ObjectAdded(qint32& key) {
  Encyclopedia* ency = EngineState::instance().encyclopedia();
  Item item;
  if (ency && ency->store().read(key, &item)) model_->itemAdded(item.itemClass, item.type);
}

// lineage is looked up as an item id. Zero in open collapses the node and any other value expands
// it; an id not found in the tree is ignored.
void QXTreeBrowser::OpenCloseNode(qint32& controlBlock, qint32& lineage, qint32& open) {
  Q_UNUSED(controlBlock);
  const QModelIndex at = model_->itemIndex(lineage);
  if (at.isValid()) view_->setExpanded(at, open != 0);
}

void QXTreeBrowser::CloseUnlockEncy() {
  // The tree holds no locks or handles of the encyclopedia: reading is done per page.
}

void QXTreeBrowser::ExpandAll() {
  if (!isLoaded()) return;
  // Types open one level (their items are read as they are shown), never every item's subtree.
  const QModelIndex root = model_->rootIndex();
  view_->expand(root);
  for (int i = 0; i < model_->rowCount(root); ++i) view_->expand(model_->index(i, 0, root));
}

// Sets the state without emitting Details, so a host can pass its own state in without hearing it
// back.
void QXTreeBrowser::CheckMenu(qint16& command, bool& state) {
  if (command == kCommandDetails) detailsShown_ = state;
  else checked_[command] = state;
}

// Sends class, type and id, with id 0 for rows that are not items: definition 42 of type 7 gives
// 3, 7, 42 and its type row 3, 7, 0. No current row gives three zeros.
void QXTreeBrowser::RaiseFocusChange() {
  const TreeBrowserModel::Node* n = currentNode();
  if (!n) {
    emit NodeFocusChange(0, 0, 0);
    return;
  }
  emit NodeFocusChange(n->itemClass, n->type, n->kind == TreeBrowserModel::Item ? n->ddId : 0);
}

// Gives the keyboard a row to start from, but leaves an existing current row alone. Setting the
// row also raises NodeFocusChange.
void QXTreeBrowser::FocusReceived() {
  if (!view_->currentIndex().isValid() && isLoaded()) view_->setCurrentIndex(model_->rootIndex());
}

void QXTreeBrowser::ShowContextMenu() { emit ContextMenuRequest(); }

// Moves the current row and the selection together, so commands on the current node and commands
// on the selected items act on the same item.
void QXTreeBrowser::selectIndex(const QModelIndex& index) {
  view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

bool QXTreeBrowser::locate(qint32 itemClass, qint32 type, qint32 ddId) {
  if (!model_->isLoaded()) return false;
  // Rows already read are tried first, so finding one of them costs no further reading from the
  // store.
  QModelIndex at = model_->itemIndex(ddId);
  if (!at.isValid()) {
    // Pages can be fetched only beneath an existing type row. The loop below looks for the id
    // again after each fetch and stops when it appears or the type has no more to read.
    const QModelIndex typeAt = model_->typeIndex(itemClass, type);
    if (!typeAt.isValid()) return false;
    while (!(at = model_->itemIndex(ddId)).isValid() && model_->canFetchMore(typeAt)) model_->fetchMore(typeAt);
  }
  // Reached when the type has been read to its end without the id, for instance because a
  // NodeShowing listener kept the item out.
  if (!at.isValid()) return false;
  for (QModelIndex p = at.parent(); p.isValid(); p = p.parent()) view_->expand(p);
  view_->scrollTo(at);
  selectIndex(at);
  view_->setFocus(Qt::OtherFocusReason);
  return true;
}

// This is the current row even when several are selected, so open, delete, copy and rename act on
// one item.
const TreeBrowserModel::Node* QXTreeBrowser::currentNode() const { return model_->node(view_->currentIndex()); }

void QXTreeBrowser::openCurrent() {
  const TreeBrowserModel::Node* n = currentNode();
  if (!n || n->kind != TreeBrowserModel::Item) return;
  bool opened = false;
  emit OpenObject(n->itemClass, n->type, n->ddId, opened, checked_.value(kCommandReadOnly, false));
}

// Only asks the host to delete; the row stays until ObjectDeleted is called with the id.
void QXTreeBrowser::deleteCurrent() {
  const TreeBrowserModel::Node* n = currentNode();
  if (!n || n->kind != TreeBrowserModel::Item) return;
  bool cancel = false;
  emit DeleteObject(n->itemClass, n->type, n->ddId, n->name, cancel);
}

void QXTreeBrowser::copyCurrent() {
  const TreeBrowserModel::Node* n = currentNode();
  if (!n || n->kind != TreeBrowserModel::Item) return;
  bool cancel = false;
  emit CopyObject(n->itemClass, n->type, n->ddId, cancel);
}

void QXTreeBrowser::renameCurrent() {
  const TreeBrowserModel::Node* n = currentNode();
  if (!n || n->kind != TreeBrowserModel::Item || n->itemClass != kDefinitionClass) return;
  // Kept by value because the tree may change while the prompt is open; n is not used after that
  // point.
  const qint32 ddId = n->ddId;
  qx::ui::PromptRequest ask;
  ask.caption = QStringLiteral("Rename");
  ask.prompt = QStringLiteral("New name of \"%1\":").arg(n->name);
  ask.initial = n->name;
  const qx::ui::PromptAnswer answer = qx::ui::PromptService::show(ask);
  const QString name = answer.text.trimmed();
  // A blank or unchanged name counts as cancelling. The comparison follows trimming and is
  // case-sensitive, so " Order " for "Order" stops here while "order" goes on.
  if (!answer.confirmed || name.isEmpty() || name == ask.initial) return;
  // Stored under the item's lock; a refusal (locked, a name in use) is told as the store words it.
  EngineState& engine = EngineState::instance();
  Error err;
  const qint32 handle = engine.openDefinition(ddId, true, &err);
  bool saved = false;
  // Starts as the old id and is handed to saveDefinition by address, so the host receives the old
  // and the resulting id, which are equal if the save leaves it alone.
  qint32 id = ddId;
  if (handle > 0) {
    engine.definition(handle)->record.item.name = name;
    saved = engine.saveDefinition(handle, &id, &err);
    // Closed whether or not the save succeeded, so a refused name does not leave the handle open.
    engine.closeDefinition(handle);
  }
  if (!saved) {
    const QString why = err.message.isEmpty() ? QStringLiteral("The item could not be renamed.") : err.message;
    qx::win::MsgBox(why, qx::win::vbExclamation, ask.caption);
    return;
  }
  // The program and every tree (this one too) hear of the new name as of a re-keyed item.
  engine.callHost(QStringLiteral("AdjustForRekeyedObject"), {ddId, id});
}

// Returning true keeps the event from the view; events that are not consumed go on to its normal
// handling.
bool QXTreeBrowser::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn:
      if (watched == view_) emit TreeFocusReceived();
      break;
    case QEvent::KeyPress: {
      if (watched != view_) break;
      auto* key = static_cast<QKeyEvent*>(event);
      qint16 code = keyCodeOf(key);
      qint16 shift = shiftOf(key->modifiers());
      // The host can set code to 0 to claim the key. The original is kept so that a key that had
      // no code to begin with is not mistaken for a claimed one.
      const qint16 pressed = code;
      emit TreeKeyDown(code, shift);
      if (pressed != 0 && code == 0) return true;  // the host took the key
      // Looked up after the signal, since the listener may have moved the current row or changed
      // the tree.
      const TreeBrowserModel::Node* n = currentNode();
      // Enter is consumed on any row, though openCurrent acts on items only.
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && n) {
        openCurrent();
        return true;
      }
      if (key->key() == Qt::Key_Delete && n && n->kind == TreeBrowserModel::Item) {
        deleteCurrent();
        return true;
      }
      if (key->matches(QKeySequence::Copy) && n && n->kind == TreeBrowserModel::Item) {
        copyCurrent();
        return true;
      }
      // F2 is consumed on any item, but renameCurrent goes on only for definitions.
      if (key->key() == Qt::Key_F2 && n && n->kind == TreeBrowserModel::Item) {
        renameCurrent();
        return true;
      }
      break;
    }
    case QEvent::KeyRelease: {
      if (watched != view_) break;
      auto* key = static_cast<QKeyEvent*>(event);
      qint16 code = keyCodeOf(key);
      qint16 shift = shiftOf(key->modifiers());
      // Changes the listener makes to the code are not looked at here, unlike on key press, and
      // the release still reaches the view.
      emit TreeKeyUp(code, shift);
      break;
    }
    case QEvent::MouseButtonRelease:
      // The menu is requested on release, by which time the press has already reached the view and
      // could move the current row.
      if (watched == view_->viewport() && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        emit ContextMenuRequest();
        return true;
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qx::engine

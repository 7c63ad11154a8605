/*
 * Builds the tree a browser view shows, from the collections and types of the open encyclopedia,
 * and reads the items below a type only as the view needs them. load and loadViews set up
 * collection and type nodes without items; fetchMore then adds name pages to a type, or related
 * items to a definition in the views tree. Each model index carries a raw node pointer, so nodes
 * are added and dropped only between the matching begin and end calls. Loading raises its errors,
 * while reads the view asks for report through readFailed. fillAsShown ties scrolling, expanding
 * and key presses to further reads.
 */
#include "platform/engine/controls/TreeBrowserModel.h"

#include "platform/com/ComError.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/gfx/ShownText.h"
#include "platform/win/DataObject.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include <atomic>

namespace qx::engine {
namespace {

// One counter for all models in the process. fetchMore adds the whole page, including rows the
// filter then hides; readRelated adds only the rows it keeps.
std::atomic<qint64> rowsRead{0};

// For the loading calls, whose caller can take a raised error. fetchMore and readRelated run
// inside the view, so they test the encyclopedia pointer themselves instead.
Encyclopedia& openEncyclopedia() {
  Encyclopedia* e = EngineState::instance().encyclopedia();
  if (!e) qx::com::raiseError(qx::com::ObjectVariableNotSet, QStringLiteral("No encyclopedia is open."),
                              QStringLiteral("treenav.QXTreeBrowser"));
  return *e;
}

[[noreturn]] void raiseEngineError(const Error& e) {
  qx::com::raiseError(5, e.message.isEmpty() ? QStringLiteral("The engine could not read the tree.") : e.message,
                      QStringLiteral("treenav.QXTreeBrowser"));
}

using Node = TreeBrowserModel::Node;

// A collection with its types (no items read yet).
std::unique_ptr<Node> collectionNode(Encyclopedia& ency, const Encyclopedia::Collection& c, const QString& caption) {
  // Children point back to their parent with a raw pointer. That stays right when the root is
  // moved into root_ or below another node, because moving a unique_ptr does not move the node
  // itself.
  auto root = std::make_unique<Node>();
  root->kind = TreeBrowserModel::Collection;
  root->name = caption.isEmpty() ? c.longName : caption;
  for (const MetaCollectionMember& m : c.members) {
    auto type = std::make_unique<Node>();
    type->kind = TreeBrowserModel::Type;
    type->itemClass = m.itemClass;
    type->type = m.type;
    const MetaType* t = ency.metamodel().type(m.itemClass, m.type);
    // A type the metamodel does not know still gets a row, labelled with its number.
    type->name = t ? t->name : QString::number(m.type);
    type->parent = root.get();
    root->children.push_back(std::move(type));
  }
  return root;
}

constexpr qint32 kViewFolderType = 1048;

// Relational properties name their items in a list separated by commas.
bool isRelational(const MetaProperty& p) {
  return p.ofClass > 0 && p.ofType > 0 &&
         (p.editType == kEditListOf || p.editType == kEditOneOf || p.editType == kEditExpressionOf ||
          p.editType == kEditTemplateOf || p.editType == kEditParmListOf || p.editType == kEditParmOneOf);
}

}  // namespace

// Visits a node before its children, through all nodes read so far and without an early stop. The
// visitor must not add or remove children, since the loop is iterating over them; itemAdded
// therefore collects its types first and changes them afterwards.
template <class Visit>
void TreeBrowserModel::walk(Node* node, Visit&& visit) {
  if (!node) return;
  visit(node);
  for (auto& child : node->children) walk(child.get(), visit);
}

TreeBrowserModel::TreeBrowserModel(QObject* parent) : QAbstractItemModel(parent) {}
TreeBrowserModel::~TreeBrowserModel() = default;

qint64 TreeBrowserModel::itemRowsRead() { return rowsRead.load(); }

// Shows a single collection, with the collection itself as the one top row. Everything that can
// raise runs before beginResetModel, so a failed load leaves the previous tree in place.
void TreeBrowserModel::load(qint32 collection, const QString& caption) {
  Encyclopedia& ency = openEncyclopedia();
  Error err;
  const QList<Encyclopedia::Collection> all = ency.browserCollections(&err);
  if (err.code != ErrorCode::None) raiseEngineError(err);
  // The collection number is a position in the list just read, so it is tested again on each
  // reload, when the list may have become shorter.
  if (collection < 0 || collection >= all.size())
    qx::com::raiseError(qx::com::InvalidProcedureCall, QStringLiteral("There is no collection %1.").arg(collection),
                        QStringLiteral("treenav.QXTreeBrowser"));
  auto root = collectionNode(ency, all[collection], caption);
  beginResetModel();
  root_ = std::move(root);
  collection_ = collection;
  caption_ = caption;
  views_ = false;
  endResetModel();
}

// Shows the view folders and all collections under a root that gets no row of its own. The folder
// type is top row 0, so the collection at position 2 of the list stands at top row 3.
void TreeBrowserModel::loadViews() {
  Encyclopedia& ency = openEncyclopedia();
  Error err;
  const QList<Encyclopedia::Collection> all = ency.browserCollections(&err);
  if (err.code != ErrorCode::None) raiseEngineError(err);
  auto root = std::make_unique<Node>();
  root->kind = Collection;
  auto folders = std::make_unique<Node>();
  folders->kind = Type;
  folders->itemClass = kDefinitionClass;
  folders->type = kViewFolderType;
  const MetaType* t = ency.metamodel().type(kDefinitionClass, kViewFolderType);
  folders->name = t ? t->name : QString::number(kViewFolderType);
  folders->parent = root.get();
  root->children.push_back(std::move(folders));
  for (const Encyclopedia::Collection& c : all) {
    auto node = collectionNode(ency, c, QString());
    node->parent = root.get();
    root->children.push_back(std::move(node));
  }
  beginResetModel();
  root_ = std::move(root);
  views_ = true;
  endResetModel();
}

// Drops all nodes but keeps views_, collection_ and caption_. A later reload does nothing, because
// it needs a root; only load or loadViews fills the model again.
void TreeBrowserModel::release() {
  beginResetModel();
  root_.reset();
  endResetModel();
}

// Repeats the last kind of load with its stored arguments. All nodes are replaced, so node
// pointers and indexes taken earlier are dead afterwards; what was open or selected has to be
// noted in another form beforehand.
void TreeBrowserModel::reload() {
  if (!root_) return;
  if (views_) loadViews();
  else load(collection_, caption_);
}

const TreeBrowserModel::Node* TreeBrowserModel::node(const QModelIndex& index) const { return nodeAt(index); }

TreeBrowserModel::Node* TreeBrowserModel::nodeAt(const QModelIndex& index) const {
  return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

// Finds a node's row by searching its siblings, so the cost grows with the length of the list. The
// root of the views tree yields an invalid index, which is what Qt expects as the parent of top
// rows, but a null node yields the same.
QModelIndex TreeBrowserModel::indexOf(const Node* node) const {
  if (!node) return {};
  if (!node->parent) return views_ ? QModelIndex() : createIndex(0, 0, const_cast<Node*>(node));
  const auto& siblings = node->parent->children;
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == node) return createIndex(int(i), 0, const_cast<Node*>(node));
  return {};
}

QModelIndex TreeBrowserModel::rootIndex() const { return indexOf(root_.get()); }

// Gives the first match in tree order. In the views tree that means the folder row at the top wins
// over the same type inside a collection.
QModelIndex TreeBrowserModel::typeIndex(qint32 itemClass, qint32 type) const {
  const Node* found = nullptr;
  walk(root_.get(), [&](Node* n) {
    if (!found && n->kind == Type && n->itemClass == itemClass && n->type == type) found = n;
  });
  return indexOf(found);
}

// Finds only rows already read: an invalid result does not mean that the item is not stored. In
// the views tree an item can have several rows, and this gives the first.
QModelIndex TreeBrowserModel::itemIndex(qint32 ddId) const {
  const Node* found = nullptr;
  walk(root_.get(), [&](Node* n) {
    if (!found && n->kind == Item && n->ddId == ddId) found = n;
  });
  return indexOf(found);
}

void TreeBrowserModel::removeItem(qint32 ddId) {
  const QModelIndex at = itemIndex(ddId);
  if (!at.isValid()) return;
  // The parent is a type or, for a related row in the views tree, another item. Erasing the node
  // also destroys the rows below it.
  Node* type = nodeAt(at)->parent;
  beginRemoveRows(indexOf(type), at.row(), at.row());
  type->children.erase(type->children.begin() + at.row());
  endRemoveRows();
}

// Searches again from the root after each removal, because removing one row can also destroy
// further rows of the same item below it, and a list of matches gathered beforehand could then
// hold dead pointers.
void TreeBrowserModel::removeItems(qint32 ddId) {
  while (itemIndex(ddId).isValid()) removeItem(ddId);
}

void TreeBrowserModel::itemAdded(qint32 itemClass, qint32 type) {
  // The same type can stand in several places of the views tree. Items never have type nodes below
  // them, so clearing one collected type cannot destroy another.
  std::vector<Node*> types;
  walk(root_.get(), [&](Node* n) {
    if (n->kind == Type && n->itemClass == itemClass && n->type == type) types.push_back(n);
  });
  for (Node* t : types) {
    const QModelIndex at = indexOf(t);
    // Read the type again from its start: the new item may sort anywhere.
    if (!t->children.empty()) {
      beginRemoveRows(at, 0, int(t->children.size()) - 1);
      t->children.clear();
      endRemoveRows();
    }
    // Puts the read position back to the start and marks the type as unread, so canFetchMore
    // answers yes and the next fetchMore begins with the first page.
    t->exhausted = false;
    t->lastKey.clear();
    t->lastId = 0;
  }
}

QModelIndex TreeBrowserModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  // With a single collection the invalid parent has exactly one child, the root. In the views tree
  // the invalid parent stands for the root itself, so the code below hands out its children as top
  // rows. rowCount makes the same distinction and must stay in step.
  if (!parent.isValid() && !views_) return root_ && row == 0 ? createIndex(0, 0, root_.get()) : QModelIndex();
  const Node* p = parent.isValid() ? nodeAt(parent) : root_.get();
  if (!p || row >= int(p->children.size())) return {};
  return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex TreeBrowserModel::parent(const QModelIndex& child) const {
  const Node* n = nodeAt(child);
  return n && n->parent ? indexOf(n->parent) : QModelIndex();  // the views tree's top rows have none
}

int TreeBrowserModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid() && !views_) return root_ ? 1 : 0;
  const Node* p = parent.isValid() ? nodeAt(parent) : root_.get();
  return p ? int(p->children.size()) : 0;
}

int TreeBrowserModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TreeBrowserModel::data(const QModelIndex& index, int role) const {
  const Node* n = nodeAt(index);
  if (!n) return {};
  // Names are shown cut to what can be seen (the name itself stays as stored), and a tool tip
  // never reads one as rich text.
  if (role == Qt::DisplayRole) return qx::gfx::shownText(n->name);
  if (role == Qt::ToolTipRole) return qx::gfx::toolTipText(n->name);
  return {};
}

// Answers without reading anything. An unread type or definition counts as having children so that
// the view offers to open it; if the read then finds none, exhausted is set and the answer turns
// to no.
bool TreeBrowserModel::hasChildren(const QModelIndex& parent) const {
  if (!parent.isValid()) return root_ != nullptr;
  const Node* p = nodeAt(parent);
  if (!p) return false;
  if (p->kind == Item) return expandsToRelated(*p) && (!p->children.empty() || !p->exhausted);
  return !p->children.empty() || (p->kind == Type && !p->exhausted);
}

// An invalid index has no node here, so the top level never asks for more; collections have their
// types from the start and do not either.
bool TreeBrowserModel::canFetchMore(const QModelIndex& parent) const {
  const Node* p = nodeAt(parent);
  return p && !p->exhausted && (p->kind == Type || (p->kind == Item && expandsToRelated(*p)));
}

bool TreeBrowserModel::expandsToRelated(const Node& n) const { return views_ && n.itemClass == kDefinitionClass; }

// Reads an item's related rows in one go, once in the life of its node. Related definitions can be
// opened in turn, so two that name each other do not loop: each opening reads one level.
void TreeBrowserModel::readRelated(Node* item, const QModelIndex& at) {
  // Set before anything can fail, so that a failed read is not tried again each time the view
  // asks.
  item->exhausted = true;
  Encyclopedia* ency = EngineState::instance().encyclopedia();
  if (!ency) return;
  ItemRecord rec;
  Error err;
  if (!ency->store().read(item->ddId, &rec, &err)) {
    emit readFailed(err.message);
    return;
  }
  const MetaType* t = ency->metamodel().type(item->itemClass, item->type);
  if (!t) return;
  std::vector<std::unique_ptr<Node>> rows;
  for (const MetaProperty& p : t->properties) {
    if (!isRelational(p)) continue;
    const QString text = rec.properties.value(p.name);
    // A value such as "A, ,B" gives the names A and B: the blank part survives the split but is
    // empty once trimmed. An item named by two properties gets two rows.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      const QString name = part.trimmed();
      if (name.isEmpty()) continue;
      const qint32 id = ency->store().findByName(p.ofClass, p.ofType, name, &err);
      if (id <= 0) continue;  // a name that names no item is shown nowhere
      auto node = std::make_unique<Node>();
      node->kind = Item;
      node->itemClass = p.ofClass;
      node->type = p.ofType;
      node->ddId = id;
      node->name = name;
      node->parent = item;
      if (showFilter_ && !showFilter_(*node)) continue;
      rows.push_back(std::move(node));
    }
  }
  rowsRead += qint64(rows.size());
  // An insertion of no rows would announce the range 0 to -1, which Qt does not accept.
  if (rows.empty()) return;
  beginInsertRows(at, 0, int(rows.size()) - 1);
  for (auto& r : rows) item->children.push_back(std::move(r));
  endInsertRows();
}

// Reads one more page of a type, or all related rows of an item. The view calls this while it lays
// out, so failures are signalled rather than raised.
void TreeBrowserModel::fetchMore(const QModelIndex& parent) {
  Node* t = nodeAt(parent);
  if (t && t->kind == Item && !t->exhausted && expandsToRelated(*t)) {
    readRelated(t, parent);
    return;
  }
  if (!t || t->kind != Type || t->exhausted) return;
  Encyclopedia* ency = EngineState::instance().encyclopedia();
  QList<ModelStore::NamedItem> page;
  Error err;
  // Pages grow with what was read already (each reads three times as many as were read before
  // it), so a long list costs few insertions: each makes the view lay all its rows out again.
  const qint32 pageSize = qBound(kPageSize, qint32(t->children.size()) * 3, kMaxPageSize);
  if (!ency || !ency->store().namePage(t->itemClass, t->type, t->lastKey, t->lastId, pageSize, &page, &err)) {
    // The view asked for the rows: the failure cannot be raised through it. Nothing more is
    // read from this type until the tree is read again; the control reports the failure.
    t->exhausted = true;
    emit readFailed(ency ? err.message : QStringLiteral("No encyclopedia is open."));
    return;
  }
  rowsRead += page.size();
  // A short page marks the end. If the list ends exactly with a full page, one further read comes
  // back empty and settles it.
  if (page.size() < pageSize) t->exhausted = true;
  if (!page.isEmpty()) {
    // The position moves on by the page as read, before the filter runs; taken from the kept rows,
    // it would fetch hidden rows again.
    t->lastKey = page.last().key;
    t->lastId = page.last().ddId;
  }
  std::vector<std::unique_ptr<Node>> rows;
  rows.reserve(size_t(page.size()));
  for (const ModelStore::NamedItem& i : page) {
    auto item = std::make_unique<Node>();
    item->kind = Item;
    item->itemClass = t->itemClass;
    item->type = t->type;
    item->ddId = i.ddId;
    item->name = i.name;
    item->parent = t;
    if (showFilter_ && !showFilter_(*item)) continue;
    rows.push_back(std::move(item));
  }
  if (rows.empty()) return;
  const int first = int(t->children.size());
  t->children.reserve(t->children.size() + rows.size());
  beginInsertRows(parent, first, first + int(rows.size()) - 1);
  for (auto& r : rows) t->children.push_back(std::move(r));
  endInsertRows();
}

Qt::ItemFlags TreeBrowserModel::flags(const QModelIndex& index) const {
  const Node* n = nodeAt(index);
  if (!n) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (n->kind == Item) f |= Qt::ItemIsDragEnabled;
  // An item that never opens tells the view so: its layout then asks nothing more of the row.
  if (n->kind == Item && !expandsToRelated(*n)) f |= Qt::ItemNeverHasChildren;
  return f;
}

QStringList TreeBrowserModel::mimeTypes() const {
  return {qx::win::clipboardFormatMimeType(qx::win::RegisterClipboardFormat(QStringLiteral("QXCFObjects")))};
}

// Writes the count and then each item's id, class and type, padded with zeros. One item with ddId
// 42, class 2 and type 1047 gives "001;0000000042,02,1047". The widths are minimums, so larger
// numbers are not cut.
QString TreeBrowserModel::itemsText(const QList<const Node*>& items) {
  QString text = QStringLiteral("%1").arg(items.size(), 3, 10, QLatin1Char('0'));
  for (const Node* n : items)
    text += QStringLiteral(";%1,%2,%3")
                .arg(n->ddId, 10, 10, QLatin1Char('0'))
                .arg(n->itemClass, 2, 10, QLatin1Char('0'))
                .arg(n->type, 4, 10, QLatin1Char('0'));
  return text;
}

QMimeData* TreeBrowserModel::mimeData(const QModelIndexList& indexes) const {
  QList<const Node*> items;
  for (const QModelIndex& i : indexes)
    if (const Node* n = nodeAt(i); n && n->kind == Item && !items.contains(n)) items << n;
  // Without an item among the rows there is nothing to drag, and Qt starts no drag when it gets
  // null.
  if (items.isEmpty()) return nullptr;
  const QString text = itemsText(items);
  // UTF-16LE with one NUL, as the drop targets read it.
  QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  bytes.append(2, '\0');
  auto* mime = new QMimeData;
  qx::win::setDataObjectData(*mime, qx::win::RegisterClipboardFormat(QStringLiteral("QXCFObjects")), bytes);
  return mime;
}

namespace {

// Reads the rows a key is about to move over before the view moves: End reads every row of the
// type at the bottom of the tree, Page Down and Down the pages the move reaches into. (The view
// moves only over rows it has; read after the move, the rows would come too late for it.)
class KeyFill : public QObject {
 public:
  KeyFill(QTreeView* view, TreeBrowserModel* model) : QObject(view), view_(view), model_(model) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == view_ && event->type() == QEvent::KeyPress) {
      switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_End: readToTheEnd(); break;
        case Qt::Key_PageDown: readBelow(rowsPerPage()); break;
        case Qt::Key_Down: readBelow(1); break;
        default: break;
      }
    }
    // The key is never consumed: the view still makes the move itself, now with the new rows in
    // place.
    return false;
  }

 private:
  // Reads on while the row is the last read one of a type with more to read.
  void readOn(const QModelIndex& row, bool all) {
    const QModelIndex parent = row.parent();
    if (!parent.isValid() || row.row() != model_->rowCount(parent) - 1) return;
    // Reading inserts rows and sends signals, so the type is held by a persistent index and tested
    // again on each turn. With all set, the loop ends when the type is exhausted, which a failed
    // read also brings about.
    const QPersistentModelIndex type(parent);
    do {
      if (!type.isValid() || !model_->canFetchMore(type)) return;
      model_->fetchMore(type);
    } while (all);
  }
  void readToTheEnd() {
    // The tree's last row, in the last open row of each level.
    for (;;) {
      QModelIndex last;
      // In the views tree rootIndex is invalid, so the descent starts at the top rows. The outer
      // loop looks for the last row again after each read, since reading has changed it.
      for (QModelIndex parent = model_->rootIndex();;) {
        const int rows = model_->rowCount(parent);
        if (rows == 0) break;
        last = model_->index(rows - 1, 0, parent);
        if (!view_->isExpanded(last)) break;
        parent = last;
      }
      if (!last.isValid()) return;
      const QModelIndex parent = last.parent();
      if (!parent.isValid() || !model_->canFetchMore(parent)) return;
      readOn(last, true);
    }
  }
  void readBelow(int rows) {
    QModelIndex at = view_->currentIndex();
    // Covers the current row and the given number of rows below it. For Down on the last row read,
    // the first turn reads a page, and indexBelow then finds the row that has just arrived.
    for (int i = 0; at.isValid() && i <= rows; ++i) {
      readOn(at, false);
      at = view_->indexBelow(at);
    }
  }
  int rowsPerPage() const {
    const QModelIndex current = view_->currentIndex();
    const int height = current.isValid() ? view_->visualRect(current).height() : 0;
    // With a viewport 400 high and rows of 20 this gives 21, one more than fit, so a partly
    // visible row is covered too.
    return height > 0 ? view_->viewport()->height() / height + 1 : 1;
  }

  QTreeView* view_;
  TreeBrowserModel* model_;
};

}  // namespace

void fillAsShown(QTreeView* view, TreeBrowserModel* model) {
  view->installEventFilter(new KeyFill(view, model));
  // One pass after the view has settled (several signals may come from one change).
  auto* pending = new QTimer(view);
  // Starting a timer that is already running only restarts it, so a burst of signals ends in a
  // single pass once the event loop is reached.
  pending->setSingleShot(true);
  pending->setInterval(0);
  QObject::connect(pending, &QTimer::timeout, view, [view, model] {
    // The rows in sight, top to bottom: a type whose last read row is among them reads on.
    QList<QPersistentModelIndex> types;
    const int bottom = view->viewport()->height();
    for (QModelIndex at = view->indexAt(QPoint(0, 0)); at.isValid(); at = view->indexBelow(at)) {
      if (view->visualRect(at).top() >= bottom) break;
      const QModelIndex parent = at.parent();
      if (parent.isValid() && at.row() == model->rowCount(parent) - 1 && model->canFetchMore(parent))
        types << QPersistentModelIndex(parent);
    }
    // Reading waits until the walk over the visible rows is done, because insertions would shift
    // the rows being walked. Each type is tested again, as an earlier read may have changed the
    // tree.
    for (const QPersistentModelIndex& t : std::as_const(types))
      if (t.isValid() && model->canFetchMore(t)) model->fetchMore(t);
  });
  auto later = [pending] { pending->start(); };
  QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, pending, later);
  QObject::connect(view->verticalScrollBar(), &QScrollBar::rangeChanged, pending, later);
  QObject::connect(view, &QTreeView::expanded, pending, later);
  // Rows added by a pass start the next one, so reading continues until the last row read lies
  // below the visible area or the type has no more.
  QObject::connect(model, &QAbstractItemModel::rowsInserted, pending, later);
  QObject::connect(model, &QAbstractItemModel::modelReset, pending, later);
}

}  // namespace qx::engine

#pragma once
// The model behind the tree-browser control: one collection of the open encyclopedia as a
// tree of collection, types and items. A type's items are read from the store a page at a
// time, in name order, as the view asks for them (canFetchMore / fetchMore), so a type with
// many items costs only what is shown. Items drag out in the QXCFObjects format.
// The views tree (loadViews) has no single root: its top rows are the view folders (definitions
// of type 1048, each expanding to the views its "Views" property names) and every browser
// collection; there a definition expands, when first opened, to the items its relational
// properties name.
#include <QAbstractItemModel>
#include <QString>

class QTreeView;

#include <functional>
#include <memory>
#include <vector>

namespace qx::engine {

class TreeBrowserModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum Kind { Collection, Type, Item };
  struct Node {
    Kind kind = Item;
    qint32 itemClass = 0, type = 0, ddId = 0;
    QString name;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    bool exhausted = false;  // every item of a type has been read
    QString lastKey;         // where the next page starts
    qint32 lastId = 0;
  };
  // Asked for every item before it is shown: false keeps it out of the tree.
  using ShowFilter = std::function<bool(const Node&)>;

  explicit TreeBrowserModel(QObject* parent = nullptr);
  ~TreeBrowserModel() override;

  // Fills the tree with the collection's types (no items are read yet); raises the engine's
  // error (ComError) when the collection cannot be read.
  void load(qint32 collection, const QString& caption);
  // Fills the tree with the view folders and every collection (views tree, see above).
  void loadViews();
  bool isViewsTree() const { return views_; }
  // Empties the tree.
  void release();
  bool isLoaded() const { return root_ != nullptr; }
  // Reads the loaded collection again (items are read anew as they are shown).
  void reload();
  void setShowFilter(ShowFilter filter) { showFilter_ = std::move(filter); }

  const Node* node(const QModelIndex& index) const;
  QModelIndex rootIndex() const;
  // The first type node of a class and type, or an invalid index.
  QModelIndex typeIndex(qint32 itemClass, qint32 type) const;
  // The row of an item already read, or an invalid index.
  QModelIndex itemIndex(qint32 ddId) const;
  // Drops a deleted item from the tree; a new item makes its type read again.
  void removeItem(qint32 ddId);
  // Drops every row of a deleted item (the views tree may show it more than once).
  void removeItems(qint32 ddId);
  void itemAdded(qint32 itemClass, qint32 type);

  // Items read from the store by every model of the process (for tests and benchmarks).
  static qint64 itemRowsRead();
  // Items read by the first page of a type; each later page reads three times as many as were
  // read before it, up to kMaxPageSize.
  static constexpr qint32 kPageSize = 256;
  static constexpr qint32 kMaxPageSize = 65536;

  // The QXCFObjects text of a list of items: a three-digit count, then per item ";" + id (10
  // digits) + "," + class (2) + "," + type (4).
  static QString itemsText(const QList<const Node*>& items);

  // QAbstractItemModel
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

 signals:
  // The store failed to read a page of items (the view's fetch cannot raise it).
  void readFailed(const QString& message);

 private:
  Node* nodeAt(const QModelIndex& index) const;
  QModelIndex indexOf(const Node* node) const;
  void readRelated(Node* item, const QModelIndex& at);
  bool expandsToRelated(const Node& n) const;
  // Every node read so far under the node, depth first (the node itself first).
  template <class Visit>
  static void walk(Node* node, Visit&& visit);

  std::unique_ptr<Node> root_;
  qint32 collection_ = -1;
  QString caption_;
  ShowFilter showFilter_;
  bool views_ = false;
};

// Makes the view read a type's next page whenever the type's last read row comes into sight:
// as it scrolls, is resized or opens a row. (A view asks its model for more rows only at the
// very end of all its rows, so a type with rows below it would never read past its first
// pages.) The keys that move down (End, Page Down, Down) read the rows they move over first, so
// End reaches the last item. Both browser controls fill their trees this way.
void fillAsShown(QTreeView* view, TreeBrowserModel* model);

}  // namespace qx::engine

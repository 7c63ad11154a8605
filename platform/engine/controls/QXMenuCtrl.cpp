/*
 * Shows which items refer to a given one, as a tree or a grid, and in menu mode 1 lists the item
 * types a user may create. A build reads the references once into m_refs, copies them to
 * m_gridRows and fills the list on display; the other list is filled from the same data when it is
 * first shown. Sorting rearranges m_gridRows alone, so m_refs keeps the relation order to return
 * to. Deeper tree levels are read from the engine when they are expanded. Selections,
 * double-clicks and menu choices go to the host through m_events, which may be null.
 */
#include "platform/engine/controls/QXMenuCtrl.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/gfx/ShownText.h"

#include <QHeaderView>
#include <QListWidget>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qx::engine {

QX_REGISTER_CLASS(QXMenuCtrl, "QXViewBrowser.uctMenuCtrl")

using namespace imf;

namespace {

// These roles sit on column 0. A tree item carries its own id, class, type and full name because
// items below the first level have no entry in m_refs; selected() rebuilds a Reference from them.
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kIndexRole = Qt::UserRole + 2;
constexpr int kReadRole = Qt::UserRole + 3;   // the tree item's own references were read
constexpr int kClassRole = Qt::UserRole + 4;
constexpr int kTypeRole = Qt::UserRole + 5;
constexpr int kNameRole = Qt::UserRole + 6;

// An item without a name is shown by its id in brackets, so id 42 appears as "(42)". The caller
// takes ownership by adding the item to a tree.
QTreeWidgetItem* newTreeItem(const QXMenuCtrl::Reference& r) {
  // The name is shown cut to what can be seen; the item keeps it whole (kNameRole).
  auto* item = new QTreeWidgetItem(QStringList{r.name.isEmpty() ? QStringLiteral("(%1)").arg(r.id) : qx::gfx::shownText(r.name),
                                               r.typeName, r.relationName});
  item->setData(0, kIdRole, r.id);
  item->setData(0, kClassRole, r.itemClass);
  item->setData(0, kTypeRole, r.type);
  item->setData(0, kNameRole, r.name);
  // The itemExpanded handler turns this to true at the first expansion, so a level is not read and
  // appended again.
  item->setData(0, kReadRole, false);
  // Read on expansion: until then the item offers to expand.
  item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  return item;
}

}  // namespace

QXMenuCtrl::QXMenuCtrl() = default;

// m_widget is a QPointer: if the host's window has already destroyed the widget, it is null and
// the delete does nothing. Otherwise the lists go with it as its children.
QXMenuCtrl::~QXMenuCtrl() { delete m_widget.data(); }

// The lists exist only after this has run, so the methods that fill or switch them call it first.
QWidget* QXMenuCtrl::controlWidget() {
  if (m_widget) return m_widget;
  auto* w = new QWidget;
  m_widget = w;
  m_stack = new QStackedWidget(w);
  m_tree = new QTreeWidget(m_stack);
  m_tree->setColumnCount(3);
  m_tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Relation")});
  m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
  m_tree->setUniformRowHeights(true);
  m_grid = new QTableWidget(0, 3, m_stack);
  m_grid->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Relation")});
  m_grid->horizontalHeader()->setStretchLastSection(true);
  m_grid->verticalHeader()->setVisible(false);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
  m_menu = new QListWidget(m_stack);
  m_stack->addWidget(m_tree);
  m_stack->addWidget(m_grid);
  m_stack->addWidget(m_menu);
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_stack);

  // References may run in a circle, A to B and back to A. Reading one level per expansion keeps
  // such a circle from being followed without end.
  QObject::connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    if (item->data(0, kReadRole).toBool()) return;
    item->setData(0, kReadRole, true);
    QList<Reference> refs;
    reverseReferences(item->data(0, kIdRole).toInt(), &refs);
    fillTreeChildren(item, refs);
  });
  QObject::connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
  QObject::connect(m_grid, &QTableWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
  QObject::connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { openSelected(); });
  QObject::connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { openSelected(); });
  auto popup = [this] {
    if (m_events) m_events->PopupRequest();
  };
  QObject::connect(m_tree, &QWidget::customContextMenuRequested, this, popup);
  QObject::connect(m_grid, &QWidget::customContextMenuRequested, this, popup);
  // Qt reports row -1 when no row is current, for example after the list is cleared, and that
  // turns the host's OK off.
  QObject::connect(m_menu, &QListWidget::currentRowChanged, this, [this](int row) {
    if (m_events) m_events->EnableOK(row >= 0);
  });
  QObject::connect(m_menu, &QListWidget::itemDoubleClicked, this, [this] {
    if (m_events) m_events->CloseContainer(true);
  });
  // setMenuMode only stores the mode, so a mode set before the widget is made decides the first
  // page here. After that SetMenuData, build and SetTreeDisplay switch the page.
  m_stack->setCurrentWidget(m_menuMode == 1 ? static_cast<QWidget*>(m_menu)
                                            : m_treeShown ? static_cast<QWidget*>(m_tree) : m_grid);
  return w;
}

// A false answer can also come from a relation read that failed midway, and then the output list
// may hold the rows gathered so far. An item that refers through two relation types yields two
// rows.
bool QXMenuCtrl::reverseReferences(qint32 id, QList<Reference>* out) {
  out->clear();
  Encyclopedia* e = ency();
  if (!e || id <= 0 || !e->store().exists(id)) return false;
  const Metamodel* mm = metamodel();
  ModelStore& store = e->store();
  // The reverse relation types (2n + 1) name the items that refer to this one. They are read a
  // type at a time, in the order QXFindRelation walks them (type, then sequence): walking the
  // relations one QXFindRelation call at a time reads every relation of the item per call.
  const qint32 maxType = qMax(mm ? mm->maxRelationType() : 0, kRelIsEmbeddedBy) | 1;
  // Reverse types are odd, so the loop starts at 1 and steps by 2. The "| 1" above lifts an even
  // maximum to its reverse partner: 14 becomes 15 and type 15 is still visited, while 15 stays 15.
  for (qint32 relType = 1; relType <= maxType; relType += 2) {
    Error err;
    const QList<qint32> referrers = store.related(relType, id, &err);
    if (err.code != ErrorCode::None) return false;
    for (qint32 other : referrers) {
      ItemRecord record;
      // A referrer whose record cannot be read is left out, so the count may be lower than the
      // number of relations.
      if (!store.read(other, &record)) continue;
      Reference r;
      r.itemClass = record.item.itemClass;
      r.type = record.item.type;
      r.id = other;
      r.name = record.item.name;
      const MetaType* t = mm ? mm->type(r.itemClass, r.type) : nullptr;
      r.typeName = t ? t->name : QString::number(r.type);
      // The row is labelled with the name of the opposite relation type, the one seen from the
      // referring item. Without a metamodel entry it shows the number of the reverse type instead.
      const MetaRelationType* rt = mm ? mm->relationType(Metamodel::reverseRelation(relType)) : nullptr;
      r.relationName = rt ? rt->name : QString::number(relType);
      out->append(r);
    }
  }
  return true;
}

// Answers the number of references, or -1 with both lists empty when they cannot be read.
// m_shownId is set before the read, so command 20 can try the same id again after a failure.
qint32 QXMenuCtrl::build(qint32 id, bool tree) {
  controlWidget();
  m_shownId = id;
  m_sorted = false;
  m_tree->clear();
  m_grid->setRowCount(0);
  if (!reverseReferences(id, &m_refs)) {
    m_gridRows.clear();
    return -1;
  }
  // The grid gets its own copy because sorting reorders it in place.
  m_gridRows = m_refs;
  m_treeShown = tree;
  // Only the shown list is filled; the other one is filled when it is shown.
  m_treeFilled = m_gridFilled = false;
  showList();
  return static_cast<qint32>(m_refs.size());
}

// The filled flags matter most for the tree: fillTreeChildren appends, so a second fill from the
// same references would show each row twice.
void QXMenuCtrl::showList() {
  if (m_treeShown && !m_treeFilled) {
    m_treeFilled = true;
    fillTreeChildren(m_tree->invisibleRootItem(), m_refs);
  }
  if (!m_treeShown && !m_gridFilled) {
    m_gridFilled = true;
    fillGrid();
  }
  m_stack->setCurrentWidget(m_treeShown ? static_cast<QWidget*>(m_tree) : m_grid);
}

qint32 QXMenuCtrl::BuildReverseTree(qint32& id) { return build(id, true); }
qint32 QXMenuCtrl::BuildReverseGrid(qint32& id) { return build(id, false); }

// A status of 0 does not mean that something was found: count may be 0, or -1 when the read
// failed, and the caller has to look at it. m_rootId changes only when the read succeeded.
qint32 QXMenuCtrl::InitializeReverseTree(qint32& id, qint32& count, bool& tree) {
  if (id <= 0) {
    count = 0;
    return 1;
  }
  count = build(id, tree);
  if (count >= 0) m_rootId = id;
  return 0;
}

void QXMenuCtrl::fillTreeChildren(QTreeWidgetItem* parent, const QList<Reference>& refs) {
  QList<QTreeWidgetItem*> items;
  items.reserve(refs.size());
  for (const Reference& r : refs) items << newTreeItem(r);
  parent->addChildren(items);
  // An empty result takes away the expand arrow that newTreeItem offered. The invisible root has
  // no arrow, so it is left alone.
  if (parent != m_tree->invisibleRootItem() && refs.isEmpty())
    parent->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

// Grid row n shows m_gridRows[n], and selected() relies on that. Sorting must therefore go through
// sortGrid and not through the table widget's own sorting. Setting an item replaces and frees the
// one that was in the cell.
void QXMenuCtrl::fillGrid() {
  m_grid->setRowCount(static_cast<int>(m_gridRows.size()));
  for (int row = 0; row < m_gridRows.size(); ++row) {
    const Reference& r = m_gridRows[row];
    auto* name = new QTableWidgetItem(r.name.isEmpty() ? QStringLiteral("(%1)").arg(r.id) : qx::gfx::shownText(r.name));
    name->setData(kIndexRole, row);
    m_grid->setItem(row, 0, name);
    m_grid->setItem(row, 1, new QTableWidgetItem(r.typeName));
    m_grid->setItem(row, 2, new QTableWidgetItem(r.relationName));
  }
}

// 0 restores the relation order, 1 sorts by name and other values sort by type name, ignoring
// case. The sort is stable and works on the present order: rows b/Process, a/Process, c/Entity
// sorted by name and then by type end as c/Entity, a/Process, b/Process, with names still in order
// inside each type.
void QXMenuCtrl::sortGrid(int how) {
  if (how == 0) {
    m_gridRows = m_refs;
    m_sorted = false;
  } else {
    std::stable_sort(m_gridRows.begin(), m_gridRows.end(), [how](const Reference& a, const Reference& b) {
      const QString& x = how == 1 ? a.name : a.typeName;
      const QString& y = how == 1 ? b.name : b.typeName;
      return x.compare(y, Qt::CaseInsensitive) < 0;
    });
    m_sorted = true;
  }
  // A grid not yet filled needs nothing here, since showList later fills it from the sorted rows.
  if (m_grid && m_gridFilled) fillGrid();
}

// Switches the display without asking the engine again; the grid's sort order is kept.
void QXMenuCtrl::SetTreeDisplay(bool& tree) {
  controlWidget();
  m_treeShown = tree;
  showList();
}

// The pointer is for immediate use. In the tree it leads to one shared record that the next call
// overwrites, with typeName and relationName left empty; in the grid it leads into m_gridRows and
// ends with the next build or return to relation order.
const QXMenuCtrl::Reference* QXMenuCtrl::selected() const {
  static thread_local Reference fromTree;
  if (!m_widget) return nullptr;
  if (m_treeShown) {
    const QTreeWidgetItem* item = m_tree->currentItem();
    // Qt can keep a current item that is no longer selected, so both are checked.
    if (!item || !item->isSelected()) return nullptr;
    fromTree.id = item->data(0, kIdRole).toInt();
    fromTree.itemClass = item->data(0, kClassRole).toInt();
    fromTree.type = item->data(0, kTypeRole).toInt();
    fromTree.name = item->data(0, kNameRole).toString();
    return &fromTree;
  }
  const int row = m_grid->currentRow();
  if (row < 0 || row >= m_gridRows.size()) return nullptr;
  return &m_gridRows[row];
}

bool QXMenuCtrl::selectRow(int row) {
  controlWidget();
  if (m_treeShown) {
    QTreeWidgetItem* item = m_tree->topLevelItem(row);
    if (!item) return false;
    m_tree->setCurrentItem(item);
    return true;
  }
  if (row < 0 || row >= m_grid->rowCount()) return false;
  m_grid->selectRow(row);
  return true;
}

// A selection that becomes empty raises no event.
void QXMenuCtrl::selectionChanged() {
  const Reference* r = selected();
  if (r && m_events) m_events->SelectionChange(r->itemClass, r->type, r->id);
}

void QXMenuCtrl::openSelected() {
  const Reference* r = selected();
  if (!r || !m_events) return;
  bool opened = false;
  m_events->OpenObject(r->itemClass, r->type, r->id, opened, 0);
}

// Sorting is offered for the grid only, and 55 and 56 for a tree with rows. ExecuteCommand does
// not ask here, so its branches make their own checks.
bool QXMenuCtrl::IsCommandEnabled(qint16 code) {
  switch (code) {
    case 0:
    case 1: return selected() != nullptr;
    case 20: return m_shownId > 0;
    case 51:
    case 52: return !m_treeShown && !m_gridRows.isEmpty();
    case 53: return m_sorted;
    case 55:
    case 56: return m_treeShown && m_tree && m_tree->topLevelItemCount() > 0;
    default: return false;
  }
}

bool QXMenuCtrl::IsCommandVisible(qint16 code) {
  switch (code) {
    case 0: case 1: case 20: case 51: case 52: case 53: case 55: case 56: return true;
    default: return false;
  }
}

void QXMenuCtrl::ExecuteCommand(qint16 code) {
  switch (code) {
    case 0: openSelected(); break;
    case 1:
      if (const Reference* r = selected(); r && m_events) {
        // The host may rebuild this list or ask for the selection while it handles the event,
        // which would change what r points to. The caption is passed by reference, so it needs a
        // copy that lasts through the call.
        const Reference copy = *r;
        m_events->NewPaneRequest(copy.itemClass, copy.type, copy.id, copy.name, 0, 0);
      }
      break;
    // Reading again drops the sort order and the expanded levels, because build starts both lists
    // afresh.
    case 20:
      if (m_shownId > 0) {
        qint32 id = m_shownId;
        build(id, m_treeShown);
      }
      break;
    case 51: sortGrid(1); break;
    case 52: sortGrid(2); break;
    case 53: sortGrid(0); break;
    case 56:
      // Expanding a row for the first time reads its referrers through the itemExpanded handler,
      // so a long list causes many reads. Only the top level is expanded.
      if (m_tree) for (int i = 0; i < m_tree->topLevelItemCount(); ++i) m_tree->topLevelItem(i)->setExpanded(true);
      break;
    case 55:
      if (m_tree) m_tree->collapseAll();
      break;
    default: break;
  }
}

// Answers false when there is no metamodel or no type to offer. A request of 0 or less lists class
// 1.
bool QXMenuCtrl::SetMenuData(QString& /*text*/, qint32& request, qint32& /*second*/, qint32& /*third*/) {
  controlWidget();
  m_menu->clear();
  m_menuClasses.clear();
  m_menuTypes.clear();
  const Metamodel* mm = metamodel();
  if (!mm) return false;
  const qint32 itemClass = request > 0 ? request : 1;
  for (const MetaType* t : mm->types(itemClass)) {
    // The name, class and number of a type are added together, so list row n matches entry n of
    // m_menuClasses and m_menuTypes. A skipped type must be skipped in all three.
    if (!t->newable || !t->visible) continue;
    m_menu->addItem(t->name);
    m_menuClasses << t->itemClass;
    m_menuTypes << t->number;
  }
  m_stack->setCurrentWidget(m_menu);
  return !m_menuTypes.isEmpty();
}

// When nothing is chosen, or the list has not been made yet, only accepted is written and the
// other arguments keep the caller's values.
void QXMenuCtrl::GetSelection(bool& accepted, qint32& itemClass, qint32& type, qint32& extra) {
  const int row = m_menu ? m_menu->currentRow() : -1;
  accepted = row >= 0 && row < m_menuTypes.size();
  if (!accepted) return;
  itemClass = m_menuClasses[row];
  type = m_menuTypes[row];
  extra = 0;
}

}  // namespace qx::engine

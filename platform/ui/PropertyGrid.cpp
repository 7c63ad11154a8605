/*
 * Keeps categories, items and command links in lists and draws them into a two-column tree, a
 * description label and a bar of links. Changes go to the lists and through changed(), which
 * rebuilds the whole view at once or, between BeginUpdate and EndUpdate, leaves that to the
 * outermost EndUpdate. Nothing flows back from the tree into the lists. A clicked link comes out
 * as the CommandLinkClick signal.
 */
#include "platform/ui/PropertyGrid.h"

#include "platform/gfx/ShownText.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qx::ui {

PropertyGrid::PropertyGrid(QWidget* parent)
    : QWidget(parent), m_tree(new QTreeWidget(this)), m_description(new QLabel(this)), m_linkBar(new QLabel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_tree, 1);
  layout->addWidget(m_description);
  layout->addWidget(m_linkBar);
  m_tree->setColumnCount(2);
  m_tree->setHeaderHidden(true);
  m_tree->setWordWrap(true);
  m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  // Values and descriptions are the model's: plain text, cut to what can be seen.
  m_description->setTextFormat(Qt::PlainText);
  m_description->setWordWrap(true);
  m_linkBar->setTextFormat(Qt::RichText);
  m_linkBar->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // The link is the id in decimal, as rebuild writes it: href "7" arrives here as 7.
  connect(m_linkBar, &QLabel::linkActivated, this, [this](const QString& link) { clickCommandLink(link.toInt()); });
  connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    m_description->setText(current ? qx::gfx::shownText(current->data(1, Qt::UserRole).toString()) : QString());
  });
}

qint32 PropertyGrid::BeginUpdate() {
  ++m_updates;
  return ++m_nextToken;
}

// The token is not looked at; only the nesting depth counts. After two BeginUpdate calls the first
// EndUpdate goes from 2 to 1 and draws nothing, the second reaches 0 and rebuilds. A surplus call
// at 0 does nothing.
void PropertyGrid::EndUpdate(qint32) {
  if (m_updates > 0 && --m_updates == 0) rebuild();
}

void PropertyGrid::Clear() {
  m_categories.clear();
  m_links.clear();
  changed();
}

int PropertyGrid::AddCategory(const QString& title) {
  m_categories.append(Category{title, false, {}});
  changed();
  return int(m_categories.size()) - 1;
}

int PropertyGrid::AddItem(int category, ItemKind kind, const QString& title, const QVariant& value) {
  Category& c = m_categories[category];
  Item i;
  i.kind = kind;
  i.title = title;
  i.value = value;
  c.items.append(i);
  changed();
  return int(c.items.size()) - 1;
}

PropertyGrid::Item& PropertyGrid::item(int category, int index) {
  // Settings change what is drawn: the view follows at the end of the update.
  changed();
  // The reference points into the list: use it before adding or clearing anything, and within an
  // update, so that the closing rebuild sees what was written through it.
  return m_categories[category].items[index];
}

void PropertyGrid::Expand(int category) {
  m_categories[category].expanded = true;
  changed();
}

void PropertyGrid::AddCommandLink(const QString& title, qint32 id) {
  m_links.append(CommandLink{title, id});
  changed();
}

const PropertyGrid::Item* PropertyGrid::FindItem(const QString& title) const {
  for (const Category& c : m_categories)
    for (const Item& i : c.items)
      if (i.title == title) return &i;
  return nullptr;
}

void PropertyGrid::clickCommandLink(qint32 id) { emit CommandLinkClick(id); }

void PropertyGrid::changed() {
  if (m_updates == 0) rebuild();
}

// Draws from scratch, so the current row and any folding done by the user are lost; categories
// open or close by their expanded flag.
void PropertyGrid::rebuild() {
  m_tree->clear();
  for (const Category& c : m_categories) {
    auto* top = new QTreeWidgetItem(m_tree, QStringList{c.title});
    QFont bold = top->font(0);
    bold.setBold(true);
    top->setFont(0, bold);
    top->setFirstColumnSpanned(true);
    for (const Item& i : c.items) {
      auto* row = new QTreeWidgetItem(top, QStringList{qx::gfx::shownText(i.title), qx::gfx::shownText(i.value.toString())});
      // Kept on the value column, where the currentItemChanged handler reads it.
      row->setData(1, Qt::UserRole, i.description);
      if (i.multiLine) row->setToolTip(1, qx::gfx::toolTipText(i.value.toString()));
      if (i.key) {
        QFont f = row->font(0);
        f.setUnderline(true);
        row->setFont(0, f);
      }
      if (i.readOnly) row->setForeground(1, palette().brush(QPalette::Disabled, QPalette::Text));
    }
    top->setExpanded(c.expanded);
  }
  QStringList links;
  // The bar is rich text, so titles are escaped; a "<" or "&" in one would otherwise be read as
  // markup.
  for (const CommandLink& l : m_links)
    links << QStringLiteral("<a href=\"%1\">%2</a>").arg(l.id).arg(l.title.toHtmlEscaped());
  m_linkBar->setText(links.join(QStringLiteral("&nbsp;&nbsp;")));
  m_description->clear();
}

}  // namespace qx::ui

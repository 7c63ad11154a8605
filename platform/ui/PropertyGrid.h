#pragma once
// The property grid of the command-bar control pack, as the legacy properties pane uses it:
// categories of items (text or number; read-only; a description shown for the current item;
// long values over several lines; key items marked), command links under the grid that raise
// CommandLinkClick, find by title, and begin/end update brackets that redraw once. The content
// is a model that tests read without a view; the view is a tree of two columns.
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

class QLabel;
class QTreeWidget;

namespace qx::ui {

class PropertyGrid : public QWidget {
  Q_OBJECT

 public:
  enum ItemKind { ItemText = 0, ItemNumber = 1 };
  struct Item {
    ItemKind kind = ItemText;
    QString title;
    QVariant value;
    bool readOnly = false;
    QString description;
    bool multiLine = false;  // long values wrap over several lines
    bool key = false;        // marked as a key attribute
  };
  struct Category {
    QString title;
    bool expanded = false;
    QList<Item> items;
  };
  struct CommandLink {
    QString title;
    qint32 id = 0;
  };

  explicit PropertyGrid(QWidget* parent = nullptr);

  // Begin/end of an update: the view is redrawn once when the outermost update ends. The
  // token that BeginUpdate returns is handed to EndUpdate.
  qint32 BeginUpdate();
  void EndUpdate(qint32 token);

  // Empties the categories and the command links.
  Q_INVOKABLE void Clear();
  // Index of the new category / item (item indexes count within their category).
  int AddCategory(const QString& title);
  int AddItem(int category, ItemKind kind, const QString& title, const QVariant& value);
  Item& item(int category, int index);
  void Expand(int category);
  void AddCommandLink(const QString& title, qint32 id);
  // The first item with that title (exactly), or null.
  const Item* FindItem(const QString& title) const;

  const QList<Category>& categories() const { return m_categories; }
  const QList<CommandLink>& commandLinks() const { return m_links; }

  // Raises the link's click as the user's click does (tests and keyboard use).
  void clickCommandLink(qint32 id);

 signals:
  void CommandLinkClick(qint32 id);

 private:
  void changed();
  void rebuild();

  QList<Category> m_categories;
  QList<CommandLink> m_links;
  int m_updates = 0;
  qint32 m_nextToken = 0;
  QTreeWidget* m_tree;
  QLabel* m_description;
  QLabel* m_linkBar;
};

}  // namespace qx::ui

#pragma once
// The stand-in of the view-browser menu control "QXViewBrowser.uctMenuCtrl" (contract in
// MenuCtrl.h): the reverse references of an item read from the engine's relations
// (the reverse relation types of the id, in the order QXFindRelation walks them, name the items
// that refer to it),
// shown as a tree whose levels are read when they are expanded, or as a grid of name, type and
// relation; and, in menu mode 1, the list of item types the user may create.
#include "platform/com/Object.h"
#include "platform/engine/controls/MenuCtrl.h"
#include "platform/ui/ControlExtender.h"

#include <QList>
#include <QPointer>
#include <QString>

class QStackedWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QListWidget;

namespace qx::engine {

class QXMenuCtrl : public qx::com::Object, public qx::ui::HostedControl, public MenuCtrl {
  Q_OBJECT
 public:
  QXMenuCtrl();
  ~QXMenuCtrl() override;

  QWidget* controlWidget() override;
  void setEvents(MenuCtrlEvents* events) override { m_events = events; }

  void setMenuMode(qint16 mode) override { m_menuMode = mode; }
  bool SetMenuData(QString& text, qint32& request, qint32& second, qint32& third) override;
  void GetSelection(bool& accepted, qint32& itemClass, qint32& type, qint32& extra) override;

  void setBuildMode(qint32 mode) override { m_buildMode = mode; }
  qint32 command53Available() override { return m_sorted ? 1 : 0; }
  void setHostMenuClosed(bool closed) override { m_hostMenuClosed = closed; }
  qint32 InitializeReverseTree(qint32& id, qint32& count, bool& tree) override;
  void SetRootItem(qint32& id) override { m_rootId = id; }
  bool IsCommandEnabled(qint16 code) override;
  bool IsCommandVisible(qint16 code) override;
  void ExecuteCommand(qint16 code) override;
  qint32 BuildReverseTree(qint32& id) override;
  qint32 BuildReverseGrid(qint32& id) override;
  void GridToolAction1() override { sortGrid(1); }
  void GridToolAction2() override { sortGrid(2); }
  void SetTreeDisplay(bool& tree) override;

  // One item that refers to another.
  struct Reference {
    qint32 itemClass = 0;
    qint32 type = 0;
    qint32 id = 0;
    QString name;
    QString typeName;
    QString relationName;
  };
  // The items that refer to the id, in the order of its relations; false when the engine
  // cannot be asked (no encyclopedia, no such item).
  static bool reverseReferences(qint32 id, QList<Reference>* out);

  // What the user sees and does (tests drive these).
  qint32 buildMode() const { return m_buildMode; }
  bool hostMenuClosed() const { return m_hostMenuClosed; }
  bool treeShown() const { return m_treeShown; }
  qint32 rootId() const { return m_rootId; }
  QTreeWidget* tree() const { return m_tree; }
  QTableWidget* grid() const { return m_grid; }
  QListWidget* menuList() const { return m_menu; }
  // Selects the row (grid) or the top-level child (tree) at that index; false when none.
  bool selectRow(int row);
  // Opens the selected item, as a double-click does.
  void openSelected();

 private:
  qint32 build(qint32 id, bool tree);
  void fillTreeChildren(QTreeWidgetItem* parent, const QList<Reference>& refs);
  void fillGrid();
  void showList();
  void sortGrid(int how);
  const Reference* selected() const;
  void selectionChanged();

  MenuCtrlEvents* m_events = nullptr;
  qint16 m_menuMode = 0;
  qint32 m_buildMode = 0;
  bool m_hostMenuClosed = true;
  qint32 m_rootId = 0;
  qint32 m_shownId = 0;
  bool m_treeShown = true;
  bool m_sorted = false;
  bool m_treeFilled = false, m_gridFilled = false;
  QList<Reference> m_refs;        // the shown id's references, in relation order
  QList<Reference> m_gridRows;    // the grid's rows as shown
  QList<qint32> m_menuClasses, m_menuTypes;

  QPointer<QWidget> m_widget;
  QStackedWidget* m_stack = nullptr;
  QTreeWidget* m_tree = nullptr;
  QTableWidget* m_grid = nullptr;
  QListWidget* m_menu = nullptr;
};

}  // namespace qx::engine

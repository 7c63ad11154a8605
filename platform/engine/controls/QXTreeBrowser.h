#pragma once
// The tree-browser control (treenav.QXTreeBrowser): one collection of the open encyclopedia as
// a tree of the collection, its types and their items, read lazily from the store (see
// TreeBrowserModel). The browser panes drive it through the members below (commands are
// browser command codes) and hear it through its notifications. Items drag out in the
// QXCFObjects format; a double click or Enter asks to open an item, Del to delete it, Ctrl+C
// to copy it, F2 to rename a definition.
#include "platform/com/Object.h"
#include "platform/engine/controls/TreeBrowserModel.h"

#include <QHash>
#include <QWidget>

class QTreeView;

namespace qx::engine {

class QXTreeBrowser : public QWidget {
  Q_OBJECT
  // The program-wide testing switch as a host made by name sets it (its value at the time).
  Q_PROPERTY(bool TestingMode READ testingMode WRITE setTestingModeValue)

 public:
  explicit QXTreeBrowser(QWidget* parent = nullptr);
  ~QXTreeBrowser() override;

  // Fills the tree with a collection; raises the engine's error when it cannot be read.
  Q_INVOKABLE void LoadTree(qint16& collection);
  Q_INVOKABLE void ReleaseTree();
  Q_INVOKABLE bool IsMenuVisible(qint16& command);
  Q_INVOKABLE bool IsMenuEnabled(qint16& command);
  Q_INVOKABLE bool IsMenuChecked(qint16& command);
  Q_INVOKABLE QString GetMenuText(qint16& command);
  Q_INVOKABLE void RunCommand(qint16& command);
  // A new item: request 1 (diagram) or 3 (definition) raises NewObject(request, 0, "") for the
  // host to ask the type; another request, NewObject of the selected node's class and type.
  Q_INVOKABLE void NewRequested(qint32& request);
  Q_INVOKABLE void ObjectDeleted(qint32& key);
  Q_INVOKABLE void ObjectRekeyed(qint32& oldKey, qint32& newKey);
  Q_INVOKABLE void ObjectAdded(qint32& key);
  Q_INVOKABLE void OpenCloseNode(qint32& controlBlock, qint32& lineage, qint32& open);
  Q_INVOKABLE void CloseUnlockEncy();
  Q_INVOKABLE void ExpandAll();
  Q_INVOKABLE void CheckMenu(qint16& command, bool& state);
  Q_INVOKABLE void RaiseFocusChange();
  Q_INVOKABLE void FocusReceived();
  Q_INVOKABLE void ShowContextMenu();
  // The program-wide testing switch, by reference (read when needed; may be null).
  void setTestingMode(const bool* flag) { testingMode_ = flag; }
  bool testingMode() const { return testingMode_ && *testingMode_; }
  void setTestingModeValue(bool on) {
    testingModeValue_ = on;
    testingMode_ = &testingModeValue_;
  }

  QTreeView* view() const { return view_; }
  TreeBrowserModel* model() const { return model_; }
  bool isLoaded() const { return model_->isLoaded(); }
  // Selects the node of an index and makes it current (as a click would).
  void selectIndex(const QModelIndex& index);
  // Shows and selects the item, reading its type's pages until it is there; false when the
  // tree does not hold it.
  bool locate(qint32 itemClass, qint32 type, qint32 ddId);

 signals:
  void TreeFocusReceived();
  void NodeFocusChange(qint32 value1, qint32 value2, qint32 value3);
  void TreeKeyDown(qint16& keyCode, qint16& shift);
  void TreeKeyUp(qint16& keyCode, qint16& shift);
  void ContextMenuRequest();
  void NodeShowing(qint32 ddId, qint32 major, qint32 minor, const QString& name, const QString& memo,
                   qint32 lockFlags, qint32& retCode);
  void CaptionRequest(QString& caption);
  void OpenObject(qint32 major, qint32 minor, qint32 id, bool& opened, bool readOnly);
  void CopyObject(qint32 major, qint32 minor, qint32 id, bool& cancel);
  void DeleteObject(qint32 major, qint32 minor, qint32 id, const QString& name, bool& cancel);
  void GeneralNotice(const QString& text);
  void NewObject(qint32 major, qint32 minor, const QString& name);
  void Details(bool show, bool refresh);
  void PublishAssets(QObject* items, bool& flag);
  void Exportxml(QObject* items, bool& flag, bool option);
  void GenerateUserProp(QObject* items, bool& flag);
  void ImportAssets();
  void MatrixViewer(QObject* items, bool& flag);
  void ConfigureTabs();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const TreeBrowserModel::Node* currentNode() const;
  // The selected items in a browser selection collection; none when no item is selected.
  qx::com::Ptr<qx::com::Object> selectedItems() const;
  void openCurrent();
  // The item commands on the current node (an item; nothing otherwise).
  void deleteCurrent();
  void copyCurrent();
  // Asks the new name of a definition and stores it; a refusal is told to the user.
  void renameCurrent();

  QTreeView* view_ = nullptr;
  TreeBrowserModel* model_ = nullptr;
  const bool* testingMode_ = nullptr;
  bool testingModeValue_ = false;
  QHash<qint16, bool> checked_;
  bool detailsShown_ = false;
};

}  // namespace qx::engine

#pragma once
// The view-browser tree control "QXViewBrowser.uctViewBrowser" (contract in ViewBrowser.h): a
// tree view on the views tree of TreeBrowserModel (the view folders with their views, and every
// browser collection, read lazily; a definition expands to the items its relational properties
// name). Selecting a row raises FocusChange (ClearNotice1 on a row that is no item); a double click
// or Enter raises OpenObject; Ctrl+C raises CopyObject; hovering over an item raises
// LinkHoverForItem; focus raises ActivatePane. Items read into the tree are announced with
// ShowNode while ShowNodeEvents is on.
//
// The context menu offers the commands below (browser command codes), each shown and enabled as
// the host answers MenuVisible and MenuEnabled; item commands work on the selected items.
//   0  Open                        OpenObject
//   5  Edit                        EditObject
//   22 Referenced By               ShowReferencedBy
//   28 Export XML                  Exportxml
//   36 Verify                      VerifyItems
//   37 Assert Relations            AssertRelations
//   4  Copy                        CopyObject
//   38 Run Macro                   RunMacro
//   63 Export CSV                  ExportCSV
//   53 Export or Publish...        PublishAssets
//   55 Export BPMN...              PublishAssets2
//   65 Matrix Viewer               MatrixViewer
//   66 Generate Property Set...    GenerateUserProp
//   68 Publish Package...          PackageAssets, mode 1 (definitions only)
//   69 Import Package...           PackageAssets, mode 2 (definitions only)
//   52 Link to Asset...            CreateAMLinks
//   51 Link to Change Request...   CreateCMLinks
//   56 Link to Requirement...      CreateRMLinks
//   59 Link to Recent  >           a submenu of the links GetRecentLinks lists; an entry raises
//                                  LinkFromRecent(selection, its index); absent with none
//   57 Show Incoming Links         ShowIncomingLinks(class, type, ddId)
//   58 Remove Links                RemoveLinks(class, type, ddId)
//   54 Import...                   ImportAssets
//   64 Import BPMN...              ImportAssets2
//   14 New View                    CreateDefinition1047 under the selected folder
//   15 New View Folder             CreateDefinition1048
//   11 Refresh                     reads the tree again, keeping what was open and selected
//   31 Configure Tabs...           ConfigureTabs
//   7  Read Only                   switches the read-only mode: ReadOnlyModeChanged
//   19 Node Events                 switches ShowNodeEvents
// On an item the menu also raises InsertMenuItem; a name the host gives back adds an entry that
// raises UserMenuItem with the menu id.
//
// Never raised: EngineObjectAction, CreateInstanceOfObject and LinkHoverForIdentifier (the tree
// shows no engine objects or identifiers of their kind), ObjectDeleted and ClearNotice2 (the
// control deletes nothing), LodestarIntegration.
#include "platform/com/Object.h"
#include "platform/engine/controls/TreeBrowserModel.h"
#include "platform/engine/controls/ViewBrowser.h"
#include "platform/ui/ControlExtender.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class QMenu;
class QModelIndex;
class QTreeView;

namespace qx::engine {

// The list GetRecentLinks fills: Add(title, domain, bitmapFile) per recent link.
class ViewBrowserRecentLinks : public qx::com::Object {
  Q_OBJECT

 public:
  Q_INVOKABLE void Add(const QString& title, const QString& domain, const QString& bitmapFile);
  const QStringList& titles() const { return m_titles; }

 private:
  QStringList m_titles;
};

class QXViewBrowser : public qx::com::Object, public qx::ui::HostedControl, public ViewBrowser {
  Q_OBJECT
  Q_PROPERTY(bool ShowNodeEvents READ showNodeEvents WRITE setShowNodeEvents)
  Q_PROPERTY(bool ReadOnlyMode READ readOnlyMode WRITE setReadOnlyMode)

 public:
  QXViewBrowser();
  ~QXViewBrowser() override;

  QWidget* controlWidget() override;
  void setEvents(ViewBrowserEvents* events) override { m_events = events; }

  Q_INVOKABLE void InitBrowser() override;
  Q_INVOKABLE void TerminateBrowser() override;
  Q_INVOKABLE void SetFocusToTree() override;
  Q_INVOKABLE void RefreshBrowser() override;
  Q_INVOKABLE void AutoRefreshBrowser() override;
  Q_INVOKABLE void CloseUnlockEncy() override;
  Q_INVOKABLE void FireFocusChange() override;
  Q_INVOKABLE void NewRequested(qint32& request) override;
  void AddNewDefinition1047(const qx::com::ObjectRef& definition, qint32& parentId) override;
  void AddNewDefinition1048(const qx::com::ObjectRef& definition, qint32& parentId) override;
  Q_INVOKABLE void SelectNewObject(qint32& id) override;
  bool showNodeEvents() const override { return m_showNodeEvents; }
  void setShowNodeEvents(bool on) { m_showNodeEvents = on; }
  bool readOnlyMode() const { return m_readOnly; }
  void setReadOnlyMode(bool readOnly) override { m_readOnly = readOnly; }

  // What the user sees and does (tests drive these).
  TreeBrowserModel* model() const { return m_model; }
  QTreeView* view() const { return m_view; }
  bool isInitialised() const { return m_model && m_model->isLoaded(); }
  // Selects the row (raises FocusChange as a click does).
  void select(const QModelIndex& index);
  // Opens the selected item, as a double click does.
  void openSelected();
  // The context menu for the selection as the host's answers make it (owned by the caller).
  QMenu* buildContextMenu();
  // Runs a menu command on the selection.
  void runCommand(qint16 command);
  // The selected items as the item collection events hand over.
  qx::com::ObjectRef selectedItems() const override;

 private:
  const TreeBrowserModel::Node* currentNode() const;
  void addNewDefinition(const qx::com::ObjectRef& definition, qint32 parentId);
  QString rowKey(const QModelIndex& at) const;
  // Whether the open encyclopedia still holds the item.
  static bool itemStored(qint32 ddId);
  void collectExpanded(const QModelIndex& parent, QSet<QString>& keys) const;
  void restoreExpanded(const QModelIndex& parent, const QSet<QString>& keys);
  bool eventFilter(QObject* watched, QEvent* event) override;

  ViewBrowserEvents* m_events = nullptr;
  bool m_showNodeEvents = false;
  bool m_readOnly = false;
  QPointer<QWidget> m_widget;
  QTreeView* m_view = nullptr;
  TreeBrowserModel* m_model = nullptr;
};

}  // namespace qx::engine

#pragma once
// Fakes for the browser windows' tests: one browser control that plays both the main browser
// pane (qxmodeler.qxmainbrowse) and the tree-browser control (treenav.QXTreeBrowser), with
// scripted menu answers and a journal of the calls it gets; and browser calls that record the
// main module's operations instead of running them.
#include "main/browser/BrowserCalls.h"
#include "main/browser/MainBrowsePane.h"
#include "main/infrastructure/PaneInterfaces.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace qx::main::test {

// The journal shared by the fakes below.
QStringList& browserJournal();

class FakeBrowserControl : public QWidget, public MainBrowsePane, public BrowserControl, public ClassicBrowseControl {
  Q_OBJECT
  Q_PROPERTY(bool NoAutoLoad MEMBER noAutoLoad)
  Q_PROPERTY(bool TestingMode MEMBER testingMode)
  Q_PROPERTY(qint32 QXClass MEMBER qxClass)

 public:
  explicit FakeBrowserControl(QWidget* parent = nullptr);
  ~FakeBrowserControl() override;
  static FakeBrowserControl* last();  // the one made last, while it exists

  bool noAutoLoad = false;
  bool testingMode = false;
  qint32 qxClass = 0;
  QSet<qint32> visible;     // codes the menu questions answer visible (and enabled)
  QSet<qint32> checked;
  bool failTestingMode = false;

  // The main browser pane's members.
  void setNoAutoLoad(bool on) override { noAutoLoad = on; }
  void setQXClass(qint32 tab) override { qxClass = tab; }
  Q_INVOKABLE void Init() override;
  Q_INVOKABLE void Terminate() override;
  Q_INVOKABLE bool MenuVisible(qint32 command) override { return visible.contains(command); }
  Q_INVOKABLE bool MenuEnabled(qint32 command) override { return visible.contains(command); }
  Q_INVOKABLE bool MenuChecked(qint32 command) override { return checked.contains(command); }
  Q_INVOKABLE QString MenuText(qint32 command) override { return QStringLiteral("Item %1").arg(command); }
  Q_INVOKABLE void MenuActivated(qint32 command);
  void MenuActivated(qint16 command) override { MenuActivated(qint32(command)); }
  Q_INVOKABLE void RefreshAllTabs() override;
  void LoadCurrentTab() override;
  Q_INVOKABLE void NewRequested(qint32& request) override;
  Q_INVOKABLE void AdjustForDeletedObject(qint32& key) override;
  void AdjustForRekeyedObject(qint32& oldKey, qint32& newKey) override;
  void AdjustForNewObject(qint32& key) override;
  void OpenCloseNode(qint32& controlBlock, qint32& lineage, qint32& openNode) override;
  void BrowserCloseUnlockEncy() override;
  Q_INVOKABLE void SetFocusToBrowserTree() override {}
  Q_INVOKABLE void Force_FocusChangeEvent() override {}
  // The tab questions are not scripted: they raise 438, as members the fake lacks.
  bool TabHasBrowser() const override;
  bool TabHasDiagrams() const override;

  // The tree-browser control's members.
  Q_INVOKABLE void LoadTree(qint16 collection);
  Q_INVOKABLE void ReleaseTree();
  Q_INVOKABLE bool IsMenuVisible(qint16 command) { return visible.contains(command); }
  Q_INVOKABLE bool IsMenuEnabled(qint16 command) { return visible.contains(command); }
  Q_INVOKABLE bool IsMenuChecked(qint16 command) { return checked.contains(command); }
  Q_INVOKABLE QString GetMenuText(qint16 command) { return QStringLiteral("Item %1").arg(command); }
  Q_INVOKABLE void RunCommand(qint16 command);
  Q_INVOKABLE void ObjectDeleted(qint32 key);
  Q_INVOKABLE void ObjectAdded(qint32 key);
  Q_INVOKABLE void CloseUnlockEncy();
  Q_INVOKABLE void RaiseFocusChange();

  // Both.
  Q_INVOKABLE void CheckMenu(qint32 command, bool state);
  void CheckMenu(qint16& command, bool& state) override { CheckMenu(qint32(command), state); }
  Q_INVOKABLE void ExpandAll() override;

 signals:
  void OpenMenu();
  void OpenObject(qint32 a, qint32 b, qint32 id, bool& opened, bool readOnly);
  void CopyObject(qint32 a, qint32 b, qint32 c, bool& cancel);
  void DeleteObject(qint32 a, qint32 b, qint32 c, const QString& name, bool& cancel);
  void GeneralNotice(const QString& text);
  void NewObject(qint32 a, qint32 b, const QString& name);
  void FocusChange(qint32 major, qint32 minor, qint32 id);
  void Details(bool show, bool other);
  void QXClassChanged();
  void PublishAssets(const QVariant& items, bool& flag);
  void Exportxml(const QVariant& items, bool& flag, bool option);
  void GenerateUserProp(const QVariant& items, bool& flag);
  void ImportAssets();
  void MatrixViewer(const QVariant& items, bool& flag);
  void ConfigureTabs();
  // The tree-browser control's own names for its context-menu request and focus change.
  void ContextMenuRequest();
  void NodeFocusChange(qint32 major, qint32 minor, qint32 id);

 private:
  void record(const QString& call);
};

// Registers the fake under both ProgIDs (and gives the program's own controls back again). A
// fake rather than the program's pane and tree: these cases check which members the panes call,
// in which order and with which arguments, which the fake journals, with menu answers scripted
// per case, and answer members the real control never fails (TabHasBrowser raising 438); the
// program's own browsers, with their own tree, are walked by the road tests
// (main/tests/test_program_explorers.cpp, test_program_classic_explorer_menu.cpp,
// test_views_explorer_road.cpp).
void registerFakeBrowserControls();
void unregisterFakeBrowserControls();

// Browser calls that write each call into the journal ("OpenItemFromBrowser 1 0 55 1 0 2").
// Item opens answer `opened`; the collections are those of `collections` (long name, short
// name by id; others do not exist; ids in `withDiagrams` hold diagrams). onProcess runs inside
// ProcessPendingSelection; buildingStays leaves the popup's building flag set.
class RecordingBrowserCalls : public BrowserCalls {
 public:
  bool opened = true;
  bool minimised = false;
  bool buildingStays = false;
  QHash<qint32, QPair<QString, QString>> collections;
  QSet<qint32> withDiagrams;
  std::function<void()> onProcess;
  QList<qint32> popupsShown;

  bool OpenItemFromBrowser(qint32 kind, qint32 unused, qint32 id, bool remind, bool edit, qint32 option) override;
  bool DeleteEntity(qint32 itemClass, qint32 type, qint32 id, const QString& name, qint32& flags) override;
  void BrowserEngineAction1(qint32 itemClass, qint32 type, qint32 id) override;
  void OpenDiagramTimed(qint32 kind, qint32 type, const QString& name) override;
  void SetPendingSelection(qint32 major, qint32 minor, qint32 id) override;
  void ProcessPendingSelection() override;
  void SetPendingRefBy(qint32 id) override;
  void OpenPropertiesPane() override;
  void SelectPropertiesPane() override;
  void OpenClassicExplorer(bool force) override;
  void CloseClassicExplorer() override;
  void UpdateBrowserForms(qint32 selector, bool value) override;
  bool MainWindowMinimised() override { return minimised; }
  bool SetBrowserMenuState(QObject* pane, bool& buildingMenu, BrowserPopupMenu& menu) override;
  void PublishToKestor(const QVariant& items, bool& flag) override;
  void ExportSelectionToXml(const QVariant& items, bool& flag, bool option) override;
  void ImportPropertySet(const QVariant& items, bool& flag) override;
  void ImportFromKestor() override;
  void CollectBrowserItems(const QVariant& items, bool& flag) override;
  void ShowBrowserTabConfig() override;
  void FinishTabConfigChange() override;
  qint32 Slct5GetCollectionData(qint32 collection, QString& longName, QString& shortName) override;
  qint32 Slct5CollectionHasDiagrams(qint32 collection) override;
};

}  // namespace qx::main::test

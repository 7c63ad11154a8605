#pragma once
// What the browser panes (FBrowse, QXBrowser, FGeneric) need of the main module and of the
// neighbours that stand on floors above this area or are not built yet: the item operations
// (BrowserActions.h), the selection refresh (PendingSelection.h), the special panes
// (ExplorerPanes.h), the views explorers' read-only switch (BrowserWindows.h), the main window's
// state, the browser popup's item states, the XML, asset and collection operations, the browser
// tab dialog, and the engine library's browser-tab collections.
//
// The process entry installs the program's implementation (main/startup/ProgramBrowserCalls.h);
// tests install recording ones. Until one is installed: the main module's routines raise 91 (no
// main module), the main window counts as not minimised, SetBrowserMenuState prepares the popup
// with the command handlers' routine (main/commands/BrowserCommands.h), the matrix viewer opens
// the selected matrices (OpenSelectedMatrices), the property-set import and the explorers' reopen
// only write a log line (their modules are not part of the program yet), the tab
// dialog FBrowserTabConfig is shown, and the collection calls go to the engine library qxdesign.
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <memory>

class QObject;

namespace qx::main {

class BrowserPopupMenu;

class BrowserCalls {
 public:
  virtual ~BrowserCalls() = default;

  // ---- item operations (BrowserActions.h)
  virtual bool OpenItemFromBrowser(qint32 kind, qint32 unused, qint32 id, bool remind, bool edit, qint32 option);
  virtual bool DeleteEntity(qint32 itemClass, qint32 type, qint32 id, const QString& name, qint32& flags);
  virtual void BrowserEngineAction1(qint32 itemClass, qint32 type, qint32 id);
  virtual void OpenDiagramTimed(qint32 kind, qint32 type, const QString& name);
  // After a definition was opened for editing: the reminder of the current work reference.
  virtual void WorkReferenceReminder();

  // ---- selection refresh (PendingSelection.h)
  virtual void SetPendingSelection(qint32 major, qint32 minor, qint32 id);
  virtual void ProcessPendingSelection();
  virtual void SetPendingRefBy(qint32 id);

  // ---- special panes (ExplorerPanes.h), views explorers (BrowserWindows.h), main window
  virtual void OpenPropertiesPane();
  virtual void SelectPropertiesPane();
  virtual void OpenClassicExplorer(bool force);
  virtual void CloseClassicExplorer();
  virtual void UpdateBrowserForms(qint32 selector, bool value);
  virtual bool MainWindowMinimised();

  // ---- browser popup: sets the items' visibility, enabled state, captions and check marks from
  // the pane's MenuVisible, MenuEnabled, MenuText and MenuChecked (SetBrowserMenuState of
  // BrowserCommands.h); buildingMenu is set while it runs. False when no item is to be shown.
  virtual bool SetBrowserMenuState(QObject* pane, bool& buildingMenu, BrowserPopupMenu& menu);

  // ---- XML, asset and collection operations on the tree's selected items
  virtual void PublishToKestor(const QVariant& items, bool& flag);
  virtual void ExportSelectionToXml(const QVariant& items, bool& flag, bool option);
  virtual void ImportPropertySet(const QVariant& items, bool& flag);
  virtual void ImportFromKestor();
  virtual void CollectBrowserItems(const QVariant& items, bool& flag);
  // The selection the operations above take: the items as the browsers hand them over (an
  // object reference, or the classic explorer's tree's selection object itself); null when none.
  static qx::com::ObjectRef SelectionOf(const QVariant& items);
  // The browser tab dialog: shown modally with its own-file flag cleared; after the tabs were
  // saved and the explorer re-made, the save of a file the user chose himself.
  virtual void ShowBrowserTabConfig();
  virtual void FinishTabConfigChange();
  // After a save of the browser tabs: the open views explorers close and reopen as the saved
  // special-pane state says. Without the program's implementation only a log line is written.
  virtual void ReopenViewsExplorers();

  // ---- engine library: the browser-tab collections. The first answers non-zero when the
  // collection exists and gives its long and short names.
  virtual qint32 Slct5GetCollectionData(qint32 collection, QString& longName, QString& shortName);
  virtual qint32 Slct5CollectionHasDiagrams(qint32 collection);
  // ---- the referenced-by panes (PendingSelection.h): clear the type-14 pane with the notice
  // texts 588 and 589 and the deleted-item text 590
  virtual void ClearPanesNotice1();
  virtual void ClearPanesNotice2();
  virtual void ClearPanesForDeletedObject();
};

// The installed implementation, or the stand-in described above.
BrowserCalls& browserCalls();
// Installs an implementation (null: none); returns the one installed before.
std::shared_ptr<BrowserCalls> setBrowserCalls(std::shared_ptr<BrowserCalls> calls);

}  // namespace qx::main

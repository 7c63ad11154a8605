#pragma once
// The classic explorer: the window (docked in a pane of the main window) that hosts the main
// browser pane ctlBrowse (the user control "qxmodeler.qxmainbrowse"). It sets the pane up, keeps
// it over its client area, turns the pane's events into the main module's item operations and
// the selection refresh, and shows the pane's context menu of browser commands. The program
// reaches it through gClassicExplorerForm (while loaded gClassicExplorerLoaded is set), as the
// ClassicExplorerPane it is; QXUI passes it the object changes as the BrowserTreeUpdates it is.
#include "main/browser/BrowserPopupMenu.h"
#include "main/infrastructure/PaneInterfaces.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace qx::main {

class MainBrowsePane;

inline constexpr const char* kMainBrowseProgId = "qxmodeler.qxmainbrowse";

class FBrowse : public QWidget, public ClassicExplorerPane, public BrowserTreeUpdates {
  Q_OBJECT
  Q_PROPERTY(QObject* ctlBrowse READ ctlBrowse)

 public:
  explicit FBrowse(QWidget* parent = nullptr);
  ~FBrowse() override;

  QObject* ctlBrowse() const override { return m_ctlBrowse.data(); }
  BrowserPopupMenu& mnuPopup() { return m_popup; }

  // The load steps: run by the constructor.
  void Form_Load();
  // The unload steps: run once, when the window closes or is destroyed.
  void Form_Unload();
  // Lays ctlBrowse over the client area (Resize).
  void Form_Resize();

  Q_INVOKABLE void FBrowse_ConfigureForLocalisation();
  Q_INVOKABLE void ShowQXClassTab(qint32& tab);
  Q_INVOKABLE void NewRequested(qint32& request) override;
  Q_INVOKABLE void AdjustForDeletedObject(qint32& key) override;
  Q_INVOKABLE void AdjustForRekeyedObject(qint32& oldKey, qint32& newKey) override;
  Q_INVOKABLE void AdjustForNewObject(qint32& key) override;
  Q_INVOKABLE void OpenCloseNode(qint32& controlBlock, qint32& lineage, qint32& openNode) override;
  Q_INVOKABLE void RefreshDetail() override;
  // The same, under the name QXUI.RefreshDetails calls.
  Q_INVOKABLE void RefreshDetails() { RefreshDetail(); }
  Q_INVOKABLE void RefreshReferencedByBrowser();
  Q_INVOKABLE void RefreshAllTabs() override;
  // The refresh tool: the current tab's tree is loaded when it is not yet, then every tab refreshes.
  void RefreshFromTool();
  Q_INVOKABLE void ExpandAll();
  Q_INVOKABLE void BrowserCloseUnlockEncy() override;

  // The events of ctlBrowse.
  Q_INVOKABLE void ctlBrowse_OpenMenu();
  Q_INVOKABLE void ctlBrowse_OpenObject(qint32 a, qint32 b, qint32 id, bool& opened, bool readOnly);
  Q_INVOKABLE void ctlBrowse_CopyObject(qint32 a, qint32 b, qint32 c, bool& cancel);
  Q_INVOKABLE void ctlBrowse_DeleteObject(qint32 a, qint32 b, qint32 c, const QString& name, bool& cancel);
  Q_INVOKABLE void ctlBrowse_GeneralNotice(const QString& text);
  Q_INVOKABLE void ctlBrowse_NewObject(qint32 a, qint32 b, const QString& name);
  Q_INVOKABLE void ctlBrowse_FocusChange(qint32 major, qint32 minor, qint32 id);
  Q_INVOKABLE void ctlBrowse_Details(bool show, bool other);
  Q_INVOKABLE void ctlBrowse_QXClassChanged();
  Q_INVOKABLE void ctlBrowse_ShowNode(qint16 TabIndex, const QString& TabName, qint32 ddId, qint32 Major, qint32 Minor,
                                      const QString& Name, const QString& Memo, qint32 LockFlags, qint32& RetCode);
  Q_INVOKABLE void ctlBrowse_PublishAssets(const QVariant& items, bool& flag);
  Q_INVOKABLE void ctlBrowse_Exportxml(const QVariant& items, bool& flag, bool option);
  Q_INVOKABLE void ctlBrowse_GenerateUserProp(const QVariant& items, bool& flag);
  Q_INVOKABLE void ctlBrowse_ImportAssets();
  Q_INVOKABLE void ctlBrowse_MatrixViewer(const QVariant& items, bool& flag);
  Q_INVOKABLE void ctlBrowse_ConfigureTabs();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // ctlBrowse as the pane it is; raises 91 when there is none.
  MainBrowsePane& pane() const;
  void executeBrowserCommand();

  QPointer<QWidget> m_ctlBrowse;
  BrowserPopupMenu m_popup;
  bool m_blnRefreshingDetail = false;
  bool m_blnBuildingMenu = false;
  bool m_blnNoAutoLoad = false;
  qint32 m_lngSelMajor = 0;
  qint32 m_lngSelMinor = 0;
  qint32 m_lngSelId = 0;
  qint32 m_lngRefById = 0;
  bool m_blnUnloading = false;
  qint32 m_intPendingCommand = -1;
  bool m_detailAgain = false;
  bool m_refByAgain = false;
  bool m_unloaded = false;
};

}  // namespace qx::main

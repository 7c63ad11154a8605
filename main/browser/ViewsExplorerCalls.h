#pragma once
// What the views explorer (FViewBrowser) needs beyond BrowserCalls: the main module's
// view-browser item operations and pane selection, the selection commands, the asset packages,
// the lifecycle-link operations, the engine's command states, the automation events of the
// Application object and the definition dialog of QXUI.
//
// The process entry installs the program's implementation (main/startup); tests install
// recording ones. Until one is installed: the main module's routines raise 91, the operations
// whose modules are not part of the program yet write a log line and leave the result as it
// was, no lifecycle-link provider is present and no recent link is kept; the command states,
// the automation events, the definition dialog (QXUI's QXCreateEditDefinition)
// and the audit id are asked of the program's own objects.
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <memory>

class QWidget;

namespace qx::main {

class ViewsExplorerCalls {
 public:
  virtual ~ViewsExplorerCalls() = default;

  // ---- main module (BrowserActions.h, ExplorerPanes.h, LodestarIntegration.h)
  virtual qint32 OpenDiagramFromViewBrowser(qint32 kind, qint32 type, const QString& name, bool remind);
  virtual bool OpenItemFromViewBrowser(qint32 kind, qint32 unused, qint32 id);
  virtual void BrowserEngineAction2(qint32 itemClass, qint32 type, qint32 id);
  virtual void BrowserEngineAction3(qint32 itemClass, qint32 type, const QString& name, qint32 originId);
  virtual void ActivateViewsExplorerPane(QWidget* form);
  virtual void OpenReferencedByPane();
  virtual void ShowLodestarIntegration(bool showDialog, qint32 itemId, bool import);
  // The form of the main window's active pane (QXDockSystem::GetActiveForm), null for none.
  virtual QWidget* ActivePaneForm();

  // ---- selection commands on the selection collection
  virtual void VerifySelectedItems(const QVariant& selection, qint16 option, bool& result);
  virtual void AssertRelsForSelectedItems(const QVariant& selection, bool& result);
  virtual void RunExplorerMacro(const QVariant& selection, bool& result);
  virtual void ExportCSVForSelectedItems(const QVariant& selection, bool& result);

  // ---- asset exchange with a definition's package (definition may be Nothing)
  virtual void PublishToKestor(const QVariant& selection, bool& result, const QVariant& definition, bool second);
  virtual void ImportFromKestor(const QVariant& definition, bool second);

  // ---- lifecycle links
  virtual bool IsOSLCCMProviderPresent();
  virtual bool IsOSLCAMProviderPresent();
  virtual bool IsOSLCRMProviderPresent();
  virtual bool IsAnyOSLCProviderConfigured();
  virtual qint32 RecentOSLCLinkCount();
  virtual void GetRecentOSLCLinkItem(qint32 index, QString& title, QString& domain, QString& bitmapFile);
  virtual void CreateExplorerOSLCLinkFromRecent(const QVariant& item, qint32 index);
  virtual void CreateExplorerAMLinks(const QVariant& items);
  virtual void CreateExplorerCMLinks(const QVariant& items);
  virtual void CreateExplorerRMLinks(const QVariant& items);
  virtual void ShowExplorerIncomingOSLCLinks(qint32 first, qint32 second, qint32 third);
  virtual void ShowHoverWindow();
  virtual void ShowOSLCLinkHoverForExplorerItem(qint32 first, qint32 second, qint32 third);
  virtual void ShowOSLCLinkHoverForIdentifier(qint32 first, qint32 second, qint32 third);
  virtual void RemoveExplorerOSLCLinks(qint32 third);

  // ---- the engine and the automation objects
  // The engine's state flags of a command id (GetCommandState; 0x20 shown, 0x40 enabled).
  virtual qint32 CommandStateFlags(qint32 id);
  // The item "Provider=" of the ConnectString of gApplication's Encyclopedia.
  virtual QString EncyclopediaProvider();
  // The current audit id of the IMF engine ("" when it cannot say).
  virtual QString CurrentAuditId();
  // QXUI's definition dialog: the new definition's ddId, 0 for none.
  virtual qint32 QXCreateEditDefinition(qint32 type, const QString& name);
  // The Application's automation events (only called while gApplication exists).
  virtual void RaiseShowNode(qint32 ddId, qint32 itemClass, qint32 type, const QString& name, const QString& memo,
                             qint32 lockFlags, qint32& retCode);
  virtual void RaiseInsertBrowserMenuItem(const QVariant& ids, qint32& menuId, QString& menuName, qint32& flags);
  virtual void RaiseUserBrowserMenuItem(const QVariant& ids, qint32 menuId);
};

// The installed implementation, or the stand-in described above.
ViewsExplorerCalls& viewsExplorerCalls();
// Installs an implementation (null: none); returns the one installed before.
std::shared_ptr<ViewsExplorerCalls> setViewsExplorerCalls(std::shared_ptr<ViewsExplorerCalls> calls);

}  // namespace qx::main

#pragma once
// The main module's part of the views explorer's seam (ViewsExplorerCalls.h): the view-browser
// item operations, the pane selection, the referenced-by pane, the planning-tool exchange and
// the selection commands (SelectionCommands.h), the lifecycle-link providers, recent links,
// link commands and hovers. The asset packages keep the seam's own answers until their module
// takes them over.
//
//   setViewsExplorerCalls(std::make_shared<ProgramViewsExplorerCalls>());
#include "main/browser/ViewsExplorerCalls.h"

namespace qx::main {

class ProgramViewsExplorerCalls : public ViewsExplorerCalls {
 public:
  qint32 OpenDiagramFromViewBrowser(qint32 kind, qint32 type, const QString& name, bool remind) override;
  bool OpenItemFromViewBrowser(qint32 kind, qint32 unused, qint32 id) override;
  void BrowserEngineAction2(qint32 itemClass, qint32 type, qint32 id) override;
  void BrowserEngineAction3(qint32 itemClass, qint32 type, const QString& name, qint32 originId) override;
  void ActivateViewsExplorerPane(QWidget* form) override;
  void OpenReferencedByPane() override;
  void ShowLodestarIntegration(bool showDialog, qint32 itemId, bool import) override;
  void VerifySelectedItems(const QVariant& selection, qint16 option, bool& result) override;
  void AssertRelsForSelectedItems(const QVariant& selection, bool& result) override;
  void RunExplorerMacro(const QVariant& selection, bool& result) override;
  void ExportCSVForSelectedItems(const QVariant& selection, bool& result) override;
  // Lifecycle links (OSLCUpdate.h): the providers present and the recent links.
  bool IsOSLCCMProviderPresent() override;
  bool IsOSLCAMProviderPresent() override;
  bool IsOSLCRMProviderPresent() override;
  bool IsAnyOSLCProviderConfigured() override;
  qint32 RecentOSLCLinkCount() override;
  void GetRecentOSLCLinkItem(qint32 index, QString& title, QString& domain, QString& bitmapFile) override;
  // The explorer's link commands and hovers.
  void CreateExplorerOSLCLinkFromRecent(const QVariant& item, qint32 index) override;
  void CreateExplorerAMLinks(const QVariant& items) override;
  void CreateExplorerCMLinks(const QVariant& items) override;
  void CreateExplorerRMLinks(const QVariant& items) override;
  void ShowExplorerIncomingOSLCLinks(qint32 first, qint32 second, qint32 third) override;
  void ShowOSLCLinkHoverForExplorerItem(qint32 first, qint32 second, qint32 third) override;
  void ShowOSLCLinkHoverForIdentifier(qint32 first, qint32 second, qint32 third) override;
  void RemoveExplorerOSLCLinks(qint32 third) override;
};

}  // namespace qx::main

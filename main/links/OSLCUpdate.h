#pragma once
// OSLCUpdate: the shell's facade over the lifecycle-link consumer QXOSLCConsumer.ConsumerExport
// (created by ProgID, called by member name). It owns the one consumer of the program, hands it
// the recent-links file when a workspace or encyclopedia opens and closes, keeps the engine's
// provider flags and the Recent External Links menu in step with it, fills the
// change-management band's work-reference list and hands the chosen change request to the
// services engine.
//
// No operation lets an error reach its caller: an error ends the operation where it happens,
// and its description is shown in a plain message box (not the shell's message routine, so
// nothing is logged) unless the program runs quietly. Without a consumer the operations skip
// its calls: presence checks answer false, counts 0.
#include "platform/com/Object.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

namespace qx::main::oslc {

// ---- the consumer and its session
// Rebuilds the images folder (install folder + "images\") and creates the consumer when there
// is none; a consumer that cannot be made is reported ("Failed to create QXOSLCConsumer
// object: ...") and the answer stays null.
qx::com::Ptr<qx::com::Object> EnsureOSLCConsumer();
// The consumer as it is now (null before the first EnsureOSLCConsumer or after a failure).
qx::com::Ptr<qx::com::Object> OSLCConsumer();
// A workspace or encyclopedia opened: a fresh consumer (the old one released first) reads its
// provider configuration and the recent links; the change-management band follows the CM
// provider; the recent links menu is rebuilt and the caption refreshed.
void LoadOSLCSession();
// Before a workspace switch and when the encyclopedia closes: the recent links are written,
// the recent links menu emptied and the consumer's session cleared.
void SaveOSLCSession();
// Writes the recent links of the consumer there is (none made for it), leaving the session as
// it is: the close of the main window keeps them before its windows are torn down.
void SaveRecentOSLCLinks();
// Folder 267 + string 56462 + string 56163.
QString GetRecentOSLCLinksFile();

// ---- providers
// The consumer's configuration form, then the flags again.
void ConfigureOSLCProviders();
// The six engine flags from the consumer's answers (all 0 without one); the change-management
// band follows the CM answer before its flag is set.
void RefreshOSLCProviderFlags();
bool IsOSLCAMProviderPresent();
bool IsOSLCCMProviderPresent();
bool IsOSLCRMProviderPresent();
bool IsAnyOSLCProviderConfigured();

// ---- recent links
qint32 RecentOSLCLinkCount();
// True when the entry exists; bitmap is the domain's picture file, "" when there is none or
// the file is missing.
bool GetRecentOSLCLinkItem(qint32 index, QString& title, QString& domain, QString& bitmap);
// The picture file of a domain ("AM", "CM", "RM", compared exactly) in the images folder of
// the last EnsureOSLCConsumer; "" for any other domain.
QString GetOSLCLinkBitmapFile(const QString& domain);
// Empties the engine's Recent External Links menu and adds one entry per recent link; the
// mirrored tools of band id_RecentExternalLinks get their domain's picture.
void BuildRecentOSLCLinksMenu();
// Clear Recent Links: the consumer forgets its recent links and the menu is emptied.
void ClearRecentOSLCLinks();
// The browser panes and the views explorer shown again (Application.BrowserRefresh).
void RefreshBrowserForOSLC();

// ---- change requests and global configuration
// The consumer's change-management step; on True the work-reference list QXIDM_10053 is
// refilled (newest on top, an empty entry last) and its top entry becomes active.
void ConfigureOSLCChangeManagement();
// The three texts of a change request: plain-text references give the text itself and two
// empty texts; otherwise the consumer fills them (left as passed without a consumer).
void GetOSLCChangeRequestInfo(const QString& changeRequest, QString& text1, QString& text2, QString& text3);
// Hands a change request (empty: none) to the services engine as the active one, then the
// read-only tool states, the pending tool updates and the caption.
void SetActiveChangeRequest(const QString& changeRequest);
// The consumer's choice of the global-configuration context; on True the caption again.
void SelectOSLCGlobalConfiguration();

// ---- links on the active diagram, its selected symbols and views-explorer items
// The diagram and symbol commands act on the active diagram window (either window form) and
// do nothing without a consumer, a window or a selection. The consumer does the link work;
// these refresh the engine's link marks, the panes and the recent links menu, and list the
// items that failed in an output window.
void CreateDiagramAMLink();
void CreateDiagramCMLink();
void CreateDiagramRMLink();
void CreateSymbolAMLinks();
void CreateSymbolCMLinks();
void CreateSymbolRMLinks();
void ShowDiagramIncomingOSLCLinks();
// One symbol's incoming links by ShowSymbolIncomingLinks; several symbols' together by
// ShowIncomingLinksOfSymbols, so that the user gets one answer.
void ShowSymbolIncomingOSLCLinks();
void RemoveDiagramOSLCLinks();
void RemoveSymbolOSLCLinks();
// An entry of the recent links list: diagramContext 0 links the selected symbols, any other
// value the diagram.
void CreateOSLCLinkFromRecentItem(qint32 diagramContext, qint32 index);
// The engine's marks of the selected symbols, the panes and the recent links menu again.
void RefreshAfterOSLCLink();
// `items`: the views explorer's selection (Count, Item from 1), each item giving its class
// and its definition id.
void CreateExplorerAMLinks(const QVariant& items);
void CreateExplorerCMLinks(const QVariant& items);
void CreateExplorerRMLinks(const QVariant& items);
void CreateExplorerOSLCLinkFromRecent(const QVariant& items, qint32 index);
void ShowExplorerIncomingOSLCLinks(qint32 first, qint32 second, qint32 third);
void RemoveExplorerOSLCLinks(qint32 identifier);

// ---- hovers (only while gOSLCHoverEnabled) and the failure report
void ShowOSLCLinkHover(qint32 diagram, qint32 symbol, qint32 x, qint32 y);
void ShowOSLCLinkHoverForIdentifier(qint32 identifier, qint32 x, qint32 y);
void ShowOSLCLinkHoverForExplorerItem(qint32 identifier, qint32 x, qint32 y);
void ShowOSLCLinkForHistoryCR(const QString& text1, const QString& text2, const QString& text3, qint32 x, qint32 y);
// Adds "<symbol name> :- <error>" to the list; nothing when the error text is empty.
void AddOSLCLinkFailure(qint32 diagram, qint32 symbol, QStringList& failures, const QString& error);
// A new output window (caption string 806) listing the failures under the line of string 807
// with the link name; nothing for an empty list.
void ReportOSLCLinkFailures(const QString& linkName, const QStringList& failures);

}  // namespace qx::main::oslc

/*
 * Connects the views explorer's requests to the program: opening diagrams and items, running
 * commands on a selection, and working with lifecycle links. The methods keep no state and make no
 * checks, so arguments, results and errors pass straight through. Selection commands report
 * through a bool reference and not through a return value. Where a free function has the same name
 * as the method, the namespace prefix is needed to keep the method from calling itself.
 */
#include "main/startup/ProgramViewsExplorerCalls.h"

#include "main/links/OSLCUpdate.h"
#include "main/shell/LodestarIntegration.h"
#include "main/shell/ExplorerPanes.h"
#include "main/startup/BrowserActions.h"
#include "main/startup/SelectionCommands.h"

namespace qx::main {

qint32 ProgramViewsExplorerCalls::OpenDiagramFromViewBrowser(qint32 kind, qint32 type, const QString& name,
                                                             bool remind) {
  return qx::main::OpenDiagramFromViewBrowser(kind, type, name, remind);
}

// The middle argument is passed on in spite of its name, so the positions of kind and id must stay
// as they are.
bool ProgramViewsExplorerCalls::OpenItemFromViewBrowser(qint32 kind, qint32 unused, qint32 id) {
  return qx::main::OpenItemFromViewBrowser(kind, unused, id);
}

void ProgramViewsExplorerCalls::BrowserEngineAction2(qint32 itemClass, qint32 type, qint32 id) {
  qx::main::BrowserEngineAction2(itemClass, type, id);
}

// Unlike BrowserEngineAction2, which is given an id, this action gets the item by name together
// with an originId.
void ProgramViewsExplorerCalls::BrowserEngineAction3(qint32 itemClass, qint32 type, const QString& name,
                                                     qint32 originId) {
  qx::main::BrowserEngineAction3(itemClass, type, name, originId);
}

// No prefix is needed here, because the function called has a name that no method of this class
// bears.
void ProgramViewsExplorerCalls::ActivateViewsExplorerPane(QWidget* form) { SelectViewsExplorer(form); }

void ProgramViewsExplorerCalls::OpenReferencedByPane() { qx::main::OpenReferencedByPane(); }

void ProgramViewsExplorerCalls::ShowLodestarIntegration(bool showDialog, qint32 itemId, bool import) {
  qx::main::ShowLodestarIntegration(showDialog, itemId, import);
}

// The caller's result variable goes down by reference and nothing is set here, so its value
// afterwards is whatever VerifySelectedItems leaves in it.
void ProgramViewsExplorerCalls::VerifySelectedItems(const QVariant& selection, qint16 option, bool& result) {
  qx::main::VerifySelectedItems(selection, option, result);
}

void ProgramViewsExplorerCalls::AssertRelsForSelectedItems(const QVariant& selection, bool& result) {
  AssertRelationsOfSelection(selection, result);
}

void ProgramViewsExplorerCalls::RunExplorerMacro(const QVariant& selection, bool& result) {
  qx::main::RunExplorerMacro(selection, result);
}

void ProgramViewsExplorerCalls::ExportCSVForSelectedItems(const QVariant& selection, bool& result) {
  ExportSelectionToCsv(selection, result);
}

// The provider questions are put to the link module at each call and no answer is kept here, so a
// change there shows at the next question.
bool ProgramViewsExplorerCalls::IsOSLCCMProviderPresent() { return oslc::IsOSLCCMProviderPresent(); }
bool ProgramViewsExplorerCalls::IsOSLCAMProviderPresent() { return oslc::IsOSLCAMProviderPresent(); }
bool ProgramViewsExplorerCalls::IsOSLCRMProviderPresent() { return oslc::IsOSLCRMProviderPresent(); }
bool ProgramViewsExplorerCalls::IsAnyOSLCProviderConfigured() { return oslc::IsAnyOSLCProviderConfigured(); }
qint32 ProgramViewsExplorerCalls::RecentOSLCLinkCount() { return oslc::RecentOSLCLinkCount(); }

// The three strings are outputs, filled through the references by the link module.
void ProgramViewsExplorerCalls::GetRecentOSLCLinkItem(qint32 index, QString& title, QString& domain,
                                                      QString& bitmapFile) {
  oslc::GetRecentOSLCLinkItem(index, title, domain, bitmapFile);
}

// Takes one explorer item and the index of a recent link, while the three methods after it take
// items and no index.
void ProgramViewsExplorerCalls::CreateExplorerOSLCLinkFromRecent(const QVariant& item, qint32 index) {
  oslc::CreateExplorerOSLCLinkFromRecent(item, index);
}
void ProgramViewsExplorerCalls::CreateExplorerAMLinks(const QVariant& items) { oslc::CreateExplorerAMLinks(items); }
void ProgramViewsExplorerCalls::CreateExplorerCMLinks(const QVariant& items) { oslc::CreateExplorerCMLinks(items); }
void ProgramViewsExplorerCalls::CreateExplorerRMLinks(const QVariant& items) { oslc::CreateExplorerRMLinks(items); }
// The numbers are handed on by position alone, so their order must match the link module's
// function.
void ProgramViewsExplorerCalls::ShowExplorerIncomingOSLCLinks(qint32 first, qint32 second, qint32 third) {
  oslc::ShowExplorerIncomingOSLCLinks(first, second, third);
}
void ProgramViewsExplorerCalls::ShowOSLCLinkHoverForExplorerItem(qint32 first, qint32 second, qint32 third) {
  oslc::ShowOSLCLinkHoverForExplorerItem(first, second, third);
}
// ProgramQXUIServiceCalls calls the same function with an identifier handle, x and y, so first,
// second and third stand for these in that order.
void ProgramViewsExplorerCalls::ShowOSLCLinkHoverForIdentifier(qint32 first, qint32 second, qint32 third) {
  oslc::ShowOSLCLinkHoverForIdentifier(first, second, third);
}
void ProgramViewsExplorerCalls::RemoveExplorerOSLCLinks(qint32 third) { oslc::RemoveExplorerOSLCLinks(third); }

}  // namespace qx::main

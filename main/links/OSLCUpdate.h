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

}  // namespace qx::main::oslc

#pragma once
// The main module's one road to opening or creating an encyclopedia, and the reopen of the
// last one.
//
// BrowseOpenEncyclopedia gets a connect location from the open dialog of the dialog
// component (or, with a forced kind, from a data-link file), splits it into its kind and
// connection values, logs the user in, chooses the workspace and hands the open to the main
// Application object (bBrowseOpenEncyInner), which asks the engine. A location is
//   [ConnectionName=<name>|] QXDB3=<file> | DSN=<dsn> | UDL=<data-link file>|<initialisation string>
// (keywords compared with case). The whole call runs inside a backup of the access
// permissions: restored when the login was cancelled, discarded otherwise. A failed open that
// the user did not cancel shows the dialog again; with a forced kind (no dialog to return to)
// the call ends after the failed pass.
#include <QString>

namespace qx::com {
class ComError;
}

namespace qx::main {

// A failed open, for the user and the log: the log line "The encyclopedia could not be opened:
// <number> - <description>" and a critical message with the error's description and number;
// while the program has no main Application object (a build without the class), the message
// says first that the open cannot succeed before the class is built. Every road that opens an
// encyclopedia for the user reports its failure this way.
void ReportOpenFailure(const qx::com::ComError& e);
QString OpenFailureText(const qx::com::ComError& e);
// What the open says while the program has no main Application object.
QString NoApplicationObjectText();

// True when the encyclopedia is open. Errors raised on the way reach the caller after the
// clean-up (the permission backup ended, gOpeningEncyclopedia cleared).
bool BrowseOpenEncyclopedia(const QString& Path, bool bCreatable, bool bKeepOverrideFlags, bool bForceAutoCreate,
                            qint32 lngForceEncyTypeTo, qint32 lngOverrideFlags);

// The "open encyclopedia" command: the dialog from the program folder (a failure is reported
// by ReportOpenFailure), then the encyclopedia tool states.
void OpenEncyclopediaCommand();

// The browser-tab overrides of the opened encyclopedia (FBrowserTabConfig).
void ApplyBrowserTabOverrides(const QString& Path);

// Removes the newest numbered connection file (1.qxr of the user's Connections folder) after
// a failed creation: 2.qxr becomes 1.qxr, 3.qxr becomes 2.qxr, and so on.
void DropNewestConnectionFile();

// Finds the encyclopedia to open without asking and hands it to BrowseOpenEncyclopedia: in the
// recovery mode ([Undo] "Attempt Recovery" = "Y") the one and the workspace recorded at the
// last open ([Wizard] "LastEncyclopedia", "LastWorkspace"; a missing or empty workspace is 0);
// otherwise the -Encyclopedia option, else the last encyclopedia of the main section, else,
// when none is recorded, the database the attach step records. True when a path was found
// and handed on, whatever came of the open; False when there was none. AppPath is not used. A
// file named by "-Encyclopedia" that is not there is logged as the open window says it
// ("<file> does not exist."), and the window opens with it.
bool ReopenLastEncyclopedia(const QString& AppPath = QString());

}  // namespace qx::main

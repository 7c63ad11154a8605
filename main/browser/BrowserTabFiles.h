#pragma once
// The browser-tab configuration files and their settings: the start-up file, the default file,
// the encyclopedia's own file (worked on through a temporary copy) and the user's override file;
// the settings of section "Modelhall" that say which file applies; and the small operations
// that name, read and compare them. The configuration form FBrowserTabConfig and the start-up
// and override code use them.
//
// A file is looked for ignoring the case of its name (a start-up file written by an older
// build as "BrowserTabsStartupConfig.xml" is still found); a file that is missing or cannot be
// opened is never an error here.
#include "main/infrastructure/AttachDatabase.h"

#include "platform/xml/Document.h"

#include <QString>

namespace qx::main {

// The settings section of every browser-tab setting.
QString BrowserTabsSection();

// Reserved tab names.
inline constexpr char16_t kPlaceholderTabName[] = u"~Placeholder~";
inline constexpr char16_t kDeletedTabName[] = u"<deleted>";
inline constexpr char16_t kEncyTabsFileName[] = u"EncyBrowserTabs.xml";

// A setting of the section read as the settings forwarder leaves its buffer: `size` characters,
// the value ended by a NUL and the rest of the spaces the buffer started with.
QString ReadBrowserTabSetting(const QString& key, qint32 size);
void WriteBrowserTabSetting(const QString& key, const QString& value);

// The text before the first NUL; an empty string when the text holds none.
QString TextBeforeNul(const QString& text);
// CutAtNul (the text before the first NUL, or the whole text) is AttachDatabase.h's.

// Full paths from the file-location list (default location: the local application data).
QString GetStartUpConfigFileName();
QString GetDefaultConfigFileName();
// "EncyBrowserTabs.xml" when the open encyclopedia holds its own tab file, else "". Asks the
// engine once per encyclopedia (gEncyTabsLookedUp) and makes the temporary copy
// (gEncyTabsTempFile) when none has been made, whatever the answer.
QString GetEncyConfigFileName();
// The file the user has just opened in the dialog when `userSelected`, otherwise the setting
// "BrowserTabsOverrideFileName".
QString GetOverrideFileName(bool userSelected, const QString& openedFile);
// True when the first 100,000 bytes of the default and the start-up file are the same (each
// read into a buffer of as many spaces); False when either cannot be opened.
bool IsDefaultSameAsStartUp();

// The path of an existing file whose name matches ignoring case, else the path as given.
QString ExistingTabFilePath(const QString& path);
// True when the file (found ignoring case) can be opened for reading.
bool CanOpenTabFile(const QString& path);

// A new document loaded synchronously from the file (found ignoring case); `loaded` tells
// whether the load succeeded (the document is then empty).
qx::xml::Document LoadTabsDocument(const QString& path, bool* loaded);
// The empty configuration: a "BrowserTabs" root with one "BrowserTab" named "~Placeholder~".
void MakePlaceholderDocument(qx::xml::Document& doc);

}  // namespace qx::main

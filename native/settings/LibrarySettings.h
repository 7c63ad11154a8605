#pragma once
// The process-wide switches and texts of the native library (quiet flag, QA report, folder
// GUID, profile path, roaming profile), the repository-open status that gates the
// "///Encyclopedia" locations, and the options that the command line can switch on.
#include <QString>

#include <cstdint>

namespace qx::native {

struct LibrarySettings {
  bool QAMessageBox = false;
  bool SettingsLog = false;
  bool bQuiet = false;
  QString FolderGUID;
  QString ProfilePath;
  bool UseRoamingProfile = false;
  bool useRoamingProfileSet = false;  // false until set by name or read from "FilePaths.xml"
  bool repositoryOpen = false;
};

// Sets a switch by name (ignoring case): flags become true for "true" in any case and false for
// anything else; texts take the value as given. 1 for a known name, 0 otherwise.
std::int32_t SetUtilsSetting(const QString& name, const QString& value);

// A switch by name (ignoring case): "TRUE"/"FALSE" for flags, the text for texts, "" for an
// unknown name. "UseRoamingProfile" that was never set is first taken from the install
// folder's "FilePaths.xml".
QString GetUtilsSetting(const QString& name);

// Switches on the options found anywhere in the text, ignoring case: "-qareporting",
// "-settingslog", "-bquiet", and "-outputfilelocationfile" (writes the default file-location
// document as "FilePaths.xml" into the documents folder). Returns 1.
std::int32_t ParseUtilsCommandLine(const QString& commandLine);

// The repository-open status. Closing writes back and drops every repository copy and
// empties the cache of user-defined folders.
void SetEncyOpenStatus(bool open);
bool EncyIsOpen();

// The current settings (read-only view).
const LibrarySettings& librarySettings();

}  // namespace qx::native

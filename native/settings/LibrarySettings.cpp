/*
 * Keeps the library's process-wide switches, which live in the shared library state, and gives
 * access to them by name or as a read-only struct. Values arrive through SetUtilsSetting or the
 * command line, while the roaming-profile flag is read from the install folder on first request if
 * nobody has set it. The repository-open status is held here too, and closing it also clears what
 * depended on the open repository.
 */
#include "native/settings/LibrarySettings.h"

#include "native/files/EncyFiles.h"
#include "native/settings/FileLocationDocument.h"
#include "native/files/FolderService.h"
#include "native/settings/LibraryState.h"

namespace qx::native {

namespace {

bool isTrue(const QString& value) { return value.compare(u"true", Qt::CaseInsensitive) == 0; }

QString flagText(bool flag) { return flag ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

bool is(const QString& name, const char* setting) {
  return name.compare(QLatin1String(setting), Qt::CaseInsensitive) == 0;
}

}  // namespace

// The reference points into the library state and must not be kept past unloadLibraryState, which
// deletes that state.
const LibrarySettings& librarySettings() { return libraryState().settings; }

std::int32_t SetUtilsSetting(const QString& name, const QString& value) {
  LibrarySettings& s = libraryState().settings;
  if (is(name, "QAMessageBox")) {
    s.QAMessageBox = isTrue(value);
  } else if (is(name, "SettingsLog")) {
    s.SettingsLog = isTrue(value);
  } else if (is(name, "bQuiet")) {
    s.bQuiet = isTrue(value);
  } else if (is(name, "FolderGUID")) {
    s.FolderGUID = value;
  } else if (is(name, "ProfilePath")) {
    s.ProfilePath = value;
  } else if (is(name, "UseRoamingProfile")) {
    s.UseRoamingProfile = isTrue(value);
    // Marks the value as decided, so that GetUtilsSetting does not replace it with the one from
    // the install folder.
    s.useRoamingProfileSet = true;
  } else {
    return 0;
  }
  return 1;
}

QString GetUtilsSetting(const QString& name) {
  LibrarySettings& s = libraryState().settings;
  if (is(name, "QAMessageBox")) return flagText(s.QAMessageBox);
  if (is(name, "SettingsLog")) return flagText(s.SettingsLog);
  if (is(name, "bQuiet")) return flagText(s.bQuiet);
  if (is(name, "FolderGUID")) return s.FolderGUID;
  if (is(name, "ProfilePath")) return s.ProfilePath;
  if (is(name, "UseRoamingProfile")) {
    if (!s.useRoamingProfileSet) {
      const QString fromInstall = ReadProfilePathFromInstallFolder(QStringLiteral("UseRoamingProfile"));
      // Fetched anew because a reference taken before the call would dangle if the state had been
      // rebuilt meanwhile.
      LibrarySettings& again = libraryState().settings;
      again.UseRoamingProfile = isTrue(fromInstall);
      again.useRoamingProfileSet = true;
    }
    return flagText(libraryState().settings.UseRoamingProfile);
  }
  return QString();
}

std::int32_t ParseUtilsCommandLine(const QString& commandLine) {
  const QString text = commandLine.toLower();
  LibrarySettings& s = libraryState().settings;
  // Options are found as plain substrings and only switch things on; a text without them leaves
  // earlier settings alone.
  if (text.contains(u"-qareporting")) s.QAMessageBox = true;
  if (text.contains(u"-settingslog")) s.SettingsLog = true;
  if (text.contains(u"-bquiet")) s.bQuiet = true;
  if (text.contains(u"-outputfilelocationfile")) {
    // A failure to save is not reported.
    WriteDefaultFileLocations(GetSpecialFolderPath(QXSF_MyDocuments, false) +
                              QStringLiteral("FilePaths.xml"));
  }
  return 1;
}

void SetEncyOpenStatus(bool open) {
  // The status changes before the copies are closed, so EncyIsOpen already answers false during
  // that work.
  libraryState().settings.repositoryOpen = open;
  if (!open) {
    CloseAllEncyFileCopies();
    libraryState().userIniFolders.RemoveAll();
  }
}

bool EncyIsOpen() { return libraryState().settings.repositoryOpen; }

}  // namespace qx::native

#pragma once
// The native library's process-wide state, built on first use in a fixed order and torn
// down in the reverse order when the library unloads (or when unloadLibraryState() is called):
// settings, file-location list, the files' part (repository copies, temporary files and folders
// to delete, reserved files: read at once, so "ReservedFiles.cfg" is read on load), user-defined
// folders. The files reach their part through their seam (native/files/LibraryAccess.h), which
// the state fills when the library loads.
#include "native/files/LibraryAccess.h"
#include "native/settings/FileLocationList.h"
#include "native/settings/FileLocationQueries.h"
#include "native/settings/LibrarySettings.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace qx::native {

class LibraryState {
 public:
  LibraryState();
  ~LibraryState();
  LibraryState(const LibraryState&) = delete;
  LibraryState& operator=(const LibraryState&) = delete;

  // Members in the order they are built; the destructor tears them down in reverse.
  LibrarySettings settings;
  FileLocationList fileLocations;
  FileState files;
  UserIniFolders userIniFolders;
  std::optional<bool> dbcsSupport;  // the multibyte decision, made on first need
  // The connection-string answers of the utilities library, asked for again while empty, and
  // whether connections use ODBC, decided at the first call.
  QByteArray odbcDriverName;
  QByteArray sqlProviderTagValue;
  std::optional<int32_t> usingOdbc;
};

// The state, built on first use.
LibraryState& libraryState();

// Tears the state down as an unload does: reserved files dropped, repository copies written
// back and deleted, registered temporary files and folders deleted, user-defined folders
// forgotten, INI cache copies released (written back by their last user), settings dropped. The next use builds a fresh state. Also run when
// the application object goes away and, failing that, at process exit.
void unloadLibraryState();

// True while a state exists.
bool libraryStateLoaded();

}  // namespace qx::native

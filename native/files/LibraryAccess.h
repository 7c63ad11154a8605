#pragma once
// The library's state as the files reach it. The library's state (native/settings/LibraryState)
// holds the files' part, builds it with the rest on first use and tears it down with the rest;
// it fills this seam when the library loads, before any call can come in. Through it the files
// also read the library's quiet switch and the file-location list's test of a file, both of
// which live above them.
#include "native/files/EncyFiles.h"
#include "native/files/ReservedFiles.h"
#include "native/files/TempData.h"

#include <QString>

namespace qx::native {

// The files' part of the library's state.
struct FileState {
  EncyFileCopies encyFileCopies;   // the repository copies
  TempDataToDelete tempData;       // temporary files and folders deleted at unload
  ReservedFileList reservedFiles;  // read when the state is built
};

class LibraryAccess {
 public:
  // The files' part of the state, building the state on first use.
  virtual FileState& files() = 0;
  // True when the library is quiet ("bQuiet"): errors of the utilities library are not shown.
  virtual bool quiet() = 0;
  // True when the file is at the folder (a path or a location text of the file-location list).
  virtual bool fileExistsAt(const QString& folder, const QString& fileName) = 0;

 protected:
  // Never deleted through the seam: the one filled in lives as long as the process.
  ~LibraryAccess() = default;
};

// The access filled in; stops the process when there is none (the library fills it on load).
LibraryAccess& libraryAccess();
// Fills it in (null: none); returns the one filled in before.
LibraryAccess* setLibraryAccess(LibraryAccess* access);

// Shorthand: the files' part of the library's state.
FileState& fileState();

}  // namespace qx::native

#include "LibraryState.h"

#include <Folders.h>
#include <Profile.h>
#include <Registry.h>

#include <QxDbio.h>

#include <QCoreApplication>

namespace qx::native {

namespace {

// Uses the platform layer's process-wide objects once, so that they exist before the holder
// below and therefore outlive it at process exit, when the teardown still writes files.
bool primePlatform() {
  qx::win::HKEY key = 0;
  if (qx::win::RegOpenKeyEx(qx::win::HKEY_CURRENT_USER, QString(), 0, qx::win::KEY_QUERY_VALUE,
                            &key) == qx::win::ERROR_SUCCESS)
    qx::win::RegCloseKey(key);
  const QByteArray probe = (qx::win::GetTempPath() + QStringLiteral("qxdutils-none.ini")).toUtf8();
  char buffer[2] = {};
  qx::win::GetPrivateProfileStringA("none", "none", "", buffer, sizeof buffer, probe.constData());
  qx::engine::QXDBIO_GetControlBlock();
  return true;
}

struct Holder {
  LibraryState* state = nullptr;
  bool unloading = false;
  bool postRoutineAdded = false;
  ~Holder() { unloadLibraryState(); }
};

Holder& holder() {
  static const bool primed = primePlatform();
  (void)primed;
  static Holder h;
  return h;
}

}  // namespace

LibraryState::LibraryState() {
  LoadReservedFiles(reservedFiles, BuiltInReservedFilesXml(), ReservedFilesConfigPath());
}

LibraryState::~LibraryState() {
  // The reverse of the order of building, except that the repository copies are written back
  // before the temporary folders go: a per-run product folder registered for deletion holds
  // the copies folder, and its deletion must not take unsaved repository changes with it.
  reservedFiles = ReservedFileList();
  CloseAllEncyFileCopies();
  tempData.DeleteAll();
  userIniFolders.RemoveAll();
  fileLocations.RemoveAll();  // releases the INI cache copies
  fileLocations.loaded = false;
}

LibraryState& libraryState() {
  Holder& h = holder();
  if (!h.state) {
    h.state = new LibraryState();
    // A program tears the library down with its application object, while everything the
    // teardown needs still exists; the holder's destructor covers processes without one.
    if (!h.postRoutineAdded && QCoreApplication::instance()) {
      h.postRoutineAdded = true;
      qAddPostRoutine(unloadLibraryState);
    }
  }
  return *h.state;
}

void unloadLibraryState() {
  Holder& h = holder();
  if (!h.state || h.unloading) return;
  h.unloading = true;
  delete h.state;  // calls made during the teardown still reach the state being torn down
  h.state = nullptr;
  h.unloading = false;
}

bool libraryStateLoaded() { return holder().state != nullptr; }

}  // namespace qx::native

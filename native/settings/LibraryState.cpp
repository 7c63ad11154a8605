#include "native/settings/LibraryState.h"

#include "native/settings/IniCache.h"

#include "platform/win/Folders.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"

#include "platform/engine/QxDbio.h"

#include <QCoreApplication>

namespace qx::native {

namespace {

// The teardown at process exit runs from the holder's destructor. The platform layers' own
// process-wide objects are never destroyed; this uses them once, with the Qt objects beneath
// them, so that everything the teardown reaches is made before the holder and therefore
// outlives it.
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

// The files' seam: their part of the state, the quiet switch and the file-location list's test
// of a file. Nothing to destroy, so it serves the teardown at process exit too.
class FilesAccess final : public LibraryAccess {
 public:
  FileState& files() override { return libraryState().files; }
  bool quiet() override { return librarySettings().bQuiet; }
  bool fileExistsAt(const QString& folder, const QString& fileName) override {
    return FileExistsAt(folder, fileName);
  }
};

FilesAccess g_filesAccess;
const bool g_filesAccessFilled = (setLibraryAccess(&g_filesAccess), true);

}  // namespace

LibraryState::LibraryState() {
  LoadReservedFiles(files.reservedFiles, BuiltInReservedFilesXml(), ReservedFilesConfigPath());
}

LibraryState::~LibraryState() {
  // The reverse of the order of building, except that everything is written back before the
  // temporary folders go: a per-run product folder registered for deletion holds the copies
  // folder and may hold settings files, and its deletion must not take unsaved changes with it.
  files.reservedFiles = ReservedFileList();
  CloseAllEncyFileCopies();
  ReleaseIniCaches(fileLocations);  // cached settings files written back by their last user
  files.tempData.DeleteAll();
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

// The exports of qxdbio over the engine's database-library calls.
#include "platform/engine/libs/qxdbio.h"

#include "platform/engine/QxDbio.h"

namespace e = qx::engine;

extern "C" {

// The exported functions share their names with the engine's, so the e:: in each body is what
// picks the engine's function; without it an export would call itself without end.
int32_t QXDBIO_GetControlBlock() { return e::QXDBIO_GetControlBlock(); }

int32_t QXDBIO_EncyFileExists_Where(int32_t controlBlock, const char* name, int32_t* locationCode) {
  return e::QXDBIO_EncyFileExists_Where(controlBlock, name, locationCode);
}

int32_t QXDBIO_EncyFileExport(int32_t controlBlock, const char* reposName, char* targetName, char* targetFolder) {
  return e::QXDBIO_EncyFileExport(controlBlock, reposName, targetName, targetFolder);
}

int32_t QXDBIO_EncyFileImport(int32_t controlBlock, const char* srcName, const char* srcFolder, const char* reposName,
                              const char* reposFolder) {
  return e::QXDBIO_EncyFileImport(controlBlock, srcName, srcFolder, reposName, reposFolder);
}

int32_t QXDBIO_EncyFileRead_Old(int32_t controlBlock, const char* reposName, char* buffer, int32_t* size, void* info,
                                int32_t callConstant) {
  // The C interface carries info as an untyped pointer. The cast checks nothing, so a pointer that
  // is not null must really point at an EncyFileInfo; a null one stays null and is passed on as
  // such.
  return e::QXDBIO_EncyFileRead_Old(controlBlock, reposName, buffer, size, static_cast<e::EncyFileInfo*>(info),
                                    callConstant);
}

int32_t QXDBIO_EncyFileWrite_Old(int32_t controlBlock, const char* reposName, const char* data, int32_t length,
                                 int32_t callConstant) {
  return e::QXDBIO_EncyFileWrite_Old(controlBlock, reposName, data, length, callConstant);
}
}

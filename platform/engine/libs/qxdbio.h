#pragma once
// The exports of the engine library qxdbio: the control block of the open encyclopedia and
// the files stored in it (see QxDbio.h for each call's results). Texts are UTF-8 C strings;
// in/out text buffers hold 2049 bytes; info points at a qx::engine::EncyFileInfo.
#include <stdint.h>

extern "C" {


int32_t QXDBIO_GetControlBlock();
int32_t QXDBIO_EncyFileExists_Where(int32_t controlBlock, const char* name, int32_t* locationCode);
int32_t QXDBIO_EncyFileExport(int32_t controlBlock, const char* reposName, char* targetName, char* targetFolder);
int32_t QXDBIO_EncyFileImport(int32_t controlBlock, const char* srcName, const char* srcFolder, const char* reposName,
                              const char* reposFolder);
int32_t QXDBIO_EncyFileRead_Old(int32_t controlBlock, const char* reposName, char* buffer, int32_t* size, void* info,
                                int32_t callConstant);
int32_t QXDBIO_EncyFileWrite_Old(int32_t controlBlock, const char* reposName, const char* data, int32_t length,
                                 int32_t callConstant);
}

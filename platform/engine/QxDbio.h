#pragma once
// The engine's database-library calls: the control block of the open encyclopedia and the
// files stored in it, with the conventions of the original exports. Texts are UTF-8 C strings;
// the in/out text buffers hold kDbioBufferSize bytes (NUL included). Results are 0 for success
// and one of the DbioResult codes otherwise; nothing is thrown. The calls keep no state of
// their own between calls beyond the engine state.
#include <QtGlobal>

namespace qx::engine {

inline constexpr int kDbioBufferSize = 2049;

// The call constants that the read and write calls expect; a caller passing another value
// gets kDbioBadCallConstant (they guard against calls with shifted arguments).
inline constexpr qint32 kEncyFileReadCall = 0x51580DB1;
inline constexpr qint32 kEncyFileWriteCall = 0x51580DB2;

enum DbioResult : qint32 {
  kDbioOk = 0,
  kDbioBadControlBlock = 1,   // 0, stale or unknown control block
  kDbioBadArgument = 2,       // a required pointer is null or a length is negative
  kDbioNotStored = 3,         // no stored file of that name
  kDbioBadName = 4,           // stored name empty, absolute, with a drive letter or "..", or too long
  kDbioBadTarget = 5,         // empty target folder, target name not a bare file name, or too long
  kDbioSourceMissing = 6,     // the disk file to import does not exist
  kDbioIoError = 7,           // a disk file could not be read or written
  kDbioBufferTooSmall = 8,    // the read buffer is smaller than the data (size tells the need)
  kDbioDatabaseError = 9,     // the encyclopedia database refused the change
  kDbioBadCallConstant = 10,  // the read or write call constant is not the expected one
};

// Location codes of QXDBIO_EncyFileExists_Where.
enum DbioLocation : qint32 {
  kDbioLocationNone = 0,          // not stored
  kDbioLocationEncyclopedia = 1,  // stored in the open encyclopedia (its current workspace)
};

// Information block filled by a successful QXDBIO_EncyFileRead_Old.
struct EncyFileInfo {
  qint32 size;          // bytes
  qint32 version;       // number of stores
  qint32 time32;        // changes with every store
  qint32 workspaceId;
  char date[20];        // "yyyy-MM-dd HH:mm:ss", local time of the last store, NUL-terminated
};

// Handle of the open encyclopedia's database control block; 0 when none is open.
qint32 QXDBIO_GetControlBlock();

// 1 when the file is stored (and *locationCode = kDbioLocationEncyclopedia), else 0
// (*locationCode = 0). locationCode may be null. The name buffer is only read.
qint32 QXDBIO_EncyFileExists_Where(qint32 controlBlock, const char* name, qint32* locationCode);

// Writes the stored file reposName into the disk folder targetFolder under targetName; an empty
// targetName means the last component of the stored name ("images\a.png" gives "a.png"). The
// file is written whole or not at all (atomic replace). On success both buffers hold the name
// and the (absolute) folder written; on failure nothing is written anywhere. An empty folder
// is refused (kDbioBadTarget): the call never writes relative to the working directory.
qint32 QXDBIO_EncyFileExport(qint32 controlBlock, const char* reposName, char* targetName, char* targetFolder);

// Stores (or replaces) the disk file srcFolder + srcName as reposFolder + reposName; reposFolder
// may be null or empty, and gets a "\" added when it lacks one. An empty srcFolder means srcName
// is the whole path.
qint32 QXDBIO_EncyFileImport(qint32 controlBlock, const char* srcName, const char* srcFolder, const char* reposName,
                             const char* reposFolder);

// With buffer null: *size = the stored file's size in bytes. Otherwise *size is the buffer's
// capacity on entry and the number of bytes copied on return; a buffer too small gives
// kDbioBufferTooSmall with the needed size in *size. info (may be null) is filled on success.
qint32 QXDBIO_EncyFileRead_Old(qint32 controlBlock, const char* reposName, char* buffer, qint32* size,
                               EncyFileInfo* info, qint32 callConstant);

// Stores (or replaces) length bytes of data as reposName.
qint32 QXDBIO_EncyFileWrite_Old(qint32 controlBlock, const char* reposName, const char* data, qint32 length,
                                qint32 callConstant);

}  // namespace qx::engine

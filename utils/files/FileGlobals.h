#pragma once
// The library's own shared file-utilities object, one per thread, made on first use and kept
// until the thread ends. Temporary items it makes with automatic deletion always go to the
// native library's deletion lists, since it outlives every caller.
#include "platform/com/Object.h"

namespace qx::utils {

class QX_File_Utils;

qx::com::Ptr<QX_File_Utils> g_objFileUtils();

// True when `object` is this thread's shared instance (never creates it).
bool isSharedFileUtils(const QX_File_Utils* object);

}  // namespace qx::utils

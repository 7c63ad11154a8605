#pragma once
// The objects that the classes of QXUtils share, one set per thread, each made on first use
// and kept until the thread ends; the path helper; the test whether the main program runs.
#include "platform/com/Object.h"

#include <QString>

namespace qx::utils {

class QXDUtilsVB;
class QXUtilities;

// The thread's Resource object (QXXRes.Resource, called by member name). Its first use runs
// the library's start code (XRes.h); the start code's errors (resource library missing)
// reach the caller.
qx::com::Ptr<qx::com::Object> g_objResource();
qx::com::Ptr<QXUtilities> g_objUtilities();
// Raises the forwarder's creation error (QXDUtils.Utils missing) and tries again next time.
qx::com::Ptr<QXDUtilsVB> g_objDUtilsVB();
// Lets go of this thread's objects, as the thread's end does; the next use makes them anew.
void releaseProjectGlobals();

// The path ending in a separator: unchanged when it ends in "/" or "\", else followed by "\"
// when it is written with backslashes only ("C:\a" gives "C:\a\"), by "/" otherwise ("" gives
// "/").
QString AddBackslash(const QString& path);

// True while a process of this user runs the main program (its program file is named
// qxmodeler, in any letter case). Processes that cannot be read are passed over.
bool IsMainWindowRunning();
// The test applied to each process's program file: the name after the last separator,
// lower-cased, is the main program's, and the path is longer than 10 characters.
bool isMainProgramFile(const QString& programPath);

}  // namespace qx::utils

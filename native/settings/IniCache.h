#pragma once
// The INI cache for settings files on slow or shared folders (switch "INICache"): the
// processes of this user that read one settings file share one copy of it in the private
// temporary folder. A reference file beside the copy ("<copy>.ref") counts the users
// (section "RefCount": key = copy path, value = number of users) and records which processes
// use the copy and what the real file held when the copy was made. Every update of the
// reference file and the write-back happen under a lock file ("<copy>.lock"). The last user
// writes the copy back, unless the real file changed meanwhile: then the newer real file is
// kept and the event log says so. A copy left behind by a process that ended without
// releasing it is used again only while the real file is unchanged.
#include <QString>

namespace qx::native {

class FileLocationList;
class LocationRecord;

// Decides once per location whether its file is used through a cached copy, makes or joins
// the copy, and returns whether the location is cached (its cachedCopyUtf8 then names the copy).
bool AcquireIniCache(LocationRecord& location);

// Leaves the copy (when the location is cached): the last user writes it back and deletes it.
// The location is undecided afterwards.
void ReleaseIniCache(LocationRecord& location);

// Leaves the copies of every location of the list (the library's teardown does this before
// it deletes any folder, so that the write-back comes first).
void ReleaseIniCaches(FileLocationList& list);

// The path of the copy that stands for a settings file (in the private temporary folder).
QString IniCacheCopyPath(const QString& realFile);

}  // namespace qx::native

/*
 * Both functions work on one thread-local pointer: the getter fills it when empty, the check only
 * compares addresses, so another thread's instance does not count as shared.
 */
#include "utils/files/FileGlobals.h"

#include "utils/files/QX_File_Utils.h"

namespace qx::utils {
namespace {

qx::com::Ptr<QX_File_Utils>& sharedInstance() {
  thread_local qx::com::Ptr<QX_File_Utils> instance;
  return instance;
}

}  // namespace

qx::com::Ptr<QX_File_Utils> g_objFileUtils() {
  qx::com::Ptr<QX_File_Utils>& instance = sharedInstance();
  if (!instance) instance = qx::com::makePtr<QX_File_Utils>();
  return instance;
}

bool isSharedFileUtils(const QX_File_Utils* object) { return object && sharedInstance().get() == object; }

}  // namespace qx::utils

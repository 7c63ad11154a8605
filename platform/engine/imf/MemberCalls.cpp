/*
 * Answers calls to members this build lacks with IME_NOTAVAILABLE, warning once per index; an
 * index out of range gets the same answer unlogged.
 */
#include "platform/engine/imf/MemberCalls.h"

#include <QLoggingCategory>

namespace qx::engine {

Q_LOGGING_CATEGORY(lcEngineMembers, "qx.engine.members")

qint32 MemberLog::notAvailable(const MemberInfo* members, int index) {
  if (index >= 0 && index < logged_.size() && !logged_[index]) {
    logged_[index] = true;
    qCWarning(lcEngineMembers, "%s is not available in this build", members[index].name);
  }
  return IME_NOTAVAILABLE;
}

}  // namespace qx::engine

#pragma once
// What the generated member bodies of the engine objects share: whether calls are watched
// (the call journal is on, or a test armed fault injection), and the answer of a member
// that this build does not offer.
#include "platform/engine/CallJournal.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/imf/MemberInfo.h"

#include <QList>

namespace qx::engine {

inline bool engineCallsWatched() {
  static const CallJournal& journal = EngineState::instance().journal();
  static const FaultInjector& faults = FaultInjector::instance();
  return journal.isEnabled() || faults.isArmed();
}

// Answers IME_NOTAVAILABLE for a member that is not built, and logs the member's name the
// first time it is called.
class MemberLog {
 public:
  explicit MemberLog(int count) : logged_(count, false) {}
  qint32 notAvailable(const MemberInfo* members, int index);

 private:
  QList<bool> logged_;
};

}  // namespace qx::engine

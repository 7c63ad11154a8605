/*
 * Keeps planned failures in a table keyed by case-folded name: failCall adds or replaces a plan,
 * check uses it up, and the armed flag drops with the last plan.
 */
#include "platform/engine/FaultInjection.h"

namespace qx::engine {

FaultInjector& FaultInjector::instance() {
  static FaultInjector injector;
  return injector;
}

void FaultInjector::failCall(const QString& name, qint32 rc, int skip, int times) {
  plans_.insert(name.toCaseFolded(), Plan{rc, std::max(0, skip), times});
  armed_.store(true, std::memory_order_relaxed);
}

void FaultInjector::clear() {
  plans_.clear();
  armed_.store(false, std::memory_order_relaxed);
}

std::optional<qint32> FaultInjector::check(const QString& name) {
  auto it = plans_.find(name.toCaseFolded());
  if (it == plans_.end()) return std::nullopt;
  Plan& p = it.value();
  if (p.skip > 0) {
    --p.skip;
    return std::nullopt;
  }
  const qint32 rc = p.rc;
  // With skip 2 and times 1, the third pass fails and erases the plan; a times below 1 never runs
  // out.
  if (p.times > 0 && --p.times == 0) {
    plans_.erase(it);
    if (plans_.isEmpty()) armed_.store(false, std::memory_order_relaxed);
  }
  return rc;
}

}  // namespace qx::engine

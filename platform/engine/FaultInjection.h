#pragma once
// Fault injection for tests: makes a named engine call, or a named point inside the store,
// fail with a given result code, so that the error roads of callers and the store's
// all-or-nothing writes can be tested. Off unless a test arms it; the check costs one flag
// test then.
//
//   FaultInjector::instance().failCall("QXOpenLockDefinition", 61);          // next call fails
//   FaultInjector::instance().failCall("ModelStore.removeItem", 192, 2);     // the third pass
#include "platform/engine/EngineError.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <optional>

namespace qx::engine {

class FaultInjector {
 public:
  static FaultInjector& instance();

  // The named call fails with rc once `skip` passes have gone through, `times` times
  // (-1: every time from then on). Names are compared ignoring case.
  void failCall(const QString& name, qint32 rc, int skip = 0, int times = 1);
  void clear();
  bool isArmed() const { return armed_.load(std::memory_order_relaxed); }
  // Whether the named call fails now (and with which code); counts one pass.
  std::optional<qint32> check(const QString& name);

 private:
  struct Plan {
    qint32 rc = 0;
    int skip = 0;
    int times = 1;
  };
  QHash<QString, Plan> plans_;
  std::atomic<bool> armed_{false};
};

// A point inside the store where an armed fault makes the operation fail (err: Injected,
// imfCode = the code). Returns false then.
inline bool passFaultPoint(const char* name, Error* err) {
  FaultInjector& f = FaultInjector::instance();
  if (!f.isArmed()) return true;
  const std::optional<qint32> rc = f.check(QString::fromLatin1(name));
  if (!rc) return true;
  if (err) *err = Error{ErrorCode::Injected, QStringLiteral("Injected failure at %1 (%2).").arg(QLatin1String(name)).arg(*rc), *rc};
  return false;
}

}  // namespace qx::engine

#pragma once
// What the IQXImf tests and the tests of its callers share: a recorder of the busy notices (in
// place of the program's QXUI, while it lives) that writes each one into a journal, the
// registration of an engine factory under the IMF engine's class id, so that every IQXImf made
// afterwards gets an engine object of the test's choice, and a real IQXImf over a given engine.
#include "main/imf/IQXImf.h"
#include "main/imf/ImfBusyCalls.h"
#include "main/infrastructure/EngineObjects.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Object.h"

#include <QStringList>
#include <QUuid>

#include <functional>
#include <utility>

namespace qx::main::test {

// While it lives, each engine call's notifier is made here (and counted in made) and writes
// "QXIsBusy <code>" into journal; then the notifiers installed before are back.
class BusyNoticeRecorder {
 public:
  explicit BusyNoticeRecorder(QStringList* journal, int* made = nullptr)
      : previous_(setImfBusyNotifierFactory([journal, made]() -> ImfBusyNotifier {
          if (made) ++*made;
          return [journal](qint32 code) { journal->append(QStringLiteral("QXIsBusy %1").arg(code)); };
        })) {}
  ~BusyNoticeRecorder() { setImfBusyNotifierFactory(std::move(previous_)); }
  BusyNoticeRecorder(const BusyNoticeRecorder&) = delete;
  BusyNoticeRecorder& operator=(const BusyNoticeRecorder&) = delete;

 private:
  ImfBusyNotifierFactory previous_;
};

// Registers the factory under the IMF engine's class id, in place of the engine's own class.
inline void registerImfEngine(std::function<qx::com::Ptr<qx::com::Object>()> factory) {
  qx::com::registerClass(QString(), std::move(factory), QUuid::fromString(QLatin1String(kImfEngineClassId)));
}

// A new IQXImf whose engine object is `engine` (which stays registered until the next one).
inline qx::com::Ptr<IQXImf> iqximfOver(qx::com::Ptr<qx::com::Object> engine) {
  registerImfEngine([engine] { return engine; });
  return CreateIQXImf();
}

}  // namespace qx::main::test
